/*
 * Writes scene files in the layout hgr::SceneInputStream reads: the constructor writes the header,
 * then each write method emits one record. The node, mesh, camera, light, lines, primitive and
 * user property writers run all their checks before writing their first byte, so a refused record
 * of those kinds adds nothing to the stream. Node, bone and primitive references become positions
 * in the caller's global lists, found through the ListIndex caches that persist across calls. Key
 * data of more than two keys is packed as per-component minimum and maximum floats followed by
 * 16-bit fractions of that range.
 */
#include "hgr/SceneOutputStream.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "gr/ContextObject.h"
#include "hgr/Camera.h"
#include "hgr/Dummy.h"
#include "hgr/Light.h"
#include "hgr/Lines.h"
#include "hgr/Mesh.h"
#include "hgr/Node.h"
#include "hgr/SceneInputStream.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace hgr {

namespace {

// NaN fails both comparisons, so a NaN value counts as out of range.
bool inRange(float value, float minimum, float maximum) {
  return value >= minimum && value <= maximum;
}

}  // namespace

// Unlike the reader's fail, the stream name is not inserted here: callers pass toString() as one
// of their own arguments.
template <class... Args>
void SceneOutputStream::fail(const char* pattern, const Args&... arguments) const {
  lang::throwError(io::IOException(lang::Format(pattern, arguments...)));
}

SceneOutputStream::SceneOutputStream(io::OutputStream* target, int dataFlags,
                                     gr::Context::PlatformType platform, int headerValue)
    : io::DataOutputStream(target), m_dataFlags(dataFlags) {
  // Magic bytes, then version, header value, data flags and platform, in the order the reader's
  // constructor checks them.
  writeByte('h');
  writeByte('g');
  writeByte('r');
  writeByte('f');
  writeShort(VERSION);
  writeInt(headerValue);
  writeShort(dataFlags);
  writeShort(platform);
}

void SceneOutputStream::writeFloat3(const math::float3& value) {
  writeFloat(value.x);
  writeFloat(value.y);
  writeFloat(value.z);
}

void SceneOutputStream::writeFloat4(const math::float4& value) {
  writeFloat(value.x);
  writeFloat(value.y);
  writeFloat(value.z);
  writeFloat(value.w);
}

void SceneOutputStream::writeQuaternion(const math::quaternion& value) {
  writeFloat(value.x);
  writeFloat(value.y);
  writeFloat(value.z);
  writeFloat(value.w);
}

void SceneOutputStream::writeFloat3x4(const math::float3x4& value) {
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      writeFloat(snapSceneValue(value.m[row][column]));
    }
  }
}

void SceneOutputStream::writeVertexFormat(const gr::VertexFormat& format) {
  // Counts the data types that have a format, so the reader knows how many name pairs follow.
  int count = 0;
  for (int t = 0; t < gr::VertexFormat::DT_SIZE; ++t) {
    count += format.getDataFormat(gr::VertexFormat::DataType(t)) != gr::VertexFormat::NONE;
  }
  writeByte(count);
  // Pairs go out in DataType order, type name then format name, skipping types whose format is
  // NONE.
  for (int t = 0; t < gr::VertexFormat::DT_SIZE; ++t) {
    const gr::VertexFormat::DataType type = gr::VertexFormat::DataType(t);
    const gr::VertexFormat::DataFormat dataFormat = format.getDataFormat(type);
    if (dataFormat != gr::VertexFormat::NONE) {
      writeUTF(gr::VertexFormat::toString(type));
      writeUTF(gr::VertexFormat::toString(dataFormat));
    }
  }
}

