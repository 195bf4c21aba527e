// Body control and removal: pushing, moving, stopping and putting objects to sleep, taking
// them out of the world with everything that refers to them, and making a new world.

#include <cmath>

#include "lang/Format.h"
#include "lang/Math.h"
#include "lang/Saturate.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "physics/B2Adapter.h"
#include "world/PhysicsWorld.h"
#include "world/RenderObjectData.h"

namespace {

const float kTwoPi = 2 * lang::Math::PI;

}  // namespace

// --- Pushing and velocities: through getBody, so an unknown name does nothing ---

void PhysicsWorld::applyImpulse(const lang::String& name, float ix, float iy, float px, float py) {
  b2Body* body = getBody(name);
  if (!body) {
    return;
  }
  checkFinite("applyImpulse", name, "the impulse x", ix);
  checkFinite("applyImpulse", name, "the impulse y", iy);
  checkFinite("applyImpulse", name, "the point x", px);
  checkFinite("applyImpulse", name, "the point y", py);
  if (body->GetType() == b2_dynamicBody) {
    physics::applyLinearImpulse(body, b2Vec2(ix, iy), b2Vec2(px, py));
  }
}

void PhysicsWorld::applyForce(const lang::String& name, float fx, float fy, float px, float py) {
  b2Body* body = getBody(name);
  if (!body) {
    return;
  }
  checkFinite("applyForceNative", name, "the force x", fx);
  checkFinite("applyForceNative", name, "the force y", fy);
  checkFinite("applyForceNative", name, "the point x", px);
  checkFinite("applyForceNative", name, "the point y", py);
  if (body->GetType() == b2_dynamicBody) {
    physics::applyForce(body, b2Vec2(fx, fy), b2Vec2(px, py));
  }
}

void PhysicsWorld::setVelocity(const lang::String& name, float vx, float vy) {
  b2Body* body = getBody(name);
  if (!body) {
    return;
  }
  checkFinite("setVelocity", name, "vx", vx);
  checkFinite("setVelocity", name, "vy", vy);
  body->SetLinearVelocity(b2Vec2(vx, vy));  // static bodies ignore it; zero does not wake
}

void PhysicsWorld::setAngularVelocity(const lang::String& name, float w) {
  b2Body* body = getBody(name);
  if (!body) {
    return;
  }
  checkFinite("setAngularVelocity", name, "the angular velocity", w);
  body->SetAngularVelocity(w);
}

float PhysicsWorld::getAngularVelocity(const lang::String& name) {
  b2Body* body = getBody(name);
  return body ? body->GetAngularVelocity() : 0;
}

float PhysicsWorld::getVelocity(const lang::String& name) {
  b2Body* body = getBody(name);
  return body ? body->GetLinearVelocity().Length() : 0;
}

int PhysicsWorld::getLinearVelocity(lua::LuaState* luaState) {
  const lang::String name = luaState->toWholeString(1);
  const RenderObjectData* record = getObjectRecord(name, "getLinearVelocity");
  const b2Vec2 v = record->body ? record->body->GetLinearVelocity() : b2Vec2(0, 0);
  luaState->pushNumber(v.x);
  luaState->pushNumber(v.y);
  return 2;
}

void PhysicsWorld::multiplyVelocity(const lang::String& name, float k) {
  b2Body* body = getBody(name);
  if (!body) {
    return;
  }
  checkFinite("multiplyVelocity", name, "the factor", k);
  body->SetLinearVelocity(k * body->GetLinearVelocity());
}

void PhysicsWorld::setLinearDampingForBody(const lang::String& name, float damping) {
  b2Body* body = getBody(name);
  if (!body) {
    return;
  }
  checkFinite("setLinearDamping", name, "the damping", damping);
  body->SetLinearDamping(damping);
}

void PhysicsWorld::setAsSensor(const lang::String& name, bool on) {
  b2Body* body = getBody(name);
  if (!body) {
    return;
  }
  for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
    fixture->SetSensor(on);
  }
  // A contact keeps what its last update found until Box2D collides it again, which it
  // does only while one of its bodies is awake: a sensor's contact touches without
  // points, and turned solid it would reach the solver that way (Box2D aborts) once the
  // island that holds it wakes, or in the same step when a callback makes the change.
  // Disabled, the solver passes it over until its next update; woken, its other body
  // brings that update in the next step.
  for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
    edge->contact->SetEnabled(false);
    edge->other->SetAwake(true);
  }
}

