#include "io/FileInputStream.h"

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
    if (m_memberOffset < 0 || m_memberSize < 0) {
      lang::throwError(IOException(lang::Format(
          "Bundle member {0} at offset {1} with size {2} lies outside {3}", shortenedName(name),
          double(m_memberOffset), double(m_memberSize), shortenedName(path))));
    }
  }
  int error = 0;
  m_file = openForReading(path, &error);
  if (!m_file) {
    lang::throwError(IOException(
        lang::Format("Failed to open {0} with errno {1}", shortenedName(name), double(error))));
  }
  if (m_memberOffset > 0 && std::fseek(m_file, m_memberOffset, SEEK_SET) != 0) {
    std::fclose(m_file);
    m_file = nullptr;
    lang::throwError(IOException(lang::Format("Failed to seek {0}", toString())));
  }
  // A member's range comes from an index, not from the file system: it is checked against
  // the bundle as it is now (the index may be older than the bundle, or made by hand), so
  // that every length the stream reports is one the bundle really holds.
  if (isMember()) {
    bool inside = false;
    try {
      inside = m_memberSize <= bytesLeft(m_file, toString());
    } catch (...) {
      std::fclose(m_file);
      m_file = nullptr;
      throw;
    }
    if (!inside) {
      std::fclose(m_file);
      m_file = nullptr;
      lang::throwError(IOException(lang::Format(
          "Bundle member {0} at offset {1} with size {2} lies outside {3}", shortenedName(name),
          double(m_memberOffset), double(m_memberSize), shortenedName(path))));
    }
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
  const int got = readFile(m_file, buffer, wanted, toString());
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
    return seekFile(m_file, offset, mode);
  }
  // Inside a member the position never leaves the member's byte range, so a bad seek
  // cannot expose the neighbouring members of the bundle.
  int target = 0;
  const bool inside = seekTarget(m_memberSize - m_remaining, m_memberSize, offset, mode, &target);
  if (std::fseek(m_file, long(int64_t(m_memberOffset) + target), SEEK_SET) != 0) {
    return false;
  }
  m_remaining = m_memberSize - target;
  return inside;
}

int FileInputStream::available() const {
  return isMember() ? m_remaining : bytesLeft(m_file, toString());
}

lang::String FileInputStream::toString() const {
  return m_name;
}

}  // namespace io
