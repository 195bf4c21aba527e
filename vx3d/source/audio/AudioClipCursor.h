#pragma once

// The read position of one playing instance of a clip. Clips keep no playing state, so
// one clip sounds several times at once through several cursors.

#include "lang/Object.h"

namespace audio {

class AudioClipCursor : public lang::Object {
 public:
  AudioClipCursor() : partIndex(0), bytePosition(0) {}

  // Back to the first byte of the first part.
  void rewind() {
    partIndex = 0;
    bytePosition = 0;
  }

  // The part of a composite clip being read; 0 for a plain clip.
  int partIndex;
  // Byte offset into the current part's sample data.
  int bytePosition;
};

}  // namespace audio
