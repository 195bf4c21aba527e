#pragma once

// Reads scene files: the header (checked by the constructor) and one operation per
// compound record. hgr::Scene drives it section by section.
//
// Scene files come from outside, so every count is checked before it sizes anything:
// negative counts are refused, and a count whose records could not fit in the bytes
// left in the stream is refused before a byte is allocated for it. Values that would
// reach the library's classes in a state they cannot use (an end behaviour outside the
// four, a sampled position or rotation channel with no keys, a key rate of 0 with several keys, a
// key that is not a finite number) are refused here too. Every failure is an
// io::DataCorruptedException whose message names the stream, except those of the data stream itself
// (a truncated file, an over-long name), which are io::IOException.

#include "gr/Context.h"
#include "gr/Primitive.h"
#include "gr/VertexFormat.h"
#include "hgr/KeyframeSequence.h"
#include "hgr/TransformAnimation.h"
#include "hgr/UserPropertySet.h"
#include "io/DataInputStream.h"
#include "lang/Ptr.h"
#include "math/float3.h"
#include "math/float4.h"
#include "math/quaternion.h"
#include "math/std/float3x4.h"

namespace hgr {

class Node;
class Scene;

class SceneInputStream : public io::DataInputStream {
 public:
  // The format's own limits, which the loader, hgr::SceneOutputStream and our scene writer
  // share. A file's index count is limited by the primitive it fills
  // (gr::Primitive::MAX_INDICES).
  static constexpr int OLDEST_VERSION = 170;
  static constexpr int NEWEST_VERSION = 193;
  // Files older than the header value field read as this.
  static constexpr int DEFAULT_HEADER_VALUE = 133379;
  // One below what a primitive addresses (gr::Primitive::MAX_VERTICES): the older layouts
  // keep a primitive's vertex count in 16 bits, and the newer one keeps the same range.
  static constexpr int MAX_VERTICES = 65535;
  static constexpr int MAX_USER_PROPERTIES = 1000000;
  // A quantised value q decodes as q x INVERSE_65535 x range + minimum: the
  // single-precision constant nearest to 1 / 65535.
  static constexpr float INVERSE_65535 = 1.5259022e-05f;

  // Reads and checks the header. The source is not owned.
  explicit SceneInputStream(io::InputStream* source);

  math::float3 readFloat3();
  math::float4 readFloat4();
  math::quaternion readQuaternion();
  // 12 floats, row by row, each snapped to 0, 1 or -1 when within 1e-4 of it.
  math::float3x4 readFloat3x4();

  // A node record: name, transform, flags (the node keeps its own class id), the id
  // (version 191 on) and the parent index, stored through parentIndex.
  void readNode(Node* node, int* parentIndex);
  void readVertexFormat(gr::VertexFormat* format);
  // A primitive record as a new primitive of the context (the caller takes the first
  // reference); its material index is stored through materialIndex.
  lang::Ptr<gr::Primitive> readPrimitive(gr::Context* context, int* materialIndex);
  // Null for an absent sequence of an older file.
  lang::Ptr<KeyframeSequence> readKeyframeSequence();
  lang::Ptr<TransformAnimation::Float3Anim> readFloat3Anim();
  lang::Ptr<TransformAnimation> readTransformAnimation();
  // count quantised vectors into destination, which holds at least count of them.
  void readFloat4Array16(math::float4* destination, int count);
  void readFloat3Array16(math::float3* destination, int count);
  // Null for a record of 0 entries. The scene is not used.
  lang::Ptr<UserPropertySet> readUserPropertySet(Scene* scene);

  // An i32 count of records of at least minimumBytes bytes each. A negative count, or one
  // whose records cannot fit in the bytes left, throws io::DataCorruptedException
  // "Failed to load scene \"{0}\". Invalid {1} count ({2})." naming what.
  int readCount(const char* what, int minimumBytes);
  // The same check for a count already read.
  void checkCount(const char* what, int count, int minimumBytes);

  bool hasData(int mask) const { return (m_dataFlags & mask) != 0; }
  gr::Context::PlatformType platform() const { return m_platform; }
  int version() const { return m_version; }
  int headerValue() const { return m_headerValue; }
  int dataFlags() const { return m_dataFlags; }

 private:
  // Throws io::DataCorruptedException with the stream's name as {0}.
  template <class... Args>
  [[noreturn]] void fail(const char* pattern, const Args&... arguments) const;
  void readVertexStreams(gr::Primitive* primitive, const gr::VertexFormat& format, int vertices,
                         const math::float4& positionScaleBias);
  void readIndices(gr::Primitive* primitive, int vertices, int indices);
  void readQuantised(float* destination, int count, int dimension);
  void checkChannel(const char* channel, int keys, int rate);
  // A sampled channel's curve: keys in time order, at least one when the channel is
  // required; null for an optional channel without keys.
  lang::Ptr<TransformAnimation::Float3Anim> readCurve(const char* channel, bool required);

  int m_version;
  int m_headerValue;
  int m_dataFlags;
  gr::Context::PlatformType m_platform;
};

// The snapping both scene streams apply to matrix values.
float snapSceneValue(float value);

}  // namespace hgr
