// lang::UTFConverter on arbitrary bytes: code point by code point, through the String
// constructor that decodes foreign text, and back out through every encoding.

#include <vector>

#include "FuzzSupport.h"
#include "lang/String.h"
#include "lang/UTFConverter.h"

namespace {

const lang::UTFConverter::EncodingType kTypes[] = {
    lang::UTFConverter::ASCII,   lang::UTFConverter::UTF8,    lang::UTFConverter::UTF16,
    lang::UTFConverter::UTF16BE, lang::UTFConverter::UTF16LE, lang::UTFConverter::UTF32,
    lang::UTFConverter::UTF32BE, lang::UTFConverter::UTF32LE,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) {
    return 0;
  }
  // Low three bits of byte 0 pick the decoder, bits 3 to 5 the encoder: 0x13 decodes as UTF16BE
  // (index 3) and encodes as UTF16 (index 2).
  const lang::UTFConverter from(kTypes[data[0] % 8]);
  const lang::UTFConverter to(kTypes[(data[0] >> 3) % 8]);
  // Exactly the remaining bytes on the heap, so a decoder that looks further is caught.
  std::vector<uint8_t> bytes(data + 1, data + size);
  const uint8_t* p = bytes.data();
  const uint8_t* end = p + bytes.size();
  while (p < end) {
    int used = -1;
    int codePoint = 0;
    const bool ok = from.decode(p, end, &used, &codePoint);
    // A success that consumed nothing would leave the loop on the same byte forever.
    if (used < 0 || used > end - p || (ok && used == 0)) {
      __builtin_trap();
    }
    if (ok) {
      uint8_t out[8];
      // Encode may refuse too little room, but a success must report between 1 and room bytes.
      for (int room = 0; room <= 8; ++room) {
        int written = -1;
        if (to.encode(out, out + room, &written, codePoint) && (written < 1 || written > room)) {
          __builtin_trap();
        }
      }
    }
    // A failure that used nothing still steps one byte, so the loop always ends.
    p += used > 0 ? used : 1;
  }

  vxfuzz::expectEngineErrorsOnly([&] {
    const lang::String decoded(bytes.data(), int(bytes.size()), from);
    lang::UTFConverter target(to.encodingType());
    // A null buffer with zero room returns the size the whole encoding needs.
    const int needed = decoded.getBytes(nullptr, 0, target);
    for (int room : {1, 3, needed}) {
      if (room < 0) {
        __builtin_trap();
      }
      // A guard byte past room keeps 0x5A; each call must still return the full needed size.
      std::vector<char> out(size_t(room) + 1, '\x5A');
      if (decoded.getBytes(out.data(), room, target) != needed || out[size_t(room)] != '\x5A') {
        __builtin_trap();
      }
    }
    // The capacity passed leaves the last short as a guard, and the count must stay below that
    // capacity.
    std::vector<short> units(size_t(decoded.length()) + 2, 0x5A5A);
    const int count = decoded.getUTF16(units.data(), int(units.size()) - 1);
    if (count < 0 || count >= int(units.size()) - 1 || units.back() != 0x5A5A) {
      __builtin_trap();
    }
    (void)lang::String::fromUTF16(units.data());
  });
  return 0;
}
