#include "audio/AudioClipInstance.h"

#include <exception>

#include "lang/Throwable.h"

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

int AudioClipInstance::read(char* out, int bytes) {
  // A clip whose stream fails ends alone: the bytes it gave so far are kept, and the
  // other instances and the feeder thread go on.
  try {
    return buffer ? buffer->getData(out, bytes) : clip->getData(out, bytes, cursor);
  } catch (const lang::Throwable&) {
  } catch (const std::exception&) {
  }
  ended = true;
  return -1;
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
    const int got = read(out + delivered, bytes - delivered);
    if (got < 0) {
      break;
    }
    if (got == 0) {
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
