#pragma once

// Clips made in memory for the mixer and output tests, and helpers that mix a buffer
// and hand back its samples.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioConfiguration.h"
#include "audio/AudioMixer.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/Ptr.h"

namespace audiotest {

inline audio::AudioConfiguration config(int channels, int bits, int rate = 44100) {
  audio::AudioConfiguration c;
  c.channels = channels;
  c.bitsPerSample = bits;
  c.sampleRate = rate;
  return c;
}

// A raw PCM clip holding the given 16-bit samples (channels interleaved).
inline lang::Ptr<audio::AudioClip> clip16(const std::vector<int16_t>& samples, int channels = 1) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    bytes[2 * i] = uint8_t(uint16_t(samples[i]) & 0xFF);
    bytes[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
  }
  return new audio::AudioClip(nullptr, bytes.data(), int(bytes.size()), config(channels, 16));
}

inline lang::Ptr<audio::AudioClip> clip8(const std::vector<uint8_t>& samples, int channels = 1) {
  return new audio::AudioClip(nullptr, samples.data(), int(samples.size()), config(channels, 8));
}

// n samples counting up from first.
inline std::vector<int16_t> ramp(int n, int first = 1, int step = 1) {
  std::vector<int16_t> samples(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    samples[size_t(i)] = int16_t(first + i * step);
  }
  return samples;
}

// One buffer of 16-bit output holding the given count of samples (all channels).
inline std::vector<int16_t> mix16(audio::AudioMixer& mixer, int outputChannels, int samples) {
  std::vector<uint8_t> bytes(size_t(samples) * 2, 0xEE);
  mixer.mixUnlimited16(config(outputChannels, 16), bytes.data(), int(bytes.size()));
  std::vector<int16_t> out(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    out[size_t(i)] = int16_t(uint16_t(bytes[2 * size_t(i)] | (bytes[2 * size_t(i) + 1] << 8)));
  }
  return out;
}

inline std::vector<uint8_t> mix8(audio::AudioMixer& mixer, int outputChannels, int bytes) {
  std::vector<uint8_t> out(size_t(bytes), 0xEE);
  mixer.mixUnlimited8(config(outputChannels, 8), out.data(), bytes);
  return out;
}

// A clip that never ends: every read delivers the whole request of one repeated 16-bit
// sample and counts the bytes delivered, so a test on another thread can see how far
// the mixer has read.
class EndlessClip : public audio::AudioClip {
 public:
  EndlessClip(int16_t sample, int channels) : m_sample(sample), m_channels(channels) {}

  int getData(void* buffer, int bytes, audio::AudioClipCursor* cursor) override {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    for (int i = 0; i + 1 < bytes; i += 2) {
      out[i] = uint8_t(uint16_t(m_sample) & 0xFF);
      out[i + 1] = uint8_t(uint16_t(m_sample) >> 8);
    }
    cursor->bytePosition += bytes;
    m_delivered += bytes;
    return bytes;
  }
  int channels() const override { return m_channels; }
  int bitsPerSample() const override { return 16; }
  int sampleRate() const override { return 44100; }

  long delivered() const { return m_delivered; }

 private:
  int16_t m_sample;
  int m_channels;
  std::atomic<long> m_delivered{0};
};

// A stream that fails after its first bytes: each read delivers the request filled with
// one sample until `good` bytes have gone, then throws io::IOException.
class FailingClip : public audio::AudioClip {
 public:
  FailingClip(int16_t sample, int good) : m_sample(sample), m_good(good) {}

  int getData(void* buffer, int bytes, audio::AudioClipCursor* cursor) override {
    if (cursor->bytePosition >= m_good) {
      lang::throwError(io::IOException(
          lang::Format("Failed to read {0} bytes from {1}", double(bytes), "broken.wav")));
    }
    const int n = bytes < m_good - cursor->bytePosition ? bytes : m_good - cursor->bytePosition;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    for (int i = 0; i + 1 < n; i += 2) {
      out[i] = uint8_t(uint16_t(m_sample) & 0xFF);
      out[i + 1] = uint8_t(uint16_t(m_sample) >> 8);
    }
    cursor->bytePosition += n;
    ++m_reads;
    return n;
  }
  int channels() const override { return 1; }
  int bitsPerSample() const override { return 16; }

  int reads() const { return m_reads; }

 private:
  int16_t m_sample;
  int m_good;
  std::atomic<int> m_reads{0};
};

}  // namespace audiotest
