/*
 * Builds a PathName by joining a directory and a name, turning backslashes into "/" and folding
 * "." and ".." segments. It then copies the drive, directory, base name and suffix out as separate
 * NUL-terminated texts in the object's own buffer. Each text is found by a short offset rather
 * than a pointer, so copying the used bytes copies the whole object. Offset 0 always holds an
 * empty string for absent parts. Every form throws io::IOException when the buffer would overflow.
 */
#include "io/PathName.h"

#include <cstdint>
#include <cstring>

#include "io/IOException.h"
#include "lang/Format.h"

namespace io {

namespace {

// Longest path text a lang::String argument may bring.
const int MAX_PATH_ARGUMENT = 249;
// Longest directory and name together in the two-string form.
const int MAX_JOINED_ARGUMENTS = 252;

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

// The second text with the one leading separator dropped that a non-empty first text
// already provides.
const char* nameAfterJoin(const char* first, const char* second) {
  // Only a non-null second text is changed: ("data", "/a.png") joins to "data/a.png", while ("",
  // "/a") keeps its slash and stays absolute.
  if (second && *first && isSeparator(*second)) {
    return second + 1;
  }
  return second;
}

bool needsSeparator(const char* first, size_t firstLength) {
  return firstLength > 0 && !isSeparator(first[firstLength - 1]);
}

// The joined text before folding, for error messages only.
lang::String joinedText(const char* first, const char* second) {
  lang::String text(first);
  const char* name = nameAfterJoin(first, second);
  if (name) {
    if (needsSeparator(first, std::strlen(first))) {
      text.append("/", 1);
    }
    text.append(name, unsigned(std::strlen(name)));
  }
  return text;
}

void eraseBytes(char* text, int& length, int at, int count) {
  // The move includes the NUL terminator, so text stays terminated; this needs text[length] to be
  // 0.
  std::memmove(text + at, text + at + count, size_t(length - at - count + 1));
  length -= count;
}

// Folds whole "." and ".." segments that are followed by "/". A ".." that is the first
// segment stops folding, so a relative path that climbs out stays as it is; a ".." right
// after a leading "/" is dropped alone, so an absolute path never becomes relative.
int fold(char* text, int length) {
  int start = 0;
  while (start < length) {
    int end = start;
    while (end < length && text[end] != '/') {
      ++end;
    }
    const int segment = end - start;
    const bool followedBySlash = end < length;
    // "a/./b" becomes "a/b", and the same start is then examined again.
    if (followedBySlash && segment == 1 && text[start] == '.') {
      eraseBytes(text, length, start, 2);
      continue;
    }
    if (followedBySlash && segment == 2 && text[start] == '.' && text[start + 1] == '.') {
      if (start == 0) {
        break;
      }
      // Walks back to the start of the segment before. For "a/b/../c" that is index 2, so the 5
      // bytes "b/../" are removed, leaving "a/c".
      int previous = start - 1;
      while (previous > 0 && text[previous - 1] != '/') {
        --previous;
      }
      // In "/../x" the segment before is the empty root, so only "../" is removed, giving "/x".
      if (previous == 0 && start == 1) {
        eraseBytes(text, length, start, 3);
        continue;
      }
      eraseBytes(text, length, previous, end + 1 - previous);
      start = previous;
      continue;
    }
    // A last segment with no "/" after it is kept whole, so "a/.." stays as it is.
    start = followedBySlash ? end + 1 : end;
  }
  return length;
}

// Parsing stops at a zero byte, so a text that holds one would name another file than it
// says: "notes.lua\0/../x" would be "notes.lua".
void refuseZeroBytes(const lang::String& text) {
  if (holdsZeroByte(text)) {
    lang::throwError(IOException(
        lang::Format("Invalid path name \"{0}\": it holds a zero byte", shownPath(text))));
  }
}

int lastIndexOf(const char* text, int length, char c) {
  for (int i = length - 1; i >= 0; --i) {
    if (text[i] == c) {
      return i;
    }
  }
  return -1;
}

}  // namespace

PathName::PathName() {
  parse("", nullptr);
}

PathName::PathName(const char* path) {
  parse(path ? path : "", nullptr);
}

PathName::PathName(const char* dir, const char* name) {
  parse(dir ? dir : "", name ? name : "");
}

PathName::PathName(const lang::String& path) {
  refuseZeroBytes(path);
  if (std::strlen(path.c_str()) > size_t(MAX_PATH_ARGUMENT)) {
    lang::throwError(IOException(lang::Format("Too long path name: \"{0}\"", path)));
  }
  parse(path.c_str(), nullptr);
}

PathName::PathName(const lang::String& dir, const lang::String& name) {
  refuseZeroBytes(dir);
  refuseZeroBytes(name);
  const size_t dirLength = std::strlen(dir.c_str());
  if (dirLength > size_t(MAX_PATH_ARGUMENT) ||
      dirLength + std::strlen(name.c_str()) > size_t(MAX_JOINED_ARGUMENTS)) {
    lang::throwError(
        IOException(lang::Format("Too long path name: \"{0}\" and \"{1}\"", dir, name)));
  }
  parse(dir.c_str(), name.c_str());
}

PathName::PathName(const PathName& dir, const PathName& name) {
  // Both paths arrive already normalised and skip the String forms' length checks; allocate still
  // throws when the result does not fit.
  parse(dir.m_buffer + dir.m_path, name.m_buffer + name.m_path);
}

PathName::PathName(const PathName& other) {
  copyFrom(other);
}

PathName& PathName::operator=(const PathName& other) {
  if (this != &other) {
    copyFrom(other);
  }
  return *this;
}

void PathName::copyFrom(const PathName& other) {
  std::memcpy(m_buffer, other.m_buffer, size_t(other.m_used));
  m_used = other.m_used;
  m_path = other.m_path;
  m_drive = other.m_drive;
  m_directory = other.m_directory;
  m_basename = other.m_basename;
  m_suffix = other.m_suffix;
}

// Reserves bytes at the end of the used part and returns their offset. The sum is checked against
// BUFFER_SIZE in 64 bits before anything is written; first and second only feed the error message.
int PathName::allocate(int64_t bytes, const char* first, const char* second) {
  const int64_t wanted = int64_t(m_used) + bytes;
  if (wanted > BUFFER_SIZE) {
    lang::throwError(IOException(
        lang::Format("Path name buffer overflow, {0} bytes. Initial path name was \"{1}\".",
                     double(wanted), joinedText(first, second))));
  }
  const int at = m_used;
  m_used = int(wanted);
  return at;
}

int PathName::storePart(const char* text, int length, const char* first, const char* second) {
  const int at = allocate(length + 1, first, second);
  std::memcpy(m_buffer + at, text, size_t(length));
  m_buffer[at + length] = 0;
  return at;
}

void PathName::parse(const char* first, const char* second) {
  m_used = 0;
  m_path = m_drive = m_directory = m_basename = m_suffix = 0;
  // Reserves offset 0 for the shared empty string, so the joined path always starts at offset 1.
  allocate(1, first, second);
  m_buffer[0] = 0;

  const size_t firstLength = std::strlen(first);
  const char* name = nameAfterJoin(first, second);
  const size_t nameLength = name ? std::strlen(name) : 0;
  // Makes room for the unfolded join, one possible separator and the NUL; folding only ever
  // shortens the text.
  const int at = allocate(int64_t(firstLength + nameLength + 2), first, second);
  char* text = m_buffer + at;
  int length = int(firstLength);
  std::memcpy(text, first, firstLength);
  // A null second (the one-text forms) adds nothing, but an empty one still adds the separator:
  // ("data", "") gives "data/".
  if (name) {
    if (needsSeparator(first, firstLength)) {
      text[length++] = '/';
    }
    std::memcpy(text + length, name, nameLength);
    length += int(nameLength);
  }
  text[length] = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] == '\\') {
      text[i] = '/';
    }
  }
  length = fold(text, length);
  m_path = short(at);

  const int colon = [&] {
    for (int i = 0; i < length; ++i) {
      if (text[i] == ':') {
        return i;
      }
    }
    return -1;
  }();
  // driveLength is 0 when there is no colon, so rest is then the whole path. "c:/data/tex.dds"
  // splits into "c:", "/data/", "tex" and ".dds".
  const int driveLength = colon + 1;
  if (colon >= 0) {
    m_drive = short(storePart(text, driveLength, first, second));
  }
  const char* rest = text + driveLength;
  const int restLength = length - driveLength;
  const int slash = lastIndexOf(rest, restLength, '/');
  if (slash >= 0) {
    m_directory = short(storePart(rest, slash + 1, first, second));
  }
  // With no "/", slash is -1 and file is all of rest. After a trailing "/", fileLength is 0, so
  // base name and suffix stay empty.
  const char* file = rest + slash + 1;
  const int fileLength = restLength - slash - 1;
  const int dot = lastIndexOf(file, fileLength, '.');
  if (fileLength > 0) {
    // A name that starts with a dot, such as ".profile", gets an empty base name and the suffix
    // ".profile".
    m_basename = short(storePart(file, dot >= 0 ? dot : fileLength, first, second));
  }
  if (dot >= 0) {
    m_suffix = short(storePart(file + dot, fileLength - dot, first, second));
  }
}

