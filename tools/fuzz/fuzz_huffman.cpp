// lang::Huffman16 on arbitrary streams: both decompress forms must stop at the data's
// end and throw the engine's exception for a bad table. The input read as 16-bit values
// must also survive a compress/decompress round trip unchanged.

#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "lang/Array.h"
#include "lang/Huffman16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) {
    return 0;
  }
  // The stream exactly as large as the input, so any overread is caught.
  const std::vector<unsigned char> stream(data + 1, data + size);
  const int streamSize = int(stream.size());
  // Coders are reused from input to input, as a loader reuses its own: every call must
  // start from a clean state (and the 65536-entry tables are not rebuilt each time).
  static lang::Huffman16 huffman;

  vxfuzz::expectEngineErrorsOnly([&] {
    lang::Array<unsigned short> all;
    huffman.decompress(stream.data(), streamSize, &all);
    if (all.size() > streamSize * 8) {
      __builtin_trap();  // every symbol takes at least one bit
    }
  });

  const int wanted = data[0];
  std::vector<unsigned short> out(size_t(wanted) + 1, 0x5A5A);
  vxfuzz::expectEngineErrorsOnly([&] {
    const int got = huffman.decompress(stream.data(), streamSize, out.data(), wanted);
    if (got < 0 || got > wanted || out[size_t(wanted)] != 0x5A5A) {
      __builtin_trap();
    }
  });

  // Round trip of the values the input spells, for one input in eight: the encoder walks
  // tables of 65536 slots on every call, which decoding, the side that meets bad data,
  // does not. The fuzz build leaves those table walks uninstrumented (coverage.ignore,
  // sanitize.ignore) so that the round trip costs about as much as a decode.
  if ((data[0] & 7) != 0) {
    return 0;
  }
  std::vector<unsigned short> values(stream.size() / 2);
  if (!values.empty()) {
    std::memcpy(values.data(), stream.data(), values.size() * 2);
  }
  lang::Array<unsigned char> packed;
  static lang::Huffman16 coder;
  if (!coder.compress(values.data(), int(values.size()), &packed)) {
    __builtin_trap();
  }
  static lang::Huffman16 decoder;
  lang::Array<unsigned short> back;
  decoder.decompress(packed.data(), packed.size(), &back);
  if (back.size() != int(values.size()) ||
      (!values.empty() && std::memcmp(back.data(), values.data(), values.size() * 2) != 0)) {
    __builtin_trap();
  }
  return 0;
}
