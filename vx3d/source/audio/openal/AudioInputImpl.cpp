/*
 * Stands in for audio recording. recordClip makes a zero-filled buffer sized by the configuration
 * for the requested seconds and gives it a new handle. stopRecord hands that buffer to every
 * listener and then drops the recording. Listeners are kept without duplicates.
 */
#include "audio/openal/AudioInputImpl.h"

#include <cmath>

#include "lang/OutOfMemoryException.h"

namespace audio {

int AudioInputImpl::m_nextAvailableHandle = 0;

AudioInputImpl::AudioInputImpl(const AudioConfiguration& config)
    : m_config(config), m_started(false) {
  config.validate("AudioInput");
}

int AudioInputImpl::recordClip(float seconds) {
  // Bytes are bytes per sample × seconds × channels × rate. For example, 16-bit stereo at 22050 Hz
  // for 2 seconds gives 2*2*2*22050 = 176400 bytes.
  float bytes = float(m_config.bitsPerSample / 8) * seconds * float(m_config.channels) *
                float(m_config.sampleRate);
  // A negative (or not-a-number) length records nothing; one too long for an int would
  // be undefined to convert.
  if (!(bytes > 0.0f)) {
    bytes = 0.0f;
  }
  // 2^31 is the first value an int cannot hold, so any larger size is reported as out of memory.
  if (bytes >= 2147483648.0f) {
    lang::throw_OutOfMemoryException();
  }
  lang::Ptr<RecordInfo> record = new RecordInfo();
  record->data.resize(int(bytes), 0);
  record->handle = m_nextAvailableHandle++;
  m_records.add(record);
  return record->handle;
}

void AudioInputImpl::stopRecord(int handle) {
  // An unknown handle matches nothing, and the method returns without calling any listener.
  for (int i = 0; i < m_records.size(); ++i) {
    if (m_records[i]->handle == handle) {
      // Copies: a listener may add or remove listeners or recordings while it is called.
      const lang::Ptr<RecordInfo> record = m_records[i];
      const lang::Array<AudioInputListener*> listeners(m_listeners);
      for (AudioInputListener* listener : listeners) {
        listener->recordingFinished(record->data.data(), record->data.size(), m_config, handle);
      }
      // The recording is looked up again because a listener may already have removed it or shifted
      // its index.
      const int index = m_records.indexOf(record);
      if (index >= 0) {
        m_records.remove(index);
      }
      return;
    }
  }
}

void AudioInputImpl::addListener(AudioInputListener* listener) {
  // A listener added twice is kept once, so it is called once per finished recording.
  if (m_listeners.indexOf(listener) < 0) {
    m_listeners.add(listener);
  }
}

void AudioInputImpl::removeListener(AudioInputListener* listener) {
  // A null listener removes every listener.
  if (!listener) {
    m_listeners.clear();
    return;
  }
  const int index = m_listeners.indexOf(listener);
  if (index >= 0) {
    m_listeners.remove(index);
  }
}

}  // namespace audio
