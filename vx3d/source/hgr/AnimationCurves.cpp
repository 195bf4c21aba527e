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

// The key of the sequence that the kept keys, evaluated linearly at every key time, miss
// by most: the first on equal errors, and -1 when none misses at all. One sweep, since
// both the key times and the kept times ascend.
int worstKey(const float* values, int keys, int rate, const KeptKeys& kept) {
  const int size = kept.indices.size();
  int p = 0;
  int worst = -1;
  float largest = 0.f;
  for (int i = 0; i < keys; ++i) {
    const float t = keyTime(i, rate);
    while (p + 1 < size && keyTime(kept.indices[p + 1], rate) <= t) {
      ++p;
    }
    float v = kept.values[size - 1];
    const float t0 = keyTime(kept.indices[p], rate);
    if (p + 1 < size && t0 <= t) {
      const float t1 = keyTime(kept.indices[p + 1], rate);
      v = lerp(kept.values[p], kept.values[p + 1], (t - t0) / (t1 - t0));
    }
    const float error = std::fabs(v - values[i]);
    if (error > largest) {
      largest = error;
      worst = i;
    }
  }
  return worst;
}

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

  for (int step = 0; step < budget; ++step) {
    const int i = worstKey(values, keys, rate, kept);
    if (i < 0) {
      break;
    }
    const int at =
        int(std::upper_bound(kept.indices.begin(), kept.indices.end(), i) - kept.indices.begin());
    kept.indices.add(at, i);
    kept.values.add(at, values[i]);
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
