#pragma once

// Reads the engine's big-endian binary values (booleans, bytes, chars, shorts, ints,
// floats, doubles and 16-bit-length UTF-8 strings) from any input stream. The source is
// not owned.

#include "io/DataInput.h"
#include "io/FilterInputStream.h"
#include "lang/Array.h"

namespace io {

class DataInputStream : public FilterInputStream, public DataInput {
 public:
  explicit DataInputStream(InputStream* source);

  int read(void* buffer, int count) override;
  int skip(int count) override;
  bool seek(int offset, SeekMode mode) override;

  void readFully(void* buffer, int count) override;
  bool readBoolean() override;
  int readByte() override;
  char readChar() override;
  lang::String readChars(int count) override;
  double readDouble() override;
  float readFloat() override;
  int readInt() override;
  int readShort() override;
  lang::String readUTF() override;
  void readUTF(char* buffer, int size) override;
  // The raw bytes of one UTF string in target, resized to the length + 1 and ending in 0.
  void readUTF(lang::Array<char>& target);

 private:
  // One value as the engine stores it: its bytes in big-endian order.
  template <typename T>
  T readValue();
  int readUTFLength();

  lang::Array<unsigned char> m_utf;
};

}  // namespace io
