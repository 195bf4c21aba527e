// Transform animation: evaluating 10,000 animations per frame against the same number of
// Catmull-Rom and slerp calls on plain arrays, and optimizing a 10,000-key channel
// against plain linear resampling of it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "hgr/TransformAnimation.h"
#include "math/InterpolationUtil.h"
#include "math/quaternion.h"

namespace {

constexpr int kAnimations = 10000;
constexpr int kKeys = 30;
constexpr int kRate = 15;
constexpr int kChannelKeys = 10000;

// The x and y components trace a unit circle, stepping 0.2 radians per key, while z rises 0.1 per
// key; the 0.01-radian term shifts the phase for each animation, so no two animations hold the
// same keys.
math::float3 positionKey(int animation, int key) {
  const float a = 0.2f * float(key) + 0.01f * float(animation);
  return math::float3(std::sin(a), std::cos(a), 0.1f * float(key));
}

// A unit quaternion for a turn of angle about the y axis, since (0, sin(angle/2), 0, cos(angle/2))
// has length one; the 30 keys span 0 to 1.45 radians plus the per-animation offset.
math::quaternion rotationKey(int animation, int key) {
  const float angle = 0.05f * float(key) + 0.001f * float(animation);
  return math::quaternion(0.f, std::sin(angle * 0.5f), 0.f, std::cos(angle * 0.5f));
}

// Every animation gets the same constructor arguments and the same key count; only the key values
// from positionKey and rotationKey differ between them.
std::vector<lang::Ptr<hgr::TransformAnimation>> animations() {
  std::vector<lang::Ptr<hgr::TransformAnimation>> all;
  for (int a = 0; a < kAnimations; ++a) {
    lang::Ptr<hgr::TransformAnimation> animation = new hgr::TransformAnimation(
        hgr::TransformAnimation::REPEAT, kKeys, kKeys, 0, kRate, kRate, kRate);
    for (int k = 0; k < kKeys; ++k) {
      animation->setPositionKey(k, positionKey(a, k));
      animation->setRotationKey(k, rotationKey(a, k));
    }
    all.push_back(animation);
  }
  return all;
}

// A frame's time that falls between keys.
float frameTime(int64_t frame) {
  // The modulo makes the times repeat every 97 frames, from 0.37 to 0.37 + 96/60 = 1.97. At kRate
  // 15 that is key positions 5.55 to 29.55, so the peer's neighbour indices wrap past the last key
  // near the end of the cycle.
  return 0.37f + float(frame % 97) * (1.f / 60.f);
}

void BM_EvalAnimations(benchmark::State& state) {
  // The animations are built once, outside the timed loop, so only eval is measured.
  const std::vector<lang::Ptr<hgr::TransformAnimation>> all = animations();
  int64_t frame = 0;
  for (auto _ : state) {
    const float time = frameTime(frame++);
    for (const lang::Ptr<hgr::TransformAnimation>& animation : all) {
      math::float3 position;
      math::quaternion rotation;
      math::float3 scale;
      animation->eval(time, &position, &rotation, &scale);
      benchmark::DoNotOptimize(position);
      benchmark::DoNotOptimize(rotation);
      benchmark::DoNotOptimize(scale);
    }
  }
  // One item is one animation evaluated in a frame.
  state.SetItemsProcessed(state.iterations() * kAnimations);
}
BENCHMARK(BM_EvalAnimations)->Unit(benchmark::kMicrosecond);

// The peer: the same keys in plain arrays, the key indices found by plain wrapping
// arithmetic, one Catmull-Rom blend and one shortest-arc slerp per animation.
void BM_PlainCatmullRomAndSlerp(benchmark::State& state) {
  std::vector<math::float3> positions(size_t(kAnimations) * kKeys);
  std::vector<math::quaternion> rotations(size_t(kAnimations) * kKeys);
  for (int a = 0; a < kAnimations; ++a) {
    for (int k = 0; k < kKeys; ++k) {
      positions[size_t(a) * kKeys + k] = positionKey(a, k);
      rotations[size_t(a) * kKeys + k] = rotationKey(a, k);
    }
  }
  int64_t frame = 0;
  for (auto _ : state) {
    const float f = frameTime(frame++) * float(kRate);
    // Worked case for frame 0: f = 0.37 * 15 = 5.55, so i = 5, u = 0.55, k0 = 4, k2 = 6, k3 = 7.
    const int i = int(f) % kKeys;
    const float u = f - std::floor(f);
    // Adding kKeys before the modulo keeps k0 non-negative: for i = 0 it gives 29, not -1.
    const int k0 = (i + kKeys - 1) % kKeys;
    const int k2 = (i + 1) % kKeys;
    const int k3 = (i + 2) % kKeys;
    for (int a = 0; a < kAnimations; ++a) {
      const math::float3* p = &positions[size_t(a) * kKeys];
      const math::quaternion* q = &rotations[size_t(a) * kKeys];
      math::float3 position;
      math::InterpolationUtil::interpolateVectorCatmullRom(3, u, &p[k0].x, &p[i].x, &p[k2].x,
                                                           &p[k3].x, &position.x);
      math::quaternion q2 = q[k2];
      // A negative dot product means q2 lies on the far hemisphere. Negating it gives the same
      // rotation, and the slerp then takes the shorter arc.
      if (q[i].x * q2.x + q[i].y * q2.y + q[i].z * q2.z + q[i].w * q2.w < 0.f) {
        q2 = math::quaternion(-q2.x, -q2.y, -q2.z, -q2.w);
      }
      const math::quaternion rotation = q[i].slerp(u, q2).normalize();
      benchmark::DoNotOptimize(position);
      benchmark::DoNotOptimize(rotation);
    }
  }
  state.SetItemsProcessed(state.iterations() * kAnimations);
}
BENCHMARK(BM_PlainCatmullRomAndSlerp)->Unit(benchmark::kMicrosecond);

math::float3 channelKey(int key) {
  // Dividing by 30 gives the key's time at 30 keys per second, so the 10,000 keys span about 333
  // seconds.
  const float t = float(key) / 30.f;
  return math::float3(std::sin(t), std::sin(0.7f * t) * 2.f, std::cos(1.3f * t));
}

void BM_OptimizeChannel(benchmark::State& state) {
  int64_t keptKeys = 0;
  for (auto _ : state) {
    // Building and filling a fresh animation is kept out of the timing. Each iteration needs one,
    // because optimize changes the channel it works on.
    state.PauseTiming();
    lang::Ptr<hgr::TransformAnimation> animation =
        new hgr::TransformAnimation(hgr::TransformAnimation::STOP, kChannelKeys, 1, 0, 30, 30, 30);
    for (int k = 0; k < kChannelKeys; ++k) {
      animation->setPositionKey(k, channelKey(k));
    }
    state.ResumeTiming();
    animation->optimize(0.05f);
    keptKeys = animation->positionKeys();
    benchmark::DoNotOptimize(keptKeys);
  }
  // The count is from the last iteration; it sits beside the peer's curve_keys counter for
  // comparison.
  state.counters["curve_keys"] = double(keptKeys);
}
BENCHMARK(BM_OptimizeChannel)->Unit(benchmark::kMillisecond);

// The peer: resampling the same channel linearly to a tenth of its keys, evenly spaced.
void BM_PlainLinearResampling(benchmark::State& state) {
  std::vector<math::float3> keys(kChannelKeys);
  for (int k = 0; k < kChannelKeys; ++k) {
    keys[k] = channelKey(k);
  }
  // This resamples 10,000 keys down to 1,000 samples.
  const int samples = kChannelKeys / 10;
  std::vector<math::float4> curve(samples);
  for (auto _ : state) {
    for (int s = 0; s < samples; ++s) {
      // This spreads the samples from the first key to the last. Sample 999 lands exactly on
      // 9,999, and sample 1 on about 10.009 (i = 10, u of about 0.009).
      const float position = float(s) * float(kChannelKeys - 1) / float(samples - 1);
      const int i = int(position);
      // At the last key there is no next key, so j stays at i and the blend returns that key
      // unchanged.
      const int j = i + 1 < kChannelKeys ? i + 1 : i;
      const float u = position - float(i);
      const math::float3 v = keys[i] + (keys[j] - keys[i]) * u;
      // The w component holds the sample's time, using the same divide by 30 as channelKey.
      curve[s] = math::float4(v, position / 30.f);
    }
    benchmark::DoNotOptimize(curve.data());
  }
  state.counters["curve_keys"] = double(samples);
}
BENCHMARK(BM_PlainLinearResampling)->Unit(benchmark::kMillisecond);

}  // namespace
