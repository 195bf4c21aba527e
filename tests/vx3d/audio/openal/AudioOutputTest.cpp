// The OpenAL output on OpenAL Soft's null driver (ALSOFT_DRIVERS=null): configuration
// errors, buffer sizes, start and stop, the master volume and the feeder thread.

#include "audio/AudioOutput.h"

#include <AL/alext.h>
#include <gtest/gtest.h>

#include "audio/openal/AudioOutputImpl.h"
#include "support/Failures.h"
#include "vx3d/audio/mixer/MixerTestSupport.h"
#include "vx3d/audio/openal/OutputTestSupport.h"

using audiotest::config;
using audiotest::EndlessClip;

namespace {

// A 44.1 kHz 16-bit stereo configuration: 44100 frames × 2 channels × 2 bytes = 176400 bytes a
// second. The byte rates and buffer sizes in the tests below are computed from this.
const audio::AudioConfiguration CD = config(2, 16, 44100);

// The cases show the checks run channels first, then bits, then rate. A configuration wrong in all
// three reports only the channel error, and 2/24/44000 reports bits, not rate. 8000 and 96000 Hz
// pass; 7999, 96001, 0 and 44000 fail.
TEST(AudioOutputTest, ConfigurationErrorsComeInTheirOrder) {
  const std::string channels = "Unsupported count of channels while creating AudioOutput";
  const std::string bits = "Unsupported bits per sample while creating AudioOutput";
  const std::string rate = "Unsupported samples per second while creating AudioOutput";
  // Each case gets a closure that builds the output, so the construction and any throw happen
  // inside expectFailures, not while the table is being built.
  const auto make = [](int c, int b, int r) {
    return [c, b, r] { audio::AudioOutput output(config(c, b, r)); };
  };
  const vxtest::FailureCase cases[] = {
      {"everything wrong", make(3, 24, 44000), "Exception", channels},
      {"no channels", make(0, 16, 44100), "Exception", channels},
      {"one channel", make(1, 16, 44100), "none", ""},
      {"two channels", make(2, 16, 44100), "none", ""},
      {"three channels", make(3, 16, 44100), "Exception", channels},
      {"24 bits and a wrong rate", make(2, 24, 44000), "Exception", bits},
      {"7 bits", make(2, 7, 44100), "Exception", bits},
      {"8 bits", make(2, 8, 44100), "none", ""},
      {"9 bits", make(2, 9, 44100), "Exception", bits},
      {"15 bits", make(2, 15, 44100), "Exception", bits},
      {"17 bits", make(2, 17, 44100), "Exception", bits},
      {"44000 Hz", make(2, 16, 44000), "Exception", rate},
      {"7999 Hz", make(1, 8, 7999), "Exception", rate},
      {"8000 Hz", make(1, 8, 8000), "none", ""},
      {"96000 Hz", make(2, 16, 96000), "none", ""},
      {"96001 Hz", make(2, 16, 96001), "Exception", rate},
      {"0 Hz", make(2, 16, 0), "Exception", rate},
  };
  vxtest::expectFailures(cases);
}

// Size is bytes per second / 40, rounded up to a power of two. For example, 44100 × 4 / 40 = 4410
// becomes 8192. 8000 × 1 / 40 = 200 becomes 256, and 11025 × 2 / 40 = 551.25 becomes 1024.
TEST(AudioOutputTest, BufferHoldsAFortiethOfASecondRoundedUpToAPowerOfTwo) {
  struct Case {
    int channels;
    int bits;
    int rate;
    int size;
  };
  const Case cases[] = {
      {2, 16, 44100, 8192},  {2, 16, 48000, 8192}, {1, 16, 22050, 2048}, {1, 8, 8000, 256},
      {2, 16, 96000, 16384}, {2, 8, 11025, 1024},  {1, 16, 32000, 2048}, {2, 16, 8000, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " " << c.bits << " " << c.rate);
    EXPECT_EQ(c.size, audio::AudioOutputImpl::bufferSizeFor(config(c.channels, c.bits, c.rate)));
  }
  // An instance built from CD reports the same size as the static helper.
  audio::AudioOutputImpl output(CD);
  EXPECT_EQ(8192, output.bufferSize());
}

// playClip returns -1 before the first start and again after a stop. The first play accepted while
// started gets id 0.
TEST(AudioOutputTest, PlaysAreRefusedWhileStopped) {
  lang::Ptr<EndlessClip> clip = new EndlessClip(100, 2);
  audio::AudioOutput output(CD);
  EXPECT_FALSE(output.isStarted());
  EXPECT_EQ(-1, output.playClip(clip, 1.0f, false, 0));
  EXPECT_TRUE(output.startOutput());
  EXPECT_TRUE(output.isStarted());
  EXPECT_EQ(0, output.playClip(clip, 1.0f, false, 0));
  output.stopOutput();
  EXPECT_FALSE(output.isStarted());
  EXPECT_EQ(-1, output.playClip(clip, 1.0f, false, 0));
}

// Each start owns one feeder thread, counted against the thread count before the first start. A
// second start keeps the same source and adds no thread, and a second stop changes nothing.
TEST(AudioOutputTest, DoubleStartMakesOneThreadAndOneSource) {
  audio::AudioOutputImpl output(CD);
  const int before = audiotest::threadCount();
  output.startOutput();
  const ALuint source = output.source();
  EXPECT_NE(0u, source);
  EXPECT_EQ(before + 1, audiotest::threadCount());
  output.startOutput();
  EXPECT_EQ(source, output.source());
  EXPECT_EQ(before + 1, audiotest::threadCount());
  // Checks that the stored name still refers to a live OpenAL source, not only that the number is
  // unchanged.
  EXPECT_TRUE(alIsSource(source));
  output.stopOutput();
  EXPECT_EQ(before, audiotest::threadCount());
  output.stopOutput();
  EXPECT_FALSE(output.isStarted());
  EXPECT_EQ(before, audiotest::threadCount());
}

// One output per format, started and stopped five times. The looping clip is played only in cycle
// 0, so later cycles show that it survives each stop and is mixed again after the restart.
TEST(AudioOutputTest, StartAndStopCyclesInEveryFormat) {
  const audio::AudioConfiguration configs[] = {CD, config(1, 8, 8000), config(1, 16, 22050),
                                               config(2, 8, 48000)};
  for (const audio::AudioConfiguration& c : configs) {
    SCOPED_TRACE(testing::Message() << c.channels << " " << c.bitsPerSample << " " << c.sampleRate);
    lang::Ptr<EndlessClip> clip = new EndlessClip(1000, 1);
    audio::AudioOutput output(c);
    const int before = audiotest::threadCount();
    for (int cycle = 0; cycle < 5; ++cycle) {
      output.startOutput();
      EXPECT_TRUE(output.isStarted());
      if (cycle == 0) {
        EXPECT_EQ(0, output.playClip(clip, 1.0f, true, 0));
      }
      // Read after this cycle's start, so the wait proves the feeder read further within this
      // cycle.
      const long seen = clip->delivered();
      // The feeder keeps mixing: the looping clip is read further.
      EXPECT_TRUE(audiotest::waitFor([&] { return clip->delivered() > seen; }));
      output.stopOutput();
      EXPECT_FALSE(output.isStarted());
      // Every stop must end the feeder thread, bringing the count back to the one taken before the
      // first start.
      EXPECT_EQ(before, audiotest::threadCount());
    }
  }
}

// The source's AL_GAIN as OpenAL reports it.
float sourceGain(const audio::AudioOutputImpl& output) {
  // A value no gain in these tests takes, so a query that wrote nothing fails the comparisons.
  ALfloat gain = -5.0f;
  alGetSourcef(output.source(), AL_GAIN, &gain);
  return gain;
}

// -1 before start marks an unset volume. At start the output takes the source's AL_MAX_GAIN as
// both its master volume and the source gain.
TEST(AudioOutputTest, MasterVolumeOfMinusOneTakesTheMaximumGain) {
  audio::AudioOutputImpl output(CD);
  EXPECT_EQ(-1.0f, output.masterVolume());
  output.startOutput();
  ALfloat maxGain = -5.0f;
  alGetSourcef(output.source(), AL_MAX_GAIN, &maxGain);
  EXPECT_EQ(maxGain, output.masterVolume());
  EXPECT_EQ(maxGain, sourceGain(output));
  output.stopOutput();
}

// The public AudioOutput only stores and returns the volume. The Impl lets the test read the
// source gain back from OpenAL: a volume set before start, while started, or while stopped shows
// up at start, at once, and at the next start.
TEST(AudioOutputTest, MasterVolumeIsAppliedAtStartAndAtOnceWhileStarted) {
  audio::AudioOutput output(CD);
  EXPECT_EQ(-1.0f, output.getMasterVolume());
  output.setMasterVolume(0.5f);
  EXPECT_EQ(0.5f, output.getMasterVolume());

  audio::AudioOutputImpl impl(CD);
  impl.setMasterVolume(0.5f);
  impl.startOutput();
  EXPECT_EQ(0.5f, impl.masterVolume());
  EXPECT_EQ(0.5f, sourceGain(impl));
  // Not clamped.
  impl.setMasterVolume(2.5f);
  EXPECT_EQ(2.5f, sourceGain(impl));
  impl.stopOutput();
  impl.setMasterVolume(0.25f);
  impl.startOutput();
  EXPECT_EQ(0.25f, sourceGain(impl));
  impl.stopOutput();
}

// A clip paused while the output is stopped still counts as playing on track 2 after the restart.
// Its reads stay frozen for 300 ms until resumeClip.
TEST(AudioOutputTest, ClipPausedWhileStoppedStaysPausedAfterTheNextStart) {
  lang::Ptr<EndlessClip> clip = new EndlessClip(1000, 2);
  audio::AudioOutput output(CD);
  output.startOutput();
  const int id = output.playClip(clip, 1.0f, true, 2);
  ASSERT_TRUE(audiotest::waitFor([&] { return clip->delivered() > 0; }));
  output.stopOutput();
  output.pauseClip(id);
  const long position = clip->delivered();
  output.startOutput();
  audiotest::sleepMs(300);
  EXPECT_TRUE(output.isClipPlaying(id));
  EXPECT_EQ(1, output.getPlayingClipCount(2));
  EXPECT_EQ(position, clip->delivered());
  output.resumeClip(id);
  EXPECT_TRUE(audiotest::waitFor([&] { return clip->delivered() > position; }));
  output.stopOutput();
}

// Before start, fillBuffer reads nothing from the clip even with the mixer started and a clip
// queued. The mixer is stopped again so that startOutput begins from its own state.
TEST(AudioOutputTest, RefillWaitsUntilTwoBuffersHavePlayed) {
  lang::Ptr<EndlessClip> clip = new EndlessClip(1000, 2);
  audio::AudioOutputImpl output(CD);
  // Not started: there is no source, OpenAL reports nothing processed, nothing is mixed.
  output.mixer().start();
  output.mixer().playClip(clip, 1.0f, true, 0);
  output.fillBuffer();
  EXPECT_EQ(0, clip->delivered());
  output.mixer().stop();

  // A paused device processes no buffer: the feeder polls and mixes nothing.
  ALCdevice* device = output.device();
  // The test needs ALC_SOFT_pause_device; without it the pause and resume entry points cannot be
  // fetched.
  ASSERT_TRUE(alcIsExtensionPresent(device, "ALC_SOFT_pause_device"));
  auto pause =
      reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
  auto resume =
      reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
  pause(device);
  output.startOutput();
  // The start mixed all six buffers, the queued clip in each.
  EXPECT_EQ(6 * 8192, clip->delivered());
  audiotest::sleepMs(300);
  // While the device is paused, no buffer is processed, so 300 ms later nothing more has been
  // read.
  EXPECT_EQ(6 * 8192, clip->delivered());
  resume(device);
  // Once resumed, processed buffers are refilled and reads pass the initial 49152 bytes.
  EXPECT_TRUE(audiotest::waitFor([&] { return clip->delivered() > 6 * 8192; }));
  output.stopOutput();
}

// The broken clip yields 3 × 4096 bytes and then throws. The test requires it to end while the
// clip on track 1 reads more than 4 × 4096 further bytes and the output stays started.
TEST(AudioOutputTest, FailingClipLeavesTheFeederRunning) {
  lang::Ptr<audiotest::FailingClip> broken = new audiotest::FailingClip(500, 3 * 4096);
  lang::Ptr<EndlessClip> clip = new EndlessClip(1000, 1);
  audio::AudioOutput output(CD);
  output.startOutput();
  const int brokenId = output.playClip(broken, 1.0f, true, 0);
  output.playClip(clip, 1.0f, true, 1);
  EXPECT_TRUE(audiotest::waitFor([&] { return !output.isClipPlaying(brokenId); }));
  const long seen = clip->delivered();
  EXPECT_TRUE(audiotest::waitFor([&] { return clip->delivered() > seen + 4 * 4096; }));
  EXPECT_TRUE(output.isStarted());
  output.stopOutput();
}

TEST(AudioOutputTest, FeederKeepsPaceWithPlayback) {
  lang::Ptr<EndlessClip> clip = new EndlessClip(1000, 2);
  audio::AudioOutput output(CD);
  output.startOutput();
  output.playClip(clip, 1.0f, true, 0);
  ASSERT_TRUE(audiotest::waitFor([&] { return clip->delivered() > 0; }));
  // Timing starts once the clip is being read. Elapsed time is measured rather than taken as 1000
  // ms, since the sleep can overrun.
  const long start = clip->delivered();
  const auto began = std::chrono::steady_clock::now();
  audiotest::sleepMs(1000);
  const long bytes = clip->delivered() - start;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  output.stopOutput();
  // 176400 bytes a second at 44.1 kHz 16-bit stereo, give or take the six queued buffers.
  EXPECT_NEAR(176400.0 * seconds, double(bytes), 6 * 8192 + 4 * 8192);
}

// Once buffers have played, the feeder wakes about when the second queued buffer should
// have played (each holds 46 ms here): some 20 times a second of playback, where a feeder
// polling every millisecond wakes some 800 times and one polling every 10 ms 100 times.
TEST(AudioOutputTest, TheFeederSleepsUntilBuffersShouldHavePlayed) {
  // Each 8192-byte buffer is 8192 / 176400 ≈ 46 ms of playback, so refilling on that schedule
  // keeps wake-ups far under the 100 per second allowed.
  lang::Ptr<EndlessClip> clip = new EndlessClip(1000, 2);
  audio::AudioOutputImpl output(CD);
  output.startOutput();
  output.mixer().playClip(clip, 1.0f, true, 0);
  // The start mixed six buffers; more means some have played and been refilled.
  ASSERT_TRUE(audiotest::waitFor([&] { return clip->delivered() > 6 * 8192; }));
  // Passes and bytes are counted only from here, after refills have begun, so the start's
  // six-buffer fill is left out.
  const unsigned passes = output.feederPasses();
  const long delivered = clip->delivered();
  audiotest::sleepMs(2000);
  const unsigned woke = output.feederPasses() - passes;
  // 176400 bytes a second of playback at 44.1 kHz 16-bit stereo.
  const double played = double(clip->delivered() - delivered) / 176400;
  output.stopOutput();
  // Requires over a second of playback, so the wake-up ratio is not taken over a tiny interval.
  ASSERT_GT(played, 1.0);
  EXPECT_LT(double(woke) / played, 100) << woke << " wake-ups in " << played << " s of playback";
}

// However long the feeder sleeps, a stop wakes it at once and does not wait the sleep out.
TEST(AudioOutputTest, AStopWakesTheSleepingFeederAtOnce) {
  lang::Ptr<EndlessClip> clip = new EndlessClip(1000, 2);
  audio::AudioOutputImpl output(CD);
  // The sleep set here is far longer than the 10 s the stop is allowed, so only a wake-up from the
  // stop can meet the bound.
  output.setFeederSleepForTesting(30000);
  output.startOutput();
  output.mixer().playClip(clip, 1.0f, true, 0);
  ASSERT_TRUE(audiotest::waitFor([&] { return output.feederPasses() > 0; }));
  audiotest::sleepMs(50);
  const auto began = std::chrono::steady_clock::now();
  output.stopOutput();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  // Exactly one pass: the feeder went to sleep after its first pass and was woken by the stop
  // rather than running again.
  EXPECT_EQ(1u, output.feederPasses());
  EXPECT_LT(seconds, 10.0);
}

TEST(AudioOutputTest, ForwardsTrackOperationsToItsMixer) {
  lang::Ptr<EndlessClip> clip = new EndlessClip(1000, 2);
  audio::AudioOutput output(CD);
  output.setTrackVolume(1.5f, 3);
  // A volume of 1.5 reads back as 1.0.
  EXPECT_EQ(1.0f, output.getTrackVolume(3));
  output.setTrackVolume(0.5f, 3);
  EXPECT_EQ(0.5f, output.getTrackVolume(3));
  // Track 3 takes one clip at a time, so the second play on it is refused with -1.
  output.setClipCountLimit(3, 1);
  output.startOutput();
  const int id = output.playClip(clip, 1.0f, true, 3);
  EXPECT_EQ(-1, output.playClip(clip, 1.0f, true, 3));
  EXPECT_EQ(1, output.getPlayingClipCount(3));
  output.setClipVolume(clip, 0.5f);
  output.setClipVolume(id, 0.5f);
  output.pauseClip(clip);
  output.pauseClips();
  output.resumeClips();
  // Paused and resumed, the clip still counts as playing.
  EXPECT_TRUE(output.isClipPlaying(clip));
  output.stopClip(clip);
  EXPECT_FALSE(output.isClipPlaying(id));
  const int next = output.playClip(clip, 1.0f, true, 3);
  output.stopClip(next);
  EXPECT_FALSE(output.isClipPlaying(next));
  output.playClip(clip, 1.0f, true, 4);
  output.stopClips();
  EXPECT_FALSE(output.isClipPlaying(clip));
  // Tracks run 0 to 7; track 8 and track -1 throw with the messages shown.
  const vxtest::FailureCase cases[] = {
      {"volume of track 8", [&] { output.setTrackVolume(1.0f, 8); }, "Exception",
       "Track 8 out of bounds! Range [0-7]"},
      {"limit of track -1", [&] { output.setClipCountLimit(-1, 2); }, "Exception",
       "Track -1 out of bounds! Range [0-7]"},
  };
  vxtest::expectFailures(cases);
  output.stopOutput();
}

}  // namespace
