/*
 * Checks lang::UTFConverter, which decodes one code point from a byte range, or encodes one into a
 * byte range, in a chosen encoding. Each call returns success and reports, through out-parameters,
 * the bytes used or written and the decoded code point. The tables pin down which outputs a
 * failure still changes. Plain UTF16 and UTF32 are stored as their little-endian types.
 */
#include "lang/UTFConverter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using lang::UTFConverter;
using Bytes = std::vector<unsigned char>;

TEST(UTFConverterTest, MachineOrderTypesAreStoredAsLittleEndian) {
  EXPECT_EQ(UTFConverter::UTF16LE, UTFConverter(UTFConverter::UTF16).encodingType());
  EXPECT_EQ(UTFConverter::UTF32LE, UTFConverter(UTFConverter::UTF32).encodingType());
  EXPECT_EQ(UTFConverter::UTF16BE, UTFConverter(UTFConverter::UTF16BE).encodingType());
}

TEST(UTFConverterTest, Decodes) {
  struct Case {
    UTFConverter::EncodingType type;
    Bytes bytes;
    bool ok;
    int used;
    int codePoint;
  } cases[] = {
      {UTFConverter::UTF8, {0xC3, 0xA9}, true, 2, 0xE9},
      {UTFConverter::UTF8, {0x41, 0x42}, true, 1, 0x41},
      {UTFConverter::UTF8, {0xE2, 0x82, 0xAC}, true, 3, 0x20AC},
      {UTFConverter::UTF8, {0xF0, 0x9F, 0x98, 0x80}, true, 4, 0x1F600},
      {UTFConverter::UTF8, {0xC3}, false, 1, -7},
      {UTFConverter::UTF8, {0x80}, false, 1, -7},
      {UTFConverter::UTF8, {0xF8, 0x88, 0x80, 0x80, 0x80}, false, 1, -7},
      {UTFConverter::UTF8, {0xC0, 0x80}, true, 2, 0},
      {UTFConverter::UTF8, {}, false, 0, -7},
      {UTFConverter::ASCII, {0xE9}, true, 1, 0xE9},
      {UTFConverter::ASCII, {}, false, 0, -7},
      {UTFConverter::UTF16LE, {0x3D, 0xD8, 0x00, 0xDE}, true, 4, 0x1F600},
      {UTFConverter::UTF16LE, {0x3D, 0xD8}, false, 2, -7},
      {UTFConverter::UTF16LE, {0x00, 0xDC}, true, 2, 0xDC00},
      {UTFConverter::UTF16LE, {0x41}, false, 0, -7},
      {UTFConverter::UTF16BE, {0x00, 0x41}, true, 2, 0x41},
      {UTFConverter::UTF16BE, {0xD8, 0x3D, 0xDE, 0x00}, true, 4, 0x1F600},
      {UTFConverter::UTF32BE, {0x00, 0x01, 0xF6, 0x00}, true, 4, 0x1F600},
      {UTFConverter::UTF32LE, {0x00, 0xF6, 0x01, 0x00}, true, 4, 0x1F600},
      {UTFConverter::UTF32BE, {0x00, 0x01, 0xF6}, false, 0, -7},
  };
  // used and codePoint start at -5 and -7 so the table can show what decode touched: on every
  // failure codePoint stays -7, while used is still set, to 1 for a truncated or bad lead byte and
  // to 0 for a range that is empty or too short for one unit.
  for (const Case& c : cases) {
    const UTFConverter converter(c.type);
    int used = -5;
    int codePoint = -7;
    const unsigned char* begin = c.bytes.data();
    // Only the first code point is decoded (41 42 uses one byte). C3 A9 gives (0x03 << 6) | 0x29 =
    // 0xE9. The overlong C0 80 is accepted as 0 and a lone low surrogate DC00 as itself. D83D DE00
    // combines to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    EXPECT_EQ(c.ok, converter.decode(begin, begin + c.bytes.size(), &used, &codePoint))
        << "type " << c.type << " first byte " << (c.bytes.empty() ? -1 : c.bytes[0]);
    EXPECT_EQ(c.used, used) << "type " << c.type;
    EXPECT_EQ(c.codePoint, codePoint) << "type " << c.type;
  }
}

