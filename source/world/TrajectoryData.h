#pragma once

// One shot trail: the world positions a launched quib passed through, and its puff.

#include "lang/Array.h"
#include "lang/String.h"
#include "math/float2.h"

struct GameTrajectoryData {
  lang::Array<math::float2> points;
  bool hasPuff = false;
  math::float2 puff{0, 0};
  lang::String normalSprite;   // drawn at every point
  lang::String specialSprite;  // drawn at the puff
};
