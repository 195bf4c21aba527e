// MP3 decoding through libmpg123 in feed mode, checked against the mpg123 command-line
// tool decoding the same files: the same length and the same samples, sequentially,
// at any position, and through cursors that take turns.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AudioFixtures.h"
#include "audio/AudioClip.h"
#include "audio/AudioReader.h"
#include "audio/CompositeAudioClip.h"
#include "io/FileInputStream.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

namespace {

using audiotest::readAll;

// One encoding: name is the file stem, channels picks the stereo or mono source WAV, and
// lameOptions are passed to lame.
struct Mp3Case {
  const char* name;
  int channels;
  std::vector<std::string> lameOptions;
};

// Encodes every case once for the whole program.
class Mp3ReaderTest : public ::testing::Test {
 protected:
  // Runs once before the suite's tests: makes both source WAVs, encodes every case, and stores
  // mpg123's decode at the same index as its case, which every test relies on.
  static void SetUpTestSuite() {
    folder = new vxtest::TempFolder();
    const std::string stereo = *folder / "stereo.wav";
    const std::string mono = *folder / "mono.wav";
    audiotest::makeWav(stereo, 44100, 2, 16, 2.0);
    audiotest::makeWav(mono, 22050, 1, 16, 2.0);
    for (const Mp3Case& c : cases()) {
      audiotest::makeMp3(c.channels == 2 ? stereo : mono, path(c), c.lameOptions);
      references().push_back(audiotest::mpg123Samples(path(c)));
    }
  }
  // Frees the folder and empties the references so that a later run of the suite starts afresh.
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
    references().clear();
  }

  // A function-local static, built on first use and kept in one fixed order that matches
  // references().
  static const std::vector<Mp3Case>& cases() {
    static const std::vector<Mp3Case> all = {
        {"cbr", 2, {"-b", "128"}},
        {"vbr", 2, {"-V", "4"}},
        {"mono", 1, {"-m", "m", "-b", "64"}},
        {"id3v2", 2, {"-b", "128", "--add-id3v2", "--pad-id3v2-size", "3000", "--tt", "Tagged"}},
    };
    return all;
  }
  static std::string path(const Mp3Case& c) { return *folder / (std::string(c.name) + ".mp3"); }
  static std::vector<std::string>& references() {
    static std::vector<std::string> all;
    return all;
  }

  // Shared by the static helpers; path() dereferences it, so it is only usable between set-up and
  // tear-down.
  static vxtest::TempFolder* folder;
};

vxtest::TempFolder* Mp3ReaderTest::folder = nullptr;

lang::Ptr<audio::AudioClip> openClip(const std::string& path) {
  return new audio::AudioClip(nullptr, lang::String(path.c_str()));
}

TEST_F(Mp3ReaderTest, SequentialDecodeMatchesTheCommandLineTool) {
  for (size_t i = 0; i < cases().size(); ++i) {
    const Mp3Case& c = cases()[i];
    SCOPED_TRACE(c.name);
    const std::string& expected = references()[i];
    // Guards against a failed tool run leaving a short or empty reference that would make the
    // comparisons meaningless.
    ASSERT_GT(expected.size(), 10000u);
    lang::Ptr<audio::AudioClip> clip = openClip(path(c));
    EXPECT_EQ(c.channels, clip->channels());
    EXPECT_EQ(c.channels == 2 ? 44100 : 22050, clip->sampleRate());
    EXPECT_EQ(16, clip->bitsPerSample());
    // For an MP3 the clip reports size -1 and 0 for byte rate, block align and format, while
    // channels, rate and bits come from the decoded stream.
    EXPECT_EQ(-1, clip->dataSize());
    EXPECT_EQ(0, clip->byteRate());
    EXPECT_EQ(0, clip->blockAlign());
    EXPECT_EQ(0, clip->audioFormat());
    audio::AudioClipCursor cursor;
    const std::string decoded = readAll(*clip, cursor, 4096);
    EXPECT_EQ(expected.size(), decoded.size());
    // Compared with EXPECT_TRUE so a mismatch does not print hundreds of kilobytes of sample
    // bytes.
    EXPECT_TRUE(decoded == expected);
    // Past the end there is nothing more, however often one asks.
    char buffer[16];
    EXPECT_EQ(0, clip->getData(buffer, 16, &cursor));
  }
}

