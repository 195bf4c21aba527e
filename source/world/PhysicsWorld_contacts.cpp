// Contacts, damage and score: Box2D's callbacks into the game. They run inside the
// physics step with the world locked, so they never create or destroy anything: dead
// objects go to the scripts' "deadBlocks", triggers and killing volumes set removal
// flags, and broken joints are queued for the world update.

#include <cmath>

#include "physics/B2Adapter.h"
#include "world/PhysicsWorld.h"
#include "world/RenderObjectData.h"
#include "world/ScriptFields.h"

namespace {

// Solver iteration counts passed to every Step call in stepWorld.
const int kVelocityIterations = 10;
const int kPositionIterations = 10;

// Codes compared against a sensor record's sensorType in enterSensor; kImmovable is compared
// against a record's material in ShouldCollide.
const int kGravityField = 2;
const int kSilentGravityField = 3;
const int kRemovalTrigger = 4;
const int kImmovable = 5;

// The wobble amplitude is 0.02 per unit of impact, capped at 0.1, so every impact of 5 or more
// gives the maximum; an impact of 3 gives 0.06.
const float kWobblePerImpact = 0.02f;
const float kMaxWobble = 0.1f;
// Share of the damage a homing quib deals before it has collided once.
const float kHomingShare = 0.2f;
// Used only on the legacy path of a destroyed block. Being negative, it turns the block's
// non-positive remaining strength into a non-negative share of velocity kept.
const float kLegacyRebound = -1.75f;
// Score added per whole point of block-on-block damage.
const float kScorePerDamage = 10;
const float kKillingDamping = 100;

// Callers treat a null record as a fixture outside the game's objects and skip the contact.
RenderObjectData* recordOf(const b2Fixture* fixture) {
  return static_cast<RenderObjectData*>(physics::getUserData(fixture));
}

void wake(b2Body* body) {
  if (body) {
    body->SetAwake(true);
  }
}

// The velocity rule of the body-control functions: static bodies keep theirs.
void setBodyVelocity(b2Body* body, const b2Vec2& velocity) {
  if (body && body->GetType() != b2_staticBody) {
    body->SetLinearVelocity(velocity);
  }
}

// Magnitude of linear momentum: speed times mass.
float momentum(const b2Body* body) {
  return body->GetLinearVelocity().Length() * body->GetMass();
}

}  // namespace

// Nothing thrown inside a callback may leave Box2D's step, so every exception is caught here. Only
// the first is kept; later ones in the same step are dropped, and raiseCallbackError rethrows the
// kept one after the step.
template <class Body>
void PhysicsWorld::guardCallback(Body&& body) {
  try {
    body();
  } catch (...) {
    if (!m_callbackError) {
      m_callbackError = std::current_exception();
    }
  }
}

template <class... Args>
void PhysicsWorld::callFromStep(const char* name, const Args&... args) {
  // Once an error is kept, the remaining script calls of this step are skipped.
  if (m_callbackError) {
    return;
  }
  // The record work around a script callback goes on when the script fails, so the
  // objects' field lists stay true to the contacts Box2D keeps.
  guardCallback([&] { callScript(name, args...); });
}

void PhysicsWorld::stepWorld(float step) {
  // Every callback error caught during this step is rethrown here, after Step has returned and the
  // world is unlocked again.
  m_world->Step(step, kVelocityIterations, kPositionIterations);
  raiseCallbackError();
}

namespace {

// Counts one running Box2D call that may call back, for the whole call.
class CallThatCallsBack {
 public:
  explicit CallThatCallsBack(int& count) : m_count(count) { ++m_count; }
  ~CallThatCallsBack() { --m_count; }
  CallThatCallsBack(const CallThatCallsBack&) = delete;
  CallThatCallsBack& operator=(const CallThatCallsBack&) = delete;

 private:
  int& m_count;
};

}  // namespace

void PhysicsWorld::destroyBodyLocked(b2Body* body) {
  // DestroyBody can call back into SayGoodbye and EndContact while it runs, so it is counted.
  CallThatCallsBack call(m_callsThatCallBack);
  m_world->DestroyBody(body);
}

