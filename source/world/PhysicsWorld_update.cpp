// The physics part of the frame: fixed physics steps with the script hooks around them,
// interpolated poses, object reports and rolling sounds.

#include <cmath>
#include <string>

#include "audio/AudioOutput.h"
#include "game/Resources.h"
#include "lang/Debug.h"
#include "lang/Math.h"
#include "lua/LuaObject.h"
#include "world/PhysicsWorld.h"
#include "world/RenderObjectData.h"
#include "world/ScriptFields.h"

namespace {

// The step used when the script table gives no positive number for currentTimeStep: 35 steps per
// simulated second.
constexpr float kDefaultStep = 1.0f / 35.0f;
// Compared with the squared linear speed, so a body counts as moving above 3 units per second
// without taking a square root.
constexpr float kMovingSpeedSquared = 9;
constexpr float kMovingAngularSpeed = 0.1f;
constexpr float kMirroringSpeed = 3;
// The rolling volume is angular speed times radius, divided by this, times mass, capped at 1:
// speed 10, radius 2 and mass 10 give 10 * 2 / 400 * 10 = 0.5.
constexpr float kRollingVolumeDivisor = 400;
constexpr float kRadiansToDegrees = 57.29578f;
// The wobble amplitude never exceeds this, and at or below the cut-off the wobble stops.
constexpr float kWobbleAmplitudeCap = 4;
constexpr float kWobbleCutOff = 0.01f;
constexpr int kRollingSoundTrack = 2;
// The fields of an object's table that the reports write, by their index in the report
// keys.
constexpr int kReportX = 1;
constexpr int kReportY = 2;
constexpr int kReportFrozen = 3;
constexpr int kReportXVel = 4;
constexpr int kReportYVel = 5;
constexpr int kReportAngle = 6;
constexpr int kReportSleeping = 7;

// atan2 of the rotation's sine and cosine keeps the angle between -π and π, however many turns the
// body has made.
float bodyAngle(const b2Body* body) {
  const b2Rot& rotation = body->GetTransform().q;
  return std::atan2(rotation.s, rotation.c);
}

}  // namespace

// When the two angles lie π or more apart, older moves a full turn towards newer so the blend
// takes the short way: newer 3.0 and older -3.0 make older about 3.283, and alpha 0.5 then gives
// about 3.14 instead of 0.
float PhysicsWorld::interpolateAngle(float newer, float older, float alpha) {
  if (std::fabs(newer - older) >= lang::Math::PI)
    older += newer > older ? 2 * lang::Math::PI : -2 * lang::Math::PI;
  return newer * alpha + older * (1 - alpha);
}

float PhysicsWorld::rollingVolume(float angularSpeed, float radius, float mass) {
  return std::fmin(1.0f, std::fabs(angularSpeed) * radius / kRollingVolumeDivisor * mass);
}

// The frame time goes into an accumulator that is spent in fixed steps; with a step of 1/35 s and
// dt 0.05 s, one step runs and 0.0214 s is left, about 0.75 of a step, for the interpolation.
void PhysicsWorld::stepPhysics(float dt) {
  m_stepAccumulator += dt;
  const float step = currentTimeStep();
  // A frame that cannot catch up (a long stall, or a step far below the frame time)
  // drops the time it cannot spend instead of freezing the game; the last two steps
  // still record their states, so the poses stay fresh.
  const float mostTime = float(MAX_STEPS_PER_FRAME) * step;
  // Written as a negation, so an accumulator that is not a number is also clamped.
  if (!(m_stepAccumulator <= mostTime)) {
    lang::Debug::printf("Physics: %g s of steps in one frame, running %d steps of %g s\n",
                        double(m_stepAccumulator), MAX_STEPS_PER_FRAME, double(step));
    m_stepAccumulator = mostTime;
  }

  for (int steps = 0; m_stepAccumulator >= step && steps < MAX_STEPS_PER_FRAME; ++steps) {
    // Within each step the order is fixed: script forces, field forces, the world step, force
    // clearing, block removal, and then the pending velocities, which take effect in the next
    // step.
    callScript("applyForcesAtPhysicsStep");
    for (ObjectTable::Iterator it = m_objects.getIterator(); it; ++it)
      applyStepForces(it.value(), step);

    stepWorld(step);
    m_stepAccumulator -= step;
    m_world->ClearForces();
    callScript("removeBlocks");
    applyPendingVelocities();

    // recordStepStates alternates between two slots, so any state recorded before the last two
    // steps would be overwritten; a step that leaves more than two steps of time records nothing.
    if (m_stepAccumulator > 2 * step)
      continue;
    recordStepStates();
  }
  // Clears the forces left on the bodies even when no step ran this frame.
  m_world->ClearForces();
  callScript("clearLuaForceFunctions");
  // The leftover fraction of a step weights the newer recorded state.
  interpolatePoses(m_stepAccumulator / step, dt);
}

