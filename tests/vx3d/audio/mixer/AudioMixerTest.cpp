// The mixer checked offline, sample by sample: ids and refusals, track limits and errors,
// the fixed-point gain, mono spread over stereo, clipping, the 8-bit path, looping,
// pausing and stopping.

#include "audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "audio/AudioBuffer.h"
#include "audio/AudioClipInstance.h"
#include "support/Failures.h"
#include "vx3d/audio/mixer/MixerTestSupport.h"

using audiotest::clip16;
using audiotest::clip8;
using audiotest::mix16;
using audiotest::mix8;
using audiotest::ramp;
using Samples = std::vector<int16_t>;

namespace {

// Ids come from one counter that only accepted plays advance. Refusals while stopped or over a
// track limit return -1 and take no id, and stop/start does not reset the counter, so the play
// after the restart gets 3.
TEST(AudioMixerTest, IdsCountAcceptedPlaysOnly) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(10));
  audio::AudioMixer mixer;
  EXPECT_EQ(-1, mixer.playClip(clip, 1.0f, false, 0));
  mixer.start();
  EXPECT_EQ(0, mixer.playClip(clip, 1.0f, false, 0));
  EXPECT_EQ(1, mixer.playClip(clip, 1.0f, false, 0));
  mixer.setClipCountLimit(3, 0);
  EXPECT_EQ(-1, mixer.playClip(clip, 1.0f, false, 3));
  EXPECT_EQ(2, mixer.playClip(clip, 1.0f, false, 0));
  mixer.stop();
  EXPECT_EQ(-1, mixer.playClip(clip, 1.0f, false, 0));
  mixer.start();
  EXPECT_EQ(3, mixer.playClip(clip, 1.0f, false, 0));
}

// Track 8 is out of range, yet a mixer never started returns -1 instead of throwing as a started
// one does.
TEST(AudioMixerTest, StoppedMixerRefusesBeforeCheckingTheTrack) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(10));
  audio::AudioMixer mixer;
  EXPECT_EQ(-1, mixer.playClip(clip, 1.0f, false, 8));
}

// Only track 2 gets a limit, of 3 instances.
TEST(AudioMixerTest, LimitCountsPlayingAndPausedInstances) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(1000));
  audio::AudioMixer mixer;
  mixer.start();
  mixer.setClipCountLimit(2, 3);
  const int a = mixer.playClip(clip, 1.0f, false, 2);
  mixer.playClip(clip, 1.0f, false, 2);
  mix16(mixer, 1, 4);  // a and the second are active, the third stays queued
  mixer.playClip(clip, 1.0f, false, 2);
  mixer.pauseClip(a);
  // The paused a, the second instance (playing) and the third (still queued) all count against the
  // limit.
  EXPECT_EQ(3, mixer.getPlayingClipCount(2));
  EXPECT_EQ(-1, mixer.playClip(clip, 1.0f, false, 2));
  // Other tracks are not affected.
  EXPECT_EQ(3, mixer.playClip(clip, 1.0f, false, 1));
  // A stopped instance frees its place at once, before the next mix removes it.
  mixer.stopClip(a);
  EXPECT_EQ(2, mixer.getPlayingClipCount(2));
  // Id 4, because the refusal on track 2 took none.
  EXPECT_EQ(4, mixer.playClip(clip, 1.0f, false, 2));
  EXPECT_EQ(-1, mixer.playClip(clip, 1.0f, false, 2));
}

TEST(AudioMixerTest, LimitEdges) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(10));
  // The limit given, and how many of 50 plays it lets in. No mix runs, so no instance ends and
  // frees a place.
  struct Case {
    int limit;
    int accepted;
  };
  // -1 and any other negative value mean no limit.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 50}, {-7, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    audio::AudioMixer mixer;
    mixer.start();
    mixer.setClipCountLimit(5, c.limit);
    int accepted = 0;
    for (int i = 0; i < 50; ++i) {
      accepted += mixer.playClip(clip, 1.0f, false, 5) >= 0 ? 1 : 0;
    }
    EXPECT_EQ(c.accepted, accepted);
  }
}

