/*
 * Checks lang::TempBuffer, which takes small buffers from the arena behind lang_Globals and large
 * ones from the heap, and gives its arena bytes back when it leaves scope; init() must run before
 * any buffer is made and cleanup() after the last one is gone.
 */
#include "lang/TempBuffer.h"

#include <gtest/gtest.h>

#include "lang/OutOfMemoryException.h"
#include "lang/lang_Globals.h"

namespace {

TEST(TempBufferTest, HoldsCountElementsFromTheArena) {
  lang::lang_Globals::init();
  {
    // A UTF-16 text of 10 characters and its terminator.
    lang::TempBuffer<unsigned short> text(11);
    EXPECT_EQ(11, text.size());
    EXPECT_FALSE(text.isFromHeap());
    // Eleven 16-bit elements are 22 bytes, yet the arena is expected to report 32 in use.
    EXPECT_EQ(32, lang::lang_Globals::get()->bytesUsed());
    for (int i = 0; i < text.size(); ++i) {
      text[i] = static_cast<unsigned short>(0x4E00 + i);
    }
    EXPECT_EQ(0x4E0A, text.buffer()[10]);

    lang::TempBuffer<double> values(10000);
    EXPECT_EQ(10000, values.size());
    EXPECT_TRUE(values.isFromHeap());
    values[9999] = 1.5;
  }
  EXPECT_EQ(0, lang::lang_Globals::get()->bytesUsed());
  lang::TempBuffer<int> empty;
  EXPECT_EQ(0, empty.size());
  EXPECT_EQ(nullptr, empty.buffer());
  EXPECT_THROW(lang::TempBuffer<int>(-1), lang::OutOfMemoryException);
  EXPECT_THROW(lang::TempBuffer<double>(1 << 30), lang::OutOfMemoryException);
  lang::lang_Globals::cleanup();
}

}  // namespace
