#pragma once

// One playing instance of a clip inside the mixer: its own cursor into the clip, its
// volume, track and flags. The game thread changes the flags and the volume while the
// audio feeder thread mixes, so those are atomic; the rest is set when the instance is
// made and changed only by the feeder thread.

#include <atomic>

#include "audio/AudioBuffer.h"
#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "lang/Object.h"

namespace audio {

class AudioClipInstance {
 public:
  // No clip, cursor or buffer; volume 0, id and track -1, all flags clear.
  AudioClipInstance();
  // A copy shares the clip, cursor and buffer and takes the flags as they stand.
  AudioClipInstance(const AudioClipInstance& other);
  AudioClipInstance& operator=(const AudioClipInstance& other);
  // Members go in reverse order: the buffer, which reads through the cursor and the
  // clip, is released before them.
  ~AudioClipInstance() = default;

  // Reads the instance's next bytes from its buffer, or from its clip when it has none.
  // At the clip's end a looping instance rewinds and goes on filling the request; any
  // other instance is marked ended. A clip that throws while it is read ends its
  // instance. Returns the count delivered.
  int fetchData(void* buffer, int bytes);

  lang::Ptr<AudioClip> clip;
  lang::Ptr<AudioClipCursor> cursor;
  lang::Ptr<AudioBuffer> buffer;
  // Linear factor, not clamped.
  std::atomic<float> volume;
  int id;
  int track;
  bool loop;
  std::atomic<bool> paused;
  std::atomic<bool> ended;

 private:
  // One read from the buffer or the clip; a failure ends the instance and gives -1.
  int read(char* out, int bytes);
};

}  // namespace audio
