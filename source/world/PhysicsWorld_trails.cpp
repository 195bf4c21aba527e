// Shot trails and the aiming prediction.
//
// The prediction moves the scripts' simulation quib alone through the gravity fields, many
// steps ahead, with physics::StepForAiming: the body's state is integrated directly, so no
// contact callback fires, nothing else in the world moves and the broad phase is not told
// (the next world step catches up with the body's new place).

#include "world/PhysicsWorld.h"

#include "lang/Debug.h"
#include "physics/AimingStep.h"
#include "physics/B2Adapter.h"
#include "world/RenderObjectData.h"

namespace {

// The scripts place and launch this object before asking for a prediction.
const char* const kSimulationObject = "QuibSimulation";
// StepForAiming takes Box2D's iteration counts and does not use them.
const int kIterations = 10;

}  // namespace

void PhysicsWorld::clearTrajectories() {
  m_trails.clear();
  m_trails.add(TrajectoryData());
  m_trails.add(TrajectoryData());
  m_currentTrail = 0;
}

PhysicsWorld::TrajectoryData* PhysicsWorld::getCurrentTrajectory() {
  if (m_currentTrail < 0 || m_currentTrail >= m_trails.size()) {
    return nullptr;
  }
  return &m_trails[m_currentTrail];
}

void PhysicsWorld::startNewTrajectory() {
  // The other record keeps the previous shot's trail.
  if (m_trails.size() < 2) {
    return;
  }
  m_currentTrail = (m_currentTrail + 1) % 2;
  m_trails[m_currentTrail] = TrajectoryData();
}

void PhysicsWorld::addToTrajectory(float, float x, float y) {
  if (TrajectoryData* trail = getCurrentTrajectory()) {
    trail->points.add(math::float2(x, y));
  }
}

void PhysicsWorld::addPuffToTrajectory(float, float x, float y) {
  if (TrajectoryData* trail = getCurrentTrajectory()) {
    trail->puff = math::float2(x, y);
    trail->hasPuff = true;
  }
}

void PhysicsWorld::setNormalTrailSprite(const lang::String& name) {
  if (TrajectoryData* trail = getCurrentTrajectory()) {
    trail->normalSprite = name;
  }
}

void PhysicsWorld::setSpecialTrailSprite(const lang::String& name) {
  if (TrajectoryData* trail = getCurrentTrajectory()) {
    trail->specialSprite = name;
  }
}

void PhysicsWorld::ClearSimulationTrajectory() {
  m_simulatedAimPoints.clear();
}

void PhysicsWorld::setSelectedQuibDuringSimulation(const lang::String& name) {
  RenderObjectData* record = findObject(name);
  m_selectedSimulationBody = record ? record->body : nullptr;
}

float PhysicsWorld::getAimingTime() {
  // The time the prediction covers, so bounded as its steps are.
  const int iterations =
      boundedIterations(m_game.getTable("worldAttributes").getNumber("simulationIterations"));
  return float(iterations) * currentTimeStep();
}

bool PhysicsWorld::updateQuibTrajectoryTable() {
  if (!m_physicsEnabled || !m_world) {
    return false;
  }
  RenderObjectData* simulation = findObject(kSimulationObject);
  b2Body* body = simulation ? simulation->body : nullptr;
  // Without the simulation quib, or before a level gave a sampler of at least 1 (every
  // sampler-th step is kept), there is nothing to predict.
  if (!body || !body->GetFixtureList() || m_storePointsSampler < 1) {
    return false;
  }
  const float dt = currentTimeStep() * m_simulationTimeStepMultiplier;
  // An endless multiplier from a level would leave the quib at a position that is not a
  // number, which the next world step hands to Box2D's broad phase.
  if (!physics::isFinite(dt)) {
    return false;
  }
  const b2Shape* shape = body->GetFixtureList()->GetShape();
  body->SetAwake(true);

  bool full = false;
  for (int i = 0; i < m_simulationIterations; ++i) {
    // The fields pull while the quib overlaps them; the tracked list holds the fields.
    for (int k = 0; k < m_trackedObjects.size(); ++k) {
      RenderObjectData* field = m_trackedObjects[k];
      if (!field->body || !field->body->GetFixtureList()) {
        continue;
      }
      if (b2TestOverlap(field->body->GetFixtureList()->GetShape(), 0, shape, 0,
                        field->body->GetTransform(), body->GetTransform())) {
        applySensorForceToObject(field, simulation);
      }
    }
    physics::StepForAiming(m_world, dt, kIterations, kIterations, body);
    if (i % m_storePointsSampler == 0) {
      // Predictions that the scripts never clear would otherwise pile up points.
      if (m_simulatedAimPoints.size() < MAX_SIMULATED_AIM_POINTS) {
        const b2Vec2& position = body->GetPosition();
        m_simulatedAimPoints.add(math::float2(position.x, position.y));
      } else {
        full = true;
      }
    }
    physics::ClearBodyForces(m_world, body);
  }

  if (full) {
    lang::Debug::printf("Aiming: %d predicted points kept, later ones dropped\n",
                        MAX_SIMULATED_AIM_POINTS);
  }
  m_selectedSimulationBody = nullptr;
  return true;
}
