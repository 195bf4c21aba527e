#pragma once

// The software mixer inside the audio output. The game thread starts, pauses, stops and
// adjusts playing clips; the audio feeder thread mixes one output buffer at a time.
// Eight tracks (0 to 7) each carry a volume and a limit on the clips sounding at once.
// Mixing is fixed-point integer arithmetic without resampling: clips must already have
// the output's rate and sample width, and mono clips are spread over stereo outputs.
//
// Threads: new plays go to a queue under the mutex, and only the feeder thread's flush
// changes the length of the active list (under the same mutex); the mix then walks that
// list without the mutex. Flags, volumes, limits and the running state are atomic, so a
// change made on the game thread is heard at the latest in the next mixed buffer.

#include <atomic>
#include <cstdint>

#include "audio/AudioClip.h"
#include "audio/AudioClipInstance.h"
#include "audio/AudioConfiguration.h"
#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"

namespace audio {

class AudioMixer : public lang::Object {
 public:
  static const int TRACK_COUNT = 8;

  // Stopped, every track at volume 1 and without a limit.
  AudioMixer();
  ~AudioMixer() override;

  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Plays are accepted only while running; stopping keeps the instances, which resume
  // mixing after the next start.
  void start();
  void stop();

  // Queues a new instance and returns its id (0, 1, 2 ... over accepted plays), or -1
  // while stopped or when the track already holds its limit of clips.
  int playClip(AudioClip* clip, float volume, bool loop, int track);
  // Instances on the track, queued or active, that have not ended (paused ones count).
  int getPlayingClipCount(int track);

  // By clip: every instance of that clip; by id: the instance with that id.
  void pauseClip(AudioClip* clip);
  void pauseClip(int id);
  void resumeClip(int id);
  void stopClip(AudioClip* clip);
  void stopClip(int id);
  bool isClipPlaying(AudioClip* clip);
  bool isClipPlaying(int id);
  void setClipVolume(AudioClip* clip, float volume);
  void setClipVolume(int id, float volume);
  void pauseClips();
  void resumeClips();
  void stopClips();

  // Track volumes are clamped to 0..1. A limit of -1 (any negative value) means none,
  // 0 refuses every play on the track. Tracks outside 0..7 throw lang::Exception.
  void setTrackVolume(float volume, int track);
  float getTrackVolume(int track) const;
  void setClipCountLimit(int track, int limit);

  // Mix one buffer of bytes of 16-bit or 8-bit output (feeder thread). A clip that
  // fails while it is read is stopped; the others go on sounding.
  void mixUnlimited16(const AudioConfiguration& output, void* buffer, int bytes);
  void mixUnlimited8(const AudioConfiguration& output, void* buffer, int bytes);

  // Moves queued instances into play and drops ended ones (called by the mixes).
  void flushQueueAndRemoveEndedClips();

 private:
  template <class Visit>
  void visitInstances(Visit visit);
  static void checkTrack(int track);
  void prepare(int bytes, int accumulated);

  lang::Mutex m_mutex;
  std::atomic<float> m_trackVolume[TRACK_COUNT];
  std::atomic<int> m_clipCountLimit[TRACK_COUNT];
  lang::Array<unsigned char> m_fetchBuffer;
  // 64-bit sums, so that no volume, however loud, can wrap a sample into noise.
  lang::Array<int64_t> m_accumulator;
  lang::Array<AudioClipInstance> m_active;
  lang::Array<AudioClipInstance> m_queue;
  int m_nextId;
  std::atomic<bool> m_running;
};

}  // namespace audio
