/*
 * Plays a list of clips as one stream. Each read goes to the part the cursor names, and the cursor
 * steps into the next part at byte 0 whenever a part delivers nothing. Format queries go to the
 * first part, and the size sums the parts.
 */
#include "audio/CompositeAudioClip.h"

namespace audio {

CompositeAudioClip::CompositeAudioClip(AudioOutput*,
                                       const lang::Array<lang::Ptr<AudioClip> >& parts)
    : m_parts(parts) {}

int CompositeAudioClip::getData(void* buffer, int bytes, AudioClipCursor* cursor) {
  char* out = static_cast<char*>(buffer);
  int delivered = 0;
  // A part index outside the list, which is always the case with no parts, delivers 0 bytes.
  while (delivered < bytes && cursor->partIndex >= 0 && cursor->partIndex < m_parts.size()) {
    const int got = m_parts[cursor->partIndex]->getData(out + delivered, bytes - delivered, cursor);
    if (got > 0) {
      delivered += got;
    } else if (cursor->partIndex + 1 < m_parts.size()) {
      ++cursor->partIndex;
      cursor->bytePosition = 0;
    } else {
      // The last part ran dry, so the read ends with fewer bytes than asked.
      break;
    }
  }
  return delivered;
}

const AudioClip* CompositeAudioClip::firstPart() const {
  return m_parts.size() > 0 ? m_parts[0].ptr() : nullptr;
}

int CompositeAudioClip::audioFormat() const {
  return firstPart() ? firstPart()->audioFormat() : 0;
}
int CompositeAudioClip::channels() const {
  return firstPart() ? firstPart()->channels() : 0;
}
int CompositeAudioClip::sampleRate() const {
  return firstPart() ? firstPart()->sampleRate() : 0;
}
int CompositeAudioClip::byteRate() const {
  return firstPart() ? firstPart()->byteRate() : 0;
}
int CompositeAudioClip::blockAlign() const {
  return firstPart() ? firstPart()->blockAlign() : 0;
}
int CompositeAudioClip::bitsPerSample() const {
  return firstPart() ? firstPart()->bitsPerSample() : 0;
}

int CompositeAudioClip::dataSize() const {
  int total = 0;
  for (const lang::Ptr<AudioClip>& part : m_parts) {
    const int size = part->dataSize();
    // A single part of unknown size makes the total unknown, so -1 is returned at once without
    // looking at the other parts.
    if (size < 0) {
      return -1;
    }
    total += size;
  }
  return total;
}

}  // namespace audio
