#include "hgr/AnimationCurves.h"

#include <algorithm>
#include <cmath>

#include "lang/Saturate.h"

namespace hgr {

namespace {

const float SLOPE_LIMIT = 0.001f;
const float CURVATURE_LIMIT = 1e-4f;

float lerp(float a, float b, float u) {
  return a + (b - a) * u;
}

// True when a and b differ in sign (-1 below 0, +1 otherwise), or when one of them is
// below the limit in magnitude and the other above it.
bool changes(float a, float b, float limit) {
  const float ma = std::fabs(a);
  const float mb = std::fabs(b);
  return (a < 0.f) != (b < 0.f) || (ma < limit && mb > limit) || (ma > limit && mb < limit);
}

void keep(KeptKeys& kept, int index, float value) {
  kept.indices.add(index);
  kept.values.add(value);
}

// The refinement steps int(keys x fraction), within 0 .. keys: no step can add a key
// twice, so more steps than keys change nothing.
int refinementBudget(int keys, float fraction) {
  const int budget = lang::saturatedInt(float(keys) * fraction);
  return budget < 0 ? 0 : (budget > keys ? keys : budget);
}

// Refinement: adds, one step at a time, the key of the sequence that the kept keys,
// evaluated linearly at every key time, miss by most (the first on equal errors), while
// any key is missed at all. Key time i / rate ascends with i, so the keys between two
// kept keys are exactly those whose time lies between theirs; each segment between
// neighbouring kept keys remembers its worst key, and a step measures again only the
// two segments that the new key splits.
class Refinement {
 public:
  Refinement(const float* values, int keys, int rate, KeptKeys& kept)
      : values(values), keys(keys), rate(rate), kept(kept) {
    const int segments = kept.indices.size() - 1;
    error.resize(segments, 0.f);
    worst.resize(segments, -1);
    for (int p = 0; p < segments; ++p) {
      measure(p);
    }
  }

  // False when no key is missed.
  bool step() {
    int chosen = -1;
    float largest = 0.f;
    for (int p = 0; p < error.size(); ++p) {
      if (error[p] > largest) {
        largest = error[p];
        chosen = p;
      }
    }
    if (chosen < 0) {
      return false;
    }
    const int i = worst[chosen];
    kept.indices.add(chosen + 1, i);
    kept.values.add(chosen + 1, values[i]);
    error.add(chosen + 1, 0.f);
    worst.add(chosen + 1, -1);
    measure(chosen);
    measure(chosen + 1);
    return true;
  }

 private:
  // The worst key between kept keys p and p + 1.
  void measure(int p) {
    const int first = kept.indices[p];
    const int next = kept.indices[p + 1];
    const float t0 = keyTime(first, rate);
    const float t1 = keyTime(next, rate);
    const float v0 = kept.values[p];
    const float v1 = kept.values[p + 1];
    float largest = 0.f;
    int at = -1;
    for (int i = first; i < next && i < keys; ++i) {
      const float v = lerp(v0, v1, (keyTime(i, rate) - t0) / (t1 - t0));
      const float e = std::fabs(v - values[i]);
      if (e > largest) {
        largest = e;
        at = i;
      }
    }
    error[p] = largest;
    worst[p] = at;
  }

