// Gravity-field visuals: the script functions, until they are built.

#include "GameLua.h"

int GameLua::renderGravityVisuals(lua::LuaState*) {
  notAvailable("renderGravityVisualsNative");
}
