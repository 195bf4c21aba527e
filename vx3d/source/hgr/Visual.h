#pragma once

// The base of everything a camera draws (meshes, line sets, particle systems, the
// console): a node with a bounding volume and the three operations a camera needs to
// cull, sort and draw it. A bound radius of exactly UNBOUNDED marks a visual that is
// never culled.

#include "hgr/Node.h"
#include "lang/Array.h"
#include "math/float3.h"
#include "math/std/float3x4.h"

namespace gr {
class Context;
class Shader;
}  // namespace gr

namespace hgr {

class Camera;

class Visual : public Node {
 public:
  // The radius (and the box corner) of an unbounded visual.
  static constexpr float UNBOUNDED = 1e10f;
  // The same bound under the name the particle systems grow their world box from.
  static constexpr float MAX_BOUND = UNBOUNDED;

  // Enabled, class id NODE_VISUAL, an unbounded box and radius.
  Visual();
  Visual(const Visual& other) = default;

  // Visuals are not cloned through this base: null.
  Node* clone() const override;

  // Draws the parts of this visual whose shader has the priority.
  virtual void render(gr::Context* context, Camera* camera, int priority) = 0;
  // Appends every shader this visual draws with.
  virtual void getShaders(lang::Array<gr::Shader*>& shaders) = 0;
  // Recomputes the bounding volume from the visual's content.
  virtual void computeBound() = 0;

  // A box in the node's local space.
  void setBoundBox(const math::float3& min, const math::float3& max);
  // A box in world space.
  void setBoundBoxWorld(const math::float3& min, const math::float3& max);
  void setBoundRadius(float radius) { m_boundRadius = radius; }
  // The box back to +-UNBOUNDED on every axis; the radius keeps its value.
  void setBoundInfinity();

  // With W the world transform and B the world transform turned to the box centre with
  // orthonormal axes: body = B, bodyFromVisual = inverse(W) * B, visualFromBody =
  // inverse(B) * W. Any output may be null.
  void getBodyTransform(math::float3x4* body, math::float3x4* bodyFromVisual,
                        math::float3x4* visualFromBody) const;

  const math::float3& boundBoxMin() const { return m_boundBoxMin; }
  const math::float3& boundBoxMax() const { return m_boundBoxMax; }
  float boundRadius() const { return m_boundRadius; }
  bool boundBoxIsWorld() const { return (flags() & NODE_BOUNDWORLD) != 0; }
  bool isUnbounded() const { return m_boundRadius == UNBOUNDED; }

  // The frustum plane that last rejected this visual; the camera's tests try it first.
  int planeHint() const { return m_planeHint; }
  void setPlaneHint(int plane) { m_planeHint = plane; }

 private:
  int m_planeHint;
  math::float3 m_boundBoxMin;
  math::float3 m_boundBoxMax;
  float m_boundRadius;
};

}  // namespace hgr
