/*
 * Checks io::guessFileFormat in its two forms: from a file name, and from the leading bytes of a
 * lang::Array<char>. Each test walks a table of inputs and expected formats, and SCOPED_TRACE
 * names the input of any row that fails.
 */
#include "io/FileFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The table shows the rule. Case is ignored (IMAGE.PNG, s.Wav). a.jpeg is unknown because it ends
// in peg. a.xpng is PNG because the letters before the last three are not looked at. Names of four
// bytes or fewer give unknown even when they end in a known suffix (xpng, .wav).
TEST(FileFormatTest, GuessesByTheNamesLastThreeLetters) {
  const struct {
    const char* name;
    io::FileFormat format;
  } cases[] = {
      {"IMAGE.PNG", io::FILEFORMAT_PNG}, {"a.jpeg", io::FILEFORMAT_UNKNOWN},
      {"x.mp3", io::FILEFORMAT_MP3},     {"abc", io::FILEFORMAT_UNKNOWN},
      {"xpng", io::FILEFORMAT_UNKNOWN},  {"a.xpng", io::FILEFORMAT_PNG},
      {".wav", io::FILEFORMAT_UNKNOWN},  {"s.Wav", io::FILEFORMAT_WAV},
      {"t.ntx", io::FILEFORMAT_NTX},     {"t.pvr", io::FILEFORMAT_PVR},
      {"scene.hgr", io::FILEFORMAT_HGR}, {"a.bmp", io::FILEFORMAT_BMP},
      {"a.tga", io::FILEFORMAT_TGA},     {"a.dds", io::FILEFORMAT_DDS},
      {"a.psd", io::FILEFORMAT_PSD},     {"a.pcx", io::FILEFORMAT_PCX},
      {"a.pnm", io::FILEFORMAT_PNM},     {"a.gif", io::FILEFORMAT_GIF},
      {"a.tif", io::FILEFORMAT_TIF},     {"a.jpg", io::FILEFORMAT_JPG},
      {"a.txt", io::FILEFORMAT_UNKNOWN}, {"a.\xC3\xA9", io::FILEFORMAT_UNKNOWN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.format, io::guessFileFormat(lang::String(c.name)));
  }
}

// The PNG prefix cut to four bytes gives unknown, while five bytes give PNG. A std::string built
// from a C text stops at its first zero byte, so hgrf needs the explicit length 5 to keep its
// zero. Only some values of one byte are accepted: the fourth byte for JPG (E0, E1, E8 but not E2)
// and the second for PCX (2, 3, 5 but not 4).
TEST(FileFormatTest, GuessesByTheFirstFourBytes) {
  const struct {
    std::string bytes;
    io::FileFormat format;
  } cases[] = {
      {std::string("\x89PNG\r", 5), io::FILEFORMAT_PNG},
      {std::string("\xFF\xD8\xFF\xE0x", 5), io::FILEFORMAT_JPG},
      {std::string("\xFF\xD8\xFF\xE1x", 5), io::FILEFORMAT_JPG},
      {std::string("\xFF\xD8\xFF\xE8x", 5), io::FILEFORMAT_JPG},
      {std::string("\xFF\xD8\xFF\xE2x", 5), io::FILEFORMAT_UNKNOWN},
      {"GIF89a", io::FILEFORMAT_GIF},
      {"8BPS\1", io::FILEFORMAT_PSD},
      {std::string("\x0A\x02\x01\x01\0", 5), io::FILEFORMAT_PCX},
      {std::string("\x0A\x03\x01\x01\0", 5), io::FILEFORMAT_PCX},
      {std::string("\x0A\x05\x01\x01\0", 5), io::FILEFORMAT_PCX},
      {std::string("\x0A\x04\x01\x01\0", 5), io::FILEFORMAT_UNKNOWN},
      {"RIFF....WAVE", io::FILEFORMAT_WAV},
      {"hgrf\0", io::FILEFORMAT_UNKNOWN},
      {std::string("hgrf\0", 5), io::FILEFORMAT_HGR},
      {std::string("\x89PNG", 4), io::FILEFORMAT_UNKNOWN},
      {"", io::FILEFORMAT_UNKNOWN},
  };
  for (const auto& c : cases) {
    lang::Array<char> data;
    for (char byte : c.bytes) {
      data.add(byte);
    }
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(c.format, io::guessFileFormat(data));
  }
}

}  // namespace
