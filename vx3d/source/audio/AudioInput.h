#pragma once

// The recording interface. This platform has no recording device: recordings are
// silent, of the length asked for, and reach the listeners when they are stopped.
// Game thread only.

#include "audio/AudioConfiguration.h"
#include "audio/AudioInputListener.h"
#include "lang/Object.h"

namespace audio {

class AudioInputImpl;

class AudioInput : public lang::Object {
 public:
  // Throws lang::Exception for a configuration that AudioConfiguration::validate refuses.
  explicit AudioInput(const AudioConfiguration& config);
  ~AudioInput() override;

  // Always succeeds and starts nothing.
  bool startInput();
  void stopInput();
  // Always false here.
  bool isStarted() const;

  // Starts a silent recording of the given length and returns its handle.
  int recordClip(float seconds);
  // Hands the recording to every listener, in the order they were added, and drops it.
  // An unknown handle does nothing.
  void stopRecord(int handle);

  // Listeners are not owned; one listed twice is listed once.
  void addListener(AudioInputListener* listener);
  // Null removes every listener.
  void removeListener(AudioInputListener* listener);

 private:
  lang::Ptr<AudioInputImpl> m_impl;
};

}  // namespace audio
