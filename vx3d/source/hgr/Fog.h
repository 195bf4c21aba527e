#pragma once

// The fog of a scene: a type, the distances where it starts and where it is complete, and
// its colour. The default render pipe hands it to every shader it draws with as the
// vectors "FOG_RANGE" and "FOG_COLOR"; only the linear type draws fog, any other type
// gives shaders zeros, which they take as no fog.

#include "math/float3.h"
#include "math/float4.h"

namespace hgr {

class Fog {
 public:
  enum FogType { FOG_NONE = 0, FOG_LINEAR = 1 };

  // No fog; white from 0 to 1000 once switched on.
  Fog();
  Fog(int type, float start, float end, const math::float3& colour);

  // (start, end, 1 / (end - start), 0) for linear fog, else zeros. Start and end at the
  // same distance (closer than 1e-10) make a step: the reciprocal is taken as 1e10, so
  // everything past that distance is fog, and nothing divides by zero.
  math::float4 shaderRange() const;
  // (red, green, blue, 1) for linear fog, else zeros.
  math::float4 shaderColor() const;

  int type() const { return m_type; }
  float start() const { return m_start; }
  float end() const { return m_end; }
  const math::float3& colour() const { return m_colour; }

 private:
  int m_type;
  float m_start;
  float m_end;
  math::float3 m_colour;
};

}  // namespace hgr