// Every track-indexed method checks the range 0–7 and throws the same message shape. Kind none
// with an empty message marks a call that must not throw.
TEST(AudioMixerTest, TracksOutsideZeroToSevenThrow) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(10));
  audio::AudioMixer mixer;
  mixer.start();
  const std::string eight = "Track 8 out of bounds! Range [0-7]";
  const std::string minusOne = "Track -1 out of bounds! Range [0-7]";
  const vxtest::FailureCase cases[] = {
      {"play on 8", [&] { mixer.playClip(clip, 1.0f, false, 8); }, "Exception", eight},
      {"play on -1", [&] { mixer.playClip(clip, 1.0f, false, -1); }, "Exception", minusOne},
      {"count of 8", [&] { mixer.getPlayingClipCount(8); }, "Exception", eight},
      {"count of -1", [&] { mixer.getPlayingClipCount(-1); }, "Exception", minusOne},
      {"volume of 8", [&] { mixer.setTrackVolume(0.5f, 8); }, "Exception", eight},
      {"volume of -1", [&] { mixer.setTrackVolume(0.5f, -1); }, "Exception", minusOne},
      {"read volume of 8", [&] { mixer.getTrackVolume(8); }, "Exception", eight},
      {"read volume of -1", [&] { mixer.getTrackVolume(-1); }, "Exception", minusOne},
      {"limit of 8", [&] { mixer.setClipCountLimit(8, 1); }, "Exception", eight},
      {"limit of -1", [&] { mixer.setClipCountLimit(-1, 1); }, "Exception", minusOne},
      {"first track", [&] { mixer.setClipCountLimit(0, 1); }, "none", ""},
      {"last track", [&] { mixer.setTrackVolume(0.5f, 7); }, "none", ""},
  };
  vxtest::expectFailures(cases);
  // The failed play took no id and queued nothing.
  EXPECT_EQ(0, mixer.playClip(clip, 1.0f, false, 7));
  EXPECT_EQ(1, mixer.getPlayingClipCount(7));
  // The last-track case left track 7 at 0.5.
  EXPECT_FLOAT_EQ(0.5f, mixer.getTrackVolume(7));
}

// Tracks start at full volume. Values outside 0..1 are clamped, and NaN stores 0.
TEST(AudioMixerTest, TrackVolumeIsClampedToZeroToOne) {
  struct Case {
    float given;
    float stored;
  };
  const Case cases[] = {{1.5f, 1.0f},   {-0.2f, 0.0f},         {1.0f, 1.0f},  {0.0f, 0.0f},
                        {0.25f, 0.25f}, {std::nanf(""), 0.0f}, {1e30f, 1.0f}, {-1e30f, 0.0f}};
  audio::AudioMixer mixer;
  for (int track = 0; track < audio::AudioMixer::TRACK_COUNT; ++track) {
    EXPECT_EQ(1.0f, mixer.getTrackVolume(track));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    mixer.setTrackVolume(c.given, 1);
    EXPECT_EQ(c.stored, mixer.getTrackVolume(1));
  }
}

