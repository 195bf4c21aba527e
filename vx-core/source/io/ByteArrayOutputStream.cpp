/*
 * Appends written bytes to the end of one byte array, either allocated here and deleted by the
 * destructor or borrowed from the caller and left alive. m_borrowed records which kind it is, and
 * write, reset and size all act on that same array.
 */
#include "io/ByteArrayOutputStream.h"

#include <cstring>

namespace io {

ByteArrayOutputStream::ByteArrayOutputStream(int initialCapacity)
    : m_buffer(new lang::Array<unsigned char>()), m_borrowed(false) {
  // The array is sized first and then emptied, so size() starts at 0.
  m_buffer->resize(initialCapacity > 0 ? initialCapacity : 0, 0);
  m_buffer->resize(0, 0);
}

ByteArrayOutputStream::ByteArrayOutputStream(lang::Array<unsigned char>* target)
    : m_buffer(target), m_borrowed(true) {
  m_buffer->resize(0, 0);
}

ByteArrayOutputStream::~ByteArrayOutputStream() {
  if (!m_borrowed) {
    delete m_buffer;
  }
}

void ByteArrayOutputStream::write(const void* data, int count) {
  if (count <= 0) {
    return;
  }
  const int start = m_buffer->size();
  m_buffer->resize(start + count, 0);
  std::memcpy(m_buffer->data() + start, data, size_t(count));
}

lang::String ByteArrayOutputStream::toString() const {
  return "ByteArrayOutputStream";
}

void ByteArrayOutputStream::reset() {
  m_buffer->resize(0, 0);
}

int ByteArrayOutputStream::size() const {
  return m_buffer->size();
}

}  // namespace io