// Odd step sizes leave the decoder in the middle of sample frames between reads.
TEST_F(Mp3ReaderTest, OddReadSizesDeliverTheSameBytes) {
  const std::string& expected = references()[0];
  lang::Ptr<audio::AudioClip> clip = openClip(path(cases()[0]));
  audio::AudioClipCursor cursor;
  EXPECT_TRUE(readAll(*clip, cursor, 1001) == expected);
}

TEST_F(Mp3ReaderTest, ReadAtAnyPositionEqualsTheSequentialBytes) {
  // A fixed seed makes the random positions the same on every run.
  std::mt19937 random(20);
  for (size_t i = 0; i < cases().size(); ++i) {
    const Mp3Case& c = cases()[i];
    SCOPED_TRACE(c.name);
    const std::string& expected = references()[i];
    io::FileInputStream stream(lang::String(path(c).c_str()));
    // Reads through the reader directly, giving each byte position explicitly instead of through a
    // cursor.
    audio::AudioReader reader(&stream, io::FILEFORMAT_MP3);
    const int size = int(expected.size());
    // Positions include offsets inside a 4-byte sample frame, both sides of 1152 * 4 (one
    // 1152-sample frame of 16-bit stereo), the last byte, the exact end and a position past it.
    std::vector<int> positions = {0,        4000,     4001,         4003, size / 2,   size - 3000,
                                  size - 1, 1152 * 4, 1152 * 4 - 1, size, size + 4000};
    for (int k = 0; k < 20; ++k) {
      positions.push_back(int(random() % unsigned(size)));
    }
    std::vector<char> buffer(5000);
    for (int position : positions) {
      SCOPED_TRACE(position);
      const int got = reader.readData(buffer.data(), position, int(buffer.size()));
      // The expected count is clamped to the buffer and to what is left; for example size - 1
      // gives 1, and size + 4000 gives 0.
      const int wanted = std::max(0, std::min(int(buffer.size()), size - position));
      ASSERT_EQ(wanted, got);
      if (got > 0) {
        EXPECT_TRUE(expected.compare(size_t(position), size_t(got), buffer.data(), size_t(got)) ==
                    0);
      }
    }
  }
}

TEST_F(Mp3ReaderTest, TwoCursorsReadAlternately) {
  const std::string& expected = references()[1];
  lang::Ptr<audio::AudioClip> clip = openClip(path(cases()[1]));
  audio::AudioClipCursor early;
  audio::AudioClipCursor late;
  std::string fromEarly;
  std::string fromLate;
  std::vector<char> buffer(3000);
  // The late cursor starts a second into the sound.
  late.bytePosition = 44100 * 4;
  for (;;) {
    // Requests of different sizes alternate between the two cursors on one clip, so each read
    // follows a read at another position.
    const int a = clip->getData(buffer.data(), 2000, &early);
    fromEarly.append(buffer.data(), size_t(a));
    const int b = clip->getData(buffer.data(), 3000, &late);
    fromLate.append(buffer.data(), size_t(b));
    // The loop ends only when both cursors are exhausted; the early cursor keeps reading after the
    // late one runs out.
    if (a == 0 && b == 0) {
      break;
    }
  }
  EXPECT_TRUE(fromEarly == expected);
  EXPECT_TRUE(fromLate == expected.substr(44100 * 4));
}

TEST_F(Mp3ReaderTest, CompositeWithAnMp3PartHasNoKnownSize) {
  const std::string pcm(100, 'x');
  audio::AudioConfiguration config;
  config.channels = 2;
  config.bitsPerSample = 16;
  config.sampleRate = 44100;
  lang::Array<lang::Ptr<audio::AudioClip> > parts;
  parts.add(new audio::AudioClip(nullptr, pcm.data(), 100, config));
  parts.add(openClip(path(cases()[0])));
  audio::CompositeAudioClip composite(nullptr, parts);
  // One part of unknown size makes the whole composite's size unknown.
  EXPECT_EQ(-1, composite.dataSize());
  audio::AudioClipCursor cursor;
  EXPECT_TRUE(readAll(composite, cursor, 4096) == pcm + references()[0]);
}