void PhysicsWorld::setBodyActiveLocked(b2Body* body, bool active) {
  CallThatCallsBack call(m_callsThatCallBack);
  physics::setActive(body, active);
}

void PhysicsWorld::setBodyTypeLocked(b2Body* body, b2BodyType type) {
  CallThatCallsBack call(m_callsThatCallBack);
  body->SetType(type);
}

void PhysicsWorld::raiseCallbackError() {
  if (!m_callbackError) {
    return;
  }
  // The error is cleared before it is rethrown, so it is raised once and the next step starts with
  // no error.
  std::exception_ptr kept = m_callbackError;
  m_callbackError = nullptr;
  std::rethrow_exception(kept);
}

lua::LuaTable PhysicsWorld::deadBlocksTable() {
  // Level loading fetches the scripts' table; before the first level it is read from the
  // game's table itself.
  if (m_deadBlocks.state()) {
    return m_deadBlocks;
  }
  return m_game.getTable("deadBlocks");
}

void PhysicsWorld::BeginContact(b2Contact* contact) {
  // While loading, no contact begins anything: no script calls, sensor lists or damage.
  if (m_loading) {
    return;
  }
  RenderObjectData* a = recordOf(contact->GetFixtureA());
  RenderObjectData* b = recordOf(contact->GetFixtureB());
  if (!a || !b) {
    return;
  }
  guardCallback([&] {
    // Sensor contacts are handled even in editing mode; impacts are not.
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) {
      beginSensorContact(contact, a, b);
      return;
    }
    if (m_isEditing()) {
      return;
    }
    lua::LuaTable world = m_objectsTable.getTable("world");
    // A quib always goes first into quibBlockImpact, whichever fixture it owns.
    if (a->isQuib && b->isQuib) {
      quibQuibImpact(a, b);
    } else if (a->isQuib) {
      quibBlockImpact(contact, a, b, world);
    } else if (b->isQuib) {
      quibBlockImpact(contact, b, a, world);
    } else {
      blockBlockImpact(a, b, world);
    }
  });
}

void PhysicsWorld::beginSensorContact(b2Contact* contact, RenderObjectData* a,
                                      RenderObjectData* b) {
  bool aIsSensor = contact->GetFixtureA()->IsSensor();
  bool bIsSensor = contact->GetFixtureB()->IsSensor();
  // One enterCollision call per contact. When both fixtures are sensors, each one enters the
  // other.
  callFromStep("enterCollision", a->name, b->name);
  if (aIsSensor) {
    enterSensor(a, b, bIsSensor);
  }
  if (bIsSensor) {
    enterSensor(b, a, aIsSensor);
  }
}

void PhysicsWorld::enterSensor(RenderObjectData* sensor, RenderObjectData* other,
                               bool otherIsSensor) {
  // Each begin adds the sensor to the other's gravitySensors once, and leaveSensor removes one
  // occurrence per end. Overlapping contacts with the same field therefore balance out.
  switch (sensor->sensorType) {
    case kGravityField:
      wake(other->body);
      other->gravitySensors.add(sensor);
      other->worldEntry.setBoolean("insideGravity", true);
      break;
    case kSilentGravityField:
      wake(other->body);
      other->gravitySensors.add(sensor);
      break;
    case kRemovalTrigger:
      // A trigger removes itself when something solid touches it.
      if (!otherIsSensor) {
        sensor->removalPending = true;
      }
      break;
    default:
      break;
  }
}

// onlyWhenDamped skips records whose wobbleDamping is not above zero. A wobble starts only when it
// would beat the current amplitude: at 0.05, an impact of 2 (amplitude 0.04) changes nothing.
void PhysicsWorld::startWobble(RenderObjectData* record, float impact, bool onlyWhenDamped) {
  float amplitude = std::fmin(kWobblePerImpact * impact, kMaxWobble);
  if (onlyWhenDamped && !(record->wobbleDamping > 0)) {
    return;
  }
  if (amplitude > record->wobbleAmplitude) {
    record->wobbling = true;
    record->wobbleStartAmplitude = amplitude;
  }
}

