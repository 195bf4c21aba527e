#pragma once

// The record of one named object of the game world: the user data of its body and
// fixtures.

#include "GameLua.h"

struct GameLua::RenderObjectData {
  lang::String name;
  b2Body* body = nullptr;
};
