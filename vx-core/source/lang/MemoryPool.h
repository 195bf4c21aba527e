#pragma once

// A growable, compacting pool of variable-sized blocks addressed by integer handles.
// Blocks move when the pool compacts or grows, so users keep handles and look the
// address up again after every allocate, compact or resize.

#include "lang/Array.h"
#include "lang/Object.h"

namespace lang {

class MemoryPool : public Object {
 public:
  // A maxSize of 0 means no limit (2147483647 bytes). The first 31 characters of name
  // are kept.
  MemoryPool(int initialSize, int maxSize, const char* name);
  ~MemoryPool() override;

  // The handle of a new block of size payload bytes. Throws lang::OutOfMemoryException
  // when the block cannot fit within the maximum size; the pool keeps its blocks.
  int allocate(int size);
  // Releases a live block; its handle is reused by a later allocate.
  void unalloc(int handle);
  // Slides every live block down to close the gaps.
  void compact();
  // Grows the pool to at least size bytes, and by at least half its capacity.
  void resize(int size);

  int blocksAllocated() const;
  void dump() const {}

  // The payload address of a live handle, valid until the next allocate, compact or
  // resize.
  char* address(int handle) const { return handles[handle]; }
  int capacity() const { return memory.size(); }
  int bytesUsed() const { return used; }
  const char* name() const { return poolName; }

 private:
  static const int HEADER_SIZE = 8;

  int blockSizeAt(const char* payload) const;

  Array<char> memory;
  Array<char*> handles;
  Array<int> freeHandles;
  int maxSize;
  int used;
  Array<int> work;
  char poolName[32];
};

}  // namespace lang
