#pragma once

// A scratch buffer of count elements of a plain type, taken from the scratch arena like
// lang::ByteTempBuffer (for example the UTF-16 text of a string being drawn). The
// elements are not initialised.

#include <climits>
#include <cstdint>
#include <type_traits>

#include "lang/ByteTempBuffer.h"
#include "lang/OutOfMemoryException.h"

namespace lang {

template <class T>
class TempBuffer {
  static_assert(std::is_trivially_copyable<T>::value && alignof(T) <= 16,
                "scratch elements are plain data in a 16-byte aligned block");

 public:
  TempBuffer() : count(0) {}
  explicit TempBuffer(int count) : bytes(byteCount(count)), count(count) {}

  TempBuffer(const TempBuffer&) = delete;
  TempBuffer& operator=(const TempBuffer&) = delete;

  T* buffer() const { return reinterpret_cast<T*>(bytes.buffer()); }
  // The number of elements.
  int size() const { return count; }
  T& operator[](int index) const { return buffer()[index]; }
  // True when the block came from the heap because the arena was full.
  bool isFromHeap() const { return bytes.isFromHeap(); }

 private:
  static int byteCount(int count) {
    const int64_t total = int64_t(count) * int64_t(sizeof(T));
    if (count < 0 || total > INT_MAX) {
      throw_OutOfMemoryException();
    }
    return int(total);
  }

  ByteTempBuffer bytes;
  int count;
};

}  // namespace lang
