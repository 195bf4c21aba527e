// Creating physics objects: the script functions, until they are built.

#include "GameLua.h"

// Each creation function here throws through notAvailable before reading its arguments, so no body
// or record is made.
void GameLua::createBoxLua(const lang::String&, const lang::String&, float, float, float, float,
                           float, float, float, bool, bool, float) {
  notAvailable("createBox");
}

void GameLua::createCircleLua(const lang::String&, const lang::String&, float, float, float, float,
                              float, float, bool, bool, float) {
  notAvailable("createCircle");
}

// Here each message matches the method name without the Lua suffix.
void GameLua::createPolygonLua(const lang::String&, const lang::String&, float, float, float, float,
                               float, float, float, bool, bool, float) {
  notAvailable("createPolygon");
}

void GameLua::createLineShapeLua(const lang::String&, const lang::String&, float, float, float,
                                 float, float, float, float, bool, bool, float) {
  notAvailable("createLineShape");
}

// clearVertices and addVertex throw the same way, so no vertex is ever stored.
void GameLua::clearVertices() {
  notAvailable("clearVertices");
}

void GameLua::addVertex(float, float) {
  notAvailable("addVertex");
}
