#pragma once

// Writes PCM bytes as a RIFF/WAVE file with a 44-byte header.

#include "audio/AudioConfiguration.h"
#include "lang/String.h"

namespace audio {

class AudioWriter {
 public:
  // Only names with the wav extension are accepted; anything else throws
  // lang::Exception "Trying to write unsupported audio fileformat".
  static void write(const lang::String& fileName, const AudioConfiguration& config,
                    const void* data, int bytes);

  static void writeWav(const lang::String& fileName, const AudioConfiguration& config,
                       const void* data, int bytes);
};

}  // namespace audio
