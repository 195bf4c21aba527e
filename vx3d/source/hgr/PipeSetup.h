#pragma once

// The shared preparation of the render pipes: one setup gathers, caches, culls and sorts
// a camera's frame exactly as the camera's own render does and keeps the results, and
// every pipe that shares the setup then draws from them, so several passes over one scene
// cull and sort once. Per frame: setup with the camera, then each pipe's render with the
// same camera.

#include "hgr/LightSorter.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

namespace gr {
class Context;
class Shader;
}  // namespace gr

namespace hgr {

class Camera;
class Node;
class Visual;

class PipeSetup : public lang::Object {
 public:
  // Holds a reference to the context; a null context throws lang::Exception.
  explicit PipeSetup(gr::Context* context);
  ~PipeSetup() override;

  // Prepares a frame: the camera's field of view adjusted by the context's scale and bias
  // (and restored afterwards), then the nodes, lights, world transforms and projection,
  // the culled and sorted visuals, their shaders and priorities. Unlike the camera's own
  // render it does not mirror the camera on the n3d platform.
  virtual void setup(Camera* camera);

  // Selects the technique on every shader of the last setup.
  void setTechnique(const char* name);

  gr::Context* context() const { return m_context; }
  // Whether the context's first statistics counter still holds the value it had at the
  // last setup.
  bool valid() const;

  const lang::Array<Node*>& nodes() const { return m_nodes; }
  const lang::Array<Visual*>& visuals() const { return m_visuals; }
  const lang::Array<gr::Shader*>& shaders() const { return m_shaders; }
  const lang::Array<int>& priorities() const { return m_priorities; }
  LightSorter* lightSorter() { return &m_lightSorter; }

  // The gathering steps the camera's frame preparation runs.
  static void getNodes(Node* root, lang::Array<Node*>& nodes);
  // The enabled lights among the nodes at their world transforms' translations.
  static void getLights(const lang::Array<Node*>& nodes, LightSorter& lights);
  // The same from the camera's cache, after its cacheTransforms with the same nodes: what
  // setup uses, since it takes linear time on deep trees and keeps the lights in the
  // cached meshes' space (custom model transform included).
  static void getLights(const Camera* camera, const lang::Array<Node*>& nodes, LightSorter& lights);
  static void getShaders(const lang::Array<Visual*>& visuals, lang::Array<gr::Shader*>& shaders);
  static void getPriorities(const lang::Array<gr::Shader*>& shaders, lang::Array<int>& priorities);

 private:
  PipeSetup(const PipeSetup&) = delete;
  PipeSetup& operator=(const PipeSetup&) = delete;

  lang::Array<Node*> m_nodes;
  lang::Array<Visual*> m_visuals;
  LightSorter m_lightSorter;
  lang::Array<gr::Shader*> m_shaders;
  lang::Array<int> m_priorities;
  int m_stamp;
  lang::Ptr<gr::Context> m_context;
};

}  // namespace hgr
