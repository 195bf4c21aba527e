#pragma once

// Our writer of scene files ('hgrf'): the scene as plain records, the bytes of any
// version from 170 to 193 (newer is the default; tests use the older layouts), a check
// that refuses what the engine's loader would refuse, a reader of the text description
// the command takes, and a Wavefront OBJ reader for meshes. It takes from the engine what
// must have one value on both sides: the format's limits (hgr::SceneInputStream,
// hgr::SceneOutputStream, gr::Primitive), the fixed-function back end's shader names
// (gr::GL1_SHADER_NAMES) and the rule for file names (io::isNameInsideRoot). Every byte it
// lays out itself, not through hgr::SceneOutputStream, so it checks the engine's reader
// independently of the engine's own writer.
//
// The records hold raw values and write them as they are: tests write damaged files by
// setting a field the loader refuses and calling write without check. Only the
// description's reader adapts what users bring: it splits primitives too large for one.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hgr/SceneInputStream.h"

namespace scenewriter {

using Bytes = std::vector<uint8_t>;
using Float3 = std::array<float, 3>;
using Float4 = std::array<float, 4>;
// Rows 0, 1 and 2 of a 3x4 transform, four values each; column 3 is the translation.
using Matrix = std::array<float, 12>;

struct Texture {
  std::string file;
  // 0 a 2D texture, 1 a cube texture.
  int type = 0;
};

struct Material {
  std::string name;
  std::string shader;
  int flags = 0;
  std::vector<std::pair<std::string, int>> textures;
  std::vector<std::pair<std::string, Float4>> vectors;
  std::vector<std::pair<std::string, float>> floats;
};

// One vertex stream of float values: "S_32", "V2_32", "V3_32" or "V4_32", vertex after
// vertex.
struct Stream {
  std::string type;
  std::string format;
  std::vector<float> values;
};

// gr::Context::PlatformType of the two OpenGL back ends.
constexpr int PLATFORM_GL1 = 6;
constexpr int PLATFORM_GL2 = 7;

struct Primitive {
  int material = 0;
  // gr::Primitive::PrimType: 1 lines, 3 triangles, 4 strip...
  int type = 3;
  int vertices = 0;
  std::vector<Stream> streams;
  // Written as 16-bit values; at most gr::Primitive::MAX_INDICES of them.
  std::vector<int> indices;
  std::vector<uint8_t> usedBones;
  Float4 positionScaleBias = {1, 0, 0, 0};
  Float4 textureScaleBias = {1, 0, 0, 0};
};

enum class Kind { Mesh, Camera, Light, Dummy, Lines, Plain };

struct Node {
  Kind kind = Kind::Plain;
  std::string name;
  // The parent's name; empty for the scene.
  std::string parent;
  // When set, written instead of the parent's index.
  bool rawParent = false;
  int parentIndex = -1;
  int flags = 1;
  int id = 0;
  Float3 position = {0, 0, 0};
  // A unit quaternion x, y, z, w.
  Float4 rotation = {0, 0, 0, 1};
  Float3 scale = {1, 1, 1};
  // Mesh.
  std::vector<int> primitives;
  std::vector<std::pair<int, Matrix>> bones;
  // Camera.
  float front = 1.f;
  float back = 1000.f;
  float fov = 1.f;
  // Light.
  Float3 colour = {1, 1, 1};
  float attenStart = 0.f;
  float attenEnd = 1e9f;
  float innerCone = 0.f;
  float outerCone = 3.1415927f;
  int lightType = 2;
  // Dummy.
  Float3 boxMin = {0, 0, 0};
  Float3 boxMax = {0, 0, 0};
  // Line set: start and end per line; two integers per path.
  std::vector<std::array<float, 6>> lines;
  std::vector<std::pair<int, int>> paths;
};

struct Animation {
  std::string node;
  // 0 REPEAT, 1 OSCILLATE, 2 RESET, 3 STOP.
  int endBehaviour = 0;
  int positionRate = 0;
  int rotationRate = 0;
  int scaleRate = 0;
  // Keyframe sequences, one key per step of the rate; empty means no channel.
  std::vector<Float3> positions;
  std::vector<Float4> rotations;
  std::vector<Float3> scales;
  // Versions 192 on: position and scale as curves of (x, y, z, time) keys.
  bool sampled = false;
  std::vector<Float4> positionCurve;
  std::vector<Float4> scaleCurve;
  float endTime = 0.f;
};

struct Scene {
  int version = hgr::SceneInputStream::NEWEST_VERSION;
  int headerValue = 0;
  int dataFlags = 0;
  // gr::Context::PlatformType. Versions before 180 have no platform field: the loader
  // takes their platform as 0.
  int platform = PLATFORM_GL2;
  int fogType = 0;
  float fogStart = 0.f;
  float fogEnd = 1000.f;
  Float3 fogColour = {1, 1, 1};
  std::vector<Texture> textures;
  std::vector<Material> materials;
  std::vector<Primitive> primitives;
  // In any order: they are written section by section, each kind in the order given.
  std::vector<Node> nodes;
  std::vector<Animation> animations;
  // When false (the default) and there are animations, one is written per node in node
  // order, as the loader requires: a node without an animation holds still at its own
  // transform, and a channel an animation leaves without keys holds the node's own
  // position, rotation or scale. When true the list is written as it stands.
  bool rawAnimations = false;
  std::vector<std::pair<std::string, std::string>> properties;
};

// The nodes in file order (section by section); a node's index here is its index in
// the file.
std::vector<const Node*> fileOrder(const Scene& scene);
// The node's local transform as the file stores it.
Matrix transformOf(const Node& node);

// The file's bytes. Throws std::invalid_argument for a version outside 170..193, a
// parent name that names no node, and (unless rawAnimations) an animation of no node or a
// second one of the same node.
Bytes write(const Scene& scene);
// Throws std::invalid_argument naming the first thing the loader would refuse. It takes
// time linear in the number of nodes, animations and indices, however deep the tree.
void check(const Scene& scene);

// Replaces every primitive of more than gr::Primitive::MAX_INDICES indices by parts of at
// most that many, each with the same material, type and scale-biases and only the
// vertices its indices use (renumbered), and makes each mesh that named the primitive
// name all its parts. Point, line and triangle lists split; a strip or a fan that large
// throws std::invalid_argument naming the first mesh that uses it and the limit.
void splitLargePrimitives(Scene& scene);

// The shaders the fixed-function back end (platform gl1) draws with, separated by commas,
// as the check's refusal and the command's usage text print them.
std::string gl1Shaders();

// Reads the command's text description and splits its large primitives; OBJ files named
// in it are found relative to folder. Throws std::invalid_argument with the line number.
Scene readDescription(const std::string& text, const std::string& folder);
// A triangle-list primitive of the OBJ text's faces (polygons as fans) with positions,
// normals and, when the file has them, texture coordinates, for the material. Corners
// without a normal get the smooth normal of their position (the area-weighted mean of
// the faces around it). Its index list may exceed gr::Primitive::MAX_INDICES (see
// splitLargePrimitives). Throws std::invalid_argument for text that is binary or has no
// faces.
Primitive readObj(const std::string& text, int material);

}  // namespace scenewriter
