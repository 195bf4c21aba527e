/*
 * Wraps a source stream and passes every call through, keeping a running count of the bytes that
 * read and skip report and moving that count along with each successful seek.
 */
#include "io/FilterInputStream.h"

namespace io {

FilterInputStream::FilterInputStream(InputStream* source) : m_source(source), m_bytesRead(0) {}

int FilterInputStream::read(void* buffer, int count) {
  const int n = m_source->read(buffer, count);
  m_bytesRead += n;
  return n;
}

int FilterInputStream::skip(int count) {
  const int n = m_source->skip(count);
  m_bytesRead += n;
  return n;
}

bool FilterInputStream::seek(int offset, SeekMode mode) {
  const bool moved = m_source->seek(offset, mode);
  // A SEEK_FROM_END move leaves the count alone, because the filter does not know the source's
  // size; a failed seek changes nothing.
  if (moved) {
    if (mode == SEEK_FROM_START) {
      m_bytesRead = offset;
    } else if (mode == SEEK_FROM_CURRENT) {
      m_bytesRead += offset;
    }
  }
  return moved;
}

int FilterInputStream::available() const {
  return m_source->available();
}

lang::String FilterInputStream::toString() const {
  return m_source->toString();
}

}  // namespace io
