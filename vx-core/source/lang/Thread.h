#pragma once

#include <thread>

#include "lang/Functor.h"
#include "lang/Object.h"

namespace lang {

// One thread of execution that runs a copy of a Functor from the moment it is
// constructed. The audio output and buffer pump hold theirs in a Ptr and let the
// destructor join it. An exception escaping the callable ends the thread quietly.
class Thread : public Object {
 public:
  // Starts the thread at once; throws Exception "Creating thread failed" when the
  // system cannot start one. With join set, the destructor waits for the thread.
  Thread(const Functor& f, bool join);
  ~Thread() override;

  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Waits for the thread to end; does nothing once it has been joined.
  void join();

  // Scheduling priority of the thread under its current policy (0 once it was joined).
  int priority();

  // Sets the scheduling priority, keeping the policy. Values the policy does not allow
  // (any value but 0 under Linux's default scheduler) are ignored.
  void setPriority(int p);

  // Nothing to release on this platform.
  void closeThread();

  static void sleep(unsigned int ms);
  static void yield();

 private:
  std::thread thread;
  bool joinOnDestroy;
};

}  // namespace lang