// Gain = (int)(volume × track volume × 4096); each sample adds (s × gain) >> 12, and the
// sum is clamped to 16 bits. The gain is taken in 64 bits, so loud volumes clip instead
// of wrapping into noise.
TEST(AudioMixerTest, SixteenBitGainTable) {
  struct Case {
    float volume;
    float trackVolume;
    int16_t sample;
    int16_t expected;
  };
  // The largest float below 1/4096: multiplied by 4096 it falls just short of 1 and truncates to
  // gain 0.
  const float belowOneStep = std::nextafter(1.0f / 4096.0f, 0.0f);
  const float inf = std::numeric_limits<float>::infinity();
  // Worked example: volume 0.5 gives gain 2048, so 1000 × 2048 >> 12 = 500 and 1 × 2048 >> 12 = 0.
  // Volume 1/4096 gives gain 1, so 4096 × 1 >> 12 = 1.
  const Case cases[] = {
      {1.0f, 1.0f, 1000, 1000},
      {1.0f, 1.0f, -32768, -32768},
      {0.5f, 1.0f, 1000, 500},
      {0.5f, 1.0f, -1, -1},  // arithmetic shift rounds toward minus infinity
      {0.5f, 1.0f, 1, 0},
      {1.0f, 0.5f, 1000, 500},
      {0.5f, 0.5f, 1000, 250},
      {1.0f / 4096.0f, 1.0f, 4096, 1},  // gain 1, the smallest heard
      {belowOneStep, 1.0f, 32767, 0},   // gain truncates to 0: silent
      {0.0f, 1.0f, 32767, 0},
      {-1.0f, 1.0f, 1000, 0},  // negative volumes are silent
      {std::nanf(""), 1.0f, 1000, 0},
      {16.0f, 1.0f, 2047, 32752},   // 2047 × 65536 >> 12
      {16.0f, 1.0f, 32767, 32767},  // 2^31 before the shift: clips
      {17.0f, 1.0f, 32767, 32767},  // wraps to a negative sum in 32 bits
      {17.0f, 1.0f, -32768, -32768},
      {1000.0f, 1.0f, -30000, -32768},
      {inf, 1.0f, 5, 32767},
      {1e30f, 1.0f, -5, -32768},
      {1e30f, 1.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "volume " << c.volume << " track " << c.trackVolume << " sample " << c.sample);
    // Two equal samples, mixed into three mono outputs so the third shows the silence after the
    // clip.
    lang::Ptr<audio::AudioClip> clip = clip16({c.sample, c.sample});
    audio::AudioMixer mixer;
    mixer.start();
    // Track 4 carries the track volume in every case.
    mixer.setTrackVolume(c.trackVolume, 4);
    mixer.playClip(clip, c.volume, false, 4);
    EXPECT_EQ(Samples({c.expected, c.expected, 0}), mix16(mixer, 1, 3));
  }
}

// Each mono sample goes to both channels of its frame, extremes included, unchanged at full
// volume.
TEST(AudioMixerTest, MonoClipIsSpreadOverBothStereoChannels) {
  lang::Ptr<audio::AudioClip> clip = clip16({100, -200, 300, 32767, -32768});
  audio::AudioMixer mixer;
  mixer.start();
  mixer.playClip(clip, 1.0f, false, 0);
  // 12 output samples: six frames, of which the clip fills five.
  EXPECT_EQ(Samples({100, 100, -200, -200, 300, 300, 32767, 32767, -32768, -32768, 0, 0}),
            mix16(mixer, 2, 12));
}

// At half volume, -1 stays -1 after the shift and 1000 becomes 500, in both channels.
TEST(AudioMixerTest, MonoClipAtHalfVolumeIntoStereo) {
  lang::Ptr<audio::AudioClip> clip = clip16({-1, 1000});
  audio::AudioMixer mixer;
  mixer.start();
  mixer.playClip(clip, 0.5f, false, 0);
  EXPECT_EQ(Samples({-1, -1, 500, 500}), mix16(mixer, 2, 4));
}

TEST(AudioMixerTest, StereoClipIntoStereoKeepsItsChannels) {
  // Interleaved left/right pairs pass through unchanged. Six samples are three frames, of which
  // the clip fills two.
  lang::Ptr<audio::AudioClip> clip = clip16({1, 2, 3, 4}, 2);
  audio::AudioMixer mixer;
  mixer.start();
  mixer.playClip(clip, 1.0f, false, 0);
  EXPECT_EQ(Samples({1, 2, 3, 4, 0, 0}), mix16(mixer, 2, 6));
}

// Clamping applies to the sum across the instances on tracks 0 and 1: 32000 + 32000 clips to
// 32767, -64000 clips to -32768, 20000 − 20000 = 0 and 100 − 300 = -200.
TEST(AudioMixerTest, SumsAreClampedToSixteenBits) {
  lang::Ptr<audio::AudioClip> loud = clip16({32000, -32000, 20000, 100});
  lang::Ptr<audio::AudioClip> other = clip16({32000, -32000, -20000, -300});
  audio::AudioMixer mixer;
  mixer.start();
  mixer.playClip(loud, 1.0f, false, 0);
  mixer.playClip(other, 1.0f, false, 1);
  EXPECT_EQ(Samples({32767, -32768, 0, -200}), mix16(mixer, 1, 4));
}