  const float* values;
  int keys;
  int rate;
  KeptKeys& kept;
  lang::Array<float> error;
  lang::Array<int> worst;
};

void reduceComponent(const float* values, int keys, int rate, int budget, KeptKeys& kept) {
  lang::Array<float> d1(keys, 0.f);
  lang::Array<float> d2(keys, 0.f);
  for (int i = 1; i < keys; ++i) {
    d1[i] = values[i] - values[i - 1];
    d2[i] = d1[i] - d1[i - 1];
  }
  keep(kept, 0, values[0]);
  for (int i = 1; i < keys; ++i) {
    // The last key compares with key 0, whose differences are 0.
    const int j = (i + 1) % keys;
    if (changes(d1[i], d1[j], SLOPE_LIMIT) || changes(d2[i], d2[j], CURVATURE_LIMIT)) {
      keep(kept, i, values[i]);
    }
  }
  const float last = values[keys - 1];
  const bool endsAway = std::fabs(last - values[0]) > std::fabs(last - values[keys - 2]);
  keep(kept, keys, endsAway ? last : values[0]);

  Refinement refinement(values, keys, rate, kept);
  int steps = 0;
  while (steps < budget && refinement.step()) {
    ++steps;
  }
}

}  // namespace

float keyTime(int index, int rate) {
  return rate > 0 ? float(index) / float(rate) : 0.f;
}

void optimizeAnim(const KeyframeSequence& sequence, int rate, float fraction, KeptKeys kept[3]) {
  for (int c = 0; c < 3; ++c) {
    kept[c].indices.clear();
    kept[c].values.clear();
  }
  const int keys = sequence.keys();
  if (keys == 0) {
    return;
  }
  lang::Array<float> components[3];
  for (int c = 0; c < 3; ++c) {
    components[c].resize(keys, 0.f);
  }
  for (int i = 0; i < keys; ++i) {
    const math::float4 v = sequence.getKeyframe(i);
    components[0][i] = v.x;
    components[1][i] = v.y;
    components[2][i] = v.z;
  }
  if (keys == 1 || rate <= 0) {
    for (int c = 0; c < 3; ++c) {
      keep(kept[c], 0, components[c][0]);
    }
    return;
  }
  const int budget = refinementBudget(keys, fraction);
  for (int c = 0; c < 3; ++c) {
    reduceComponent(components[c].data(), keys, rate, budget, kept[c]);
  }
}

lang::Ptr<TransformAnimation::Float3Anim> merge(const KeyframeSequence& sequence, int rate,
                                                const KeptKeys kept[3]) {
  // Equal indices are equal times, and times ascend with the index.
  lang::Array<int> indices;
  for (int c = 0; c < 3; ++c) {
    for (int index : kept[c].indices) {
      int* at = std::lower_bound(indices.begin(), indices.end(), index);
      if (at == indices.end() || *at != index) {
        indices.add(int(at - indices.begin()), index);
      }
    }
  }
  lang::Ptr<TransformAnimation::Float3Anim> curve = new TransformAnimation::Float3Anim();
  const int last = sequence.keys() - 1;
  for (int index : indices) {
    const math::float4 v = sequence.getKeyframe(index < last ? index : last);
    curve->keys.add(math::float4(v.x, v.y, v.z, keyTime(index, rate)));
  }
  return curve;
}

math::float3 sampleLinear(const TransformAnimation::Float3Anim& curve, float time, int behaviour,
                          const math::float3& none) {
  const lang::Array<math::float4>& keys = curve.keys;
  const int count = keys.size();
  if (count == 0) {
    return none;
  }
  const math::float3 last = keys[count - 1].xyz();
  if (count == 1) {
    return keys[0].xyz();
  }
  const float end = keys[count - 1].w;
  float t = time;
  if (t >= end) {
    if (behaviour == TransformAnimation::STOP) {
      return last;
    }
    t = std::fmod(t, end);
  }
  // The first key later than t; the keys ascend in time.
  const math::float4* after =
      std::upper_bound(keys.begin(), keys.end(), t,
                       [](float value, const math::float4& key) { return value < key.w; });
  const int i = int(after - keys.begin());
  if (i < 1 || i >= count || !(keys[i - 1].w <= t)) {
    return last;
  }
  const math::float4& a = keys[i - 1];
  const math::float4& b = keys[i];
  const float u = (t - a.w) / (b.w - a.w);
  return math::float3(lerp(a.x, b.x, u), lerp(a.y, b.y, u), lerp(a.z, b.z, u));
}

}  // namespace hgr
