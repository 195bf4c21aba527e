// Object records: the lookups every area uses, the locked-world check, and the script
// functions that set a record's fields by name.

#include "lang/Debug.h"
#include "lang/Format.h"
#include "lang/Saturate.h"
#include "lua/LuaException.h"
#include "physics/B2Adapter.h"
#include "world/PhysicsWorld.h"
#include "world/RenderObjectData.h"

namespace {

// "Flag" parameters: set exactly when the value truncates to 1.
bool flagOf(float value) {
  // Only 1 sets the flag. Other integers such as 0, 2 or -1 clear it.
  return lang::saturatedInt(value) == 1;
}

struct Material {
  const char* name;
  int id;
};

// Script material names and their ids. An unknown name leaves the record's material unchanged.
const Material kMaterials[] = {
    {"wood", 1}, {"rock", 2}, {"light", 3}, {"propeller", 4}, {"immovable", 5},
};

}  // namespace

// Returns null for an unknown name instead of raising an error.
RenderObjectData* PhysicsWorld::findObject(const lang::String& name) const {
  if (!m_objects.containsKey(name)) {
    return nullptr;
  }
  return m_objects.get(name);
}

// The throwing form of findObject, for callers that need the record to exist.
RenderObjectData* PhysicsWorld::getObjectRecord(const lang::String& name,
                                                const char* function) const {
  RenderObjectData* record = findObject(name);
  if (!record) {
    throw lua::LuaException(
        lang::Format("{0}: no object named '{1}'", lang::String(function), name));
  }
  return record;
}

// Refuses, in this order, a missing world, a world inside a step, and a world inside a call that
// runs callbacks. m_callsThatCallBack is above 0 for the last case.
void PhysicsWorld::checkWorldUnlocked(const char* function) const {
  if (!m_world) {
    throw lua::LuaException(lang::Format("{0}: there is no physics world", lang::String(function)));
  }
  if (m_world->IsLocked()) {
    throw lua::LuaException(lang::Format("{0}: the physics world is locked during a physics step",
                                         lang::String(function)));
  }
  if (m_callsThatCallBack > 0) {
    throw lua::LuaException(
        lang::Format("{0}: the physics world is locked while a body is removed or disabled",
                     lang::String(function)));
  }
}

b2Body* PhysicsWorld::getBody(const lang::String& name) const {
  RenderObjectData* record = findObject(name);
  if (!record) {
    // An unknown name is reported and yields null. A known record without a body also yields null,
    // but silently.
    lang::Debug::printf("Body name : %s\n", name.c_str());
    return nullptr;
  }
  return record->body;
}

// Scans every record, skipping null entries. A body that no record holds yields an empty string.
lang::String PhysicsWorld::getBodyName(const b2Body* body) const {
  for (auto it = m_objects.getIterator(); it; ++it) {
    if (it.value() && it.value()->body == body) {
      return it.value()->name;
    }
  }
  return lang::String();
}

// -1 marks the sensor, gravity, timer and size fields as unset. Scales start at 1 and the object
// starts visible.
void PhysicsWorld::initObjectRecord(RenderObjectData* record) {
  record->sensorType = -1;
  record->gravityMask = -1;
  record->sensorMode = -1;
  record->gravityCategory = -1;
  record->minForce = 0;
  record->maxForce = 0;
  record->forceAngle = 0;
  record->sensorRadius = -1;
  record->sensorSize = -1;
  record->timer = -1;
  record->radius = -1;
  record->xScale = record->yScale = 1;
  record->baseXScale = record->baseYScale = 1;
  record->visible = true;
}

void PhysicsWorld::destroyObjectRecord(RenderObjectData* record) {
  if (!record) {
    return;
  }
  // Decorations are deleted only when the record owns them. The pointer is cleared either way.
  if (record->ownsDecorations) {
    delete record->decorations;
  }
  record->decorations = nullptr;
  delete record;
}

void PhysicsWorld::setMaterial(const lang::String& name, const lang::String& materialName) {
  RenderObjectData* record = findObject(name);
  if (!record) {
    return;
  }
  for (const Material& material : kMaterials) {
    if (materialName == material.name) {
      record->material = material.id;
      return;
    }
  }
}