// No start is needed to mix. Silence is 0 for 16-bit output and the midpoint 128 for 8-bit.
TEST(AudioMixerTest, EmptyMixIsSilence) {
  audio::AudioMixer mixer;
  EXPECT_EQ(Samples(8, 0), mix16(mixer, 2, 8));
  EXPECT_EQ(std::vector<uint8_t>(8, 128), mix8(mixer, 1, 8));
}

// 8-bit: gain = (int)(volume × track volume × 256); each byte adds ((b − 128) × gain)
// >> 8; the output byte is the sum + 128, saturated to 0..255.
TEST(AudioMixerTest, EightBitGainTable) {
  struct Case {
    float volume;
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;  // empty: one instance only
    std::vector<uint8_t> expected;
  };
  // Worked example: volume 0.5 gives gain 128, so 200 becomes ((72 × 128) >> 8) + 128 = 164 and 0
  // becomes -64 + 128 = 64. With two instances, 250 + 250 sum to 122 + 122 = 244, which saturates
  // at 255, and 140 + 150 give 12 + 22 + 128 = 162. At gain 1, byte 0 gives -128 >> 8 = -1, so
  // 127.
  const Case cases[] = {
      {1.0f, {200, 0, 255, 128}, {}, {200, 0, 255, 128}},
      {0.5f, {200, 0, 255, 129}, {}, {164, 64, 191, 128}},
      {1.0f, {250, 5, 128, 140}, {250, 5, 129, 150}, {255, 0, 129, 162}},
      {1.0f / 256.0f, {255, 0}, {}, {128, 127}},                        // gain 1
      {std::nextafter(1.0f / 256.0f, 0.0f), {255, 0}, {}, {128, 128}},  // gain 0
      {-2.0f, {255, 0}, {}, {128, 128}},
      {300.0f, {129, 127}, {}, {255, 0}},  // 300 × 256 × 1, no wrap
      {1e30f, {130, 126}, {}, {255, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume);
    lang::Ptr<audio::AudioClip> first = clip8(c.first);
    // Built even from an empty vector; it is played only when the case has one.
    lang::Ptr<audio::AudioClip> second = clip8(c.second);
    audio::AudioMixer mixer;
    mixer.start();
    mixer.playClip(first, c.volume, false, 0);
    if (!c.second.empty()) {
      mixer.playClip(second, c.volume, false, 0);
    }
    std::vector<uint8_t> expected = c.expected;
    expected.push_back(128);  // past the clips' end
    EXPECT_EQ(expected, mix8(mixer, 1, int(expected.size())));
  }
}

// The 8-bit path copies mono bytes one to one into a 2-channel request: four clip bytes fill four
// output bytes.
TEST(AudioMixerTest, EightBitOutputDoesNotSpreadMonoClips) {
  lang::Ptr<audio::AudioClip> clip = clip8({10, 20, 30, 40});
  audio::AudioMixer mixer;
  mixer.start();
  mixer.playClip(clip, 1.0f, false, 0);
  EXPECT_EQ(std::vector<uint8_t>({10, 20, 30, 40, 128, 128}), mix8(mixer, 2, 6));
}

// Track 3 at 0.25 gives gain 1024, so 1000 × 1024 >> 12 = 250, plus 100 from track 4 at full
// volume: 350.
TEST(AudioMixerTest, TrackVolumeScalesItsClipsOnly) {
  lang::Ptr<audio::AudioClip> a = clip16({1000, 1000});
  lang::Ptr<audio::AudioClip> b = clip16({100, 100});
  audio::AudioMixer mixer;
  mixer.start();
  mixer.setTrackVolume(0.25f, 3);
  mixer.playClip(a, 1.0f, false, 3);
  mixer.playClip(b, 1.0f, false, 4);
  EXPECT_EQ(Samples({350, 350}), mix16(mixer, 1, 2));
}

// Stopping by clip and by id before any mix: both count as not playing at once and produce no
// sound, and the next mix drops them.
TEST(AudioMixerTest, StopBeforeTheFirstMixIsNeverHeard) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(8));
  lang::Ptr<audio::AudioClip> other = clip16(ramp(8));
  audio::AudioMixer mixer;
  mixer.start();
  const int id = mixer.playClip(clip, 1.0f, false, 0);
  const int otherId = mixer.playClip(other, 1.0f, false, 0);
  mixer.stopClip(clip);
  mixer.stopClip(otherId);
  EXPECT_FALSE(mixer.isClipPlaying(clip));
  EXPECT_FALSE(mixer.isClipPlaying(id));
  EXPECT_FALSE(mixer.isClipPlaying(otherId));
  EXPECT_EQ(0, mixer.getPlayingClipCount(0));
  EXPECT_EQ(Samples(4, 0), mix16(mixer, 1, 4));
  // The mix dropped the instances and their references.
  EXPECT_EQ(1, clip->referenceCount());
  EXPECT_EQ(1, other->referenceCount());
}

