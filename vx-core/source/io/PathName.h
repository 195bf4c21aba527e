#pragma once

// A normalised path ("/" separators, "./" and "../" folded) split into drive, directory,
// base name and suffix. Every join of a folder and a file name in the engine goes
// through it. It never touches the heap: all texts live in a fixed buffer inside the
// object, which is why path lengths are limited.

#include <cstdint>

#include "lang/String.h"

namespace io {

class PathName {
 public:
  // Size of the inside buffer that holds the path and its parts.
  static const int BUFFER_SIZE = 500;

  PathName();
  PathName(const char* path);
  PathName(const char* dir, const char* name);
  // At most 249 bytes and no NUL byte (it would end the path early, naming another
  // file), else io::IOException.
  PathName(const lang::String& path);
  // dir at most 249 bytes and dir and name together at most 252, neither with a NUL byte,
  // else io::IOException.
  PathName(const lang::String& dir, const lang::String& name);
  PathName(const PathName& dir, const PathName& name);

  PathName(const PathName& other);
  PathName& operator=(const PathName& other);

  // The whole normalised path.
  lang::String toString() const;
  // The text up to and including the first ":", or empty.
  lang::String drive() const;
  // The text after the drive up to and including the last "/", or empty.
  lang::String directory() const;
  // The file-name part without its suffix.
  lang::String basename() const;
  // The file-name part from its last "." on, dot included, or empty.
  lang::String suffix() const;
  // Base name followed by suffix.
  lang::String filename() const;
  // The path without its last segment (a trailing "/" is dropped first).
  PathName parent() const;

 private:
  void parse(const char* first, const char* second);
  int allocate(int64_t bytes, const char* first, const char* second);
  int storePart(const char* text, int length, const char* first, const char* second);
  void copyFrom(const PathName& other);

  // Offsets of the five texts in the buffer; an absent part is at offset 0, where the
  // shared empty string lives.
  short m_path;
  short m_drive;
  short m_directory;
  short m_basename;
  short m_suffix;
  int m_used;
  char m_buffer[BUFFER_SIZE];
};

// A path or file name as a message shows it: whole, each NUL byte written as "\0" (the
// message text would otherwise end at the first one and name another file).
lang::String shownPath(const lang::String& path);
// Whether the text holds a NUL byte, where the C string a system call sees would end early.
bool holdsZeroByte(const lang::String& text);

}  // namespace io
