#pragma once

// The sample format of an output or input device and of raw PCM clips: channel count,
// bits per sample and samples per second.

namespace audio {

struct AudioConfiguration {
  int channels = 0;
  int bitsPerSample = 0;
  int sampleRate = 0;

  // Bytes of one sample frame (all channels): bitsPerSample * channels / 8.
  int frameBytes() const { return bitsPerSample * channels / 8; }

  // Devices accept 1 or 2 channels, 8 or 16 bits and twelve rates from 8000 to 96000 Hz.
  // Throws lang::Exception "Unsupported count of channels while creating {0}", then the
  // bits and the rate messages in that order, {0} naming the device class
  // ("AudioInput", "AudioOutput").
  void validate(const char* deviceClass) const;

  static bool isSupportedSampleRate(int rate);
};

}  // namespace audio
