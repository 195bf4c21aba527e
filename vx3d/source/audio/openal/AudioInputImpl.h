#pragma once

// The recording stub behind audio::AudioInput on platforms without a recording device:
// it keeps the listeners and the silent recordings in progress.

#include "audio/AudioConfiguration.h"
#include "audio/AudioInputListener.h"
#include "audio/openal/RecordInfo.h"
#include "lang/Array.h"
#include "lang/Object.h"

namespace audio {

class AudioInputImpl : public lang::Object {
 public:
  // The next recording handle, shared by all inputs of the process; 0 at start.
  static int m_nextAvailableHandle;

  // Throws lang::Exception for an unsupported configuration.
  explicit AudioInputImpl(const AudioConfiguration& config);

  bool isStarted() const { return m_started; }
  int recordClip(float seconds);
  void stopRecord(int handle);
  void addListener(AudioInputListener* listener);
  void removeListener(AudioInputListener* listener);

 private:
  AudioConfiguration m_config;
  lang::Array<AudioInputListener*> m_listeners;
  lang::Array<lang::Ptr<RecordInfo> > m_records;
  bool m_started;
};

}  // namespace audio
