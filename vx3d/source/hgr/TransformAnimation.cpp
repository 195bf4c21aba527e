/*
 * Holds and evaluates a node's animated transform. Each position or scale channel is a keyframe
 * sequence or a linear curve, and rotation is always a sequence. Key setters go through
 * storePlain, which first converts a packed or scaled sequence into plain floats so that stored
 * values decode exactly. eval samples each channel separately: getFrame picks the keys from the
 * key rate and end behaviour, then Catmull-Rom, the curve sampler or slerp combines them. The
 * editing operations (setEndTime, optimize, rotate, scale) change the held sequences or curves in
 * place, so later evaluations see the result.
 */
#include "hgr/TransformAnimation.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "hgr/AnimationCurves.h"
#include "lang/Saturate.h"
#include "lang/throwError.h"
#include "math/InterpolationUtil.h"
#include "surface/GraphicsException.h"

namespace hgr {

namespace {

typedef gr::VertexFormat VF;

// Defaults for a channel without data: no translation, the identity rotation and unit scale.
const math::float3 ZERO3(0.f, 0.f, 0.f);
const math::float3 ONE3(1.f, 1.f, 1.f);
const math::quaternion IDENTITY(0.f, 0.f, 0.f, 1.f);

// keys / rate in single precision; 0 for a rate of 0, which never advances.
float durationOf(int keys, int rate) {
  // For example, 30 keys at rate 15 last 2 seconds; the rate test avoids a division by zero.
  return rate > 0 ? float(keys) / float(rate) : 0.f;
}

math::quaternion toQuaternion(const math::float4& v) {
  return math::quaternion(v.x, v.y, v.z, v.w);
}

// Makes the sequence hold its decoded keys as plain floats of the format with scale 1
// and bias zero, so that a value stored into it decodes as exactly that value.
void makePlain(lang::Ptr<KeyframeSequence>& sequence, VF::DataFormat format) {
  const math::float4 zero(0.f, 0.f, 0.f, 0.f);
  // A sequence that is already plain is kept as the same object, so the following setKeyframe
  // writes into it in place.
  if (sequence->format() == format && sequence->scale() == 1.f && sequence->bias() == zero) {
    return;
  }
  const int keys = sequence->keys();
  lang::Ptr<KeyframeSequence> plain = new KeyframeSequence(keys, format);
  // Decodes every key of the old sequence into the copy's storage in the target format, using the
  // copy's element size as the stride.
  sequence->getKeyframe(0, plain->data(), plain->elementSize(), format, keys);
  // Only this pointer moves to the copy; the old sequence is no longer referenced from here.
  sequence = plain;
}

void storePlain(lang::Ptr<KeyframeSequence>& sequence, VF::DataFormat format, int index,
                const math::float4& value) {
  makePlain(sequence, format);
  // Converting first means the float written here decodes back as exactly this value, with no
  // packing range and no division by a scale.
  sequence->setKeyframe(index, value);
}

// Cuts the sequence to the keys that an end time needs at its rate, at least one.
void cutToEndTime(KeyframeSequence* sequence, int rate, float endTime) {
  if (!sequence) {
    return;
  }
  // Rounds rate x endTime to the nearest key and adds one for the key at the end time itself; rate
  // 30 and end 2 s give 60 + 1 = 61 keys. The 64-bit sum cannot overflow even when saturatedInt
  // clamps.
  const int64_t needed = int64_t(lang::saturatedInt(float(rate) * endTime + 0.5f)) + 1;
  // A negative end time still keeps one key; the count is capped at the int range.
  const int keys = needed < 1 ? 1 : int(needed < INT32_MAX ? needed : INT32_MAX);
  // Only ever shortens the sequence; a later end time leaves it as it is.
  if (keys < sequence->keys()) {
    sequence->setKeys(keys);
  }
}

// Replaces a sequence by its optimized curve.
void toCurve(lang::Ptr<KeyframeSequence>& sequence, int rate, float fraction,
             lang::Ptr<TransformAnimation::Float3Anim>& curve) {
  if (!sequence) {
    return;
  }
  KeptKeys kept[3];
  // optimizeAnim fills the three KeptKeys records, and merge reads them to build the sparse curve.
  optimizeAnim(*sequence, rate, fraction, kept);
  curve = merge(*sequence, rate, kept);
  // Dropping the sequence makes the key counts and evalVector fall through to the curve.
  sequence = nullptr;
}

void multiplyValues(KeyframeSequence* sequence, float factor) {
  if (sequence) {
    // Multiplying both scale and bias scales each decoded value by the factor without rewriting
    // the stored keys.
    sequence->setScale(sequence->scale() * factor);
    sequence->setBias(sequence->bias() * factor);
  }
}

void multiplyValues(TransformAnimation::Float3Anim* curve, float factor) {
  if (curve) {
    for (math::float4& key : curve->keys) {
      // w is the key's time, so it is left alone and the timing stays the same.
      key = math::float4(key.x * factor, key.y * factor, key.z * factor, key.w);
    }
  }
}

}  // namespace

// The order must match the enum values, because toBehaviour returns the matching index.
const char* const TransformAnimation::BEHAVIOUR_NAMES[4] = {"REPEAT", "OSCILLATE", "RESET", "STOP"};

TransformAnimation::TransformAnimation(BehaviourType endBehaviour, int positionKeys,
                                       int rotationKeys, int scaleKeys, int positionKeyRate,
                                       int rotationKeyRate, int scaleKeyRate)
    : m_endTime(0.f),
      m_position(new KeyframeSequence(positionKeys, VF::V3_32)),
      m_rotation(new KeyframeSequence(rotationKeys, VF::V4_32)),
      m_positionKeyRate(uint8_t(positionKeyRate)),
      m_rotationKeyRate(uint8_t(rotationKeyRate)),
      m_scaleKeyRate(uint8_t(scaleKeyRate)),
      m_endBehaviour(uint8_t(endBehaviour)) {
  // With no scale sequence, evaluation falls back to unit scale.
  if (scaleKeys > 0) {
    m_scale = new KeyframeSequence(scaleKeys, VF::V3_32);
  }
  // These sequences are new and already plain V3_32/V4_32, so the setters write in place without
  // copying.
  for (int i = 0; i < m_position->keys(); ++i) {
    setPositionKey(i, ZERO3);
  }
  for (int i = 0; i < m_rotation->keys(); ++i) {
    setRotationKey(i, IDENTITY);
  }
  for (int i = 0; m_scale && i < m_scale->keys(); ++i) {
    setScaleKey(i, ONE3);
  }
  // End time comes from the position channel only: 60 keys at rate 30 give 2 s, whatever the other
  // channels hold.
  m_endTime = durationOf(m_position->keys(), m_positionKeyRate);
}

// The end time is taken as given rather than derived; the position and scale sequences stay null,
// so the curves drive those channels.
TransformAnimation::TransformAnimation(BehaviourType endBehaviour, Float3Anim* positionCurve,
                                       KeyframeSequence* rotation, Float3Anim* scaleCurve,
                                       int positionKeyRate, int rotationKeyRate, int scaleKeyRate,
                                       float endTime)
    : m_endTime(endTime),
      m_rotation(rotation),
      m_positionKeyRate(uint8_t(positionKeyRate)),
      m_rotationKeyRate(uint8_t(rotationKeyRate)),
      m_scaleKeyRate(uint8_t(scaleKeyRate)),
      m_endBehaviour(uint8_t(endBehaviour)),
      m_positionCurve(positionCurve),
      m_scaleCurve(scaleCurve) {}

TransformAnimation::TransformAnimation(BehaviourType endBehaviour, KeyframeSequence* position,
                                       KeyframeSequence* rotation, KeyframeSequence* scale,
                                       int positionKeyRate, int rotationKeyRate, int scaleKeyRate)
    : m_endTime(0.f),
      m_position(position),
      m_rotation(rotation),
      m_scale(scale),
      m_positionKeyRate(uint8_t(positionKeyRate)),
      m_rotationKeyRate(uint8_t(rotationKeyRate)),
      m_scaleKeyRate(uint8_t(scaleKeyRate)),
      m_endBehaviour(uint8_t(endBehaviour)) {
  // The sequences are held as passed, in whatever format they have; a setter converts a sequence
  // on its first write.
  m_endTime = durationOf(position ? position->keys() : 0, m_positionKeyRate);
}

TransformAnimation::~TransformAnimation() {}

void TransformAnimation::setPositionKey(int index, const math::float3& value) {
  storePlain(m_position, VF::V3_32, index, math::float4(value, 0.f));
}

void TransformAnimation::setScaleKey(int index, const math::float3& value) {
  storePlain(m_scale, VF::V3_32, index, math::float4(value, 0.f));
}

void TransformAnimation::setRotationKey(int index, const math::quaternion& value) {
  storePlain(m_rotation, VF::V4_32, index, math::float4(value.x, value.y, value.z, value.w));
}

math::float3 TransformAnimation::getPositionKey(int index) const {
  return m_position->getKeyframe(index).xyz();
}

math::float3 TransformAnimation::getScaleKey(int index) const {
  return m_scale->getKeyframe(index).xyz();
}

math::quaternion TransformAnimation::getRotationKey(int index) const {
  return toQuaternion(m_rotation->getKeyframe(index));
}

int TransformAnimation::positionKeys() const {
  if (m_position) {
    return m_position->keys();
  }
  return m_positionCurve ? m_positionCurve->keys.size() : 0;
}

int TransformAnimation::rotationKeys() const {
  return m_rotation ? m_rotation->keys() : 0;
}

int TransformAnimation::scaleKeys() const {
  if (m_scale) {
    return m_scale->keys();
  }
  return m_scaleCurve ? m_scaleCurve->keys.size() : 0;
}

void TransformAnimation::getFrame(float time, int keys, int rate, int* indices,
                                  float* fraction) const {
  // The four indices surround the time for Catmull-Rom, and the time falls between indices[1] and
  // indices[2] at the fraction.
  math::InterpolationUtil::getFrame(time, math::InterpolationUtil::BehaviourType(m_endBehaviour),
                                    keys, float(rate), indices, fraction);
  // An end behaviour outside the four leaves the indices alone: show the first key.
  if (m_endBehaviour > STOP) {
    for (int j = 0; j < 4; ++j) {
      indices[j] = 0;
    }
    *fraction = 0.f;
  }
}

math::float3 TransformAnimation::evalVector(const KeyframeSequence* sequence, int rate,
                                            const Float3Anim* curve, float time,
                                            const math::float3& none) const {
  if (!sequence) {
    // A sequence takes precedence over a curve when both are set.
    return curve ? sampleLinear(*curve, time, m_endBehaviour, none) : none;
  }
  // An empty sequence returns the default instead of asking getFrame about zero keys.
  if (sequence->keys() == 0) {
    return none;
  }
  int k[4];
  float f;
  getFrame(time, sequence->keys(), rate, k, &f);
  math::float4 keys[4];
  for (int j = 0; j < 4; ++j) {
    keys[j] = sequence->getKeyframe(k[j]);
  }
  math::float3 out;
  // Dimension 3 interpolates only x, y and z of the decoded float4 keys.
  math::InterpolationUtil::interpolateVectorCatmullRom(3, f, &keys[0].x, &keys[1].x, &keys[2].x,
                                                       &keys[3].x, &out.x);
  return out;
}

void TransformAnimation::eval(float time, math::float3* position, math::quaternion* rotation,
                              math::float3* scale) const {
  *position = evalVector(m_position, m_positionKeyRate, m_positionCurve, time, ZERO3);

  // Rotation has no curve form, so this count is the sequence's.
  const int n = rotationKeys();
  if (n == 0) {
    *rotation = IDENTITY;
  } else {
    int k[4];
    float f;
    getFrame(time, n, m_rotationKeyRate, k, &f);
    const math::quaternion q1 = getRotationKey(k[1]);
    math::quaternion q2 = getRotationKey(k[2]);
    // q and -q are the same rotation; a negative dot product means the short arc lies toward -q2.
    // For example, q1 = (0,0,0,1) against q2 = (0,0,0,-1) would otherwise spin through a full
    // turn.
    if (q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w < 0.f) {
      q2 = math::quaternion(-q2.x, -q2.y, -q2.z, -q2.w);
    }
    *rotation = q1.slerp(f, q2).normalize();
  }

  *scale = evalVector(m_scale, m_scaleKeyRate, m_scaleCurve, time, ONE3);
}

void TransformAnimation::eval(float time, math::float3x4* transform) const {
  math::float3 position;
  math::quaternion rotation;
  math::float3 scale;
  eval(time, &position, &rotation, &scale);
  *transform = math::float3x4(rotation, position, scale);
  // A NaN in any key, time or component propagates into the matrix; the zero matrix keeps it out
  // of the node transforms.
  if (!transform->finite()) {
    *transform = math::float3x4(0.f);
  }
}

math::float3 TransformAnimation::getLinearVelocity(float time) const {
  const int n = positionKeys();
  const int rate = m_positionKeyRate;
  // With one key or none there is no pair to difference, and a rate of 0 never advances.
  if (n <= 1 || rate == 0) {
    return ZERO3;
  }
  if (!m_position) {
    // The curve case is a forward difference over one key step: at rate 10, the change over 0.1 s
    // times 10.
    const float step = 1.f / float(rate);
    return (sampleLinear(*m_positionCurve, time + step, m_endBehaviour, ZERO3) -
            sampleLinear(*m_positionCurve, time, m_endBehaviour, ZERO3)) *
           float(rate);
  }
  // int(rate x time) modulo n, kept within the keys for negative, huge and NaN times.
  float position = std::fmod(float(rate) * time, float(n));
  // fmod keeps the sign of a negative time and passes NaN through; both fail this test and become
  // 0.
  if (!(position >= 0.f)) {
    position = 0.f;
  }
  int a = int(position);
  int b = a + 1;
  // For example, rate 10, time 2.35 and 8 keys give 23.5 mod 8 = 7.5, so a = 7 and b = 8; that is
  // past the last key, so the pair becomes 6 and 7.
  if (b >= n) {
    a = n - 2;
    b = n - 1;
  }
  return (getPositionKey(b) - getPositionKey(a)) * float(rate);
}

void TransformAnimation::setEndTime(float endTime) {
  m_endTime = endTime;
  // Each sequence is cut at its own rate; the curves keep all their keys.
  cutToEndTime(m_position, m_positionKeyRate, endTime);
  cutToEndTime(m_rotation, m_rotationKeyRate, endTime);
  cutToEndTime(m_scale, m_scaleKeyRate, endTime);
}

void TransformAnimation::removeRedundantKeys() {
  for (KeyframeSequence* sequence : {m_position.ptr(), m_rotation.ptr(), m_scale.ptr()}) {
    if (sequence) {
      sequence->removeRedundantKeys();
    }
  }
}

void TransformAnimation::optimize(float fraction) {
  // Redundant keys are removed first, so the curve optimization starts from fewer keys.
  removeRedundantKeys();
  // Only position and scale become curves; rotation stays a sequence.
  toCurve(m_position, m_positionKeyRate, fraction, m_positionCurve);
  toCurve(m_scale, m_scaleKeyRate, fraction, m_scaleCurve);
}

void TransformAnimation::rotate(const math::float3x3& rotation) {
  for (int i = 0; i < rotationKeys(); ++i) {
    // Premultiplies each key's matrix, so the rotation is applied after the animated one;
    // positions turn by the same matrix, so the whole path turns with it.
    const math::float3x3 product = rotation * math::float3x3(getRotationKey(i));
    setRotationKey(i, math::quaternion(product));
  }
  if (m_position) {
    for (int i = 0; i < m_position->keys(); ++i) {
      setPositionKey(i, rotation.rotate(getPositionKey(i)));
    }
  } else if (m_positionCurve) {
    for (math::float4& key : m_positionCurve->keys) {
      // The key's time in w is kept unchanged.
      key = math::float4(rotation.rotate(key.xyz()), key.w);
    }
  }
}

void TransformAnimation::scale(float factor) {
  // Rotations are not touched, because scaling applies only to lengths.
  multiplyValues(m_position.ptr(), factor);
  multiplyValues(m_scale.ptr(), factor);
  multiplyValues(m_positionCurve.ptr(), factor);
  multiplyValues(m_scaleCurve.ptr(), factor);
}

TransformAnimation::BehaviourType TransformAnimation::toBehaviour(const lang::String& name) {
  // Comparing the upper-cased name makes the lookup ignore case: "repeat" and "Repeat" both give
  // REPEAT.
  const lang::String upper = name.toUpperCase();
  for (int i = 0; i < 4; ++i) {
    if (upper == BEHAVIOUR_NAMES[i]) {
      return BehaviourType(i);
    }
  }
  lang::throwError(
      gr::GraphicsException(lang::Format("Invalid animation end behavior: {0}", name)));
}

bool TransformAnimation::isFinite(const Float3Anim& curve) {
  // One non-finite component of any key, including its time, makes the whole curve non-finite.
  for (const math::float4& key : curve.keys) {
    if (!key.finite()) {
      return false;
    }
  }
  return true;
}

float evalBezier4(float t, const float* p) {
  // Converts the control values to cubic coefficients. For p = 0, 1, 2, 3: c = 3, b = 0, a = 0, so
  // the value is 3t and t = 0.5 gives 1.5.
  const float c = 3.f * (p[1] - p[0]);
  const float b = 3.f * (p[2] - p[1]) - c;
  const float a = p[3] - p[0] - c - b;
  return a * t * t * t + b * t * t + c * t + p[0];
}

}  // namespace hgr
