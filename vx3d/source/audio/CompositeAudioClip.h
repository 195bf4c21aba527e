#pragma once

// Clips played back to back as one. The cursor's part index tells which part is being
// read and its byte position counts within that part. All parts share one format.

#include "audio/AudioClip.h"
#include "lang/Array.h"

namespace audio {

class CompositeAudioClip : public AudioClip {
 public:
  CompositeAudioClip(AudioOutput* output, const lang::Array<lang::Ptr<AudioClip> >& parts);

  // Moves on to the next part when one runs dry, so a part boundary never ends a read
  // early.
  int getData(void* buffer, int bytes, AudioClipCursor* cursor) override;

  // The format of the first part; all zero without parts.
  int audioFormat() const override;
  int channels() const override;
  int sampleRate() const override;
  int byteRate() const override;
  int blockAlign() const override;
  int bitsPerSample() const override;
  // The sum of the parts' sizes, or -1 when any part cannot tell.
  int dataSize() const override;

 private:
  const AudioClip* firstPart() const;

  lang::Array<lang::Ptr<AudioClip> > m_parts;
};

}  // namespace audio
