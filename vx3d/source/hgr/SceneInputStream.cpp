/*
 * Reads the binary scene format on top of a data input stream: the header, node records, vertex
 * formats, primitives with their vertex streams and index lists, keyframe sequences, transform
 * animations and user property sets. The constructor checks the 'hgrf' tag and the version and
 * reads the header fields that version has. Later reads branch on m_version at 190, 191, 192 and
 * 193. Counts are checked against the bytes the stream reports as left, indices against their
 * ranges and floats for finiteness, and every failure goes through fail, which throws
 * io::DataCorruptedException.
 */
#include "hgr/SceneInputStream.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gr/ContextObject.h"
#include "hgr/Node.h"
#include "io/DataCorruptedException.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace hgr {

namespace {

// The longest vertex format or keyframe format name, terminator included.
constexpr int NAME_BUFFER = 256;

// Stops at the first NaN or infinity; a count of zero gives true.
bool allFinite(const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) {
      return false;
    }
  }
  return true;
}

// Quantised values are decoded in blocks of a whole number of vectors of 3 or of 4
// components, so that each place of a block always holds the same component.
constexpr int QUANTISED_BLOCK = 12;

// Decodes a quantised array of vectors of Dimension components, values values in all,
// into destination: each is q x (1 / 65535) x range + minimum of its component in single
// precision, q its big-endian 16-bit fraction. With the component fixed by the place in
// the block, the loop needs no division per value and vectorises.
template <int Dimension>
void dequantise(const uint8_t* packed, int values, const float* minimum, const float* range,
                float* destination) {
  // Twelve is a multiple of both 3 and 4, so place % Dimension always names the same component in
  // every block.
  static_assert(QUANTISED_BLOCK % Dimension == 0, "a block holds whole vectors");
  float blockMinimum[QUANTISED_BLOCK];
  float blockRange[QUANTISED_BLOCK];
  // Spreads the per-component minima and ranges over the block's places; with Dimension 3, place 5
  // takes component 2.
  for (int place = 0; place < QUANTISED_BLOCK; ++place) {
    blockMinimum[place] = minimum[place % Dimension];
    blockRange[place] = range[place % Dimension];
  }
  // Each value is two big-endian bytes: 0x80 then 0x00 give q = 32768, about 0.50001 of the range
  // above the minimum.
  const auto decode = [&](int i, int place) {
    const uint8_t* bytes = packed + size_t(i) * 2;
    const float q = float((bytes[0] << 8) | bytes[1]);
    destination[i] = q * SceneInputStream::INVERSE_65535 * blockRange[place] + blockMinimum[place];
  };
  int block = 0;
  // Whole blocks only; the fixed inner count lets the compiler unroll and vectorise it.
  for (; block + QUANTISED_BLOCK <= values; block += QUANTISED_BLOCK) {
    for (int place = 0; place < QUANTISED_BLOCK; ++place) {
      decode(block + place, place);
    }
  }
  // The tail has fewer than 12 values and starts at place 0 again, which still lines up because
  // every block start is a multiple of Dimension; 15 values of dimension 3 give one block and a
  // tail of places 0 to 2.
  for (int place = 0; block + place < values; ++place) {
    decode(block + place, place);
  }
}

