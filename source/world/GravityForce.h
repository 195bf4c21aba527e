#pragma once

// The force law of gravity fields: how hard one field pulls one object for the coming
// physics step. A free function over plain values, so that the world update (through
// PhysicsWorld::applySensorForceToObject) and the aiming prediction, which moves a simulated
// quib that has no record of its own pose, share one law.

#include <box2d/box2d.h>

// The field's side: the parameters of a sensor object and where its body is.
struct GravityField {
  int sensorType = -1;      // only 2 pulls
  int gravityMask = -1;     // categories it pulls; negative: all
  int sensorMode = -1;      // 1: the quib multiplier does not apply
  float minForce = 0;       // strength at the edge
  float maxForce = 0;       // strength at the origin
  float sensorRadius = -1;  // above -1: radial field of this radius; else directional
  float sensorSize = -1;    // length of a directional field
  float forceAngle = 0;     // direction of a directional field, radians
  b2Vec2 position{0, 0};    // body origin, physics units
};

// The pulled object's side.
struct GravityTarget {
  int gravityCategory = -1;  // categories it belongs to; negative: pulled by every field
  bool isQuib = false;
  bool revertGravity = false;  // pushed away with a tenth of the force (non-quibs only)
  float timer = -1;            // a quib's time since its first hit; negative before it
  float mass = 0;
  b2Vec2 position{0, 0};  // body origin, physics units
};

// The force the field exerts on the target, to be applied at the target's position.
// False (and a zero force) when the field does not act on it at all: a mask without a
// bit in common with the category, or a sensor that is not a pulling field. The force is
// not clamped: beyond the edge of a radial field it pushes.
bool gravityForce(const GravityField& field, const GravityTarget& target, float quibMultiplier,
                  b2Vec2* force);
