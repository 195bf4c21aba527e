#pragma once

// Reads a file below the per-user folder (settings and high scores). The application
// shell sets the folder at start-up and clears it at shutdown; while it is empty nothing
// can be opened.

#include <cstdio>

#include "io/InputStream.h"

namespace io {

class AppDataInputStream : public InputStream {
 public:
  // Throws io::IOException when the root is empty, the name would leave the root (it is
  // absolute or holds a ".." segment) or the file cannot be opened.
  explicit AppDataInputStream(const lang::String& name);
  ~AppDataInputStream() override;

  AppDataInputStream(const AppDataInputStream&) = delete;
  AppDataInputStream& operator=(const AppDataInputStream&) = delete;

  static void setRootPath(const lang::String& root);

  int read(void* buffer, int count) override;
  bool seek(int offset, SeekMode mode) override;
  int available() const override;
  // The full path that was opened.
  lang::String toString() const override;

  static lang::String m_rootPath;

 private:
  FILE* m_file;
  lang::String m_path;
};

}  // namespace io
