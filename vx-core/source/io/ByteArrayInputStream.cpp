#include "io/ByteArrayInputStream.h"

#include <cstdint>
#include <cstring>

#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "lang/Format.h"

namespace io {

namespace {

// Piece size for sources that cannot tell their length.
const int READ_PIECE = 1024;

// The first block for a source that announces its length; the block then doubles as
// the bytes arrive, so a length claimed by outside data (an HTTP header) costs memory
// only once the bytes are really there.
const int FIRST_BLOCK = 64 * 1024;

}  // namespace

ByteArrayInputStream::ByteArrayInputStream() : m_position(0) {}

ByteArrayInputStream::ByteArrayInputStream(const void* data, int size) : m_position(0) {
  reset(data, size);
}

ByteArrayInputStream::ByteArrayInputStream(InputStream& source)
    : m_name(source.toString()), m_position(0) {
  readAll(source, false);
}

ByteArrayInputStream::ByteArrayInputStream(FileInputStream& file, KnownLength)
    : m_name(file.toString()), m_position(0) {
  readAll(file, true);
}

void ByteArrayInputStream::readAll(InputStream& source, bool knownLength) {
  const int announced = source.available();
  if (announced >= 0) {
    readAnnounced(source, announced, knownLength ? announced : FIRST_BLOCK);
    return;
  }
  int got = READ_PIECE;
  while (got == READ_PIECE) {
    const int start = m_data.size();
    m_data.resize(start + READ_PIECE, 0);
    got = source.read(m_data.data() + start, READ_PIECE);
    if (got < 0 || got > READ_PIECE) {
      got = 0;
    }
    m_data.resize(start + got, 0);
  }
}

void ByteArrayInputStream::readAnnounced(InputStream& source, int announced, int firstBlock) {
  int filled = 0;
  while (filled < announced) {
    if (filled == m_data.size()) {
      const int64_t grown = filled > 0 ? int64_t(filled) * 2 : firstBlock;
      m_data.resize(int(grown < announced ? grown : announced), 0);
    }
    const int got = source.read(m_data.data() + filled, m_data.size() - filled);
    // Padding a short source with zeros would hand corrupt data to the parser.
    if (got <= 0 || got > m_data.size() - filled) {
      lang::throwError(IOException(lang::Format("Unexpected end of file in {0}.", m_name)));
    }
    filled += got;
  }
}

void ByteArrayInputStream::reset(const void* data, int size) {
  if (size < 0) {
    lang::throwError(
        IOException(lang::Format("Invalid byte count {0} for {1}", double(size), toString())));
  }
  m_data.resize(size, 0);
  if (size > 0) {
    if (data) {
      std::memcpy(m_data.data(), data, size_t(size));
    } else {
      std::memset(m_data.data(), 0, size_t(size));
    }
  }
  m_position = 0;
}

int ByteArrayInputStream::read(void* buffer, int count) {
  const int n = count < available() ? count : available();
  if (n <= 0) {
    return 0;
  }
  std::memcpy(buffer, m_data.data() + m_position, size_t(n));
  m_position += n;
  return n;
}

int ByteArrayInputStream::skip(int count) {
  const int n = count < available() ? count : available();
  if (n <= 0) {
    return 0;
  }
  m_position += n;
  return n;
}

bool ByteArrayInputStream::seek(int offset, SeekMode mode) {
  return seekTarget(m_position, m_data.size(), offset, mode, &m_position);
}

int ByteArrayInputStream::available() const {
  return m_data.size() - m_position;
}

lang::String ByteArrayInputStream::toString() const {
  return m_name.length() > 0 ? m_name : lang::String("ByteArrayInputStream");
}

}  // namespace io
