#include "io/ByteArrayInputStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <type_traits>
#include <vector>

#include "io/FileBundle.h"
#include "io/FileInputStream.h"
#include "support/ByteBuilder.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

namespace {

using io::ByteArrayInputStream;
using io::InputStream;

// A source that delivers the given bytes, announces a chosen length (negative: unknown)
// and records the counts it was asked for.
class ScriptedSource : public InputStream {
 public:
  ScriptedSource(std::string bytes, int announced, const char* name)
      : bytes_(std::move(bytes)), announced_(announced), name_(name) {}

  int read(void* buffer, int count) override {
    asked.push_back(count);
    const int n = std::min<int>({count, int(bytes_.size() - position_), mostPerRead});
    std::copy_n(bytes_.data() + position_, n, static_cast<char*>(buffer));
    position_ += size_t(n);
    return n;
  }
  bool seek(int, SeekMode) override { return false; }
  int available() const override { return announced_; }
  lang::String toString() const override { return name_; }

  std::vector<int> asked;
  int mostPerRead = INT_MAX;  // a socket hands out what has arrived so far

 private:
  std::string bytes_;
  size_t position_ = 0;
  int announced_;
  const char* name_;
};

// Everything the stream yields until it reports the end; a stream that never does fails
// the test once it has handed out more than any test here holds.
std::string readAll(InputStream& in) {
  const size_t limit = 1 << 20;
  std::string bytes;
  char piece[64];
  int n;
  while (bytes.size() <= limit && (n = in.read(piece, sizeof(piece))) > 0) {
    bytes.append(piece, size_t(n));
  }
  EXPECT_LE(bytes.size(), limit) << "the stream never reported its end";
  return bytes;
}

TEST(ByteArrayInputStreamTest, NamesItself) {
  ScriptedSource source("abc", 3, "level.lua");
  EXPECT_STREQ("level.lua", ByteArrayInputStream(source).toString().c_str());
  EXPECT_STREQ("ByteArrayInputStream", ByteArrayInputStream("abc", 3).toString().c_str());
  EXPECT_STREQ("ByteArrayInputStream", ByteArrayInputStream().toString().c_str());
}

TEST(ByteArrayInputStreamTest, ReadsCopiesOfItsBytesToTheEnd) {
  char bytes[] = "hello";
  ByteArrayInputStream in(bytes, 5);
  bytes[0] = 'j';
  char out[8] = {};
  EXPECT_EQ(2, in.read(out, 2));
  EXPECT_EQ(3, in.available());
  EXPECT_EQ(1, in.skip(1));
  EXPECT_EQ(2, in.read(out, 8));
  EXPECT_STREQ("lo", out);
  EXPECT_EQ(0, in.read(out, 8));
  EXPECT_EQ(0, in.skip(8));
  EXPECT_EQ(0, in.available());
  EXPECT_EQ('h', in.data()[0]);
}

TEST(ByteArrayInputStreamTest, SeeksStayInsideTheData) {
  const struct {
    int start;
    int offset;
    InputStream::SeekMode mode;
    bool result;
    int available;
  } cases[] = {
      {0, 4, InputStream::SEEK_FROM_START, true, 6},
      {0, 10, InputStream::SEEK_FROM_START, true, 0},
      {5, 3, InputStream::SEEK_FROM_CURRENT, true, 2},
      {5, -5, InputStream::SEEK_FROM_CURRENT, true, 10},
      {0, -2, InputStream::SEEK_FROM_END, true, 2},
      // Outside the data: clamped to the nearer end and reported.
      {5, -1, InputStream::SEEK_FROM_START, false, 10},
      {5, 11, InputStream::SEEK_FROM_START, false, 0},
      {5, 6, InputStream::SEEK_FROM_CURRENT, false, 0},
      {5, -6, InputStream::SEEK_FROM_CURRENT, false, 10},
      {5, 1, InputStream::SEEK_FROM_END, false, 0},
      {5, -11, InputStream::SEEK_FROM_END, false, 10},
      {5, 2147483647, InputStream::SEEK_FROM_CURRENT, false, 0},
      // A mode that is none of the three moves nothing.
      {5, 0, InputStream::SeekMode(7), false, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.offset << " mode " << int(c.mode));
    ByteArrayInputStream in("0123456789", 10);
    in.skip(c.start);
    EXPECT_EQ(c.result, in.seek(c.offset, c.mode));
    EXPECT_EQ(c.available, in.available());
    char out[16];
    EXPECT_EQ(c.available, in.read(out, sizeof(out)));
    EXPECT_EQ(0, in.read(out, sizeof(out)));
    EXPECT_EQ(0, in.skip(5));
  }
}

TEST(ByteArrayInputStreamTest, ReadsSourceOfUnknownLengthInPieces) {
  const std::string bytes = vxtest::countingBytes(2500);
  ScriptedSource source(bytes, -1, "stream");
  ByteArrayInputStream in(source);
  EXPECT_EQ((std::vector<int>{1024, 1024, 1024}), source.asked);
  EXPECT_EQ(2500, in.available());
  EXPECT_EQ(bytes, readAll(in));
}

TEST(ByteArrayInputStreamTest, ReadsSourceOfKnownLengthAtOnce) {
  ScriptedSource empty("", -1, "empty");
  EXPECT_EQ(0, ByteArrayInputStream(empty).available());

  ScriptedSource source(vxtest::countingBytes(100), 100, "known");
  ByteArrayInputStream in(source);
  EXPECT_EQ(std::vector<int>{100}, source.asked);
  EXPECT_EQ(vxtest::countingBytes(100), readAll(in));
}

// A length announced by outside data (an HTTP response of 48 bytes claiming 2 GiB) must
// not be allocated before its bytes arrive: the buffer starts at 64 KiB and grows with
// what is read.
TEST(ByteArrayInputStreamTest, AnnouncedLengthIsNotAllocatedBeforeItsBytesArrive) {
  ScriptedSource source(std::string(48, 'x'), INT_MAX, "http://127.0.0.1/big");
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { ByteArrayInputStream in(source); });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ("Unexpected end of file in http://127.0.0.1/big.", thrown.message);
  EXPECT_EQ((std::vector<int>{65536, 65536 - 48}), source.asked);
}

