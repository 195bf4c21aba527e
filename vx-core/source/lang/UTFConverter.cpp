/*
 * Decodes and encodes one code point at a time between a byte range and an int for ASCII, UTF-8,
 * UTF-16 and UTF-32. Both public methods switch on the stored type, and two helpers read and write
 * 16-bit units byte by byte. Each method reports in bytesUsed or bytesWritten how far the caller
 * should advance.
 */
#include "lang/UTFConverter.h"

#include <cstdint>

namespace lang {

namespace {

// Multi-byte values are assembled from bytes so the result never depends on the host.
unsigned readUnit16(const uint8_t* p, bool bigEndian) {
  // Example: bytes 0x12 0x34 read as 0x1234 big-endian and as 0x3412 little-endian.
  return bigEndian ? (unsigned(p[0]) << 8) | p[1] : (unsigned(p[1]) << 8) | p[0];
}

void writeUnit16(uint8_t* p, unsigned unit, bool bigEndian) {
  const uint8_t high = uint8_t(unit >> 8);
  const uint8_t low = uint8_t(unit);
  p[0] = bigEndian ? high : low;
  p[1] = bigEndian ? low : high;
}

// An unknown lead byte or a truncated sequence reports one byte used, so advancing by bytesUsed
// always moves past the bad byte.
bool decodeUTF8(const uint8_t* p, long n, int* bytesUsed, int* codePoint) {
  const unsigned lead = p[0];
  if (lead < 0x80) {
    *bytesUsed = 1;
    *codePoint = int(lead);
    return true;
  }
  int length;
  unsigned value;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    *bytesUsed = 1;
    return false;
  }
  if (n < length) {
    *bytesUsed = 1;
    return false;
  }
  // Each continuation byte adds six bits. Example C3 A9: the lead gives 0x03, then (0x03 << 6) |
  // 0x29 = 0xE9.
  for (int i = 1; i < length; ++i) {
    value = (value << 6) | (p[i] & 0x3F);
  }
  *bytesUsed = length;
  *codePoint = int(value);
  return true;
}

// Values above 0x1FFFFF, the most that four bytes hold, fail, and so does too little room; both
// fail before anything is written.
bool encodeUTF8(uint8_t* p, long room, int* bytesWritten, unsigned value) {
  int length;
  if (value < 0x80) {
    length = 1;
  } else if (value < 0x800) {
    length = 2;
  } else if (value <= 0xFFFF) {
    length = 3;
  } else if (value <= 0x1FFFFF) {
    length = 4;
  } else {
    return false;
  }
  if (room < length) {
    return false;
  }
  if (length == 1) {
    p[0] = uint8_t(value);
  } else {
    static const uint8_t kLeadMarks[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    // Continuation bytes are filled from the end, six bits each, and what is left goes into the
    // lead byte. Example 0xE9: p[1] = 0xA9, then p[0] = 0xC0 | 0x03 = 0xC3.
    for (int i = length - 1; i > 0; --i) {
      p[i] = uint8_t(0x80 | (value & 0x3F));
      value >>= 6;
    }
    p[0] = uint8_t(kLeadMarks[length] | value);
  }
  *bytesWritten = length;
  return true;
}

}  // namespace

Converter::~Converter() {}

UTFConverter::UTFConverter(EncodingType encoding) : type(encoding) {
  // Plain UTF16 and UTF32 are stored as their little-endian forms, so the switches in decode and
  // encode never meet them.
  if (type == UTF16) {
    type = UTF16LE;
  } else if (type == UTF32) {
    type = UTF32LE;
  }
}

UTFConverter::~UTFConverter() {}

bool UTFConverter::decode(const void* begin, const void* end, int* bytesUsed,
                          int* codePoint) const {
  const uint8_t* p = static_cast<const uint8_t*>(begin);
  const long n = static_cast<const uint8_t*>(end) - p;
  switch (type) {
    case ASCII:
      if (n < 1) {
        *bytesUsed = 0;
        return false;
      }
      *bytesUsed = 1;
      *codePoint = p[0];
      return true;
    case UTF8:
      if (n < 1) {
        *bytesUsed = 0;
        return false;
      }
      return decodeUTF8(p, n, bytesUsed, codePoint);
    case UTF16BE:
    case UTF16LE: {
      const bool bigEndian = type == UTF16BE;
      if (n < 2) {
        *bytesUsed = 0;
        return false;
      }
      const unsigned first = readUnit16(p, bigEndian);
      // A unit outside the high-surrogate range is taken as a whole code point.
      if (first < 0xD800 || first > 0xDBFF) {
        *bytesUsed = 2;
        *codePoint = int(first);
        return true;
      }
      // A high surrogate needs a second unit; with only two bytes left, it reports those two as
      // used and fails.
      if (n < 4) {
        *bytesUsed = 2;
        return false;
      }
      // Example: 0xD83D then 0xDE00 give 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600.
      const unsigned second = readUnit16(p + 2, bigEndian);
      *bytesUsed = 4;
      *codePoint = int((first - 0xD800) * 0x400 + (second - 0xDC00) + 0x10000);
      return true;
    }
    case UTF32BE:
    case UTF32LE: {
      if (n < 4) {
        *bytesUsed = 0;
        return false;
      }
      uint32_t value = 0;
      for (int i = 0; i < 4; ++i) {
        const uint8_t byte = type == UTF32BE ? p[i] : p[3 - i];
        value = (value << 8) | byte;
      }
      *bytesUsed = 4;
      *codePoint = int(value);
      return true;
    }
    default:
      return false;
  }
}

bool UTFConverter::encode(void* begin, void* end, int* bytesWritten, int codePoint) const {
  uint8_t* p = static_cast<uint8_t*>(begin);
  const long room = static_cast<uint8_t*>(end) - p;
  const unsigned value = unsigned(codePoint);
  switch (type) {
    case ASCII:
      if (value >= 128 || room < 1) {
        break;
      }
      p[0] = uint8_t(value);
      *bytesWritten = 1;
      return true;
    case UTF8:
      if (encodeUTF8(p, room, bytesWritten, value)) {
        return true;
      }
      break;
    case UTF16BE:
    case UTF16LE: {
      const bool bigEndian = type == UTF16BE;
      if (value < 0x10000) {
        if (room < 2) {
          break;
        }
        writeUnit16(p, value, bigEndian);
        *bytesWritten = 2;
        return true;
      }
      if (room < 4) {
        break;
      }
      // Example 0x1F600: (0x1F600 - 0x10000) >> 10 = 0x3D gives 0xD83D, and the low ten bits 0x200
      // give 0xDE00. Masking value itself works because 0x10000 is a multiple of 0x400.
      writeUnit16(p, 0xD800 + ((value - 0x10000) >> 10), bigEndian);
      writeUnit16(p + 2, 0xDC00 + (value & 0x3FF), bigEndian);
      *bytesWritten = 4;
      return true;
    }
    case UTF32BE:
    case UTF32LE:
      if (room < 4) {
        break;
      }
      for (int i = 0; i < 4; ++i) {
        const uint8_t byte = uint8_t(value >> (8 * (3 - i)));
        p[type == UTF32BE ? i : 3 - i] = byte;
      }
      *bytesWritten = 4;
      return true;
    default:
      return false;
  }
  *bytesWritten = 0;
  // Every break above lands here with zero bytes written; an unknown type returns from default
  // without touching bytesWritten.
  return false;
}

}  // namespace lang
