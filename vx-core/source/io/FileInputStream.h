#pragma once

// Reads a file by name. When the process-wide bundle table lists the name, the member's
// byte range inside its bundle file is read instead, and no caller can tell the
// difference. This is how the game loads all of its data.

#include <cstdio>

#include "io/InputStream.h"

namespace io {

class FileBundle;

class FileInputStream : public InputStream {
 public:
  // Set by the game application once the bundle index has been parsed; not owned.
  static FileBundle* sm_fileBundle;

  // Opens the file or bundle member; throws io::IOException when it cannot, and for a
  // member whose byte range does not lie inside its bundle file as it is now. So the
  // length available() reports is one the file system holds, never only an index's claim.
  explicit FileInputStream(const lang::String& name);
  ~FileInputStream() override;

  FileInputStream(const FileInputStream&) = delete;
  FileInputStream& operator=(const FileInputStream&) = delete;

  int read(void* buffer, int count) override;
  // Never moves past the end of the file or member.
  int skip(int count) override;
  // Positions are relative to the member for a member. A member seek that would leave
  // the member is clamped to its nearer end and reported as false.
  bool seek(int offset, SeekMode mode) override;
  int available() const override;
  lang::String toString() const override;

 private:
  bool isMember() const { return m_remaining >= 0; }

  FILE* m_file;
  lang::String m_name;
  int m_memberOffset;
  int m_memberSize;
  // Bytes of the member not yet read; -1 for a plain file.
  int m_remaining;
};

}  // namespace io