void SceneOutputStream::writePrimitive(gr::Primitive* primitive,
                                       const lang::Array<gr::Shader*>& shaders) {
  // The read lock is held for the whole record, covering the raw vertex and index pointers taken
  // below.
  gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_READ);
  const int vertices = primitive->vertices();
  const int indices = primitive->indices();
  if (vertices > SceneInputStream::MAX_VERTICES) {
    fail("Primitive of {0} vertices cannot be written to scene file \"{1}\"", vertices, toString());
  }
  // The material index is the shader's position in the list, found by linear search; the first
  // match wins when a shader appears twice.
  int material = 0;
  while (material < shaders.size() && shaders[material] != primitive->shader()) {
    ++material;
  }
  // The index is written as a short, so positions above 32767 are refused along with shaders that
  // are not in the list.
  if (material == shaders.size() || material > 32767) {
    fail(
        "Shader which was used in primitive is not listed in global shader list of scene file "
        "\"{0}\"",
        toString());
  }
  uint16_t* indexData = nullptr;
  int indexSize = 2;
  // Indices must be 16-bit and each below the vertex count. With 4 vertices, index 4 is refused.
  if (indices > 0) {
    primitive->getIndexDataPtr(&indexData, &indexSize);
    if (indexSize != 2 || !indexData) {
      fail("Index size not 2 in scene file \"{0}\"", toString());
    }
    for (int i = 0; i < indices; ++i) {
      if (indexData[i] >= vertices) {
        fail("Wrote out-of-bounds index data in scene file \"{0}\"", toString());
      }
    }
  }

  writeInt(vertices);
  writeInt(indices);
  writeVertexFormat(primitive->vertexFormat());
  writeShort(material);
  writeShort(primitive->type());
  writeFloat4(primitive->vertexPositionScaleBias());
  writeFloat4(primitive->vertexTextureCoordinateScaleBias());
  // Each present stream is written as a block of tightly packed elements: size bytes per vertex
  // taken at the primitive's pitch, so any padding between vertices is dropped.
  for (int t = 0; t < gr::VertexFormat::DT_SIZE; ++t) {
    const gr::VertexFormat::DataType type = gr::VertexFormat::DataType(t);
    const gr::VertexFormat::DataFormat format = primitive->vertexFormat().getDataFormat(type);
    if (format == gr::VertexFormat::NONE) {
      continue;
    }
    uint8_t* data = nullptr;
    int pitch = 0;
    primitive->getVertexDataPtr(type, &data, &pitch);
    const int size = gr::VertexFormat::getDataSize(format);
    for (int v = 0; v < vertices; ++v) {
      write(data + ptrdiff_t(v) * pitch, size);
    }
  }
  if (indices > 0) {
    write(indexData, indices * 2);
  }
  // One byte of bone count followed by that many bytes of the used bone array.
  writeByte(primitive->usedBones());
  write(primitive->usedBoneArray(), primitive->usedBones());
}

// The cache trusts its map only while the list has the same data pointer and size it was built
// from, and it re-checks that the cached slot still holds the item. Any mismatch or miss rebuilds
// the map from scratch, and a miss after the rebuild returns -1.
template <class T>
int SceneOutputStream::ListIndex<T>::indexOf(const lang::Array<T*>& list, const T* item) {
  if (list.data() == m_data && list.size() == m_size) {
    const auto found = m_places.find(item);
    if (found != m_places.end() && list[found->second] == item) {
      return found->second;
    }
  }
  rebuild(list);
  const auto found = m_places.find(item);
  return found == m_places.end() ? -1 : found->second;
}

template <class T>
void SceneOutputStream::ListIndex<T>::rebuild(const lang::Array<T*>& list) {
  // Emplace keeps the first position of a pointer that occurs more than once, matching a
  // front-to-back search.
  m_places.clear();
  for (int i = 0; i < list.size(); ++i) {
    m_places.emplace(list[i], i);
  }
  m_data = list.data();
  m_size = list.size();
}

void SceneOutputStream::checkString(const lang::String& text) {
  if (text.length() > MAX_UTF_LENGTH) {
    // Passed as a double for the message formatting.
    fail("String of {0} bytes cannot be written to scene file \"{1}\"", double(text.length()),
         toString());
  }
}

void SceneOutputStream::checkNode(const Node* node, const lang::Array<Node*>& nodes) {
  checkString(node->name());
  // Only a present parent has to be listed; a root writes -1 in writeNodeChecked.
  if (node->parent() && m_nodeIndex.indexOf(nodes, node->parent()) < 0) {
    fail("Parent node of {0} not in global node list in scene file \"{1}\"", node->name(),
         toString());
  }
}

// Assumes checkNode already passed, so the parent lookup below cannot return -1.
void SceneOutputStream::writeNodeChecked(const Node* node, const lang::Array<Node*>& nodes) {
  writeUTF(node->name());
  writeFloat3x4(node->transform());
  // Only the low 16 bits of the flags survive, sign-extended into the int. For example, 0x18000
  // writes as -32768.
  writeInt(int16_t(node->flags()));
  writeInt(node->id());
  writeInt(node->parent() ? m_nodeIndex.indexOf(nodes, node->parent()) : -1);
}

void SceneOutputStream::writeNode(const Node* node, const lang::Array<Node*>& nodes) {
  checkNode(node, nodes);
  writeNodeChecked(node, nodes);
}