void PhysicsWorld::quibQuibImpact(RenderObjectData* a, RenderObjectData* b) {
  // The faster quib's momentum; at equal speeds B's.
  float speedA = a->body->GetLinearVelocity().Length();
  float speedB = b->body->GetLinearVelocity().Length();
  // Impacts are momentum divided by m_impactNorm. A quib-quib hit deals no damage, so the counted
  // value sent to the script is 0.
  float impact = (speedA > speedB ? momentum(a->body) : momentum(b->body)) / m_impactNorm;
  for (RenderObjectData* record : {a, b}) {
    if (!record->noWobble) {
      startWobble(record, impact, false);
    }
  }
  callFromStep("quibCollision", a->name, b->name, impact, 0.0f);
}

void PhysicsWorld::quibBlockImpact(b2Contact* contact, RenderObjectData* quib,
                                   RenderObjectData* target, const lua::LuaTable& world) {
  lua::LuaTable quibEntry = quib->worldEntry;
  lang::String targetMaterial = target->worldEntry.getString("material");
  // Factors come from the set named by the quib's damageFactors. A material missing from a set
  // counts as factor 1.
  lua::LuaTable factors =
      m_blockTable.getTable("damageFactors").getTable(quibEntry.getString("damageFactors"));
  float damageMultiplier =
      scriptfields::numberOr(factors.getTable("damageMultiplier"), targetMaterial, 1);
  float velocityMultiplier =
      scriptfields::numberOr(factors.getTable("velocityMultiplier"), targetMaterial, 1);
  bool legacy = scriptfields::isTrue(quibEntry, "useLegacyCollisionPath");

  b2Body* quibBody = quib->body;
  b2Body* targetBody = target->body;
  const b2Vec2 quibVelocity = quibBody->GetLinearVelocity();
  float quibMass = quibBody->GetMass();
  // The damage multiplier scales only the quib's momentum. For example, a quib of mass 2 at (5, 0)
  // with multiplier 1.5 against a resting block gives relative (15, 0) and impact 15 /
  // m_impactNorm.
  b2Vec2 relative = damageMultiplier * quibMass * quibVelocity -
                    targetBody->GetMass() * targetBody->GetLinearVelocity();
  float impact = relative.Length() / m_impactNorm;

  // Joints are broken by the impact whether or not the target has strength.
  removeBreakableJointsFromObject(target->name, impact);

  float counted = 0;
  // Targets with no world entry or no numeric strength take no damage. They still wobble and reach
  // the script, with 0 counted.
  if (world.isTable(target->name)) {
    lua::LuaTable entry = world.getTable(target->name);
    if (scriptfields::isNumber(entry, "strength")) {
      float damage = impact - scriptfields::numberOr(entry, "defence", 0);
      lua::LuaTable definition =
          m_blockTable.getTable("blocks").getTable(quibEntry.getString("definition"));
      if (scriptfields::isString(definition, "specialty") &&
          definition.getString("specialty") == "HOMING" &&
          !scriptfields::isTrue(quibEntry, "hasCollided")) {
        damage *= kHomingShare;
      }
      // With damage at or below zero, counted is that value: defence 10 against impact 4 gives -6,
      // and floor(-6) goes to the script.
      if (damage > 0) {
        float old = entry.getNumber("strength");
        float remaining = old - damage;
        entry.setNumber("strength", remaining);
        if (remaining > 0) {
          counted = damage;
        } else {
          // The block is destroyed. It is listed in deadBlocks and the contact is disabled for
          // this step, and the full old strength counts as damage.
          deadBlocksTable().setTable(target->name, entry);
          // The quib passes through what it destroyed, slowed by the strength it used up.
          // Without an impact (a negative defence lets a standing quib destroy) there is
          // nothing to scale by, and it keeps its velocity.
          if (impact > 0) {
            if (legacy) {
              if (quibMass > 0) {
                // For example, m_impactNorm 1, remaining -2, mass 1 and impact 10 give keep =
                // min(1, 1.75 * 2 / 10) = 0.35, set on the body at once.
                float keep = std::fmin(
                    1.0f, kLegacyRebound * m_impactNorm * (remaining / quibMass) / impact);
                setBodyVelocity(quibBody, keep * quibVelocity);
              }
            } else {
              // For example, impact 10, old strength 4 and velocity multiplier 1 give keep 0.6.
              // The scaled velocity is stored on the record rather than set on the body.
              float keep = std::fmin(1.0f, (impact - old) / impact * velocityMultiplier);
              quib->hasPendingVelocity = true;
              quib->pendingVelocityX = keep * quibVelocity.x;
              quib->pendingVelocityY = keep * quibVelocity.y;
            }
          }
          contact->SetEnabled(false);
          counted = old;
        }
      } else {
        counted = damage;
      }
    }
  }

  startWobble(quib, impact, false);
  startWobble(target, impact, true);
  callFromStep("quibCollision", quib->name, target->name, impact, std::floor(counted));
  // Every block hit raises a negative quib timer to zero.
  if (quib->timer < 0) {
    quib->timer = 0;
  }
}

