// math::float4x4 multiply and inverse and math::quaternion slerp against glm.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "math/quaternion.h"
#include "math/std/float4x4.h"

namespace {

// Matrices or quaternions per set; every timed iteration runs the operation once per element.
constexpr int kCount = 64;

// Diagonally dominant matrices, so that every inverse is well conditioned.
float element(int i, int r, int c) {
  // The diagonal is 2 plus at most 0.25, and each row's three off-diagonal entries sum to at most
  // 0.75 < 1.75. Every matrix is therefore strictly diagonally dominant and invertible.
  const float base = r == c ? 2.f : 0.f;
  // i * 16 + r * 4 + c is a different integer for every entry of every matrix, so no two entries
  // share a sine term.
  return base + 0.25f * std::sin(float(i * 16 + r * 4 + c));
}

// Fills kCount matrices through set(matrix, row, column, value).
template <class Matrix, class Set>
std::vector<Matrix> matrices(Set set) {
  std::vector<Matrix> all(kCount);
  for (int i = 0; i < kCount; ++i) {
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        set(all[i], r, c, element(i, r, c));
      }
    }
  }
  return all;
}

std::vector<math::float4x4> ourMatrices() {
  return matrices<math::float4x4>(
      [](math::float4x4& m, int r, int c, float value) { m.m[r][c] = value; });
}

// glm is column-major: m[column][row].
std::vector<glm::mat4> glmMatrices() {
  // The same element(i, r, c) goes to m[c][r], so both sets hold the same mathematical matrices.
  return matrices<glm::mat4>([](glm::mat4& m, int r, int c, float value) { m[c][r] = value; });
}

// Unit quaternions with positive dot products between neighbours, so that
// both libraries interpolate along the same arc.
template <class Quaternion>
std::vector<Quaternion> quaternions() {
  std::vector<Quaternion> all(kCount);
  for (int i = 0; i < kCount; ++i) {
    // Angles step by 0.07 rad, from 0.3 at i = 0 to 4.71 at i = 63.
    const float angle = 0.3f + 0.01f * float(i * 7);
    const float s = std::sin(angle * 0.5f);
    // sqrt(14) normalizes the axis (1, 2, 3). Then x² + y² + z² = s², and with w = cos of the half
    // angle every quaternion has unit length.
    const float len = std::sqrt(1.f + 4.f + 9.f);
    all[i].x = s * 1.f / len;
    all[i].y = s * 2.f / len;
    all[i].z = s * 3.f / len;
    all[i].w = std::cos(angle * 0.5f);
  }
  return all;
}

// Runs operation(values, i) for every i per iteration.
template <class Value, class Operation>
void forEachIndex(benchmark::State& state, const std::vector<Value>& values, Operation operation) {
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      // Each result is kept in its library's own type, then passed to DoNotOptimize so the
      // operation is not removed.
      auto result = operation(values, i);
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

int next(int i) {
  // Wraps around, so the last element pairs with the first: next(63) is 0.
  return (i + 1) % kCount;
}

void MathFloat4x4Multiply(benchmark::State& state) {
  forEachIndex(state, ourMatrices(),
               [](const std::vector<math::float4x4>& a, int i) { return a[i] * a[next(i)]; });
}
BENCHMARK(MathFloat4x4Multiply);

void GlmMat4Multiply(benchmark::State& state) {
  forEachIndex(state, glmMatrices(),
               [](const std::vector<glm::mat4>& a, int i) { return a[i] * a[next(i)]; });
}
BENCHMARK(GlmMat4Multiply);

void MathFloat4x4Inverse(benchmark::State& state) {
  forEachIndex(state, ourMatrices(),
               [](const std::vector<math::float4x4>& a, int i) { return a[i].inverse(); });
}
BENCHMARK(MathFloat4x4Inverse);

void GlmMat4Inverse(benchmark::State& state) {
  forEachIndex(state, glmMatrices(),
               [](const std::vector<glm::mat4>& a, int i) { return glm::inverse(a[i]); });
}
BENCHMARK(GlmMat4Inverse);

void MathQuaternionSlerp(benchmark::State& state) {
  forEachIndex(state, quaternions<math::quaternion>(),
               [](const std::vector<math::quaternion>& q, int i) {
                 // t runs from 0 to 63/64 across the set. math::quaternion takes t before the
                 // target, while glm::slerp below takes both quaternions and then t.
                 return q[i].slerp(float(i) / kCount, q[next(i)]);
               });
}
BENCHMARK(MathQuaternionSlerp);

void GlmQuatSlerp(benchmark::State& state) {
  forEachIndex(state, quaternions<glm::quat>(), [](const std::vector<glm::quat>& q, int i) {
    return glm::slerp(q[i], q[next(i)], float(i) / kCount);
  });
}
BENCHMARK(GlmQuatSlerp);

}  // namespace