// ramp(6) is 1..6. The instance stays playing after the buffer in which it runs out, and ends only
// on the mix in which its clip delivers nothing.
TEST(AudioMixerTest, NonLoopingInstanceEndsWhenItsClipDeliversNothing) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(6));
  audio::AudioMixer mixer;
  mixer.start();
  const int id = mixer.playClip(clip, 1.0f, false, 0);
  EXPECT_EQ(Samples({1, 2, 3, 4}), mix16(mixer, 1, 4));
  // The rest of the buffer after the clip's last samples carries nothing.
  EXPECT_EQ(Samples({5, 6, 0, 0}), mix16(mixer, 1, 4));
  EXPECT_TRUE(mixer.isClipPlaying(id));
  EXPECT_EQ(Samples({0, 0, 0, 0}), mix16(mixer, 1, 4));
  EXPECT_FALSE(mixer.isClipPlaying(id));
  EXPECT_EQ(0, mixer.getPlayingClipCount(0));
  // One more mix before checking that the mixer no longer holds the clip.
  mix16(mixer, 1, 4);
  EXPECT_EQ(1, clip->referenceCount());
}

// Within one buffer the clip wraps twice, and the position carries over, so the next buffer starts
// at 3.
TEST(AudioMixerTest, LoopingInstanceContinuesFromTheStartInTheSameBuffer) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(4));
  audio::AudioMixer mixer;
  mixer.start();
  const int id = mixer.playClip(clip, 1.0f, true, 0);
  EXPECT_EQ(Samples({1, 2, 3, 4, 1, 2, 3, 4, 1, 2}), mix16(mixer, 1, 10));
  EXPECT_EQ(Samples({3, 4, 1}), mix16(mixer, 1, 3));
  EXPECT_TRUE(mixer.isClipPlaying(id));
  mixer.stopClip(id);
  // After the stop, the next mix is silent.
  EXPECT_EQ(Samples({0, 0}), mix16(mixer, 1, 2));
}

// A looping clip with no samples delivers nothing, yet the other clip still mixes, and the empty
// one stays playing rather than ending.
TEST(AudioMixerTest, LoopingClipWithoutDataIsSilentAndDoesNotBlock) {
  lang::Ptr<audio::AudioClip> empty = clip16({});
  lang::Ptr<audio::AudioClip> clip = clip16({7, 8});
  audio::AudioMixer mixer;
  mixer.start();
  const int id = mixer.playClip(empty, 1.0f, true, 0);
  mixer.playClip(clip, 1.0f, false, 0);
  EXPECT_EQ(Samples({7, 8, 0}), mix16(mixer, 1, 3));
  EXPECT_EQ(Samples({0, 0, 0}), mix16(mixer, 1, 3));
  EXPECT_TRUE(mixer.isClipPlaying(id));
}

// Volume 1/8192 gives gain 0.5, truncated to 0, so the quiet clip adds nothing. It still ends
// after the same two mixes as the heard one.
TEST(AudioMixerTest, InaudibleInstanceStillMovesOnAndEndsOnTime) {
  lang::Ptr<audio::AudioClip> quiet = clip16(ramp(4, 1000));
  lang::Ptr<audio::AudioClip> heard = clip16(ramp(4, 1));
  audio::AudioMixer mixer;
  mixer.start();
  const int quietId = mixer.playClip(quiet, 1.0f / 8192.0f, false, 0);
  const int heardId = mixer.playClip(heard, 1.0f, false, 0);
  EXPECT_EQ(Samples({1, 2, 3, 4}), mix16(mixer, 1, 4));
  mix16(mixer, 1, 4);
  EXPECT_FALSE(mixer.isClipPlaying(quietId));
  EXPECT_FALSE(mixer.isClipPlaying(heardId));
}

