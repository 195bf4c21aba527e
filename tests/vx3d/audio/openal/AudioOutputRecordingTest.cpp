// End to end: OpenAL Soft's wave driver records what the output played, and the
// recording must match the mixer's offline result. A second child runs with no audio
// driver at all. Each runs in its own process, because OpenAL reads its driver settings
// once per process.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/AudioOutput.h"
#include "audio/openal/AudioOutputImpl.h"
#include "support/TempFolder.h"
#include "vx3d/audio/mixer/MixerTestSupport.h"
#include "vx3d/audio/openal/OutputTestSupport.h"

using audiotest::config;

namespace {

const char* const RESULT_FILE = "VX_AUDIO_TEST_RESULT";
const float CLIP_VOLUME = 0.5f;
const float TRACK_VOLUME = 0.8f;
const int TRACK = 1;

// A quarter second of two mixed tones, starting away from zero so that its onset shows.
std::vector<int16_t> toneSamples() {
  std::vector<int16_t> samples(11025);
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = double(i);
    samples[i] = int16_t(std::lround(12000.0 * std::cos(t * 0.031) + 3000.0 * std::sin(t * 0.27)));
  }
  return samples;
}

// The tone as the mixer mixes it offline into 16-bit stereo, from its first sample.
std::vector<int16_t> offlineMix() {
  lang::Ptr<audio::AudioClip> clip = audiotest::clip16(toneSamples());
  audio::AudioMixer mixer;
  mixer.start();
  mixer.setTrackVolume(TRACK_VOLUME, TRACK);
  const int id = mixer.playClip(clip, CLIP_VOLUME, false, TRACK);
  std::vector<int16_t> mixed;
  while (mixer.isClipPlaying(id)) {
    const std::vector<int16_t> buffer = audiotest::mix16(mixer, 2, 4096);
    mixed.insert(mixed.end(), buffer.begin(), buffer.end());
  }
  return mixed;
}

// The 16-bit samples of a WAV file's data chunk; empty when there is none.
std::vector<int16_t> wavSamples(const std::string& bytes) {
  const auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  std::vector<int16_t> samples;
  for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + u32(at + 4)) {
    if (bytes.compare(at, 4, "data") != 0) {
      continue;
    }
    const size_t size = std::min<size_t>(u32(at + 4), bytes.size() - at - 8);
    for (size_t i = 0; i + 1 < size; i += 2) {
      samples.push_back(
          int16_t(uint16_t(uint8_t(bytes[at + 8 + i]) | uint8_t(bytes[at + 9 + i]) << 8)));
    }
    break;
  }
  return samples;
}

void writeResult(const char* text) {
  const char* path = std::getenv(RESULT_FILE);
  ASSERT_NE(nullptr, path);
  vxtest::writeFile(path, text);
}

// Runs only in the child that RecordingMatchesTheOfflineMix starts.
TEST(AudioOutputChild, PlaysTheToneIntoTheWaveDriver) {
  if (!audiotest::inChild()) {
    GTEST_SKIP() << "runs in a child process";
  }
  lang::Ptr<audio::AudioClip> clip = audiotest::clip16(toneSamples());
  {
    audio::AudioOutput output(config(2, 16, 44100));
    output.setTrackVolume(TRACK_VOLUME, TRACK);
    output.startOutput();
    const int id = output.playClip(clip, CLIP_VOLUME, false, TRACK);
    ASSERT_EQ(0, id);
    ASSERT_TRUE(audiotest::waitFor([&] { return !output.isClipPlaying(id); }, 10000));
    // Let the queued buffers (about 280 ms) play out.
    audiotest::sleepMs(500);
    output.stopOutput();
  }
  writeResult("played");
}