float PhysicsWorld::currentTimeStep() const {
  if (!scriptfields::isNumber(m_objectsTable, "currentTimeStep"))
    return kDefaultStep;
  const float step = m_objectsTable.getNumber("currentTimeStep");
  // A step of 0 or less would never use up the accumulator.
  if (!(step > 0))
    return kDefaultStep;
  if (step < MIN_TIME_STEP) {
    lang::Debug::printf("Physics: time step %g s raised to %g s\n", double(step),
                        double(MIN_TIME_STEP));
    return MIN_TIME_STEP;
  }
  return step;
}

// Only awake bodies are pulled. A sensor whose body is gone is dropped from the list in place, and
// the index is not advanced, so the element that moves into its slot is not skipped. A quib's
// timer counts simulated time only while it is not negative.
void PhysicsWorld::applyStepForces(RenderObjectData* record, float step) {
  if (!record->body || !record->body->IsAwake())
    return;
  lang::Array<RenderObjectData*>& sensors = record->gravitySensors;
  for (int i = 0; i < sensors.size();) {
    if (!sensors[i]->body) {
      sensors.remove(i);
      continue;
    }
    applySensorForceToObject(sensors[i], record);
    ++i;
  }
  if (record->isQuib && record->timer >= 0)
    record->timer += step;
}

void PhysicsWorld::applyPendingVelocities() {
  for (ObjectTable::Iterator it = m_objects.getIterator(); it; ++it) {
    RenderObjectData* record = it.value();
    if (!record->hasPendingVelocity)
      continue;
    // The flag is cleared even when the body is gone, so a stale velocity is never applied later.
    if (record->body)
      record->body->SetLinearVelocity(b2Vec2(record->pendingVelocityX, record->pendingVelocityY));
    record->hasPendingVelocity = false;
  }
}

void PhysicsWorld::recordStepStates() {
  // The index is flipped first, so the slot written here becomes the newer state and the other
  // slot keeps the previous step's state; a sleeping body keeps both of its old states.
  m_stepStateIndex ^= 1;
  for (ObjectTable::Iterator it = m_objects.getIterator(); it; ++it) {
    RenderObjectData* record = it.value();
    b2Body* body = record->body;
    if (!body || !body->IsAwake())
      continue;
    RenderObjectData::StepState& state = record->stepStates[m_stepStateIndex];
    state.x = body->GetPosition().x;
    state.y = body->GetPosition().y;
    state.angle = bodyAngle(body);
    // Quibs with mass are made bullets for continuous collision.
    if (record->isQuib && body->GetMass() != 0)
      body->SetBullet(true);
  }
}

void PhysicsWorld::interpolatePoses(float alpha, float dt) {
  for (ObjectTable::Iterator it = m_objects.getIterator(); it; ++it) {
    RenderObjectData* record = it.value();
    // A sleeping body keeps its last drawn pose.
    if (record->body && record->body->IsAwake()) {
      const RenderObjectData::StepState& newer = record->stepStates[m_stepStateIndex];
      const RenderObjectData::StepState& older = record->stepStates[m_stepStateIndex ^ 1];
      record->x = newer.x * alpha + older.x * (1 - alpha);
      record->y = newer.y * alpha + older.y * (1 - alpha);
      record->angle = interpolateAngle(newer.angle, older.angle, alpha);
    }
    if (record->removalPending) {
      // The removal countdown runs on frame time; once it expires, the entry gets strength 0 and
      // is filed in the dead blocks under the object's name.
      record->removalTimer -= dt;
      if (record->removalTimer <= 0) {
        record->worldEntry.setNumber("strength", 0);
        deadBlocksTable().setTable(record->name, record->worldEntry);
        record->removalPending = false;
      }
    }
  }
}

