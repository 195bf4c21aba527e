/*
 * Checks a configuration against the supported values: 1 or 2 channels, 8 or 16 bits per sample,
 * and one of twelve listed rates. validate throws at the first check that fails, naming
 * deviceClass in the message.
 */
#include "audio/AudioConfiguration.h"

#include "lang/Exception.h"
#include "lang/throwError.h"

namespace audio {

namespace {
const int kSupportedRates[] = {8000,  11025, 12000, 16000, 22050, 24000,
                               32000, 44100, 48000, 64000, 88200, 96000};
}

// Only an exact match counts; 44000, for example, is rejected.
bool AudioConfiguration::isSupportedSampleRate(int rate) {
  for (int supported : kSupportedRates) {
    if (rate == supported) {
      return true;
    }
  }
  return false;
}

void AudioConfiguration::validate(const char* deviceClass) const {
  if (channels != 1 && channels != 2) {
    lang::throwError(lang::Exception(
        lang::Format("Unsupported count of channels while creating {0}", deviceClass)));
  }
  if (bitsPerSample != 8 && bitsPerSample != 16) {
    lang::throwError(lang::Exception(
        lang::Format("Unsupported bits per sample while creating {0}", deviceClass)));
  }
  if (!isSupportedSampleRate(sampleRate)) {
    lang::throwError(lang::Exception(
        lang::Format("Unsupported samples per second while creating {0}", deviceClass)));
  }
}

}  // namespace audio
