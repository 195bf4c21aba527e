#include "io/AppDataInputStream.h"

#include <cerrno>
#include <climits>

#include "io/IOException.h"
#include "io/std/FileStreamSupport.h"
#include "lang/Format.h"

namespace io {

lang::String AppDataInputStream::m_rootPath;

AppDataInputStream::AppDataInputStream(const lang::String& name)
    : m_file(nullptr), m_path(perUserPath(m_rootPath, name)) {
  m_file = std::fopen(m_path.c_str(), "rb");
  if (m_file && isDirectory(m_file)) {
    std::fclose(m_file);
    m_file = nullptr;
  }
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
  if (count <= 0) {
    return 0;
  }
  const int got = int(std::fread(buffer, 1, size_t(count), m_file));
  if (got < count && std::ferror(m_file)) {
    lang::throwError(
        IOException(lang::Format("Failed to read {1} bytes from {0}", m_path, double(count))));
  }
  return got;
}

bool AppDataInputStream::seek(int offset, SeekMode mode) {
  switch (mode) {
    case SEEK_FROM_START:
      return std::fseek(m_file, offset, SEEK_SET) == 0;
    case SEEK_FROM_CURRENT:
      return std::fseek(m_file, offset, SEEK_CUR) == 0;
    case SEEK_FROM_END:
      return std::fseek(m_file, offset, SEEK_END) == 0;
    default:
      return false;
  }
}

int AppDataInputStream::available() const {
  if (!m_file) {
    return 0;
  }
  const long position = std::ftell(m_file);
  std::fseek(m_file, 0, SEEK_END);
  const long end = std::ftell(m_file);
  std::fseek(m_file, position, SEEK_SET);
  if (position < 0 || end < 0 || std::ferror(m_file)) {
    lang::throwError(IOException(lang::Format("Failed to seek {0}", m_path)));
  }
  const long left = end - position;
  return left > INT_MAX ? INT_MAX : int(left);
}

lang::String AppDataInputStream::toString() const {
  return m_path;
}

}  // namespace io