// Whether the minima and ranges alone show every value of their quantised array finite:
// q x (1 / 65535) is at most 1 and rounding is monotonic, so no value is larger in size
// than |range| + |minimum| rounded as the decoding rounds. Where that bound is not finite
// (a range near the largest float), the values themselves must be looked at.
bool decodesFinite(const float* minimum, const float* range, int dimension) {
  // The fraction q x INVERSE_65535 must reach exactly 1 at q = 65535, or the bound below would not
  // hold.
  static_assert(65535.f * SceneInputStream::INVERSE_65535 == 1.f, "no fraction exceeds the range");
  for (int j = 0; j < dimension; ++j) {
    // The sum overflows to infinity only for huge minima or ranges, and a NaN minimum or range
    // also fails here, so those arrays are scanned value by value.
    if (!std::isfinite(std::fabs(range[j]) + std::fabs(minimum[j]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Moves values within 1e-4 of 0, 1 or -1 onto them exactly: 0.99995 becomes 1 and 0.00005 becomes
// 0. Any other value, NaN included, comes back unchanged.
float snapSceneValue(float value) {
  if (std::fabs(value) < 1e-4f) {
    value = 0.f;
  }
  if (std::fabs(value - 1.f) < 1e-4f) {
    value = 1.f;
  }
  if (std::fabs(value + 1.f) < 1e-4f) {
    value = -1.f;
  }
  return value;
}

// The stream's own toString fills {0} of the pattern, so each caller's arguments start at {1}.
template <class... Args>
void SceneInputStream::fail(const char* pattern, const Args&... arguments) const {
  lang::throwError(io::DataCorruptedException(lang::Format(pattern, toString(), arguments...)));
}

// The header order is tag, version, a 32-bit header value from version 191, the data flags, then
// the platform from version 180; older files keep the defaults set above.
SceneInputStream::SceneInputStream(io::InputStream* source)
    : io::DataInputStream(source),
      m_version(0),
      m_headerValue(DEFAULT_HEADER_VALUE),
      m_dataFlags(0),
      m_platform(gr::Context::PlatformType(0)) {
  char tag[4];
  readFully(tag, 4);
  if (std::memcmp(tag, "hgrf", 4) != 0) {
    fail("Scene file \"{0}\" does not start with 'hgrf' tag");
  }
  m_version = readShort();
  // The message shows the version as major.minor: 193 prints as 1.93.
  if (m_version < OLDEST_VERSION || m_version > NEWEST_VERSION) {
    fail("Scene file \"{0}\" is version {1}.{2}, should be {3}.{4}", m_version / 100,
         m_version % 100, NEWEST_VERSION / 100, NEWEST_VERSION % 100);
  }
  if (m_version > 190) {
    m_headerValue = readInt();
  }
  // The mask keeps the 16 bits as an unsigned value, so 0xFFFF reads as 65535 and not as -1.
  m_dataFlags = readShort() & 0xFFFF;
  if (m_version >= 180) {
    m_platform = gr::Context::PlatformType(readShort() & 0xFFFF);
  }
}

math::float3 SceneInputStream::readFloat3() {
  math::float3 v;
  v.x = readFloat();
  v.y = readFloat();
  v.z = readFloat();
  return v;
}

math::float4 SceneInputStream::readFloat4() {
  math::float4 v;
  v.x = readFloat();
  v.y = readFloat();
  v.z = readFloat();
  v.w = readFloat();
  return v;
}

math::quaternion SceneInputStream::readQuaternion() {
  math::quaternion q;
  q.x = readFloat();
  q.y = readFloat();
  q.z = readFloat();
  q.w = readFloat();
  return q;
}

// Twelve floats in row order, three rows of four columns, each snapped to 0, 1 or -1 when close.
math::float3x4 SceneInputStream::readFloat3x4() {
  math::float3x4 m;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      m.m[row][column] = snapSceneValue(readFloat());
    }
  }
  return m;
}

int SceneInputStream::readCount(const char* what, int minimumBytes) {
  const int count = readInt();
  checkCount(what, count, minimumBytes);
  return count;
}

// A negative count fails. When the stream knows its length, count x minimumBytes must fit in what
// is left: 1,000,000 keys of 8 bytes need 8,000,000 bytes. The product is taken in 64 bits so a
// count near 2^31 cannot wrap around.
void SceneInputStream::checkCount(const char* what, int count, int minimumBytes) {
  const int left = available();
  if (count < 0 || (left >= 0 && int64_t(count) * minimumBytes > left)) {
    fail("Failed to load scene \"{0}\". Invalid {1} count ({2,d}).", what, count);
  }
}

// The transform is checked before it is set, so no node takes a NaN or infinite matrix; the parent
// index is passed back unchecked for the caller to check.
void SceneInputStream::readNode(Node* node, int* parentIndex) {
  node->setName(readUTF());
  const math::float3x4 transform = readFloat3x4();
  if (!allFinite(&transform.m[0][0], 12)) {
    fail("Failed to load scene \"{0}\". Invalid transform in \"{1}\".", node->name());
  }
  node->setTransform(transform);
  node->setFlags(readInt());
  if (m_version >= 191) {
    node->setID(readInt());
  }
  *parentIndex = readInt();
}

// A byte count of pairs of names, data type then data format; the DT_SIZE and DF_SIZE results mark
// an unknown name.
void SceneInputStream::readVertexFormat(gr::VertexFormat* format) {
  const int count = readByte();
  char name[NAME_BUFFER];
  for (int i = 0; i < count; ++i) {
    readUTF(name, NAME_BUFFER);
    const gr::VertexFormat::DataType type = gr::VertexFormat::toDataType(name);
    if (type == gr::VertexFormat::DT_SIZE) {
      fail("Invalid vertex data type in \"{0}\": {1}", name);
    }
    readUTF(name, NAME_BUFFER);
    const gr::VertexFormat::DataFormat dataFormat = gr::VertexFormat::toDataFormat(name);
    if (dataFormat == gr::VertexFormat::DF_SIZE) {
      fail("Invalid vertex data format in \"{0}\": {1}", name);
    }
    format->setDataFormat(type, dataFormat);
  }
}

// From version 190 the counts are 32-bit and checked against their limits; older files give 16-bit
// unsigned counts, so at most 65535 each. The material index is passed back unchecked.
lang::Ptr<gr::Primitive> SceneInputStream::readPrimitive(gr::Context* context, int* materialIndex) {
  int vertices;
  int indices;
  if (m_version >= 190) {
    vertices = readInt();
    if (vertices < 0 || vertices > MAX_VERTICES) {
      fail("Failed to load scene \"{0}\". Invalid vertex count ({1}).", vertices);
    }
    indices = readInt();
    if (indices < 0 || indices > gr::Primitive::MAX_INDICES) {
      fail("Failed to load scene \"{0}\". Invalid face index count ({1}).", indices);
    }
  } else {
    vertices = readShort() & 0xFFFF;
    indices = readShort() & 0xFFFF;
  }
  gr::VertexFormat format;
  readVertexFormat(&format);
  *materialIndex = readShort();
  const int type = readShort();
  if (type < 0 || type > 6) {
    fail("Failed to load scene \"{0}\". Primitive type ({1}) invalid", type);
  }

  // The streams and the indices must be in the file before the device buffers are made.
  int64_t bytes = int64_t(indices) * 2 + 1 + (m_version >= 190 ? 32 : 0);
  for (int t = 0; t < gr::VertexFormat::DT_SIZE; ++t) {
    const gr::VertexFormat::DataFormat f = format.getDataFormat(gr::VertexFormat::DataType(t));
    if (f != gr::VertexFormat::NONE) {
      bytes += int64_t(vertices) * gr::VertexFormat::getDataSize(f) + (m_version < 190 ? 20 : 0);
    }
  }
  const int left = available();
  if (left >= 0 && bytes > left) {
    fail(
        "Failed to load scene \"{0}\". Primitive data ({1,d} bytes) runs past the end of the file.",
        double(bytes));
  }

  // The streams are read in the file's format, so a primitive created with any other vertex format
  // is refused.
  lang::Ptr<gr::Primitive> primitive = context->createPrimitive(
      gr::Primitive::PrimType(type), format, vertices, indices, gr::Context::USAGE_STATIC);
  if (primitive->vertexFormat() != format) {
    fail("Failed to load scene \"{0}\". Primitive vertex format ({1}) should be ({2})",
         format.toString(), primitive->vertexFormat().toString());
  }
  // The write lock lasts until return, covering the writes through the stream and index pointers
  // below.
  gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);

  // Files before version 190 use the unit scale-bias (1, 0, 0, 0) for the bound and set none on
  // the primitive.
  math::float4 positionScaleBias(1.f, 0.f, 0.f, 0.f);
  math::float4 textureScaleBias(1.f, 0.f, 0.f, 0.f);
  if (m_version >= 190) {
    positionScaleBias = readFloat4();
    textureScaleBias = readFloat4();
    if (!positionScaleBias.finite() || !textureScaleBias.finite()) {
      fail("Failed to load scene \"{0}\". Invalid vertex scale-bias.");
    }
    primitive->setVertexPositionScaleBias(positionScaleBias);
    primitive->setVertexTextureCoordinateScaleBias(textureScaleBias);
  }
  readVertexStreams(primitive, format, vertices, positionScaleBias);
  readIndices(primitive, vertices, indices);

  // A byte count is at most 255, so the 256-byte buffer holds any list.
  uint8_t bones[256];
  const int usedBones = readByte();
  readFully(bones, usedBones);
  primitive->setUsedBones(bones, usedBones);
  return primitive;
}

// Streams come in data type order, the order the file writes them. A stream the primitive stores
// tightly packed (pitch equal to item size) is read straight into it; any other goes through the
// buffer and setVertexData. The bound is taken from the bytes as stored, scaled and biased by
// positionScaleBias.
void SceneInputStream::readVertexStreams(gr::Primitive* primitive, const gr::VertexFormat& format,
                                         int vertices, const math::float4& positionScaleBias) {
  std::vector<uint8_t> buffer;
  for (int t = 0; t < gr::VertexFormat::DT_SIZE; ++t) {
    const gr::VertexFormat::DataType type = gr::VertexFormat::DataType(t);
    const gr::VertexFormat::DataFormat f = format.getDataFormat(type);
    if (f == gr::VertexFormat::NONE) {
      continue;
    }
    if (m_version < 190) {
      readFloat();
      readFloat4();
    }
    // The file holds each stream exactly as the primitive stores it when the primitive
    // packs the stream's items: those bytes go straight into the primitive in one read.
    const int size = gr::VertexFormat::getDataSize(f);
    uint8_t* stream = nullptr;
    int pitch = 0;
    primitive->getVertexDataPtr(type, &stream, &pitch);
    const uint8_t* stored = stream;
    if (stream && pitch == size) {
      readFully(stream, vertices * size);
    } else {
      buffer.resize(size_t(vertices) * size_t(size) + 1);
      readFully(buffer.data(), int(buffer.size() - 1));
      primitive->setVertexData(type, 0, buffer.data(), f, vertices);
      stored = buffer.data();
    }
    if (type == gr::VertexFormat::DT_POSITION) {
      math::float4 minimum;
      math::float4 maximum;
      float radius = 0.f;
      gr::VertexFormat::getBound(stored, f, vertices, positionScaleBias, &minimum, &maximum,
                                 &radius);
      primitive->setBound(minimum.xyz(), maximum.xyz(), radius);
    }
  }
}

// The indices are read straight into the primitive's 16-bit index buffer, so an index size other
// than 2 fails before reading.
void SceneInputStream::readIndices(gr::Primitive* primitive, int vertices, int indices) {
  if (indices <= 0) {
    return;
  }
  uint16_t* data = nullptr;
  int size = 0;
  primitive->getIndexDataPtr(&data, &size);
  if (size != 2 || !data) {
    fail("Failed to load scene \"{0}\". Invalid face index size ({1}).", size);
  }
  readFully(data, indices * 2);
  // The largest index first, in a loop without exits that vectorises; the face is looked
  // for only when one is out of range.
  uint16_t largest = 0;
  // With 100 vertices an index of 100 makes largest 100, which is not below 100, so the second
  // loop runs and reports the position of the first bad index.
  for (int i = 0; i < indices; ++i) {
    largest = data[i] > largest ? data[i] : largest;
  }
  if (largest < vertices) {
    return;
  }
  for (int i = 0; i < indices; ++i) {
    if (data[i] >= vertices) {
      fail("Failed to load scene \"{0}\". Invalid face vertex index (face {1}).", i);
    }
  }
}

// Two keys or fewer are stored as plain floats. More are stored as per-component minima, then
// maxima (turned into ranges), then two bytes per value: 10 keys of dimension 3 take 3 + 3 floats
// and 60 bytes.
void SceneInputStream::readQuantised(float* destination, int count, int dimension) {
  const int values = count * dimension;
  bool finite;
  if (count <= 2) {
    for (int i = 0; i < values; ++i) {
      destination[i] = readFloat();
    }
    finite = allFinite(destination, values);
  } else {
    float minimum[4];
    float range[4];
    for (int j = 0; j < dimension; ++j) {
      minimum[j] = readFloat();
    }
    for (int j = 0; j < dimension; ++j) {
      range[j] = readFloat() - minimum[j];
    }
    std::vector<uint8_t> packed(size_t(values) * 2);
    readFully(packed.data(), values * 2);
    if (dimension == 4) {
      dequantise<4>(packed.data(), values, minimum, range, destination);
    } else {
      dequantise<3>(packed.data(), values, minimum, range, destination);
    }
    // The cheap bound on minima and ranges is tried first; the decoded values are scanned only
    // when it fails.
    finite = decodesFinite(minimum, range, dimension) || allFinite(destination, values);
  }
  if (!finite) {
    fail("Failed to load scene \"{0}\". Key values are not finite numbers.");
  }
}

// The float4 array is handed on as count x 4 consecutive floats.
void SceneInputStream::readFloat4Array16(math::float4* destination, int count) {
  readQuantised(reinterpret_cast<float*>(destination), count, 4);
}

void SceneInputStream::readFloat3Array16(math::float3* destination, int count) {
  readQuantised(reinterpret_cast<float*>(destination), count, 3);
}

// From version 192: a dimension of 3 or 4, a key count checked at two bytes per component, and
// quantised values stored as 32-bit floats. A count of zero passes here and gives an empty
// sequence.
lang::Ptr<KeyframeSequence> SceneInputStream::readKeyframeSequence() {
  const int keys = readInt();
  if (m_version >= 192) {
    const int dimension = readInt();
    if (dimension != 3 && dimension != 4) {
      fail("Keyframe sequence in {0} dimension invalid ({1})", dimension);
    }
    checkCount("key", keys, dimension * 2);
    lang::Ptr<KeyframeSequence> sequence = new KeyframeSequence(
        keys, dimension == 4 ? gr::VertexFormat::V4_32 : gr::VertexFormat::V3_32);
    readQuantised(reinterpret_cast<float*>(sequence->data()), keys, dimension);
    return sequence;
  }
  // Older files give a format name, a scale and a bias; these are read even for zero keys so the
  // stream stays at the next record, and zero keys then give null.
  char name[NAME_BUFFER];
  readUTF(name, NAME_BUFFER);
  const gr::VertexFormat::DataFormat format = gr::VertexFormat::toDataFormat(name);
  const float scale = readFloat();
  const math::float4 bias = readFloat4();
  if (keys == 0) {
    return nullptr;
  }
  if (format == gr::VertexFormat::NONE || format == gr::VertexFormat::DF_SIZE) {
    fail("Failed to load scene \"{0}\". Invalid keyframe data format ({1}).", name);
  }
  if (!std::isfinite(scale) || !bias.finite()) {
    fail("Failed to load scene \"{0}\". Key values are not finite numbers.");
  }
  const int elementSize = gr::VertexFormat::getDataSize(format);
  checkCount("key", keys, elementSize);
  lang::Ptr<KeyframeSequence> sequence = new KeyframeSequence(keys, format);
  sequence->setScale(scale);
  sequence->setBias(bias);
  readFully(sequence->data(), keys * elementSize);
  // The decoded keys, with scale and bias applied by getKeyframe, are checked, since the raw bytes
  // alone cannot show it.
  for (int i = 0; i < keys; ++i) {
    if (!sequence->getKeyframe(i).finite()) {
      fail("Failed to load scene \"{0}\". Key values are not finite numbers.");
    }
  }
  return sequence;
}

// Each key is a float4 whose w component is its time; eight bytes per key is the least the
// quantised form takes.
lang::Ptr<TransformAnimation::Float3Anim> SceneInputStream::readFloat3Anim() {
  const int keys = readCount("curve key", 8);
  lang::Ptr<TransformAnimation::Float3Anim> curve = new TransformAnimation::Float3Anim;
  curve->keys.resize(keys, math::float4(0.f, 0.f, 0.f, 0.f));
  readFloat4Array16(curve->keys.data(), keys);
  return curve;
}

// A channel needs at least one key, and a rate of 0 is allowed only with a single key.
void SceneInputStream::checkChannel(const char* channel, int keys, int rate) {
  if (keys == 0) {
    fail("Failed to load scene \"{0}\". Transform animation {1} channel has no keys.", channel);
  }
  if (rate == 0 && keys > 1) {
    fail("Failed to load scene \"{0}\". Transform animation {1} key rate is 0 with {2} keys.",
         channel, keys);
  }
}

namespace {

// Curve keys carry their own times: they must ascend.
bool ascending(const TransformAnimation::Float3Anim& curve) {
  // Equal neighbouring times pass; only a decrease fails.
  for (int i = 1; i < curve.keys.size(); ++i) {
    if (curve.keys[i].w < curve.keys[i - 1].w) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Only an optional channel may be empty, and it then gives null. Rate 1 is passed because curve
// keys carry their own times.
lang::Ptr<TransformAnimation::Float3Anim> SceneInputStream::readCurve(const char* channel,
                                                                      bool required) {
  lang::Ptr<TransformAnimation::Float3Anim> curve = readFloat3Anim();
  if (!required && curve->keys.size() == 0) {
    return nullptr;
  }
  checkChannel(channel, curve->keys.size(), 1);
  if (!ascending(*curve)) {
    fail("Failed to load scene \"{0}\". Transform animation curve keys are not in time order.");
  }
  return curve;
}

// Three rate bytes and an end behaviour byte come first in every version; the behaviour may not
// exceed STOP.
lang::Ptr<TransformAnimation> SceneInputStream::readTransformAnimation() {
  const int positionRate = readByte();
  const int rotationRate = readByte();
  const int scaleRate = readByte();
  const int endBehaviour = readByte();
  if (endBehaviour > TransformAnimation::STOP) {
    fail("Failed to load scene \"{0}\". Invalid transform animation end behaviour ({1}).",
         endBehaviour);
  }
  const TransformAnimation::BehaviourType behaviour =
      TransformAnimation::BehaviourType(endBehaviour);
  // The curve form: a position curve, a sampled rotation sequence and an optional scale curve.
  if (m_version >= 192 && readBoolean()) {
    lang::Ptr<TransformAnimation::Float3Anim> position = readCurve("position", true);
    lang::Ptr<KeyframeSequence> rotation = readKeyframeSequence();
    checkChannel("rotation", rotation->keys(), rotationRate);
    // No scale keys at all means unit scale.
    lang::Ptr<TransformAnimation::Float3Anim> scale = readCurve("scale", false);
    float endTime = 0.f;
    if (m_version >= 193) {
      endTime = readFloat();
    } else if (rotationRate > 0) {
      endTime = float(rotation->keys()) / float(rotationRate);
    }
    // The negated comparison also rejects NaN, which fails every comparison.
    if (!(endTime >= 0.f) || !std::isfinite(endTime)) {
      fail("Failed to load scene \"{0}\". Invalid transform animation end time ({1}).", endTime);
    }
    return new TransformAnimation(behaviour, position, rotation, scale, positionRate, rotationRate,
                                  scaleRate, endTime);
  }
  // Unsampled, an empty sequence stands for an absent channel, in every version.
  lang::Ptr<KeyframeSequence> sequences[3];
  const char* const channels[3] = {"position", "rotation", "scale"};
  const int rates[3] = {positionRate, rotationRate, scaleRate};
  for (int i = 0; i < 3; ++i) {
    sequences[i] = readKeyframeSequence();
    if (sequences[i] && sequences[i]->keys() == 0) {
      sequences[i] = nullptr;
    }
    if (sequences[i]) {
      checkChannel(channels[i], sequences[i]->keys(), rates[i]);
    }
  }
  return new TransformAnimation(behaviour, sequences[0], sequences[1], sequences[2], positionRate,
                                rotationRate, scaleRate);
}

// The unsigned comparison rejects both a negative count and one above MAX_USER_PROPERTIES. Each
// property takes at least 4 bytes, and an empty set gives null.
lang::Ptr<UserPropertySet> SceneInputStream::readUserPropertySet(Scene*) {
  const int count = readInt();
  if (unsigned(count) > unsigned(MAX_USER_PROPERTIES)) {
    fail("Failed to load scene \"{0}\". Invalid user property set size ({1,d}).", count);
  }
  checkCount("user property", count, 4);
  if (count == 0) {
    return nullptr;
  }
  lang::Ptr<UserPropertySet> set = new UserPropertySet(count);
  for (int i = 0; i < count; ++i) {
    // Each property is a key string then a value string, stored with put.
    const lang::String key = readUTF();
    const lang::String value = readUTF();
    set->put(key, value);
  }
  return set;
}

}  // namespace hgr
