/*
 * Keeps the keys as raw bytes in the sequence's format and converts them through gr::VertexFormat
 * on each read and write; scale and bias apply on decode only. getBound decodes every key and
 * feeds getPacked, which derives a new scale and bias from the bound. setKeys is the only place
 * the byte buffer is resized.
 */
#include "hgr/KeyframeSequence.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lang/Exception.h"
#include "lang/OutOfMemoryException.h"
#include "lang/throwError.h"

namespace hgr {

namespace {

math::float4 splat(float v) {
  return math::float4(v, v, v, v);
}

const math::float4 ZERO(0.f, 0.f, 0.f, 0.f);

// True when a component differs, a component that is not a number included.
bool differs(const math::float4& a, const math::float4& b) {
  return !(a.x == b.x) || !(a.y == b.y) || !(a.z == b.z) || !(a.w == b.w);
}

}  // namespace

KeyframeSequence::KeyframeSequence(int keys, DataFormat format)
    : m_keys(0), m_format(format), m_scale(1.f), m_bias(ZERO) {
  // This runs in the body because the byte size depends on m_format, which is set by this point.
  setKeys(keys);
}

KeyframeSequence::~KeyframeSequence() {}

void KeyframeSequence::setKeyframe(int index, const math::float4& value) {
  // The value goes in as one 16-byte V4_32 element with scale 1 and bias zero.
  setKeyframe(index, &value, sizeof(math::float4), gr::VertexFormat::V4_32, 1.f, ZERO, 1);
}

void KeyframeSequence::setKeyframe(int index, const void* source, int sourcePitch,
                                   DataFormat sourceFormat, float sourceScale,
                                   const math::float4& sourceBias, int count) {
  const int size = elementSize();
  gr::VertexFormat::copyData(m_data.data() + ptrdiff_t(index) * size, size, m_format, source,
                             sourcePitch, sourceFormat, splat(sourceScale), sourceBias, count);
}

math::float4 KeyframeSequence::getKeyframe(int index) const {
  math::float4 v(ZERO);
  // Animations decode plain float keys every frame: read those directly.
  if (m_format == gr::VertexFormat::V3_32) {
    // 12 and 16 bytes are three and four 32-bit floats; v starts at zero, so a V3_32 key decodes
    // with w 0.
    std::memcpy(&v, m_data.data() + ptrdiff_t(index) * 12, 12);
  } else if (m_format == gr::VertexFormat::V4_32) {
    std::memcpy(&v, m_data.data() + ptrdiff_t(index) * 16, 16);
  } else {
    gr::VertexFormat::getData(m_format, m_data.data() + ptrdiff_t(index) * elementSize(), &v);
  }
  // Example: a stored 100 with scale 0.5 and bias 2 decodes as 52.
  return v * m_scale + m_bias;
}

void KeyframeSequence::getKeyframe(int index, void* destination, int destinationPitch,
                                   DataFormat destinationFormat, int count) const {
  const int size = elementSize();
  gr::VertexFormat::copyData(destination, destinationPitch, destinationFormat,
                             m_data.data() + ptrdiff_t(index) * size, size, m_format,
                             splat(m_scale), m_bias, count);
}

void KeyframeSequence::getBound(math::float4* minimum, math::float4* maximum) const {
  math::float4 low = splat(FLT_MAX);
  math::float4 high = splat(-FLT_MAX);
  for (int i = 0; i < m_keys; ++i) {
    const math::float4 v = getKeyframe(i);
    low = math::float4(std::fmin(low.x, v.x), std::fmin(low.y, v.y), std::fmin(low.z, v.z),
                       std::fmin(low.w, v.w));
    high = math::float4(std::fmax(high.x, v.x), std::fmax(high.y, v.y), std::fmax(high.z, v.z),
                        std::fmax(high.w, v.w));
  }
  // This is also true when every key's x is NaN, because fmin and fmax skip NaN and leave the
  // start values in place.
  if (high.x < low.x) {
    low = ZERO;
    high = ZERO;
  }
  *minimum = low;
  *maximum = high;
}

lang::Ptr<KeyframeSequence> KeyframeSequence::getPacked(DataFormat format,
                                                        float largestMagnitude) const {
  // The packed scale divides by the magnitude.
  if (!(largestMagnitude > 0.f && largestMagnitude <= FLT_MAX)) {
    lang::throwError(lang::Exception(lang::Format(
        "Invalid largest stored magnitude {0} for packed keyframes: it must be positive",
        double(largestMagnitude))));
  }
  math::float4 low;
  math::float4 high;
  getBound(&low, &high);
  const math::float4 centre = (low + high) * 0.5f;
  // Using 0.505 instead of 0.5 leaves a 1% margin, so the extreme keys store just under
  // largestMagnitude; only x, y and z set the extent.
  const math::float4 half = (high - low) * 0.505f;
  const float extent = std::fmax(half.x, std::fmax(half.y, half.z));
  // Equal keys give an extent of 0: every stored key is then 0, and the bias alone decodes them
  // exactly.
  const float f = extent > FLT_MIN ? 1.f / extent : 0.f;

  lang::Ptr<KeyframeSequence> packed = new KeyframeSequence(m_keys, format);
  packed->setScale(extent * (1.f / largestMagnitude));
  packed->setBias(centre);
  // Example: x from 0 to 10 with largestMagnitude 32767 gives centre 5, extent 5.05 and factor
  // about 6488.5. Key 10 then stores about 32443, which decodes as 32443 x 5.05 / 32767 + 5, about
  // 10.
  const float factor = f * largestMagnitude;
  for (int i = 0; i < m_keys; ++i) {
    packed->setKeyframe(i, (getKeyframe(i) - centre) * factor);
  }
  return packed;
}

void KeyframeSequence::removeRedundantKeys() {
  if (m_keys < 2) {
    return;
  }
  const math::float4 first = getKeyframe(0);
  for (int i = 1; i < m_keys; ++i) {
    // Keys are compared decoded, and a NaN component never compares equal, so a sequence with one
    // is kept whole.
    if (differs(getKeyframe(i), first)) {
      return;
    }
  }
  setKeys(1);
}

void KeyframeSequence::setKeys(int keys) {
  const int n = keys > 0 ? keys : 0;
  // The product is taken in 64 bits so the check sees the true size: 200000000 keys of 16 bytes is
  // 3.2e9, which is above INT32_MAX and throws.
  const int64_t bytes = int64_t(n) * elementSize();
  if (bytes > INT32_MAX) {
    lang::throw_OutOfMemoryException();
  }
  m_data.resize(int(bytes), 0);
  m_keys = n;
}

}  // namespace hgr
