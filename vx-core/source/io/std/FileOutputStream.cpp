/*
 * Writes a file opened with mode "wb", so an existing file is truncated. close flushes and reports
 * failure, while the destructor only closes quietly.
 */
#include "io/FileOutputStream.h"

#include <cerrno>

#include "io/FileNotFoundException.h"
#include "io/IOException.h"
#include "io/std/FileStreamSupport.h"
#include "lang/Format.h"

namespace io {

FileOutputStream::FileOutputStream(const lang::String& name)
    : m_file(std::fopen(name.c_str(), "wb")), m_name(name) {
  if (!m_file) {
    lang::throwError(FileNotFoundException(lang::Format("Failed to open {0} for writing", name)));
  }
}

FileOutputStream::~FileOutputStream() {
  if (m_file) {
    std::fclose(m_file);
  }
}

void FileOutputStream::write(const void* data, int count) {
  writeFile(m_file, data, count, toString());
}

lang::String FileOutputStream::toString() const {
  return m_name;
}

void FileOutputStream::close() {
  if (!m_file) {
    return;
  }
  // The member is cleared before flushing, so a throw below never makes the destructor close the
  // file a second time, and later writes throw.
  FILE* file = m_file;
  m_file = nullptr;
  int error = 0;
  // A flush errno is kept in preference to the one from fclose.
  if (std::fflush(file) != 0) {
    error = errno;
  }
  if (std::fclose(file) != 0 && error == 0) {
    error = errno;
  }
  if (error != 0) {
    lang::throwError(
        IOException(lang::Format("Failed to close {0} with errno {1}", toString(), double(error))));
  }
}

}  // namespace io