// Pause and resume by id, by clip and for all, in turn. Each resume continues at the next sample
// (4, 7 and 9) without skipping any.
TEST(AudioMixerTest, PausedInstanceKeepsItsPlace) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(10));
  audio::AudioMixer mixer;
  mixer.start();
  const int id = mixer.playClip(clip, 1.0f, false, 0);
  EXPECT_EQ(Samples({1, 2, 3}), mix16(mixer, 1, 3));
  mixer.pauseClip(id);
  EXPECT_TRUE(mixer.isClipPlaying(id));
  EXPECT_EQ(Samples({0, 0, 0}), mix16(mixer, 1, 3));
  mixer.resumeClip(id);
  EXPECT_EQ(Samples({4, 5, 6}), mix16(mixer, 1, 3));
  mixer.pauseClip(clip);
  EXPECT_EQ(Samples({0, 0}), mix16(mixer, 1, 2));
  mixer.resumeClips();
  EXPECT_EQ(Samples({7, 8}), mix16(mixer, 1, 2));
  mixer.pauseClips();
  EXPECT_EQ(Samples({0, 0}), mix16(mixer, 1, 2));
  mixer.resumeClip(id);
  EXPECT_EQ(Samples({9, 10}), mix16(mixer, 1, 2));
}

// pauseClips also reaches an instance not yet mixed, which starts at its first sample on resume.
TEST(AudioMixerTest, PausedBeforeTheFirstMixStartsSilent) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(4));
  audio::AudioMixer mixer;
  mixer.start();
  const int id = mixer.playClip(clip, 1.0f, false, 0);
  mixer.pauseClips();
  EXPECT_EQ(Samples({0, 0}), mix16(mixer, 1, 2));
  mixer.resumeClip(id);
  EXPECT_EQ(Samples({1, 2}), mix16(mixer, 1, 2));
}

// stop keeps the instances and their positions, so after the restart the clip continues at 3.
TEST(AudioMixerTest, StoppedMixerKeepsItsInstancesForTheNextStart) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(6));
  audio::AudioMixer mixer;
  mixer.start();
  const int id = mixer.playClip(clip, 1.0f, false, 0);
  EXPECT_EQ(Samples({1, 2}), mix16(mixer, 1, 2));
  mixer.stop();
  EXPECT_TRUE(mixer.isClipPlaying(id));
  mixer.start();
  EXPECT_EQ(Samples({3, 4}), mix16(mixer, 1, 2));
}

// Two instances of clip at 0.5 give 500 + 500, plus 100 from other: 1100. Muting only the first
// leaves 500 + 100 = 600.
TEST(AudioMixerTest, ClipVolumeByClipAndById) {
  lang::Ptr<audio::AudioClip> clip = clip16({1000, 1000, 1000, 1000});
  lang::Ptr<audio::AudioClip> other = clip16({100, 100, 100, 100});
  audio::AudioMixer mixer;
  mixer.start();
  const int first = mixer.playClip(clip, 1.0f, false, 0);
  mixer.playClip(clip, 1.0f, false, 0);
  mixer.playClip(other, 1.0f, false, 0);
  mixer.setClipVolume(clip, 0.5f);
  EXPECT_EQ(Samples({1100}), mix16(mixer, 1, 1));
  mixer.setClipVolume(first, 0.0f);
  EXPECT_EQ(Samples({600}), mix16(mixer, 1, 1));
}

// stopClip(clip) ends both looping instances, on tracks 0 and 1, but not other on track 1.
// stopClips then ends that one too.
TEST(AudioMixerTest, StopByClipEndsEveryInstanceOfIt) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(8));
  lang::Ptr<audio::AudioClip> other = clip16({5, 5, 5, 5});
  audio::AudioMixer mixer;
  mixer.start();
  mixer.playClip(clip, 1.0f, true, 0);
  mixer.playClip(clip, 1.0f, true, 1);
  const int otherId = mixer.playClip(other, 1.0f, false, 1);
  mix16(mixer, 1, 1);
  mixer.stopClip(clip);
  EXPECT_FALSE(mixer.isClipPlaying(clip));
  EXPECT_TRUE(mixer.isClipPlaying(otherId));
  EXPECT_EQ(Samples({5}), mix16(mixer, 1, 1));
  mixer.stopClips();
  EXPECT_FALSE(mixer.isClipPlaying(other));
  EXPECT_EQ(Samples({0}), mix16(mixer, 1, 1));
}

