// Object records: the script functions, until they are built.

#include "GameLua.h"

void GameLua::setMaterial(const lang::String&, const lang::String&) {
  notAvailable("setMaterial");
}

void GameLua::setObjectParameter(const lang::String&, float, float) {
  notAvailable("setObjectParameter");
}

void GameLua::setRecordVelocity(const lang::String&, bool) {
  notAvailable("setRecordVelocity");
}

void GameLua::setRevertGravity(const lang::String&, bool) {
  notAvailable("setRevertGravity");
}
