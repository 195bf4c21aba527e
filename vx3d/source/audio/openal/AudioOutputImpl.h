#pragma once

// Everything of the audio output that touches OpenAL: the default device with one
// context, one source with six streaming buffers of about 1/40 second each, and the
// feeder thread that refills played buffers from the mixer. Between refill passes the
// feeder sleeps until the second queued buffer should have played (at most the time one
// buffer plays), so an idle or quiet output costs next to no processor time.
//
// Threads: the game thread constructs, starts, stops and sets the master volume under
// the mutex; the feeder thread only refills (it never takes the mutex, so stopping can
// wait for it while holding the mutex). What both read is atomic or written before the
// feeder thread starts and after it ends. The feeder's sleep has a lock of its own,
// which stopping takes to wake it.
//
// Without an audio device (or when OpenAL cannot make a context) the output runs
// silent: starting and stopping succeed, plays are refused (-1) as while stopped, no
// OpenAL call is made and no feeder thread spins for nothing.

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "audio/AudioConfiguration.h"
#include "audio/AudioMixer.h"
#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"
#include "lang/Thread.h"

namespace audio {

class AudioOutputImpl : public lang::Object {
 public:
  static const int BUFFER_COUNT = 6;

  // Validates the configuration (lang::Exception, before any device is opened), opens
  // the default device and sizes the buffers.
  explicit AudioOutputImpl(const AudioConfiguration& config);
  ~AudioOutputImpl() override;

  AudioOutputImpl(const AudioOutputImpl&) = delete;
  AudioOutputImpl& operator=(const AudioOutputImpl&) = delete;

  void startOutput();
  void stopOutput();
  bool isStarted() const { return m_started; }

  void setMasterVolume(float volume);
  float masterVolume() const { return m_masterVolume; }

  // One refill pass: once at least two buffers have played, mixes and queues them again
  // in the order OpenAL returned them, and restarts a source that ran dry.
  void fillBuffer();
  // Milliseconds the feeder may sleep after a refill pass: until the second queued
  // buffer should have played by the source's position, within 1 and the time one
  // buffer plays (rounded up).
  unsigned refillWaitMs();

  AudioMixer& mixer() { return m_mixer; }
  const AudioMixer& mixer() const { return m_mixer; }
  // Bytes of each streaming buffer: 1/40 second rounded up to whole frames, then to a
  // power of two.
  int bufferSize() const { return m_bufferSize; }
  // The OpenAL source while started (0 otherwise or without a device).
  ALuint source() const { return m_source; }
  // Null when there is no audio device.
  ALCdevice* device() const { return m_device; }

  static int bufferSizeFor(const AudioConfiguration& config);

  // Refill passes the feeder has made since construction, one per wake-up: tests watch
  // how often it wakes.
  unsigned feederPasses() const { return m_feederPasses; }
  // Tests: the feeder sleeps ms after each pass instead of the computed time (0 restores
  // that), so that a stop which did not wake it would have to wait the sleep out. Takes
  // effect from the next pass.
  void setFeederSleepForTesting(unsigned ms) { m_testSleepMs = ms; }

 private:
  void fill(ALuint buffer);
  void threadFunc();
  // Wakes the feeder from its sleep; it then sees m_started as it stands.
  void wakeFeeder();

  AudioConfiguration m_config;
  AudioMixer m_mixer;
  lang::Ptr<lang::Thread> m_thread;
  lang::Mutex m_mutex;
  ALCdevice* m_device;
  ALCcontext* m_context;
  ALuint m_buffers[BUFFER_COUNT];
  ALuint m_source;
  ALenum m_format;
  float m_masterVolume;
  float m_maxGain;
  int m_bufferSize;
  lang::Array<char> m_mixBuffer;
  std::atomic<bool> m_started;
  std::mutex m_feederMutex;
  std::condition_variable m_feederWake;
  std::atomic<unsigned> m_feederPasses;
  std::atomic<unsigned> m_testSleepMs;
};

}  // namespace audio
