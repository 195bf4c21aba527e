#pragma once

#include <cstdint>

// Sampling of keyframe tracks at an arbitrary time: the four neighbouring key
// indices and the fraction between the middle two, by what the track does
// past its end, and a uniform Catmull-Rom blend of four keys. Used by the
// scene graph's transform animation.

namespace math {

class InterpolationUtil {
 public:
  // What a track does after its last key. Fixed 32-bit underlying type: the
  // value comes from data files and may lie outside the names.
  enum BehaviourType : int32_t {
    // Loops; the last key blends back into the first.
    REPEAT = 0,
    // Forwards, then backwards; each end key is held for one interval at the turn.
    OSCILLATE = 1,
    // Plays once like one loop of REPEAT, then stays on the first key.
    RESET = 2,
    // Plays once, holds the last key during the last interval and stays on it.
    STOP = 3
  };

  // Writes the key indices k0..k3 (the value lies between k1 at fraction 0
  // and k2 at fraction 1) and the fraction, when the pointer is not null.
  // keys lie 1/rate seconds apart. Fewer than two keys give indices 0 and
  // fraction 0; an unknown behaviour leaves the indices alone and gives
  // fraction -1. The indices always lie in 0..keys-1, also for negative,
  // NaN or huge times.
  static void getFrame(float time, BehaviourType behaviour, int keys, float rate, int* indices,
                       float* fraction);

  // "REPEAT", "OSCILLATE", "RESET", "STOP", or "INVALID" for any other value.
  static const char* toString(BehaviourType behaviour);

  // Uniform Catmull-Rom blend of four keys of the given number of floats:
  // out is p1 at x = 0 and p2 at x = 1.
  static void interpolateVectorCatmullRom(int components, float x, const float* p0, const float* p1,
                                          const float* p2, const float* p3, float* out);
};

}  // namespace math
