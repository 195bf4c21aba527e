/*
 * Prepares and draws a frame in a fixed order: gather every node of the tree, cache world
 * transforms, collect lights, cull and depth-sort visuals, collect distinct shaders and
 * priorities, then draw each priority. Each node's cached transform index points into
 * m_worldTransforms. That cache is filled by cacheTransforms, so getCachedWorldTransform and the
 * camera form of getLights are valid only after it has run in the same pass. m_currentLightSorter
 * is set only while render(context, ...) runs, which is when visuals may ask
 * getLightsSortedByDistance. The field-of-view scaling done for a frame is undone by FrameScope on
 * exit.
 */
#include "hgr/Camera.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "gr/Context.h"
#include "gr/Shader.h"
#include "hgr/Light.h"
#include "hgr/Visual.h"
#include "lang/Exception.h"
#include "lang/throwError.h"

namespace hgr {

namespace {

// The class-id bits plus the enabled bit. A node matches ENABLED_LIGHT only when its class bits
// are exactly NODE_LIGHT and it is enabled, so one comparison rejects both other classes and
// disabled lights.
constexpr int LIGHT_MASK = Node::NODE_CLASSID | Node::NODE_ENABLED;
constexpr int ENABLED_LIGHT = Node::NODE_LIGHT | Node::NODE_ENABLED;

// The visual classes. The console is one too, so a console in a scene is drawn.
bool isDrawable(Node::NodeClassId id) {
  return id == Node::NODE_LINES || id == Node::NODE_MESH || id == Node::NODE_VISUAL ||
         id == Node::NODE_PARTICLESYSTEM || id == Node::NODE_CONSOLE;
}

// Puts the camera's field of view back and ends the draw, also when a visual throws.
class FrameScope {
 public:
  // Captures the field of view before render scales it.
  FrameScope(ViewFrustum& frustum)
      : m_frustum(frustum), m_fov(frustum.fov()), m_vertical(frustum.fovIsVertical()) {}
  // Runs on normal exit and during stack unwinding, so the scaled field of view never outlives the
  // frame and does not compound across frames.
  ~FrameScope() { m_frustum.setFov(m_fov, m_vertical); }

  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;

