// The container every resource file shares: signature and length, chunks picked by tag
// and version, everything else skipped by size, and never a read moved backwards.

#include "game/ChunkFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Failures.h"
#include "support/TempFolder.h"
#include "tools/reswriter/ResWriter.h"

namespace {

using reswriter::Bytes;
using reswriter::chunk;
using reswriter::chunkFile;

// What a reader of "SPRT" chunks saw: the version of every accepted chunk and the int16
// that its payload held.
std::vector<int> readSprt(const std::string& path, std::vector<int> accepted = {1}) {
  // The file is read from the path; a file without the signature stops here, and the result holds
  // only the marker -1.
  game::ChunkFile file(path.c_str());
  std::vector<int> seen;
  if (!file.readSignature()) {
    return {-1};
  }
  // Each SPRT chunk whose version the predicate accepts is handed to the reader; the reader
  // returns true once it has read its payload.
  file.readChunks(
      game::ChunkFile::SPRT,
      [&](int version) {
        for (int v : accepted) {
          if (v == version) {
            return true;
          }
        }
        return false;
      },
      [&](int version) {
        seen.push_back(version);
        // The int16 after the version is the value that sprt wrote.
        seen.push_back(file.in().readShort());
        return true;
      });
  return seen;
}

// The result is a 12-byte chunk: the tag, an int32 size, and a 4-byte payload made of two int16s,
// version then value.
Bytes sprt(int version, int value) {
  return chunk("SPRT", Bytes().i16(version).i16(value));
}

TEST(ChunkFileTest, ReadsItsOwnChunksAndSkipsOthers) {
  vxtest::TempFolder folder;
  const struct {
    const char* label;
    Bytes file;
    std::vector<int> seen;
  } cases[] = {
      {"signature and a length of 0", chunkFile({}), {}},
      {"one chunk", chunkFile({sprt(1, 7)}), {1, 7}},
      {"other chunks around it",
       chunkFile({chunk("FONT", Bytes().i16(1).i32(99)), sprt(1, 7), chunk("XXXX", Bytes())}),
       {1, 7}},
      {"two chunks of the tag", chunkFile({sprt(1, 7), sprt(1, 8)}), {1, 7, 1, 8}},
      {"a length smaller than the rest: chunks after its end are read",
       Bytes().tag("VX3D").i32(0).raw(sprt(1, 5)),
       {1, 5}},
      {"a length equal to the rest", Bytes().tag("VX3D").i32(12).raw(sprt(1, 5)), {1, 5}},
      {"an unknown chunk whose size runs past the end ends the reading",
       Bytes().tag("VX3D").i32(0).raw(sprt(1, 5)).tag("XXXX").i32(1000).i32(0),
       {1, 5}},
      {"a version not accepted: the bytes after it are read as the next chunk",
       Bytes().tag("VX3D").i32(0).tag("SPRT").i32(100).i16(2).raw(sprt(1, 9)),
       {1, 9}},
      {"an unknown chunk of size 0", chunkFile({chunk("XXXX", Bytes()), sprt(1, 3)}), {1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case rewrites the same a.bin before it is read.
    EXPECT_EQ(c.seen, readSprt(folder.write("a.bin", c.file.data)));
  }
}

TEST(ChunkFileTest, AcceptsOnlyTheVersionsItsReaderKnows) {
  vxtest::TempFolder folder;
  // Two SPRT chunks, versions 1 and 2, carrying the values 1 and 2.
  const std::string path = folder.write("a.bin", chunkFile({sprt(1, 1), sprt(2, 2)}).data);
  EXPECT_EQ((std::vector<int>{1, 1, 2, 2}), readSprt(path, {1, 2}));
  // Without version 2 the bytes after its version field are read as the next chunk:
  // here only two bytes remain, too few for a chunk header.
  EXPECT_EQ("Unexpected end of file in ByteArrayInputStream.",
            vxtest::thrownBy([&] { readSprt(path, {1}); }).message);
}

TEST(ChunkFileTest, AFileWithoutSignatureIsReadFromByteZero) {
  vxtest::TempFolder folder;
  const std::string path = folder.write("old.bin", Bytes().i32(0x01020304).i16(5).data);
  game::ChunkFile file(path.c_str());
  // The false result leaves the read position at byte 0, so the first int32 and the int16 read
  // back as they were written.
  EXPECT_FALSE(file.readSignature());
  EXPECT_EQ(0x01020304, file.in().readInt());
  EXPECT_EQ(5, file.in().readShort());
}

TEST(ChunkFileTest, SubChunksRunToTheEndOfTheData) {
  vxtest::TempFolder folder;
  // The chunks come without signature or length, and readSubChunks reads them until the data ends.
  const std::string path = folder.write("a.bin", Bytes()
                                                     .raw(chunk("AAAA", Bytes().i16(1)))
                                                     .raw(chunk("BBBB", Bytes().i16(2)))
                                                     .raw(chunk("AAAA", Bytes().i16(3)))
                                                     .data);
  game::ChunkFile file(path.c_str());
  std::vector<int> read;
  file.readSubChunks([&](int tag, int size) {
    // The size passed is the payload size, the single int16 of each chunk.
    EXPECT_EQ(2, size);
    if (tag != 0x41414141) {
      // Returning SKIPPED makes the file skip the chunk by its size, so BBBB's value is never
      // read.
      return game::ChunkFile::SKIPPED;
    }
    read.push_back(file.in().readShort());
    // READ means the callback has already consumed the payload itself.
    return game::ChunkFile::READ;
  });
  EXPECT_EQ((std::vector<int>{1, 3}), read);
}

TEST(ChunkFileTest, MalformedFilesGiveTheirExceptions) {
  vxtest::TempFolder folder;
  // Each case writes its file when it runs.
  const auto reading = [&](const Bytes& bytes) {
    // The lambda captures bytes by copy, so each case writes its own bad.bin only when it runs.
    return [&folder, bytes] { readSprt(folder.write("bad.bin", bytes.data)); };
  };
  const std::string bad = folder / "bad.bin";
  const std::string missing = folder / "missing.bin";
  // A length of 13 is one past the 12 bytes of sprt(1, 5). 0xFFFFFFFF and 0x80000000 are negative
  // as int32 and are refused as malformed. A SPRT chunk of size 0 still has its version read,
  // which hits the end of the file.
  const vxtest::FailureCase cases[] = {
      {"missing file", [&] { readSprt(missing); }, "IOException",
       "Failed to open " + missing + " with errno 2"},
      {"empty file", reading(Bytes()), "IOException",
       "Unexpected end of file in ByteArrayInputStream."},
      {"three bytes", reading(Bytes().raw("VX3")), "IOException",
       "Unexpected end of file in ByteArrayInputStream."},
      {"signature without length", reading(Bytes().tag("VX3D").i16(0)), "IOException",
       "Unexpected end of file in ByteArrayInputStream."},
      {"length one past the rest", reading(Bytes().tag("VX3D").i32(13).raw(sprt(1, 5))),
       "IOException", "Malformed VX3D file: " + bad},
      {"length 0xFFFFFFFF", reading(Bytes().tag("VX3D").i32(0xFFFFFFFF)), "IOException",
       "Malformed VX3D file: " + bad},
      {"length 0x80000000", reading(Bytes().tag("VX3D").i32(0x80000000)), "IOException",
       "Malformed VX3D file: " + bad},
      {"chunk header cut short", reading(Bytes().tag("VX3D").i32(0).tag("SPRT").i16(0)),
       "IOException", "Unexpected end of file in ByteArrayInputStream."},
      {"chunk of the tag without version", reading(Bytes().tag("VX3D").i32(0).tag("SPRT").i32(0)),
       "IOException", "Unexpected end of file in ByteArrayInputStream."},
      // A negative size would move the read backwards, and a read that comes back to the
      // same chunk would never end.
      {"negative chunk size", reading(Bytes().tag("VX3D").i32(0).tag("XXXX").i32(-8)),
       "IOException", "Malformed VX3D file: " + bad},
      {"chunk size -1", reading(Bytes().tag("VX3D").i32(0).tag("XXXX").i32(-1).raw(sprt(1, 1))),
       "IOException", "Malformed VX3D file: " + bad},
  };
  vxtest::expectFailures(cases);
}

TEST(ChunkFileTest, SkipWithinRefusesSizesOutsideTheData) {
  vxtest::TempFolder folder;
  // Eight bytes with no signature, so offsets run from 0 to 8.
  const std::string path = folder.write("a.bin", Bytes().i32(0).i32(0).data);
  const vxtest::FailureCase cases[] = {
      {"negative", [&] { game::ChunkFile(path.c_str()).skipWithin(-1); }, "IOException",
       "Malformed VX3D file: " + path},
      {"one past the end", [&] { game::ChunkFile(path.c_str()).skipWithin(9); }, "IOException",
       "Malformed VX3D file: " + path},
      {"to the end", [&] { game::ChunkFile(path.c_str()).skipWithin(8); }, "none", ""},
      {"nothing", [&] { game::ChunkFile(path.c_str()).skipWithin(0); }, "none", ""},
  };
  vxtest::expectFailures(cases);
}

}  // namespace
