// Clips from raw PCM and composites of clips: what each read delivers and where the
// cursor stands afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "audio/AudioClip.h"
#include "audio/CompositeAudioClip.h"
#include "io/ByteArrayInputStream.h"
#include "support/ByteBuilder.h"

namespace {

// 2 channels of 16 bits make 4-byte sample frames, so one second is 44100 * 4 = 176400 bytes;
// every raw clip in this file uses this configuration.
audio::AudioConfiguration stereo16() {
  audio::AudioConfiguration config;
  config.channels = 2;
  config.bitsPerSample = 16;
  config.sampleRate = 44100;
  return config;
}

// The string's bytes go to the clip; RawClipKeepsItsOwnCopyOfTheBytes shows that changing the
// string afterwards does not reach the clip.
lang::Ptr<audio::AudioClip> rawClip(const std::string& bytes) {
  return new audio::AudioClip(nullptr, bytes.data(), int(bytes.size()), stereo16());
}

// Makes exactly reads calls with one cursor and keeps each count, including the zeros after the
// end, so a test can check that reading past the end keeps delivering 0.
std::vector<int> readCounts(audio::AudioClip& clip, audio::AudioClipCursor& cursor, int step,
                            int reads) {
  std::vector<int> counts;
  std::vector<char> buffer(static_cast<size_t>(step));
  for (int i = 0; i < reads; ++i) {
    counts.push_back(clip.getData(buffer.data(), step, &cursor));
  }
  return counts;
}

TEST(AudioClipTest, RawClipDeliversInRequestsUntilEmpty) {
  lang::Ptr<audio::AudioClip> clip = rawClip(vxtest::countingBytes(1000));
  EXPECT_EQ(1000, clip->dataSize());
  EXPECT_EQ(2, clip->channels());
  // 176400 is 44100 samples per second times 2 channels times 2 bytes per sample.
  EXPECT_EQ(176400, clip->byteRate());
  audio::AudioClipCursor cursor;
  // 1000 bytes in requests of 256: three full requests take 768 bytes, the fourth gets the
  // remaining 232, and both later requests get 0.
  EXPECT_EQ((std::vector<int>{256, 256, 256, 232, 0, 0}), readCounts(*clip, cursor, 256, 6));
  EXPECT_EQ(1000, cursor.bytePosition);
  // A raw clip is a single part, so the part index stays 0 while the byte position counts every
  // byte delivered.
  EXPECT_EQ(0, cursor.partIndex);
}

TEST(AudioClipTest, RawClipKeepsItsOwnCopyOfTheBytes) {
  std::string bytes = vxtest::countingBytes(10);
  lang::Ptr<audio::AudioClip> clip = rawClip(bytes);
  // Overwrites the caller's string after construction; the read below must still return the
  // original counting bytes.
  bytes.assign(10, 'z');
  audio::AudioClipCursor cursor;
  EXPECT_EQ(vxtest::countingBytes(10), audiotest::readAll(*clip, cursor, 4));
}

TEST(AudioClipTest, CursorsReadIndependentlyAndRewind) {
  const std::string bytes = vxtest::countingBytes(600);
  lang::Ptr<audio::AudioClip> clip = rawClip(bytes);
  audio::AudioClipCursor a;
  audio::AudioClipCursor b;
  char buffer[100];
  ASSERT_EQ(100, clip->getData(buffer, 100, &a));
  ASSERT_EQ(100, clip->getData(buffer, 100, &a));
  // Cursor b starts at byte 0 whatever cursor a has read, so the buffer holds the first 100 bytes.
  ASSERT_EQ(100, clip->getData(buffer, 100, &b));
  EXPECT_EQ(bytes.substr(0, 100), std::string(buffer, 100));
  ASSERT_EQ(100, clip->getData(buffer, 100, &a));
  // Cursor a's third request continues at 200, showing that b's read did not move it.
  EXPECT_EQ(bytes.substr(200, 100), std::string(buffer, 100));
  EXPECT_EQ(300, a.bytePosition);
  EXPECT_EQ(100, b.bytePosition);

  a.rewind();
  EXPECT_EQ(0, a.bytePosition);
  ASSERT_EQ(100, clip->getData(buffer, 100, &a));
  EXPECT_EQ(bytes.substr(0, 100), std::string(buffer, 100));
}

TEST(AudioClipTest, StreamClipReadsFromTheGivenStream) {
  const std::string bytes = vxtest::countingBytes(50);
  lang::Ptr<io::InputStream> stream = new io::ByteArrayInputStream(bytes.data(), 50);
  lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(nullptr, stream, io::FILEFORMAT_UNKNOWN);
  // The clip holds its own reference: the stream outlives the caller's.
  stream = nullptr;
  audio::AudioClipCursor cursor;
  EXPECT_EQ(bytes, audiotest::readAll(*clip, cursor, 7));
}

TEST(AudioClipTest, EmptyClipDeliversNothing) {
  // A clip built with neither bytes nor a stream.
  audio::AudioClip clip;
  audio::AudioClipCursor cursor;
  char buffer[8];
  EXPECT_EQ(0, clip.getData(buffer, 8, &cursor));
  EXPECT_EQ(0, clip.dataSize());
}

lang::Ptr<audio::CompositeAudioClip> composite(const std::vector<std::string>& parts) {
  lang::Array<lang::Ptr<audio::AudioClip> > clips;
  for (const std::string& part : parts) {
    clips.add(rawClip(part));
  }
  // The composite plays the parts in the array's order.
  return new audio::CompositeAudioClip(nullptr, clips);
}

TEST(AudioClipTest, CompositePlaysPartsBackToBack) {
  const std::string a(300, 'a');
  const std::string b(200, 'b');
  lang::Ptr<audio::CompositeAudioClip> clip = composite({a, b});
  EXPECT_EQ(500, clip->dataSize());
  EXPECT_EQ(2, clip->channels());
  EXPECT_EQ(44100, clip->sampleRate());
  EXPECT_EQ(16, clip->bitsPerSample());
  // A block align of 4 follows from 2 channels of 2 bytes; the format value is the one expected
  // for these raw PCM parts.
  EXPECT_EQ(4, clip->blockAlign());
  EXPECT_EQ(1, clip->audioFormat());
  audio::AudioClipCursor cursor;
  std::vector<char> buffer(1000);
  ASSERT_EQ(500, clip->getData(buffer.data(), 1000, &cursor));
  EXPECT_EQ(a + b, std::string(buffer.data(), 500));
  // One 1000-byte request crosses into the second part and ends there: the part index is 1 and the
  // byte position of 200 counts within that part, not within the whole clip.
  EXPECT_EQ(1, cursor.partIndex);
  EXPECT_EQ(200, cursor.bytePosition);
  EXPECT_EQ(0, clip->getData(buffer.data(), 1000, &cursor));

  // Rewinding restarts at the first part.
  cursor.rewind();
  EXPECT_EQ(a + b, audiotest::readAll(*clip, cursor, 64));
}

// A part boundary on a request boundary does not end the clip.
TEST(AudioClipTest, CompositePartEndingOnARequestBoundaryGoesOn) {
  const std::string a = vxtest::countingBytes(256);
  const std::string b(300, 'b');
  lang::Ptr<audio::CompositeAudioClip> clip = composite({a, b});
  audio::AudioClipCursor cursor;
  char buffer[256];
  ASSERT_EQ(256, clip->getData(buffer, 256, &cursor));
  EXPECT_EQ(a, std::string(buffer, 256));
  ASSERT_EQ(256, clip->getData(buffer, 256, &cursor));
  EXPECT_EQ(b.substr(0, 256), std::string(buffer, 256));
  // Two requests delivered 512 of the 556 bytes, so the third gets the remaining 44 and the fourth
  // gets 0.
  EXPECT_EQ((std::vector<int>{44, 0}), readCounts(*clip, cursor, 256, 2));
}

TEST(AudioClipTest, CompositeSkipsEmptyParts) {
  // Empty parts at the start, between and at the end add nothing, so the size is 2 + 1 = 3.
  lang::Ptr<audio::CompositeAudioClip> clip = composite({"", "xy", "", "z", ""});
  EXPECT_EQ(3, clip->dataSize());
  audio::AudioClipCursor cursor;
  EXPECT_EQ("xyz", audiotest::readAll(*clip, cursor, 100));
  // Reading passes through every part and the cursor stops on the last one, index 4 of five.
  EXPECT_EQ(4, cursor.partIndex);
}

TEST(AudioClipTest, CompositeWithoutPartsIsEmpty) {
  lang::Ptr<audio::CompositeAudioClip> clip = composite({});
  audio::AudioClipCursor cursor;
  char buffer[8];
  EXPECT_EQ(0, clip->getData(buffer, 8, &cursor));
  EXPECT_EQ(0, clip->dataSize());
  // With no parts the composite also reports 0 channels.
  EXPECT_EQ(0, clip->channels());
}

}  // namespace
