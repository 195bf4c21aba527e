#include "world/GravityForce.h"

#include <cmath>

namespace {

// Pulling fields; type 3 is listed in an object's fields but exerts nothing.
const int kPullingField = 2;
// A field with this mode leaves the quib multiplier out.
const int kPlainForceMode = 1;
// How fast the extra pull on a quib fades after its first hit, per second.
const float kMultiplierFade = 1.3f;
const float kRevertedScale = -0.1f;
const float kForceScale = 0.1f;

}  // namespace

bool gravityForce(const GravityField& field, const GravityTarget& target, float quibMultiplier,
                  b2Vec2* force) {
  force->SetZero();
  if (field.gravityMask >= 0 && target.gravityCategory >= 0 &&
      (field.gravityMask & target.gravityCategory) == 0) {
    return false;
  }
  if (field.sensorType != kPullingField) {
    return false;
  }
  b2Vec2 d = field.position - target.position;
  float range = field.maxForce - field.minForce;
  float falloff;
  b2Vec2 direction;
  if (field.sensorRadius > -1) {
    falloff = d.Length() / field.sensorRadius * range;
    direction = d;
  } else {
    falloff = d.Length() / (field.sensorSize * 0.5f) * range;
    direction.Set(std::sin(field.forceAngle), std::cos(field.forceAngle));
  }
  // A direction shorter than float epsilon is used as it is, as Box2D's Normalize does.
  direction.Normalize();
  float magnitude = target.mass * kForceScale * (field.maxForce - falloff);
  if (target.isQuib) {
    if (field.sensorMode != kPlainForceMode) {
      if (target.timer >= 0) {
        float k = quibMultiplier - kMultiplierFade * target.timer;
        if (k > 1) {
          magnitude *= k;
        }
      } else {
        magnitude *= quibMultiplier;
      }
    }
  } else if (target.revertGravity) {
    magnitude *= kRevertedScale;
  }
  b2Vec2 result = magnitude * direction;
  // A field of radius or size 0 divides by zero; a non-finite force would reach Box2D,
  // whose broad phase aborts the process on the positions it makes.
  if (!result.IsValid()) {
    return false;
  }
  *force = result;
  return true;
}