// --- Pose ---

void PhysicsWorld::setPosition(const lang::String& name, float x, float y) {
  RenderObjectData* record = getObjectRecord(name, "setPosition");
  checkFinite("setPosition", name, "x", x);
  checkFinite("setPosition", name, "y", y);
  checkInRange("setPosition", name, "x", x, physics::kMaxCoordinate);
  checkInRange("setPosition", name, "y", y, physics::kMaxCoordinate);
  checkWorldUnlocked("setPosition");
  if (record->body) {
    record->body->SetTransform(b2Vec2(x, y), record->body->GetAngle());
  }
  record->worldEntry.setNumber("x", x);
  record->worldEntry.setNumber("y", y);
  record->x = x;
  record->y = y;
  for (RenderObjectData::StepState& state : record->stepStates) {
    state.x = x;
    state.y = y;
  }
}

void PhysicsWorld::setRotation(const lang::String& name, float angle) {
  RenderObjectData* record = getObjectRecord(name, "setRotation");
  checkFinite("setRotation", name, "the angle", angle);
  checkWorldUnlocked("setRotation");
  float a = std::fmod(angle, kTwoPi);
  if (a < 0) {
    a += kTwoPi;
  }
  if (record->body) {
    record->body->SetTransform(record->body->GetPosition(), a);
  }
  record->worldEntry.setNumber("angle", a);
  record->angle = a;
  for (RenderObjectData::StepState& state : record->stepStates) {
    state.angle = a;
  }
  if (!record->hasInitialAngle) {
    record->hasInitialAngle = true;
    record->initialAngle = a;
  }
}

// --- Sleep and activity ---

void PhysicsWorld::setSleeping(const lang::String& name, bool on) {
  RenderObjectData* record = getObjectRecord(name, "setSleeping");
  if (record->body) {
    record->body->SetAwake(!on);
  }
}

void PhysicsWorld::setActive(const lang::String& name, bool on) {
  checkWorldUnlocked("setActive");
  RenderObjectData* record = getObjectRecord(name, "setActive");
  if (record->body) {
    setBodyActiveLocked(record->body, on);
  }
  raiseCallbackError();
}

void PhysicsWorld::setCollisionEnabled(const lang::String& name, bool on) {
  checkWorldUnlocked("setCollisionEnabled");
  RenderObjectData* record = getObjectRecord(name, "setCollisionEnabled");
  if (record->body) {
    // Off and on again: the contacts go and the broad phase asks the filter anew.
    setBodyActiveLocked(record->body, false);
    setBodyActiveLocked(record->body, true);
  }
  record->collisionEnabled = on;
  raiseCallbackError();
}

// --- Simulation switches ---

void PhysicsWorld::setPhysicsSimulationScale(float scale) {
  m_physicsScale = scale;
}

void PhysicsWorld::setPhysicsEnabled(bool on) {
  m_physicsEnabled = on;
}

bool PhysicsWorld::isPhysicsEnabled() {
  return m_physicsEnabled;
}

// --- Removal ---

void PhysicsWorld::forgetObject(RenderObjectData* record) {
  const lang::String& name = record->name;
  if (m_launchedObjects.containsKey(name) && m_launchedObjects.get(name) == record) {
    m_launchedObjects.remove(name);
  }
  // A launched quib leaves the quib table too: the aiming prediction walks it.
  if (m_quibs.containsKey(name) && m_quibs.get(name) == record) {
    m_quibs.remove(name);
  }
  for (int i = m_trackedObjects.size() - 1; i >= 0; --i) {
    if (m_trackedObjects[i] == record) {
      m_trackedObjects.remove(i);
    }
  }
  for (auto it = m_objects.getIterator(); it; ++it) {
    lang::Array<RenderObjectData*>& sensors = it.value()->gravitySensors;
    for (int i = sensors.size() - 1; i >= 0; --i) {
      if (sensors[i] == record) {
        sensors.remove(i);
      }
    }
  }
  const int depth = lang::saturatedInt(record->zOrder);
  if (m_depthBuckets.containsKey(depth)) {
    lang::Array<lang::String>& bucket = m_depthBuckets.get(depth);
    const int index = bucket.indexOf(name);
    if (index >= 0) {
      bucket.remove(index);
    }
  }
  if (record->body && m_selectedSimulationBody == record->body) {
    m_selectedSimulationBody = nullptr;
  }
}