 private:
  ViewFrustum& m_frustum;
  float m_fov;
  bool m_vertical;
};

}  // namespace

Camera::Camera()
    : m_worldTransform(1.f),
      m_viewTransform(1.f),
      m_customProjection(1.f),
      m_viewProjectionTransform(1.f),
      m_currentLightSorter(nullptr),
      m_projectionType(PROJECTION_PERSPECTIVE) {
  setClassId(NODE_CAMERA);
}

// The current light sorter is not copied: the copy is not inside a draw.
Camera::Camera(const Camera& other)
    : Node(other),
      m_frustum(other.m_frustum),
      m_worldTransform(other.m_worldTransform),
      m_viewTransform(other.m_viewTransform),
      m_customProjection(other.m_customProjection),
      m_viewProjectionTransform(other.m_viewProjectionTransform),
      m_currentLightSorter(nullptr),
      m_projectionType(other.m_projectionType) {
  setClassId(NODE_CAMERA);
}

Node* Camera::clone() const {
  return new Camera(*this);
}

void Camera::setCustomProjection(const math::float4x4& projection) {
  m_customProjection = projection;
  m_projectionType = PROJECTION_CUSTOM;
}

math::float3x4 Camera::viewTransform() const {
  return worldTransform().inverse();
}

void Camera::mirrorXAxis() {
  // Column 0 of rows 0..2 is the local X axis. Negating it flips handedness and leaves the
  // translation column alone.
  math::float3x4 tm = transform();
  for (int row = 0; row < 3; ++row) {
    tm.m[row][0] = -tm.m[row][0];
  }
  setTransform(tm);
}

void Camera::render(gr::Context* context) {
  FrameScope scope(m_frustum);
  const math::float2& scaleBias = context->getFovScaleBias();
  // The new angle is fov * scale + bias; with scale 1.5 and bias 0, a field of view of 1.0 becomes
  // 1.5 for this frame only.
  m_frustum.setFov(m_frustum.fov() * scaleBias.x + scaleBias.y, m_frustum.fovIsVertical());

  // Each step reads the previous one's output. getLights and cullVisuals read the cache and view
  // transforms that cacheTransforms fills.
  getNodes(this, m_nodes);
  cacheTransforms(context, m_nodes);
  getLights(m_nodes, m_lightSorter);
  cullVisuals(m_nodes, m_visuals);
  getShaders(m_visuals, m_shaders);
  getPriorities(m_shaders, m_priorities);
  render(context, MIN_PRIORITY, MAX_PRIORITY, m_visuals, m_priorities, &m_lightSorter);
}

void Camera::getNodes(Node* root, lang::Array<Node*>& nodes) {
  nodes.clear();
  // The walk starts at the topmost root, so nodes above or beside the camera are gathered too.
  Node* top = root->root();
  for (Node* node = top; node; node = node->next(top)) {
    nodes.add(node);
  }
}

void Camera::getLights(const lang::Array<Node*>& nodes, LightSorter& lights) const {
  getLights(nodes, lights, this);
}

void Camera::getLights(const lang::Array<Node*>& nodes, LightSorter& lights, const Camera* cache) {
  lights.removeLights();
  for (Node* node : nodes) {
    if ((node->flags() & LIGHT_MASK) == ENABLED_LIGHT) {
      const math::float3x4 world =
          cache ? cache->getCachedWorldTransform(node) : node->worldTransform();
      lights.addLight(static_cast<Light*>(node), world.translation());
    }
  }
}

void Camera::getShaders(const lang::Array<Visual*>& visuals, lang::Array<gr::Shader*>& shaders) {
  shaders.clear();
  for (Visual* visual : visuals) {
    visual->getShaders(shaders);
  }
  // unique only removes adjacent duplicates, hence the sort first; [S, T, S] becomes [S, S, T],
  // then [S, T].
  std::sort(shaders.begin(), shaders.end(), std::less<gr::Shader*>());
  gr::Shader** end = std::unique(shaders.begin(), shaders.end());
  shaders.resize(int(end - shaders.begin()), nullptr);
}

void Camera::getPriorities(const lang::Array<gr::Shader*>& shaders, lang::Array<int>& priorities) {
  priorities.clear();
  // The shaders are ordered by address, so equal priorities need not be adjacent. This check drops
  // only repeated runs; the descending sort and unique remove the rest. For example, [0, 5, 0]
  // becomes [5, 0].
  int last = INT_MAX;
  for (gr::Shader* shader : shaders) {
    const int priority = shader->priority();
    if (priority != last) {
      priorities.add(priority);
      last = priority;
    }
  }
  std::sort(priorities.begin(), priorities.end(), std::greater<int>());
  int* end = std::unique(priorities.begin(), priorities.end());
  priorities.resize(int(end - priorities.begin()), 0);
}

void Camera::cacheTransforms(gr::Context* context, const lang::Array<Node*>& nodes) {
  m_worldTransforms.clear();
  const int count = nodes.size();
  for (int i = 0; i < count; ++i) {
    Node* node = nodes[i];
    Node* parent = node->parent();
    // A node's cache index is its place in the list, so this finds a parent cached in
    // this pass and nothing else.
    const int parentIndex = parent ? parent->cachedTransformIndex() : -1;
    node->setCachedTransformIndex(i);
    if (!parent) {
      m_worldTransforms.add(node->transform());
    } else if (parentIndex >= 0 && parentIndex < i && nodes[parentIndex] == parent) {
      m_worldTransforms.add(m_worldTransforms[parentIndex] * node->transform());
    } else {
      // Slower fallback that walks the node's ancestors.
      m_worldTransforms.add(node->worldTransform());
    }
  }
  // Applied after the whole cache is built, so children have inherited their parents' unmodified
  // entries and the model transform is applied once per node, not once per ancestor.
  if (context->customModelTransformEnabled()) {
    const math::float3x4& model = context->customModelTransform();
    for (math::float3x4& world : m_worldTransforms) {
      world = model * world;
    }
  }

  // A context without a usable size (a minimised window) keeps the last aspect.
  const float aspect = context->aspect();
  if (aspect > 0.f && std::isfinite(aspect)) {
    m_frustum.setAspect(aspect);
  }
  // Read from the node chain, not from the cache, so the camera's own view ignores the custom
  // model transform.
  m_worldTransform = worldTransform();
  m_viewTransform = m_worldTransform.inverse();

  switch (m_projectionType) {
    case PROJECTION_CUSTOM:
      context->setProjection(m_customProjection);
      break;
    case PROJECTION_ORTHOGRAPHIC:
      context->setOrthographicProjection();
      break;
    case PROJECTION_PERSPECTIVE:
      context->setPerspectiveProjection(m_frustum.horizontalFov(), m_frustum.front(),
                                        m_frustum.back(), m_frustum.aspect());
      break;
  }
  // Must come after the projection is set on the context above.
  m_viewProjectionTransform = context->projectionTransform() * m_viewTransform;
}

void Camera::cullVisuals(const lang::Array<Node*>& nodes, lang::Array<Visual*>& visuals) {
  math::float4 planes[ViewFrustum::PLANE_COUNT];
  // The frustum planes in world space, from the camera transform cached just before.
  m_frustum.getPlanes(m_worldTransform, planes);
  m_visualSorters.clear();
  visuals.clear();
  statistics.reset();

  const math::float3x4& view = m_viewTransform;
  for (Node* node : nodes) {
    if (!node->enabled() || !isDrawable(node->classId())) {
      continue;
    }
    ++statistics.nodesTested;
    Visual* visual = static_cast<Visual*>(node);
    const math::float3x4& world = getCachedWorldTransform(visual);
    // Orthographic cameras and unbounded visuals skip the test and are always accepted.
    if (m_projectionType != PROJECTION_ORTHOGRAPHIC && !visual->isUnbounded()) {
      int hint = visual->planeHint();
      const bool inside =
          visual->boundBoxIsWorld()
              ? ViewFrustum::testAABox(visual->boundBoxMin(), visual->boundBoxMax(), planes, hint)
              : ViewFrustum::testOBox(world, visual->boundBoxMin(), visual->boundBoxMax(), planes,
                                      hint);
      // The test may change the hint; it is stored on the visual for its next test.
      visual->setPlaneHint(hint);
      if (!inside) {
        continue;
      }
    }
    // The view-space z of the visual's world origin, taken from row 2 of the view times the world
    // translation. With an identity view and world translation (0, 0, 10), the depth is 10.
    float depth = view.m[2][0] * world.m[0][3] + view.m[2][1] * world.m[1][3] +
                  view.m[2][2] * world.m[2][3] + view.m[2][3];
    // A depth that is not a number sorts last instead of breaking the order.
    if (depth != depth) {
      depth = std::numeric_limits<float>::infinity();
    }
    m_visualSorters.add(VisualSorter{visual, depth});
    ++statistics.visualsAccepted;
  }

  // Ascending depth gives nearest first. std::sort is not stable, so the order of equal depths is
  // unspecified.
  std::sort(m_visualSorters.begin(), m_visualSorters.end());
  for (const VisualSorter& sorter : m_visualSorters) {
    visuals.add(sorter.visual);
  }
}

void Camera::render(gr::Context* context, int minimumPriority, int maximumPriority,
                    const lang::Array<Visual*>& visuals, const lang::Array<int>& priorities,
                    LightSorter* sorter) {
  // Cleared again when a visual throws, so no sorter outlives its draw here.
  struct CurrentSorter {
    LightSorter*& slot;
    // Holds a reference to the member, so the member itself is nulled on scope exit.
    ~CurrentSorter() { slot = nullptr; }
  } current{m_currentLightSorter};
  m_currentLightSorter = sorter;

  for (int priority : priorities) {
    if (priority < minimumPriority || priority > maximumPriority) {
      continue;
    }
    // For negative priorities too, since -3 & 1 is 1. Visuals are nearest first, so odd priorities
    // such as 3 or -1 draw back to front, and even ones such as 2 draw front to back.
    if (priority & 1) {
      for (int i = visuals.size() - 1; i >= 0; --i) {
        visuals[i]->render(context, this, priority);
      }
    } else {
      for (Visual* visual : visuals) {
        visual->render(context, this, priority);
      }
    }
  }
}

const math::float3x4& Camera::getCachedWorldTransform(const Node* node) const {
  const int index = node->cachedTransformIndex();
  // Only the range is checked: any in-range index returns the entry stored in that slot.
  if (index < 0 || index >= m_worldTransforms.size()) {
    lang::throwError(lang::Exception(lang::Format(
        "Node \"{0}\" has no cached world transform in camera \"{1}\"", node->name(), name())));
  }
  return m_worldTransforms[index];
}

const lang::Array<Light*>& Camera::getLightsSortedByDistance(const math::float3& position) const {
  // A shared empty result, returned whenever no draw is in progress.
  static const lang::Array<Light*> none;
  if (!m_currentLightSorter) {
    return none;
  }
  return m_currentLightSorter->getLightsByDistance(position, MAX_LIGHTS);
}

}  // namespace hgr