TEST(AudioOutputRecordingTest, RecordingMatchesTheOfflineMix) {
  vxtest::TempFolder folder;
  const std::string recording = folder / "played.wav";
  const std::string result = folder / "result.txt";
  const std::string settings = folder.write("alsoft.conf",
                                            "[general]\n"
                                            "drivers = wave\n"
                                            "frequency = 44100\n"
                                            "channels = stereo\n"
                                            "sample-type = int16\n"
                                            "resampler = point\n"
                                            "output-limiter = false\n"
                                            "dither = false\n"
                                            "[wave]\n"
                                            "file = " +
                                                recording + "\n");
  ASSERT_EQ(0, audiotest::runInChild("AudioOutputChild.PlaysTheToneIntoTheWaveDriver",
                                     {"ALSOFT_CONF=" + settings, "ALSOFT_DRIVERS=wave",
                                      std::string(RESULT_FILE) + "=" + result}));
  ASSERT_EQ("played", vxtest::readFile(result));

  const std::vector<int16_t> played = wavSamples(vxtest::readFile(recording));
  std::vector<int16_t> expected = offlineMix();
  // The mono tone fills both channels; after it the offline mix is silent, as the
  // recording must be.
  ASSERT_GE(expected.size(), 2 * toneSamples().size());
  for (size_t i = 2 * toneSamples().size(); i < expected.size(); ++i) {
    ASSERT_EQ(0, expected[i]);
  }
  expected.resize(2 * toneSamples().size());
  // The recording starts with the silence of the first buffers; the tone begins on a
  // left-channel sample.
  size_t onset = 0;
  while (onset < played.size() && played[onset] == 0) {
    ++onset;
  }
  ASSERT_EQ(0u, onset % 2);
  ASSERT_GE(played.size(), onset + expected.size());
  ASSERT_NE(0, expected[0]);
  int worst = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    worst = std::max(worst, std::abs(int(played[onset + i]) - int(expected[i])));
  }
  // OpenAL Soft passes 16-bit samples through float; allow for its rounding.
  EXPECT_LE(worst, 2);
  // The tone is heard once: silence follows it.
  for (size_t i = onset + expected.size(); i < played.size(); ++i) {
    ASSERT_EQ(0, played[i]) << "at sample " << i;
  }
}

// Runs only in the child that RunsSilentWithoutAnAudioDevice starts.
TEST(AudioOutputChild, RunsWithoutADevice) {
  if (!audiotest::inChild()) {
    GTEST_SKIP() << "runs in a child process";
  }
  lang::Ptr<audiotest::EndlessClip> clip = new audiotest::EndlessClip(1000, 2);
  audio::AudioOutputImpl output(config(2, 16, 44100));
  EXPECT_EQ(nullptr, output.device());
  const int threads = audiotest::threadCount();
  for (int cycle = 0; cycle < 3; ++cycle) {
    output.startOutput();
    EXPECT_TRUE(output.isStarted());
    // Nothing to feed: no thread polls a device that is not there.
    EXPECT_EQ(threads, audiotest::threadCount());
    // Refused as while stopped: nothing piles up that no mix would ever remove.
    EXPECT_EQ(-1, output.mixer().playClip(clip, 1.0f, true, 0));
    EXPECT_EQ(0, output.mixer().getPlayingClipCount(0));
    output.setMasterVolume(0.5f);
    output.fillBuffer();
    output.stopOutput();
    EXPECT_FALSE(output.isStarted());
  }
  EXPECT_EQ(0.5f, output.masterVolume());
  EXPECT_EQ(0, clip->delivered());
  writeResult(testing::Test::HasFailure() ? "failed" : "silent");
}

TEST(AudioOutputRecordingTest, RunsSilentWithoutAnAudioDevice) {
  vxtest::TempFolder folder;
  const std::string result = folder / "result.txt";
  ASSERT_EQ(0, audiotest::runInChild(
                   "AudioOutputChild.RunsWithoutADevice",
                   {"ALSOFT_DRIVERS=no-such-driver", std::string(RESULT_FILE) + "=" + result}));
  EXPECT_EQ("silent", vxtest::readFile(result));
}

}  // namespace
