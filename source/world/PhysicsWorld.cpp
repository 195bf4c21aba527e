// Construction and destruction of the physics world, and its share of loading a level:
// clearing, removing every object and taking the level's simulation settings.

#include "world/PhysicsWorld.h"

#include <cmath>

#include "lang/Debug.h"
#include "lang/Saturate.h"
#include "world/RenderObjectData.h"

PhysicsWorld::PhysicsWorld(lua::LuaObject& game, game::Resources* resources,
                           const lua::LuaTable& blockTable, std::function<bool()> isEditing)
    : m_game(game),
      m_resources(resources),
      m_blockTable(blockTable),
      m_isEditing(std::move(isEditing)),
      m_objectsTable(game.state()) {
  resetPhysicsWorld(b2Vec2(0, 0), true);
}

PhysicsWorld::~PhysicsWorld() {
  for (auto it = m_objects.getIterator(); it; ++it) {
    destroyObjectRecord(it.value());
  }
  m_objects.clear();
  delete m_world;
  m_world = nullptr;
  // Shapes collected for a compound body that was never finished.
  clearShapesArray();
}

void PhysicsWorld::clearWorld() {
  m_rollingRockClip = -1;
  m_rollingWoodClip = -1;
  m_rollingLightClip = -1;
  m_stepAccumulator = 0;
  m_deadBlocks = m_game.getTable("deadBlocks");
}

void PhysicsWorld::removeAllObjects() {
  lang::Debug::printf("Removing physics objects...\n");

  // Destroying a body can call back into the game (Box2D's destruction listener), so the
  // records are taken out of the table first and destroyed from a snapshot.
  lang::Array<RenderObjectData*> records;
  for (ObjectTable::Iterator it = m_objects.getIterator(); it; ++it)
    records.add(it.value());
  m_quibs.clear();
  m_launchedObjects.clear();
  m_trackedObjects.clear();
  m_joints.clear();
  m_removalLinks.clear();
  m_objects.clear();
  m_depthBuckets.clear();
  for (RenderObjectData* record : records) {
    if (record->body) {
      destroyBodyLocked(record->body);
      record->body = nullptr;
    }
    destroyObjectRecord(record);
  }

  clearTrajectories();
  if (m_deterministicPhysics)
    resetPhysicsWorld(b2Vec2(0, 0), true);
}

void PhysicsWorld::applyWorldAttributes(const lua::LuaTable& attributes, bool multiplierFromLevel) {
  if (!multiplierFromLevel)
    m_gravityForceMultiplier = attributes.getNumber("defaultGravityForceMultiplier");
  // A level's number, read as getAimingTime reads it: saturated, NaN as 0.
  m_simulationIterations = lang::saturatedInt(attributes.getNumber("simulationIterations"));
  m_simulationTimeStepMultiplier = attributes.getNumber("simulationTimeStepMultiplier");
  // The prediction keeps every n-th point; fewer than every point makes no sense.
  const float sampler = attributes.getNumber("simulationStorePointsSampler");
  m_storePointsSampler = sampler >= 1 ? int(std::fmin(sampler, 1e6f)) : 1;
  m_aimSpawnTime = attributes.getNumber("simulationAimSpawnTime");
  m_aimSpeed = attributes.getNumber("simulationAimSpeed");
}
