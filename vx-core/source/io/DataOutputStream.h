#pragma once

// Writes the engine's big-endian binary values to any output stream. The sink is not
// owned.

#include "io/DataOutput.h"
#include "io/FilterOutputStream.h"

namespace io {

class DataOutputStream : public FilterOutputStream, public DataOutput {
 public:
  // The longest string writeUTF accepts: a reader takes the length as signed 16 bits.
  static const int MAX_UTF_LENGTH = 32767;

  explicit DataOutputStream(OutputStream* sink);

  void writeBoolean(bool value) override;
  void writeByte(int value) override;
  void writeChar(char value) override;
  void writeChars(const lang::String& text) override;
  void writeDouble(double value) override;
  void writeFloat(float value) override;
  void writeInt(int value) override;
  void writeShort(int value) override;
  // Strings longer than MAX_UTF_LENGTH bytes throw io::IOException and write nothing.
  void writeUTF(const lang::String& text) override;

 private:
  void writeBE(const void* value, int size);
};

}  // namespace io
