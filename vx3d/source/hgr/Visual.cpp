/*
 * Base node state of drawable objects: an unbounded bounding box and radius by default, box
 * setters that also record whether the box is local or world, and a body frame centred on the box.
 */
#include "hgr/Visual.h"

namespace hgr {

Visual::Visual()
    : m_planeHint(0),
      m_boundBoxMin(-UNBOUNDED, -UNBOUNDED, -UNBOUNDED),
      m_boundBoxMax(UNBOUNDED, UNBOUNDED, UNBOUNDED),
      m_boundRadius(UNBOUNDED) {
  setClassId(NODE_VISUAL);
  setEnabled(true);
}

Node* Visual::clone() const {
  return nullptr;
}

void Visual::setBoundBox(const math::float3& min, const math::float3& max) {
  m_boundBoxMin = min;
  m_boundBoxMax = max;
  // Clearing NODE_BOUNDWORLD marks the box as local; setBoundBoxWorld sets the same bit.
  setFlagBits(flags() & ~NODE_BOUNDWORLD);
}

void Visual::setBoundBoxWorld(const math::float3& min, const math::float3& max) {
  m_boundBoxMin = min;
  m_boundBoxMax = max;
  setFlagBits(flags() | NODE_BOUNDWORLD);
}

void Visual::setBoundInfinity() {
  m_boundBoxMin = math::float3(-UNBOUNDED, -UNBOUNDED, -UNBOUNDED);
  m_boundBoxMax = math::float3(UNBOUNDED, UNBOUNDED, UNBOUNDED);
}

void Visual::getBodyTransform(math::float3x4* body, math::float3x4* bodyFromVisual,
                              math::float3x4* visualFromBody) const {
  const math::float3x4 world = worldTransform();
  const math::float3 centre = world.transform((m_boundBoxMin + m_boundBoxMax) * 0.5f);
  // The box centre goes through the world transform; orthonormalizing drops scale and shear, so
  // the body frame is a pure rotation plus translation.
  const math::float3x4 bodyTransform(world.rotation().orthonormalize(), centre);
  if (body) {
    *body = bodyTransform;
  }
  if (bodyFromVisual) {
    *bodyFromVisual = world.inverse() * bodyTransform;
  }
  if (visualFromBody) {
    *visualFromBody = bodyTransform.inverse() * world;
  }
}

}  // namespace hgr
