#include "io/RootedPath.h"

#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace io {

namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

bool isNameInsideRoot(const lang::String& name) {
  const char* text = name.c_str();
  const int length = name.length();
  if (length > 0 && isSeparator(text[0])) {
    return false;
  }
  int depth = 0;
  int start = 0;
  while (start <= length) {
    int end = start;
    while (end < length && !isSeparator(text[end])) {
      // io::PathName reads everything up to a ':' as a drive, which would replace the root;
      // a NUL byte ends the name early at the file system, naming another file.
      if (text[end] == ':' || text[end] == '\0') {
        return false;
      }
      ++end;
    }
    const int segment = end - start;
    if (segment == 2 && text[start] == '.' && text[start + 1] == '.') {
      if (--depth < 0) {
        return false;
      }
    } else if (segment > 0 && !(segment == 1 && text[start] == '.')) {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

lang::String pathUnderRoot(const lang::String& root, const lang::String& name) {
  if (!isNameInsideRoot(name)) {
    lang::throwError(IOException(
        lang::Format("Invalid file name \"{0}\": it must stay inside \"{1}\"", name, root)));
  }
  return PathName(PathName(root), PathName(name)).toString();
}

}  // namespace io
