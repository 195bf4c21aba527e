// Settings and high scores: the script functions, until they are built.

#include "GameLua.h"

void GameLua::saveLuaFile(const lang::String&, const lang::String&, bool) {
  notAvailable("saveLuaFile");
}

void GameLua::savePersistentLuaFile(const lang::String&, const lang::String&) {
  notAvailable("savePersistentLuaFile");
}

void GameLua::storePersistentData() {
  notAvailable("storePersistentData");
}