lua::LuaTable PhysicsWorld::scriptJoints() const {
  if (!m_objectsTable.isTable("joints")) {
    return lua::LuaTable();
  }
  return m_objectsTable.getTable("joints");
}

void PhysicsWorld::releaseRemovalLinksOf(const lang::String& name, lua::LuaTable joints) {
  const bool hasJoints = joints.state() != nullptr;
  for (int i = 0; i < m_removalLinks.size();) {
    const jointData& link = m_removalLinks[i];
    if (link.end1 != name && link.end2 != name) {
      ++i;
      continue;
    }
    const lang::String& other = link.end1 == name ? link.end2 : link.end1;
    if (RenderObjectData* otherRecord = findObject(other)) {
      otherRecord->removalPending = true;
      otherRecord->removalTimer = 0;
      if (hasJoints && joints.isTable(link.name)) {
        otherRecord->removalTimer = joints.getTable(link.name).getNumber("destroyTimer");
      }
    }
    if (hasJoints) {
      joints.remove(link.name);
    }
    m_removalLinks.remove(i);
  }
}

void PhysicsWorld::removeJointRecordsOf(const lang::String& name) {
  lua::LuaTable joints = scriptJoints();
  const bool hasJoints = joints.state() != nullptr;
  for (int i = 0; i < m_joints.size();) {
    if (m_joints[i].end1 == name || m_joints[i].end2 == name) {
      if (hasJoints) {
        joints.remove(m_joints[i].name);
      }
      m_joints.remove(i);
    } else {
      ++i;
    }
  }
}

void PhysicsWorld::removeObject(const lang::String& name) {
  checkWorldUnlocked("removeObject");
  if (RenderObjectData* record = findObject(name)) {
    // Every lookup that can fail comes first, so a failure leaves the object whole.
    const lua::LuaTable definition =
        m_blockTable.getTable("blocks").getTable(record->worldEntry.getString("definition"));
    lua::LuaTable world = m_objectsTable.getTable("world");

    forgetObject(record);

    if (definition.getString("material") == "bubble" &&
        record->worldEntry.isTable("linkedGrunks")) {
      const lua::LuaTable grunks = record->worldEntry.getTable("linkedGrunks");
      const int count = grunks.size();
      for (int i = 1; i <= count; ++i) {
        const lang::String grunk = grunks.getString(i);
        if (world.isTable(grunk)) {
          world.getTable(grunk).setString("linkedBubble", "");
        }
      }
    }

    // Out of the table before the body goes, so that a script called back while Box2D
    // destroys the body cannot reach the record or remove it a second time.
    m_objects.remove(name);
    if (b2Body* body = record->body) {
      record->body = nullptr;
      destroyBodyLocked(body);
    }
    destroyObjectRecord(record);

    releaseRemovalLinksOf(name, scriptJoints());
  }
  removeJointRecordsOf(name);
  raiseCallbackError();
}

void PhysicsWorld::resetPhysicsWorld(const b2Vec2& gravity, bool allowSleep) {
  if (m_world) {
    checkWorldUnlocked("resetPhysicsWorld");
  }
  // Objects still in the table lose their bodies with the world: free them, walking a
  // snapshot of the names so that nothing called meanwhile changes the table under us.
  lang::Array<lang::String> names;
  for (auto it = m_objects.getIterator(); it; ++it) {
    names.add(it.key());
  }
  for (const lang::String& name : names) {
    if (RenderObjectData* record = findObject(name)) {
      m_objects.remove(name);
      record->body = nullptr;
      destroyObjectRecord(record);
    }
  }
  m_objects.clear();
  m_depthBuckets.clear();
  m_quibs.clear();
  m_launchedObjects.clear();
  m_trackedObjects.clear();
  m_joints.clear();
  m_removalLinks.clear();
  m_brokenJoints.clear();
  m_selectedSimulationBody = nullptr;

  delete m_world;
  m_world = physics::createWorld(gravity, allowSleep);
  m_world->SetContactListener(this);
  m_world->SetContactFilter(this);
  m_world->SetDestructionListener(this);
}
