/*
 * A background thread calls fillBuffer on each registered buffer every kPumpIntervalMs. The list
 * is held under m_listMutex, so adding and removing wait for a round to finish. start locks
 * m_runMutex before creating the thread, and the thread loops while it cannot take that lock. Once
 * stop unlocks it, the thread ends within one interval.
 */
#include "audio/AudioBufferPump.h"

#include <mutex>

#include "audio/AudioBuffer.h"
#include "lang/Functor.h"

namespace audio {

namespace {
const unsigned kPumpIntervalMs = 10;
}

AudioBufferPump::AudioBufferPump() {}

AudioBufferPump::~AudioBufferPump() {
  stop();
}

void AudioBufferPump::start() {
  if (m_thread) {
    return;
  }
  m_runMutex.lock();
  m_thread = new lang::Thread(lang::Functor(this, &AudioBufferPump::run), true);
}

void AudioBufferPump::stop() {
  if (!m_thread) {
    return;
  }
  m_runMutex.unlock();
  // The thread joins when its last reference goes.
  m_thread = nullptr;
}

void AudioBufferPump::addBuffer(AudioBuffer* buffer) {
  std::lock_guard<lang::Mutex> hold(m_listMutex);
  m_buffers.add(buffer);
}

void AudioBufferPump::removeBuffer(AudioBuffer* buffer) {
  std::lock_guard<lang::Mutex> hold(m_listMutex);
  for (int i = 0; i < m_buffers.size(); ++i) {
    if (m_buffers[i] == buffer) {
      m_buffers.remove(i);
      return;
    }
  }
}

// Runs until the controlling thread lets go of the run lock.
void AudioBufferPump::run() {
  while (!m_runMutex.tryLock()) {
    lang::Thread::sleep(kPumpIntervalMs);
    // Holding the list lock while filling means a buffer that removeBuffer has returned for is not
    // filled again.
    std::lock_guard<lang::Mutex> hold(m_listMutex);
    for (AudioBuffer* buffer : m_buffers) {
      buffer->fillBuffer();
    }
  }
  m_runMutex.unlock();
}

}  // namespace audio
