#pragma once

// A scope-bound scratch block from the process-wide arena (lang_Globals), given back
// when the buffer goes. Blocks are 16-byte aligned, their size rounded up to a multiple
// of 16, and their bytes are not cleared. A request that does not fit in the arena, or
// that finds all of its slots taken, is served from the heap instead and freed with the
// buffer, so the arena is never overrun. Only on the game-logic thread.

namespace lang {

class ByteTempBuffer {
 public:
  // An empty buffer: no block, size 0.
  ByteTempBuffer() : block(nullptr), blockSize(0), slot(NO_SLOT) {}
  // A block of at least size bytes; a negative size throws lang::OutOfMemoryException.
  explicit ByteTempBuffer(int size);
  ~ByteTempBuffer();

  ByteTempBuffer(const ByteTempBuffer&) = delete;
  ByteTempBuffer& operator=(const ByteTempBuffer&) = delete;

  char* buffer() const { return block; }
  // The block size: the request rounded up to a multiple of 16.
  int size() const { return blockSize; }
  // True when the block came from the heap because the arena was full.
  bool isFromHeap() const { return block && slot == NO_SLOT; }

 private:
  static const int NO_SLOT = -1;

  char* block;
  int blockSize;
  // The block's record in the arena's slot table, or NO_SLOT for a heap block.
  int slot;
};

}  // namespace lang
