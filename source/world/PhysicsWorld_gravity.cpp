// Gravity fields and sensors: the field parameters the scripts set, and one field's pull
// on one object through the shared force law (GravityForce.h).

#include "physics/B2Adapter.h"
#include "world/GravityForce.h"
#include "world/PhysicsWorld.h"
#include "world/RenderObjectData.h"

void PhysicsWorld::setGravityForceMultiplier(float multiplier) {
  m_gravityForceMultiplier = multiplier;
}

float PhysicsWorld::getGravityForceMultiplier() {
  return m_gravityForceMultiplier;
}

void PhysicsWorld::setSensorMinimumAndMaximumForces(const lang::String& name, float minimum,
                                                    float maximum) {
  if (RenderObjectData* record = findObject(name)) {
    record->minForce = minimum;
    record->maxForce = maximum;
  }
}

void PhysicsWorld::setSensorGravityMask(const lang::String& name, int mask) {
  if (RenderObjectData* record = findObject(name)) {
    record->gravityMask = mask;
  }
}

void PhysicsWorld::setObjectGravityCategory(const lang::String& name, int category) {
  if (RenderObjectData* record = findObject(name)) {
    record->gravityCategory = category;
  }
}

// Kept for the scripts that still call it; fields are linked through their contacts.
void PhysicsWorld::LinkSensor(const lang::String&) {}

void PhysicsWorld::applySensorForceToObject(RenderObjectData* sensor, RenderObjectData* object) {
  b2Body* sensorBody = sensor->body;
  b2Body* body = object->body;
  if (!sensorBody || !body) {
    return;
  }
  GravityField field;
  field.sensorType = sensor->sensorType;
  field.gravityMask = sensor->gravityMask;
  field.sensorMode = sensor->sensorMode;
  field.minForce = sensor->minForce;
  field.maxForce = sensor->maxForce;
  field.sensorRadius = sensor->sensorRadius;
  field.sensorSize = sensor->sensorSize;
  field.forceAngle = sensor->forceAngle;
  field.position = sensorBody->GetPosition();

  GravityTarget target;
  target.gravityCategory = object->gravityCategory;
  target.isQuib = object->isQuib;
  target.revertGravity = object->revertGravity;
  target.timer = object->timer;
  target.mass = body->GetMass();
  target.position = body->GetPosition();

  b2Vec2 force;
  // Only dynamic bodies are pushed, and pushing wakes them (the body-control rule).
  if (gravityForce(field, target, m_gravityForceMultiplier, &force) &&
      body->GetType() == b2_dynamicBody) {
    physics::applyForce(body, force, target.position);
  }
}
