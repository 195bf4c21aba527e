#include "tools/scenewriter/SceneWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

namespace scenewriter {

namespace {

const char* const DATA_TYPES[] = {"DT_POSITION", "DT_POSITIONT", "DT_BONEWEIGHTS", "DT_BONEINDICES",
                                  "DT_NORMAL",   "DT_DIFFUSE",   "DT_SPECULAR",    "DT_TEX0",
                                  "DT_TEX1",     "DT_TEX2",      "DT_TEX3",        "DT_TANGENT"};
constexpr int DATA_TYPE_COUNT = 12;

// Big-endian fields, as the engine's data streams read them.
class Out {
 public:
  void u8(unsigned v) { bytes.push_back(uint8_t(v)); }
  void i16(int v) {
    u8(unsigned(v) >> 8);
    u8(unsigned(v));
  }
  void i32(int v) {
    i16(int(unsigned(v) >> 16));
    i16(v);
  }
  void f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    i32(int(bits));
  }
  void str(const std::string& s) {
    i16(int(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  // Bulk data keeps this machine's memory layout, as the format has it.
  void native(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
  template <size_t N>
  void floats(const std::array<float, N>& v) {
    for (float f : v) {
      f32(f);
    }
  }
  Bytes bytes;
};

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

int dataTypeIndex(const std::string& type) {
  for (int i = 0; i < DATA_TYPE_COUNT; ++i) {
    if (type == DATA_TYPES[i]) {
      return i;
    }
  }
  throw std::invalid_argument("unknown vertex data type " + type);
}

void writeQuantised(Out& out, const std::vector<float>& values, int dimension) {
  const size_t count = values.size() / size_t(dimension);
  if (count <= 2) {
    for (float v : values) {
      out.f32(v);
    }
    return;
  }
  std::vector<float> low(size_t(dimension), std::numeric_limits<float>::max());
  std::vector<float> high(size_t(dimension), -std::numeric_limits<float>::max());
  for (size_t i = 0; i < values.size(); ++i) {
    low[i % size_t(dimension)] = std::min(low[i % size_t(dimension)], values[i]);
    high[i % size_t(dimension)] = std::max(high[i % size_t(dimension)], values[i]);
  }
  for (int j = 0; j < dimension; ++j) {
    if (high[size_t(j)] - low[size_t(j)] < 1e-10f) {
      high[size_t(j)] = low[size_t(j)] + 1e-10f;
    }
  }
  for (float v : low) {
    out.f32(v);
  }
  for (float v : high) {
    out.f32(v);
  }
  for (size_t i = 0; i < values.size(); ++i) {
    const size_t j = i % size_t(dimension);
    const float q = (values[i] - low[j]) / (high[j] - low[j]) * 65535.f;
    out.i16(q >= 65535.f ? 65535 : q > 0.f ? int(q) : 0);
  }
}

template <size_t N>
std::vector<float> flatten(const std::vector<std::array<float, N>>& keys) {
  std::vector<float> values;
  for (const std::array<float, N>& key : keys) {
    values.insert(values.end(), key.begin(), key.end());
  }
  return values;
}

template <size_t N>
void writeSequence(Out& out, int version, const std::vector<std::array<float, N>>& keys) {
  out.i32(int(keys.size()));
  if (version >= 192) {
    out.i32(int(N));
    writeQuantised(out, flatten(keys), int(N));
    return;
  }
  out.str(N == 4 ? "V4_32" : "V3_32");
  out.f32(1.f);
  out.floats(Float4{0, 0, 0, 0});
  for (const std::array<float, N>& key : keys) {
    out.native(key.data(), sizeof(float) * N);
  }
}

void writeCurve(Out& out, const std::vector<Float4>& keys) {
  out.i32(int(keys.size()));
  writeQuantised(out, flatten(keys), 4);
}

void writeAnimation(Out& out, int version, const Animation& a) {
  out.u8(unsigned(a.positionRate));
  out.u8(unsigned(a.rotationRate));
  out.u8(unsigned(a.scaleRate));
  out.u8(unsigned(a.endBehaviour));
  if (version >= 192) {
    out.u8(a.sampled ? 1 : 0);
  }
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

// A node without an animation of its own holds still at its transform.
Animation stillAnimation(const Node& node) {
  Animation a;
  a.node = node.name;
  a.positions.push_back(node.position);
  a.rotations.push_back(node.rotation);
  a.scales.push_back(node.scale);
  return a;
}

void writePrimitive(Out& out, int version, const Primitive& p) {
  if (version >= 190) {
    out.i32(p.vertices);
    out.i32(int(p.indices.size()));
  } else {
    out.i16(p.vertices);
    out.i16(int(p.indices.size()));
  }
  std::vector<const Stream*> streams(DATA_TYPE_COUNT, nullptr);
  for (const Stream& s : p.streams) {
    streams[size_t(dataTypeIndex(s.type))] = &s;
    dimensionOf(s.format);
  }
  out.u8(unsigned(p.streams.size()));
  for (const Stream* s : streams) {
    if (s) {
      out.str(s->type);
      out.str(s->format);
    }
  }
  out.i16(p.material);
  out.i16(p.type);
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
      out.native(s->values.data(), s->values.size() * sizeof(float));
    }
  }
  for (int index : p.indices) {
    const uint16_t value = uint16_t(index);
    out.native(&value, 2);
  }
  out.u8(unsigned(p.usedBones.size()));
  out.native(p.usedBones.data(), p.usedBones.size());
}

int kindOrder(Kind kind) {
  return int(kind);
}

std::map<std::string, int> indexByName(const std::vector<const Node*>& order) {
  std::map<std::string, int> index;
  for (size_t i = 0; i < order.size(); ++i) {
    index.emplace(order[i]->name, int(i));
  }
  return index;
}

int parentIndexOf(const Node& node, const std::map<std::string, int>& index) {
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

void writeNodeRecord(Out& out, int version, const Node& node,
                     const std::map<std::string, int>& index) {
  out.str(node.name);
  out.floats(transformOf(node));
  out.i32(node.flags);
  if (version >= 191) {
    out.i32(node.id);
  }
  out.i32(parentIndexOf(node, index));
}

void writeSection(Out& out, int version, const std::vector<const Node*>& order, Kind kind,
                  const std::map<std::string, int>& index) {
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
  if (scene.rawAnimations || scene.animations.empty()) {
    out.i32(int(scene.animations.size()));
    for (const Animation& a : scene.animations) {
      out.str(a.node);
      writeAnimation(out, scene.version, a);
    }
    return;
  }
  for (const Animation& a : scene.animations) {
    if (!std::any_of(order.begin(), order.end(),
                     [&a](const Node* n) { return n->name == a.node; })) {
      throw std::invalid_argument("animation of " + a.node + ", which is not a node");
    }
  }
  out.i32(int(order.size()));
  for (const Node* n : order) {
    const auto own = std::find_if(scene.animations.begin(), scene.animations.end(),
                                  [n](const Animation& a) { return a.node == n->name; });
    out.str(n->name);
    writeAnimation(out, scene.version, own != scene.animations.end() ? *own : stillAnimation(*n));
  }
}

}  // namespace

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

Bytes write(const Scene& scene) {
  if (scene.version < 170 || scene.version > 193) {
    throw std::invalid_argument("versions 170 to 193 only");
  }
  const int version = scene.version;
  Out out;
  out.native("hgrf", 4);
  out.i16(version);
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
  const std::vector<const Node*> order = fileOrder(scene);
  const std::map<std::string, int> index = indexByName(order);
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
  return std::move(out.bytes);
}

namespace {

void require(bool condition, const std::string& message) {
  if (!condition) {
    throw std::invalid_argument(message);
  }
}

void checkString(const std::string& s) {
  require(s.size() < 32768, "a name or text of " + std::to_string(s.size()) +
                                " bytes: scene files hold at most 32767");
}

bool finite(const std::vector<float>& values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

void checkPrimitive(const Scene& scene, size_t k, const Primitive& p) {
  const std::string what = "primitive " + std::to_string(k);
  require(p.vertices >= 0 && p.vertices <= 65535, what + ": vertex count outside 0..65535");
  require(p.material >= 0 && size_t(p.material) < scene.materials.size(),
          what + ": no such material");
  require(p.type >= 0 && p.type <= 6, what + ": primitive type outside 0..6");
  for (const Stream& s : p.streams) {
    require(s.values.size() == size_t(p.vertices) * size_t(dimensionOf(s.format)),
            what + ": stream " + s.type + " does not hold one value per vertex and component");
    require(finite(s.values), what + ": stream " + s.type + " holds a value that is not finite");
  }
  for (int i : p.indices) {
    require(i >= 0 && i < p.vertices, what + ": index " + std::to_string(i) + " out of range");
  }
  require(p.usedBones.size() < 256, what + ": more than 255 used bones");
}

void checkNode(const Scene& scene, const Node& n) {
  checkString(n.name);
  const std::string what = "node " + n.name;
  if (n.kind == Kind::Mesh) {
    for (int p : n.primitives) {
      require(p >= 0 && size_t(p) < scene.primitives.size(), what + ": no such primitive");
    }
    for (const std::pair<int, Matrix>& bone : n.bones) {
      require(bone.first >= 0 && size_t(bone.first) < scene.nodes.size(), what + ": no such bone");
    }
  } else if (n.kind == Kind::Camera) {
    require(n.front >= 1e-4f && n.front <= n.back && n.back <= 1e9f,
            what + ": front/back planes outside 1e-4 <= front <= back <= 1e9");
    require(n.fov >= 0.02617994f && n.fov <= 3.1241393f,
            what + ": horizontal field of view outside 1.5 to 179 degrees");
  } else if (n.kind == Kind::Light) {
    require(n.lightType >= 1 && n.lightType <= 3, what + ": light type outside 1..3");
    require(n.innerCone >= 0.f && n.innerCone <= 3.1415927f && n.outerCone >= 0.f &&
                n.outerCone <= 3.1415927f,
            what + ": cone angle outside 0..pi");
  } else if (n.kind == Kind::Lines) {
    require(n.lines.size() <= 100000 && n.paths.size() <= n.lines.size(),
            what + ": more than 100000 lines or more paths than lines");
  }
}

void checkAnimation(const Animation& a) {
  const std::string what = "animation of " + a.node;
  require(a.endBehaviour >= 0 && a.endBehaviour <= 3, what + ": end behaviour outside 0..3");
  const int rates[3] = {a.positionRate, a.rotationRate, a.scaleRate};
  for (int rate : rates) {
    require(rate >= 0 && rate <= 255, what + ": key rate outside 0..255");
  }
  const size_t keys[3] = {a.positions.size(), a.rotations.size(), a.scales.size()};
  for (int i = 0; i < 3; ++i) {
    require(rates[i] > 0 || keys[i] <= 1, what + ": key rate 0 with several keys");
  }
  require(finite(flatten(a.positions)) && finite(flatten(a.rotations)) &&
              finite(flatten(a.scales)) && finite(flatten(a.positionCurve)) &&
              finite(flatten(a.scaleCurve)),
          what + ": a key that is not finite");
  if (a.sampled) {
    require(!a.positionCurve.empty() && !a.rotations.empty() && !a.scaleCurve.empty(),
            what + ": a sampled animation needs position, rotation and scale keys");
    require(std::isfinite(a.endTime) && a.endTime >= 0.f, what + ": end time");
    for (const std::vector<Float4>* curve : {&a.positionCurve, &a.scaleCurve}) {
      for (size_t i = 1; i < curve->size(); ++i) {
        require((*curve)[i][3] >= (*curve)[i - 1][3], what + ": curve keys out of time order");
      }
    }
  }
}

}  // namespace

void check(const Scene& scene) {
  require(scene.version >= 170 && scene.version <= 193, "versions 170 to 193 only");
  for (const Texture& t : scene.textures) {
    checkString(t.file);
    require(t.type == 0 || t.type == 1, "texture " + t.file + ": type is 0 or 1");
  }
  for (const Material& m : scene.materials) {
    checkString(m.name);
    checkString(m.shader);
    require(m.textures.size() < 256 && m.vectors.size() < 256 && m.floats.size() < 256,
            "material " + m.name + ": more than 255 parameters of a kind");
    for (const std::pair<std::string, int>& t : m.textures) {
      require(t.second >= 0 && size_t(t.second) < scene.textures.size(),
              "material " + m.name + ": no such texture");
    }
  }
  for (size_t k = 0; k < scene.primitives.size(); ++k) {
    checkPrimitive(scene, k, scene.primitives[k]);
  }
  const std::vector<const Node*> order = fileOrder(scene);
  const std::map<std::string, int> index = indexByName(order);
  require(index.size() == order.size(), "two nodes of the same name");
  std::vector<int> parents;
  for (const Node* n : order) {
    checkNode(scene, *n);
    parents.push_back(parentIndexOf(*n, index));
    require(parents.back() < int(order.size()), "node " + n->name + ": no such parent");
  }
  for (size_t i = 0; i < order.size(); ++i) {
    int k = parents[i];
    for (size_t steps = 0; k >= 0; ++steps, k = parents[size_t(k)]) {
      require(steps < order.size(), "node " + order[i]->name + " is its own ancestor");
    }
  }
  for (const Animation& a : scene.animations) {
    checkString(a.node);
    checkAnimation(a);
  }
  require(scene.properties.size() <= 1000000, "more than 1000000 user properties");
  for (const std::pair<std::string, std::string>& p : scene.properties) {
    checkString(p.first);
    checkString(p.second);
  }
}

}  // namespace scenewriter
