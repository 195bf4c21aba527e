/*
 * Tests the scratch arena in lang_Globals that ByteTempBuffer draws from. It defaults to 65536
 * bytes, rounds blocks up to multiples of 16 and stacks them back to back, and allows at most 32
 * live slots. Requests that don't fit in the space or slots left fall back to the heap. The
 * fixture creates the globals before each test and, in TearDown, checks that every slot and byte
 * was returned before cleanup, so each test must release all its arena buffers before it ends. A
 * buffer made while the globals are absent creates them again.
 */
#include "lang/ByteTempBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "lang/GlobalStorage.h"
#include "lang/OutOfMemoryException.h"
#include "lang/lang_Globals.h"

namespace {

using lang::ByteTempBuffer;
using lang::lang_Globals;

// Every test starts from a fresh, empty arena.
class ByteTempBufferTest : public testing::Test {
 protected:
  void SetUp() override { lang_Globals::init(); }
  void TearDown() override {
    EXPECT_EQ(0, globals()->slotsUsed());
    EXPECT_EQ(0, globals()->bytesUsed());
    lang_Globals::cleanup();
  }

  // The arena as held in GlobalStorage's langGlobals entry; null after cleanup.
  static lang_Globals* globals() { return lang::GlobalStorage::sm_instance.langGlobals; }
};

TEST_F(ByteTempBufferTest, TheArenaLivesInTheCoreEntryOfGlobalStorage) {
  ASSERT_NE(nullptr, globals());
  EXPECT_EQ(globals(), lang_Globals::get());
  EXPECT_EQ(65536, globals()->capacity());
  // After cleanup the entry is null. The buffer below brings the globals back, which TearDown then
  // checks and cleans.
  lang_Globals::cleanup();
  EXPECT_EQ(nullptr, globals());
  {
    ByteTempBuffer made(8);
    EXPECT_NE(nullptr, globals());
    EXPECT_FALSE(made.isFromHeap());
  }
}

TEST_F(ByteTempBufferTest, RequestsAreRoundedToSixteenBytes) {
  const struct {
    int request;
    int size;
  } cases[] = {{1, 16}, {16, 16}, {17, 32}, {0, 0}, {65536, 65536}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    ByteTempBuffer buffer(c.request);
    EXPECT_EQ(c.size, buffer.size());
    EXPECT_EQ(c.size, globals()->bytesUsed());
    EXPECT_EQ(1, globals()->slotsUsed());
    EXPECT_FALSE(buffer.isFromHeap());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(buffer.buffer()) % 16);
  }
}

TEST_F(ByteTempBufferTest, BlocksFollowEachOtherInTheArena) {
  ByteTempBuffer a(1);
  ByteTempBuffer b(16);
  ByteTempBuffer c(17);
  EXPECT_EQ(a.buffer() + 16, b.buffer());
  EXPECT_EQ(b.buffer() + 16, c.buffer());
  EXPECT_EQ(64, globals()->bytesUsed());
  EXPECT_EQ(3, globals()->slotsUsed());
}

// 100 rounds to 112 and 50 to 64. Freeing a, which is not the top block, keeps its bytes and slot
// until b, the top, goes. Then both rewind together to the 32 of before.
TEST_F(ByteTempBufferTest, OutOfOrderReleaseRewindsWhenTheLaterBlockGoes) {
  ByteTempBuffer before(32);
  auto a = std::make_unique<ByteTempBuffer>(100);
  auto b = std::make_unique<ByteTempBuffer>(50);
  a.reset();
  EXPECT_EQ(32 + 112 + 64, globals()->bytesUsed());
  EXPECT_EQ(3, globals()->slotsUsed());
  b.reset();
  EXPECT_EQ(32, globals()->bytesUsed());
  EXPECT_EQ(1, globals()->slotsUsed());
}

// A default buffer takes no slot, so releasing it leaves the counts alone.
TEST_F(ByteTempBufferTest, EmptyBufferChangesNothing) {
  { ByteTempBuffer empty; }
  EXPECT_EQ(0, globals()->slotsUsed());
  ByteTempBuffer empty;
  EXPECT_EQ(nullptr, empty.buffer());
  EXPECT_EQ(0, empty.size());
  EXPECT_FALSE(empty.isFromHeap());
}

TEST_F(ByteTempBufferTest, RequestsBeyondTheArenaComeFromTheHeap) {
  // 60000 is already a multiple of 16. A heap buffer has exactly the requested size, 10000, and
  // uses neither bytes nor slots of the arena. 5536 then fills the arena to 65536 exactly.
  ByteTempBuffer first(60000);
  {
    // Does not fit in the 5536 bytes left: served from the heap, fully writable.
    ByteTempBuffer big(10000);
    EXPECT_TRUE(big.isFromHeap());
    EXPECT_EQ(10000, big.size());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(big.buffer()) % 16);
    std::memset(big.buffer(), 0x5A, 10000);
    EXPECT_EQ(60000, globals()->bytesUsed());
    EXPECT_EQ(1, globals()->slotsUsed());

    ByteTempBuffer small(5536);
    EXPECT_FALSE(small.isFromHeap());
    EXPECT_EQ(65536, globals()->bytesUsed());
  }
  EXPECT_EQ(60000, globals()->bytesUsed());
  ByteTempBuffer huge(1 << 20);
  EXPECT_TRUE(huge.isFromHeap());
}

// The slot limit: 32 blocks of 16 bytes use only 512 bytes, yet the 33rd goes to the heap. Popping
// from the back releases the newest block first.
TEST_F(ByteTempBufferTest, TheThirtyThirdBlockComesFromTheHeap) {
  std::vector<std::unique_ptr<ByteTempBuffer>> buffers;
  for (int i = 0; i < 32; ++i) {
    buffers.push_back(std::make_unique<ByteTempBuffer>(16));
    EXPECT_FALSE(buffers.back()->isFromHeap());
  }
  ByteTempBuffer extra(16);
  EXPECT_TRUE(extra.isFromHeap());
  EXPECT_EQ(32, globals()->slotsUsed());
  while (!buffers.empty()) {
    buffers.pop_back();
  }
}

TEST_F(ByteTempBufferTest, ImpossibleRequestsThrow) {
  // Both throw rather than fall back to the heap. 2147483647 cannot be rounded up to a multiple of
  // 16 within int.
  EXPECT_THROW(ByteTempBuffer(-1), lang::OutOfMemoryException);
  EXPECT_THROW(ByteTempBuffer(2147483647), lang::OutOfMemoryException);
}

// Calling init again with a size sets the capacity to 64: a 64-byte request fills it exactly, and
// one more byte spills to the heap.
TEST_F(ByteTempBufferTest, InitTakesTheArenaSize) {
  lang_Globals::init(64);
  EXPECT_EQ(64, globals()->capacity());
  ByteTempBuffer fits(64);
  EXPECT_FALSE(fits.isFromHeap());
  ByteTempBuffer spills(1);
  EXPECT_TRUE(spills.isFromHeap());
}

}  // namespace
