/*
 * Converts each value to big-endian bytes and passes them to the filtered sink through write.
 * Fixed-size numbers go through writeBE, single bytes are written as they are, and writeUTF writes
 * a 16-bit length followed by the text in pieces.
 */
#include "io/DataOutputStream.h"

#include <cstring>

#include "io/ByteOrder.h"
#include "io/IOException.h"
#include "lang/Format.h"

namespace io {

DataOutputStream::DataOutputStream(OutputStream* sink) : FilterOutputStream(sink) {}

void DataOutputStream::writeBE(const void* value, int size) {
  // Eight bytes hold the largest value, a double; size must not exceed it.
  unsigned char bytes[8];
  std::memcpy(bytes, value, size_t(size));
  swapBigEndian(bytes, size);
  write(bytes, size);
}

void DataOutputStream::writeBoolean(bool value) {
  const unsigned char byte = value ? 1 : 0;
  write(&byte, 1);
}

void DataOutputStream::writeByte(int value) {
  const unsigned char byte = static_cast<unsigned char>(value & 0xFF);
  write(&byte, 1);
}

void DataOutputStream::writeChar(char value) {
  write(&value, 1);
}

void DataOutputStream::writeChars(const lang::String& text) {
  for (int i = 0; i < text.length(); ++i) {
    writeChar(text.charAt(i));
  }
}

void DataOutputStream::writeDouble(double value) {
  writeBE(&value, 8);
}

void DataOutputStream::writeFloat(float value) {
  writeBE(&value, 4);
}

void DataOutputStream::writeInt(int value) {
  writeBE(&value, 4);
}

void DataOutputStream::writeShort(int value) {
  // Only the low 16 bits survive: 70000 is 0x11170 and is written as 0x1170, which is 4464.
  const short low = static_cast<short>(value & 0xFFFF);
  writeBE(&low, 2);
}

void DataOutputStream::writeUTF(const lang::String& text) {
  const int length = text.length();
  // Readers take the length as a signed 16-bit number, so anything longer could be
  // written but never read back.
  if (length > MAX_UTF_LENGTH) {
    lang::throwError(
        IOException(lang::Format("Too long UTF-8 string to write to {0}", toString())));
  }
  writeShort(length);
  char piece[1024];
  // Copied through a stack buffer 1024 bytes at a time: a length of 2500 goes out as 1024, 1024
  // and 452.
  for (int done = 0; done < length;) {
    const int n = length - done < int(sizeof(piece)) ? length - done : int(sizeof(piece));
    text.getChars(done, done + n, piece);
    write(piece, n);
    done += n;
  }
}

}  // namespace io
