// io::ByteReader: fields in both byte orders, and every read that would pass the end of
// the range refused through the owner's failure function.

#include <gtest/gtest.h>

#include <string>

#include "io/ByteReader.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/String.h"
#include "lang/throwError.h"
#include "support/ByteBuilder.h"
#include "support/Failures.h"

namespace {

using io::ByteReader;

// The failure function of a made-up reader, naming what was refused (made as text, so
// that large counts show every digit).
[[noreturn]] void throwCut(int offset, int count) {
  const std::string text =
      "Cut at " + std::to_string(offset) + " reading " + std::to_string(count) + " bytes";
  // lang::throwError raises the IOException, so the function never returns, as its [[noreturn]]
  // requires.
  lang::throwError(io::IOException(lang::Format("{0}", lang::String(text.c_str()))));
}

TEST(ByteReaderTest, ReadsFieldsInBothByteOrders) {
  vxtest::ByteBuilder b;
  // Each width is written in both byte orders from the same value, so reading the same number back
  // proves the reader swaps per order: 0x1234 is 34 12 little-endian and 12 34 big-endian, 16
  // bytes in all.
  b.u8(0xAB).u16le(0x1234).u16be(0x1234).u32le(0x89ABCDEF).u32be(0x89ABCDEF).text("xyz");
  ByteReader r(b.bytes.data(), int(b.size()), throwCut);
  EXPECT_EQ(0xABu, r.u8());
  EXPECT_EQ(0x1234u, r.u16le());
  EXPECT_EQ(0x1234u, r.u16be());
  EXPECT_EQ(0x89ABCDEFu, r.u32le());
  EXPECT_EQ(0x89ABCDEFu, r.u32be());
  char text[3];
  r.bytes(text, 3);
  EXPECT_EQ("xyz", std::string(text, 3));
  EXPECT_EQ(0, r.remaining());
  // After the 16 bytes the position equals the size, so nothing remains.
  EXPECT_EQ(r.size(), r.position());
}

TEST(ByteReaderTest, SeekAndSkipMoveWithinTheRange) {
  const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
  ByteReader r(bytes, 6, throwCut);
  r.skip(4);
  // After skip(4) the position is 4, so the little-endian read of the bytes 5 and 6 gives 0x0605.
  EXPECT_EQ(0x0605u, r.u16le());
  r.seek(1);
  // seek also moves backwards: from position 1 the bytes 2 and 3, read big-endian, give 0x0203.
  EXPECT_EQ(0x0203u, r.u16be());
  // Seeking to the size itself is allowed: it is the end of the range, not past it.
  r.seek(6);
  EXPECT_EQ(0, r.remaining());
  r.skip(0);
  r.seek(0);
  EXPECT_EQ(1u, r.u8());
}

TEST(ByteReaderTest, EveryReadPastTheEndCallsTheFailureFunction) {
  const unsigned char bytes[8] = {};
  // Each call builds a fresh reader at the given position, so a refused read in one case cannot
  // disturb the next.
  const auto at = [&](int position) {
    ByteReader r(bytes, 8, throwCut);
    r.seek(position);
    return r;
  };
  // The last read that fits, then the first that does not, for each width.
  EXPECT_NO_THROW(at(7).u8());
  EXPECT_NO_THROW(at(6).u16le());
  EXPECT_NO_THROW(at(4).u32be());
  EXPECT_NO_THROW(at(0).skip(8));
  // Each message shows the position and count the reader handed to throwCut. A refused seek
  // reports the target position with a count of 0, and counts such as 0x7FFFFFFF or -1 are refused
  // as well.
  const vxtest::FailureCase cases[] = {
      {"byte at the end", [&] { at(8).u8(); }, "IOException", "Cut at 8 reading 1 bytes"},
      {"16 bits over the end", [&] { at(7).u16le(); }, "IOException", "Cut at 7 reading 2 bytes"},
      {"16 bits big-endian", [&] { at(7).u16be(); }, "IOException", "Cut at 7 reading 2 bytes"},
      {"32 bits over the end", [&] { at(5).u32le(); }, "IOException", "Cut at 5 reading 4 bytes"},
      {"32 bits big-endian", [&] { at(5).u32be(); }, "IOException", "Cut at 5 reading 4 bytes"},
      {"bytes over the end",
       [&] {
         char target[9];
         at(0).bytes(target, 9);
       },
       "IOException", "Cut at 0 reading 9 bytes"},
      {"skip over the end", [&] { at(1).skip(8); }, "IOException", "Cut at 1 reading 8 bytes"},
      {"huge skip", [&] { at(1).skip(0x7FFFFFFF); }, "IOException",
       "Cut at 1 reading 2147483647 bytes"},
      {"negative count", [&] { at(1).skip(-1); }, "IOException", "Cut at 1 reading -1 bytes"},
      {"seek past the end", [&] { at(0).seek(9); }, "IOException", "Cut at 9 reading 0 bytes"},
      {"seek before the start", [&] { at(0).seek(-1); }, "IOException",
       "Cut at -1 reading 0 bytes"},
  };
  vxtest::expectFailures(cases);
}

TEST(ByteReaderTest, ARefusedReadLeavesThePositionAlone) {
  const unsigned char bytes[3] = {7, 8, 9};
  ByteReader r(bytes, 3, throwCut);
  r.u16le();
  // The second two-byte read would need bytes 2 and 3 of a 3-byte range, so it throws; the
  // position stays at 2 and the last byte can still be read.
  EXPECT_THROW(r.u16le(), io::IOException);
  EXPECT_EQ(2, r.position());
  EXPECT_EQ(9u, r.u8());
}

TEST(ByteReaderTest, AFailureFunctionThatReturnsStillStopsTheRead) {
  int calls = 0;
  const unsigned char bytes[2] = {};
  // This failure function returns instead of throwing, so the reader calls it once and then raises
  // its own DataCorruptedException.
  ByteReader r(bytes, 2, [&](int, int) { ++calls; });
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { r.u32le(); });
  EXPECT_EQ(1, calls);
  EXPECT_EQ("DataCorruptedException", thrown.kind);
  EXPECT_EQ("Read of 4 bytes at offset 0 passes the end of 2 bytes", thrown.message);
}

TEST(ByteReaderTest, AnEmptyRangeRefusesEveryRead) {
  // A null pointer with size 0 is an empty range: a zero skip fits, any byte read does not.
  ByteReader r(nullptr, 0, throwCut);
  EXPECT_EQ(0, r.size());
  EXPECT_NO_THROW(r.skip(0));
  EXPECT_THROW(r.u8(), io::IOException);
}

}  // namespace
