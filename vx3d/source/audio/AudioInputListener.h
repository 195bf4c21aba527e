#pragma once

// Implemented by users of an audio input to receive finished recordings.

#include "audio/AudioConfiguration.h"

namespace audio {

class AudioInputListener {
 public:
  virtual ~AudioInputListener() {}

  // Live input data; this platform records nothing and never calls it.
  virtual void audioReceived(const void* data, int bytes, const AudioConfiguration& config) = 0;

  // A finished recording, handed over by AudioInput::stopRecord; data stays valid only
  // during the call.
  virtual void recordingFinished(const void* data, int bytes, const AudioConfiguration& config,
                                 int handle) = 0;
};

}  // namespace audio
