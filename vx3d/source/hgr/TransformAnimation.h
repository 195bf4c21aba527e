#pragma once

// Animation of one node's local transform: a position, a rotation and a scale channel,
// each sampled at its own key rate (keys per second), and an end behaviour for times past
// the last key. A channel is a keyframe sequence (Catmull-Rom for position and scale,
// spherical interpolation for rotation) or, for position and scale, a curve of keys with
// explicit times evaluated linearly; optimize turns dense sequences into sparse curves.
// Scenes keep their animations by node name in a TransformAnimationSet.
//
// A channel without data evaluates as the identity: position (0, 0, 0), the identity
// rotation and unit scale. A key rate of 0 never advances: the channel shows its first
// key at every time.

#include <cstdint>

#include "hgr/KeyframeSequence.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "math/float3.h"
#include "math/float3x3.h"
#include "math/float4.h"
#include "math/quaternion.h"
#include "math/std/float3x4.h"

namespace hgr {

class TransformAnimation : public lang::Object {
 public:
  // The numbering that math::InterpolationUtil::getFrame understands.
  enum BehaviourType : int { REPEAT = 0, OSCILLATE = 1, RESET = 2, STOP = 3 };

  // "REPEAT", "OSCILLATE", "RESET", "STOP", in value order.
  static const char* const BEHAVIOUR_NAMES[4];

  // A sampled channel: keys (x, y, z, time in seconds) in ascending time order; the last
  // key's time is the curve's end time.
  class Float3Anim : public lang::Object {
   public:
    lang::Array<math::float4> keys;
  };

  // Position keys (0, 0, 0) in V3_32, identity rotations in V4_32, and unit scales in
  // V3_32 only when scaleKeys is above 0. End time = positionKeys / positionKeyRate (0 for
  // a rate of 0). Rates keep their low 8 bits.
  TransformAnimation(BehaviourType endBehaviour, int positionKeys, int rotationKeys, int scaleKeys,
                     int positionKeyRate, int rotationKeyRate, int scaleKeyRate);
  // Sampled position and scale; takes references to the curves and the sequence.
  TransformAnimation(BehaviourType endBehaviour, Float3Anim* positionCurve,
                     KeyframeSequence* rotation, Float3Anim* scaleCurve, int positionKeyRate,
                     int rotationKeyRate, int scaleKeyRate, float endTime);
  // Three sequences, any of them null. End time = the position key count / the position
  // key rate (0 without a position sequence or for a rate of 0).
  TransformAnimation(BehaviourType endBehaviour, KeyframeSequence* position,
                     KeyframeSequence* rotation, KeyframeSequence* scale, int positionKeyRate,
                     int rotationKeyRate, int scaleKeyRate);
  ~TransformAnimation() override;

  // Store a value so that the key decodes exactly as that value. A sequence that is
  // not held as plain floats (V3_32 or V4_32) with scale 1 and bias zero is first
  // replaced by such a copy with the same decoded keys, so no value is cut to a packed
  // format's range and no division by its scale takes place.
  void setPositionKey(int index, const math::float3& value);
  void setScaleKey(int index, const math::float3& value);
  void setRotationKey(int index, const math::quaternion& value);

  math::float3 getPositionKey(int index) const;
  math::float3 getScaleKey(int index) const;
  math::quaternion getRotationKey(int index) const;

  // The sequence's key count, else the curve's; 0 without either.
  int positionKeys() const;
  int rotationKeys() const;
  int scaleKeys() const;

  int positionKeyRate() const { return m_positionKeyRate; }
  int rotationKeyRate() const { return m_rotationKeyRate; }
  int scaleKeyRate() const { return m_scaleKeyRate; }
  int endBehaviour() const { return m_endBehaviour; }
  float endTime() const { return m_endTime; }
  void setEndBehaviour(BehaviourType behaviour) { m_endBehaviour = uint8_t(behaviour); }

  // The channels as held (any may be null), for writing scenes.
  KeyframeSequence* positionSequence() const { return m_position; }
  KeyframeSequence* rotationSequence() const { return m_rotation; }
  KeyframeSequence* scaleSequence() const { return m_scale; }
  Float3Anim* positionCurve() const { return m_positionCurve; }
  Float3Anim* scaleCurve() const { return m_scaleCurve; }

  // The transform at the time. Allocates nothing.
  void eval(float time, math::float3* position, math::quaternion* rotation,
            math::float3* scale) const;
  // The same as a matrix; all zero when it is not finite.
  void eval(float time, math::float3x4* transform) const;

  // The position's change per second around the time: the difference of the key pair
  // the time falls in (the last pair past the end) times the rate, or the curve's over
  // one key step. Zero for one key or none and for a rate of 0; negative times count as 0.
  math::float3 getLinearVelocity(float time) const;

  // Sets the end time and cuts each sequence to the keys it needs for it (at least one);
  // never lengthens a sequence and leaves curves alone.
  void setEndTime(float endTime);

  void removeRedundantKeys();

  // Replaces the position and scale sequences by linear curves with far fewer keys;
  // fraction bounds the refinement steps to int(keys x fraction). Rotation stays.
  void optimize(float fraction);

  // Rotates every rotation key and position key by the matrix, and the position curve's
  // keys when the position is sampled. Values are stored exactly (see setPositionKey).
  void rotate(const math::float3x3& rotation);

  // Multiplies the position and scale sequences' scale and bias by the factor, and the
  // x, y and z of the curves' keys.
  void scale(float factor);

  // The end behaviour of a name in any case. Throws gr::GraphicsException
  // "Invalid animation end behavior: {0}" for any other name.
  static BehaviourType toBehaviour(const lang::String& name);

  // True when every key of the curve is finite.
  static bool isFinite(const Float3Anim& curve);

 private:
  // The four key indices and fraction of a sequence at the time.
  void getFrame(float time, int keys, int rate, int* indices, float* fraction) const;
  math::float3 evalVector(const KeyframeSequence* sequence, int rate, const Float3Anim* curve,
                          float time, const math::float3& none) const;

  float m_endTime;
  lang::Ptr<KeyframeSequence> m_position;
  lang::Ptr<KeyframeSequence> m_rotation;
  lang::Ptr<KeyframeSequence> m_scale;
  uint8_t m_positionKeyRate;
  uint8_t m_rotationKeyRate;
  uint8_t m_scaleKeyRate;
  uint8_t m_endBehaviour;
  lang::Ptr<Float3Anim> m_positionCurve;
  lang::Ptr<Float3Anim> m_scaleCurve;
};

// The cubic Bezier value at t of the four control values p[0] to p[3], in power form.
float evalBezier4(float t, const float* p);

}  // namespace hgr