void SceneOutputStream::writeMesh(const Mesh* mesh, const lang::Array<gr::Primitive*>& primitives,
                                  const lang::Array<Node*>& nodes) {
  checkNode(mesh, nodes);
  // All primitive indices are resolved and bones checked before writeNodeChecked, so a missing
  // reference fails without writing part of the mesh.
  lang::Array<int> primitiveIndices;
  for (int i = 0; i < mesh->primitives(); ++i) {
    const int k = m_primitiveIndex.indexOf(primitives, mesh->getPrimitive(i));
    if (k < 0) {
      fail("Primitive of {0} not in global primitive list in scene file \"{1}\"", mesh->name(),
           toString());
    }
    primitiveIndices.add(k);
  }
  for (int i = 0; i < mesh->bones(); ++i) {
    if (m_nodeIndex.indexOf(nodes, mesh->getBone(i)) < 0) {
      fail("Bone of {0} not in global node list in scene file \"{1}\"", mesh->name(), toString());
    }
  }
  writeNodeChecked(mesh, nodes);
  writeInt(primitiveIndices.size());
  for (int i = 0; i < primitiveIndices.size(); ++i) {
    writeInt(primitiveIndices[i]);
  }
  // Each bone is written as its node index followed by its inverse rest transform.
  writeInt(mesh->bones());
  for (int i = 0; i < mesh->bones(); ++i) {
    writeInt(m_nodeIndex.indexOf(nodes, mesh->getBone(i)));
    writeFloat3x4(mesh->getBoneInverseRestTransform(i));
  }
}

void SceneOutputStream::writeCamera(const Camera* camera, const lang::Array<Node*>& nodes) {
  checkNode(camera, nodes);
  const float front = camera->front();
  const float back = camera->back();
  // Written as a negation so that a NaN plane fails the check. Front must lie between MIN_FRONT
  // and back, and back must not exceed MAX_BACK.
  if (!(front >= MIN_FRONT && front <= back && back <= MAX_BACK)) {
    fail("Camera {0} has front/back plane ({1}/{2}) that scene file \"{3}\" cannot hold",
         camera->name(), front, back, toString());
  }
  if (!inRange(camera->horizontalFov(), MIN_FOV, MAX_FOV)) {
    fail("Camera {0} has horizontal field-of-view ({1}) that scene file \"{2}\" cannot hold",
         camera->name(), camera->horizontalFov(), toString());
  }
  writeNodeChecked(camera, nodes);
  writeFloat(front);
  writeFloat(back);
  writeFloat(camera->horizontalFov());
}

void SceneOutputStream::writeLight(const Light* light, const lang::Array<Node*>& nodes) {
  checkNode(light, nodes);
  if (light->type() == Light::TYPE_AMBIENT) {
    fail("Light {0} of type ({1}) cannot be written to scene file \"{2}\"", light->name(),
         int(light->type()), toString());
  }
  if (!inRange(light->innerCone(), 0.f, MAX_CONE) || !inRange(light->outerCone(), 0.f, MAX_CONE)) {
    fail("Light {0} has cone ({1}/{2}) that scene file \"{3}\" cannot hold", light->name(),
         light->innerCone(), light->outerCone(), toString());
  }
  writeNodeChecked(light, nodes);
  writeFloat3(light->color());
  // Two zero floats sit between the colour and the far attenuation values; nothing on the light
  // supplies them.
  writeFloat(0.f);
  writeFloat(0.f);
  writeFloat(light->farAttenStart());
  writeFloat(light->farAttenEnd());
  writeFloat(light->innerCone());
  writeFloat(light->outerCone());
  writeByte(light->type());
}

void SceneOutputStream::writeDummy(const Dummy* dummy, const lang::Array<Node*>& nodes) {
  checkNode(dummy, nodes);
  writeNodeChecked(dummy, nodes);
  writeFloat3(dummy->boxMin());
  writeFloat3(dummy->boxMax());
}

void SceneOutputStream::writeLines(const Lines* lines, const lang::Array<Node*>& nodes) {
  checkNode(lines, nodes);
  // Paths may not outnumber lines. For example, 3 lines with 4 paths is refused.
  if (lines->lines() > MAX_LINES || lines->paths() > lines->lines()) {
    fail("Line set {0} with line/path count ({1}/{2}) cannot be written to scene file \"{3}\"",
         lines->name(), lines->lines(), lines->paths(), toString());
  }
  writeNodeChecked(lines, nodes);
  writeInt(lines->lines());
  writeInt(lines->paths());
  for (int i = 0; i < lines->lines(); ++i) {
    writeFloat3(lines->getLine(i).start);
    writeFloat3(lines->getLine(i).end);
  }
  // Each path is written as its first and second ints, after all line endpoints.
  for (int i = 0; i < lines->paths(); ++i) {
    writeInt(lines->getPath(i).first);
    writeInt(lines->getPath(i).second);
  }
}