// The output shows the broken clip delivering 300 and 301 before failing. Only its instance stops,
// while clip on track 1 goes on.
TEST(AudioMixerTest, FailingClipStopsAloneAndTheMixGoesOn) {
  lang::Ptr<audiotest::FailingClip> broken = new audiotest::FailingClip(300, 4);
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(6, 10));
  audio::AudioMixer mixer;
  mixer.start();
  const int brokenId = mixer.playClip(broken, 1.0f, true, 0);
  const int id = mixer.playClip(clip, 1.0f, false, 1);
  // The broken clip's first two samples, then its stream fails while looping.
  EXPECT_EQ(Samples({310, 311, 12}), mix16(mixer, 1, 3));
  EXPECT_FALSE(mixer.isClipPlaying(brokenId));
  EXPECT_TRUE(mixer.isClipPlaying(id));
  EXPECT_EQ(Samples({13, 14, 15}), mix16(mixer, 1, 3));
  // The failed clip is not read again after its instance stopped, and the mixer holds no reference
  // to it.
  const int readsAfterFailure = broken->reads();
  mix16(mixer, 1, 3);
  EXPECT_EQ(readsAfterFailure, broken->reads());
  EXPECT_EQ(1, broken->referenceCount());
}

// A 2-sample mix, then a larger one of 4998 samples, which must continue the ramp at -2498 without
// losing a sample.
TEST(AudioMixerTest, MixGrowsItsBuffersForLargerRequests) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(5000, -2500));
  audio::AudioMixer mixer;
  mixer.start();
  mixer.playClip(clip, 1.0f, false, 0);
  EXPECT_EQ(ramp(2, -2500), mix16(mixer, 1, 2));
  EXPECT_EQ(ramp(4998, -2498), mix16(mixer, 1, 4998));
}

// fetchData counts bytes: 16 bytes are 8 samples, so the looping instance wraps after 5 and goes
// on 1, 2, 3, reading through the AudioBuffer built with size 4.
TEST(AudioMixerTest, InstanceReadsThroughItsPrefetchBuffer) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(5));
  audio::AudioClipInstance instance;
  instance.clip = clip;
  instance.cursor = new audio::AudioClipCursor;
  instance.buffer = new audio::AudioBuffer(nullptr, clip, 4, instance.cursor);
  instance.loop = true;
  int16_t samples[8] = {};
  EXPECT_EQ(16, instance.fetchData(samples, 16));
  EXPECT_EQ(Samples({1, 2, 3, 4, 5, 1, 2, 3}), Samples(samples, samples + 8));
  // Without looping, only samples 4 and 5 remain, 4 bytes. ended is set only by the following
  // fetch that returns 0.
  instance.loop = false;
  EXPECT_EQ(4, instance.fetchData(samples, 16));
  EXPECT_FALSE(instance.ended);
  EXPECT_EQ(0, instance.fetchData(samples, 16));
  EXPECT_TRUE(instance.ended);
}

// No prefetch buffer here. A 0-byte fetch returns 0 but is not taken as the clip's end: the
// looping instance then delivers 3, 1, continuing after 1, 2, where a rewind would give 1, 2
// again.
TEST(AudioMixerTest, ZeroByteFetchDoesNotRewind) {
  lang::Ptr<audio::AudioClip> clip = clip16(ramp(3));
  audio::AudioClipInstance instance;
  instance.clip = clip;
  instance.cursor = new audio::AudioClipCursor;
  instance.loop = true;
  int16_t samples[2] = {};
  EXPECT_EQ(4, instance.fetchData(samples, 4));
  EXPECT_EQ(0, instance.fetchData(samples, 0));
  EXPECT_EQ(4, instance.fetchData(samples, 4));
  EXPECT_EQ(Samples({3, 1}), Samples(samples, samples + 2));
}

}  // namespace
