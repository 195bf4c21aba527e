#pragma once

// A ring buffer that prefetches one playing instance's bytes from its clip, so that the
// mixer reads memory instead of decoding. A pump thread, when one is given, fills it in
// the background; the reader fills it itself whenever data is short.

#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"

namespace audio {

class AudioBufferPump;

class AudioBuffer : public lang::Object {
 public:
  // The pump (may be null), the clip and the cursor are not owned and must outlive the
  // buffer. Registers with the pump when one is given.
  AudioBuffer(AudioBufferPump* pump, AudioClip* clip, int capacity, AudioClipCursor* cursor);
  // Unregisters from the pump.
  ~AudioBuffer() override;

  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;

  // Reads from the clip into the free space until the space is full or the clip has no
  // more data at the cursor, which sets the end flag.
  void fillBuffer();

  // Up to bytes buffered bytes (at most the capacity); fills first while data is short
  // and the clip has more.
  int get(void* destination, int bytes);

  // Up to bytes bytes, in pieces of at most the capacity; stops at the clip's end, then
  // clears the end flag so that reading resumes once the cursor has data again.
  int getData(void* destination, int bytes);

  int capacity() const { return m_capacity; }
  // Bytes waiting to be read; the pump may change it at any time.
  int buffered() const;

 private:
  AudioBufferPump* m_pump;
  int m_capacity;
  int m_filled;
  lang::Array<char> m_storage;
  int m_readPosition;
  int m_writePosition;
  bool m_endReached;
  AudioClipCursor* m_cursor;
  AudioClip* m_clip;
  mutable lang::Mutex m_mutex;
};

}  // namespace audio