void SceneOutputStream::checkKeys(const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    // Rejects NaN and both infinities.
    if (!std::isfinite(values[i])) {
      fail("Key value that is not a finite number cannot be written to scene file \"{0}\"",
           toString());
    }
  }
}

void SceneOutputStream::writeQuantised(const float* source, int count, int dimension) {
  const int values = count * dimension;
  checkKeys(source, values);
  // With one or two keys, raw floats take no more space than a minimum, a maximum and 16-bit
  // values, so they are written as they are.
  if (count <= 2) {
    for (int i = 0; i < values; ++i) {
      writeFloat(source[i]);
    }
    return;
  }
  // Sized for at most four components per key, which is the largest dimension the two array
  // writers pass.
  float minimum[4];
  float maximum[4];
  for (int j = 0; j < dimension; ++j) {
    minimum[j] = std::numeric_limits<float>::max();
    maximum[j] = -std::numeric_limits<float>::max();
  }
  for (int i = 0; i < values; ++i) {
    const int j = i % dimension;
    minimum[j] = std::fmin(minimum[j], source[i]);
    maximum[j] = std::fmax(maximum[j], source[i]);
  }
  // A flat component gets a range of 1e-10, so each of its values quantises to 0 and decodes to
  // the minimum.
  for (int j = 0; j < dimension; ++j) {
    if (maximum[j] - minimum[j] < 1e-10f) {
      maximum[j] = minimum[j] + 1e-10f;
    }
  }
  for (int j = 0; j < dimension; ++j) {
    writeFloat(minimum[j]);
  }
  for (int j = 0; j < dimension; ++j) {
    writeFloat(maximum[j]);
  }
  std::vector<uint8_t> packed(size_t(values) * 2);
  for (int i = 0; i < values; ++i) {
    const int j = i % dimension;
    // Example: minimum 0, maximum 2, value 1 gives q = 32767.5, stored as 32767 in the bytes 0x7F
    // 0xFF, high byte first. It decodes to about 0.99998.
    const float q = (source[i] - minimum[j]) / (maximum[j] - minimum[j]) * 65535.f;
    // A range that stayed 0 gives NaN: the comparisons send it to 0.
    const int value = q >= 65535.f ? 65535 : q > 0.f ? int(q) : 0;
    packed[size_t(i) * 2] = uint8_t(value >> 8);
    packed[size_t(i) * 2 + 1] = uint8_t(value);
  }
  write(packed.data(), values * 2);
}

void SceneOutputStream::writeFloat4Array16(const math::float4* source, int count) {
  writeQuantised(reinterpret_cast<const float*>(source), count, 4);
}

void SceneOutputStream::writeFloat3Array16(const math::float3* source, int count) {
  writeQuantised(reinterpret_cast<const float*>(source), count, 3);
}

void SceneOutputStream::writeFloat3Anim(const TransformAnimation::Float3Anim* curve) {
  // A null curve writes a key count of 0 and no data.
  const int keys = curve ? curve->keys.size() : 0;
  if (keys > 0) {
    // The keys are read as contiguous float4 values, four floats per key, including the w
    // component that checkAnimation compares as time.
    checkKeys(&curve->keys[0].x, keys * 4);
  }
  writeInt(keys);
  if (keys > 0) {
    writeFloat4Array16(curve->keys.data(), keys);
  }
}

void SceneOutputStream::writeKeyframeSequence(const KeyframeSequence* sequence) {
  // An absent sequence is written as 0 keys of dimension 3.
  if (!sequence) {
    writeInt(0);
    writeInt(3);
    return;
  }
  const gr::VertexFormat::DataFormat format = sequence->format();
  if (format != gr::VertexFormat::V3_32 && format != gr::VertexFormat::V4_32) {
    fail("writeKeyframeSequence supports only V3_32 and V4_32 (tried to write {0})",
         gr::VertexFormat::toString(format));
  }
  const int dimension = format == gr::VertexFormat::V4_32 ? 4 : 3;
  const int keys = sequence->keys();
  // The values as they decode, so that the file reads back to them.
  std::vector<float> values(size_t(keys) * size_t(dimension));
  for (int i = 0; i < keys; ++i) {
    const math::float4 key = sequence->getKeyframe(i);
    const float components[4] = {key.x, key.y, key.z, key.w};
    for (int j = 0; j < dimension; ++j) {
      values[size_t(i) * size_t(dimension) + size_t(j)] = components[j];
    }
  }
  checkKeys(values.data(), int(values.size()));
  writeInt(keys);
  writeInt(dimension);
  writeQuantised(values.data(), keys, dimension);
}

