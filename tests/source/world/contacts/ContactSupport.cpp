/*
 * Gives collision tests a game object whose script side records every collision callback, so tests
 * can read back which callbacks ran and with what arguments. The constructor publishes the block
 * table and then runs the script, so the script can fill it. Expressions are evaluated by
 * assigning them to the Lua global "result" and reading that back, which means each query
 * overwrites the last one. Objects are made by building calls to the scripts' creators from
 * strings. They are then looked up by name, while velocities and steps go straight to the physics
 * world.
 */
#include "ContactSupport.h"

namespace {

// One fixed physics step of 1/35 s. Each step() call advances the world by exactly this much.
const float kStep = 1.0f / 35.0f;

// record() stores the kind at index 1 and the callback's arguments after it, so argument i of a
// call sits at index i + 1. The "strong" set gives a factor of 2 against wood, maps stone to the
// string 'x' (a mistyped factor) and gives a velocity factor of 0.5 against wood.
const char* const kScriptSide =
    "log = {}\n"
    "function record(kind, ...) log[#log + 1] = {kind, ...} end\n"
    "function enterCollision(a, b) record('enter', a, b) end\n"
    "function exitCollision(a, b) record('exit', a, b) end\n"
    "function quibCollision(a, b, impact, damage) record('quib', a, b, impact, damage) end\n"
    "function blockCollision(a, b, impact, damaged, last)\n"
    "  record('block', a, b, impact, damaged, last)\n"
    "end\n"
    "function last(kind)\n"
    "  for i = #log, 1, -1 do if log[i][1] == kind then return log[i] end end\n"
    "end\n"
    "function count(kind)\n"
    "  local n = 0\n"
    "  for i = 1, #log do if log[i][1] == kind then n = n + 1 end end\n"
    "  return n\n"
    "end\n"
    "deadBlocks = {}\n"
    "scoreTable = { blocks = { score = 0 } }\n"
    "blockTable.damageFactors = {\n"
    "  plain = { damageMultiplier = {}, velocityMultiplier = {} },\n"
    "  strong = { damageMultiplier = { wood = 2, stone = 'x' },\n"
    "             velocityMultiplier = { wood = 0.5 } },\n"
    "}\n"
    "blockTable.blocks = { quib = {}, homing = { specialty = 'HOMING' } }\n"
    "objects.joints = {}\n";

// std::to_string writes six fixed decimals, so 0.95f becomes "0.950000", which Lua reads as a
// number literal.
std::string numberText(float value) {
  return std::to_string(value);
}

}  // namespace

ContactWorld::ContactWorld() {
  // The block table as loading the block data publishes it, for the scripts to fill.
  game().setTable("blockTable", game().blockTable());
  // Must run after the table is published, because the script assigns fields into blockTable and
  // would be indexing nil otherwise.
  run(kScriptSide);
}

float ContactWorld::number(const std::string& expression) {
  run("result = " + expression);
  return game().getNumber("result");
}

bool ContactWorld::boolean(const std::string& expression) {
  run("result = " + expression);
  return game().getBoolean("result");
}

// The expression goes through the global table's tostring, so nil, numbers and booleans come back
// as their Lua text rather than failing the string read.
std::string ContactWorld::text(const std::string& expression) {
  run("result = _G.tostring(" + expression + ")");
  return game().getString("result").c_str();
}

// The creator is always called with the same trailing arguments after the density; only the quib
// flag varies.
RenderObjectData* ContactWorld::circle(const char* name, float x, float y, float radius,
                                       float density, bool isQuib) {
  run(std::string("createCircle('") + name + "', '', " + numberText(x) + ", " + numberText(y) +
      ", " + numberText(radius) + ", " + numberText(density) + ", 0, 0, true, " +
      (isQuib ? "true" : "false") + ", 1)");
  if (isQuib) {
    // Quibs are made inactive until they are launched.
    run(std::string("setActive('") + name + "', true)");
  }
  return game().world().findObject(name);
}

RenderObjectData* ContactWorld::box(const char* name, float x, float y, float width, float height,
                                    float density) {
  run(std::string("createBox('") + name + "', '', " + numberText(x) + ", " + numberText(y) + ", " +
      numberText(width) + ", " + numberText(height) + ", " + numberText(density) +
      ", 0, 0, true, false, 1)");
  return game().world().findObject(name);
}

// Made through circle() with density 0, then turned into a sensor, with object parameter 21 set to
// the given type.
RenderObjectData* ContactWorld::sensor(const char* name, float x, float y, float radius, int type) {
  RenderObjectData* record = circle(name, x, y, radius, 0);
  run(std::string("setAsSensor('") + name + "', true); setObjectParameter('" + name + "', 21, " +
      std::to_string(type) + ")");
  return record;
}

// Sets the Box2D body's velocity directly, bypassing the scripts.
void ContactWorld::setVelocity(const char* name, float vx, float vy) {
  body(name)->SetLinearVelocity(b2Vec2(vx, vy));
}

void ContactWorld::step() {
  game().world().stepWorld(kStep);
}

// The Lua count is a number and is truncated to int here.
int ContactWorld::calls(const char* kind) {
  return int(number(std::string("count('") + kind + "')"));
}

// The index is shifted past the kind. For example, argument("quib", 3) reads last('quib')[4], the
// impact.
float ContactWorld::argument(const char* kind, int i) {
  return number(std::string("last('") + kind + "')[" + std::to_string(i + 1) + "]");
}

std::string ContactWorld::name(const char* kind, int i) {
  return text(std::string("last('") + kind + "')[" + std::to_string(i + 1) + "]");
}

bool ContactWorld::flag(const char* kind, int i) {
  return boolean(std::string("last('") + kind + "')[" + std::to_string(i + 1) + "]");
}
