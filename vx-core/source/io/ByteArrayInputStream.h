#pragma once

// An input stream over its own copy of some bytes. Image readers keep decoded data in
// one, and loaders copy a whole file into one before parsing it.

#include "io/InputStream.h"
#include "lang/Array.h"
#include "lang/String.h"

namespace io {

class FileInputStream;

class ByteArrayInputStream : public InputStream {
 public:
  ByteArrayInputStream();
  ByteArrayInputStream(const void* data, int size);

  // Reads the whole source into memory and takes its name. A source that delivers fewer
  // bytes than it announced throws io::IOException. The buffer grows as bytes arrive, so
  // an announced length is never allocated ahead of its bytes.
  explicit ByteArrayInputStream(InputStream& source);

  // Tags the read of a file, whose length the file system reports rather than outside
  // data claims; only a FileInputStream can be read this way.
  struct KnownLength {};
  // The same, with the buffer allocated once at the file's length: a large file is
  // neither copied nor zero-filled again as the buffer grows. A file that delivers
  // fewer bytes (cut short meanwhile) still throws io::IOException.
  ByteArrayInputStream(FileInputStream& file, KnownLength);

  // Makes the stream size bytes long (zero-filled), copies data into it when data is not
  // null, and rewinds; the name stays.
  void reset(const void* data, int size);

  int read(void* buffer, int count) override;
  int skip(int count) override;
  // Positions outside 0 .. size are clamped to the nearer end and reported as false.
  bool seek(int offset, SeekMode mode) override;
  int available() const override;
  lang::String toString() const override;

  // The first byte of the whole buffer, whatever the position.
  char* data() { return m_data.data(); }
  const char* data() const { return m_data.data(); }

 private:
  void readAll(InputStream& source, bool knownLength);
  void readAnnounced(InputStream& source, int announced, int firstBlock);

  lang::Array<char> m_data;
  lang::String m_name;
  int m_position;
};

}  // namespace io