TEST(ByteArrayInputStreamTest, BufferDoublesAsTheAnnouncedBytesArrive) {
  struct Case {
    int announced;
    std::vector<int> asked;
  };
  const Case cases[] = {
      {65536, {65536}},
      {65537, {65536, 1}},
      {200000, {65536, 65536, 68928}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.announced);
    const std::string bytes = vxtest::countingBytes(c.announced);
    ScriptedSource source(bytes, c.announced, "s");
    ByteArrayInputStream in(source);
    EXPECT_EQ(c.asked, source.asked);
    EXPECT_EQ(bytes, readAll(in));
  }
}

// Only a file is read at its length in one piece: a source that merely announces a
// length cannot be read that way at all, and a bundle member gives its own range.
static_assert(!std::is_constructible<ByteArrayInputStream, InputStream&,
                                     ByteArrayInputStream::KnownLength>::value,
              "a length claimed by any source must not size the buffer at once");

TEST(ByteArrayInputStreamTest, KnownLengthReadsTheWholeFile) {
  vxtest::TempFolder folder;
  const std::string bytes = vxtest::countingBytes(200000);
  vxtest::writeFile(folder / "whole.bin", bytes);
  vxtest::writeFile(folder / "empty.bin", "");
  io::FileInputStream whole((folder / "whole.bin").c_str());
  ByteArrayInputStream in(whole, ByteArrayInputStream::KnownLength());
  EXPECT_EQ(bytes, readAll(in));
  io::FileInputStream empty((folder / "empty.bin").c_str());
  EXPECT_EQ(0, ByteArrayInputStream(empty, ByteArrayInputStream::KnownLength()).available());

  lang::Ptr<io::FileBundle> bundle = new io::FileBundle();
  bundle->addFile((folder / "member").c_str(), (folder / "whole.bin").c_str(), 1000, 300);
  io::FileInputStream::sm_fileBundle = bundle;
  io::FileInputStream member((folder / "member").c_str());
  ByteArrayInputStream part(member, ByteArrayInputStream::KnownLength());
  io::FileInputStream::sm_fileBundle = nullptr;
  EXPECT_EQ(bytes.substr(1000, 300), readAll(part));
}

// Partial reads are not the end: only a read that delivers nothing is.
TEST(ByteArrayInputStreamTest, SourceDeliveringInPiecesFillsTheAnnouncedLength) {
  const std::string bytes = vxtest::countingBytes(3000);
  ScriptedSource source(bytes, 3000, "socket");
  source.mostPerRead = 1000;
  ByteArrayInputStream in(source);
  EXPECT_EQ((std::vector<int>{3000, 2000, 1000}), source.asked);
  EXPECT_EQ(bytes, readAll(in));
}

TEST(ByteArrayInputStreamTest, ShortSourceThrowsInsteadOfPaddingWithZeros) {
  ScriptedSource source(std::string(60, 'x'), 100, "short.bin");
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { ByteArrayInputStream in(source); });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ("Unexpected end of file in short.bin.", thrown.message);
}

TEST(ByteArrayInputStreamTest, ResetSizesAndRewinds) {
  ByteArrayInputStream in("abcdef", 6);
  in.skip(3);
  in.reset(nullptr, 4);
  EXPECT_EQ(4, in.available());
  EXPECT_EQ(std::string(4, '\0'), std::string(in.data(), 4));
  in.data()[1] = 'q';
  char out[4];
  EXPECT_EQ(4, in.read(out, 4));
  EXPECT_EQ('q', out[1]);

  in.reset("xy", 2);
  EXPECT_EQ("xy", readAll(in));
  in.reset(nullptr, 0);
  EXPECT_EQ(0, in.available());

  const vxtest::Thrown thrown = vxtest::thrownBy([&] { in.reset("x", -1); });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ("Invalid byte count -1 for ByteArrayInputStream", thrown.message);
}

TEST(InputStreamTest, DefaultSkipReadsAndDiscardsInPiecesOf256) {
  ScriptedSource source(vxtest::countingBytes(700), 700, "s");
  EXPECT_EQ(600, source.InputStream::skip(600));
  EXPECT_EQ((std::vector<int>{256, 256, 88}), source.asked);
  char next;
  source.read(&next, 1);
  EXPECT_EQ(char(600 & 0xFF), next);
  source.asked.clear();
  // The short piece does not end the skip; only a read that delivers nothing does.
  EXPECT_EQ(99, source.InputStream::skip(500));
  EXPECT_EQ((std::vector<int>{256, 256}), source.asked);
  EXPECT_EQ(0, source.InputStream::skip(-3));
}

}  // namespace
