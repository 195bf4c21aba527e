/*
 * Reads the wall clock through gettimeofday and scales its seconds and microseconds into one
 * 64-bit count.
 */
#include "lang/System.h"

#include <sys/time.h>

namespace lang {

namespace {

timeval now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return tv;
}

}  // namespace

int64_t System::currentTimeMillis() {
  const timeval tv = now();
  // Seconds widen to 64 bits before scaling.
  return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

int64_t System::currentTimeMicros() {
  const timeval tv = now();
  return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

}  // namespace lang
