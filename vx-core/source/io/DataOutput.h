#pragma once

// Writing typed values without knowing the stream class. The scene graph's file writer
// implements it as well as io::DataOutputStream.

#include "lang/String.h"

namespace io {

class DataOutput {
 public:
  virtual void writeBoolean(bool value) = 0;
  // The low 8 bits.
  virtual void writeByte(int value) = 0;
  virtual void writeChar(char value) = 0;
  // Each byte of the string, without a length.
  virtual void writeChars(const lang::String& text) = 0;
  virtual void writeDouble(double value) = 0;
  virtual void writeFloat(float value) = 0;
  virtual void writeInt(int value) = 0;
  // The low 16 bits.
  virtual void writeShort(int value) = 0;
  // A 16-bit length and the string's UTF-8 bytes.
  virtual void writeUTF(const lang::String& text) = 0;

 protected:
  ~DataOutput() = default;
};

}  // namespace io
