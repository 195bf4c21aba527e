#pragma once

// Creates or replaces a file below the per-user folder (settings and high scores). The
// bytes go to a temporary file beside the target, which replaces the target only once
// everything has reached the disk, so a failed or interrupted save leaves the previous
// file intact.

#include <cstdio>

#include "io/OutputStream.h"

namespace io {

class AppDataOutputStream : public OutputStream {
 public:
  // Throws io::IOException when the root is empty, the name would leave the root (it is
  // absolute or holds a ".." segment) or the file cannot be created.
  explicit AppDataOutputStream(const lang::String& name);
  // Completes the save as close() does, unless an exception is passing through the
  // scope that made the stream: an interrupted save is dropped and the previous file
  // stays. A failure here can only be reported on standard error.
  ~AppDataOutputStream() override;

  AppDataOutputStream(const AppDataOutputStream&) = delete;
  AppDataOutputStream& operator=(const AppDataOutputStream&) = delete;

  static void setRootPath(const lang::String& root);

  // Any short write throws io::IOException.
  void write(const void* data, int count) override;
  // The full path of the target file.
  lang::String toString() const override;

  // Flushes the data to the disk and puts the file in place of the target; throws
  // io::IOException (and leaves the previous file intact) when that fails.
  void close();

  static lang::String m_rootPath;

 private:
  void discard();

  FILE* m_file;
  lang::String m_path;
  lang::String m_temporaryPath;
  int m_uncaughtAtOpen;
};

}  // namespace io
