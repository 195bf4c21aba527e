// Compound bodies: the script functions, until they are built.

#include "GameLua.h"

// Every compound-body function here throws through notAvailable, so nothing is added to any shapes
// list.
void GameLua::clearShapesArray() {
  notAvailable("clearShapesArray");
}

void GameLua::addBoxToCompoundListLua(const lang::String&, float, float, float, float, float) {
  notAvailable("addBoxToCompoundList");
}

// Polygons, lines and circles fail the same way, and none of the arguments is read.
void GameLua::addPolygonToCompoundListLua(const lang::String&, float, float, float, float, float) {
  notAvailable("addPolygonToCompoundList");
}

void GameLua::addLineToCompoundListLua(const lang::String&, float, float, float, float, float) {
  notAvailable("addLineToCompoundList");
}

void GameLua::addCircleToCompoundListLua(const lang::String&, float, float, float, float) {
  notAvailable("addCircleToCompoundList");
}

void GameLua::setCompoundShapeLinearDamping(const lang::String&, float) {
  notAvailable("setCompoundShapeLinearDamping");
}

void GameLua::setCompoundShapeParameter(const lang::String&, float, float) {
  notAvailable("setCompoundShapeParameter");
}

void GameLua::createCompoundObject(const lang::String&, float, float, float, float, float, float,
                                   bool, bool, float) {
  // The error names finalizeCompoundObject rather than createCompoundObject.
  notAvailable("finalizeCompoundObject");
}

// The LuaState is never read; notAvailable throws before any value could be returned.
int GameLua::createCompoundBodyFromTable(lua::LuaState*) {
  notAvailable("createCompoundBodyFromTable");
}
