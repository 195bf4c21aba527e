/*
 * Keeps variable-sized blocks end to end in one growable byte array, each behind an 8-byte header
 * holding a marker and the block's total size, and hands out integer handles that index a table of
 * payload pointers. Allocation bumps the used offset, and a freed block gives its bytes back at
 * once only when it is the last one. Other gaps wait for compact, which slides live blocks down.
 * Resize and compact rewrite the handle table, so stored addresses go stale after them.
 */
#include "lang/MemoryPool.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/OutOfMemoryException.h"

namespace lang {

namespace {

// Example: roundUp(13, 4) is 16; multiple must be positive.
int64_t roundUp(int64_t value, int64_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

}  // namespace

MemoryPool::MemoryPool(int initialSize, int maxSize, const char* name)
    : maxSize(maxSize > 0 ? maxSize : INT_MAX), used(0) {
  std::strncpy(poolName, name ? name : "", sizeof(poolName) - 1);
  poolName[sizeof(poolName) - 1] = 0;
  if (initialSize > 0) {
    resize(initialSize);
  }
}

MemoryPool::~MemoryPool() {}

// The total, header plus payload, sits in the header's second 4-byte word; memcpy reads it without
// assuming alignment.
int MemoryPool::blockSizeAt(const char* payload) const {
  int total;
  std::memcpy(&total, payload - HEADER_SIZE + 4, sizeof(total));
  return total;
}

void MemoryPool::resize(int size) {
  // Grows by half, rounded up to 16: a capacity of 100 gives 160.
  const int64_t grown = roundUp(int64_t(memory.size()) * 3 / 2, 16);
  const int64_t newCapacity = std::max<int64_t>(size, grown);
  if (newCapacity > INT_MAX) {
    throw_OutOfMemoryException();
  }
  // Payloads are kept as offsets while the memory may move.
  work.resize(handles.size(), 0);
  for (int i = 0; i < handles.size(); ++i) {
    // -1 marks a free handle so that it maps back to null.
    work[i] = handles[i] ? int(handles[i] - memory.data()) : -1;
  }
  memory.resize(int(newCapacity), 0);
  for (int i = 0; i < handles.size(); ++i) {
    handles[i] = work[i] >= 0 ? memory.data() + work[i] : nullptr;
  }
}

int MemoryPool::allocate(int size) {
  if (size < 0) {
    throw_OutOfMemoryException();
  }
  // Header, payload and up to 3 bytes of alignment.
  const int64_t need = roundUp(int64_t(size) + HEADER_SIZE + 3, 4);
  if (memory.size() < used + need) {
    // Compacting first reuses freed gaps before the pool grows.
    compact();
  }
  if (memory.size() < used + need && used + need <= maxSize) {
    resize(int(std::min<int64_t>(memory.size() + need, INT_MAX)));
  }
  if (memory.size() < used + need) {
    throw_OutOfMemoryException();
  }
  int handle;
  if (freeHandles.size() > 0) {
    handle = freeHandles[freeHandles.size() - 1];
    freeHandles.remove(freeHandles.size() - 1);
  } else {
    handle = handles.size();
    handles.add(nullptr);
  }
  // The previous block may end unaligned, so this one starts on a 4-byte boundary.
  used = int(roundUp(used, 4));
  char* start = memory.data() + used;
  const int marker = 1;
  const int total = size + HEADER_SIZE;
  std::memcpy(start, &marker, sizeof(marker));
  std::memcpy(start + 4, &total, sizeof(total));
  handles[handle] = start + HEADER_SIZE;
  used += total;
  return handle;
}

void MemoryPool::unalloc(int handle) {
  if (handle < 0 || handle >= handles.size() || !handles[handle]) {
    throwError(Exception(Format("Invalid handle {0} for memory pool {1}", double(handle),
                                static_cast<const char*>(poolName))));
  }
  char* payload = handles[handle];
  const int start = int(payload - HEADER_SIZE - memory.data());
  const int end = start + blockSizeAt(payload);
  // Only the last block lowers used; both ends are rounded so that trailing padding does not hide
  // a match.
  if (roundUp(end, 4) == roundUp(used, 4)) {
    used = start;
  }
  freeHandles.add(handle);
  handles[handle] = nullptr;
}

void MemoryPool::compact() {
  work.resize(handles.size(), 0);
  for (int i = 0; i < handles.size(); ++i) {
    work[i] = i;
  }
  // Free handles (null) sort first, live blocks follow in address order, so each block
  // only moves down and never over one not yet moved.
  std::sort(work.begin(), work.end(), [this](int a, int b) {
    return reinterpret_cast<uintptr_t>(handles[a]) < reinterpret_cast<uintptr_t>(handles[b]);
  });
  used = 0;
  for (int i = 0; i < work.size(); ++i) {
    const int handle = work[i];
    if (!handles[handle]) {
      continue;
    }
    used = int(roundUp(used, 4));
    char* start = handles[handle] - HEADER_SIZE;
    const int total = blockSizeAt(handles[handle]);
    // memmove because the source and destination can overlap.
    std::memmove(memory.data() + used, start, size_t(total));
    handles[handle] = memory.data() + used + HEADER_SIZE;
    used += total;
  }
}

int MemoryPool::blocksAllocated() const {
  return handles.size() - freeHandles.size();
}

}  // namespace lang
