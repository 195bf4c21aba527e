/*
 * Checks lang::Thread, which starts running a Functor on a new thread as soon as it is
 * constructed; the boolean argument decides whether the destructor joins. The Worker and
 * SelfReleasing callables report progress through atomic flags that the test thread polls with
 * waitFor. Clearing the release flag holds a thread inside its callable while a test inspects or
 * drops the Thread.
 */
#include "lang/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "lang/Exception.h"
#include "lang/System.h"

namespace {

using lang::Functor;
using lang::Ptr;
using lang::Thread;

// Waits up to five seconds for a flag that another thread sets.
bool waitFor(const std::atomic<bool>& flag) {
  // 500 polls of 10 ms give the five-second limit; the flag is read again on return, so a timeout
  // yields false.
  for (int i = 0; i < 500 && !flag; ++i) {
    Thread::sleep(10);
  }
  return flag;
}

struct Worker {
  // release starts true so run() does not block unless a test clears it first.
  std::atomic<bool> release{true};
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  int runs = 0;

  void run() {
    started = true;
    waitFor(release);
    ++runs;
    finished = true;
  }

  void fail() {
    started = true;
    lang::throwError(lang::Exception(lang::Format("worker failed")));
  }

  void failWithForeignException() {
    started = true;
    throw std::runtime_error("not an engine exception");
  }
};

TEST(ThreadTest, RunsCallableAndJoins) {
  Worker worker;
  Ptr<Thread> thread = new Thread(Functor(&worker, &Worker::run), true);
  thread->join();
  EXPECT_TRUE(worker.finished);
  EXPECT_EQ(worker.runs, 1);
  thread->join();  // joining again returns at once
}

TEST(ThreadTest, DestructorJoinsWhenAsked) {
  Worker worker;
  worker.release = false;
  Ptr<Thread> thread = new Thread(Functor(&worker, &Worker::run), true);
  ASSERT_TRUE(waitFor(worker.started));
  worker.release = true;
  // Dropping the only Ptr runs the destructor, which was told to join, so finished is already set
  // when the next line reads it.
  thread = nullptr;
  EXPECT_TRUE(worker.finished);
}

TEST(ThreadTest, RunsItsOwnCopyOfTheFunctor) {
  Worker worker;
  worker.release = false;
  Ptr<Thread> thread;
  {
    Functor f(&worker, &Worker::run);
    thread = new Thread(f, true);
  }  // the caller's functor is gone before the thread calls its copy
  worker.release = true;
  thread->join();
  EXPECT_EQ(worker.runs, 1);
}

TEST(ThreadTest, ExceptionInCallableEndsThreadQuietly) {
  Worker engineFailure;
  Worker foreignFailure;
  Ptr<Thread> first = new Thread(Functor(&engineFailure, &Worker::fail), true);
  Ptr<Thread> second =
      new Thread(Functor(&foreignFailure, &Worker::failWithForeignException), true);
  first->join();
  // One callable threw an engine exception and the other a std::runtime_error; both joins must
  // still come back and the process must survive.
  second = nullptr;  // the destructor's join returns too
  EXPECT_TRUE(engineFailure.started);
  EXPECT_TRUE(foreignFailure.started);
}

TEST(ThreadTest, DestructorWithoutJoinReturnsWhileThreadRuns) {
  // The worker lives in a shared_ptr held by the test body, so it stays valid while the unjoined
  // thread is still inside run() after the Thread is gone.
  auto worker = std::make_shared<Worker>();
  worker->release = false;
  {
    Ptr<Thread> thread = new Thread(Functor(worker.get(), &Worker::run), false);
    ASSERT_TRUE(waitFor(worker->started));
  }
  // The destructor did not wait: run() is still blocked on release.
  EXPECT_FALSE(worker->finished);
  worker->release = true;
  EXPECT_TRUE(waitFor(worker->finished));
}

// A callable that drops the last reference to its own Thread must not wait for itself.
struct SelfReleasing {
  Ptr<Thread> self;
  std::atomic<bool> ready{false};
  std::atomic<bool> done{false};

  void run() {
    waitFor(ready);
    // Clearing self drops the last reference from inside the thread that reference owns, so the
    // join-on-destroy destructor runs on the very thread it would join.
    self = nullptr;
    done = true;
  }
};

TEST(ThreadTest, CallableMayReleaseItsOwnThread) {
  SelfReleasing owner;
  owner.self = new Thread(Functor(&owner, &SelfReleasing::run), true);
  owner.ready = true;
  EXPECT_TRUE(waitFor(owner.done));
}

TEST(ThreadTest, PriorityOutsideThePolicyRangeIsIgnored) {
  Worker worker;
  worker.release = false;
  Ptr<Thread> thread = new Thread(Functor(&worker, &Worker::run), true);
  const int before = thread->priority();
  thread->setPriority(before + 5);  // what the audio output asks for
  EXPECT_EQ(thread->priority(), before);
  thread->setPriority(100000);
  EXPECT_EQ(thread->priority(), before);
  thread->closeThread();
  worker.release = true;
  thread->join();
  thread->setPriority(1);  // a joined thread has no handle left to change
  EXPECT_EQ(thread->priority(), 0);
}

TEST(ThreadTest, SleepWaitsAtLeastTheTimeAsked) {
  const int64_t start = lang::System::currentTimeMillis();
  // sleep(0) and yield() must simply return; only the 120 ms sleep sets the lower bound.
  Thread::sleep(0);
  Thread::sleep(120);
  Thread::yield();
  EXPECT_GE(lang::System::currentTimeMillis() - start, 120);
}

}  // namespace
