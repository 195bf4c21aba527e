#pragma once

// The scene node that turns a scene tree into draw calls. Preparing a frame it gathers
// every node of its tree, collects the enabled lights, caches every node's world
// transform, sets the projection on the context, culls the drawable nodes against its
// frustum and sorts the survivors by view depth; drawing, it walks the shader
// priorities from highest to lowest, visiting the visuals back to front for odd
// priorities and front to back for even ones. The camera looks along its local +Z axis
// (X right, Y up; a larger view z is farther). The render pipes run the same steps
// through the list forms.

#include "hgr/LightSorter.h"
#include "hgr/Node.h"
#include "hgr/ViewFrustum.h"
#include "lang/Array.h"
#include "math/std/float3x4.h"
#include "math/std/float4x4.h"

namespace gr {
class Context;
class Shader;
}  // namespace gr

namespace hgr {

class Light;
class Visual;

class Camera : public Node {
 public:
  // Counters of the last cull.
  class Statistics {
   public:
    Statistics() { reset(); }
    void reset() { nodesTested = visualsAccepted = 0; }

    // Enabled drawable nodes tested.
    int nodesTested;
    // Visuals that passed.
    int visualsAccepted;
  };

  // The cull output before sorting, ordered by depth (nearest first).
  struct VisualSorter {
    Visual* visual;
    float depth;
    bool operator<(const VisualSorter& other) const { return depth < other.depth; }
  };

  enum ProjectionType {
    PROJECTION_PERSPECTIVE = 0,
    // Nothing is culled.
    PROJECTION_ORTHOGRAPHIC = 1,
    PROJECTION_CUSTOM = 2,
  };

  // The priorities render(gr::Context*) draws.
  static constexpr int MIN_PRIORITY = -100;
  static constexpr int MAX_PRIORITY = 100;
  // The most lights getLightsSortedByDistance returns.
  static constexpr int MAX_LIGHTS = 8;

  Statistics statistics;

  Camera();
  // Copies the frustum, the cached transforms, the custom projection and the projection
  // kind; the lists start empty.
  Camera(const Camera& other);

  Node* clone() const override;

  void setPerspectiveProjection() { m_projectionType = PROJECTION_PERSPECTIVE; }
  void setOrthographicProjection() { m_projectionType = PROJECTION_ORTHOGRAPHIC; }
  void setCustomProjection(const math::float4x4& projection);
  ProjectionType projectionType() const { return m_projectionType; }

  // Forwarded to the frustum, with its range checks.
  void setVerticalFov(float angle) { m_frustum.setVerticalFov(angle); }
  void setHorizontalFov(float angle) { m_frustum.setHorizontalFov(angle); }
  void setFront(float front) { m_frustum.setFront(front); }
  void setBack(float back) { m_frustum.setBack(back); }
  float front() const { return m_frustum.front(); }
  float back() const { return m_frustum.back(); }
  float horizontalFov() const { return m_frustum.horizontalFov(); }
  float verticalFov() const { return m_frustum.verticalFov(); }
  const ViewFrustum& frustum() const { return m_frustum; }

  // The inverse of the current world transform, computed on each call.
  math::float3x4 viewTransform() const;
  // Negates the first column of the local transform.
  void mirrorXAxis();

  // Prepares and draws a whole frame with the camera's own lists, priorities
  // MIN_PRIORITY to MAX_PRIORITY.
  void render(gr::Context* context);

  // Fills the world-transform cache from the nodes (parents before children, as the
  // pre-order gives them), sets each node's cached transform index, the aspect, the
  // camera's world and view transforms and the context's projection. A node whose parent
  // is not earlier in the list is cached with its full world transform.
  void cacheTransforms(gr::Context* context, const lang::Array<Node*>& nodes);
  // Culls the enabled drawable nodes against the frustum and sorts the survivors by view
  // depth, nearest first, into visuals.
  void cullVisuals(const lang::Array<Node*>& nodes, lang::Array<Visual*>& visuals);
  // Draws each priority of the list within minimum..maximum, in list order: odd
  // priorities visit the visuals last to first (back to front), even ones first to last.
  // The sorter answers getLightsSortedByDistance during the draw.
  void render(gr::Context* context, int minimumPriority, int maximumPriority,
              const lang::Array<Visual*>& visuals, const lang::Array<int>& priorities,
              LightSorter* sorter);
  // The up to MAX_LIGHTS enabled lights nearest to the world position, nearest first,
  // from the sorter of the draw in progress; empty outside a draw.
  const lang::Array<Light*>& getLightsSortedByDistance(const math::float3& position) const;

  // The steps of a frame preparation, for the camera and the render pipes.
  // Every node of root's tree, from the topmost root, in pre-order.
  static void getNodes(Node* root, lang::Array<Node*>& nodes);
  // The enabled lights among the nodes, at their world positions read from the cache: it
  // runs after cacheTransforms with the same nodes, so no light climbs its ancestors.
  void getLights(const lang::Array<Node*>& nodes, LightSorter& lights) const;
  // Both forms of the gathering: from the given camera's cache, or, with a null camera,
  // at each light's worldTransform, for callers that have gathered nodes but prepared no
  // cache (each light then walks up its ancestors, and a custom model transform does not
  // move it).
  static void getLights(const lang::Array<Node*>& nodes, LightSorter& lights, const Camera* cache);
  // The distinct shaders of the visuals, sorted by address.
  static void getShaders(const lang::Array<Visual*>& visuals, lang::Array<gr::Shader*>& shaders);
  // The distinct priorities of the shaders, highest first.
  static void getPriorities(const lang::Array<gr::Shader*>& shaders, lang::Array<int>& priorities);

  // The results of the last preparation.
  const math::float3x4& cachedWorldTransform() const { return m_worldTransform; }
  const math::float3x4& cachedViewTransform() const { return m_viewTransform; }
  const math::float4x4& viewProjectionTransform() const { return m_viewProjectionTransform; }
  const math::float4x4& customProjection() const { return m_customProjection; }
  // The cached world transform of a node of the last preparation (through its cached
  // transform index). A node whose index lies outside the cache throws lang::Exception.
  const math::float3x4& getCachedWorldTransform(const Node* node) const;
  const lang::Array<math::float3x4>& worldTransforms() const { return m_worldTransforms; }
  const lang::Array<Node*>& nodes() const { return m_nodes; }
  const lang::Array<Visual*>& visuals() const { return m_visuals; }
  const lang::Array<gr::Shader*>& shaders() const { return m_shaders; }
  const lang::Array<int>& priorities() const { return m_priorities; }
  const LightSorter& lightSorter() const { return m_lightSorter; }

  // Scratch storage of skinned meshes.
  lang::Array<math::float4x4>& boneMatrices() { return m_boneMatrices; }
  lang::Array<math::float4x4*>& boneMatrixPointers() { return m_boneMatrixPointers; }

 private:
  ViewFrustum m_frustum;
  math::float3x4 m_worldTransform;
  math::float3x4 m_viewTransform;
  math::float4x4 m_customProjection;
  math::float4x4 m_viewProjectionTransform;
  lang::Array<math::float4x4> m_boneMatrices;
  lang::Array<math::float4x4*> m_boneMatrixPointers;
  lang::Array<math::float3x4> m_worldTransforms;
  lang::Array<Node*> m_nodes;
  lang::Array<Visual*> m_visuals;
  lang::Array<gr::Shader*> m_shaders;
  lang::Array<int> m_priorities;
  LightSorter m_lightSorter;
  LightSorter* m_currentLightSorter;
  lang::Array<VisualSorter> m_visualSorters;
  ProjectionType m_projectionType;
};

}  // namespace hgr
