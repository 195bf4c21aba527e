/*
 * Tests lang::Mutex as a recursive lock whose copies share one underlying lock. OtherThread tries
 * a mutex from a fresh Thread and records the result, and join() makes sure the result is written
 * before it is read. Counter shows two threads that increment one shared value under the lock and
 * lose no increments.
 */
#include "lang/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>

#include "lang/Thread.h"

namespace {

using lang::Functor;
using lang::Mutex;
using lang::Ptr;
using lang::Thread;

// Tries a mutex from another thread and reports what it got.
struct OtherThread {
  // Held by value. Because copies share the lock, a try from the other thread contends with the
  // test's own mutex.
  Mutex mutex;
  bool took = false;

  explicit OtherThread(const Mutex& m) : mutex(m) {}

  // Unlocks after a successful try, so the next probe, or the owner, is not left blocked.
  void tryIt() {
    took = mutex.tryLock();
    if (took) {
      mutex.unlock();
    }
  }

  bool tryFromOtherThread() {
    Ptr<Thread> thread = new Thread(Functor(this, &OtherThread::tryIt), true);
    thread->join();
    return took;
  }
};

// The lock is taken three times by the same thread, so only the third unlock frees it for another
// thread.
TEST(MutexTest, HolderMayLockAgainAndNeedsAsManyUnlocks) {
  Mutex mutex;
  OtherThread other(mutex);
  ASSERT_TRUE(mutex.tryLock());
  ASSERT_TRUE(mutex.tryLock());
  mutex.lock();
  EXPECT_FALSE(other.tryFromOtherThread());
  mutex.unlock();
  mutex.unlock();
  EXPECT_FALSE(other.tryFromOtherThread());
  mutex.unlock();
  EXPECT_TRUE(other.tryFromOtherThread());
}

// Both the copy-constructed and the assigned mutex must be blocked while the original is held.
TEST(MutexTest, CopiesShareOneLock) {
  Mutex original;
  Mutex copy(original);
  Mutex assigned;
  assigned = original;
  OtherThread other(copy);
  OtherThread otherByAssignment(assigned);
  original.lock();
  EXPECT_FALSE(other.tryFromOtherThread());
  EXPECT_FALSE(otherByAssignment.tryFromOtherThread());
  original.unlock();
  EXPECT_TRUE(other.tryFromOtherThread());
}

TEST(MutexTest, SeparateMutexesAreIndependent) {
  Mutex a;
  Mutex b;
  OtherThread other(b);
  a.lock();
  EXPECT_TRUE(other.tryFromOtherThread());
  a.unlock();
}

struct Counter {
  Mutex mutex;
  int value = 0;

  void addMany() {
    for (int i = 0; i < 20000; ++i) {
      mutex.lock();
      ++value;
      mutex.unlock();
    }
  }
};

// No join is called. The test expects the count to be complete once both Ptr<Thread> have left the
// inner scope, so it relies on that release to finish the threads.
TEST(MutexTest, GuardsSharedDataAcrossThreads) {
  Counter counter;
  {
    Ptr<Thread> first = new Thread(Functor(&counter, &Counter::addMany), true);
    Ptr<Thread> second = new Thread(Functor(&counter, &Counter::addMany), true);
  }
  EXPECT_EQ(counter.value, 40000);
}

}  // namespace
