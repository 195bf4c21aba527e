#pragma once

// Converter for ASCII, UTF-8, UTF-16 and UTF-32 of either byte order. It holds only its
// type, so it is cheap to create on the stack and may be shared between threads.

#include "lang/Converter.h"

namespace lang {

class UTFConverter : public Converter {
 public:
  enum EncodingType {
    ASCII = 1,
    UTF8 = 2,
    UTF16 = 3,  // machine order; stored as UTF16LE
    UTF16BE = 4,
    UTF16LE = 5,
    UTF32 = 6,  // machine order; stored as UTF32LE
    UTF32BE = 7,
    UTF32LE = 8,
  };

  explicit UTFConverter(EncodingType type);
  ~UTFConverter() override;

  EncodingType encodingType() const { return type; }

  bool decode(const void* begin, const void* end, int* bytesUsed, int* codePoint) const override;
  bool encode(void* begin, void* end, int* bytesWritten, int codePoint) const override;

 private:
  EncodingType type;
};

}  // namespace lang
