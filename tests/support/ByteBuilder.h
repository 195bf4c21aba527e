#pragma once

// Builds the bytes of files, malformed ones included, field by field:
//
//   vxtest::ByteBuilder b;
//   b.text("RIFF").u32le(0).text("WAVE");
//   b.patchU32le(4, uint32_t(b.size() - 8));  // a size field filled in afterwards
//   folder.write("a.wav", b.bytes);
//
// Values are cut to the field's width, so any bit pattern can be written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vxtest {

using Bytes = std::vector<uint8_t>;

class ByteBuilder {
 public:
  ByteBuilder& u8(unsigned v) {
    bytes.push_back(uint8_t(v));
    return *this;
  }
  ByteBuilder& u16le(unsigned v) { return u8(v).u8(v >> 8); }
  ByteBuilder& u32le(uint32_t v) { return u16le(v).u16le(v >> 16); }
  ByteBuilder& u16be(unsigned v) { return u8(v >> 8).u8(v); }
  ByteBuilder& u32be(uint32_t v) { return u16be(v >> 16).u16be(v); }

  ByteBuilder& raw(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  // The string's bytes, without a terminating zero.
  // Byte by byte: g++ 12 at -O3 takes a range insert into a new vector for an overflow
  // (a false -Wstringop-overflow).
  ByteBuilder& text(const std::string& s) {
    for (const char c : s) {
      bytes.push_back(uint8_t(c));
    }
    return *this;
  }
  ByteBuilder& zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }

  // Overwrite a field already written; offset + width must lie inside the bytes.
  ByteBuilder& patchU8(size_t offset, unsigned v) {
    bytes.at(offset) = uint8_t(v);
    return *this;
  }
  ByteBuilder& patchU16le(size_t offset, unsigned v) {
    return patchU8(offset, v).patchU8(offset + 1, v >> 8);
  }
  ByteBuilder& patchU32le(size_t offset, uint32_t v) {
    return patchU16le(offset, v).patchU16le(offset + 2, v >> 16);
  }
  ByteBuilder& patchU16be(size_t offset, unsigned v) {
    return patchU8(offset, v >> 8).patchU8(offset + 1, v);
  }
  ByteBuilder& patchU32be(size_t offset, uint32_t v) {
    return patchU16be(offset, v >> 16).patchU16be(offset + 2, v);
  }

  size_t size() const { return bytes.size(); }
  std::string str() const { return std::string(bytes.begin(), bytes.end()); }

  Bytes bytes;
};

// Bytes 0, 1, 2 ... wrapping at 256.
inline std::string countingBytes(int n) {
  std::string bytes(size_t(n), 0);
  for (int i = 0; i < n; ++i) {
    bytes[size_t(i)] = char(i & 0xFF);
  }
  return bytes;
}

}  // namespace vxtest
