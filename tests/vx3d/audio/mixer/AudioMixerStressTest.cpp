// The game thread plays, pauses, stops and adjusts clips while the feeder thread mixes.
// Run under ThreadSanitizer by scripts/tsan.sh; under the other builds it checks that the
// two threads leave the mixer consistent.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "audio/AudioMixer.h"
#include "vx3d/audio/mixer/MixerTestSupport.h"

namespace {

TEST(AudioMixerStressTest, PlayAndStopWhileAnotherThreadMixes) {
  std::vector<lang::Ptr<audio::AudioClip>> clips;
  for (int i = 0; i < 4; ++i) {
    clips.push_back(audiotest::clip16(audiotest::ramp(500 + 100 * i, i * 10), 1 + i % 2));
  }
  audio::AudioMixer mixer;
  mixer.start();
  mixer.setClipCountLimit(3, 4);

  std::atomic<bool> done(false);
  std::atomic<int> mixes(0);
  std::thread feeder([&] {
    std::vector<uint8_t> out(1024);
    const audio::AudioConfiguration stereo = audiotest::config(2, 16);
    while (!done) {
      mixer.mixUnlimited16(stereo, out.data(), int(out.size()));
      ++mixes;
    }
  });

  const int rounds = 3000;
  for (int round = 0; round < rounds; ++round) {
    audio::AudioClip* clip = clips[size_t(round % 4)];
    const int track = round % audio::AudioMixer::TRACK_COUNT;
    const int id = mixer.playClip(clip, 0.5f, round % 3 == 0, track);
    mixer.setClipVolume(id, 0.25f);
    mixer.setTrackVolume(float(round % 5) / 4.0f, track);
    if (round % 4 == 1) {
      mixer.pauseClip(id);
    }
    if (round % 4 == 2) {
      mixer.resumeClips();
    }
    if (round % 5 == 0) {
      mixer.stopClip(id);
    }
    if (round % 7 == 0) {
      mixer.stopClip(clip);
    }
    if (round % 97 == 0) {
      mixer.stopClips();
    }
    EXPECT_LE(mixer.getPlayingClipCount(3), 4);
    mixer.isClipPlaying(clip);
  }
  mixer.stopClips();
  // Two more mixes after the last stop drop every instance.
  const int seen = mixes;
  while (mixes < seen + 2) {
    std::this_thread::yield();
  }
  done = true;
  feeder.join();

  for (int track = 0; track < audio::AudioMixer::TRACK_COUNT; ++track) {
    EXPECT_EQ(0, mixer.getPlayingClipCount(track));
  }
  for (const lang::Ptr<audio::AudioClip>& clip : clips) {
    EXPECT_EQ(1, clip->referenceCount());
  }
  EXPECT_GT(mixes.load(), 2);
}

}  // namespace
