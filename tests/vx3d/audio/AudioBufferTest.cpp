// Prefetch buffers between a clip and its player, filled by the reader or by the pump
// thread.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioBuffer.h"
#include "audio/AudioBufferPump.h"
#include "audio/AudioClip.h"
#include "support/ByteBuilder.h"
#include "support/Failures.h"

namespace {

lang::Ptr<audio::AudioClip> rawClip(const std::string& bytes) {
  audio::AudioConfiguration config;
  config.channels = 1;
  config.bitsPerSample = 8;
  config.sampleRate = 8000;
  return new audio::AudioClip(nullptr, bytes.data(), int(bytes.size()), config);
}

// Reads through getData in requests of step bytes until a request delivers nothing;
// the counts of every request go to counts.
std::string drain(audio::AudioBuffer& buffer, int step, std::vector<int>* counts = nullptr) {
  std::vector<char> out(static_cast<size_t>(step));
  std::string all;
  for (;;) {
    const int got = buffer.getData(out.data(), step);
    if (counts) {
      counts->push_back(got);
    }
    if (got == 0) {
      return all;
    }
    all.append(out.data(), size_t(got));
  }
}

TEST(AudioBufferTest, DeliversTheClipInRequestsOfTheCapacity) {
  const std::string bytes = vxtest::countingBytes(3000);
  lang::Ptr<audio::AudioClip> clip = rawClip(bytes);
  audio::AudioClipCursor cursor;
  audio::AudioBuffer buffer(nullptr, clip, 1024, &cursor);
  std::vector<int> counts;
  EXPECT_EQ(bytes, drain(buffer, 1024, &counts));
  EXPECT_EQ((std::vector<int>{1024, 1024, 952, 0}), counts);
}

// Reads smaller than the capacity and not dividing it make both positions wrap.
TEST(AudioBufferTest, RingWrapsAroundTheStorage) {
  const std::string bytes = vxtest::countingBytes(1000);
  lang::Ptr<audio::AudioClip> clip = rawClip(bytes);
  for (int step : {1, 30, 99, 100}) {
    SCOPED_TRACE(step);
    audio::AudioClipCursor cursor;
    audio::AudioBuffer buffer(nullptr, clip, 100, &cursor);
    EXPECT_EQ(bytes, drain(buffer, step));
  }
}

// A request above the capacity can never be filled at once; it is served in pieces
// instead of waiting for ever.
TEST(AudioBufferTest, RequestsLargerThanTheCapacityEnd) {
  const std::string bytes = vxtest::countingBytes(3000);
  lang::Ptr<audio::AudioClip> clip = rawClip(bytes);
  audio::AudioClipCursor cursor;
  audio::AudioBuffer buffer(nullptr, clip, 1024, &cursor);
  std::vector<char> out(5000);
  EXPECT_EQ(1024, buffer.get(out.data(), 1025));
  EXPECT_EQ(bytes.substr(0, 1024), std::string(out.data(), 1024));
  EXPECT_EQ(1976, buffer.getData(out.data(), 5000));
  EXPECT_EQ(bytes.substr(1024), std::string(out.data(), 1976));
  EXPECT_EQ(0, buffer.get(out.data(), 5000));
  EXPECT_EQ(0, buffer.get(out.data(), 0));
}

TEST(AudioBufferTest, ReadingResumesAfterTheCursorIsRewound) {
  const std::string bytes = vxtest::countingBytes(300);
  lang::Ptr<audio::AudioClip> clip = rawClip(bytes);
  audio::AudioClipCursor cursor;
  audio::AudioBuffer buffer(nullptr, clip, 128, &cursor);
  EXPECT_EQ(bytes, drain(buffer, 128));
  cursor.rewind();
  EXPECT_EQ(bytes, drain(buffer, 64));
}

TEST(AudioBufferTest, CapacityMustBePositive) {
  lang::Ptr<audio::AudioClip> clip = rawClip("abc");
  audio::AudioClipCursor cursor;
  const vxtest::FailureCase cases[] = {
      {"zero", [&] { audio::AudioBuffer buffer(nullptr, clip, 0, &cursor); }, "Exception",
       "Invalid audio buffer capacity 0"},
      {"negative", [&] { audio::AudioBuffer buffer(nullptr, clip, -1, &cursor); }, "Exception",
       "Invalid audio buffer capacity -1"},
  };
  vxtest::expectFailures(cases);
  audio::AudioBuffer smallest(nullptr, clip, 1, &cursor);
  EXPECT_EQ("abc", drain(smallest, 2));
}

bool waitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(AudioBufferTest, PumpFillsRegisteredBuffersInTheBackground) {
  const std::string bytes = vxtest::countingBytes(5000);
  lang::Ptr<audio::AudioClip> clip = rawClip(bytes);
  lang::Ptr<audio::AudioBufferPump> pump = new audio::AudioBufferPump();
  audio::AudioClipCursor first;
  audio::AudioClipCursor second;
  audio::AudioBuffer a(pump, clip, 1000, &first);
  audio::AudioBuffer b(pump, clip, 700, &second);
  pump->start();
  pump->start();
  EXPECT_TRUE(pump->isRunning());
  // Both fill up without a read: the pump filled them.
  EXPECT_TRUE(waitFor([&] { return a.buffered() == 1000 && b.buffered() == 700; }));
  EXPECT_EQ(bytes, drain(a, 512));
  EXPECT_EQ(bytes, drain(b, 333));
  pump->stop();
  pump->stop();
  EXPECT_FALSE(pump->isRunning());
}

// A buffer that goes while the pump runs leaves the pump's list first.
TEST(AudioBufferTest, BufferDestroyedWhilePumpRuns) {
  const std::string bytes = vxtest::countingBytes(100000);
  lang::Ptr<audio::AudioClip> clip = rawClip(bytes);
  audio::AudioBufferPump pump;
  pump.start();
  for (int i = 0; i < 20; ++i) {
    audio::AudioClipCursor cursor;
    audio::AudioBuffer buffer(&pump, clip, 256, &cursor);
    std::vector<char> out(100);
    EXPECT_EQ(100, buffer.getData(out.data(), 100));
    EXPECT_EQ(bytes.substr(0, 100), std::string(out.data(), 100));
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  pump.stop();
  // Started again after a stop, it runs again.
  pump.start();
  EXPECT_TRUE(pump.isRunning());
}

}  // namespace