// Readers are made and dropped on several threads at once, as the game and audio
// threads do; the library start and the reader count stay consistent.
TEST_F(Mp3ReaderTest, ReadersComeAndGoOnSeveralThreads) {
  // sm_refCount counts live readers; it is read only after every thread has joined.
  const int before = audio::AudioReader::sm_refCount;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread opens clips over all four cases in turn, reads once and drops each clip at the
    // end of the iteration.
    threads.emplace_back([] {
      for (int k = 0; k < 5; ++k) {
        lang::Ptr<audio::AudioClip> clip = openClip(path(cases()[k % 4]));
        char buffer[4096];
        audio::AudioClipCursor cursor;
        // 4096 bytes is below every reference size (over 10000 bytes), so a full request is
        // expected.
        EXPECT_EQ(4096, clip->getData(buffer, 4096, &cursor));
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(before, audio::AudioReader::sm_refCount);
}

TEST_F(Mp3ReaderTest, ReaderCountFollowsLiveReaders) {
  const int before = audio::AudioReader::sm_refCount;
  {
    lang::Ptr<audio::AudioClip> a = openClip(path(cases()[0]));
    lang::Ptr<audio::AudioClip> b = openClip(path(cases()[2]));
    EXPECT_EQ(before + 2, audio::AudioReader::sm_refCount);
  }
  EXPECT_EQ(before, audio::AudioReader::sm_refCount);
}

TEST_F(Mp3ReaderTest, FilesWithoutMp3FramesFail) {
  const std::string dir = folder->path() + "/";
  const std::string empty = folder->write("empty.mp3", std::string());
  const std::string text = folder->write("text.mp3", std::string(5000, 'a'));
  // Only the first 200 bytes of the CBR file.
  const std::string cut =
      folder->write("cut.mp3", vxtest::readFile(path(cases()[0])).substr(0, 200));
  // Counted after the files are written and before the failing opens.
  const int before = audio::AudioReader::sm_refCount;
  const vxtest::FailureCase failures[] = {
      {"empty file", [&] { openClip(empty); }, "IOException",
       "Failed to read MP3 header while reading " + empty},
      {"no frames", [&] { openClip(text); }, "IOException",
       "Failed to read MP3 header while reading " + text},
      {"cut before the first frame ends", [&] { openClip(cut); }, "IOException",
       "Failed to read MP3 header while reading " + cut},
  };
  vxtest::expectFailures(failures);
  // Failed readers give their decoder back.
  EXPECT_EQ(before, audio::AudioReader::sm_refCount);
}

// Damaged files (bytes overwritten, cut short) decode what they can or fail with an
// engine exception: never a crash, an overread or a hang.
TEST_F(Mp3ReaderTest, DamagedFilesNeverCrash) {
  std::mt19937 random(7);
  for (size_t i = 0; i < cases().size(); ++i) {
    const std::string original = vxtest::readFile(path(cases()[i]));
    for (int round = 0; round < 12; ++round) {
      // Cuts off (random() % size) / 2 bytes, so the file loses up to half of its length.
      std::string damaged = original.substr(0, original.size() - random() % original.size() / 2);
      for (int k = 0; k < 40; ++k) {
        // Then overwrites 40 random bytes with random values.
        damaged[random() % damaged.size()] = char(random());
      }
      const std::string name = folder->write(
          "damaged" + std::to_string(i) + "_" + std::to_string(round) + ".mp3", damaged);
      try {
        lang::Ptr<audio::AudioClip> clip = openClip(name);
        audio::AudioClipCursor cursor;
        const std::string decoded = readAll(*clip, cursor, 4096);
        // Damage may decode to garbage, but the output stays within twice the length of the
        // undamaged decode.
        EXPECT_LE(decoded.size(), references()[i].size() * 2);
        // A read behind the end restarts the decoder on the damaged stream.
        char buffer[1000];
        clip->getData(buffer, 1000, &cursor);
        // Moving the cursor back to halfway forces a read at an earlier position on the damaged
        // stream.
        cursor.bytePosition = int(decoded.size() / 2);
        clip->getData(buffer, 1000, &cursor);
      } catch (const lang::Throwable&) {
      }
    }
  }
}

}  // namespace
