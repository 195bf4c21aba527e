// The recording stub: configuration checks, silent recordings and their listeners.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/AudioInput.h"
#include "audio/openal/AudioInputImpl.h"
#include "support/Failures.h"

namespace {

audio::AudioConfiguration config(int channels, int bits, int rate) {
  audio::AudioConfiguration c;
  c.channels = channels;
  c.bitsPerSample = bits;
  c.sampleRate = rate;
  return c;
}

// One recordingFinished call as a Recorder saw it: allZero tells whether every delivered byte was
// 0, and listener tells which Recorder received the call.
struct Finished {
  int bytes;
  bool allZero;
  int handle;
  int channels;
  const void* listener;
};

class Recorder : public audio::AudioInputListener {
 public:
  explicit Recorder(std::vector<Finished>* log) : m_log(log) {}
  // Any live-input callback fails the test; these tests expect only finished recordings.
  void audioReceived(const void*, int, const audio::AudioConfiguration&) override {
    ADD_FAILURE() << "no live input on this platform";
  }
  void recordingFinished(const void* data, int bytes, const audio::AudioConfiguration& c,
                         int handle) override {
    const char* p = static_cast<const char*>(data);
    // Compares the delivered bytes with as many zero bytes, so allZero is true only for a silent
    // recording.
    m_log->push_back({bytes, std::string(p, size_t(bytes)) == std::string(size_t(bytes), '\0'),
                      handle, c.channels, this});
  }

 private:
  std::vector<Finished>* m_log;
};

// The first case is wrong in channels, bits and rate and still expects the channel message, so
// channels are checked first; the 24-bit case has a bad rate too and expects the bits message, so
// bits come before the rate.
TEST(AudioInputTest, RefusesUnsupportedConfigurationsInOrder) {
  const vxtest::FailureCase cases[] = {
      {"3 channels, everything wrong", [] { audio::AudioInput in(config(3, 24, 44000)); },
       "Exception", "Unsupported count of channels while creating AudioInput"},
      {"0 channels", [] { audio::AudioInput in(config(0, 16, 44100)); }, "Exception",
       "Unsupported count of channels while creating AudioInput"},
      {"24 bits", [] { audio::AudioInput in(config(2, 24, 44000)); }, "Exception",
       "Unsupported bits per sample while creating AudioInput"},
      {"12 bits", [] { audio::AudioInput in(config(1, 12, 44100)); }, "Exception",
       "Unsupported bits per sample while creating AudioInput"},
      {"44000 Hz", [] { audio::AudioInput in(config(2, 16, 44000)); }, "Exception",
       "Unsupported samples per second while creating AudioInput"},
      {"7999 Hz", [] { audio::AudioInput in(config(1, 8, 7999)); }, "Exception",
       "Unsupported samples per second while creating AudioInput"},
      {"96001 Hz", [] { audio::AudioInput in(config(1, 8, 96001)); }, "Exception",
       "Unsupported samples per second while creating AudioInput"},
  };
  vxtest::expectFailures(cases);
  // Every combination of the listed rates with 1 or 2 channels and 8 or 16 bits is accepted.
  for (int rate :
       {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000}) {
    for (int channels : {1, 2}) {
      for (int bits : {8, 16}) {
        EXPECT_NO_THROW(audio::AudioInput in(config(channels, bits, rate)));
      }
    }
  }
}

TEST(AudioInputTest, RecordingsAreSilentAndNumberedInTurn) {
  // Handles come from a static counter shared by every AudioInput; resetting it makes the first
  // recording get handle 0 whatever earlier tests did.
  audio::AudioInputImpl::m_nextAvailableHandle = 0;
  audio::AudioInput input(config(2, 16, 44100));
  EXPECT_TRUE(input.startInput());
  // startInput reports success, yet the input never counts as started.
  EXPECT_FALSE(input.isStarted());
  input.stopInput();
  std::vector<Finished> log;
  Recorder first(&log);
  Recorder second(&log);
  input.addListener(&first);
  input.addListener(&second);
  // first is added twice, yet recording 0 reaches only two listeners, so the repeated registration
  // brings no second call.
  input.addListener(&first);

  // Handles are handed out in turn: 0, then 1.
  EXPECT_EQ(0, input.recordClip(0.5f));
  EXPECT_EQ(1, input.recordClip(0.001f));
  // Stopping a recording delivers its data to the listeners in the order they were added.
  input.stopRecord(0);
  ASSERT_EQ(2u, log.size());
  // 0.5 s * 44100 samples * 2 channels * 2 bytes = 88200 bytes.
  EXPECT_EQ(88200, log[0].bytes);
  EXPECT_TRUE(log[0].allZero);
  EXPECT_EQ(0, log[0].handle);
  EXPECT_EQ(2, log[0].channels);
  EXPECT_EQ(&first, log[0].listener);
  EXPECT_EQ(&second, log[1].listener);

  // A recording is handed over once; unknown handles do nothing.
  input.stopRecord(0);
  input.stopRecord(7);
  input.stopRecord(-1);
  EXPECT_EQ(2u, log.size());

  // With first removed, recording 1 reaches only second.
  input.removeListener(&first);
  input.stopRecord(1);
  ASSERT_EQ(3u, log.size());
  // 0.001 s of 16-bit stereo at 44100 Hz, computed in single precision and truncated.
  EXPECT_EQ(int(2.0f * 0.001f * 2.0f * 44100.0f), log[2].bytes);
  EXPECT_EQ(&second, log[2].listener);

  // After removeListener with null, recording 2 reaches no listener, so the log stays at three
  // entries.
  input.removeListener(nullptr);
  EXPECT_EQ(2, input.recordClip(0.1f));
  input.stopRecord(2);
  EXPECT_EQ(3u, log.size());
}

TEST(AudioInputTest, NegativeLengthsRecordNothing) {
  audio::AudioInputImpl::m_nextAvailableHandle = 0;
  audio::AudioInput input(config(1, 8, 8000));
  std::vector<Finished> log;
  Recorder listener(&log);
  input.addListener(&listener);
  // Lengths of -1 s and 0 s each still give a handle and deliver a recording of 0 bytes.
  input.stopRecord(input.recordClip(-1.0f));
  input.stopRecord(input.recordClip(0.0f));
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ(0, log[0].bytes);
  EXPECT_EQ(0, log[1].bytes);
}

}  // namespace