void SceneOutputStream::checkAnimation(const TransformAnimation* animation) {
  const KeyframeSequence* sequences[3] = {
      animation->positionSequence(), animation->rotationSequence(), animation->scaleSequence()};
  const int rates[3] = {animation->positionKeyRate(), animation->rotationKeyRate(),
                        animation->scaleKeyRate()};
  for (int i = 0; i < 3; ++i) {
    const KeyframeSequence* s = sequences[i];
    if (s && s->format() != gr::VertexFormat::V3_32 && s->format() != gr::VertexFormat::V4_32) {
      fail("writeKeyframeSequence supports only V3_32 and V4_32 (tried to write {0})",
           gr::VertexFormat::toString(s->format()));
    }
    // With rate 0, a sequence may hold at most one key.
    if (s && rates[i] == 0 && s->keys() > 1) {
      fail(
          "Transform animation with key rate 0 and {0} keys cannot be written to scene file "
          "\"{1}\"",
          s->keys(), toString());
    }
  }
  // Sampled mode is used when there is no position sequence but there is a position curve. This is
  // the same test writeTransformAnimation uses to choose the layout.
  if (!animation->positionSequence() && animation->positionCurve()) {
    // Position and rotation need keys; a scale curve may be absent or empty (unit scale).
    const TransformAnimation::Float3Anim* curves[2] = {animation->positionCurve(),
                                                       animation->scaleCurve()};
    const KeyframeSequence* rotation = animation->rotationSequence();
    // The end time must be finite and at least 0. Position and rotation each need at least one
    // key.
    bool usable = rotation && rotation->keys() > 0 && curves[0]->keys.size() > 0 &&
                  std::isfinite(animation->endTime()) && animation->endTime() >= 0.f;
    for (int c = 0; c < 2; ++c) {
      // Key times, held in w, must not decrease. Keys at w = 0, 1, 1 pass, while 0, 2, 1 fail.
      for (int i = 1; usable && curves[c] && i < curves[c]->keys.size(); ++i) {
        usable = curves[c]->keys[i].w >= curves[c]->keys[i - 1].w;
      }
    }
    if (!usable) {
      fail(
          "Sampled transform animation without position or rotation keys, keys in time order or "
          "a valid end time cannot be written to scene file \"{0}\"",
          toString());
    }
  }
}

void SceneOutputStream::writeTransformAnimation(const TransformAnimation* animation) {
  checkAnimation(animation);
  // The rates and the end behaviour are written as single bytes, before the flag that selects the
  // layout.
  writeByte(animation->positionKeyRate());
  writeByte(animation->rotationKeyRate());
  writeByte(animation->scaleKeyRate());
  writeByte(animation->endBehaviour());
  const bool sampled = !animation->positionSequence() && animation->positionCurve();
  writeBoolean(sampled);
  // A sampled record holds the position curve, the rotation sequence, the scale curve and the end
  // time. Otherwise three keyframe sequences follow in position, rotation, scale order.
  if (sampled) {
    writeFloat3Anim(animation->positionCurve());
    writeKeyframeSequence(animation->rotationSequence());
    writeFloat3Anim(animation->scaleCurve());
    writeFloat(animation->endTime());
  } else {
    writeKeyframeSequence(animation->positionSequence());
    writeKeyframeSequence(animation->rotationSequence());
    writeKeyframeSequence(animation->scaleSequence());
  }
}

void SceneOutputStream::writeUserPropertySet(const UserPropertySet* set) {
  if (!set) {
    writeInt(0);
    return;
  }
  // The same limit the reader applies to an entry count.
  if (set->size() > SceneInputStream::MAX_USER_PROPERTIES) {
    fail("User property set of {0} entries cannot be written to scene file \"{1}\"", set->size(),
         toString());
  }
  // Every key and value is checked in a first pass, so a failure happens before the count is
  // written.
  for (UserPropertySet::Iterator entry = set->getIterator(); entry; ++entry) {
    checkString(entry.key());
    checkString(entry.value());
  }
  writeInt(set->size());
  for (UserPropertySet::Iterator entry = set->getIterator(); entry; ++entry) {
    writeUTF(entry.key());
    writeUTF(entry.value());
  }
}

}  // namespace hgr
