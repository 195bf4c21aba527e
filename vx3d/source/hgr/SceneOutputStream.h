#pragma once

// Writes scene files: the header (in the constructor, always the newest version) and one
// operation per compound record; whoever writes a whole file writes the counts, check
// ids, fog, textures, materials and animation names with the plain data operations and
// calls these for the rest, in the order of hgr::Scene's loader.
//
// A record that the reader would refuse is refused here before a byte of it is written
// (io::IOException naming the target stream): a node whose parent or bones are not in
// the lists given, a name of 32,768 bytes or more, camera planes or field of view outside
// the loader's ranges, a light of the ambient type or with a cone outside 0..pi, more
// than 100,000 lines or paths, a key that is not a finite number, a channel the loader
// cannot evaluate. Keyframe values are written as they decode (scale and bias applied),
// so a file written here reads back to the same values, within the quantisation.

#include <unordered_map>

#include "gr/Context.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/VertexFormat.h"
#include "hgr/KeyframeSequence.h"
#include "hgr/TransformAnimation.h"
#include "hgr/UserPropertySet.h"
#include "io/DataOutputStream.h"
#include "lang/Array.h"
#include "lang/Math.h"
#include "math/float3.h"
#include "math/float4.h"
#include "math/quaternion.h"
#include "math/std/float3x4.h"

namespace hgr {

class Camera;
class Dummy;
class Light;
class Lines;
class Mesh;
class Node;

class SceneOutputStream : public io::DataOutputStream {
 public:
  static constexpr int VERSION = 193;
  // The loader's limits, which the writer keeps too.
  static constexpr int MAX_LINES = 100000;
  static constexpr float MIN_FRONT = 1e-4f;
  static constexpr float MAX_BACK = 1e9f;
  static constexpr float MIN_FOV = 0.02617994f;
  static constexpr float MAX_FOV = 3.1241393f;
  static constexpr float MAX_CONE = lang::Math::PI;

  // Writes the header. The target is not owned.
  SceneOutputStream(io::OutputStream* target, int dataFlags, gr::Context::PlatformType platform,
                    int headerValue);

  void writeFloat3(const math::float3& value);
  void writeFloat4(const math::float4& value);
  void writeQuaternion(const math::quaternion& value);
  // 12 floats, row by row, each snapped as the reader snaps them.
  void writeFloat3x4(const math::float3x4& value);

  void writeVertexFormat(const gr::VertexFormat& format);
  // The material index written is the position of the primitive's shader in shaders.
  void writePrimitive(gr::Primitive* primitive, const lang::Array<gr::Shader*>& shaders);
  void writeNode(const Node* node, const lang::Array<Node*>& nodes);
  void writeMesh(const Mesh* mesh, const lang::Array<gr::Primitive*>& primitives,
                 const lang::Array<Node*>& nodes);
  void writeCamera(const Camera* camera, const lang::Array<Node*>& nodes);
  void writeLight(const Light* light, const lang::Array<Node*>& nodes);
  void writeDummy(const Dummy* dummy, const lang::Array<Node*>& nodes);
  void writeLines(const Lines* lines, const lang::Array<Node*>& nodes);
  void writeTransformAnimation(const TransformAnimation* animation);
  void writeFloat3Anim(const TransformAnimation::Float3Anim* curve);
  // Only V3_32 and V4_32 sequences; null writes an empty sequence of dimension 3.
  void writeKeyframeSequence(const KeyframeSequence* sequence);
  void writeFloat4Array16(const math::float4* source, int count);
  void writeFloat3Array16(const math::float3* source, int count);
  void writeUserPropertySet(const UserPropertySet* set);

  bool hasData(int mask) const { return (m_dataFlags & mask) != 0; }

 private:
  template <class... Args>
  [[noreturn]] void fail(const char* pattern, const Args&... arguments) const;
  void checkString(const lang::String& text);
  // The node's name and parent, as writeNode needs them.
  void checkNode(const Node* node, const lang::Array<Node*>& nodes);
  void checkKeys(const float* values, int count);
  void checkAnimation(const TransformAnimation* animation);
  void writeQuantised(const float* source, int count, int dimension);
  void writeNodeChecked(const Node* node, const lang::Array<Node*>& nodes);

  // Where an item stands in the list a caller passes with every record (its first place,
  // -1 when absent). The places are kept between records, so a file of n records costs
  // n lookups rather than n searches of the list; a place found is checked against the
  // list, and a list changed since is indexed anew.
  template <class T>
  class ListIndex {
   public:
    int indexOf(const lang::Array<T*>& list, const T* item);

   private:
    void rebuild(const lang::Array<T*>& list);

    std::unordered_map<const T*, int> m_places;
    const T* const* m_data = nullptr;
    int m_size = -1;
  };

  int m_dataFlags;
  ListIndex<Node> m_nodeIndex;
  ListIndex<gr::Primitive> m_primitiveIndex;
};

}  // namespace hgr