void PhysicsWorld::reportObjects(float dt, const LevelLimits& limits, FrameVolumes& volumes) {
  bool moving = false;
  bool awake = false;
  bool movingZeroTolerance = false;
  // The divisor is at least 1; the integer k / divisor becomes the wobble's quarter-turn phase
  // offset, so with 4 quibs the 6th object gets 1.
  const int quibDivisor = m_quibs.size() > 0 ? m_quibs.size() : 1;
  int k = 0;
  // The key table is built once, on the first report, and then reused.
  if (!m_reportKeys.state()) {
    m_reportKeys = lua::LuaTable(m_game.state());
    const char* const names[] = {"x", "y", "frozen", "xVel", "yVel", "angle", "sleeping"};
    for (int i = 0; i < int(sizeof names / sizeof names[0]); ++i)
      m_reportKeys.setString(i + 1, names[i]);
  }

  // Reports one object with a body; name is its key, needed only for an animated one.
  lua::LuaTable::FieldWriter entry(m_reportKeys);
  auto report = [&](RenderObjectData* record, const lang::String* name) {
    b2Body* body = record->body;
    entry.select(record->worldEntry);
    b2Vec2 velocity(0, 0);
    // A body is also reported in the first report after it falls asleep, because wasAwake still
    // holds; bodies without mass are never reported.
    const bool reported = (record->wasAwake || body->IsAwake()) && body->GetMass() > 0;

    if (reported) {
      entry.setNumber(kReportX, record->x);
      entry.setNumber(kReportY, record->y);
      // Only true is ever written here; nothing in this pass resets the flag.
      if (record->y > limits.maxY || record->x < limits.minX || record->x > limits.maxX ||
          record->y < limits.minY)
        entry.setBoolean(kReportFrozen, true);

      velocity = body->GetLinearVelocity();
      const float speedSquared = velocity.x * velocity.x + velocity.y * velocity.y;
      const float angularSpeed = std::fabs(body->GetAngularVelocity());

      // Any speed above zero counts here, with no threshold.
      if (speedSquared > 0 && !record->isQuib && !record->ignoredByMotionCheck)
        movingZeroTolerance = true;
      if (speedSquared > kMovingSpeedSquared || angularSpeed > kMovingAngularSpeed) {
        if (!record->ignoredByMotionCheck)
          moving = true;
        // Below the mirroring speed the current facing is kept.
        if (record->facesMovement && std::fabs(velocity.x) > kMirroringSpeed)
          record->flipped = velocity.x > 0;
      }
      if (record->isQuib || record->material == 4 || record->recordVelocity) {
        entry.setNumber(kReportXVel, velocity.x);
        entry.setNumber(kReportYVel, velocity.y);
        // Overwritten below by the body's own angle; only the animation hook can see it.
        if (record->animated)
          entry.setNumber(kReportAngle, record->angle);
      }
      if (!record->isQuib && record->rolls) {
        const float volume = std::fmin(
            1.0f, angularSpeed * record->radius / kRollingVolumeDivisor * body->GetMass());
        // Materials 1 to 3 map to slots 0 to 2, and each slot keeps the loudest volume of the
        // frame.
        if (record->material >= 1 && record->material <= 3) {
          float& loudest = volumes.byMaterial[record->material - 1];
          if (volume > loudest)
            loudest = volume;
        }
      }
      awake = true;
    }

    if (record->animated) {
      // Speed and direction stay 0 for an object that was not reported as awake.
      const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
      const float direction =
          reported ? std::atan2(velocity.y, velocity.x) * kRadiansToDegrees : 0.0f;
      // The script may remove or replace objects, so the record is looked up again by name. name
      // is non-null here, because report gets a null name only in the pass where no object is
      // animated.
      callScript("selectObjectAnimation", record->name, speed, direction, dt);
      record = m_objects.get(*name);
      if (!record || !record->body)
        return;
      body = record->body;
      entry.select(record->worldEntry);
    }

    record->wasAwake = body->IsAwake();
    entry.setNumber(kReportAngle, bodyAngle(body));
    entry.setBoolean(kReportSleeping, !body->IsAwake());

    if (record->wobbling)
      advanceWobble(record, dt, k / quibDivisor);
  };

  // The scan stops at the first animated object.
  bool animated = false;
  for (ObjectTable::Iterator it = m_objects.getIterator(); it && !animated; ++it)
    animated = it.value()->animated;
  if (animated) {
    // "selectObjectAnimation" may remove objects: walk a snapshot of the names and look
    // each record up again.
    lang::Array<lang::String> names;
    for (ObjectTable::Iterator it = m_objects.getIterator(); it; ++it)
      names.add(it.key());
    for (const lang::String& name : names) {
      ++k;
      RenderObjectData* record = m_objects.get(name);
      if (record && record->body)
        report(record, &name);
    }
  } else {
    // No script runs in the pass: the table stays as it is.
    for (ObjectTable::Iterator it = m_objects.getIterator(); it; ++it) {
      ++k;
      if (it.value()->body)
        report(it.value(), nullptr);
    }
  }

  m_game.setBoolean("hasMovingObjects", moving);
  m_game.setBoolean("hasAwakeObjects", awake);
  m_game.setBoolean("hasMovingObjectsZeroTolerance", movingZeroTolerance);
  reportJointAnchors();
}

