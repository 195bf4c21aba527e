#pragma once

// Scene files for the scene tests: a small complete scene description (a textured
// triangle mesh, a camera, a light, a dummy, a line set and a plain node) that each test
// changes where it needs to, written by our scene writer into a temporary folder and
// loaded through a recording context and a real resource manager; and a file of a mesh
// and a camera written with the engine's own output stream.

#include <string>

#include "gr/Context.h"
#include "hgr/Camera.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/Mesh.h"
#include "hgr/Scene.h"
#include "lang/Ptr.h"
#include "support/TempFolder.h"
#include "support/gr/RecordingContext.h"
#include "tools/scenewriter/SceneWriter.h"

namespace vxtest {

// Texture 0 "wall.tga"; material 0 "stone" with it as BASEMAP; primitive 0 a triangle
// with positions (0,0,0) (1,0,0) (0,1,0) and texture coordinates; nodes in file order:
// mesh "body" at (1, 2, 3), camera "eye", light "lamp" under "body", dummy "marker",
// line set "axes" (2 lines, 1 path), plain node "pivot".
scenewriter::Scene sampleScene();
scenewriter::Node* findNode(scenewriter::Scene& scene, const std::string& name);

// A whole scene file written with the engine's own output stream, for records our scene
// writer does not make (vertex streams of integers): no fog and no textures; one material
// per shader of the mesh's primitives, named after the shader and without parameters;
// those primitives; the mesh and the camera, the only nodes (the camera's parent, if any,
// is the mesh); no animations and no user properties.
scenewriter::Bytes outputStreamFile(gr::Context::PlatformType platform, hgr::Mesh* mesh,
                                    hgr::Camera* camera);

class SceneFiles {
 public:
  explicit SceneFiles(gr::Context::PlatformType platform = gr::Context::PLATFORM_GL2);

  std::string write(const scenewriter::Scene& scene, const std::string& name = "scene.hgr");
  std::string write(const scenewriter::Bytes& bytes, const std::string& name = "scene.hgr");
  lang::Ptr<hgr::Scene> load(const scenewriter::Scene& scene);
  lang::Ptr<hgr::Scene> loadFile(const std::string& path);

  TempFolder folder;
  lang::Ptr<RecordingContext> context;
  lang::Ptr<hgr::DefaultResourceManager> resources;
};

}  // namespace vxtest
