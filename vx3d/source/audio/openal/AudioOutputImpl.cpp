/*
 * Streams the mixer's output through OpenAL. startOutput sets up a head-relative source, mixes and
 * queues all six buffers, and starts a feeder thread that keeps refilling played buffers.
 * stopOutput clears the started flag, wakes and joins that thread, then tears down the source and
 * buffers. Game-thread calls serialize on m_mutex, while the feeder shares only atomics and its
 * sleep lock with them. Without a context, starting and stopping only flip the flag and the mixer
 * stays stopped.
 */
#include "audio/openal/AudioOutputImpl.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "lang/Functor.h"

namespace audio {

namespace {

// The configuration is validated before this runs. Here any channel count other than 1 maps to
// stereo, and any depth other than 8 maps to 16-bit.
ALenum openALFormat(const AudioConfiguration& config) {
  if (config.channels == 1) {
    return config.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  }
  return config.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

}  // namespace

int AudioOutputImpl::bufferSizeFor(const AudioConfiguration& config) {
  const int frameBytes = config.frameBytes();
  int size = frameBytes * config.sampleRate / 40;
  // Example: 16-bit stereo at 44100 Hz has 4-byte frames, so 4*44100/40 = 4410 bytes. Rounding up
  // to whole frames gives 1103*4 = 4412, and the next power of two is 8192.
  size = (size + frameBytes - 1) / frameBytes * frameBytes;
  int power = 1;
  while (power < size) {
    power *= 2;
  }
  return power;
}

AudioOutputImpl::AudioOutputImpl(const AudioConfiguration& config)
    : m_config(config),
      m_device(nullptr),
      m_context(nullptr),
      m_buffers(),
      m_source(0),
      m_format(0),
      m_masterVolume(-1.0f),
      m_maxGain(1.0f),
      m_bufferSize(0),
      m_started(false),
      m_feederPasses(0),
      m_testSleepMs(0) {
  config.validate("AudioOutput");
  // A missing device leaves both the device and context pointers null, which puts every later call
  // into silent mode.
  m_device = alcOpenDevice(nullptr);
  if (m_device) {
    m_context = alcCreateContext(m_device, nullptr);
  }
  m_format = openALFormat(config);
  m_bufferSize = bufferSizeFor(config);
  // One mix buffer the size of a streaming buffer serves every fill.
  m_mixBuffer.resize(m_bufferSize, 0);
}

AudioOutputImpl::~AudioOutputImpl() {
  stopOutput();
  if (m_context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
  }
  if (m_device) {
    alcCloseDevice(m_device);
  }
}

void AudioOutputImpl::startOutput() {
  std::lock_guard<lang::Mutex> lock(m_mutex);
  if (m_started) {
    return;
  }
  // The flag is set before the feeder thread exists, since that thread loops only while it is
  // true.
  m_started = true;
  // Without a device nothing would ever mix the plays: the mixer stays stopped and
  // refuses them, instead of queueing instances that never end.
  if (!m_context) {
    return;
  }
  m_mixer.start();
  alcMakeContextCurrent(m_context);
  alcProcessContext(m_context);

  alGenBuffers(BUFFER_COUNT, m_buffers);
  alGenSources(1, &m_source);
  // The source's largest gain becomes the master volume, unless setMasterVolume stored one earlier
  // (-1 marks none).
  ALfloat maxGain = 1.0f;
  alGetSourcef(m_source, AL_MAX_GAIN, &maxGain);
  m_maxGain = maxGain;
  if (m_masterVolume == -1.0f) {
    m_masterVolume = m_maxGain;
  }
  alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSource3f(m_source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alSource3f(m_source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
  // With zero rolloff and a source-relative position at the origin, the output is neither
  // attenuated nor panned by the listener.
  alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(m_source, AL_GAIN, m_masterVolume);

  // Every buffer is mixed and queued before play, so the source starts with the full lead of six
  // buffers.
  for (ALuint buffer : m_buffers) {
    fill(buffer);
  }
  alSourceQueueBuffers(m_source, BUFFER_COUNT, m_buffers);
  alSourcePlay(m_source);

  m_thread = new lang::Thread(lang::Functor(this, &AudioOutputImpl::threadFunc), true);
  m_thread->setPriority(m_thread->priority() + 5);
}

void AudioOutputImpl::stopOutput() {
  std::lock_guard<lang::Mutex> lock(m_mutex);
  if (!m_started) {
    return;
  }
  m_started = false;
  // Clearing the flag and then waking the feeder makes it leave its loop now instead of finishing
  // its sleep.
  wakeFeeder();
  // Waits for the feeder thread to leave its loop.
  m_thread = nullptr;
  if (m_context) {
    alSourceStop(m_source);
    ALint state = AL_STOPPED;
    // Polls until the source has actually left the playing state, so the buffers can then be
    // detached and deleted.
    do {
      state = AL_STOPPED;
      alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    } while (state == AL_PLAYING);
    // Detaches the queued buffers first, because OpenAL refuses to delete buffers still queued on
    // a source.
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    alDeleteBuffers(BUFFER_COUNT, m_buffers);
    m_source = 0;
    for (ALuint& buffer : m_buffers) {
      buffer = 0;
    }
  }
  m_mixer.stop();
  if (m_context) {
    alcMakeContextCurrent(nullptr);
    alcSuspendContext(m_context);
  }
}

void AudioOutputImpl::setMasterVolume(float volume) {
  std::lock_guard<lang::Mutex> lock(m_mutex);
  m_masterVolume = volume;
  // While stopped, or without a context, the volume is only stored; startOutput applies it.
  if (m_started && m_context) {
    alSourcef(m_source, AL_GAIN, volume);
  }
}

void AudioOutputImpl::fill(ALuint buffer) {
  if (m_config.bitsPerSample == 8) {
    m_mixer.mixUnlimited8(m_config, m_mixBuffer.data(), m_bufferSize);
  } else {
    m_mixer.mixUnlimited16(m_config, m_mixBuffer.data(), m_bufferSize);
  }
  // The whole buffer is always handed over, so each queued buffer plays exactly bufferSize bytes.
  alBufferData(buffer, m_format, m_mixBuffer.data(), m_bufferSize, m_config.sampleRate);
}

void AudioOutputImpl::fillBuffer() {
  ALint processed = 0;
  alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
  // Buffers are refilled two or more at a time; a single played buffer waits for a later pass.
  if (processed < 2) {
    return;
  }
  // The count is clamped so the unqueue never writes past the local array.
  if (processed > BUFFER_COUNT) {
    processed = BUFFER_COUNT;
  }
  ALuint played[BUFFER_COUNT] = {};
  alSourceUnqueueBuffers(m_source, processed, played);
  for (int i = 0; i < processed; ++i) {
    fill(played[i]);
  }
  alSourceQueueBuffers(m_source, processed, played);
  ALint state = AL_PLAYING;
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  // A source whose queue ran out before this refill has stopped and must be played again, or the
  // fresh buffers would never sound.
  if (state == AL_STOPPED) {
    alSourcePlay(m_source);
  }
}

unsigned AudioOutputImpl::refillWaitMs() {
  const long bufferFrames = m_bufferSize / m_config.frameBytes();
  const unsigned bufferMs =
      unsigned((bufferFrames * 1000 + m_config.sampleRate - 1) / m_config.sampleRate);
  ALint processed = 0;
  ALint offset = 0;
  alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
  alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
  // The offset counts from the start of the queue, played buffers still queued included.
  long frames = 2 * bufferFrames - std::max(long(offset), long(processed) * bufferFrames);
  // The second buffer should already have played, so the feeder waits the minimum 1 ms and the
  // next pass comes promptly.
  if (frames <= 0) {
    return 1;
  }
  // Example: 8192-byte buffers of 4-byte frames hold 2048 frames, or 47 ms at 44100 Hz. With one
  // buffer processed and offset 3000, 4096 − 3000 = 1096 frames remain, which rounds up to 25 ms.
  const long ms = (frames * 1000 + m_config.sampleRate - 1) / m_config.sampleRate;
  return unsigned(std::max(1L, std::min(long(bufferMs), ms)));
}

void AudioOutputImpl::wakeFeeder() {
  // Taken so the wake cannot fall between the feeder's test of m_started and its sleep.
  { std::lock_guard<std::mutex> hold(m_feederMutex); }
  m_feederWake.notify_all();
}

void AudioOutputImpl::threadFunc() {
  while (m_started) {
    m_feederPasses.fetch_add(1, std::memory_order_relaxed);
    fillBuffer();
    // The test setting is read once per pass, so a change affects only the next sleep.
    const unsigned testSleep = m_testSleepMs;
    const auto wait = std::chrono::milliseconds(testSleep > 0 ? testSleep : refillWaitMs());
    std::unique_lock<std::mutex> hold(m_feederMutex);
    // The predicate catches a stop made before the wait begins, and a spurious wake-up sleeps
    // again until the timeout.
    m_feederWake.wait_for(hold, wait, [this] { return !m_started; });
  }
}

}  // namespace audio
