#pragma once

// Reading typed values without knowing the stream class. The scene graph's file reader
// implements it as well as io::DataInputStream.

#include "lang/String.h"

namespace io {

class DataInput {
 public:
  virtual int skip(int count) = 0;
  virtual int read(void* buffer, int count) = 0;
  // Fills buffer with exactly count bytes or throws io::IOException.
  virtual void readFully(void* buffer, int count) = 0;
  virtual bool readBoolean() = 0;
  // 0 .. 255.
  virtual int readByte() = 0;
  // -128 .. 127.
  virtual char readChar() = 0;
  // count bytes as they are, no decoding.
  virtual lang::String readChars(int count) = 0;
  virtual double readDouble() = 0;
  virtual float readFloat() = 0;
  virtual int readInt() = 0;
  // -32768 .. 32767.
  virtual int readShort() = 0;
  // A 16-bit length and that many bytes of UTF-8.
  virtual lang::String readUTF() = 0;
  // The raw bytes of one UTF string and a terminating zero into a buffer of size bytes.
  virtual void readUTF(char* buffer, int size) = 0;

 protected:
  ~DataInput() = default;
};

}  // namespace io
