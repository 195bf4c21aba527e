/*
 * Turns an in-memory Scene description into the bytes of a scene file, and checks a description
 * against what the loader accepts and the writer can encode. write emits a big-endian header, then
 * the textures, materials, primitives, six node sections by kind, the animations and the user
 * properties, with a counter value before each section and fields added or dropped by the version.
 * fileOrder fixes one node order, which section writing, parent indices and the per-node animation
 * list all share. check walks the same structures and throws invalid_argument with a message for
 * the first thing it refuses. splitLargePrimitives rewrites primitives over the index limit into
 * parts and renumbers the meshes' references; check refuses such primitives, so a scene holding
 * them must be split first.
 */
#include "tools/scenewriter/SceneWriter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "gr/GL1ShaderNames.h"
#include "gr/Primitive.h"
#include "hgr/SceneInputStream.h"
#include "hgr/SceneOutputStream.h"
#include "io/DataOutputStream.h"
#include "io/RootedPath.h"
#include "lang/String.h"

namespace scenewriter {

namespace {

using hgr::SceneInputStream;
using hgr::SceneOutputStream;

// A stream's position in this table is its slot: writePrimitive writes streams in this order,
// whatever their order in the description, and dataTypeIndex searches it.
const char* const DATA_TYPES[] = {"DT_POSITION", "DT_POSITIONT", "DT_BONEWEIGHTS", "DT_BONEINDICES",
                                  "DT_NORMAL",   "DT_DIFFUSE",   "DT_SPECULAR",    "DT_TEX0",
                                  "DT_TEX1",     "DT_TEX2",      "DT_TEX3",        "DT_TANGENT"};
// Must equal the table's length; it sizes the slot vector and bounds the lookup loop.
constexpr int DATA_TYPE_COUNT = 12;

// Both write and checkHeader refuse a version outside this range, so no file is written that the
// loader cannot read.
bool readableVersion(int version) {
  return version >= SceneInputStream::OLDEST_VERSION && version <= SceneInputStream::NEWEST_VERSION;
}

std::string readableVersions() {
  return "versions " + std::to_string(SceneInputStream::OLDEST_VERSION) + " to " +
         std::to_string(SceneInputStream::NEWEST_VERSION) + " only";
}

// Big-endian fields, as the engine's data streams read them.
class Out {
 public:
  // Keeps only the low 8 bits; the checks keep every count written this way under 256.
  void u8(unsigned v) { bytes.push_back(uint8_t(v)); }
  // Only the low 16 bits go out, high byte first, so a value from 32768 to 65535 gives the same
  // bytes as its unsigned form.
  void i16(int v) {
    const uint8_t b[2] = {uint8_t(unsigned(v) >> 8), uint8_t(v)};
    bytes.insert(bytes.end(), b, b + 2);
  }
  void i32(int v) {
    const unsigned u = unsigned(v);
    const uint8_t b[4] = {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
    bytes.insert(bytes.end(), b, b + 4);
  }
  // Copies the float's bit pattern and writes it as a 32-bit integer, so floats are big-endian
  // too.
  void f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    i32(int(bits));
  }
  // The length travels in 16 bits ahead of the bytes; checkString keeps names within the stream's
  // limit.
  void str(const std::string& s) {
    i16(int(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  // Bulk data keeps this machine's memory layout, as the format has it.
  void native(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // No byte swapping happens here, unlike the methods above.
    bytes.insert(bytes.end(), p, p + size);
  }
  template <size_t N>
  void floats(const std::array<float, N>& v) {
    for (float f : v) {
      f32(f);
    }
  }
  // Accumulates the whole file; write moves it out when done.
  Bytes bytes;
};

// Derives the dimension from the digit in the name: "V3_32" gives '3' - '0' = 3. writePrimitive
// calls it only for its throw on any other format.
int dimensionOf(const std::string& format) {
  if (format == "S_32") {
    return 1;
  }
  if (format == "V2_32" || format == "V3_32" || format == "V4_32") {
    return format[1] - '0';
  }
  throw std::invalid_argument("vertex streams hold floats: S_32, V2_32, V3_32 or V4_32, not " +
                              format);
}

// Linear search of the table; an unknown name throws rather than returning a sentinel.
int dataTypeIndex(const std::string& type) {
  for (int i = 0; i < DATA_TYPE_COUNT; ++i) {
    if (type == DATA_TYPES[i]) {
      return i;
    }
  }
  throw std::invalid_argument("unknown vertex data type " + type);
}

// A quantised array of three or more vectors: the minima and maxima per component, then
// a 16-bit fraction of the range per value.
struct Quantised {
  // One minimum per component.
  std::vector<float> low;
  // One maximum per component.
  std::vector<float> high;
  // One entry per input float, each in 0..65535.
  std::vector<int> values;
};

// The values are component-interleaved, so i % d picks the component: with d = 3, values 0, 3, 6
// are all x. Minima start at the largest float and maxima at its negative, so the first value
// replaces both.
Quantised quantise(const std::vector<float>& values, int dimension) {
  const size_t d = size_t(dimension);
  Quantised q{std::vector<float>(d, std::numeric_limits<float>::max()),
              std::vector<float>(d, -std::numeric_limits<float>::max()),
              {}};
  for (size_t i = 0; i < values.size(); ++i) {
    q.low[i % d] = std::min(q.low[i % d], values[i]);
    q.high[i % d] = std::max(q.high[i % d], values[i]);
  }
  for (size_t j = 0; j < d; ++j) {
    // Widens a component whose values are all equal, or nearly, so the range below is not left at
    // zero by this step.
    if (q.high[j] - q.low[j] < 1e-10f) {
      q.high[j] = q.low[j] + 1e-10f;
    }
  }
  q.values.reserve(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const size_t j = i % d;
    // Scales each value to its fraction of the range: with low 0 and high 2, a value of 1 gives
    // 0.5 x 65535 = 32767.5.
    const float f = (values[i] - q.low[j]) / (q.high[j] - q.low[j]) * 65535.f;
    // Clamps to 0..65535 and truncates, so 32767.5 becomes 32767; a NaN fails both comparisons and
    // becomes 0.
    q.values.push_back(f >= 65535.f ? 65535 : f > 0.f ? int(f) : 0);
  }
  return q;
}

// Concatenates the keys into one interleaved list for quantise.
template <size_t N>
std::vector<float> flatten(const std::vector<std::array<float, N>>& keys) {
  std::vector<float> values;
  values.reserve(keys.size() * N);
  for (const std::array<float, N>& key : keys) {
    values.insert(values.end(), key.begin(), key.end());
  }
  return values;
}

bool finite(float v) {
  return std::isfinite(v);
}

// Whether every float of the values, and of the arrays they hold, is finite.
template <class Values>
bool finite(const Values& values) {
  return std::all_of(std::begin(values), std::end(values), [](const auto& v) { return finite(v); });
}

// Up to two vectors travel as plain floats.
template <size_t N>
void writeQuantised(Out& out, const std::vector<std::array<float, N>>& keys) {
  if (keys.size() <= 2) {
    for (const std::array<float, N>& key : keys) {
      out.floats(key);
    }
    return;
  }
  const Quantised q = quantise(flatten(keys), int(N));
  for (float v : q.low) {
    out.f32(v);
  }
  for (float v : q.high) {
    out.f32(v);
  }
  for (int v : q.values) {
    out.i16(v);
  }
}

// Whether the loader's decoding of the array (value x 1 / 65535 x range + minimum, in
// single precision) gives finite keys: a range beyond the largest float does not.
template <size_t N>
bool decodesFinite(const std::vector<std::array<float, N>>& keys) {
  // Two or fewer keys go out as plain floats, so finiteness alone decides. Otherwise a range can
  // overflow: low -3e38 and high 3e38 give an infinite range, and a value of 0 then decodes as 0 x
  // infinity, which is NaN.
  if (keys.size() <= 2) {
    return finite(keys);
  }
  const Quantised q = quantise(flatten(keys), int(N));
  for (size_t i = 0; i < q.values.size(); ++i) {
    const size_t j = i % N;
    const float range = q.high[j] - q.low[j];
    if (!std::isfinite(float(q.values[i]) * SceneInputStream::INVERSE_65535 * range + q.low[j])) {
      return false;
    }
  }
  return true;
}

// The key count comes first. From version 192 the dimension and quantised keys follow; before it,
// a format name, a fixed 1 and four zeros, then the raw floats of each key in this machine's
// order.
template <size_t N>
void writeSequence(Out& out, int version, const std::vector<std::array<float, N>>& keys) {
  out.i32(int(keys.size()));
  if (version >= 192) {
    out.i32(int(N));
    writeQuantised(out, keys);
    return;
  }
  out.str(N == 4 ? "V4_32" : "V3_32");
  out.f32(1.f);
  out.floats(Float4{0, 0, 0, 0});
  for (const std::array<float, N>& key : keys) {
    out.native(key.data(), sizeof(float) * N);
  }
}

// Curves always hold four floats per key; the fourth is the component checkAnimation requires to
// be in time order.
void writeCurve(Out& out, const std::vector<Float4>& keys) {
  out.i32(int(keys.size()));
  writeQuantised(out, keys);
}

// Rates and end behaviour go out as single bytes; checkAnimation keeps them in 0..255 and 0..3.
// The sampled flag exists only from version 192, so earlier versions always take the
// three-sequence form below.
void writeAnimation(Out& out, int version, const Animation& a) {
  out.u8(unsigned(a.positionRate));
  out.u8(unsigned(a.rotationRate));
  out.u8(unsigned(a.scaleRate));
  out.u8(unsigned(a.endBehaviour));
  if (version >= 192) {
    out.u8(a.sampled ? 1 : 0);
  }
  // The sampled form writes curves for position and scale but a plain sequence for rotation, and
  // the end time only from version 193.
  if (version >= 192 && a.sampled) {
    writeCurve(out, a.positionCurve);
    writeSequence(out, version, a.rotations);
    writeCurve(out, a.scaleCurve);
    if (version >= 193) {
      out.f32(a.endTime);
    }
    return;
  }
  writeSequence(out, version, a.positions);
  writeSequence(out, version, a.rotations);
  writeSequence(out, version, a.scales);
}

// A channel the animation leaves without keys holds the node's own value, so that
// keying the rotation alone does not move the node to the origin. Versions before 192
// write a sampled animation's sequences, so those are filled too.
Animation withNodeDefaults(Animation a, const Node& node) {
  if (a.sampled && a.positionCurve.empty()) {
    // The node's position becomes a single curve key at time 0.
    a.positionCurve.push_back({node.position[0], node.position[1], node.position[2], 0.f});
  }
  if (a.sampled && a.scaleCurve.empty()) {
    a.scaleCurve.push_back({node.scale[0], node.scale[1], node.scale[2], 0.f});
  }
  if (a.positions.empty()) {
    // The node's own values fill empty sequences whether or not the animation is sampled.
    a.positions.push_back(node.position);
  }
  if (a.scales.empty()) {
    a.scales.push_back(node.scale);
  }
  if (a.rotations.empty()) {
    a.rotations.push_back(node.rotation);
  }
  return a;
}

// The animations as the file holds them: the list as it stands when raw or empty, else
// one per node in file order (see Scene::rawAnimations).
std::vector<Animation> writtenAnimations(const Scene& scene,
                                         const std::vector<const Node*>& order) {
  // Raw or empty lists come back unchanged, with no node matching and no defaults; checkAnimations
  // then requires a raw list to match the nodes one for one.
  if (scene.rawAnimations || scene.animations.empty()) {
    return scene.animations;
  }
  // A name maps to the first node holding it; check refuses duplicate node names separately.
  std::unordered_map<std::string, const Node*> nodes;
  nodes.reserve(order.size());
  for (const Node* n : order) {
    nodes.emplace(n->name, n);
  }
  std::unordered_map<std::string, const Animation*> own;
  for (const Animation& a : scene.animations) {
    if (nodes.find(a.node) == nodes.end()) {
      throw std::invalid_argument("animation of " + a.node + ", which is not a node");
    }
    // emplace fails on a second animation for one node, which is refused rather than silently
    // dropped.
    if (!own.emplace(a.node, &a).second) {
      throw std::invalid_argument("two animations of node " + a.node);
    }
  }
  std::vector<Animation> written;
  written.reserve(order.size());
  // Walks the nodes in file order, so the result always has one animation per node in that order.
  for (const Node* n : order) {
    const auto found = own.find(n->name);
    Animation still;
    still.node = n->name;
    // A node without its own animation gets an empty one named after it, which withNodeDefaults
    // turns into a single still key per channel.
    written.push_back(withNodeDefaults(found != own.end() ? *found->second : still, *n));
  }
  return written;
}

void writePrimitive(Out& out, int version, const Primitive& p) {
  // Vertex and index counts take 32 bits from version 190 and 16 bits before it.
  if (version >= 190) {
    out.i32(p.vertices);
    out.i32(int(p.indices.size()));
  } else {
    out.i16(p.vertices);
    out.i16(int(p.indices.size()));
  }
  // Each stream lands in the slot of its type; dimensionOf is called only so an unknown format
  // throws before anything is written for the streams.
  std::vector<const Stream*> streams(DATA_TYPE_COUNT, nullptr);
  for (const Stream& s : p.streams) {
    streams[size_t(dataTypeIndex(s.type))] = &s;
    dimensionOf(s.format);
  }
  // The byte counts the description's streams; checkVertexData refuses two streams of one type,
  // which would share a slot.
  out.u8(unsigned(p.streams.size()));
  for (const Stream* s : streams) {
    if (s) {
      out.str(s->type);
      out.str(s->format);
    }
  }
  out.i16(p.material);
  out.i16(p.type);
  // Scale-bias vectors exist only from version 190; earlier versions instead put a fixed 1 and
  // four zeros before each stream's values.
  if (version >= 190) {
    out.floats(p.positionScaleBias);
    out.floats(p.textureScaleBias);
  }
  for (const Stream* s : streams) {
    if (s) {
      if (version < 190) {
        out.f32(1.f);
        out.floats(Float4{0, 0, 0, 0});
      }
      // Stream values go out as raw floats in this machine's order, in slot order like the headers
      // above.
      out.native(s->values.data(), s->values.size() * sizeof(float));
    }
  }
  // Each index goes out as 16 bits in this machine's order.
  for (int index : p.indices) {
    const uint16_t value = uint16_t(index);
    out.native(&value, 2);
  }
  // A one-byte count, which checkPrimitive keeps under 256, then the bones' raw bytes.
  out.u8(unsigned(p.usedBones.size()));
  out.native(p.usedBones.data(), p.usedBones.size());
}

// The enumerator's value is the sort key that groups nodes by kind in fileOrder.
int kindOrder(Kind kind) {
  return int(kind);
}

// Maps each name to its position in file order; a repeated name keeps its first position.
std::unordered_map<std::string, int> indexByName(const std::vector<const Node*>& order) {
  std::unordered_map<std::string, int> index;
  index.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    index.emplace(order[i]->name, int(i));
  }
  return index;
}

// A raw parent index is passed through as stored; otherwise an empty parent name means a root,
// written as -1, and an unknown name throws.
int parentIndexOf(const Node& node, const std::unordered_map<std::string, int>& index) {
  if (node.rawParent) {
    return node.parentIndex;
  }
  if (node.parent.empty()) {
    return -1;
  }
  const auto found = index.find(node.parent);
  if (found == index.end()) {
    throw std::invalid_argument("node " + node.name + " has parent " + node.parent +
                                ", which is not a node");
  }
  return found->second;
}

// The transform is built from position, rotation and scale; the id field exists only from version
// 191.
void writeNodeRecord(Out& out, int version, const Node& node,
                     const std::unordered_map<std::string, int>& index) {
  out.str(node.name);
  out.floats(transformOf(node));
  out.i32(node.flags);
  if (version >= 191) {
    out.i32(node.id);
  }
  // The parent index counts positions in the whole file order, not within this node's section.
  out.i32(parentIndexOf(node, index));
}

void writeSection(Out& out, int version, const std::vector<const Node*>& order, Kind kind,
                  const std::unordered_map<std::string, int>& index) {
  // Filters the shared order, so nodes within a section keep their file order.
  std::vector<const Node*> nodes;
  for (const Node* n : order) {
    if (n->kind == kind) {
      nodes.push_back(n);
    }
  }
  out.i32(int(nodes.size()));
  for (const Node* n : nodes) {
    writeNodeRecord(out, version, *n, index);
    switch (kind) {
      case Kind::Mesh:
        // Primitive numbers, then bones as node number and matrix pairs.
        out.i32(int(n->primitives.size()));
        for (int p : n->primitives) {
          out.i32(p);
        }
        out.i32(int(n->bones.size()));
        for (const std::pair<int, Matrix>& bone : n->bones) {
          out.i32(bone.first);
          out.floats(bone.second);
        }
        break;
      case Kind::Camera:
        out.f32(n->front);
        out.f32(n->back);
        out.f32(n->fov);
        break;
      // Colour, then two zero floats with no field in the description, then attenuation, cones and
      // a one-byte light type.
      case Kind::Light:
        out.floats(n->colour);
        out.f32(0.f);
        out.f32(0.f);
        out.f32(n->attenStart);
        out.f32(n->attenEnd);
        out.f32(n->innerCone);
        out.f32(n->outerCone);
        out.u8(unsigned(n->lightType));
        break;
      case Kind::Dummy:
        out.floats(n->boxMin);
        out.floats(n->boxMax);
        break;
      case Kind::Lines:
        // Both counts come before the lines of six floats and then the path pairs.
        out.i32(int(n->lines.size()));
        out.i32(int(n->paths.size()));
        for (const std::array<float, 6>& line : n->lines) {
          out.floats(line);
        }
        for (const std::pair<int, int>& path : n->paths) {
          out.i32(path.first);
          out.i32(path.second);
        }
        break;
      case Kind::Plain:
        break;
    }
  }
}

void writeAnimations(Out& out, const Scene& scene, const std::vector<const Node*>& order) {
  // The same list checkAnimations checked, so what is written matches what was checked.
  const std::vector<Animation> animations = writtenAnimations(scene, order);
  out.i32(int(animations.size()));
  for (const Animation& a : animations) {
    out.str(a.node);
    writeAnimation(out, scene.version, a);
  }
}

}  // namespace

// The stable sort moves nodes of a lower kind value ahead, while two nodes of one kind keep their
// description order; indices, parent numbers and animation pairing all depend on this order.
std::vector<const Node*> fileOrder(const Scene& scene) {
  std::vector<const Node*> order;
  for (const Node& n : scene.nodes) {
    order.push_back(&n);
  }
  std::stable_sort(order.begin(), order.end(), [](const Node* a, const Node* b) {
    return kindOrder(a->kind) < kindOrder(b->kind);
  });
  return order;
}

// Builds the rotation matrix of the quaternion (x, y, z, w), scales each column by the node's
// scale, and puts the position in the fourth column of three rows of four. The quaternion is not
// normalised here. For rotation (0, 0, 0, 1), scale (2, 2, 2) and position (1, 2, 3), the rows are
// 2 0 0 1, 0 2 0 2, and 0 0 2 3.
Matrix transformOf(const Node& node) {
  const float x = node.rotation[0];
  const float y = node.rotation[1];
  const float z = node.rotation[2];
  const float w = node.rotation[3];
  const float r[3][3] = {
      {1.f - 2.f * (y * y + z * z), 2.f * (x * y - w * z), 2.f * (x * z + w * y)},
      {2.f * (x * y + w * z), 1.f - 2.f * (x * x + z * z), 2.f * (y * z - w * x)},
      {2.f * (x * z - w * y), 2.f * (y * z + w * x), 1.f - 2.f * (x * x + y * y)}};
  Matrix m;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      m[size_t(row * 4 + column)] = r[row][column] * node.scale[size_t(column)];
    }
    m[size_t(row * 4 + 3)] = node.position[size_t(row)];
  }
  return m;
}

// Joins the names with ", " for messages.
std::string gl1Shaders() {
  std::string names;
  for (const char* name : gr::GL1_SHADER_NAMES) {
    names += (names.empty() ? "" : ", ") + std::string(name);
  }
  return names;
}

// Checks only the version; the other rules are check's, and write assumes a description that
// passed them.
Bytes write(const Scene& scene) {
  if (!readableVersion(scene.version)) {
    throw std::invalid_argument(readableVersions());
  }
  const int version = scene.version;
  Out out;
  // The string literal's four characters, without its terminating zero.
  out.native("hgrf", 4);
  out.i16(version);
  // Header fields come and go with the version: the header value from 191, the platform from 180.
  if (version >= 191) {
    out.i32(scene.headerValue);
  }
  out.i16(scene.dataFlags);
  if (version >= 180) {
    out.i16(scene.platform);
  }
  out.u8(unsigned(scene.fogType));
  out.f32(scene.fogStart);
  out.f32(scene.fogEnd);
  out.floats(scene.fogColour);

  // Each section follows the next value of this counter, which starts at this constant and rises
  // by one per section.
  int id = 0x12345600;
  out.i32(id++);
  out.i32(int(scene.textures.size()));
  for (const Texture& t : scene.textures) {
    out.str(t.file);
    out.i32(t.type);
  }
  out.i32(int(scene.materials.size()));
  for (const Material& m : scene.materials) {
    out.str(m.name);
    out.str(m.shader);
    out.i32(m.flags);
    // Parameter counts take one byte each; check refuses 256 or more.
    out.u8(unsigned(m.textures.size()));
    for (const std::pair<std::string, int>& t : m.textures) {
      out.str(t.first);
      out.i16(t.second);
    }
    out.u8(unsigned(m.vectors.size()));
    for (const std::pair<std::string, Float4>& v : m.vectors) {
      out.str(v.first);
      out.floats(v.second);
    }
    out.u8(unsigned(m.floats.size()));
    for (const std::pair<std::string, float>& f : m.floats) {
      out.str(f.first);
      out.f32(f.second);
    }
  }
  out.i32(id++);
  out.i32(int(scene.primitives.size()));
  for (const Primitive& p : scene.primitives) {
    writePrimitive(out, version, p);
  }
  // Computed once, so every node section and the animations share one order and one name index.
  const std::vector<const Node*> order = fileOrder(scene);
  const std::unordered_map<std::string, int> index = indexByName(order);
  for (Kind kind : {Kind::Mesh, Kind::Camera, Kind::Light, Kind::Dummy, Kind::Lines, Kind::Plain}) {
    out.i32(id++);
    writeSection(out, version, order, kind, index);
  }
  out.i32(id++);
  writeAnimations(out, scene, order);
  out.i32(id++);
  out.i32(int(scene.properties.size()));
  for (const std::pair<std::string, std::string>& p : scene.properties) {
    out.str(p.first);
    out.str(p.second);
  }
  // Hands over the accumulated bytes without a copy.
  return std::move(out.bytes);
}

namespace {

// Every refusal in the checks throws the same exception type as the writer's own throws.
[[noreturn]] void refuse(const std::string& message) {
  throw std::invalid_argument(message);
}

// Indexed by platform number, for messages only.
const char* const PLATFORM_NAMES[] = {"dx",    "egl", "psp", "sw",    "n3d",
                                      "gles2", "gl1", "gl2", "openvg"};
// Must equal the table's length; checkHeader takes the valid platforms to be 0 up to one less than
// this.
constexpr int PLATFORM_COUNT = 9;
const char* const LIGHT_TYPES = "1 directional, 2 omni or 3 spot";

// The fixed-function back end finds a material's shader by the base name of its file.
void checkGl1Shader(const Material& m) {
  // The text after the last '/', or all of it when there is none, then without its last extension:
  // "shaders/plain.fx" gives "plain".
  std::string base = m.shader.substr(m.shader.find_last_of('/') + 1);
  base = base.substr(0, base.find_last_of('.'));
  for (const char* name : gr::GL1_SHADER_NAMES) {
    if (base == name) {
      return;
    }
  }
  refuse("material " + m.name + ": the fixed-function back end (platform gl1) has no shader " +
         base + "; it draws with " + gl1Shaders());
}

// Bounds each string to what str's 16-bit length and the stream's limit allow.
void checkString(const std::string& s) {
  if (s.size() > size_t(io::DataOutputStream::MAX_UTF_LENGTH)) {
    refuse("a name or text of " + std::to_string(s.size()) + " bytes: scene files hold at most " +
           std::to_string(io::DataOutputStream::MAX_UTF_LENGTH));
  }
}

// The loader reads texture and shader names below their folders and refuses one that
// would leave them.
void checkFileName(const char* what, const std::string& name) {
  checkString(name);
  // The name is copied into the library's string type for the root test.
  lang::String whole;
  whole.assign(name.data(), int(name.size()));
  if (!io::isNameInsideRoot(whole)) {
    refuse(std::string(what) + " " + name + ": the name must stay inside its folder (no ../, " +
           "no absolute name, no drive)");
  }
}

void checkHeader(const Scene& scene) {
  if (!readableVersion(scene.version)) {
    refuse(readableVersions());
  }
  // Also guards the lookup into the platform names below.
  if (scene.platform < 0 || scene.platform >= PLATFORM_COUNT) {
    refuse("platform " + std::to_string(scene.platform) + " is not one of 0..8 (" +
           std::to_string(PLATFORM_GL1) + " gl1, " + std::to_string(PLATFORM_GL2) + " gl2)");
  }
  // The loader refuses a file made for another renderer than its own.
  if (scene.version < 180 && scene.platform != 0) {
    refuse("version " + std::to_string(scene.version) +
           " has no platform field, so its files load only on platform 0 (dx), not on " +
           PLATFORM_NAMES[scene.platform] + ": write version 180 or later");
  }
}

// The name of the first mesh that draws primitive k, for messages about it.
std::string userOfPrimitive(const Scene& scene, size_t k) {
  // Searches in description order, so the first mesh there is named; a primitive no mesh draws
  // gets no prefix.
  for (const Node& n : scene.nodes) {
    if (n.kind == Kind::Mesh &&
        std::find(n.primitives.begin(), n.primitives.end(), int(k)) != n.primitives.end()) {
      return "mesh " + n.name + ": ";
    }
  }
  return "";
}

// The start of the refusal of primitive k for its index count; the caller says why it
// was not split.
std::string overIndexLimit(const Scene& scene, size_t k) {
  return userOfPrimitive(scene, k) + "primitive " + std::to_string(k) + " holds " +
         std::to_string(scene.primitives[k].indices.size()) + " indices, more than the " +
         std::to_string(gr::Primitive::MAX_INDICES) + " one primitive can hold";
}

// The streams and indices of a primitive, of any size.
void checkVertexData(const std::string& what, const Primitive& p) {
  // The set catches a second stream of one type; dataTypeIndex throws for an unknown one first.
  std::set<int> types;
  for (const Stream& s : p.streams) {
    if (!types.insert(dataTypeIndex(s.type)).second) {
      refuse(what + ": two " + s.type + " streams");
    }
    // Each stream needs vertices times dimension floats: 4 vertices of V3_32 need 12.
    if (s.values.size() != size_t(p.vertices) * size_t(dimensionOf(s.format))) {
      refuse(what + ": stream " + s.type + " does not hold one value per vertex and component");
    }
    if (!finite(s.values)) {
      refuse(what + ": stream " + s.type + " holds a value that is not finite");
    }
  }
  // Indices must fall in 0..vertices - 1; partOf relies on this to index its table.
  for (int i : p.indices) {
    if (i < 0 || i >= p.vertices) {
      refuse(what + ": index " + std::to_string(i) + " out of range");
    }
  }
}

void checkPrimitive(const Scene& scene, size_t k, const Primitive& p) {
  const std::string what = "primitive " + std::to_string(k);
  // Checked before anything else, with a hint that splitting handles larger primitives.
  if (p.indices.size() > size_t(gr::Primitive::MAX_INDICES)) {
    refuse(overIndexLimit(scene, k) + " (the description's reader splits larger ones)");
  }
  if (p.vertices < 0 || p.vertices > SceneInputStream::MAX_VERTICES) {
    refuse(what + ": vertex count outside 0.." + std::to_string(SceneInputStream::MAX_VERTICES));
  }
  // The material index travels in 16 bits.
  if (p.material < 0 || size_t(p.material) >= scene.materials.size() || p.material > 32767) {
    refuse(what + ": no such material");
  }
  // The primitive type must fall in 0..6.
  if (p.type < 0 || p.type > 6) {
    refuse(what + ": primitive type outside 0..6");
  }
  checkVertexData(what, p);
  if (!finite(p.positionScaleBias) || !finite(p.textureScaleBias)) {
    refuse(what + ": a scale-bias that is not finite");
  }
  // The count travels in one byte.
  if (p.usedBones.size() >= 256) {
    refuse(what + ": more than 255 used bones");
  }
}

// Indices per point, line or triangle of a list; 0 for strips and fans, whose elements
// share indices with their neighbours.
size_t indicesPerElement(int type) {
  // Type 0 gives 1, 1 gives 2, 3 gives 3; every other type gives 0 and so cannot be split.
  return type == 0 ? 1 : type == 1 ? 2 : type == 3 ? 3 : 0;
}

// Indices first to first + count of the primitive, with only the vertices they use.
// renumbered holds -1 for each of the primitive's vertices and is left so: the part resets
// the entries it used, so the parts of one primitive share one table and the split costs
// time linear in the primitive's size, not in its vertices times its parts.
Primitive partOf(const Primitive& p, size_t first, size_t count, std::vector<int>& renumbered) {
  // Copies the shared fields, then renumbers the vertices in order of first use: indices 7, 3, 7,
  // 9 become 0, 1, 0, 2 with used vertices 7, 3, 9, and each stream copies the rows of those
  // vertices in that order.
  Primitive part;
  part.material = p.material;
  part.type = p.type;
  part.usedBones = p.usedBones;
  part.positionScaleBias = p.positionScaleBias;
  part.textureScaleBias = p.textureScaleBias;
  std::vector<size_t> used;
  for (size_t i = first; i < first + count; ++i) {
    int& vertex = renumbered[size_t(p.indices[i])];
    if (vertex < 0) {
      vertex = int(used.size());
      used.push_back(size_t(p.indices[i]));
    }
    part.indices.push_back(vertex);
  }
  // Resetting only the used entries leaves the table all -1 for the next part.
  for (size_t v : used) {
    renumbered[v] = -1;
  }
  part.vertices = int(used.size());
  for (const Stream& s : p.streams) {
    const size_t dimension = size_t(dimensionOf(s.format));
    Stream copy{s.type, s.format, {}};
    copy.values.reserve(used.size() * dimension);
    for (size_t v : used) {
      const auto start = s.values.begin() + std::ptrdiff_t(v * dimension);
      copy.values.insert(copy.values.end(), start, start + std::ptrdiff_t(dimension));
    }
    part.streams.push_back(std::move(copy));
  }
  return part;
}

// A node whose transform has a non-finite element is refused, whatever its kind.
void checkNode(const Scene& scene, const Node& n) {
  checkString(n.name);
  // Built only for a message: a scene may have many nodes.
  const auto what = [&n] { return "node " + n.name; };
  if (!finite(transformOf(n))) {
    refuse(what() + ": its position, rotation and scale make a transform that is not finite");
  }
  if (n.kind == Kind::Mesh) {
    for (int p : n.primitives) {
      // Primitive numbers count the scene's primitives after any split.
      if (p < 0 || size_t(p) >= scene.primitives.size()) {
        refuse(what() + ": no such primitive");
      }
    }
    for (const std::pair<int, Matrix>& bone : n.bones) {
      // Bone numbers are bounded by the node count.
      if (bone.first < 0 || size_t(bone.first) >= scene.nodes.size()) {
        refuse(what() + ": no such bone");
      }
    }
  } else if (n.kind == Kind::Camera) {
    // Written so that a value that is not a number fails too.
    if (!(n.front >= SceneOutputStream::MIN_FRONT && n.front <= n.back &&
          n.back <= SceneOutputStream::MAX_BACK)) {
      refuse(what() + ": front/back planes outside 1e-4 <= front <= back <= 1e9");
    }
    if (!(n.fov >= SceneOutputStream::MIN_FOV && n.fov <= SceneOutputStream::MAX_FOV)) {
      refuse(what() + ": horizontal field of view outside 1.5 to 179 degrees");
    }
  } else if (n.kind == Kind::Light) {
    // The light type must be 1, 2 or 3.
    if (n.lightType < 1 || n.lightType > 3) {
      refuse(what() + ": light type " + std::to_string(n.lightType) + " is not " + LIGHT_TYPES);
    }
    if (!finite(n.colour)) {
      refuse(what() + ": a light colour that is not finite");
    }
    // Only NaN is refused; an infinite attenuation passes.
    if (std::isnan(n.attenStart) || std::isnan(n.attenEnd)) {
      refuse(what() + ": an attenuation that is not a number");
    }
    // Written as inclusive ranges, so a NaN cone fails too.
    if (!(n.innerCone >= 0.f && n.innerCone <= SceneOutputStream::MAX_CONE && n.outerCone >= 0.f &&
          n.outerCone <= SceneOutputStream::MAX_CONE)) {
      refuse(what() + ": cone angle outside 0..pi");
    }
  } else if (n.kind == Kind::Lines) {
    // Refuses more lines than the limit, or more paths than lines.
    if (n.lines.size() > size_t(SceneOutputStream::MAX_LINES) || n.paths.size() > n.lines.size()) {
      refuse(what() + ": more than " + std::to_string(SceneOutputStream::MAX_LINES) +
             " lines or more paths than lines");
    }
  }
}

// Marks each node's ancestor chain once (1 while it is walked, 2 once it is known to end
// at the scene), so a deep chain costs no more than its length.
void checkAncestors(const std::vector<const Node*>& order, const std::vector<int>& parents) {
  // Walks up from each node marking 1 until a root (any negative parent), a node already known
  // (2), or one marked in this walk (1), which means a cycle. Parents 1, 0 mark both nodes and
  // meet node 0 again, so node 0 is refused; parents -1, 0, 1 end each walk at a root or a node
  // already marked 2. Needs every parent below the node count, which check ensures first.
  std::vector<char> state(order.size(), 0);
  for (size_t i = 0; i < order.size(); ++i) {
    int k = int(i);
    while (k >= 0 && state[size_t(k)] == 0) {
      state[size_t(k)] = 1;
      k = parents[size_t(k)];
    }
    if (k >= 0 && state[size_t(k)] == 1) {
      refuse("node " + order[size_t(k)]->name + " is its own ancestor");
    }
    // Retraces the same chain and marks it 2, stopping at the node where the walk ended.
    for (k = int(i); k >= 0 && state[size_t(k)] == 1; k = parents[size_t(k)]) {
      state[size_t(k)] = 2;
    }
  }
}

void checkKeys(const Animation& a, const char* channel, int rate, size_t keys) {
  // A rate of 0 allows at most one key; none is also accepted.
  if (rate == 0 && keys > 1) {
    refuse("animation of " + a.node + ": key rate 0 with several " + channel + " keys");
  }
}

template <size_t N>
void checkQuantised(const Animation& a, const char* channel,
                    const std::vector<std::array<float, N>>& keys) {
  if (!decodesFinite(keys)) {
    refuse("animation of " + a.node + ": the " + channel +
           " keys span a range too wide for a float, which the loader cannot decode");
  }
}

// Checks one animation as it will be written, defaults included.
void checkAnimation(const Animation& a, int version) {
  checkString(a.node);
  // Built only for a message: a scene may have many animations.
  const auto what = [&a] { return "animation of " + a.node; };
  if (a.endBehaviour < 0 || a.endBehaviour > 3) {
    refuse(what() + ": end behaviour outside 0..3");
  }
  // Each rate goes out as one byte.
  for (int rate : {a.positionRate, a.rotationRate, a.scaleRate}) {
    if (rate < 0 || rate > 255) {
      refuse(what() + ": key rate outside 0..255");
    }
  }
  // Checks every channel, even those the chosen form does not write.
  if (!finite(a.positions) || !finite(a.rotations) || !finite(a.scales) ||
      !finite(a.positionCurve) || !finite(a.scaleCurve)) {
    refuse(what() + ": a key that is not finite");
  }
  // Rotations go out in both forms, so they are checked before the branch.
  checkKeys(a, "rotation", a.rotationRate, a.rotations.size());
  if (version >= 192) {
    checkQuantised(a, "rotation", a.rotations);
  }
  if (version >= 192 && a.sampled) {
    // A curve without scale keys stands for unit scale.
    if (a.positionCurve.empty() || a.rotations.empty()) {
      refuse(what() + ": a sampled animation needs position and rotation keys");
    }
    // The end time is written only from version 193, so it is checked only there.
    if (version >= 193 && !(std::isfinite(a.endTime) && a.endTime >= 0.f)) {
      refuse(what() + ": end time");
    }
    for (const std::vector<Float4>* curve : {&a.positionCurve, &a.scaleCurve}) {
      for (size_t i = 1; i < curve->size(); ++i) {
        // Curve time is the fourth component; the negated comparison also refuses a NaN time.
        if (!((*curve)[i][3] >= (*curve)[i - 1][3])) {
          refuse(what() + ": curve keys out of time order");
        }
      }
      checkQuantised(a, curve == &a.positionCurve ? "position" : "scale", *curve);
    }
    // The sampled form writes no position or scale sequences, so their checks are skipped.
    return;
  }
  checkKeys(a, "position", a.positionRate, a.positions.size());
  checkKeys(a, "scale", a.scaleRate, a.scales.size());
  if (version >= 192) {
    checkQuantised(a, "position", a.positions);
    checkQuantised(a, "scale", a.scales);
  }
}

void checkAnimations(const Scene& scene, const std::vector<const Node*>& order) {
  // Builds the same list write will, so any refusal in writtenAnimations surfaces here too.
  const std::vector<Animation> animations = writtenAnimations(scene, order);
  // The loader pairs the animations with the nodes in file order.
  if (!order.empty() && !animations.empty()) {
    // Lists built per node always match; the count and name checks matter for raw lists.
    if (animations.size() != order.size()) {
      refuse(std::to_string(animations.size()) + " animations for " + std::to_string(order.size()) +
             " nodes");
    }
    for (size_t i = 0; i < order.size(); ++i) {
      if (animations[i].node != order[i]->name) {
        refuse("animation " + std::to_string(i) + " is of " + animations[i].node +
               ", not of node " + order[i]->name);
      }
    }
  }
  for (const Animation& a : animations) {
    checkAnimation(a, scene.version);
  }
}

}  // namespace

void splitLargePrimitives(Scene& scene) {
  // The split first checks every oversized primitive and refuses before changing anything, so a
  // refused scene is left as it was.
  const size_t limit = size_t(gr::Primitive::MAX_INDICES);
  bool large = false;
  for (size_t k = 0; k < scene.primitives.size(); ++k) {
    const Primitive& p = scene.primitives[k];
    if (p.indices.size() <= limit) {
      continue;
    }
    large = true;
    // Strips and fans share indices across elements and cannot be cut at arbitrary points.
    if (indicesPerElement(p.type) == 0) {
      refuse(overIndexLimit(scene, k) + ", and only point, line and triangle lists split");
    }
    checkVertexData("primitive " + std::to_string(k), p);
  }
  // Without oversized primitives the scene, and its primitive numbers, stay as they are.
  if (!large) {
    return;
  }
  std::vector<Primitive> primitives;
  // Per primitive of the description, its first part and its number of parts.
  std::vector<std::pair<int, int>> parts;
  for (Primitive& p : scene.primitives) {
    const int first = int(primitives.size());
    if (p.indices.size() <= limit) {
      primitives.push_back(std::move(p));
    } else {
      // The limit rounded down to whole elements: with a limit of 10, a triangle list steps by 9.
      // The last part takes whatever remains.
      const size_t step = limit / indicesPerElement(p.type) * indicesPerElement(p.type);
      // One table serves all parts of this primitive; partOf leaves it all -1 after each part.
      std::vector<int> renumbered(size_t(p.vertices), -1);
      for (size_t start = 0; start < p.indices.size(); start += step) {
        primitives.push_back(
            partOf(p, start, std::min(step, p.indices.size() - start), renumbered));
      }
    }
    // Recorded for every primitive, split or not, so a description number maps to its first part
    // and part count.
    parts.emplace_back(first, int(primitives.size()) - first);
  }
  // A number past the primitives stays past them, for check to refuse.
  const int added = int(primitives.size() - scene.primitives.size());
  for (Node& n : scene.nodes) {
    std::vector<int> renumbered;
    for (int k : n.primitives) {
      if (k < 0 || size_t(k) >= parts.size()) {
        // Negative numbers stay as they are; with added 3, a reference to 5 becomes 8, still past
        // the 6 primitives.
        renumbered.push_back(k < 0 ? k : k + added);
        continue;
      }
      // A reference to a split primitive becomes references to all its parts, in order.
      for (int i = 0; i < parts[size_t(k)].second; ++i) {
        renumbered.push_back(parts[size_t(k)].first + i);
      }
    }
    n.primitives = std::move(renumbered);
  }
  scene.primitives = std::move(primitives);
}

void check(const Scene& scene) {
  // The header is checked first, which also bounds the platform used below.
  checkHeader(scene);
  if (scene.fogType < 0 || scene.fogType > 255) {
    refuse("fog type outside 0..255");
  }
  for (const Texture& t : scene.textures) {
    checkFileName("texture", t.file);
    // The texture type must be 0 or 1.
    if (t.type != 0 && t.type != 1) {
      refuse("texture " + t.file + ": type is 0 or 1");
    }
  }
  for (const Material& m : scene.materials) {
    checkString(m.name);
    checkFileName("shader", m.shader);
    if (scene.platform == PLATFORM_GL1) {
      checkGl1Shader(m);
    }
    if (m.textures.size() >= 256 || m.vectors.size() >= 256 || m.floats.size() >= 256) {
      refuse("material " + m.name + ": more than 255 parameters of a kind");
    }
    for (const std::pair<std::string, int>& t : m.textures) {
      checkString(t.first);
      // The texture index travels in 16 bits.
      if (t.second < 0 || size_t(t.second) >= scene.textures.size() || t.second > 32767) {
        refuse("material " + m.name + ": no such texture");
      }
    }
    for (const std::pair<std::string, Float4>& v : m.vectors) {
      checkString(v.first);
    }
    for (const std::pair<std::string, float>& f : m.floats) {
      checkString(f.first);
    }
  }
  // Primitives are checked before nodes, whose primitive numbers are bounded by the list checked
  // here.
  for (size_t k = 0; k < scene.primitives.size(); ++k) {
    checkPrimitive(scene, k, scene.primitives[k]);
  }
  const std::vector<const Node*> order = fileOrder(scene);
  std::unordered_map<std::string, int> index;
  index.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    // Unlike indexByName, this refuses a repeated name, since two nodes of one name would share
    // one index entry.
    if (!index.emplace(order[i]->name, int(i)).second) {
      refuse("two nodes named " + order[i]->name);
    }
  }
  std::vector<int> parents;
  parents.reserve(order.size());
  for (const Node* n : order) {
    checkNode(scene, *n);
    parents.push_back(parentIndexOf(*n, index));
    // Only too large a parent is refused here; a negative raw parent counts as a root in
    // checkAncestors.
    if (parents.back() >= int(order.size())) {
      refuse("node " + n->name + ": no such parent");
    }
  }
  // Runs after every parent is known to be below the node count.
  checkAncestors(order, parents);
  checkAnimations(scene, order);
  // The loader's limit on user properties bounds the list.
  if (scene.properties.size() > size_t(SceneInputStream::MAX_USER_PROPERTIES)) {
    refuse("more than " + std::to_string(SceneInputStream::MAX_USER_PROPERTIES) +
           " user properties");
  }
  for (const std::pair<std::string, std::string>& p : scene.properties) {
    checkString(p.first);
    checkString(p.second);
  }
}

}  // namespace scenewriter
