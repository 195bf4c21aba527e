#pragma once

// The linear curves of transform animations: reducing a dense three-component sequence
// to the keys that carry its shape (optimizeAnim), joining the kept keys of x, y and z
// into one curve (merge), and sampling a curve at a time (sampleLinear). Used by
// TransformAnimation; declared apart so that tests can check each step.

#include "hgr/KeyframeSequence.h"
#include "hgr/TransformAnimation.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "math/float3.h"

namespace hgr {

// The keys one component keeps, in ascending order: key indices and values. Index i
// stands for the time i / rate; the last kept key of a sequence of two keys or more is
// a closing key one step past the sequence's last key.
struct KeptKeys {
  lang::Array<int> indices;
  lang::Array<float> values;
};

// The time of key index at rate keys per second; 0 for a rate of 0.
float keyTime(int index, int rate);

// Reduces each of x, y and z of the sequence on its own: the first key, every key where
// the sign or the vanishing of the first or second difference changes, a closing key,
// then at most int(keys x fraction) refinements, each adding the key where the kept keys
// are furthest off. An empty sequence keeps nothing; one key, or a rate of 0 (the
// sequence never leaves its first key), keeps the first key alone.
void optimizeAnim(const KeyframeSequence& sequence, int rate, float fraction, KeptKeys kept[3]);

// One curve holding a key at every time kept by any component, with the sequence's
// values at that time (past its last key, the last key's).
lang::Ptr<TransformAnimation::Float3Anim> merge(const KeyframeSequence& sequence, int rate,
                                                const KeptKeys kept[3]);

// The curve's x, y and z at the time, linearly between the keys around it. Past the end
// time STOP holds the last key and any other behaviour wraps the time; a time before
// the first key gives the last key. A curve without keys gives none.
math::float3 sampleLinear(const TransformAnimation::Float3Anim& curve, float time, int behaviour,
                          const math::float3& none);

}  // namespace hgr