// Returns the amount this block adds to the score. shielded is true only when defence beats the
// factored impact. Blocks with no entry or no numeric strength return 0 unshielded. For example,
// impact 10, factor 2 and defence 5 cut strength by 15; a survivor returns 10 - 5 = 5.
float PhysicsWorld::damageBlock(const lua::LuaTable& world, RenderObjectData* block, float factor,
                                float impact, bool* shielded) {
  *shielded = false;
  if (!world.isTable(block->name)) {
    return 0;
  }
  lua::LuaTable entry = world.getTable(block->name);
  if (!scriptfields::isNumber(entry, "strength")) {
    return 0;
  }
  float defence = scriptfields::numberOr(entry, "defence", 0);
  if (defence > factor * impact) {
    *shielded = true;
    return 0;
  }
  float old = entry.getNumber("strength");
  float remaining = old - (factor * impact - defence);
  entry.setNumber("strength", remaining);
  if (remaining <= 0) {
    deadBlocksTable().setTable(block->name, entry);
    return old;
  }
  // The score counts the impact before the material factor.
  return impact - defence;
}

void PhysicsWorld::blockBlockImpact(RenderObjectData* a, RenderObjectData* b,
                                    const lua::LuaTable& world) {
  lang::String materialA = a->worldEntry.getString("material");
  lang::String materialB = b->worldEntry.getString("material");
  // The factor of the damage one block deals to a block of the other's material.
  auto dealtFactor = [this](RenderObjectData* dealer, const lang::String& material) {
    if (!scriptfields::isString(dealer->worldEntry, "damageFactors")) {
      return 1.0f;
    }
    lua::LuaTable set = m_blockTable.getTable("damageFactors")
                            .getTable(dealer->worldEntry.getString("damageFactors"));
    return scriptfields::numberOr(set.getTable("damageMultiplier"), material, 1);
  };
  // factorA is A's damage factor against B's material, so A is damaged with factorB and B with
  // factorA.
  float factorA = dealtFactor(a, materialB);
  float factorB = dealtFactor(b, materialA);

  b2Vec2 relative = a->body->GetMass() * a->body->GetLinearVelocity() -
                    b->body->GetMass() * b->body->GetLinearVelocity();
  float impact = relative.Length() / m_impactNorm;

  lua::LuaTable blockScore = m_game.getTable("scoreTable").getTable("blocks");
  float scoreBefore = blockScore.getNumber("score");

  bool shieldedA;
  bool shieldedB;
  float counted = damageBlock(world, a, factorB, impact, &shieldedA);
  counted += damageBlock(world, b, factorA, impact, &shieldedB);
  // Blocks without strength count as unshielded, so a hit involving one always counts as damaging.
  bool damaged = !(shieldedA && shieldedB);

  startWobble(b, impact, true);
  startWobble(a, impact, true);
  callFromStep("blockCollision", a->name, b->name, impact, damaged, false);
  // The score read before the callback wins over a change the callback made.
  if (counted > 0) {
    // For example, counted 7.6 adds 70 to the score read before the callback.
    blockScore.setNumber("score", scoreBefore + std::floor(counted) * kScorePerDamage);
  }
}

