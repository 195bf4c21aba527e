/*
 * Tests io::FileInputStream on plain files and on members of an io::FileBundle. The fixture lists
 * two byte ranges of one 200-byte file and installs the bundle in the static
 * FileInputStream::sm_fileBundle. Opening a listed name then reads that range, with available,
 * skip and seek measured inside it, while other names open from disk. readBytes turns each read
 * into a string whose length is what the stream returned, and the failure tests compare the kind
 * and text of what the constructor throws.
 */
#include "io/FileInputStream.h"

#include <gtest/gtest.h>

#include <string>

#include "io/FileBundle.h"
#include "support/ByteBuilder.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

namespace {

using io::FileInputStream;
using io::InputStream;

// Sizes the buffer to count, or to nothing for a negative count, then trims it to the number read,
// so a short read gives a short string.
std::string readBytes(InputStream& in, int count) {
  std::string bytes(size_t(count > 0 ? count : 0), 0);
  const int n = in.read(&bytes[0], count);
  bytes.resize(size_t(n));
  return bytes;
}

// A bundle file of 200 counting bytes, listed as data/a.png (offset 100, size 4) and an
// empty member data/empty.txt.
class FileInputStreamBundleTest : public testing::Test {
 protected:
  // With counting bytes, a.png's range 100..103 holds 0x64, 0x65, 0x66 and 0x67, the values the
  // tests expect. The empty member sits at offset 50 with size 0.
  void SetUp() override {
    vxtest::makeDirectory(folder / "data");
    vxtest::writeFile(folder / "data/b0.bin", vxtest::countingBytes(200));
    bundle = new io::FileBundle();
    bundle->addFile(member.c_str(), (folder / "data/b0.bin").c_str(), 100, 4);
    bundle->addFile(empty.c_str(), (folder / "data/b0.bin").c_str(), 50, 0);
    FileInputStream::sm_fileBundle = bundle;
  }
  // Clears the static bundle so that later tests open every name from disk.
  void TearDown() override { FileInputStream::sm_fileBundle = nullptr; }

  // Declared before member and empty, whose initializers call folder's operator/. Fields are built
  // in declaration order, so moving this below them would use folder before it exists.
  vxtest::TempFolder folder;
  lang::Ptr<io::FileBundle> bundle;
  const std::string member = folder / "data/a.png";
  const std::string empty = folder / "data/empty.txt";
};

TEST_F(FileInputStreamBundleTest, ReadsTheMembersByteRange) {
  FileInputStream in(member.c_str());
  EXPECT_EQ(4, in.available());
  EXPECT_EQ(member, in.toString().c_str());
  EXPECT_EQ(std::string("\x64\x65\x66\x67"), readBytes(in, 10));
  EXPECT_EQ(0, in.available());
  EXPECT_EQ("", readBytes(in, 10));
}

// Positions are relative to the member: after reading to its end the position is 4, and seeking -2
// from there leaves 0x66 0x67.
TEST_F(FileInputStreamBundleTest, SeeksAndSkipsInsideTheMember) {
  FileInputStream in(member.c_str());
  EXPECT_EQ(4, in.skip(10));
  EXPECT_EQ(0, in.skip(10));
  EXPECT_TRUE(in.seek(0, InputStream::SEEK_FROM_START));
  EXPECT_EQ(std::string("\x64"), readBytes(in, 1));
  EXPECT_TRUE(in.seek(-1, InputStream::SEEK_FROM_END));
  EXPECT_EQ(1, in.available());
  EXPECT_EQ(std::string("\x67"), readBytes(in, 5));
  EXPECT_TRUE(in.seek(-2, InputStream::SEEK_FROM_CURRENT));
  EXPECT_EQ(std::string("\x66\x67"), readBytes(in, 5));
}

// A seek that would leave the member returns false and clamps the position: past the end it stops
// at the end, before the start at the start. For example, skipping 3 then seeking +2 from the
// current position asks for 5 of 4 bytes and leaves nothing. The most negative int still lands at
// the start, and an unknown mode leaves the position where skip put it.
TEST_F(FileInputStreamBundleTest, SeeksOutsideTheMemberAreClamped) {
  const struct {
    int skipFirst;
    int offset;
    InputStream::SeekMode mode;
    bool result;
    std::string rest;
  } cases[] = {
      {0, 5, InputStream::SEEK_FROM_START, false, ""},
      {2, -1, InputStream::SEEK_FROM_START, false, "\x64\x65\x66\x67"},
      {3, 2, InputStream::SEEK_FROM_CURRENT, false, ""},
      {1, -2, InputStream::SEEK_FROM_CURRENT, false, "\x64\x65\x66\x67"},
      {0, 1, InputStream::SEEK_FROM_END, false, ""},
      {0, -5, InputStream::SEEK_FROM_END, false, "\x64\x65\x66\x67"},
      {0, -2147483647 - 1, InputStream::SEEK_FROM_END, false, "\x64\x65\x66\x67"},
      {1, 0, InputStream::SeekMode(3), false, "\x65\x66\x67"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.skipFirst << " " << c.offset << " " << int(c.mode));
    FileInputStream in(member.c_str());
    in.skip(c.skipFirst);
    EXPECT_EQ(c.result, in.seek(c.offset, c.mode));
    EXPECT_EQ(int(c.rest.size()), in.available());
    EXPECT_EQ(c.rest, readBytes(in, 10));
  }
}

TEST_F(FileInputStreamBundleTest, EmptyMemberReadsNothing) {
  FileInputStream in(empty.c_str());
  EXPECT_EQ(0, in.available());
  EXPECT_EQ("", readBytes(in, 10));
  EXPECT_EQ(0, in.skip(3));
}

TEST_F(FileInputStreamBundleTest, ListedNamesNeverComeFromDisk) {
  vxtest::writeFile(member, "disk contents");
  FileInputStream listed(member.c_str());
  EXPECT_EQ(std::string("\x64\x65\x66\x67"), readBytes(listed, 100));

  const std::string plain = folder / "data/plain.txt";
  vxtest::writeFile(plain, "plain");
  FileInputStream unlisted(plain.c_str());
  EXPECT_EQ("plain", readBytes(unlisted, 100));
}

// A member's range is the index's claim: it must lie inside the bundle file as that is
// when the member is opened, so that no length the stream reports is claimed only.
TEST_F(FileInputStreamBundleTest, AMemberMustLieInsideItsBundle) {
  const struct {
    int offset;
    int size;
    bool opens;
  } cases[] = {
      {100, 100, true}, {100, 101, false}, {200, 0, true}, {201, 0, false},
      {0, 200, true},   {0, 201, false},   {-1, 4, false}, {0, -1, false},
  };
  const std::string listed = folder / "data/listed.bin";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " " << c.size);
    // Each row lists the same name again with a new range and expects that range to be the one
    // opened. Offset plus size must stay within the 200 bytes and neither may be negative: 200 and
    // 0 opens empty, 201 and 0 fails.
    bundle->addFile(listed.c_str(), (folder / "data/b0.bin").c_str(), c.offset, c.size);
    if (c.opens) {
      FileInputStream in(listed.c_str());
      EXPECT_EQ(c.size, in.available());
      EXPECT_EQ(vxtest::countingBytes(c.offset + c.size).substr(size_t(c.offset)),
                readBytes(in, 1000));
    } else {
      const vxtest::Thrown thrown = vxtest::thrownBy([&] { FileInputStream in(listed.c_str()); });
      EXPECT_EQ("IOException", thrown.kind);
      EXPECT_NE(std::string::npos, thrown.message.find("lies outside")) << thrown.message;
    }
  }
}

