/*
 * A ring buffer of m_capacity bytes. fillBuffer writes clip data at m_writePosition, get copies it
 * out from m_readPosition, and m_filled counts the bytes between them; all three change only under
 * m_mutex. The pump thread may fill at any time, and get fills whenever data is short. A short
 * read from the clip sets m_endReached, which stops fills and lets get return what it has. getData
 * clears the flag when it finishes.
 */
#include "audio/AudioBuffer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "audio/AudioBufferPump.h"
#include "lang/Exception.h"
#include "lang/throwError.h"

namespace audio {

namespace {
using Hold = std::lock_guard<lang::Mutex>;
}

AudioBuffer::AudioBuffer(AudioBufferPump* pump, AudioClip* clip, int capacity,
                         AudioClipCursor* cursor)
    : m_pump(pump),
      m_capacity(capacity),
      m_filled(0),
      m_readPosition(0),
      m_writePosition(0),
      m_endReached(false),
      m_cursor(cursor),
      m_clip(clip) {
  // Reading goes in pieces of the capacity: an empty buffer could never deliver.
  if (capacity <= 0) {
    lang::throwError(
        lang::Exception(lang::Format("Invalid audio buffer capacity {0}", double(capacity))));
  }
  m_storage.resize(capacity, 0);
  if (m_pump) {
    m_pump->addBuffer(this);
  }
}

AudioBuffer::~AudioBuffer() {
  if (m_pump) {
    m_pump->removeBuffer(this);
  }
}

void AudioBuffer::fillBuffer() {
  // The clip is read under the lock, so get and buffered wait for a fill in progress.
  Hold hold(m_mutex);
  const int free = m_capacity - m_filled;
  if (free <= 0 || m_endReached) {
    return;
  }
  const int untilEnd = std::min(free, m_capacity - m_writePosition);
  int total = m_clip->getData(m_storage.data() + m_writePosition, untilEnd, m_cursor);
  // A full first piece means the write reached the end of storage, so the rest of the free space
  // wraps to offset 0. For example, with capacity 8, write position 6 and 2 bytes filled, 2 bytes
  // go at 6 and 4 at 0.
  if (total == untilEnd && free > untilEnd) {
    total += m_clip->getData(m_storage.data(), free - untilEnd, m_cursor);
  }
  m_writePosition = (m_writePosition + total) % m_capacity;
  m_filled += total;
  // A short read, including 0, marks the clip's end at this cursor.
  if (total < free) {
    m_endReached = true;
  }
}

int AudioBuffer::buffered() const {
  Hold hold(m_mutex);
  return m_filled;
}

int AudioBuffer::get(void* destination, int bytes) {
  if (bytes <= 0) {
    return 0;
  }
  // The buffer never holds more than its capacity: waiting for a larger request to be
  // filled would wait for ever.
  const int wanted = std::min(bytes, m_capacity);
  // The lock is released before fillBuffer, which takes it itself.
  for (;;) {
    {
      Hold hold(m_mutex);
      if (m_filled >= wanted || m_endReached) {
        break;
      }
    }
    fillBuffer();
  }

  Hold hold(m_mutex);
  const int count = std::min(wanted, m_filled);
  char* out = static_cast<char*>(destination);
  // Copies in two pieces around the wrap; the second copy is empty when there is no wrap.
  const int first = std::min(count, m_capacity - m_readPosition);
  std::memcpy(out, m_storage.data() + m_readPosition, size_t(first));
  std::memcpy(out + first, m_storage.data(), size_t(count - first));
  m_readPosition = (m_readPosition + count) % m_capacity;
  m_filled -= count;
  return count;
}

int AudioBuffer::getData(void* destination, int bytes) {
  char* out = static_cast<char*>(destination);
  int total = 0;
  while (total < bytes) {
    const int piece = std::min(bytes - total, m_capacity);
    const int got = get(out + total, piece);
    total += got;
    // A short piece means the buffer reached the clip's end.
    if (got < piece) {
      break;
    }
  }
  Hold hold(m_mutex);
  m_endReached = false;
  return total;
}

}  // namespace audio
