// Physics queries: the objects in a rectangle or along a segment, and conversions between
// an object's own coordinates and world coordinates.

#include "lang/Format.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "physics/B2Adapter.h"
#include "world/NumberText.h"
#include "world/PhysicsWorld.h"
#include "world/QueryCallback.h"
#include "world/RayCastCallback.h"
#include "world/RenderObjectData.h"

namespace {

// The names of the bodies as a new Lua table on the stack, from index 1.
void pushNames(const PhysicsWorld& world, lua::LuaState* luaState,
               const lang::Array<b2Body*>& bodies) {
  luaState->newTable();
  const int table = luaState->top();
  for (int i = 0; i < bodies.size(); ++i) {
    luaState->pushString(world.getBodyName(bodies[i]));
    luaState->rawSetI(table, i + 1);
  }
}

// Box2D aborts on coordinates that are not finite: the scripts get an error instead.
float finiteField(const lua::LuaTable& table, const char* function, const char* key) {
  const float value = table.getNumber(key);
  if (!physics::isFinite(value)) {
    throw lua::LuaException(lang::Format("{0}: {1} is {2}, not a finite number",
                                         lang::String(function), lang::String(key),
                                         numbertext::plain(value)));
  }
  return value;
}

}  // namespace

float PhysicsWorld::getAngle(const lang::String& name) {
  return getObjectRecord(name, "getAngle")->angle;
}

int PhysicsWorld::getIntersectingObjects(lua::LuaState* luaState) {
  const lua::LuaTable area = luaState->toTable(luaState->top());
  const float x = finiteField(area, "getIntersectingObjects", "x");
  const float y = finiteField(area, "getIntersectingObjects", "y");
  const float left = finiteField(area, "getIntersectingObjects", "left");
  const float right = finiteField(area, "getIntersectingObjects", "right");
  const float down = finiteField(area, "getIntersectingObjects", "down");
  const float up = finiteField(area, "getIntersectingObjects", "up");
  lang::Array<b2Body*> bodies;
  b2AABB box;
  box.lowerBound.Set(x + left, y + down);
  box.upperBound.Set(x + right, y + up);
  // Box2D's tree walk needs a box with finite corners, lower below upper.
  if (m_world && box.IsValid()) {
    QueryCallback callback(box.lowerBound, &bodies, true);
    m_world->QueryAABB(&callback, box);
  }
  pushNames(*this, luaState, bodies);
  return 1;
}

int PhysicsWorld::getRayCastedObjects(lua::LuaState* luaState) {
  const lua::LuaTable ray = luaState->toTable(luaState->top());
  const b2Vec2 from(finiteField(ray, "getRayCastedObjects", "x1"),
                    finiteField(ray, "getRayCastedObjects", "y1"));
  const b2Vec2 to(finiteField(ray, "getRayCastedObjects", "x2"),
                  finiteField(ray, "getRayCastedObjects", "y2"));
  lang::Array<b2Body*> bodies;
  // Box2D aborts on a zero-length ray; such a ray crosses nothing.
  if (m_world && physics::isValidRay(from, to)) {
    RayCastCallback callback(&bodies);
    m_world->RayCast(&callback, from, to);
  }
  pushNames(*this, luaState, bodies);
  return 1;
}

int PhysicsWorld::getWorldPoint(lua::LuaState* luaState) {
  const lang::String name = luaState->toWholeString(1);
  const float lx = luaState->toNumber(2);
  const float ly = luaState->toNumber(3);
  const RenderObjectData* record = getObjectRecord(name, "getWorldPoint");
  b2Vec2 p(lx, ly);
  if (record->body) {
    p = record->body->GetWorldPoint(p);
  }
  luaState->pushNumber(p.x);
  luaState->pushNumber(p.y);
  return 2;
}

int PhysicsWorld::getLocalPoint(lua::LuaState* luaState) {
  const lang::String name = luaState->toWholeString(1);
  const float wx = luaState->toNumber(2);
  const float wy = luaState->toNumber(3);
  const RenderObjectData* record = getObjectRecord(name, "getLocalPoint");
  b2Vec2 p(wx, wy);
  if (record->body) {
    p = record->body->GetLocalPoint(p);
  }
  luaState->pushNumber(p.x);
  luaState->pushNumber(p.y);
  return 2;
}
