#pragma once

// The record of one joint of the game world, or of a removal link between two objects.

#include <box2d/box2d.h>

#include "lang/String.h"

struct GameJointData {
  lang::String name;         // unique; the key of objects.joints
  lang::String end1;         // the object of body A
  lang::String end2;         // the object of body B
  b2Joint* joint = nullptr;  // none for removal links
  int coordType = 0;         // how the anchors were given
};
