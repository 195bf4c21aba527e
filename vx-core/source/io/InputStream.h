#pragma once

// Abstract source of bytes. Every byte the engine reads (files, bundle members, memory,
// HTTP) comes through this interface; streams name themselves for error messages.

#include "lang/Object.h"
#include "lang/String.h"

namespace io {

class InputStream : public lang::Object {
 public:
  // Any other value is accepted and handled by each stream (as a failed seek).
  enum SeekMode : int {
    SEEK_FROM_START = 0,
    SEEK_FROM_CURRENT = 1,
    SEEK_FROM_END = 2,
  };

  // Stores up to count bytes at buffer and returns how many; fewer than count means the
  // data has ended.
  virtual int read(void* buffer, int count) = 0;

  // Moves past up to count bytes and returns how many. The default reads and discards.
  virtual int skip(int count);

  // Moves the read position; true on success.
  virtual bool seek(int offset, SeekMode mode) = 0;

  // Bytes that can still be read; negative when the stream cannot tell.
  virtual int available() const = 0;

  // A name for messages; file streams give their file name.
  virtual lang::String toString() const = 0;

 protected:
  // Where a seek lands in a stream of size bytes whose position is position. A target
  // outside 0 .. size is clamped to the nearer end and gives false; so does an unknown
  // mode, which leaves the target at the position.
  static bool seekTarget(int position, int size, int offset, SeekMode mode, int* target);
};

}  // namespace io
