#pragma once

// An output stream that forwards to another and counts the bytes handed on. The sink is
// not owned: its creator keeps it alive while the filter is used.

#include "io/OutputStream.h"

namespace io {

class FilterOutputStream : public OutputStream {
 public:
  explicit FilterOutputStream(OutputStream* sink);

  void write(const void* data, int count) override;
  lang::String toString() const override;

  int bytesWritten() const { return m_bytesWritten; }

 private:
  OutputStream* m_sink;
  int m_bytesWritten;
};

}  // namespace io
