// Levels: the script functions, until they are built.

#include "GameLua.h"

// Each level function throws through notAvailable, so no level file is read or written.
void GameLua::loadBlocksForEditing() {
  notAvailable("loadBlocksForEditing");
}

void GameLua::loadLevel(const lang::String&, bool) {
  notAvailable("loadLevel");
}

void GameLua::loadPreviousLevel(const lang::String&) {
  notAvailable("loadPreviousLevel");
}

void GameLua::saveLevel(const lang::String&) {
  notAvailable("saveLevel");
}

void GameLua::saveLevelForReload(const lang::String&) {
  notAvailable("saveLevelForReload");
}

// notAvailable throws before this int function could return.
int GameLua::setGameParameters(lua::LuaState*) {
  notAvailable("setGameParameters");
}
