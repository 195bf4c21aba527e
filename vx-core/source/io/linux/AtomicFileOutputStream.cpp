#include "io/AtomicFileOutputStream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "io/IOException.h"
#include "io/std/FileStreamSupport.h"
#include "lang/Format.h"

namespace io {

namespace {

// What the stream puts between its target's name and mkstemp's six letters. A finished
// save is owner-only too and may have any name ("slot.level1"), so the marker is what
// tells a temporary file from it.
const char kTemporaryMarker[] = ".tmp-";
const size_t kMarkerLength = sizeof kTemporaryMarker - 1;
// The letters mkstemp puts in place of the pattern's six X's.
const size_t kUniqueLetters = 6;

bool isUniqueLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// "<target>.tmp-XXXXXX" with a target name of at least one character.
bool hasTemporaryName(const char* name) {
  const size_t length = std::strlen(name);
  if (length < 1 + kMarkerLength + kUniqueLetters ||
      std::memcmp(name + length - kUniqueLetters - kMarkerLength, kTemporaryMarker,
                  kMarkerLength) != 0) {
    return false;
  }
  for (size_t i = length - kUniqueLetters; i < length; ++i) {
    if (!isUniqueLetter(name[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

AtomicFileOutputStream::AtomicFileOutputStream(const lang::String& path)
    : m_file(nullptr),
      m_path(path),
      m_temporaryPath(m_path + kTemporaryMarker + "XXXXXX"),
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

int AtomicFileOutputStream::removeLeftovers(const lang::String& folder) {
  DIR* dir = folder.length() > 0 ? opendir(folder.c_str()) : nullptr;
  if (!dir) {
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    if (!hasTemporaryName(entry->d_name)) {
      continue;
    }
    // mkstemp makes the file owner-only: a file others may read is no temporary of ours.
    struct stat status;
    if (fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 077) == 0 &&
        unlinkat(dirfd(dir), entry->d_name, 0) == 0) {
      ++removed;
    }
  }
  closedir(dir);
  return removed;
}

void AtomicFileOutputStream::discard() {
  std::fclose(m_file);
  m_file = nullptr;
  ::unlink(m_temporaryPath.c_str());
}

}  // namespace io
