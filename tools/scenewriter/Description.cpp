// The text description of vx-scenewriter and the Wavefront OBJ meshes it names.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <tuple>

#include "tools/scenewriter/SceneWriter.h"

namespace scenewriter {

namespace {

// Converts the degrees written in a description to radians: 90 becomes about 1.5708.
constexpr float DEGREES = 3.14159265f / 180.f;

float toFloat(const std::string& field) {
  size_t used = 0;
  float value = 0.f;
  try {
    value = std::stof(field, &used);
  } catch (const std::exception&) {
    // stof throws when there are no digits or the value is out of range. Both cases fall into the
    // same "not a number" message below.
    used = 0;
  }
  // The whole field must convert: "2.5" passes, while "2.5m" and "" are rejected.
  if (used == 0 || used != field.size()) {
    throw std::invalid_argument("not a number: " + field);
  }
  return value;
}

int toInt(const std::string& field) {
  size_t used = 0;
  long value = 0;
  try {
    // Base 10 only, so "0x10" stops after "0" and fails the used check below.
    value = std::stol(field, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  // long may be wider than int, so the range is checked before the narrowing cast.
  if (used == 0 || used != field.size() || value < -2147483647L - 1 || value > 2147483647L) {
    throw std::invalid_argument("not an integer: " + field);
  }
  return int(value);
}

// A keyword from a table, or a number; what names the kind of keyword for the message.
int toChoice(const std::string& field, const std::map<std::string, int>& names, const char* what) {
  // Table names are tried first. Any integer is then accepted as is, so values without a name can
  // still be written.
  const auto found = names.find(field);
  if (found != names.end()) {
    return found->second;
  }
  try {
    return toInt(field);
  } catch (const std::invalid_argument&) {
    // The message lists names in the map's sorted order, e.g. "one of gl1, gl2, or a number".
    std::string known;
    for (const std::pair<const std::string, int>& name : names) {
      known += (known.empty() ? "" : ", ") + name.first;
    }
    throw std::invalid_argument("unknown " + std::string(what) + " " + field + " (one of " + known +
                                ", or a number)");
  }
}

// Reads one description or OBJ line field by field. word() throws once the line is exhausted, so a
// short record reports "a field is missing".
class Line {
 public:
  explicit Line(const std::string& text) : m_stream(text) {}
  std::string word() {
    std::string w;
    if (!(m_stream >> w)) {
      throw std::invalid_argument("a field is missing");
    }
    return w;
  }
  float number() { return toFloat(word()); }
  int integer() { return toInt(word()); }
  bool more() {
    // Skipping whitespace first means trailing blanks do not count as a field.
    m_stream >> std::ws;
    return !m_stream.eof();
  }
  template <size_t N>
  std::array<float, N> numbers() {
    std::array<float, N> v;
    for (float& f : v) {
      f = number();
    }
    return v;
  }
  // Returns the remainder with leading blanks removed and inner spaces kept.
  std::string rest() {
    m_stream >> std::ws;
    std::string text;
    std::getline(m_stream, text);
    return text;
  }
  // Run after each record so that surplus fields are reported rather than ignored.
  void end() {
    if (more()) {
      throw std::invalid_argument("too many fields");
    }
  }

 private:
  std::istringstream m_stream;
};

template <class T>
T& latest(std::vector<T>& items, const char* what) {
  // Records that amend an earlier item (param, stream, pkey and the like) need one to exist. The
  // reference stays valid only until the vector grows.
  if (items.empty()) {
    throw std::invalid_argument(std::string("no ") + what + " before this record");
  }
  return items.back();
}

Node& latestOfKind(Scene& scene, Kind kind, const char* what) {
  Node& node = latest(scene.nodes, what);
  // line and path attach only when the most recent node is a line set. Any other node added in
  // between makes them fail.
  if (node.kind != kind) {
    throw std::invalid_argument(std::string("the latest node is not a ") + what);
  }
  return node;
}

std::string readFile(const std::string& path) {
  std::error_code error;
  // The error_code overloads keep filesystem errors from throwing. exists() only picks which
  // message to give.
  if (!std::filesystem::is_regular_file(path, error)) {
    throw std::invalid_argument(std::filesystem::exists(path, error) ? "not a file"
                                                                     : "no such file");
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    throw std::invalid_argument("cannot be read");
  }
  return text;
}

Node& addNode(Scene& scene, Kind kind, Line& line) {
  Node node;
  node.kind = kind;
  node.name = line.word();
  node.parent = line.word();
  // "-" marks a node without a parent, stored as an empty name.
  if (node.parent == "-") {
    node.parent.clear();
  }
  scene.nodes.push_back(node);
  // Callers fill the remaining fields through this reference before the next node is added.
  return scene.nodes.back();
}

void readRecord(Scene& scene, const std::string& keyword, Line& line, const std::string& folder) {
  static const std::map<std::string, int> primitiveTypes = {
      {"points", 0}, {"lines", 1}, {"linestrip", 2}, {"triangles", 3}, {"strip", 4}, {"fan", 5}};
  static const std::map<std::string, int> platforms = {{"gl1", PLATFORM_GL1},
                                                       {"gl2", PLATFORM_GL2}};
  static const std::map<std::string, int> lightTypes = {
      {"directional", 1}, {"omni", 2}, {"spot", 3}};
  static const std::map<std::string, int> behaviours = {
      {"repeat", 0}, {"oscillate", 1}, {"reset", 2}, {"stop", 3}};

  if (keyword == "version") {
    scene.version = line.integer();
  } else if (keyword == "platform") {
    scene.platform = toChoice(line.word(), platforms, "platform");
  } else if (keyword == "fog") {
    scene.fogType = line.integer();
    scene.fogStart = line.number();
    scene.fogEnd = line.number();
    scene.fogColour = line.numbers<3>();
  } else if (keyword == "texture") {
    Texture t;
    t.file = line.word();
    // The optional second word must be "cube" and sets type 1. Without it the texture keeps its
    // default type.
    if (line.more()) {
      if (line.word() != "cube") {
        throw std::invalid_argument("a texture is plain or cube");
      }
      t.type = 1;
    }
    scene.textures.push_back(t);
  } else if (keyword == "material") {
    Material m;
    m.name = line.word();
    m.shader = line.word();
    // The flags field is optional and defaults to 0.
    m.flags = line.more() ? line.integer() : 0;
    scene.materials.push_back(m);
  } else if (keyword == "param") {
    Material& m = latest(scene.materials, "material");
    const std::string kind = line.word();
    const std::string name = line.word();
    if (kind == "texture") {
      m.textures.emplace_back(name, line.integer());
    } else if (kind == "vector") {
      m.vectors.emplace_back(name, line.numbers<4>());
    } else if (kind == "float") {
      m.floats.emplace_back(name, line.number());
    } else {
      throw std::invalid_argument("a parameter is texture, vector or float");
    }
  } else if (keyword == "primitive") {
    Primitive p;
    p.material = line.integer();
    p.type = toChoice(line.word(), primitiveTypes, "primitive type");
    scene.primitives.push_back(p);
  } else if (keyword == "stream") {
    Primitive& p = latest(scene.primitives, "primitive");
    Stream s;
    s.type = line.word();
    s.format = line.word();
    while (line.more()) {
      s.values.push_back(line.number());
    }
    // The dimension is the digit after a leading 'V': "V3_32" gives 3 and "V2_32" gives 2. Any
    // other format counts one value per vertex. For example, 12 values in V3 make 4 vertices,
    // while 10 values are rejected.
    const size_t dimension =
        s.format.size() > 1 && s.format[0] == 'V' ? size_t(s.format[1] - '0') : 1;
    if (dimension == 0 || s.values.size() % dimension != 0) {
      throw std::invalid_argument("a stream holds whole vertices");
    }
    const int vertices = int(s.values.size() / dimension);
    // The first stream sets the primitive's vertex count, and every later stream must match it.
    if (!p.streams.empty() && vertices != p.vertices) {
      throw std::invalid_argument("the streams of a primitive hold different vertex counts");
    }
    p.vertices = vertices;
    p.streams.push_back(s);
  } else if (keyword == "indices") {
    Primitive& p = latest(scene.primitives, "primitive");
    while (line.more()) {
      p.indices.push_back(line.integer());
    }
  } else if (keyword == "obj") {
    const std::string file = line.word();
    const int material = line.integer();
    // OBJ files are named relative to the description's folder. Their errors gain the file name
    // here, and readDescription adds the description's line number in front.
    const std::string path = folder.empty() ? file : folder + "/" + file;
    try {
      scene.primitives.push_back(readObj(readFile(path), material));
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument(file + ": " + e.what());
    }
  } else if (keyword == "mesh") {
    Node& n = addNode(scene, Kind::Mesh, line);
    while (line.more()) {
      n.primitives.push_back(line.integer());
    }
  } else if (keyword == "camera") {
    Node& n = addNode(scene, Kind::Camera, line);
    n.front = line.number();
    n.back = line.number();
    n.fov = line.number() * DEGREES;
  } else if (keyword == "light") {
    Node& n = addNode(scene, Kind::Light, line);
    n.lightType = toChoice(line.word(), lightTypes, "light type");
    n.colour = line.numbers<3>();
    // Any field after the colour commits the record to all four of attenStart, attenEnd, inner and
    // outer cone. A partial set throws "a field is missing".
    if (line.more()) {
      n.attenStart = line.number();
      n.attenEnd = line.number();
      n.innerCone = line.number() * DEGREES;
      n.outerCone = line.number() * DEGREES;
    }
  } else if (keyword == "dummy") {
    Node& n = addNode(scene, Kind::Dummy, line);
    n.boxMin = line.numbers<3>();
    n.boxMax = line.numbers<3>();
  } else if (keyword == "lines") {
    addNode(scene, Kind::Lines, line);
  } else if (keyword == "line") {
    latestOfKind(scene, Kind::Lines, "line set").lines.push_back(line.numbers<6>());
  } else if (keyword == "path") {
    Node& n = latestOfKind(scene, Kind::Lines, "line set");
    // Read into its own statement because the evaluation order of function arguments is
    // unspecified. Reading both inside emplace_back could swap them.
    const int first = line.integer();
    n.paths.emplace_back(first, line.integer());
  } else if (keyword == "node") {
    addNode(scene, Kind::Plain, line);
  } else if (keyword == "position") {
    latest(scene.nodes, "node").position = line.numbers<3>();
  } else if (keyword == "rotation") {
    latest(scene.nodes, "node").rotation = line.numbers<4>();
  } else if (keyword == "scale") {
    latest(scene.nodes, "node").scale = line.numbers<3>();
  } else if (keyword == "id") {
    latest(scene.nodes, "node").id = line.integer();
  } else if (keyword == "animation") {
    Animation a;
    a.node = line.word();
    a.endBehaviour = toChoice(line.word(), behaviours, "end behaviour");
    a.positionRate = line.integer();
    a.rotationRate = line.integer();
    a.scaleRate = line.integer();
    scene.animations.push_back(a);
  } else if (keyword == "pkey") {
    latest(scene.animations, "animation").positions.push_back(line.numbers<3>());
  } else if (keyword == "rkey") {
    latest(scene.animations, "animation").rotations.push_back(line.numbers<4>());
  } else if (keyword == "skey") {
    latest(scene.animations, "animation").scales.push_back(line.numbers<3>());
  } else if (keyword == "property") {
    const std::string node = line.word();
    const std::string text = line.rest();
    // A repeated node name appends to its entry on a new line. The return skips line.end(), since
    // rest() has consumed the line.
    for (std::pair<std::string, std::string>& entry : scene.properties) {
      if (entry.first == node) {
        entry.second += "\n" + text;
        return;
      }
    }
    scene.properties.emplace_back(node, text);
    return;
  } else {
    throw std::invalid_argument("unknown record " + keyword);
  }
  // Every record except property ends here, so surplus fields are rejected.
  line.end();
}

// One OBJ face corner: position, texture coordinate and normal numbers (0 when absent),
// already made absolute.
using Corner = std::tuple<int, int, int>;

// An empty field means absent (0). Negative numbers count back from the elements read so far: with
// 5 positions, -1 gives 5 and -5 gives 1. 0 or anything beyond 5 throws.
int objIndex(const std::string& field, size_t count) {
  if (field.empty()) {
    return 0;
  }
  const int value = toInt(field);
  const long absolute = value < 0 ? long(count) + value + 1 : value;
  if (absolute < 1 || absolute > long(count)) {
    throw std::invalid_argument("face refers to element " + field + " of " + std::to_string(count));
  }
  return int(absolute);
}

}  // namespace

Scene readDescription(const std::string& text, const std::string& folder) {
  Scene scene;
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  while (std::getline(lines, raw)) {
    ++number;
    Line line(raw);
    if (!line.more()) {
      continue;
    }
    const std::string keyword = line.word();
    if (keyword[0] == '#') {
      continue;
    }
    try {
      readRecord(scene, keyword, line, folder);
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument("line " + std::to_string(number) + ": " + e.what());
    }
  }
  // Runs only after every record is read, so it sees the complete primitive list.
  splitLargePrimitives(scene);
  return scene;
}

namespace {

Float3 minus(const Float3& a, const Float3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// The area-weighted normal of each position over the triangles that use it, as model
// converters compute missing normals; only faces lacking a normal of their own take part.
// A position of degenerate triangles only faces +z.
std::vector<Float3> smoothNormals(const std::vector<Float3>& positions,
                                  const std::vector<std::array<Corner, 3>>& triangles) {
  std::vector<Float3> sums(positions.size(), Float3{0, 0, 0});
  for (const std::array<Corner, 3>& triangle : triangles) {
    // Triangles whose three corners all carry an OBJ normal add nothing to any sum.
    if (std::get<2>(triangle[0]) && std::get<2>(triangle[1]) && std::get<2>(triangle[2])) {
      continue;
    }
    const Float3& a = positions[size_t(std::get<0>(triangle[0]) - 1)];
    const Float3 u = minus(positions[size_t(std::get<0>(triangle[1]) - 1)], a);
    const Float3 v = minus(positions[size_t(std::get<0>(triangle[2]) - 1)], a);
    // The cross product's length is twice the triangle's area. Summing the unnormalised products
    // therefore weighs each triangle by its area.
    const Float3 cross = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                          u[0] * v[1] - u[1] * v[0]};
    for (const Corner& corner : triangle) {
      Float3& sum = sums[size_t(std::get<0>(corner) - 1)];
      for (size_t j = 0; j < 3; ++j) {
        sum[j] += cross[j];
      }
    }
  }
  for (Float3& n : sums) {
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A zero sum (no contributing triangles, or only degenerate ones) or a non-finite length falls
    // back to +z.
    n = length > 0.f && std::isfinite(length) ? Float3{n[0] / length, n[1] / length, n[2] / length}
                                              : Float3{0, 0, 1};
  }
  return sums;
}

}  // namespace

Primitive readObj(const std::string& text, int material) {
  // A NUL byte marks the input as binary before any parsing.
  if (text.find('\0') != std::string::npos) {
    throw std::invalid_argument("binary, not an OBJ text");
  }
  std::vector<Float3> positions;
  std::vector<Float3> normals;
  std::vector<std::array<float, 2>> uvs;
  std::vector<std::array<Corner, 3>> triangles;
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  try {
    while (std::getline(lines, raw)) {
      ++number;
      Line line(raw);
      if (!line.more()) {
        continue;
      }
      const std::string keyword = line.word();
      if (keyword == "v") {
        positions.push_back(line.numbers<3>());
      } else if (keyword == "vn") {
        normals.push_back(line.numbers<3>());
      } else if (keyword == "vt") {
        const float u = line.number();
        uvs.push_back({u, line.number()});
      } else if (keyword == "f") {
        std::vector<Corner> corners;
        while (line.more()) {
          std::istringstream fields(line.word());
          std::string v;
          std::string t;
          std::string n;
          // "3/1/2" gives v=3, t=1, n=2. "3//2" leaves t empty, and a bare "3" leaves t and n
          // empty.
          std::getline(fields, v, '/');
          std::getline(fields, t, '/');
          std::getline(fields, n, '/');
          // Indices are checked against the counts read so far, so a face may refer only to
          // elements listed above it.
          corners.emplace_back(objIndex(v, positions.size()), objIndex(t, uvs.size()),
                               objIndex(n, normals.size()));
          if (std::get<0>(corners.back()) == 0) {
            throw std::invalid_argument("a face corner without a position");
          }
        }
        if (corners.size() < 3) {
          throw std::invalid_argument("a face of fewer than 3 corners");
        }
        // Fan triangulation around corner 0: corners 0–3 give (0,1,2) and (0,2,3). n corners give
        // n−2 triangles.
        for (size_t i = 1; i + 1 < corners.size(); ++i) {
          triangles.push_back({corners[0], corners[i], corners[i + 1]});
        }
      }
    }
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument("OBJ line " + std::to_string(number) + ": " + e.what());
  }
  if (triangles.empty()) {
    throw std::invalid_argument("no faces, not an OBJ mesh");
  }

  const std::vector<Float3> smooth = smoothNormals(positions, triangles);
  Primitive p;
  p.material = material;
  // 3 is the number the description table gives "triangles".
  p.type = 3;
  Stream position{"DT_POSITION", "V3_32", {}};
  Stream normal{"DT_NORMAL", "V3_32", {}};
  Stream uv{"DT_TEX0", "V2_32", {}};
  // Each distinct (position, uv, normal) triple becomes one vertex. A corner repeated with the
  // same triple reuses its index.
  std::map<Corner, int> vertexOf;
  for (const std::array<Corner, 3>& triangle : triangles) {
    for (const Corner& corner : triangle) {
      const auto found = vertexOf.find(corner);
      if (found != vertexOf.end()) {
        p.indices.push_back(found->second);
        continue;
      }
      // Vertices are numbered from 0 in order of first use. The map's size before insertion is the
      // next number.
      const int vertex = int(vertexOf.size());
      vertexOf.emplace(corner, vertex);
      p.indices.push_back(vertex);
      const size_t v = size_t(std::get<0>(corner) - 1);
      position.values.insert(position.values.end(), positions[v].begin(), positions[v].end());
      const int t = std::get<1>(corner);
      // A corner without a texture coordinate gets (0,0). One without a normal takes the smoothed
      // normal of its position.
      const std::array<float, 2> coordinate = t ? uvs[size_t(t - 1)] : std::array<float, 2>{0, 0};
      uv.values.insert(uv.values.end(), coordinate.begin(), coordinate.end());
      const int n = std::get<2>(corner);
      const Float3& direction = n ? normals[size_t(n - 1)] : smooth[v];
      normal.values.insert(normal.values.end(), direction.begin(), direction.end());
    }
  }
  p.vertices = int(vertexOf.size());
  p.streams.push_back(position);
  p.streams.push_back(normal);
  // Position and normal streams are always written. The uv stream appears only when the file had
  // vt lines.
  if (!uvs.empty()) {
    p.streams.push_back(uv);
  }
  return p;
}

}  // namespace scenewriter
