#pragma once

// Creates or replaces a file by name (exported levels, sound files, saved Lua files).

#include <cstdio>

#include "io/OutputStream.h"

namespace io {

class FileOutputStream : public OutputStream {
 public:
  // Throws io::FileNotFoundException when the file cannot be created.
  explicit FileOutputStream(const lang::String& name);
  // Closes the file if close() was not called; errors can no longer be reported then.
  ~FileOutputStream() override;

  FileOutputStream(const FileOutputStream&) = delete;
  FileOutputStream& operator=(const FileOutputStream&) = delete;

  // Writes count bytes; any short write throws io::IOException.
  void write(const void* data, int count) override;
  lang::String toString() const override;

  // Flushes and closes the file, throwing io::IOException when the data did not reach
  // it. Writers that must not lose data call it before the stream goes.
  void close();

 private:
  FILE* m_file;
  lang::String m_name;
};

}  // namespace io
