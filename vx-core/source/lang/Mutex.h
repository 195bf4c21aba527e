#pragma once

#include <mutex>

#include "lang/Object.h"

namespace lang {

// A recursive lock whose copies share one underlying lock; the audio mixer and buffer
// pump guard their shared lists with it. Copies are made and dropped on one thread;
// lock and unlock may be called from any thread.
class Mutex {
 public:
  class MutexImpl : public Object {
   public:
    std::recursive_mutex mutex;
  };

  Mutex();

  void lock();
  void unlock();
  // True when the lock was taken; the holding thread may take it again.
  bool tryLock();

 private:
  Ptr<MutexImpl> impl;
};

}  // namespace lang