void PhysicsWorld::EndContact(b2Contact* contact) {
  // Unlike BeginContact, ending a contact is not skipped while loading.
  RenderObjectData* a = recordOf(contact->GetFixtureA());
  RenderObjectData* b = recordOf(contact->GetFixtureB());
  if (!a || !b) {
    return;
  }
  guardCallback([&] {
    // Both bodies are woken for every ending contact, solid or sensor.
    wake(a->body);
    wake(b->body);
    bool aIsSensor = contact->GetFixtureA()->IsSensor();
    if (!aIsSensor && !contact->GetFixtureB()->IsSensor()) {
      return;
    }
    callFromStep("exitCollision", a->name, b->name);
    // When both fixtures are sensors, only A is treated as the sensor being left.
    if (aIsSensor) {
      leaveSensor(a, b);
    } else {
      leaveSensor(b, a);
    }
  });
}

void PhysicsWorld::leaveSensor(RenderObjectData* sensor, RenderObjectData* other) {
  lang::Array<RenderObjectData*>& sensors = other->gravitySensors;
  // Only the first occurrence is removed, matching the one add per begin.
  for (int i = 0; i < sensors.size(); ++i) {
    if (sensors[i] == sensor) {
      sensors.remove(i);
      break;
    }
  }
  // insideGravity is cleared when the list empties, whatever kind of sensor was left.
  if (sensors.size() == 0) {
    other->worldEntry.setBoolean("insideGravity", false);
  }
  // Only a killing volume acts, and only on objects that are not killing volumes themselves.
  if (!sensor->killingVolume || other->killingVolume) {
    return;
  }
  if (other->isQuib) {
    // The scripts take quibs away themselves.
    other->worldEntry.setBoolean("killingVolumeRemovalTimerEnabled", true);
  } else if (other->removeOnKillingVolumeExit) {
    if (other->body) {
      other->body->SetLinearDamping(kKillingDamping);
    }
    other->removalPending = true;
  } else if (other->launched && other->body) {
    // setBodyVelocity leaves static bodies alone, but their damping is still raised.
    setBodyVelocity(other->body, b2Vec2(0, 0));
    other->body->SetLinearDamping(kKillingDamping);
  }
}

void PhysicsWorld::PreSolve(b2Contact*, const b2Manifold*) {}

void PhysicsWorld::PostSolve(b2Contact*, const b2ContactImpulse*) {}

// Replaces Box2D's category and mask filtering: the fixtures' filter data plays no part.
bool PhysicsWorld::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
  const RenderObjectData* a = recordOf(fixtureA);
  const RenderObjectData* b = recordOf(fixtureB);
  if (!a || !b) {
    // Fixtures without records collide by default.
    return true;
  }
  if (!a->collisionEnabled || !b->collisionEnabled) {
    return false;
  }
  // An object marked noImmovableCollision passes through objects of the immovable material, in
  // either fixture order.
  return !((a->noImmovableCollision && b->material == kImmovable) ||
           (b->noImmovableCollision && a->material == kImmovable));
}

void PhysicsWorld::SayGoodbye(b2Fixture*) {}

// Box2D destroys a body's joints with it: a queued broken joint must not be destroyed
// a second time by the world update.
void PhysicsWorld::SayGoodbye(b2Joint* joint) {
  // Every queued entry for this joint is removed. The index advances only when nothing was
  // removed, so entries next to each other are not skipped.
  for (int i = 0; i < m_brokenJoints.size();) {
    if (m_brokenJoints[i].joint == joint) {
      m_brokenJoints.remove(i);
    } else {
      ++i;
    }
  }
}
