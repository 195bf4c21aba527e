#include "io/AtomicFileOutputStream.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>

#include "io/IOException.h"
#include "io/std/FileStreamSupport.h"
#include "lang/Format.h"

namespace io {

AtomicFileOutputStream::AtomicFileOutputStream(const lang::String& path)
    : m_file(nullptr),
      m_path(path),
      m_temporaryPath(m_path + ".XXXXXX"),
      m_uncaughtAtOpen(std::uncaught_exceptions()) {
  // mkstemp fills in the X's, creates the file with owner-only rights and never reuses
  // an existing file.
  lang::Array<char> pattern(m_temporaryPath.length() + 1, 0);
  m_temporaryPath.get(pattern.data(), pattern.size());
  const int descriptor = mkstemp(pattern.data());
  int error = errno;
  if (descriptor >= 0) {
    m_temporaryPath = pattern.data();
    m_file = fdopen(descriptor, "wb");
    if (!m_file) {
      error = errno;
      ::close(descriptor);
      ::unlink(pattern.data());
    }
  }
  if (!m_file) {
    lang::throwError(IOException(
        lang::Format("Failed to open {0} for writing, with errno {1}", m_path, double(error))));
  }
}

AtomicFileOutputStream::~AtomicFileOutputStream() {
  if (!m_file) {
    return;
  }
  if (std::uncaught_exceptions() > m_uncaughtAtOpen) {
    discard();
    return;
  }
  try {
    close();
  } catch (...) {
    std::fprintf(stderr, "Failed to save %s\n", m_path.c_str());
  }
}

void AtomicFileOutputStream::write(const void* data, int count) {
  writeFile(m_file, data, count, m_path);
}

lang::String AtomicFileOutputStream::toString() const {
  return m_path;
}

void AtomicFileOutputStream::close() {
  if (!m_file) {
    return;
  }
  FILE* file = m_file;
  m_file = nullptr;
  int error = 0;
  if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) {
    error = errno;
  }
  if (std::fclose(file) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0 && std::rename(m_temporaryPath.c_str(), m_path.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(m_temporaryPath.c_str());
    lang::throwError(
        IOException(lang::Format("Failed to close {0} with errno {1}", m_path, double(error))));
  }
}

void AtomicFileOutputStream::discard() {
  std::fclose(m_file);
  m_file = nullptr;
  ::unlink(m_temporaryPath.c_str());
}

}  // namespace io
