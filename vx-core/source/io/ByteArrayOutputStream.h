#pragma once

// An output stream that appends to a byte array, its own or a caller's.

#include "io/OutputStream.h"
#include "lang/Array.h"

namespace io {

class ByteArrayOutputStream : public OutputStream {
 public:
  // Starts empty with room for at least initialCapacity bytes.
  explicit ByteArrayOutputStream(int initialCapacity);
  // Writes into the caller's array, which is emptied now and never freed by the stream.
  explicit ByteArrayOutputStream(lang::Array<unsigned char>* target);
  ~ByteArrayOutputStream() override;

  ByteArrayOutputStream(const ByteArrayOutputStream&) = delete;
  ByteArrayOutputStream& operator=(const ByteArrayOutputStream&) = delete;

  void write(const void* data, int count) override;
  lang::String toString() const override;

  // Empties the array.
  void reset();
  // The number of bytes held.
  int size() const;
  // The bytes written so far.
  const unsigned char* data() const { return m_buffer->data(); }

 private:
  lang::Array<unsigned char>* m_buffer;
  bool m_borrowed;
};

}  // namespace io
