/*
 * Runs the camera's frame-preparation steps into the setup's own lists, then stamps the result
 * with the context's vertex counter so valid can tell whether that counter has moved since.
 * FovScope changes the camera's field of view only for the gathering steps and restores it on
 * every exit from that block, including a throw. The static getters forward to the camera's own
 * gathering functions.
 */
#include "hgr/PipeSetup.h"

#include "gr/Context.h"
#include "gr/Shader.h"
#include "hgr/Camera.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace hgr {

namespace {

// The camera's field of view scaled and offset by the context's values while a setup
// runs, put back however the setup leaves.
class FovScope {
 public:
  // The angle and its axis are read before anything changes, so the destructor puts back the same
  // angle on the same axis. Example: fov 1.0 with scaleBias (0.9, 0.05) gives 1.0 * 0.9 + 0.05 =
  // 0.95 during the setup.
  FovScope(Camera* camera, const math::float2& scaleBias)
      : m_camera(camera),
        m_fov(camera->frustum().fov()),
        m_vertical(camera->frustum().fovIsVertical()) {
    set(m_fov * scaleBias.x + scaleBias.y);
  }
  // Runs on normal exit and during unwinding alike, so a throwing gather step still leaves the
  // camera's field of view as it found it.
  ~FovScope() { set(m_fov); }

  // A copy would restore the saved angle a second time, after the camera may have been changed
  // again.
  FovScope(const FovScope&) = delete;
  FovScope& operator=(const FovScope&) = delete;

 private:
  // Uses the setter for the axis the camera measured on, so the other axis stays derived as
  // before.
  void set(float angle) {
    if (m_vertical) {
      m_camera->setVerticalFov(angle);
    } else {
      m_camera->setHorizontalFov(angle);
    }
  }

  Camera* m_camera;
  float m_fov;
  bool m_vertical;
};

}  // namespace

// The stamp starts at -1, so valid reports false before the first setup unless the vertex counter
// itself holds -1.
PipeSetup::PipeSetup(gr::Context* context) : m_stamp(-1), m_context(context) {
  // Every setup reads the context's projection, size and counters.
  if (!context) {
    lang::throwError(
        lang::Exception(lang::Format("Cannot make a pipe setup without a graphics context")));
  }
}

PipeSetup::~PipeSetup() {}

void PipeSetup::setup(Camera* camera) {
  {
    // Scoped to the gathering steps only, so the field of view is restored before the stamp is
    // taken.
    FovScope fov(camera, m_context->getFovScaleBias());
    // The order matters: transforms are cached for the gathered nodes, lights are then read from
    // that cache, and culling, shaders and priorities each consume the previous list.
    getNodes(camera, m_nodes);
    camera->cacheTransforms(m_context, m_nodes);
    getLights(camera, m_nodes, m_lightSorter);
    camera->cullVisuals(m_nodes, m_visuals);
    getShaders(m_visuals, m_shaders);
    getPriorities(m_shaders, m_priorities);
  }
  // Recorded after all gathering has succeeded. If a step throws, the stamp keeps its previous
  // value.
  m_stamp = m_context->statistics.vertexCount;
}

void PipeSetup::setTechnique(const char* name) {
  // Before any setup the list is empty and nothing is changed.
  for (gr::Shader* shader : m_shaders) {
    shader->setTechnique(name);
  }
}

bool PipeSetup::valid() const {
  return m_context->statistics.vertexCount == m_stamp;
}

void PipeSetup::getNodes(Node* root, lang::Array<Node*>& nodes) {
  Camera::getNodes(root, nodes);
}

// The scene-wide form passes no camera to Camera::getLights. The overload below asks the given
// camera, which reads its transform cache.
void PipeSetup::getLights(const lang::Array<Node*>& nodes, LightSorter& lights) {
  Camera::getLights(nodes, lights, nullptr);
}

void PipeSetup::getLights(const Camera* camera, const lang::Array<Node*>& nodes,
                          LightSorter& lights) {
  camera->getLights(nodes, lights);
}

void PipeSetup::getShaders(const lang::Array<Visual*>& visuals, lang::Array<gr::Shader*>& shaders) {
  Camera::getShaders(visuals, shaders);
}

void PipeSetup::getPriorities(const lang::Array<gr::Shader*>& shaders,
                              lang::Array<int>& priorities) {
  Camera::getPriorities(shaders, priorities);
}

}  // namespace hgr
