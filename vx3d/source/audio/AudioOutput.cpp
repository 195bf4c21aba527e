/*
 * Game-thread face of the sound output. The constructor builds an AudioOutputImpl from the
 * configuration, and device start, stop and master volume go to that impl. Every clip and track
 * call goes straight to the mixer the impl returns, so the mixer's queueing, locking, track checks
 * and -1 refusals pass through unchanged.
 */
#include "audio/AudioOutput.h"

#include "audio/openal/AudioOutputImpl.h"

namespace audio {

AudioOutput::AudioOutput(const AudioConfiguration& config) : m_impl(new AudioOutputImpl(config)) {}

AudioOutput::~AudioOutput() = default;

bool AudioOutput::startOutput() {
  // The impl's start is not inspected; true comes back whatever it did.
  m_impl->startOutput();
  return true;
}

void AudioOutput::stopOutput() {
  m_impl->stopOutput();
}

bool AudioOutput::isStarted() const {
  return m_impl->isStarted();
}

void AudioOutput::setMasterVolume(float volume) {
  m_impl->setMasterVolume(volume);
}

float AudioOutput::getMasterVolume() const {
  return m_impl->masterVolume();
}

int AudioOutput::playClip(AudioClip* clip, float volume, bool loop, int track) {
  // The mixer's id or its -1 refusal is returned as it is.
  return m_impl->mixer().playClip(clip, volume, loop, track);
}

void AudioOutput::resumeClip(int id) {
  m_impl->mixer().resumeClip(id);
}

void AudioOutput::pauseClip(AudioClip* clip) {
  m_impl->mixer().pauseClip(clip);
}

void AudioOutput::pauseClip(int id) {
  m_impl->mixer().pauseClip(id);
}

void AudioOutput::stopClip(AudioClip* clip) {
  m_impl->mixer().stopClip(clip);
}

void AudioOutput::stopClip(int id) {
  m_impl->mixer().stopClip(id);
}

bool AudioOutput::isClipPlaying(AudioClip* clip) {
  return m_impl->mixer().isClipPlaying(clip);
}

bool AudioOutput::isClipPlaying(int id) {
  return m_impl->mixer().isClipPlaying(id);
}

void AudioOutput::resumeClips() {
  m_impl->mixer().resumeClips();
}

void AudioOutput::pauseClips() {
  m_impl->mixer().pauseClips();
}

void AudioOutput::stopClips() {
  m_impl->mixer().stopClips();
}

void AudioOutput::setTrackVolume(float volume, int track) {
  m_impl->mixer().setTrackVolume(volume, track);
}

float AudioOutput::getTrackVolume(int track) const {
  return m_impl->mixer().getTrackVolume(track);
}

void AudioOutput::setClipCountLimit(int track, int limit) {
  m_impl->mixer().setClipCountLimit(track, limit);
}

void AudioOutput::setClipVolume(AudioClip* clip, float volume) {
  m_impl->mixer().setClipVolume(clip, volume);
}

void AudioOutput::setClipVolume(int id, float volume) {
  m_impl->mixer().setClipVolume(id, volume);
}

int AudioOutput::getPlayingClipCount(int track) {
  return m_impl->mixer().getPlayingClipCount(track);
}

}  // namespace audio
