// Interface text and framed boxes: the script functions, until they are built.

#include "GameLua.h"

int GameLua::drawUIText(lua::LuaState*) {
  notAvailable("drawUITextNative");
}

void GameLua::clipText(const lang::String&, const lang::String&, float) {
  notAvailable("clipText");
}

int GameLua::drawBox(lua::LuaState*) {
  notAvailable("drawBoxNative");
}
