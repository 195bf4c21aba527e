/*
 * Tests a handle-based memory pool that places blocks one after another in one growable buffer,
 * with an 8-byte header ahead of each payload. Handles stay valid while blocks move: compaction
 * slides later blocks down over freed ones, and growth by half the capacity copies the payloads
 * over. Allocation compacts before it grows and throws OutOfMemoryException past the maximum size.
 * Releasing a handle that is not live throws a lang::Exception that names the pool. Freed handles
 * are handed out again.
 */
#include "lang/MemoryPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lang/Exception.h"
#include "lang/OutOfMemoryException.h"

namespace {

using lang::MemoryPool;

// Copies the bytes of text without a terminator, so the block must hold at least text.size()
// bytes.
void fill(MemoryPool& pool, int handle, const std::string& text) {
  std::memcpy(pool.address(handle), text.data(), text.size());
}

// Reads exactly size bytes, so embedded or missing terminators do not matter.
std::string contents(const MemoryPool& pool, int handle, int size) {
  return std::string(pool.address(handle), size_t(size));
}

TEST(MemoryPoolTest, NewPoolIsEmpty) {
  // The test expects the stored name to be cut to its first 31 characters, ending in the trailing
  // space.
  MemoryPool pool(100, 0, "a pool with a rather long name of many characters");
  EXPECT_EQ(0, pool.blocksAllocated());
  EXPECT_EQ(100, pool.capacity());
  EXPECT_EQ(0, pool.bytesUsed());
  EXPECT_STREQ("a pool with a rather long name ", pool.name());
  pool.dump();
}

TEST(MemoryPoolTest, ReleasingTheLastBlockGivesItsSpaceAndHandleBack) {
  MemoryPool pool(256, 0, "p");
  const int first = pool.allocate(10);
  const int last = pool.allocate(5);
  const char* address = pool.address(last);
  const int used = pool.bytesUsed();
  // Freeing the newest block gives its handle, address and used bytes back, so the next allocation
  // of the same size lands in the same place.
  pool.unalloc(last);
  EXPECT_EQ(1, pool.blocksAllocated());
  const int again = pool.allocate(5);
  EXPECT_EQ(last, again);
  EXPECT_EQ(address, pool.address(again));
  EXPECT_EQ(used, pool.bytesUsed());
  pool.unalloc(again);
  pool.unalloc(first);
  EXPECT_EQ(0, pool.blocksAllocated());
}

// With a 3-byte block, the next payload starts 12 bytes later, because 3 rounds up to 4 and the
// header adds 8. The header before b holds 1 and 15, where 15 is the unrounded 7 payload bytes
// plus the 8 header bytes.
TEST(MemoryPoolTest, BlocksAreAlignedAndCarryTheirHeader) {
  MemoryPool pool(256, 0, "p");
  const int a = pool.allocate(3);
  const int b = pool.allocate(7);
  EXPECT_EQ(0, (pool.address(b) - pool.address(a)) % 4);
  int header[2];
  std::memcpy(header, pool.address(b) - 8, sizeof(header));
  EXPECT_EQ(1, header[0]);
  EXPECT_EQ(15, header[1]);
  EXPECT_EQ(12, pool.address(b) - pool.address(a));
}

// The 100-byte middle block takes up 108 bytes, which is 100 plus its 8-byte header, so c moves
// down by exactly 108. bytesUsed then sums each block's unrounded payload plus header: 24, 28 and
// 15.
TEST(MemoryPoolTest, CompactionMovesLaterBlocksDownKeepingTheirBytes) {
  MemoryPool pool(1024, 0, "p");
  const int a = pool.allocate(16);
  const int middle = pool.allocate(100);
  const int c = pool.allocate(20);
  const int d = pool.allocate(7);
  fill(pool, a, std::string(16, 'a'));
  fill(pool, c, std::string(20, 'c'));
  fill(pool, d, "ddddddd");
  const char* cBefore = pool.address(c);
  pool.unalloc(middle);
  pool.compact();
  EXPECT_EQ(cBefore - 108, pool.address(c));
  EXPECT_EQ(std::string(16, 'a'), contents(pool, a, 16));
  EXPECT_EQ(std::string(20, 'c'), contents(pool, c, 20));
  EXPECT_EQ("ddddddd", contents(pool, d, 7));
  EXPECT_EQ(3, pool.blocksAllocated());
  EXPECT_EQ(24 + 28 + 15, pool.bytesUsed());
  // The freed middle handle is reused for the next allocation.
  EXPECT_EQ(middle, pool.allocate(1));
}

// The first two blocks take 48 and 12 bytes, 60 of 64. The third needs 12 more, so capacity grows
// by half, to 96. A huge request grows the pool to at least what it needs on top of the current
// 96.
TEST(MemoryPoolTest, GrowsByHalfAndKeepsPayloads) {
  MemoryPool pool(64, 0, "p");
  const int a = pool.allocate(40);
  fill(pool, a, std::string(40, 'x'));
  pool.allocate(4);
  EXPECT_EQ(64, pool.capacity());
  // 16 more bytes are needed, but the pool grows by half its capacity.
  const int b = pool.allocate(4);
  EXPECT_EQ(96, pool.capacity());
  EXPECT_EQ(std::string(40, 'x'), contents(pool, a, 40));
  const int big = pool.allocate(1 << 20);
  EXPECT_GE(pool.capacity(), (1 << 20) + 96);
  fill(pool, big, std::string(1 << 20, 'y'));
  EXPECT_EQ(std::string(40, 'x'), contents(pool, a, 40));
  EXPECT_EQ(4, pool.blocksAllocated());
  pool.unalloc(b);
}

// Two 40-byte blocks use 96 of 100 bytes. After a is freed, a new 48-byte block fits only once b
// has been compacted down, so the capacity stays at 100 and b's bytes survive the move.
TEST(MemoryPoolTest, CompactsBeforeItGrows) {
  MemoryPool pool(100, 0, "p");
  const int a = pool.allocate(40);
  const int b = pool.allocate(40);
  fill(pool, b, std::string(40, 'b'));
  pool.unalloc(a);
  const int c = pool.allocate(40);
  EXPECT_EQ(100, pool.capacity());
  EXPECT_EQ(std::string(40, 'b'), contents(pool, b, 40));
  EXPECT_EQ(2, pool.blocksAllocated());
  pool.unalloc(c);
}

// Two 58-byte blocks use 116 bytes. A third would need 174, past the 128 maximum, so it throws,
// and the existing blocks and their bytes stay as they were. A negative size also throws.
TEST(MemoryPoolTest, MaximumSizeLimitsGrowth) {
  MemoryPool pool(64, 128, "p");
  const int a = pool.allocate(50);
  fill(pool, a, std::string(50, 'a'));
  const int b = pool.allocate(50);
  EXPECT_THROW(pool.allocate(50), lang::OutOfMemoryException);
  EXPECT_EQ(2, pool.blocksAllocated());
  EXPECT_EQ(std::string(50, 'a'), contents(pool, a, 50));
  pool.unalloc(b);
  EXPECT_THROW(pool.allocate(-1), lang::OutOfMemoryException);
}

TEST(MemoryPoolTest, ReleasingAHandleThatIsNotLiveThrows) {
  MemoryPool pool(64, 0, "sprites");
  const int a = pool.allocate(4);
  pool.unalloc(a);
  // Covers a handle released twice, a negative handle, and a handle that was never allocated. Each
  // one must throw, and none may change the live count.
  for (int handle : {a, -1, 7}) {
    try {
      pool.unalloc(handle);
      ADD_FAILURE() << "no exception for " << handle;
    } catch (const lang::Exception& e) {
      EXPECT_EQ("Invalid handle " + std::to_string(handle) + " for memory pool sprites",
                e.getMessage().format().c_str());
    }
  }
  EXPECT_EQ(0, pool.blocksAllocated());
}

}  // namespace
