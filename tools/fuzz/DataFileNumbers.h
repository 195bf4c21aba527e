#pragma once

// The numbers the game reads from the world attributes, the objects, the particle table
// and the block data, and the extreme values fuzz_datafile gives them. A well-formed data
// file with one such value is what makes a frame or an aiming prediction run away, which
// arbitrary text rarely reaches. seedgen writes its seeds from the same tables.
//
// A number is a statement with one "%s" for the value: appended to the plain text of a
// demo data file, or, without a file, run by the game's table once the game has started
// (the scripts, not a file, keep "objects").

#include <cstring>

namespace vxfuzz {

struct DataNumber {
  const char* file;  // under data/, or null for a statement run after the start
  const char* statement;
};

const DataNumber kDataNumbers[] = {
    {"scripts/worldAttributes.lua", "defaultGravityForceMultiplier = %s"},
    {"scripts/worldAttributes.lua", "simulationIterations = %s"},
    {"scripts/worldAttributes.lua", "simulationTimeStepMultiplier = %s"},
    {"scripts/worldAttributes.lua", "simulationStorePointsSampler = %s"},
    {"scripts/worldAttributes.lua", "simulationAimSpawnTime = %s"},
    {"scripts/worldAttributes.lua", "simulationAimSpeed = %s"},
    {nullptr, "objects.currentTimeStep = %s"},
    {nullptr, "objects.world.nearWood.strength = %s"},
    {nullptr, "objects.world.towerStone.defence = %s"},
    {nullptr, "objects.world.towerGlass.x = %s"},
    {nullptr, "_G.pcall(_G.particles.addParticles, 'impact', %s, 300, 300, 10, 10, 0)"},
    {"levels/level1.lua", "gravityForceMultiplier = %s"},
    {"levels/level1.lua", "physicsToWorld = %s"},
    {"levels/level1.lua", "quibStart.x = %s"},
    {"levels/level1.lua", "quibStart.y = %s"},
    {"levels/level1.lua", "world.planet.x = %s"},
    {"levels/level1.lua", "world.nearWood.y = %s"},
    {"levels/level1.lua", "world.towerWood.angle = %s"},
    {"scripts/particles.lua", "particles.impact.ignoreLimits = (%s ~= 0)"},
    {"scripts/particles.lua", "particles.impact.minVel = %s"},
    {"scripts/particles.lua", "particles.impact.maxVel = %s"},
    {"scripts/particles.lua", "particles.impact.minAngleVel = %s"},
    {"scripts/particles.lua", "particles.impact.maxAngleVel = %s"},
    {"scripts/particles.lua", "particles.impact.minScaleBegin = %s"},
    {"scripts/particles.lua", "particles.impact.maxScaleBegin = %s"},
    {"scripts/particles.lua", "particles.impact.minScaleEnd = %s"},
    {"scripts/particles.lua", "particles.impact.maxScaleEnd = %s"},
    {"scripts/particles.lua", "particles.impact.lifeTime = %s"},
    {"scripts/particles.lua", "particles.impact.gravityX = %s"},
    {"scripts/particles.lua", "particles.impact.gravityY = %s"},
    {"scripts/particles.lua", "particles.impact.minAngleEmitter = %s"},
    {"scripts/particles.lua", "particles.impact.maxAngleEmitter = %s"},
    {"scripts/particles.lua", "particles.impact.minAngle = %s"},
    {"scripts/particles.lua", "particles.impact.maxAngle = %s"},
    {"scripts/particles.lua", "particles.impact.emitAreaScaleX = %s"},
    {"scripts/particles.lua", "particles.impact.emitAreaScaleY = %s"},
    {"scripts/materials.lua", "wood.density = %s"},
    {"scripts/materials.lua", "wood.friction = %s"},
    {"scripts/materials.lua", "wood.restitution = %s"},
    {"scripts/materials.lua", "quib.density = %s"},
    {"scripts/blocks_wood.lua", "wood[1].width = %s"},
    {"scripts/blocks_wood.lua", "wood[1].height = %s"},
    {"scripts/blocks_wood.lua", "wood[1].strength = %s"},
    {"scripts/blocks_wood.lua", "wood[1].defence = %s"},
    {"scripts/blocks_wood.lua", "wood[1].zOrder = %s"},
    {"scripts/blocks_wood.lua", "wood[1].scale = %s"},
    {"scripts/blocks_wood.lua",
     "wood[1].decorations = {sprite = 'SPARK', amount = %s, angleIncrement = 7, scale = 1, "
     "objects = {}}"},
    {"scripts/blocks_wood.lua",
     "wood[1].decorations = {sprite = 'SPARK', amount = 3, angleIncrement = %s, scale = 1, "
     "objects = {}}"},
    {"scripts/blocks_wood.lua",
     "wood[1].decorations = {sprite = 'SPARK', amount = 3, angleIncrement = 7, scale = %s, "
     "objects = {}}"},
    {"scripts/blocks_planets.lua", "planets[1].radius = %s"},
    {"scripts/blocks_planets.lua", "planets[1].zOrder = %s"},
    {"scripts/blocks_planets.lua", "planets[1].field.radius = %s"},
    {"scripts/blocks_planets.lua", "planets[1].field.minForce = %s"},
    {"scripts/blocks_planets.lua", "planets[1].field.maxForce = %s"},
};
const int kDataNumberCount = int(sizeof(kDataNumbers) / sizeof(kDataNumbers[0]));

// Lua expressions: the edges of float and int, the tiny, the huge and the not-a-number.
const char* const kExtremeValues[] = {
    "0",     "-0",    "1",         "-1",   "0.5",  "1e-45", "1e-38", "1e-30",  "1e-9",
    "1e-4",  "2^24",  "2^31 - 1",  "2^31", "2^32", "2^53",  "1e30",  "3.4e38", "1e39",
    "-1e30", "-2^31", "-2^31 - 1", "1/0",  "-1/0", "0/0",   "1e6",   "1e7",
};
const int kExtremeValueCount = int(sizeof(kExtremeValues) / sizeof(kExtremeValues[0]));

// The index of a statement or a value by its text, for the seeds; -1 when there is none.
inline int dataNumberIndex(const char* statement) {
  for (int i = 0; i < kDataNumberCount; ++i) {
    if (std::strcmp(kDataNumbers[i].statement, statement) == 0) {
      return i;
    }
  }
  return -1;
}

inline int extremeValueIndex(const char* value) {
  for (int i = 0; i < kExtremeValueCount; ++i) {
    if (std::strcmp(kExtremeValues[i], value) == 0) {
      return i;
    }
  }
  return -1;
}

}  // namespace vxfuzz
