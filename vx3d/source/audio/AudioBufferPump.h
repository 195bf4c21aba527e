#pragma once

// One background thread that keeps every registered prefetch buffer filled, waking
// every 10 ms. The controlling thread holds the run lock while the pump runs; the pump
// ends as soon as it can take that lock.

#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"
#include "lang/Thread.h"

namespace audio {

class AudioBuffer;

class AudioBufferPump : public lang::Object {
 public:
  AudioBufferPump();
  // Stops the pump.
  ~AudioBufferPump() override;

  AudioBufferPump(const AudioBufferPump&) = delete;
  AudioBufferPump& operator=(const AudioBufferPump&) = delete;

  // start and stop must be called from the same thread, which holds the run lock in
  // between. Each does nothing when the pump already is in the state asked for.
  void start();
  // Returns once the pump thread has ended.
  void stop();
  bool isRunning() const { return m_thread.ptr() != nullptr; }

  void addBuffer(AudioBuffer* buffer);
  // Takes out the first entry equal to buffer.
  void removeBuffer(AudioBuffer* buffer);

 private:
  void run();

  lang::Mutex m_runMutex;
  lang::Mutex m_listMutex;
  lang::Array<AudioBuffer*> m_buffers;
  lang::Ptr<lang::Thread> m_thread;
};

}  // namespace audio
