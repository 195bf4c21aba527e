#pragma once

// Reads little- and big-endian fields from a byte range in memory, never past its end.
// File readers load a header or a chunk into memory and take it apart with this; a read
// past the range calls the failure function the reader supplies, which throws that
// reader's own corrupted-file error:
//
//   [[noreturn]] void throwCorrupted(io::InputStream* in) {
//     lang::throwError(io::DataCorruptedException(
//         lang::Format("WAV file {0} corrupted", in->toString())));
//   }
//
//   io::ByteReader chunk(bytes, size, [in](int, int) { throwCorrupted(in); });
//   const unsigned channels = chunk.u16le();
//   const uint32_t rate = chunk.u32le();
//   chunk.skip(6);
//
// The failure function receives the offset of the refused read and its byte count. It
// must throw; should it return, the reader throws io::DataCorruptedException itself.

#include <cstdint>
#include <functional>

namespace io {

class ByteReader {
 public:
  using Failure = std::function<void(int offset, int count)>;

  // size bytes from data, which must outlive the reader.
  ByteReader(const void* data, int size, Failure failure);

  int size() const { return m_size; }
  int position() const { return m_position; }
  int remaining() const { return m_size - m_position; }

  uint8_t u8() { return take(1)[0]; }
  uint16_t u16le();
  uint16_t u16be();
  uint32_t u32le();
  uint32_t u32be();

  // Copies count bytes into target.
  void bytes(void* target, int count);
  void skip(int count);
  // Moves to offset, 0 to size().
  void seek(int offset);

 private:
  // The next count bytes, after which the position moves past them.
  const uint8_t* take(int count);
  [[noreturn]] void fail(int offset, int count) const;

  const uint8_t* m_data;
  int m_size;
  int m_position = 0;
  Failure m_failure;
};

}  // namespace io
