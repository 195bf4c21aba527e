#pragma once

// The debug sink for diagnostic lines. It writes nothing in this build.

namespace lang {

class Debug {
 public:
  static void printf(const char* format, ...);

  // The path from the start of its last directory name on ("b/c.txt" of "a/b/c.txt"),
  // so that source paths print short. Points into the given text.
  static const char* stripSourceFilename(const char* path);
};

}  // namespace lang
