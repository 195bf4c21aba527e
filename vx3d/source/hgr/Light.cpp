/*
 * Implements a scene light's setters and its CPU-side evaluation. The cone setters store each
 * angle together with its cosine, and the far-distance setters reject NaN and cap values at
 * MAX_ATTEN_DISTANCE. illuminate multiplies the colour by the cosine against the normal and by
 * applyDistanceAtten. applyDistanceAtten and applyShapeAtten shape their transition bands with the
 * same smoothstep curve.
 */
#include "hgr/Light.h"

#include <cmath>

#include "lang/Exception.h"
#include "lang/throwError.h"

namespace hgr {

namespace {

// Rejects NaN and both infinities, so a stored angle and its cosine are always finite.
void requireFinite(float value, const char* what) {
  if (!std::isfinite(value)) {
    lang::throwError(lang::Exception(
        lang::Format("Invalid light {0} {1}: it must be a finite number", what, value)));
  }
}

// Only NaN throws. Anything above the cap, +infinity included, is stored as the cap, and negative
// values pass through unchanged.
float capDistance(float distance, const char* what) {
  if (std::isnan(distance)) {
    lang::throwError(lang::Exception(
        lang::Format("Invalid light {0} {1}: it must be a number", what, distance)));
  }
  return distance > Light::MAX_ATTEN_DISTANCE ? Light::MAX_ATTEN_DISTANCE : distance;
}

// A Hermite ease with zero slope at both ends: 0 gives 0, 0.5 gives 0.5 and 1 gives 1. Callers
// only pass t in 0..1.
float smoothstep(float t) {
  return t * t * (3.f - 2.f * t);
}

}  // namespace

Light::Light()
    : m_colour(1.f, 1.f, 1.f),
      m_farAttenStart(MAX_ATTEN_DISTANCE),
      m_farAttenEnd(MAX_ATTEN_DISTANCE),
      m_innerCone(0.f),
      m_outerCone(3.1384511f),
      m_innerConeCos(1.f),
      m_outerConeCos(0.0015707764f) {
  setClassId(NODE_LIGHT);
  setType(TYPE_OMNI);
}

Light::Light(const Light& other)
    : Node(other),
      m_colour(other.m_colour),
      m_farAttenStart(other.m_farAttenStart),
      m_farAttenEnd(other.m_farAttenEnd),
      m_innerCone(other.m_innerCone),
      m_outerCone(other.m_outerCone),
      m_innerConeCos(other.m_innerConeCos),
      m_outerConeCos(other.m_outerConeCos) {
  // Sets the class id again after the Node copy, so the new node is tagged as a light.
  setClassId(NODE_LIGHT);
}

Node* Light::clone() const {
  return new Light(*this);
}

void Light::setInnerCone(float angle) {
  requireFinite(angle, "inner cone");
  m_innerCone = angle;
  m_innerConeCos = std::cos(angle);
}

void Light::setOuterCone(float angle) {
  requireFinite(angle, "outer cone");
  m_outerCone = angle;
  m_outerConeCos = std::cos(angle);
}

void Light::setFarAttenStart(float distance) {
  m_farAttenStart = capDistance(distance, "far attenuation start");
}

void Light::setFarAttenEnd(float distance) {
  m_farAttenEnd = capDistance(distance, "far attenuation end");
}

void Light::illuminate(const math::float3& point, const math::float3& normal,
                       math::float3* out) const {
  *out = math::float3(0.f, 0.f, 0.f);
  if (!enabled()) {
    return;
  }
  // The world-space vector from the point to the light's translation; its length is compared with
  // the far end.
  math::float3 toLight = worldTransform().translation() - point;
  const float distance = math::length(toLight);
  // Written so that a distance that is not a number contributes nothing.
  if (!(distance < m_farAttenEnd) || distance < 1e-9f) {
    return;
  }
  // Normalised before the dot product, so cosine is the cosine of the angle to the normal when the
  // normal has unit length.
  toLight = toLight * (1.f / distance);
  const float cosine = math::dot(toLight, normal);
  // A surface facing away fails this test, and so does a NaN cosine.
  if (!(cosine > 0.f)) {
    return;
  }
  *out = m_colour * (cosine * applyDistanceAtten(distance));
}

float Light::applyDistanceAtten(float distance) const {
  if (!(m_farAttenEnd < MAX_ATTEN_DISTANCE)) {
    return 1.f;
  }
  if (!(distance < m_farAttenEnd)) {
    return 0.f;
  }
  if (distance > m_farAttenStart) {
    // With start 10 and end 20, distance 15 gives t = 0.5 and weight 0.5; distance 18 gives t =
    // 0.2 and weight 0.104.
    return smoothstep((m_farAttenEnd - distance) / (m_farAttenEnd - m_farAttenStart));
  }
  return 1.f;
}

float Light::applyShapeAtten(float cosine) const {
  if (type() != TYPE_SPOT) {
    return 1.f;
  }
  if (!(cosine >= m_outerConeCos)) {
    return 0.f;
  }
  if (cosine >= m_innerConeCos) {
    return 1.f;
  }
  // With an outer cosine of 0.5 and an inner cosine of 0.9, a cosine of 0.7 gives t = 0.5 and
  // weight 0.5.
  return smoothstep((cosine - m_outerConeCos) / (m_innerConeCos - m_outerConeCos));
}

}  // namespace hgr
