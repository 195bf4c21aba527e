// WAV and raw PCM reading: clean files by sox read sample for sample, the chunk walk
// over other chunks, and malformed files that must fail with a clear message.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "audio/AudioClip.h"
#include "audio/AudioReader.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileInputStream.h"
#include "support/ByteBuilder.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

namespace {

using audiotest::readAll;
using vxtest::ByteBuilder;

// A fmt chunk body of 16 bytes.
ByteBuilder& pcmFormat(ByteBuilder& b, unsigned tag = 1, unsigned channels = 2,
                       unsigned rate = 22050, unsigned bits = 16) {
  // Bytes per frame. With the defaults, 2 channels × 16 bits / 8 = 4, so the byte-rate field below
  // becomes 22050 × 4 = 88200.
  const unsigned align = channels * bits / 8;
  // Appends an 8-byte chunk header and the 16 body bytes, all little-endian, 24 bytes in all. It
  // returns the same builder so a data chunk can be chained after it, as the malformed-file cases
  // do.
  return b.text("fmt ")
      .u32le(16)
      .u16le(tag)
      .u16le(channels)
      .u32le(rate)
      .u32le(rate * align)
      .u16le(align)
      .u16le(bits);
}

// Twelve bytes: the RIFF id, a RIFF size left at 0 in every file built from it, and the WAVE form
// type. The first chunk header therefore always starts at byte 12.
ByteBuilder riff() {
  ByteBuilder b;
  b.text("RIFF").u32le(0).text("WAVE");
  return b;
}

// Bytes 0, 1, 2 ... as sample data.
std::string samples(int n) {
  // Each byte's value follows from its position, so comparing against a substring catches a read
  // that starts at the wrong offset, not only one of the wrong length.
  return vxtest::countingBytes(n);
}

// One sox-generated file: sample rate in Hz, channel count and bits per sample.
struct CleanWav {
  int rate;
  int channels;
  int bits;
};

TEST(WavReaderTest, ReadsCleanFilesSampleForSample) {
  vxtest::TempFolder folder;
  // Covers 8-bit and 16-bit, mono and stereo, from 8000 to 96000 Hz.
  const CleanWav cases[] = {
      {8000, 1, 8}, {11025, 2, 8}, {22050, 1, 16}, {44100, 2, 16}, {48000, 2, 16}, {96000, 1, 16},
  };
  for (const CleanWav& c : cases) {
    // The name carries the case, e.g. s44100_2_16.wav, so a failing trace says which file it was.
    const std::string path =
        folder / ("s" + std::to_string(c.rate) + "_" + std::to_string(c.channels) + "_" +
                  std::to_string(c.bits) + ".wav");
    SCOPED_TRACE(path);
    audiotest::makeWav(path, c.rate, c.channels, c.bits, 0.25);
    // The expected bytes come from sox's own decoding of the same file, not from the reader under
    // test.
    const std::string expected = audiotest::soxRawSamples(path);
    audio::AudioClip clip(nullptr, lang::String(path.c_str()));
    EXPECT_EQ(1, clip.audioFormat());
    EXPECT_EQ(c.channels, clip.channels());
    EXPECT_EQ(c.rate, clip.sampleRate());
    EXPECT_EQ(c.bits, clip.bitsPerSample());
    // Derived fields: for 44100 Hz stereo 16-bit, block align is 2 × 16 / 8 = 4 and byte rate is
    // 44100 × 4 = 176400.
    EXPECT_EQ(c.channels * c.bits / 8, clip.blockAlign());
    EXPECT_EQ(c.rate * c.channels * c.bits / 8, clip.byteRate());
    EXPECT_EQ(int(expected.size()), clip.dataSize());
    audio::AudioClipCursor cursor;
    EXPECT_EQ(expected, readAll(clip, cursor, 1000));
    // After everything is read, the cursor stands exactly at the data size, neither short of it
    // nor past it.
    EXPECT_EQ(int(expected.size()), cursor.bytePosition);
  }
}

// Each chunk's declared size equals its body (LIST 10 for INFOabcdef, fact 4, junk 2), all even,
// so no pad bytes are involved. The walk must step over two chunks before fmt and one between fmt
// and data.
TEST(WavReaderTest, SkipsOtherChunksBeforeAndBetweenFormatAndData) {
  ByteBuilder b = riff();
  b.text("LIST").u32le(10).text("INFOabcdef");
  b.text("fact").u32le(4).u32le(500);
  pcmFormat(b);
  b.text("junk").u32le(2).u16le(0);
  b.text("data").u32le(500).text(samples(500));
  io::ByteArrayInputStream stream(b.bytes.data(), int(b.size()));
  audio::AudioReader reader(&stream, io::FILEFORMAT_WAV);
  EXPECT_EQ(500, reader.dataSize());
  EXPECT_EQ(2, reader.channels());
  EXPECT_EQ(22050, reader.sampleRate());
  char buffer[500];
  // ASSERT, because after a short read the buffer comparison would look at bytes never written.
  ASSERT_EQ(500, reader.readData(buffer, 0, 500));
  EXPECT_EQ(samples(500), std::string(buffer, 500));
}

// LIST of size 3 and note of size 1 are each followed by a pad byte that their size does not
// count. A walk that did not skip it would read the next chunk id one byte off.
TEST(WavReaderTest, OddSizedChunksSkipTheirPadByte) {
  ByteBuilder b = riff();
  b.text("LIST").u32le(3).text("abc").u8(0);  // pad byte
  pcmFormat(b);
  b.text("note").u32le(1).u8('x').u8(0);
  b.text("data").u32le(8).text(samples(8));
  io::ByteArrayInputStream stream(b.bytes.data(), int(b.size()));
  audio::AudioReader reader(&stream, io::FILEFORMAT_WAV);
  EXPECT_EQ(8, reader.dataSize());
  char buffer[8];
  ASSERT_EQ(8, reader.readData(buffer, 0, 8));
  EXPECT_EQ(samples(8), std::string(buffer, 8));
}

// Only the first 128 bytes of a long fmt chunk are read; the rest, and a pad byte after
// an odd size, are skipped.
TEST(WavReaderTest, LongFormatChunksAreSkippedPastTheirFields) {
  // 16 is the exact fmt size; 127 and 128 sit at the 128-byte read limit and 129 crosses it. The
  // odd sizes 17, 127 and 129 add a pad byte.
  for (unsigned size : {16u, 17u, 127u, 128u, 129u, 200u}) {
    SCOPED_TRACE(size);
    ByteBuilder b = riff();
    b.text("fmt ").u32le(size).u16le(1).u16le(1).u32le(8000).u32le(8000).u16le(1).u16le(8);
    // Body bytes past the 16 field bytes, plus the pad byte for odd sizes: 17 gives 1 + 1 = 2
    // zeros, 129 gives 113 + 1 = 114, and 200 gives 184.
    b.zeros(size - 16 + (size & 1));
    b.text("data").u32le(4).text("wxyz");
    io::ByteArrayInputStream stream(b.bytes.data(), int(b.size()));
    audio::AudioReader reader(&stream, io::FILEFORMAT_WAV);
    EXPECT_EQ(8, reader.bitsPerSample());
    ASSERT_EQ(4, reader.dataSize());
    char buffer[4];
    ASSERT_EQ(4, reader.readData(buffer, 0, 4));
    EXPECT_EQ("wxyz", std::string(buffer, 4));
  }
}

// A data size beyond the file is cut to what the file holds, on both sides of the edge.
TEST(WavReaderTest, DataSizeIsClampedToTheBytesLeft) {
  // The file holds exactly 100 sample bytes after the data header, so every declared size above
  // 100 must come out as 100.
  const struct {
    // 0x7FFFFFFF is the largest positive int32, while 0x80000000 and 0xFFFFFFFF are negative when
    // read as int32, so the cases probe both sides of the sign bit.
    uint32_t declared;
    int expected;
  } cases[] = {{99, 99},          {100, 100},         {101, 100},
               {0x7FFFFFFF, 100}, {0x80000000u, 100}, {0xFFFFFFFFu, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declared);
    ByteBuilder b = riff();
    pcmFormat(b);
    b.text("data").u32le(c.declared).text(samples(100));
    io::ByteArrayInputStream stream(b.bytes.data(), int(b.size()));
    audio::AudioReader reader(&stream, io::FILEFORMAT_WAV);
    EXPECT_EQ(c.expected, reader.dataSize());
    // The buffer is larger than any expected size, so the read is bounded by the data size and not
    // by the buffer. For a declared 99, the 100th byte must stay unread.
    std::vector<char> buffer(200);
    EXPECT_EQ(c.expected, reader.readData(buffer.data(), 0, 200));
  }
}

// Sizes that read as negative ints would walk backwards or skip nothing; they are
// clamped to the end of the file, which leaves a silent clip without a data chunk.
TEST(WavReaderTest, HugeChunkSizesNeverWalkBackwards) {
  // Read as int32 these are -8, -12, INT_MIN and -1. A skip of -8 would move back over the 8-byte
  // LIST header just read, onto the same chunk again.
  for (uint32_t size : {0xFFFFFFF8u, 0xFFFFFFF4u, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(size);
    ByteBuilder b = riff();
    pcmFormat(b);
    // Only twelve bytes follow the header, far fewer than any of these sizes, so the clamped skip
    // ends at end of file and the data chunk after them is never reached.
    b.text("LIST").u32le(size).zeros(12);
    b.text("data").u32le(4).text("abcd");
    io::ByteArrayInputStream stream(b.bytes.data(), int(b.size()));
    audio::AudioReader reader(&stream, io::FILEFORMAT_WAV);
    EXPECT_EQ(0, reader.dataSize());
    char buffer[4];
    EXPECT_EQ(0, reader.readData(buffer, 0, 4));
  }
}

// Reaching end of file after fmt is not an error: the reader reports zero data and reads return 0.
TEST(WavReaderTest, FileWithoutDataChunkIsSilent) {
  ByteBuilder b = riff();
  pcmFormat(b);
  io::ByteArrayInputStream stream(b.bytes.data(), int(b.size()));
  audio::AudioReader reader(&stream, io::FILEFORMAT_WAV);
  EXPECT_EQ(0, reader.dataSize());
  char buffer[4];
  EXPECT_EQ(0, reader.readData(buffer, 0, 4));
}

TEST(WavReaderTest, ReadsNearTheEndDeliverWhatIsLeft) {
  ByteBuilder b = riff();
  pcmFormat(b);
  b.text("data").u32le(100).text(samples(100));
  io::ByteArrayInputStream stream(b.bytes.data(), int(b.size()));
  // One reader serves every case. readData takes an absolute position, so no case depends on the
  // one before it.
  audio::AudioReader reader(&stream, io::FILEFORMAT_WAV);
  char buffer[100];
  // Position, requested count and expected count. From 90, a request for 100 bytes is cut to 100 −
  // 90 = 10. Positions at or past 100, a negative position, and counts of 0 or below all give 0.
  const struct {
    int position;
    int bytes;
    int expected;
  } cases[] = {{0, 100, 100}, {0, 101, 100}, {90, 100, 10}, {99, 1, 1}, {100, 1, 0},
               {1000, 10, 0}, {-1, 10, 0},   {10, 0, 0},    {10, -5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    const int got = reader.readData(buffer, c.position, c.bytes);
    ASSERT_EQ(c.expected, got);
    // Bytes are compared only when some came back, because for position 1000 substr would throw
    // std::out_of_range.
    if (got > 0) {
      EXPECT_EQ(samples(100).substr(size_t(c.position), size_t(got)),
                std::string(buffer, size_t(got)));
    }
  }
}

// Refuses to skip: what a stream that cannot move forward looks like to the walk.
class StuckStream : public io::ByteArrayInputStream {
 public:
  // Serves the same bytes as its base; only skipping and the name differ.
  StuckStream(const void* data, int size) : io::ByteArrayInputStream(data, size) {}
  // Every skip reports 0 bytes moved, whatever count was asked for.
  int skip(int) override { return 0; }
  // This name is what appears in the reader's error message.
  lang::String toString() const override { return "stuck.wav"; }
};

// The RIFF header is 12 bytes and the LIST header 8 more, so the refused skip over LIST's 4-byte
// body happens at byte 20, the offset the message reports.
TEST(WavReaderTest, ChunkWalkThatCannotMoveForwardFails) {
  ByteBuilder b = riff();
  b.text("LIST").u32le(4).text("abcd");
  pcmFormat(b);
  b.text("data").u32le(4).text("abcd");
  StuckStream stream(b.bytes.data(), int(b.size()));
  // The exception comes from the constructor, since the chunk walk runs while the reader is built.
  const vxtest::Thrown thrown =
      vxtest::thrownBy([&] { audio::AudioReader reader(&stream, io::FILEFORMAT_WAV); });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ("WAV chunk walk stuck at byte 20 in stuck.wav", thrown.message);
}

TEST(WavReaderTest, MalformedFilesGiveTheirMessages) {
  vxtest::TempFolder folder;
  // Each case's bytes go to a file of its own name, opened as a streamed clip.
  const auto open = [&](const std::string& name, const ByteBuilder& b) {
    // Writes the bytes under the folder and returns the full path, which the expected messages
    // repeat through dir.
    const std::string path = folder.write(name, b.bytes);
    // Opening is deferred into the returned lambda, so expectFailures can run each case and catch
    // what it throws.
    return [path] { audio::AudioClip clip(nullptr, lang::String(path.c_str())); };
  };
  const std::string dir = folder.path() + "/";

  ByteBuilder notRiff;
  // Same layout as riff(), but with RIFX in place of RIFF.
  notRiff.text("RIFX").u32le(0).text("WAVE");
  ByteBuilder notWave;
  notWave.text("RIFF").u32le(0).text("AVI ");
  ByteBuilder shortHeader;
  // Five bytes, short of the 12-byte RIFF header.
  shortHeader.text("RIFF").u8(0);
  ByteBuilder shortChunkHeader = riff();
  // A chunk id with no size after it: only 4 of the 8 header bytes exist.
  shortChunkHeader.text("fmt ");
  ByteBuilder dataFirst = riff();
  dataFirst.text("data").u32le(4).text("abcd");
  pcmFormat(dataFirst);
  ByteBuilder floatTag = riff();
  // Tag 3 in an otherwise valid fmt chunk. The message prints the tag in hex, 0x3 here and 0xfffe
  // in the next case.
  pcmFormat(floatTag, 3).text("data").u32le(0);
  ByteBuilder extensibleTag = riff();
  pcmFormat(extensibleTag, 0xFFFE).text("data").u32le(0);
  ByteBuilder fmt15 = riff();
  fmt15.text("fmt ").u32le(15).zeros(16).text("data").u32le(0);
  ByteBuilder fmt0 = riff();
  fmt0.text("fmt ").u32le(0).text("data").u32le(0);
  ByteBuilder fmtCut = riff();
  // The chunk declares 16 bytes but only 4 follow, so reading its fields fails.
  fmtCut.text("fmt ").u32le(16).u16le(1).u16le(2);

  // The .png case fails even though its bytes begin a valid RIFF/WAVE header.
  const vxtest::FailureCase cases[] = {
      {"not RIFF", open("a.wav", notRiff), "Exception",
       "Only RIFF/WAVE sounds are currently supported"},
      {"not WAVE", open("b.wav", notWave), "Exception",
       "Only RIFF/WAVE sounds are currently supported"},
      {"header cut short", open("c.wav", shortHeader), "IOException",
       "Failed to read 12 bytes from " + dir + "c.wav"},
      {"chunk header cut short", open("d.wav", shortChunkHeader), "IOException",
       "Failed to read 8 bytes from " + dir + "d.wav"},
      {"data before fmt", open("e.wav", dataFirst), "Exception",
       "Missing fmt chunk before data chunk in wav file"},
      {"float samples", open("f.wav", floatTag), "Exception",
       "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x3"},
      {"extensible format", open("g.wav", extensibleTag), "Exception",
       "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0xfffe"},
      {"fmt of 15 bytes", open("h.wav", fmt15), "IOException",
       "Too short fmt chunk (15 bytes) in " + dir + "h.wav"},
      {"fmt of 0 bytes", open("i.wav", fmt0), "IOException",
       "Too short fmt chunk (0 bytes) in " + dir + "i.wav"},
      {"fmt cut short", open("j.wav", fmtCut), "IOException",
       "Failed to read 16 bytes from " + dir + "j.wav"},
      {"empty file", open("k.wav", ByteBuilder()), "IOException",
       "Failed to read 12 bytes from " + dir + "k.wav"},
      {"missing file",
       [dir] { audio::AudioClip clip(nullptr, lang::String((dir + "none.wav").c_str())); },
       "IOException", "Failed to open " + dir + "none.wav with errno 2"},
      {"unsupported extension", open("l.png", riff()), "IOException",
       "Unsupported audio file format while reading " + dir + "l.png"},
  };
  // Each case must throw its kind with exactly its message.
  vxtest::expectFailures(cases);
}

// Every format field is 0, and the whole 300-byte file counts as data.
TEST(WavReaderTest, UnknownExtensionReadsTheWholeFileAsRawData) {
  vxtest::TempFolder folder;
  const std::string path = folder.write("music.ogg", samples(300));
  audio::AudioClip clip(nullptr, lang::String(path.c_str()));
  EXPECT_EQ(0, clip.channels());
  EXPECT_EQ(0, clip.sampleRate());
  EXPECT_EQ(0, clip.bitsPerSample());
  EXPECT_EQ(0, clip.blockAlign());
  EXPECT_EQ(0, clip.byteRate());
  EXPECT_EQ(300, clip.dataSize());
  audio::AudioClipCursor cursor;
  EXPECT_EQ(samples(300), readAll(clip, cursor, 128));
}

// No header is read. audioFormat is 1 although the configuration never sets it; block align is 2 ×
// 16 / 8 = 4 and byte rate is 44100 × 4 = 176400.
TEST(WavReaderTest, RawPcmTakesItsFormatFromTheConfiguration) {
  const std::string bytes = samples(1000);
  audio::AudioConfiguration config;
  config.channels = 2;
  config.bitsPerSample = 16;
  config.sampleRate = 44100;
  io::ByteArrayInputStream stream(bytes.data(), int(bytes.size()));
  audio::AudioReader reader(&stream, config);
  EXPECT_EQ(1, reader.audioFormat());
  EXPECT_EQ(4, reader.blockAlign());
  EXPECT_EQ(176400, reader.byteRate());
  EXPECT_EQ(1000, reader.dataSize());
}

// Damaged headers (bytes overwritten, cut short) read or fail with an engine exception:
// never a crash, an overread or a hang.
TEST(WavReaderTest, DamagedFilesNeverCrash) {
  // A valid 122-byte file: 12 header bytes, LIST 8 + 5 + 1 pad, fmt 24, and data 8 + 64.
  ByteBuilder b = riff();
  b.text("LIST").u32le(5).text("abcde").u8(0);
  pcmFormat(b);
  b.text("data").u32le(64).text(samples(64));
  // A fixed seed, so the same 2000 damaged files are built on every run.
  std::mt19937 random(3);
  for (int round = 0; round < 2000; ++round) {
    // Drops 0 to 19 bytes from the end.
    std::string damaged = b.str().substr(0, b.size() - random() % 20);
    for (int k = 0; k < 3; ++k) {
      // Three bytes are overwritten at random places, possibly the same place twice.
      damaged[random() % damaged.size()] = char(random());
    }
    // An engine exception counts as a clean refusal; any other exception, or a crash, fails the
    // test.
    try {
      io::ByteArrayInputStream stream(damaged.data(), int(damaged.size()));
      audio::AudioReader reader(&stream, io::FILEFORMAT_WAV);
      // Whatever the header says, the data size must fit within the bytes that exist.
      ASSERT_GE(reader.dataSize(), 0);
      ASSERT_LE(reader.dataSize(), int(damaged.size()));
      std::vector<char> buffer(200);
      const int got = reader.readData(buffer.data(), 0, 200);
      // A 200-byte read from position 0 returns the whole data size when that is smaller.
      EXPECT_EQ(std::min(reader.dataSize(), 200), got);
    } catch (const lang::Throwable&) {
    }
  }
}

// A default-constructed reader has no stream: size and channels are 0, and a read throws the
// unsupported-format message with an empty name at its end.
TEST(WavReaderTest, EmptyReaderHasNoFormatAndRefusesReads) {
  audio::AudioReader reader;
  EXPECT_EQ(0, reader.dataSize());
  EXPECT_EQ(0, reader.channels());
  char buffer[4];
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { reader.readData(buffer, 0, 4); });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ("Unsupported audio file format while reading ", thrown.message);
}

// Little-endian: bytes 01 02 give 0x0201, bytes 03 FF at offset 2 give 0xFF03, and the four bytes
// from offset 1 give 0xFEFF0302.
TEST(WavReaderTest, LittleEndianFieldHelpers) {
  const unsigned char bytes[] = {0x01, 0x02, 0x03, 0xFF, 0xFE};
  EXPECT_EQ(0x0201u, audio::AudioReader::getUInt16LE(bytes, 0));
  EXPECT_EQ(0xFF03u, audio::AudioReader::getUInt16LE(bytes, 2));
  EXPECT_EQ(0xFEFF0302u, audio::AudioReader::getUInt32LE(bytes, 1));
  // Five bytes cannot fill an 8-byte request, so readFully throws, naming the stream by its
  // toString.
  io::ByteArrayInputStream in(bytes, 5);
  unsigned char buffer[8];
  const vxtest::Thrown thrown =
      vxtest::thrownBy([&] { audio::AudioReader::readFully(&in, buffer, 8); });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ("Failed to read 8 bytes from ByteArrayInputStream", thrown.message);
}

}  // namespace
