#include "math/InterpolationUtil.h"

#include <cmath>
#include <cstdint>

namespace math {

namespace {

// The frame position as the index arithmetic needs it: negative and NaN
// positions count as 0, so no index can leave the key range.
float framePosition(float time, float rate) {
  const float f = time * rate;
  return f >= 0.f ? f : 0.f;
}

// f truncated, capped at a value past which the once-only behaviours no
// longer change, so that huge positions do not overflow the integer.
int64_t truncatedCapped(float f, int keys) {
  const float cap = static_cast<float>(keys) + 1.f;
  return f < cap ? static_cast<int64_t>(f) : static_cast<int64_t>(keys) + 1;
}

// The cycle position fmodf(f, period) truncated, and its fraction. An
// infinite position gives NaN here, which counts as 0.
float cyclePosition(float f, int64_t period, int64_t* index) {
  float m = std::fmod(f, static_cast<float>(period));
  if (!(m >= 0.f)) {
    m = 0.f;
  }
  *index = static_cast<int64_t>(m);
  return m - std::floor(m);
}

}  // namespace

void InterpolationUtil::getFrame(float time, BehaviourType behaviour, int keys, float rate,
                                 int* indices, float* fraction) {
  float x = 0.f;
  if (keys <= 1) {
    for (int j = 0; j < 4; ++j) {
      indices[j] = 0;
    }
  } else if (static_cast<uint32_t>(behaviour) > STOP) {
    x = -1.f;
  } else {
    const int64_t n = keys;
    const float f = framePosition(time, rate);
    switch (behaviour) {
      case REPEAT: {
        int64_t i;
        x = cyclePosition(f, n, &i);
        for (int j = 0; j < 4; ++j) {
          indices[j] = static_cast<int>((n + i - 1 + j) % n);
        }
        break;
      }
      case OSCILLATE: {
        // The position within the period stands in for f: both give the same
        // cycle position, and it cannot overflow.
        const int64_t period = 2 * n;
        int64_t i;
        x = cyclePosition(f, period, &i);
        for (int j = 0; j < 4; ++j) {
          const int64_t r = (i + period - 1 + j) % period;
          indices[j] = static_cast<int>(r < n ? r : period - 1 - r);
        }
        break;
      }
      case RESET: {
        const int64_t i = truncatedCapped(f, keys);
        for (int j = 0; j < 4; ++j) {
          const int64_t k = i - 1 + j;
          indices[j] = static_cast<int>(k >= 0 && k < n ? k : 0);
        }
        x = i < n ? f - std::floor(f) : 0.f;
        break;
      }
      case STOP: {
        const int64_t i = truncatedCapped(f, keys);
        for (int j = 0; j < 4; ++j) {
          const int64_t k = i - 1 + j;
          indices[j] = static_cast<int>(k < 0 ? 0 : (k >= n ? n - 1 : k));
        }
        x = i < n ? f - std::floor(f) : 1.f;
        break;
      }
    }
  }
  if (fraction != nullptr) {
    *fraction = x;
  }
}

const char* InterpolationUtil::toString(BehaviourType behaviour) {
  switch (behaviour) {
    case REPEAT:
      return "REPEAT";
    case OSCILLATE:
      return "OSCILLATE";
    case RESET:
      return "RESET";
    case STOP:
      return "STOP";
  }
  return "INVALID";
}

void InterpolationUtil::interpolateVectorCatmullRom(int components, float x, const float* p0,
                                                    const float* p1, const float* p2,
                                                    const float* p3, float* out) {
  const float x2 = x * x;
  const float x3 = x2 * x;
  const float h00 = 2.f * x3 - 3.f * x2 + 1.f;
  const float h01 = 3.f * x2 - 2.f * x3;
  const float h10 = x3 - 2.f * x2 + x;
  const float h11 = x3 - x2;
  // The tangents of a block are formed before any of its output is written,
  // so out may be one of the keys; blocks keep any component count in bounds.
  const int BLOCK = 16;
  for (int first = 0; first < components; first += BLOCK) {
    const int count = components - first < BLOCK ? components - first : BLOCK;
    float m1[BLOCK];
    float m2[BLOCK];
    for (int c = 0; c < count; ++c) {
      m1[c] = (p2[first + c] - p0[first + c]) * 0.5f;
      m2[c] = (p3[first + c] - p1[first + c]) * 0.5f;
    }
    for (int c = 0; c < count; ++c) {
      const int k = first + c;
      out[k] = ((p1[k] * h00 + p2[k] * h01) + m1[c] * h10) + m2[c] * h11;
    }
  }
}

}  // namespace math