void PhysicsWorld::setObjectParameter(const lang::String& name, float idValue, float value) {
  RenderObjectData* record = findObject(name);
  // Accepts ids above -1 and below 35, which truncate to 0..34. For example, 34.9 acts as 34, and
  // -0.5 becomes 0, which does nothing.
  if (!record || !(idValue > -1 && idValue < 35)) {  // also refuses NaN before the cast
    return;
  }
  switch (int(idValue)) {
    case 1:
      record->launched = flagOf(value);
      // Launching adds the object to the launched set and resets its wobble. Clearing the flag
      // does not remove it from that set.
      if (record->launched) {
        m_launchedObjects.put(name, record);
        record->wobbleTime = 0;
        record->wobbleAmplitude = 0;
        record->wobbleStartAmplitude = 0;
      }
      break;
    case 2:
      if (record->body) {
        // Checked first, so a locked world is refused before the mass test and before any change.
        checkWorldUnlocked("setObjectParameter");
        // A dynamic body gets its mass summed from its fixtures' densities, and the
        // engine aborts on a sum without a positive inertia.
        if (value != 0 && !physics::hasValidMass(*record->body)) {
          throw lua::LuaException(lang::Format(
              "setObjectParameter: object '{0}': its shapes have no usable mass, so it "
              "cannot become dynamic",
              name));
        }
        // The body's contacts end, and their callbacks run.
        setBodyTypeLocked(record->body, value != 0 ? b2_dynamicBody : b2_staticBody);
        // Raises any script error that the contact callbacks left during the type change.
        raiseCallbackError();
      }
      break;
    case 5:
      // Sets both axes together, and their base values with them. Ids 17 and 18 set one axis each.
      record->xScale = record->yScale = value;
      record->baseXScale = record->baseYScale = value;
      break;
    case 6:
      record->wobbleDamping = value;
      break;
    case 7:
      record->wobbleFrequency = value;
      break;
    case 8:
      record->flipped = flagOf(value);
      break;
    case 9:
      record->facesMovement = flagOf(value);
      break;
    case 10:
      record->fixedSpriteAngle = flagOf(value);
      break;
    case 11:
      record->noWobble = flagOf(value);
      break;
    case 12:
      record->ignoredByMotionCheck = flagOf(value);
      break;
    case 13:
      record->animated = flagOf(value);
      break;
    case 15:
      record->noImmovableCollision = flagOf(value);
      break;
    case 17:
      record->xScale = record->baseXScale = value;
      break;
    case 18:
      record->yScale = record->baseYScale = value;
      break;
    case 19:
      record->killingVolume = flagOf(value);
      break;
    case 21:
      record->sensorType = lang::saturatedInt(value);
      break;
    case 24:
      record->sensorMode = lang::saturatedInt(value);
      break;
    case 25:
      record->minForce = value;
      break;
    case 26:
      record->maxForce = value;
      break;
    case 27:
      record->sensorRadius = value;
      break;
    case 28:
      record->sensorSize = value;
      break;
    case 29:
      record->forceAngle = value;
      break;
    case 31:
      record->timer = value;
      break;
    case 32:
      // Only objects with a body are tracked. Clearing the flag removes nothing from the list.
      if (flagOf(value) && record->body) {
        m_trackedObjects.add(record);
      }
      break;
    case 33:
      record->visible = flagOf(value);
      break;
    case 34:
      record->removeOnKillingVolumeExit = flagOf(value);
      break;
    default:  // 0, 3, 4, 14, 16, 20, 22, 23, 30: nothing
      break;
  }
}

void PhysicsWorld::setRecordVelocity(const lang::String& name, bool on) {
  if (RenderObjectData* record = findObject(name)) {
    record->recordVelocity = on;
  }
}

void PhysicsWorld::setRevertGravity(const lang::String& name, bool on) {
  if (RenderObjectData* record = findObject(name)) {
    record->revertGravity = on;
  }
}
