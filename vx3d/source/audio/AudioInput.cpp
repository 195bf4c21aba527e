/*
 * Thin recording front: the constructor builds an AudioInputImpl from the configuration, and every
 * call except startInput and stopInput forwards to it, so handles, recordings and the listener
 * list all live there; those two never reach the impl.
 */
#include "audio/AudioInput.h"

#include "audio/openal/AudioInputImpl.h"

namespace audio {

AudioInput::AudioInput(const AudioConfiguration& config) : m_impl(new AudioInputImpl(config)) {}

AudioInput::~AudioInput() {}

bool AudioInput::startInput() {
  return true;
}

void AudioInput::stopInput() {}

bool AudioInput::isStarted() const {
  return m_impl->isStarted();
}

int AudioInput::recordClip(float seconds) {
  return m_impl->recordClip(seconds);
}

void AudioInput::stopRecord(int handle) {
  m_impl->stopRecord(handle);
}

void AudioInput::addListener(AudioInputListener* listener) {
  m_impl->addListener(listener);
}

void AudioInput::removeListener(AudioInputListener* listener) {
  m_impl->removeListener(listener);
}

}  // namespace audio