lang::String PathName::toString() const {
  return lang::String(m_buffer + m_path);
}

lang::String PathName::drive() const {
  return lang::String(m_buffer + m_drive);
}

lang::String PathName::directory() const {
  return lang::String(m_buffer + m_directory);
}

lang::String PathName::basename() const {
  return lang::String(m_buffer + m_basename);
}

lang::String PathName::suffix() const {
  return lang::String(m_buffer + m_suffix);
}

lang::String PathName::filename() const {
  lang::String name(m_buffer + m_basename);
  const char* suffix = m_buffer + m_suffix;
  name.append(suffix, unsigned(std::strlen(suffix)));
  return name;
}

PathName PathName::parent() const {
  // Accepted paths are below 250 bytes, so this buffer always suffices.
  char text[250];
  const char* path = m_buffer + m_path;
  int length = int(std::strlen(path));
  std::memcpy(text, path, size_t(length));
  // Dropping a trailing "/" makes "data/tex/" give "data", just as "data/tex" does; a path with no
  // "/" gives an empty path.
  if (length > 0 && text[length - 1] == '/') {
    --length;
  }
  const int slash = lastIndexOf(text, length, '/');
  length = slash >= 0 ? slash : 0;
  text[length] = 0;
  return PathName(static_cast<const char*>(text));
}

lang::String shownPath(const lang::String& path) {
  lang::String shown;
  // Walks by length rather than stopping at the first NUL, so the part after a NUL byte is shown
  // too.
  for (int i = 0; i < path.length(); ++i) {
    if (path.charAt(i) == 0) {
      shown.append("\\0", 2);
    } else {
      shown.append(1, path.charAt(i));
    }
  }
  return shown;
}

bool holdsZeroByte(const lang::String& text) {
  // strlen stops at the first NUL, so it falls short of length exactly when one is inside: "a\0b"
  // gives 1 against 3.
  return std::strlen(text.c_str()) != size_t(text.length());
}

}  // namespace io