// Seeking 5 from the start and 5 more from the current position reaches byte 10, whose counting
// value is 10. Seeks before the start and unknown modes return false, and negative counts to skip
// or read give nothing.
TEST(FileInputStreamTest, PlainFileReportsWhatIsLeft) {
  vxtest::TempFolder folder;
  const std::string path = folder / "f.bin";
  vxtest::writeFile(path, vxtest::countingBytes(1000));
  FileInputStream in(path.c_str());
  EXPECT_EQ(1000, in.available());
  EXPECT_EQ(600, int(readBytes(in, 600).size()));
  EXPECT_EQ(400, in.available());
  EXPECT_EQ(400, in.skip(1000));
  EXPECT_EQ(0, in.skip(1));
  EXPECT_TRUE(in.seek(-10, InputStream::SEEK_FROM_END));
  EXPECT_EQ(10, in.available());
  EXPECT_TRUE(in.seek(5, InputStream::SEEK_FROM_START));
  EXPECT_TRUE(in.seek(5, InputStream::SEEK_FROM_CURRENT));
  EXPECT_EQ(std::string(1, char(10)), readBytes(in, 1));
  EXPECT_FALSE(in.seek(-1, InputStream::SEEK_FROM_START));
  EXPECT_FALSE(in.seek(0, InputStream::SeekMode(5)));
  EXPECT_EQ(0, in.skip(-5));
  EXPECT_EQ("", readBytes(in, -5));
}

TEST(FileInputStreamTest, OpenFailuresNameTheFile) {
  vxtest::TempFolder folder;
  // Built so the whole name is exactly 200 bytes. The message keeps only its last 124 bytes after
  // "... ", as substr(76) shows. A name of 128 bytes appears whole, while one of 129 is cut to its
  // last 124.
  const std::string longName = folder / (std::string(200 - folder.path().size() - 1, 'n'));
  ASSERT_EQ(200u, longName.size());
  const std::string shortName = folder / "missing.png";
  const std::string at128 = folder / std::string(128 - folder.path().size() - 1, 'm');
  const std::string at129 = at128 + "x";
  const struct {
    std::string name;
    std::string message;
  } cases[] = {
      {shortName, "Failed to open " + shortName + " with errno 2"},
      {longName, "Failed to open ... " + longName.substr(76) + " with errno 2"},
      {at128, "Failed to open " + at128 + " with errno 2"},
      {at129, "Failed to open ... " + at129.substr(5) + " with errno 2"},
      // A directory opens on this platform but cannot be read.
      {folder.path(), "Failed to open " + folder.path() + " with errno 21"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { FileInputStream in(c.name.c_str()); });
    EXPECT_EQ("IOException", thrown.kind);
    EXPECT_EQ(c.message, thrown.message);
  }
}

}  // namespace
