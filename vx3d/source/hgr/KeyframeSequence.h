#pragma once

// One channel of an animation as a numbered series of keys: positions, rotations
// (quaternions) or scales. Keys are stored in any element format of gr::VertexFormat,
// floats or packed integers, and the sequence's scale and bias turn a stored key back
// into its value: value = stored x scale + bias, on all four components. Transform
// animations keep their channels in sequences; scene files read and write them.

#include <cstdint>

#include "gr/VertexFormat.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "math/float4.h"

namespace hgr {

class KeyframeSequence : public lang::Object {
 public:
  typedef gr::VertexFormat::DataFormat DataFormat;

  // keys zero keys in the format; scale 1, bias zero. A negative count makes an empty
  // sequence.
  KeyframeSequence(int keys, DataFormat format);
  ~KeyframeSequence() override;

  // Stores the value as it is (the sequence's scale and bias are not involved).
  void setKeyframe(int index, const math::float4& value);
  // Stores count source elements from the index on: each widened to a float4 (missing
  // components 0), times sourceScale, plus sourceBias, converted to the sequence's format.
  void setKeyframe(int index, const void* source, int sourcePitch, DataFormat sourceFormat,
                   float sourceScale, const math::float4& sourceBias, int count);

  // The decoded key: stored x scale + bias.
  math::float4 getKeyframe(int index) const;
  // Decodes count keys from the index on into the destination format.
  void getKeyframe(int index, void* destination, int destinationPitch, DataFormat destinationFormat,
                   int count) const;

  // The component-wise bound of the decoded keys; two zero vectors without keys.
  void getBound(math::float4* minimum, math::float4* maximum) const;

  // A copy in the format whose stored x, y and z stay within about
  // largestMagnitude / 1.01, with scale and bias chosen from the keys' bound. Throws
  // lang::Exception for a largest magnitude that is not a positive finite number.
  lang::Ptr<KeyframeSequence> getPacked(DataFormat format, float largestMagnitude) const;

  // Shrinks the sequence to its first key when every key decodes equal to it.
  void removeRedundantKeys();

  // Resizes to keys keys: new keys are stored zeros, a shorter count keeps the first
  // keys. A negative count empties the sequence.
  void setKeys(int keys);

  // The stored data is not touched, so the decoded values change.
  void setScale(float scale) { m_scale = scale; }
  void setBias(const math::float4& bias) { m_bias = bias; }

  int keys() const { return m_keys; }
  DataFormat format() const { return m_format; }
  float scale() const { return m_scale; }
  const math::float4& bias() const { return m_bias; }
  // Bytes of one stored key.
  int elementSize() const { return gr::VertexFormat::getDataSize(m_format); }
  // The stored keys, keys() x elementSize() bytes in the format's memory layout.
  uint8_t* data() { return m_data.data(); }
  const uint8_t* data() const { return m_data.data(); }

 private:
  lang::Array<uint8_t> m_data;
  int m_keys;
  DataFormat m_format;
  float m_scale;
  math::float4 m_bias;
};

}  // namespace hgr
