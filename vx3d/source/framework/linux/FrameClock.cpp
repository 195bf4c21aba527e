/*
 * Drives callbacks on a thread of its own: start spawns run, which calls first once, then frame in
 * a paced loop, then last once m_stop is seen. m_stop is guarded by m_mutex and is also the wait's
 * predicate, so stop wakes a sleeping wait at once and then joins.
 */
#include "framework/linux/FrameClock.h"

#include <chrono>

namespace framework {

FrameClock::FrameClock() : m_stop(false), m_frames(0) {}

FrameClock::~FrameClock() {
  stop();
}

void FrameClock::start(double interval, Call first, Call frame, Call last) {
  if (running()) {
    return;
  }
  m_stop = false;
  m_frames = 0;
  m_thread = std::thread(&FrameClock::run, this, interval, std::move(first), std::move(frame),
                         std::move(last));
}

void FrameClock::stop() {
  if (!running()) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void FrameClock::requestStop() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_stop = true;
}

bool FrameClock::onClockThread() const {
  return m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id();
}

void FrameClock::run(double interval, Call first, Call frame, Call last) {
  typedef std::chrono::steady_clock Clock;
  // A non-positive interval falls back to 1/60 s, about 16.7 ms per step.
  const Clock::duration step = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(interval > 0 ? interval : 1.0 / 60));
  if (first) {
    first();
  }
  Clock::time_point deadline = Clock::now();
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stop) {
    // Unlocked around frame so that requestStop, called from inside frame, can take the mutex.
    lock.unlock();
    frame();
    ++m_frames;
    lock.lock();
    deadline += step;
    const Clock::time_point now = Clock::now();
    if (deadline < now) {
      deadline = now;
    }
    m_wake.wait_until(lock, deadline, [this] { return m_stop; });
  }
  lock.unlock();
  if (last) {
    last();
  }
}

}  // namespace framework
