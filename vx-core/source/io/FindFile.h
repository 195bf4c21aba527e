#pragma once

// Enumerates the paths that match a glob pattern, optionally in every subdirectory too,
// with each match's kind, modification time, size and path. The bundle writer and the
// scene graph's texture search use it.

#include "io/PathName.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace io {

class FindFile : public lang::Object {
 public:
  enum Attribute {
    ATTRIB_FILE = 1,
    ATTRIB_OTHERS_WRITABLE = 4,
    ATTRIB_DIRECTORY = 8,
  };

  // Flag bit 0: search every subdirectory as well, at any depth.
  enum Flags {
    FLAG_RECURSE = 1,
  };

  // One match. When the match cannot be examined its attributes, time and size are 0.
  struct Data {
    int attributes;
    // Last modification, seconds since 1970.
    int time;
    // The low 32 bits of the size in bytes.
    int size;
    // As the glob function gave it; directories end with "/".
    PathName path;

    Data() : attributes(0), time(0), size(0) {}
  };

  class Impl;

  // Runs the whole search: the pattern's own directory first, then the subdirectories
  // (when asked) in the reverse of the order in which they were found.
  FindFile(const lang::String& pattern, int flags);
  ~FindFile() override;

  // True while there is a current match.
  bool more() const;
  const Data& data() const;
  void next();

  // True when a search with these arguments has at least one match.
  static bool isFileExist(const lang::String& pattern, int flags);

 private:
  lang::Ptr<Impl> m_impl;
};

}  // namespace io
