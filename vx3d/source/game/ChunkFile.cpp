#include "game/ChunkFile.h"

#include <cstdint>

#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "lang/Format.h"

namespace game {

ChunkFile::ChunkFile(const lang::String& fileName) : m_fileName(fileName), m_in(&m_bytes) {
  io::FileInputStream file(fileName);
  const int size = file.available();
  m_bytes.reset(nullptr, size > 0 ? size : 0);
  // The in-memory stream keeps its own name, so truncated data is reported as the spot
  // in memory where parsing stopped, the same for files and bundle members.
  if (size > 0 && file.read(m_bytes.data(), size) != size) {
    lang::throwError(io::IOException(lang::Format("Unexpected end of file in {0}.", fileName)));
  }
}

bool ChunkFile::readSignature() {
  if (m_in.readInt() != SIGNATURE) {
    m_in.seek(0, io::InputStream::SEEK_FROM_START);
    return false;
  }
  const uint32_t length = uint32_t(m_in.readInt());
  if (length > uint32_t(remaining())) {
    malformed();
  }
  return true;
}

void ChunkFile::skip(int size) {
  if (size < 0) {
    malformed();
  }
  m_in.skip(size);
}

void ChunkFile::skipWithin(int size) {
  if (size < 0 || size > remaining()) {
    malformed();
  }
  m_in.skip(size);
}

void ChunkFile::malformed() const {
  lang::throwError(io::IOException(lang::Format("Malformed VX3D file: {0}", m_fileName)));
}

}  // namespace game
