/*
 * Implements the file helpers the streams share: opening for reading while refusing directories,
 * seeking and measuring the bytes left, reads and writes that turn stdio failures into
 * io::IOException, shortening names for messages, and building per-user paths that cannot leave
 * the per-user folder.
 */
#include "io/std/FileStreamSupport.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>

#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Format.h"

namespace io {

namespace {

// A name of 129 bytes or more keeps its last 124, so with the four-byte prefix the result is 128
// bytes long.
const int SHORTENED_FROM = 129;
const int SHORTENED_TAIL = 124;

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

// Checks each segment of a relative name; separators of either kind count. A NUL byte
// would end the name early at the file system, naming another file.
bool isSafeRelativeName(const lang::String& text) {
  const char* name = text.c_str();
  const size_t length = size_t(text.length());
  if (length == 0 || isSeparator(name[0]) || isSeparator(name[length - 1])) {
    return false;
  }
  size_t start = 0;
  // The loop ends only when start passes length, so the segment that ends at the last byte is
  // checked too.
  while (start <= length) {
    size_t end = start;
    while (end < length && !isSeparator(name[end])) {
      if (name[end] == '\0') {
        return false;
      }
      ++end;
    }
    const size_t segment = end - start;
    if (segment == 2 && name[start] == '.' && name[start + 1] == '.') {
      return false;
    }
    // A single dot is refused only as the last segment, where the name would not end in a file
    // name; "a/./b" passes.
    if (end == length && segment == 1 && name[start] == '.') {
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

lang::String shortenedName(const lang::String& name) {
  if (name.length() < SHORTENED_FROM) {
    return name;
  }
  lang::String shortened("... ");
  shortened.append(name, name.length() - SHORTENED_TAIL);
  return shortened;
}

bool isDirectory(FILE* file) {
  struct stat status;
  return fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
}

FILE* openForReading(const lang::String& path, int* error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  *error = errno;
  // The check runs on the opened stream, so it tests what fopen actually opened.
  if (file && isDirectory(file)) {
    std::fclose(file);
    file = nullptr;
    *error = EISDIR;
  }
  return file;
}

bool seekFile(FILE* file, int offset, InputStream::SeekMode mode) {
  switch (mode) {
    case InputStream::SEEK_FROM_START:
      return std::fseek(file, offset, SEEK_SET) == 0;
    case InputStream::SEEK_FROM_CURRENT:
      return std::fseek(file, offset, SEEK_CUR) == 0;
    case InputStream::SEEK_FROM_END:
      return std::fseek(file, offset, SEEK_END) == 0;
    default:
      return false;
  }
}

int bytesLeft(FILE* file, const lang::String& name) {
  // The end is found by seeking to it, and then the old position is restored; at position 10 of a
  // 100-byte file the result is 90.
  const long position = std::ftell(file);
  if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) {
    lang::throwError(IOException(lang::Format("Failed to seek {0}", name)));
  }
  const long end = std::ftell(file);
  if (end < 0 || std::fseek(file, position, SEEK_SET) != 0) {
    lang::throwError(IOException(lang::Format("Failed to seek {0}", name)));
  }
  const long left = end - position;
  return left > INT_MAX ? INT_MAX : int(left);
}

int readFile(FILE* file, void* buffer, int count, const lang::String& name) {
  if (count <= 0) {
    return 0;
  }
  const int got = int(std::fread(buffer, 1, size_t(count), file));
  // A short count without a stream error means end of file and is returned as it is.
  if (got < count && std::ferror(file)) {
    lang::throwError(
        IOException(lang::Format("Failed to read {1} bytes from {0}", name, double(count))));
  }
  return got;
}

void writeFile(FILE* file, const void* data, int count, const lang::String& name) {
  if (count <= 0) {
    return;
  }
  if (!file || std::fwrite(data, 1, size_t(count), file) < size_t(count)) {
    lang::throwError(
        IOException(lang::Format("Failed to write {1} bytes to {0}", name, double(count))));
  }
}

lang::String perUserPath(const lang::String& root, const lang::String& name) {
  if (root.length() == 0) {
    lang::throwError(
        IOException(lang::Format("Per-user folder not set, cannot open \"{0}\"", name)));
  }
  if (!isSafeRelativeName(name)) {
    lang::throwError(
        IOException(lang::Format("Invalid per-user file name \"{0}\"", shownPath(name))));
  }
  lang::String folder = PathName(root).toString();
  // The trailing slash stops a sibling folder, whose name merely begins with the root's last
  // segment, from passing the prefix test.
  if (!folder.endsWith("/")) {
    folder.append("/", 1);
  }
  const lang::String path = PathName(root, name).toString();
  // The joined path must lie strictly inside the folder, whatever form PathName gives it.
  if (!path.startsWith(folder) || path.length() <= folder.length()) {
    lang::throwError(IOException(lang::Format("Invalid per-user file name \"{0}\"", name)));
  }
  return path;
}

}  // namespace io
