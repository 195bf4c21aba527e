// Data tables and block definitions: the script functions, until they are built.

#include "GameLua.h"

void GameLua::loadBlockData() {
  notAvailable("loadBlockData");
}

bool GameLua::checkForLuaFile(const lang::String&) {
  notAvailable("checkForLuaFile");
}

void GameLua::onLoadLuaFileFail(const lang::String&) {
  notAvailable("onLoadLuaFileFail");
}

int GameLua::loadLuaFileToObject(lua::LuaState*) {
  notAvailable("loadLuaFileToObject");
}

void GameLua::loadLuaFile(const lang::String&, const lang::String&, bool, bool) {
  notAvailable("loadLuaFile");
}
