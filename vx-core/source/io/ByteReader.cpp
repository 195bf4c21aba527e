/*
 * Checks every read against a fixed byte range. Each field reader, bytes and skip go through take,
 * which returns a pointer to the next bytes and advances the position. Every refused read or seek
 * ends in fail, which runs the caller's function and then throws itself.
 */
#include "io/ByteReader.h"

#include <cstring>
#include <utility>

#include "io/DataCorruptedException.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace io {

// A negative size is treated as an empty range.
ByteReader::ByteReader(const void* data, int size, Failure failure)
    : m_data(static_cast<const uint8_t*>(data)),
      m_size(size > 0 ? size : 0),
      m_failure(std::move(failure)) {}

uint16_t ByteReader::u16le() {
  const uint8_t* b = take(2);
  // Low byte first: the bytes 34 12 give 0x1234.
  return uint16_t(b[0] | b[1] << 8);
}

uint16_t ByteReader::u16be() {
  const uint8_t* b = take(2);
  return uint16_t(b[0] << 8 | b[1]);
}

uint32_t ByteReader::u32le() {
  const uint8_t* b = take(4);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint32_t ByteReader::u32be() {
  const uint8_t* b = take(4);
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

void ByteReader::bytes(void* target, int count) {
  const uint8_t* source = take(count);
  if (count > 0) {
    std::memcpy(target, source, size_t(count));
  }
}

void ByteReader::skip(int count) {
  take(count);
}

void ByteReader::seek(int offset) {
  // An offset equal to size is accepted and leaves nothing to read; a refused seek reports a count
  // of 0.
  if (offset < 0 || offset > m_size) {
    fail(offset, 0);
  }
  m_position = offset;
}

const uint8_t* ByteReader::take(int count) {
  // Compared as a remainder, so a huge count cannot overflow the sum.
  if (count < 0 || count > m_size - m_position) {
    // Example: with size 10 and position 8, u32le asks take(4); 4 exceeds the 2 bytes left, so
    // fail(8, 4) runs.
    fail(m_position, count);
  }
  const uint8_t* at = m_data + m_position;
  m_position += count;
  return at;
}

void ByteReader::fail(int offset, int count) const {
  if (m_failure) {
    m_failure(offset, count);
  }
  lang::throwError(DataCorruptedException(lang::Format(
      "Read of {0} bytes at offset {1} passes the end of {2} bytes", count, offset, m_size)));
}

}  // namespace io