// The amplitude falls linearly with time: a start amplitude of 2, damping 1 and time 0.5 give (2 -
// 1) * 1 = 1. At or below the cut-off the wobble ends and its fields are reset. The two scales
// move in opposite phase, so one stretches while the other shrinks.
void PhysicsWorld::advanceWobble(RenderObjectData* record, float dt, int quarterTurns) {
  record->wobbleTime += dt;
  record->wobbleAmplitude =
      std::fmin(kWobbleAmplitudeCap,
                (record->wobbleStartAmplitude - record->wobbleStartAmplitude * record->wobbleTime) *
                    record->wobbleDamping);
  if (record->wobbleAmplitude <= kWobbleCutOff) {
    record->wobbling = false;
    record->wobbleAmplitude = 0;
    record->wobbleStartAmplitude = 0;
    record->wobbleTime = 0;
    return;
  }
  const float phase =
      (record->wobbleFrequency * 5 + 100 * record->wobbleAmplitude) * record->wobbleTime +
      float(quarterTurns) * lang::Math::PI * 0.5f;
  record->xScale = record->baseXScale + record->wobbleAmplitude * std::sin(phase);
  record->yScale = record->baseYScale + record->wobbleAmplitude * std::sin(phase + lang::Math::PI);
}

void PhysicsWorld::reportJointAnchors() {
  if (m_joints.size() == 0)
    return;
  lua::LuaTable joints = m_objectsTable.getTable("joints");
  for (const jointData& record : m_joints) {
    // Joints with coordType 2 and joints that no longer exist are skipped.
    if (record.coordType == 2 || !record.joint)
      continue;
    const b2Vec2 a = record.joint->GetAnchorA();
    const b2Vec2 b = record.joint->GetAnchorB();
    lua::LuaTable entry = joints.getTable(record.name);
    entry.setNumber("x1", a.x);
    entry.setNumber("y1", a.y);
    entry.setNumber("x2", b.x);
    entry.setNumber("y2", b.y);
  }
}

void PhysicsWorld::updateRollingSounds(const FrameVolumes& volumes) {
  // Without an audio device the game runs silent; the sound calls would throw every frame.
  audio::AudioOutput* output = m_resources->getAudioOutput();
  if (!output)
    return;
  struct RollingSound {
    const char* name;
    int material;  // index into the frame's volumes
    int* clip;
  };
  // Slots 0, 1 and 2 are wood, rock and light, matching material - 1 in reportObjects.
  const RollingSound sounds[] = {{"wood_rolling", 0, &m_rollingWoodClip},
                                 {"rock_rolling", 1, &m_rollingRockClip},
                                 {"light_rolling", 2, &m_rollingLightClip}};
  for (const RollingSound& sound : sounds) {
    const float volume = volumes.byMaterial[sound.material];
    const lang::String name(sound.name);
    if (volume > 0) {
      if (m_resources->isAudioPlaying(name)) {
        // A clip that is already playing only changes volume; otherwise it starts looping on the
        // rolling track, and its id is stored for later volume changes.
        output->setClipVolume(*sound.clip, volume);
      } else {
        *sound.clip = m_resources->playAudio(name, volume, true, kRollingSoundTrack);
      }
    } else {
      m_resources->stopAudio(name);
    }
  }
}

void PhysicsWorld::destroyBrokenJoints() {
  while (m_brokenJoints.size() > 0) {
    const int last = m_brokenJoints.size() - 1;
    b2Joint* joint = m_brokenJoints[last].joint;
    // The entry is removed before its joint is destroyed, so the list never holds a destroyed
    // joint.
    m_brokenJoints.remove(last);
    if (joint)
      m_world->DestroyJoint(joint);
  }
}
