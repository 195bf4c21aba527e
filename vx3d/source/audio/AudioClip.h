#pragma once

// A playable sound: PCM bytes in a fixed format, read at a position that each player
// keeps in its own cursor. Clips are streamed from a file (decoded while playing) or
// made from PCM bytes already in memory. The mixer reads them on the audio feeder
// thread; the resource manager creates and caches them on the game thread.

#include "audio/AudioClipCursor.h"
#include "audio/AudioConfiguration.h"
#include "audio/AudioReader.h"
#include "io/FileFormat.h"
#include "io/InputStream.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace audio {

class AudioOutput;

class AudioClip : public lang::Object {
 public:
  // No stream and no reader: the base of composite clips.
  AudioClip();
  // The output argument names the output the clip is meant for; it is not kept.
  // Streams the file, decoded by the reader its extension selects.
  AudioClip(AudioOutput* output, const lang::String& fileName);
  // Takes a reference on the stream, which must stand at its start.
  AudioClip(AudioOutput* output, io::InputStream* stream, io::FileFormat kind);
  // A copy of bytes of raw PCM in the given format.
  AudioClip(AudioOutput* output, const void* data, int bytes, const AudioConfiguration& config);
  // Releases the reader before the stream it reads.
  ~AudioClip() override;

  // Up to bytes bytes at the cursor, which moves past them; the count delivered, 0 when
  // the clip has no more data at this cursor.
  virtual int getData(void* buffer, int bytes, AudioClipCursor* cursor);

  virtual int audioFormat() const;
  virtual int channels() const;
  virtual int sampleRate() const;
  virtual int byteRate() const;
  virtual int blockAlign() const;
  virtual int bitsPerSample() const;
  // Bytes of sample data; -1 when the reader cannot tell before decoding (MP3).
  virtual int dataSize() const;

 private:
  lang::Ptr<io::InputStream> m_stream;
  lang::Ptr<AudioReader> m_reader;
};

}  // namespace audio
