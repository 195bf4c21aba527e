// WAV files written by the engine, checked byte by byte and read back.

#include <gtest/gtest.h>

#include <string>

#include "AudioFixtures.h"
#include "audio/AudioClip.h"
#include "audio/AudioWriter.h"
#include "support/ByteBuilder.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

namespace {

audio::AudioConfiguration config(int channels, int bits, int rate) {
  audio::AudioConfiguration c;
  c.channels = channels;
  c.bitsPerSample = bits;
  c.sampleRate = rate;
  return c;
}

TEST(AudioWriterTest, WritesTheFortyFourByteHeaderAndTheData) {
  vxtest::TempFolder folder;
  const std::string path = folder / "out.wav";
  audio::AudioWriter::write(path.c_str(), config(2, 16, 44100), "abcd", 4);
  vxtest::ByteBuilder expected;
  // The RIFF size of 40 is the 36 header bytes after it plus 4 data bytes; byte rate is 44100 * 4
  // and block align 4, since a frame is 2 channels of 2 bytes.
  expected.text("RIFF")
      .u32le(40)
      .text("WAVEfmt ")
      .u32le(16)
      .u16le(1)
      .u16le(2)
      .u32le(44100)
      .u32le(44100 * 4)
      .u16le(4)
      .u16le(16)
      .text("data")
      .u32le(4)
      .text("abcd");
  // The file must match the expected bytes exactly, header and data.
  EXPECT_EQ(expected.str(), vxtest::readFile(path));
}

TEST(AudioWriterTest, WrittenFilesReadBackAndSoxAgrees) {
  vxtest::TempFolder folder;
  const std::string data = vxtest::countingBytes(2000);
  const struct {
    int channels;
    int bits;
    int rate;
  } cases[] = {{1, 8, 8000}, {2, 8, 22050}, {1, 16, 11025}, {2, 16, 48000}};
  for (const auto& c : cases) {
    const std::string path =
        folder / ("w" + std::to_string(c.channels) + std::to_string(c.bits) + ".WAV");
    SCOPED_TRACE(path);
    audio::AudioWriter::write(path.c_str(), config(c.channels, c.bits, c.rate), data.data(), 2000);
    // Reads the written file back through the engine's own clip loader.
    audio::AudioClip clip(nullptr, lang::String(path.c_str()));
    EXPECT_EQ(c.channels, clip.channels());
    EXPECT_EQ(c.bits, clip.bitsPerSample());
    EXPECT_EQ(c.rate, clip.sampleRate());
    audio::AudioClipCursor cursor;
    EXPECT_EQ(data, audiotest::readAll(clip, cursor, 512));
    // sox reading the same file independently must find exactly the written sample bytes.
    EXPECT_EQ(data, audiotest::soxRawSamples(path));
  }
}

TEST(AudioWriterTest, RefusesOtherExtensionsAndUnwritablePaths) {
  vxtest::TempFolder folder;
  const std::string mp3 = folder / "out.mp3";
  const std::string missing = folder / "no/such/out.wav";
  const vxtest::FailureCase cases[] = {
      {"mp3", [&] { audio::AudioWriter::write(mp3.c_str(), config(1, 8, 8000), "a", 1); },
       "Exception", "Trying to write unsupported audio fileformat"},
      {"no extension", [&] { audio::AudioWriter::write("wav", config(1, 8, 8000), "a", 1); },
       "Exception", "Trying to write unsupported audio fileformat"},
  };
  vxtest::expectFailures(cases);
  // A refused format leaves no file behind.
  EXPECT_FALSE(vxtest::exists(mp3));
  const vxtest::Thrown thrown = vxtest::thrownBy(
      [&] { audio::AudioWriter::write(missing.c_str(), config(1, 8, 8000), "a", 1); });
  // A path in a folder that does not exist fails when opening, with the path in the message.
  EXPECT_EQ("FileNotFoundException", thrown.kind);
  EXPECT_EQ("Failed to open " + missing + " for writing", thrown.message);
}

}  // namespace
