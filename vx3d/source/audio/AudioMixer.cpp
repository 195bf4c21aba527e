/*
 * Mixes clip instances into one output buffer with fixed-point integer gains. Game-thread calls
 * either queue new instances or change flags and volumes through visitInstances, which walks the
 * queue and then the active list under the mutex. Each mix starts with prepare, which sizes and
 * zeroes the working buffers and then moves queued instances into play and drops ended ones. The
 * mix then fetches each sounding instance's bytes, scales them, sums them into 64-bit slots and
 * clamps the sums into the output.
 */
#include "audio/AudioMixer.h"

#include <mutex>

#include "lang/Exception.h"
#include "lang/Format.h"

namespace audio {

namespace {

// Fixed-point unity gains of 16-bit and 8-bit output.
const int GAIN_SHIFT_16 = 12;
const int GAIN_SHIFT_8 = 8;

// The highest gain used; louder volumes saturate here. Any sample times this gain, summed
// over any number of instances a mixer can hold, stays far inside 64 bits.
const float GAIN_LIMIT = 2147483648.0f;

// (int)(volume × track volume × unity), computed in single precision and truncated toward
// zero; 0 for silence, negative volumes and NaN.
int64_t fixedGain(float volume, float trackVolume, int shift) {
  // Example: volume 0.5 on a track at 1 with shift 12 gives 2048, half of unity; volume 0.0002
  // gives about 0.82 and so 0.
  const float gain = volume * trackVolume * float(1 << shift);
  if (!(gain >= 1.0f)) {
    return 0;
  }
  if (gain >= GAIN_LIMIT) {
    return int64_t(GAIN_LIMIT);
  }
  return int64_t(gain);
}

int64_t clampSample(int64_t value, int64_t low, int64_t high) {
  return value < low ? low : value > high ? high : value;
}

// Reads a little-endian signed value: bytes 0x30, 0xF8 form 0xF830, which is -2000.
int16_t sample16(const unsigned char* bytes) {
  return int16_t(uint16_t(bytes[0] | (bytes[1] << 8)));
}

}  // namespace

AudioMixer::AudioMixer() : m_nextId(0), m_running(false) {
  for (int track = 0; track < TRACK_COUNT; ++track) {
    m_trackVolume[track] = 1.0f;
    // -1 means no limit, through the unsigned test in playClip.
    m_clipCountLimit[track] = -1;
  }
}

AudioMixer::~AudioMixer() {
  std::lock_guard<lang::Mutex> lock(m_mutex);
  m_running = false;
}

void AudioMixer::start() {
  m_running = true;
}

void AudioMixer::stop() {
  m_running = false;
}

void AudioMixer::checkTrack(int track) {
  if (track < 0 || track >= TRACK_COUNT) {
    lang::throwError(lang::Exception(lang::Format("Track {0} out of bounds! Range [0-{1}]",
                                                  double(track), double(TRACK_COUNT - 1))));
  }
}

int AudioMixer::playClip(AudioClip* clip, float volume, bool loop, int track) {
  // This test runs before the mutex is taken, so a stopped mixer refuses at once; refused plays
  // use no id.
  if (!m_running) {
    return -1;
  }
  std::lock_guard<lang::Mutex> lock(m_mutex);
  // Compared as unsigned, so a negative limit never refuses.
  if (unsigned(getPlayingClipCount(track)) >= unsigned(m_clipCountLimit[track].load())) {
    return -1;
  }
  AudioClipInstance instance;
  instance.clip = clip;
  instance.cursor = new AudioClipCursor;
  instance.volume = volume;
  instance.id = m_nextId++;
  instance.track = track;
  instance.loop = loop;
  m_queue.add(instance);
  return instance.id;
}

template <class Visit>
void AudioMixer::visitInstances(Visit visit) {
  // One lock covers the whole walk, queue first and then the active list, so the feeder thread's
  // flush cannot move instances while a visitor is changing them.
  std::lock_guard<lang::Mutex> lock(m_mutex);
  for (AudioClipInstance& instance : m_queue) {
    visit(instance);
  }
  for (AudioClipInstance& instance : m_active) {
    visit(instance);
  }
}

int AudioMixer::getPlayingClipCount(int track) {
  checkTrack(track);
  int count = 0;
  visitInstances([&](AudioClipInstance& instance) {
    if (instance.track == track && !instance.ended) {
      ++count;
    }
  });
  return count;
}

void AudioMixer::pauseClip(AudioClip* clip) {
  visitInstances([&](AudioClipInstance& instance) {
    if (instance.clip == clip) {
      instance.paused = true;
    }
  });
}

void AudioMixer::pauseClip(int id) {
  visitInstances([&](AudioClipInstance& instance) {
    if (instance.id == id) {
      instance.paused = true;
    }
  });
}

void AudioMixer::resumeClip(int id) {
  visitInstances([&](AudioClipInstance& instance) {
    if (instance.id == id) {
      instance.paused = false;
    }
  });
}

void AudioMixer::stopClip(AudioClip* clip) {
  visitInstances([&](AudioClipInstance& instance) {
    if (instance.clip == clip) {
      instance.ended = true;
    }
  });
}

void AudioMixer::stopClip(int id) {
  visitInstances([&](AudioClipInstance& instance) {
    if (instance.id == id) {
      instance.ended = true;
    }
  });
}

bool AudioMixer::isClipPlaying(AudioClip* clip) {
  bool playing = false;
  visitInstances([&](AudioClipInstance& instance) {
    // Only the ended flag is tested, so paused instances report as playing.
    playing = playing || (instance.clip == clip && !instance.ended);
  });
  return playing;
}

bool AudioMixer::isClipPlaying(int id) {
  bool playing = false;
  visitInstances([&](AudioClipInstance& instance) {
    playing = playing || (instance.id == id && !instance.ended);
  });
  return playing;
}

void AudioMixer::setClipVolume(AudioClip* clip, float volume) {
  visitInstances([&](AudioClipInstance& instance) {
    if (instance.clip == clip) {
      instance.volume = volume;
    }
  });
}

void AudioMixer::setClipVolume(int id, float volume) {
  visitInstances([&](AudioClipInstance& instance) {
    if (instance.id == id) {
      instance.volume = volume;
    }
  });
}

void AudioMixer::pauseClips() {
  visitInstances([](AudioClipInstance& instance) { instance.paused = true; });
}

void AudioMixer::resumeClips() {
  visitInstances([](AudioClipInstance& instance) { instance.paused = false; });
}

void AudioMixer::stopClips() {
  visitInstances([](AudioClipInstance& instance) { instance.ended = true; });
}

void AudioMixer::setTrackVolume(float volume, int track) {
  checkTrack(track);
  // NaN fails both comparisons and would pass a plain clamp; it becomes silence.
  m_trackVolume[track] = volume >= 1.0f ? 1.0f : volume > 0.0f ? volume : 0.0f;
}

float AudioMixer::getTrackVolume(int track) const {
  checkTrack(track);
  return m_trackVolume[track];
}

void AudioMixer::setClipCountLimit(int track, int limit) {
  checkTrack(track);
  m_clipCountLimit[track] = limit;
}

void AudioMixer::flushQueueAndRemoveEndedClips() {
  std::lock_guard<lang::Mutex> lock(m_mutex);
  // Appending first and removing afterwards lets a play that was stopped while still queued vanish
  // in this same flush.
  for (const AudioClipInstance& instance : m_queue) {
    m_active.add(instance);
  }
  // Walking backwards keeps the indices of entries not yet visited valid while removals shift the
  // tail down.
  for (int i = m_active.size() - 1; i >= 0; --i) {
    if (m_active[i].ended) {
      m_active.remove(i);
    }
  }
  m_queue.clear();
}

void AudioMixer::prepare(int bytes, int accumulated) {
  // Buffers only grow, so once the largest buffer has been mixed no later mix allocates; of the
  // fetch buffer only the bytes a fetch returns are used.
  if (m_fetchBuffer.size() < bytes) {
    m_fetchBuffer.resize(bytes, 0);
  }
  if (m_accumulator.size() < accumulated) {
    m_accumulator.resize(accumulated, 0);
  }
  // Only the slots this mix uses are zeroed, so slots beyond a short fetch, such as at a clip's
  // end, stay silent.
  for (int i = 0; i < accumulated; ++i) {
    m_accumulator[i] = 0;
  }
  // Flushing last lets instances queued up to this moment sound in this very buffer.
  flushQueueAndRemoveEndedClips();
}

void AudioMixer::mixUnlimited16(const AudioConfiguration& output, void* buffer, int bytes) {
  if (bytes < 0) {
    bytes = 0;
  }
  // Counts 16-bit values over all channels: 4096 bytes of stereo make 2048 accumulator slots.
  const int samples = bytes / 2;
  prepare(bytes, samples);
  int64_t* accumulator = m_accumulator.data();
  for (AudioClipInstance& instance : m_active) {
    if (instance.paused || instance.ended) {
      continue;
    }
    const int64_t gain = fixedGain(instance.volume, m_trackVolume[instance.track], GAIN_SHIFT_16);
    // For mono into stereo, half as many bytes are fetched and each value fills both slots of a
    // frame: 4096 output bytes fetch 2048 bytes, 1024 mono samples, which feed 2048 slots.
    const bool spread = output.channels == 2 && instance.clip->channels() == 1;
    // Read whatever the gain, so that an inaudible instance still moves on in time.
    const int read = instance.fetchData(m_fetchBuffer.data(), spread ? bytes / 2 : bytes);
    if (gain <= 0) {
      continue;
    }
    const unsigned char* fetched = m_fetchBuffer.data();
    const int count = read / 2;
    if (spread) {
      for (int j = 0; j < count; ++j) {
        // Example: sample 10000 at gain 2048 adds (10000 × 2048) >> 12 = 5000 to both slots.
        const int64_t value = (sample16(fetched + 2 * j) * gain) >> GAIN_SHIFT_16;
        accumulator[2 * j] += value;
        accumulator[2 * j + 1] += value;
      }
    } else {
      for (int j = 0; j < count; ++j) {
        accumulator[j] += (sample16(fetched + 2 * j) * gain) >> GAIN_SHIFT_16;
      }
    }
  }
  unsigned char* out = static_cast<unsigned char*>(buffer);
  for (int j = 0; j < samples; ++j) {
    // Saturation happens only here, after all instances are summed: two instances of 30000 at
    // unity sum to 60000 and come out as 32767.
    const int64_t value = clampSample(accumulator[j], -32768, 32767);
    out[2 * j] = static_cast<unsigned char>(value & 0xFF);
    out[2 * j + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
  }
}

void AudioMixer::mixUnlimited8(const AudioConfiguration&, void* buffer, int bytes) {
  if (bytes < 0) {
    bytes = 0;
  }
  // 8-bit output has one byte per sample, so there is one accumulator slot per byte, and the
  // output configuration is not consulted.
  prepare(bytes, bytes);
  int64_t* accumulator = m_accumulator.data();
  for (AudioClipInstance& instance : m_active) {
    if (instance.paused || instance.ended) {
      continue;
    }
    const int64_t gain = fixedGain(instance.volume, m_trackVolume[instance.track], GAIN_SHIFT_8);
    const int read = instance.fetchData(m_fetchBuffer.data(), bytes);
    if (gain <= 0) {
      continue;
    }
    const unsigned char* fetched = m_fetchBuffer.data();
    for (int j = 0; j < read; ++j) {
      // Unsigned 8-bit samples centre on 128: byte 200 is +72, times the unity gain 256 and
      // shifted right by 8 it stays 72, and adding 128 back writes 200.
      accumulator[j] += ((int64_t(fetched[j]) - 128) * gain) >> GAIN_SHIFT_8;
    }
  }
  unsigned char* out = static_cast<unsigned char*>(buffer);
  for (int j = 0; j < bytes; ++j) {
    out[j] = static_cast<unsigned char>(clampSample(accumulator[j] + 128, 0, 255));
  }
}

}  // namespace audio
