/*
 * Builds the scene files that the scene tests load. sampleScene fills a writer description with
 * one texture, one material, one triangle and six nodes, and findNode looks a node up by name so a
 * test can change it. outputStreamFile writes a whole file section by section with the engine's
 * SceneOutputStream. A SceneFiles writes either form into its temporary folder and loads it back
 * as an hgr::Scene, through a recording context and a default resource manager.
 */
#include "SceneFiles.h"

#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "hgr/SceneOutputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "lang/Array.h"
#include "support/TgaFile.h"

namespace vxtest {

// The parts refer to one another by index and by name: material "stone" uses texture 0 as BASEMAP,
// mesh "body" uses primitive 0, and "lamp" names "body" as its parent. A test that renames "body"
// must also change lamp.parent.
scenewriter::Scene sampleScene() {
  scenewriter::Scene s;
  s.textures.push_back({"wall.tga", 0});
  scenewriter::Material stone;
  stone.name = "stone";
  stone.shader = "plain";
  stone.textures.push_back({"BASEMAP", 0});
  stone.vectors.push_back({"TINT", {1.f, 0.5f, 0.25f, 1.f}});
  stone.floats.push_back({"SHININESS", 8.f});
  s.materials.push_back(stone);
  scenewriter::Primitive triangle;
  triangle.vertices = 3;
  // The nine floats are three V3_32 positions and the six floats are three V2_32 coordinates, one
  // for each vertex of the 3-vertex triangle.
  triangle.streams.push_back({"DT_POSITION", "V3_32", {0, 0, 0, 1, 0, 0, 0, 1, 0}});
  triangle.streams.push_back({"DT_TEX0", "V2_32", {0, 0, 1, 0, 0, 1}});
  triangle.indices = {0, 1, 2};
  s.primitives.push_back(triangle);

  scenewriter::Node body;
  body.kind = scenewriter::Kind::Mesh;
  body.name = "body";
  body.position = {1, 2, 3};
  body.primitives = {0};
  scenewriter::Node eye;
  eye.kind = scenewriter::Kind::Camera;
  eye.name = "eye";
  eye.position = {0, 0, -10};
  scenewriter::Node lamp;
  lamp.kind = scenewriter::Kind::Light;
  lamp.name = "lamp";
  lamp.parent = "body";
  lamp.position = {0, 5, 0};
  scenewriter::Node marker;
  marker.kind = scenewriter::Kind::Dummy;
  marker.name = "marker";
  marker.boxMin = {-1, -1, -1};
  marker.boxMax = {1, 1, 1};
  scenewriter::Node axes;
  axes.kind = scenewriter::Kind::Lines;
  axes.name = "axes";
  axes.lines = {{0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0}};
  axes.paths = {{0, 2}};
  scenewriter::Node pivot;
  // Only the name is set, so "pivot" keeps the default kind of a writer node.
  pivot.name = "pivot";
  s.nodes = {body, eye, lamp, marker, axes, pivot};
  return s;
}

// Returns the first node with that name, or null when no node has it. The pointer stays valid only
// while scene.nodes is not resized.
scenewriter::Node* findNode(scenewriter::Scene& scene, const std::string& name) {
  for (scenewriter::Node& n : scene.nodes) {
    if (n.name == name) {
      return &n;
    }
  }
  return nullptr;
}

scenewriter::Bytes outputStreamFile(gr::Context::PlatformType platform, hgr::Mesh* mesh,
                                    hgr::Camera* camera) {
  lang::Array<gr::Shader*> shaders;
  lang::Array<gr::Primitive*> primitives;
  for (int i = 0; i < mesh->primitives(); ++i) {
    gr::Primitive* primitive = mesh->getPrimitive(i);
    primitives.add(primitive);
    // A shader shared by several primitives is listed once, so it gets a single material, and
    // writePrimitive can find each primitive's shader in this list.
    if (shaders.indexOf(primitive->shader()) < 0) {
      shaders.add(primitive->shader());
    }
  }
  lang::Array<hgr::Node*> nodes;
  // The mesh is at place 0 and the camera at place 1; writeMesh and writeCamera name parents by
  // their place in this list.
  nodes.add(mesh);
  nodes.add(camera);

  lang::Array<unsigned char> bytes;
  {
    // The streams live in this block, so they are destroyed before the bytes are copied out below.
    io::ByteArrayOutputStream target(&bytes);
    hgr::SceneOutputStream out(&target, 0, platform, 0);
    // Fog: none, from 0 to 1000, white.
    out.writeByte(0);
    out.writeFloat(0.f);
    out.writeFloat(1000.f);
    out.writeFloat3(math::float3(1, 1, 1));
    // Each section starts with an int taken from this counter, which goes up by one per section.
    int id = 0x12345600;
    out.writeInt(id++);
    out.writeInt(0);  // textures
    out.writeInt(shaders.size());
    for (gr::Shader* shader : shaders) {
      out.writeUTF(shader->name());
      out.writeUTF(shader->name());
      out.writeInt(0);  // flags
      // No texture, vector or float parameters.
      out.writeByte(0);
      out.writeByte(0);
      out.writeByte(0);
    }
    out.writeInt(id++);
    out.writeInt(primitives.size());
    for (gr::Primitive* primitive : primitives) {
      out.writePrimitive(primitive, shaders);
    }
    out.writeInt(id++);
    out.writeInt(1);
    out.writeMesh(mesh, primitives, nodes);
    out.writeInt(id++);
    out.writeInt(1);
    out.writeCamera(camera, nodes);
    // Lights, dummies, line sets, plain nodes and animations: none.
    for (int section = 4; section < 9; ++section) {
      out.writeInt(id++);
      out.writeInt(0);
    }
    out.writeInt(id++);
    out.writeUserPropertySet(nullptr);
  }
  return scenewriter::Bytes(bytes.data(), bytes.data() + bytes.size());
}

SceneFiles::SceneFiles(gr::Context::PlatformType platform)
    : context(new RecordingContext(64, 64, gr::Context::ORIENTATION_NONE, platform)),
      resources(new hgr::DefaultResourceManager(context.ptr())) {
  // Each fixture writes a 2x2 wall.tga, the texture the sample scene names, into its own folder.
  folder.write("wall.tga", tgaFile(2, 2, 0xFF808080u));
}

std::string SceneFiles::write(const scenewriter::Scene& scene, const std::string& name) {
  return write(scenewriter::write(scene), name);
}

std::string SceneFiles::write(const scenewriter::Bytes& bytes, const std::string& name) {
  return folder.write(name, bytes);
}

lang::Ptr<hgr::Scene> SceneFiles::load(const scenewriter::Scene& scene) {
  return loadFile(write(scene));
}

lang::Ptr<hgr::Scene> SceneFiles::loadFile(const std::string& path) {
  // Loads the file at path with the fixture's recording context and resource manager.
  return new hgr::Scene(context.ptr(), path.c_str(), resources.ptr(), "", "", "");
}

}  // namespace vxtest
