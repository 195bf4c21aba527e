#include "hgr/Fog.h"

#include <cmath>

namespace hgr {

namespace {

// What stands for 1 / 0 when fog starts and ends at one distance.
const float STEP_RECIPROCAL = 1e10f;

}  // namespace

Fog::Fog() : m_type(FOG_NONE), m_start(0.0f), m_end(1000.0f), m_colour(1.0f, 1.0f, 1.0f) {}

Fog::Fog(int type, float start, float end, const math::float3& colour)
    : m_type(type), m_start(start), m_end(end), m_colour(colour) {}

math::float4 Fog::shaderRange() const {
  if (m_type != FOG_LINEAR) {
    return math::float4(0.0f, 0.0f, 0.0f, 0.0f);
  }
  // A width below 1 / STEP_RECIPROCAL would give a larger reciprocal, up to infinity,
  // which a shader would turn into NaN at the start distance.
  const float width = m_end - m_start;
  const bool step = std::fabs(width) < 1.0f / STEP_RECIPROCAL;
  return math::float4(m_start, m_end, step ? STEP_RECIPROCAL : 1.0f / width, 0.0f);
}

math::float4 Fog::shaderColor() const {
  if (m_type != FOG_LINEAR) {
    return math::float4(0.0f, 0.0f, 0.0f, 0.0f);
  }
  return math::float4(m_colour.x, m_colour.y, m_colour.z, 1.0f);
}

}  // namespace hgr
