#include "audio/AudioClipInstance.h"

namespace audio {

AudioClipInstance::AudioClipInstance()
    : volume(0.0f), id(-1), track(-1), loop(false), paused(false), ended(false) {}

AudioClipInstance::AudioClipInstance(const AudioClipInstance& other) : AudioClipInstance() {
  *this = other;
}

AudioClipInstance& AudioClipInstance::operator=(const AudioClipInstance& other) {
  clip = other.clip;
  cursor = other.cursor;
  buffer = other.buffer;
  volume = other.volume.load();
  id = other.id;
  track = other.track;
  loop = other.loop;
  paused = other.paused.load();
  ended = other.ended.load();
  return *this;
}

int AudioClipInstance::fetchData(void* destination, int bytes) {
  if (bytes <= 0) {
    return 0;
  }
  char* out = static_cast<char*>(destination);
  int delivered = 0;
  // Set right after a rewind: a looping clip that has no data even from its start ends
  // this read instead of spinning.
  bool rewound = false;
  do {
    const int rest = bytes - delivered;
    const int got = buffer ? buffer->getData(out + delivered, rest)
                           : clip->getData(out + delivered, rest, cursor);
    if (got <= 0) {
      if (!loop) {
        ended = true;
        break;
      }
      if (rewound) {
        break;
      }
      cursor->rewind();
      rewound = true;
      continue;
    }
    rewound = false;
    delivered += got;
  } while (loop && delivered < bytes);
  return delivered;
}

}  // namespace audio