TEST(UTFConverterTest, Encodes) {
  struct Case {
    UTFConverter::EncodingType type;
    int codePoint;
    int room;
    bool ok;
    Bytes bytes;
  } cases[] = {
      {UTFConverter::UTF8, 0x41, 8, true, {0x41}},
      {UTFConverter::UTF8, 0xE9, 8, true, {0xC3, 0xA9}},
      {UTFConverter::UTF8, 0x20AC, 8, true, {0xE2, 0x82, 0xAC}},
      {UTFConverter::UTF8, 0x1F600, 8, true, {0xF0, 0x9F, 0x98, 0x80}},
      {UTFConverter::UTF8, 0xD800, 8, true, {0xED, 0xA0, 0x80}},
      {UTFConverter::UTF8, 0x200000, 8, false, {}},
      {UTFConverter::UTF8, 0x20AC, 2, false, {}},
      {UTFConverter::ASCII, 0x7F, 8, true, {0x7F}},
      {UTFConverter::ASCII, 0xE9, 8, false, {}},
      {UTFConverter::ASCII, 0x41, 0, false, {}},
      {UTFConverter::UTF16BE, 0x1F600, 8, true, {0xD8, 0x3D, 0xDE, 0x00}},
      {UTFConverter::UTF16LE, 0x1F600, 8, true, {0x3D, 0xD8, 0x00, 0xDE}},
      {UTFConverter::UTF16LE, 0xE9, 8, true, {0xE9, 0x00}},
      {UTFConverter::UTF16BE, 0x1F600, 2, false, {}},
      {UTFConverter::UTF16BE, 0x41, 1, false, {}},
      {UTFConverter::UTF32BE, 0x1F600, 4, true, {0x00, 0x01, 0xF6, 0x00}},
      {UTFConverter::UTF32LE, 0x1F600, 4, true, {0x00, 0xF6, 0x01, 0x00}},
      {UTFConverter::UTF32LE, 0x41, 3, false, {}},
  };
  // out is filled with 0xAA and only room bytes are offered, so a short buffer, such as two bytes
  // for the three-byte UTF-8 of 0x20AC, must fail without writing. UTF-8 refuses 0x200000 but
  // encodes the surrogate 0xD800 as ED A0 80, and ASCII refuses anything above 0x7F.
  for (const Case& c : cases) {
    const UTFConverter converter(c.type);
    unsigned char out[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    int written = -5;
    EXPECT_EQ(c.ok, converter.encode(out, out + c.room, &written, c.codePoint))
        << "type " << c.type << " code point " << c.codePoint;
    // Every failing case expects an empty byte list, so written is set to 0 on failure.
    EXPECT_EQ(int(c.bytes.size()), written) << "type " << c.type;
    Bytes expected = c.bytes;
    expected.resize(8, 0xAA);  // nothing written past the encoding, nothing at all on failure
    EXPECT_EQ(expected, Bytes(out, out + 8)) << "type " << c.type;
  }
}

TEST(UTFConverterTest, UnknownTypeFailsAndLeavesOutputsUntouched) {
  // Nine matches none of the types named here; both calls must fail and leave every output, the
  // byte buffer included, as it was.
  const UTFConverter converter(static_cast<UTFConverter::EncodingType>(9));
  unsigned char bytes[4] = {0x41, 0, 0, 0};
  int used = -5;
  int codePoint = -7;
  EXPECT_FALSE(converter.decode(bytes, bytes + 4, &used, &codePoint));
  EXPECT_EQ(-5, used);
  EXPECT_EQ(-7, codePoint);
  int written = -5;
  EXPECT_FALSE(converter.encode(bytes, bytes + 4, &written, 0x42));
  EXPECT_EQ(-5, written);
  EXPECT_EQ(0x41, bytes[0]);
}

}  // namespace
