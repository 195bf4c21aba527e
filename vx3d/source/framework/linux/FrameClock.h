#pragma once

// The frame clock: a thread of its own that calls a function once per display refresh.
// It waits on a timer between frames, because a swap interval cannot be relied on to block
// (a virtual X server refuses it, some drivers accept it and do not wait), and a loop that
// only swapped would then take a whole core. A frame that comes late moves the next
// deadline instead of queuing catch-up frames.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace framework {

class FrameClock {
 public:
  typedef std::function<void()> Call;

  FrameClock();
  // Stops the thread.
  ~FrameClock();

  FrameClock(const FrameClock&) = delete;
  FrameClock& operator=(const FrameClock&) = delete;

  // Starts the thread, which runs first, then frame every interval seconds, then last
  // when it is stopped. Nothing happens while it runs already.
  void start(double interval, Call first, Call frame, Call last);
  // Stops the thread and waits for it. It must not be called on the clock's own thread.
  void stop();
  // From the clock's own thread: no frame follows the one running; stop() then only waits.
  void requestStop();
  bool running() const { return m_thread.joinable(); }
  // Whether the caller runs on the clock's thread.
  bool onClockThread() const;
  // Frames called since the last start.
  long frames() const { return m_frames; }

 private:
  void run(double interval, Call first, Call frame, Call last);

  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop;
  std::atomic<long> m_frames;
};

}  // namespace framework
