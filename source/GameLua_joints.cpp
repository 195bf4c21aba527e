// Joints: the script functions, until they are built.

#include "GameLua.h"

// Every joint function throws through notAvailable. No joint is created, changed or removed, and
// nothing is returned to the script.
int GameLua::createJointLua(lua::LuaState*) {
  notAvailable("createJoint");
}

int GameLua::createJoints(lua::LuaState*) {
  notAvailable("createJoints");
}

void GameLua::destroyJointLua(const lang::String&) {
  notAvailable("destroyJoint");
}

int GameLua::setJointParameters(lua::LuaState*) {
  notAvailable("setJointParameters");
}

void GameLua::removeJointsFromObject(const lang::String&) {
  notAvailable("removeJointsFromObject");
}

void GameLua::setRevoluteJointSpeed(const lang::String&, float) {
  notAvailable("setRevoluteJointSpeed");
}

// The float argument is ignored, and the call fails like the rest.
void GameLua::removeBreakableJointsFromObject(const lang::String&, float) {
  notAvailable("removeBreakableJointsFromObject");
}

void GameLua::checkJointLimits(const lang::String&) {
  notAvailable("checkJointLimits");
}
