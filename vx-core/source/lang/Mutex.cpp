/*
 * Forwards each call to the recursive mutex that all copies share.
 */
#include "lang/Mutex.h"

namespace lang {

Mutex::Mutex() : impl(new MutexImpl) {}

void Mutex::lock() {
  impl->mutex.lock();
}

void Mutex::unlock() {
  impl->mutex.unlock();
}

bool Mutex::tryLock() {
  return impl->mutex.try_lock();
}

}  // namespace lang
