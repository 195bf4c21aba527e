#pragma once

// An input stream that forwards to another and counts the bytes it passes on. The
// source is not owned: its creator keeps it alive while the filter is used.

#include "io/InputStream.h"

namespace io {

class FilterInputStream : public InputStream {
 public:
  explicit FilterInputStream(InputStream* source);

  int read(void* buffer, int count) override;
  int skip(int count) override;
  bool seek(int offset, SeekMode mode) override;
  int available() const override;
  lang::String toString() const override;

  // Bytes read or skipped, following the source's position across seeks.
  int bytesRead() const { return m_bytesRead; }

 private:
  InputStream* m_source;
  int m_bytesRead;
};

}  // namespace io
