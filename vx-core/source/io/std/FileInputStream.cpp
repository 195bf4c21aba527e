#include "io/FileInputStream.h"

#include <cerrno>
#include <climits>
#include <cstdint>

#include "io/FileBundle.h"
#include "io/IOException.h"
#include "io/std/FileStreamSupport.h"
#include "lang/Format.h"

namespace io {

FileBundle* FileInputStream::sm_fileBundle = nullptr;

FileInputStream::FileInputStream(const lang::String& name)
    : m_file(nullptr), m_name(name), m_memberOffset(0), m_memberSize(0), m_remaining(-1) {
  lang::String path = name;
  if (sm_fileBundle && sm_fileBundle->containsFile(name)) {
    path = sm_fileBundle->getBundle(name);
    m_memberOffset = sm_fileBundle->getOffset(name);
    m_memberSize = sm_fileBundle->getSize(name);
    m_remaining = m_memberSize;
  }
  m_file = std::fopen(path.c_str(), "rb");
  int error = errno;
  if (m_file && isDirectory(m_file)) {
    std::fclose(m_file);
    m_file = nullptr;
    error = EISDIR;
  }
  if (!m_file) {
    lang::throwError(IOException(
        lang::Format("Failed to open {0} with errno {1}", shortenedName(name), double(error))));
  }
  if (m_memberOffset > 0 && std::fseek(m_file, m_memberOffset, SEEK_SET) != 0) {
    std::fclose(m_file);
    m_file = nullptr;
    lang::throwError(IOException(lang::Format("Failed to seek {0}", toString())));
  }
}

FileInputStream::~FileInputStream() {
  if (m_file) {
    std::fclose(m_file);
  }
}

int FileInputStream::read(void* buffer, int count) {
  int wanted = count;
  if (isMember() && m_remaining < wanted) {
    wanted = m_remaining;
  }
  if (wanted <= 0) {
    return 0;
  }
  const int got = int(std::fread(buffer, 1, size_t(wanted), m_file));
  if (got < wanted && std::ferror(m_file)) {
    lang::throwError(
        IOException(lang::Format("Failed to read {1} bytes from {0}", toString(), double(wanted))));
  }
  if (isMember()) {
    m_remaining -= got;
  }
  return got;
}

int FileInputStream::skip(int count) {
  const int left = available();
  const int skipped = count < left ? count : left;
  if (skipped <= 0) {
    return 0;
  }
  if (std::fseek(m_file, skipped, SEEK_CUR) != 0) {
    lang::throwError(IOException(
        lang::Format("Failed to skip {1} bytes from {0}", toString(), double(skipped))));
  }
  if (isMember()) {
    m_remaining -= skipped;
  }
  return skipped;
}

bool FileInputStream::seek(int offset, SeekMode mode) {
  if (!isMember()) {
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
  // Inside a member the position never leaves the member's byte range, so a bad seek
  // cannot expose the neighbouring members of the bundle.
  int64_t target;
  switch (mode) {
    case SEEK_FROM_START:
      target = offset;
      break;
    case SEEK_FROM_CURRENT:
      target = int64_t(m_memberSize) - m_remaining + offset;
      break;
    case SEEK_FROM_END:
      target = int64_t(m_memberSize) + offset;
      break;
    default:
      return false;
  }
  bool inside = true;
  if (target < 0) {
    target = 0;
    inside = false;
  } else if (target > m_memberSize) {
    target = m_memberSize;
    inside = false;
  }
  if (std::fseek(m_file, long(int64_t(m_memberOffset) + target), SEEK_SET) != 0) {
    return false;
  }
  m_remaining = int(m_memberSize - target);
  return inside;
}

int FileInputStream::available() const {
  if (isMember()) {
    return m_remaining;
  }
  const long position = std::ftell(m_file);
  if (position < 0 || std::fseek(m_file, 0, SEEK_END) != 0) {
    lang::throwError(IOException(lang::Format("Failed to seek {0}", toString())));
  }
  const long end = std::ftell(m_file);
  if (end < 0 || std::fseek(m_file, position, SEEK_SET) != 0) {
    lang::throwError(IOException(lang::Format("Failed to seek {0}", toString())));
  }
  const long left = end - position;
  return left > INT_MAX ? INT_MAX : int(left);
}

lang::String FileInputStream::toString() const {
  return m_name;
}

}  // namespace io
