// math::float4x4 multiply and inverse and math::quaternion slerp against glm.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "math/quaternion.h"
#include "math/std/float4x4.h"

namespace {

constexpr int kCount = 64;

// Diagonally dominant matrices, so that every inverse is well conditioned.
float element(int i, int r, int c) {
  const float base = r == c ? 2.f : 0.f;
  return base + 0.25f * std::sin(float(i * 16 + r * 4 + c));
}

std::vector<math::float4x4> ourMatrices() {
  std::vector<math::float4x4> all(kCount);
  for (int i = 0; i < kCount; ++i) {
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        all[i].m[r][c] = element(i, r, c);
      }
    }
  }
  return all;
}

// glm is column-major: m[column][row].
std::vector<glm::mat4> glmMatrices() {
  std::vector<glm::mat4> all(kCount);
  for (int i = 0; i < kCount; ++i) {
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        all[i][c][r] = element(i, r, c);
      }
    }
  }
  return all;
}

// Unit quaternions with positive dot products between neighbours, so that
// both libraries interpolate along the same arc.
void quaternionComponents(int i, float* x, float* y, float* z, float* w) {
  const float angle = 0.3f + 0.01f * float(i);
  const float s = std::sin(angle * 0.5f);
  const float len = std::sqrt(1.f + 4.f + 9.f);
  *x = s * 1.f / len;
  *y = s * 2.f / len;
  *z = s * 3.f / len;
  *w = std::cos(angle * 0.5f);
}

void MathFloat4x4Multiply(benchmark::State& state) {
  const std::vector<math::float4x4> a = ourMatrices();
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      math::float4x4 p = a[i] * a[(i + 1) % kCount];
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(MathFloat4x4Multiply);

void GlmMat4Multiply(benchmark::State& state) {
  const std::vector<glm::mat4> a = glmMatrices();
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      glm::mat4 p = a[i] * a[(i + 1) % kCount];
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(GlmMat4Multiply);

void MathFloat4x4Inverse(benchmark::State& state) {
  const std::vector<math::float4x4> a = ourMatrices();
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      math::float4x4 inv = a[i].inverse();
      benchmark::DoNotOptimize(inv);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(MathFloat4x4Inverse);

void GlmMat4Inverse(benchmark::State& state) {
  const std::vector<glm::mat4> a = glmMatrices();
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      glm::mat4 inv = glm::inverse(a[i]);
      benchmark::DoNotOptimize(inv);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(GlmMat4Inverse);

void MathQuaternionSlerp(benchmark::State& state) {
  std::vector<math::quaternion> q(kCount);
  for (int i = 0; i < kCount; ++i) {
    quaternionComponents(i * 7, &q[i].x, &q[i].y, &q[i].z, &q[i].w);
  }
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      math::quaternion r = q[i].slerp(float(i) / kCount, q[(i + 1) % kCount]);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(MathQuaternionSlerp);

void GlmQuatSlerp(benchmark::State& state) {
  std::vector<glm::quat> q(kCount);
  for (int i = 0; i < kCount; ++i) {
    quaternionComponents(i * 7, &q[i].x, &q[i].y, &q[i].z, &q[i].w);
  }
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      glm::quat r = glm::slerp(q[i], q[(i + 1) % kCount], float(i) / kCount);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(GlmQuatSlerp);

}  // namespace
