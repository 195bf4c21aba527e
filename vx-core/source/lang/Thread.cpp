#include "lang/Thread.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <memory>
#include <system_error>

#include "lang/Exception.h"

namespace lang {

namespace {

// Runs on the new thread, which owns the Functor copy it is given.
void threadFunc(Functor* f) {
  std::unique_ptr<Functor> owned(f);
  try {
    (*owned)();
  } catch (...) {
    // Nobody waits for the result of a thread: a failure ends it quietly.
  }
}

}  // namespace

Thread::Thread(const Functor& f, bool join) : joinOnDestroy(join) {
  auto copy = std::make_unique<Functor>(f);
  try {
    thread = std::thread(threadFunc, copy.get());
  } catch (const std::system_error&) {
    throwError(Exception(Format("Creating thread failed")));
  }
  copy.release();
}

Thread::~Thread() {
  if (!thread.joinable()) {
    return;
  }
  // A thread that drops the last reference to its own Thread cannot wait for itself.
  if (joinOnDestroy && thread.get_id() != std::this_thread::get_id()) {
    thread.join();
  } else {
    thread.detach();
  }
}

void Thread::join() {
  if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) {
    thread.join();
  }
}

int Thread::priority() {
  if (!thread.joinable()) {
    return 0;
  }
  int policy = 0;
  sched_param param{};
  pthread_getschedparam(thread.native_handle(), &policy, &param);
  return param.sched_priority;
}

void Thread::setPriority(int p) {
  if (!thread.joinable()) {
    return;
  }
  int policy = 0;
  sched_param param{};
  if (pthread_getschedparam(thread.native_handle(), &policy, &param) != 0) {
    return;
  }
  param.sched_priority = p;
  pthread_setschedparam(thread.native_handle(), policy, &param);
}

void Thread::closeThread() {}

void Thread::sleep(unsigned int ms) {
  // sleep_for counts in 64 bits and resumes after signals until the whole time passed.
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Thread::yield() {
  sched_yield();
}

}  // namespace lang
