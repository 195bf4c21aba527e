#pragma once

// A scene light: a colour, a type (flag bits 2-3 of the node), a distance falloff
// between two far distances and a cone for the cone type. Meshes hand the world
// positions and colours of up to eight lights to their shaders; illuminate evaluates a
// light's contribution on the CPU.

#include "hgr/Node.h"
#include "math/float3.h"

namespace hgr {

class Light : public Node {
 public:
  enum Type {
    TYPE_AMBIENT = 0,
    TYPE_DIRECT = 1,
    TYPE_OMNI = 2,
    // The only type the cone falloff applies to.
    TYPE_SPOT = 3,
  };

  // Far attenuation distances are capped here; an end at the cap means no falloff.
  static constexpr float MAX_ATTEN_DISTANCE = 1e9f;

  // Type TYPE_OMNI, white, no distance falloff, the widest cone.
  Light();
  Light(const Light& other);

  Node* clone() const override;

  void setType(Type type) { setFlagBits((flags() & 0xFFF3) + (type & 3) * 4); }
  void setColor(const math::float3& colour) { m_colour = colour; }
  // Each stores the angle (radians) and its cosine; an angle that is not finite throws
  // lang::Exception.
  void setInnerCone(float angle);
  void setOuterCone(float angle);
  // Distances above MAX_ATTEN_DISTANCE are stored as it; one that is not a number
  // throws lang::Exception.
  void setFarAttenStart(float distance);
  void setFarAttenEnd(float distance);

  Type type() const { return Type((flags() & NODE_LIGHTTYPE) >> 2); }
  const math::float3& color() const { return m_colour; }
  float innerCone() const { return m_innerCone; }
  float outerCone() const { return m_outerCone; }
  float farAttenStart() const { return m_farAttenStart; }
  float farAttenEnd() const { return m_farAttenEnd; }

  // The contribution at a world point with a world normal: colour times the cosine
  // term times the distance falloff; zero when disabled, at the light's position, at or
  // beyond the far end or facing away.
  void illuminate(const math::float3& point, const math::float3& normal, math::float3* out) const;
  // 1 before the start, a smoothstep down to 0 at the end, 0 beyond; always 1 when the
  // end is at the cap.
  float applyDistanceAtten(float distance) const;
  // For TYPE_SPOT, by the cosine of the angle from the light's axis: 1 inside the inner
  // cone, a smoothstep down to 0 at the outer cone, 0 outside; 1 for the other types.
  float applyShapeAtten(float cosine) const;

 private:
  math::float3 m_colour;
  float m_farAttenStart;
  float m_farAttenEnd;
  float m_innerCone;
  float m_outerCone;
  float m_innerConeCos;
  float m_outerConeCos;
};

}  // namespace hgr
