/*
 * Reads a per-user file. The name is resolved below a root that every instance shares, the file is
 * opened at construction and closed on destruction, and reads, seeks and size queries go to the
 * shared file helpers.
 */
#include "io/AppDataInputStream.h"

#include "io/IOException.h"
#include "io/std/FileStreamSupport.h"
#include "lang/Format.h"

namespace io {

lang::String AppDataInputStream::m_rootPath;

AppDataInputStream::AppDataInputStream(const lang::String& name)
    : m_file(nullptr), m_path(perUserPath(m_rootPath, name)) {
  int error = 0;
  m_file = openForReading(m_path, &error);
  if (!m_file) {
    lang::throwError(IOException(lang::Format("Failed to open {0}", shortenedName(m_path))));
  }
}

AppDataInputStream::~AppDataInputStream() {
  if (m_file) {
    std::fclose(m_file);
  }
}

void AppDataInputStream::setRootPath(const lang::String& root) {
  m_rootPath = root;
}

int AppDataInputStream::read(void* buffer, int count) {
  return readFile(m_file, buffer, count, m_path);
}

bool AppDataInputStream::seek(int offset, SeekMode mode) {
  return seekFile(m_file, offset, mode);
}

int AppDataInputStream::available() const {
  return bytesLeft(m_file, m_path);
}

lang::String AppDataInputStream::toString() const {
  return m_path;
}

}  // namespace io
