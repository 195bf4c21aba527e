#pragma once

// The sound output of the engine: a mixer whose mix is played through the platform's
// audio device, refilled by a feeder thread of its own. The resource manager creates
// it from a script-given configuration, starts and stops it and plays clips through it.
// Game thread only; the feeder thread is internal.

#include "audio/AudioClip.h"
#include "audio/AudioConfiguration.h"
#include "lang/Object.h"

namespace audio {

class AudioOutputImpl;

class AudioOutput : public lang::Object {
 public:
  // Throws lang::Exception for a configuration that AudioConfiguration::validate
  // refuses. Without an audio device the output is made all the same and stays silent:
  // it starts and stops, and refuses plays as while stopped.
  explicit AudioOutput(const AudioConfiguration& config);
  ~AudioOutput() override;

  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Starts playing the mix; does nothing when already started. Returns true.
  bool startOutput();
  // Stops the feeder thread and the device's playback; playing clips keep their places
  // for the next start. Does nothing when not started.
  void stopOutput();
  bool isStarted() const;

  // Applied at once when started, and at every start; not clamped. -1 (the value of a
  // new output) means the device's maximum gain, which the first start stores here.
  void setMasterVolume(float volume);
  float getMasterVolume() const;

  // The mixer's operations (see AudioMixer).
  int playClip(AudioClip* clip, float volume, bool loop, int track);
  void resumeClip(int id);
  void pauseClip(AudioClip* clip);
  void pauseClip(int id);
  void stopClip(AudioClip* clip);
  void stopClip(int id);
  bool isClipPlaying(AudioClip* clip);
  bool isClipPlaying(int id);
  void resumeClips();
  void pauseClips();
  void stopClips();
  void setTrackVolume(float volume, int track);
  float getTrackVolume(int track) const;
  void setClipCountLimit(int track, int limit);
  void setClipVolume(AudioClip* clip, float volume);
  void setClipVolume(int id, float volume);
  int getPlayingClipCount(int track);

 private:
  lang::Ptr<AudioOutputImpl> m_impl;
};

}  // namespace audio
