#pragma once

// The physics world as the drawing reads it: the physics scale, the depth buckets, the
// object records and table, the shot trails and the aiming prediction, through const
// accessors only.

#include "scripting/GameLua.h"

using WorldState = GameLua;
