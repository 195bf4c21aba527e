/*
 * Turns big-endian bytes from the filtered stream into host values. Each typed reader goes through
 * readValue, which demands its full byte count from readFully and then swaps the bytes on a
 * little-endian host. The three readUTF forms share readUTFLength for the signed 16-bit length
 * prefix.
 */
#include "io/DataInputStream.h"

#include <cstdint>
#include <cstring>

#include "io/ByteOrder.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/UTFConverter.h"

namespace io {

DataInputStream::DataInputStream(InputStream* source) : FilterInputStream(source) {}

int DataInputStream::read(void* buffer, int count) {
  return FilterInputStream::read(buffer, count);
}

int DataInputStream::skip(int count) {
  return FilterInputStream::skip(count);
}

bool DataInputStream::seek(int offset, SeekMode mode) {
  return FilterInputStream::seek(offset, mode);
}

void DataInputStream::readFully(void* buffer, int count) {
  // The single read must deliver every byte; anything fewer throws rather than leaving the buffer
  // partly filled.
  if (FilterInputStream::read(buffer, count) != count) {
    lang::throwError(IOException(lang::Format("Unexpected end of file in {0}.", toString())));
  }
}

template <typename T>
T DataInputStream::readValue() {
  static_assert(sizeof(T) <= 8, "values are at most 8 bytes");
  unsigned char bytes[sizeof(T)];
  readFully(bytes, int(sizeof(T)));
  // Example: readInt on the bytes 00 00 01 02 becomes 02 01 00 00 in memory on a little-endian
  // host, giving 258.
  swapBigEndian(bytes, int(sizeof(T)));
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

bool DataInputStream::readBoolean() {
  return readValue<uint8_t>() != 0;
}

int DataInputStream::readByte() {
  return readValue<uint8_t>();
}

char DataInputStream::readChar() {
  return char(readValue<int8_t>());
}

lang::String DataInputStream::readChars(int count) {
  lang::String text;
  for (int i = 0; i < count; ++i) {
    const char c = readChar();
    text.append(1, c);
  }
  return text;
}

double DataInputStream::readDouble() {
  return readValue<double>();
}

float DataInputStream::readFloat() {
  return readValue<float>();
}

int DataInputStream::readInt() {
  return readValue<int32_t>();
}

int DataInputStream::readShort() {
  return readValue<int16_t>();
}

int DataInputStream::readUTFLength() {
  // The length is read signed, so a prefix of 0x8000 or above arrives negative and is refused.
  const int length = readShort();
  if (length < 0) {
    lang::throwError(IOException(lang::Format("Invalid UTF-8 data in {0}.", toString())));
  }
  return length;
}

lang::String DataInputStream::readUTF() {
  const int length = readUTFLength();
  if (length == 0) {
    return lang::String();
  }
  // Reused across calls and sized one byte beyond the length.
  m_utf.resize(length + 1, 0);
  readFully(m_utf.data(), length);
  return lang::String(m_utf.data(), length, lang::UTFConverter(lang::UTFConverter::UTF8));
}

void DataInputStream::readUTF(char* buffer, int size) {
  const int length = readUTFLength();
  // The terminator needs one more byte: with size 16, a length of 16 throws and 15 fits.
  if (length >= size) {
    lang::throwError(IOException(
        lang::Format("Too small buffer ({0}) for UTF-8 data in {1}.", double(size), toString())));
  }
  readFully(buffer, length);
  buffer[length] = 0;
}

void DataInputStream::readUTF(lang::Array<char>& target) {
  const int length = readUTFLength();
  target.resize(length + 1, 0);
  readFully(target.data(), length);
  target[length] = 0;
}

}  // namespace io
