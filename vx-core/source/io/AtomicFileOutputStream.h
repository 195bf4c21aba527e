#pragma once

// Creates or replaces a file atomically. The bytes go to a temporary file beside the
// target, which replaces the target only once everything has reached the disk, so a failed
// or interrupted write leaves the previous file intact.

#include <cstdio>

#include "io/OutputStream.h"

namespace io {

class AtomicFileOutputStream : public OutputStream {
 public:
  // Throws io::IOException when the file cannot be created.
  explicit AtomicFileOutputStream(const lang::String& path);
  // Completes the write as close() does, unless an exception is passing through the
  // scope that made the stream: an interrupted write is dropped and the previous file
  // stays. A failure here can only be reported on standard error.
  ~AtomicFileOutputStream() override;

  AtomicFileOutputStream(const AtomicFileOutputStream&) = delete;
  AtomicFileOutputStream& operator=(const AtomicFileOutputStream&) = delete;

  // Any short write throws io::IOException.
  void write(const void* data, int count) override;
  // The full path of the target file.
  lang::String toString() const override;

  // Flushes the data to the disk and puts the file in place of the target; throws
  // io::IOException (and leaves the previous file intact) when that fails.
  void close();

  // Removes from folder (not its sub-folders) the temporary files of writes that never
  // completed: a process killed while it wrote leaves one for good. Only files of the
  // stream's own naming ("<target>.tmp-XXXXXX", six letters or digits), regular, owned by
  // this user and readable by nobody else are removed; anything else stays. Returns how
  // many were removed; a folder that cannot be read removes none.
  static int removeLeftovers(const lang::String& folder);

 private:
  void discard();

  FILE* m_file;
  lang::String m_path;
  lang::String m_temporaryPath;
  int m_uncaughtAtOpen;
};

}  // namespace io
