// Our resource writer: the bytes it writes for each kind and layout, and the command-line
// program that writes the same bytes from a text description.

#include "tools/reswriter/ResWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TempFolder.h"

namespace {

using reswriter::Bytes;

// Turns each byte into two lowercase hex digits, high nibble first, so a byte 0x7f becomes "7f"
// and an empty Bytes gives ""; every expected file below is written in this form.
std::string hex(const Bytes& b) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t v : b.data) {
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

TEST(ResWriterTest, WritesTheFieldsBigEndianInTableOrder) {
  // The payload here is 26 bytes, hence the chunk size 0x1a: 2 for the version, 7 for the image
  // name (a 16-bit length of 5 and its bytes), 2 for the count, 3 for "a" and 12 for six 16-bit
  // fields. The leading 0x22 is 34, those 26 plus the 4-byte tag and the 4-byte size. The field -1
  // comes out as ffff and 0x7FFF as 7fff, both big-endian.
  const reswriter::Sheet sheet = {"s.png", {{"a", 1, 2, 3, 4, -1, 0x7FFF}}};
  // "VX3D", length 31, "SPRT", size 23, version 1, "s.png", count 1, "a", six int16.
  EXPECT_EQ(
      "56583344"
      "00000022"
      "53505254"
      "0000001a"
      "0001"
      "0005732e706e67"
      "0001"
      "000161"
      "0001000200030004ffff7fff",
      hex(reswriter::sheetFile(sheet)));
  // The older sheet layout is the same payload without header, tag, size or version: it starts
  // straight at the image name.
  EXPECT_EQ(
      "0005732e706e670001000161"
      "0001000200030004ffff7fff",
      hex(reswriter::olderSheetFile(sheet)));

  // Leading 20 is written as 0014 and tracking -1 as ffff, then the glyph count; the glyph code
  // 0xFFFF keeps all 16 bits.
  const reswriter::Font font = {"f.png", 20, -1, {{0xFFFF, 1, 2, 3, 4, 5}}};
  EXPECT_EQ(
      "0005662e706e67"
      "0014ffff0001"
      "ffff00010002000300040005",
      hex(reswriter::olderFontFile(font)));

  reswriter::CompositeSet set;
  set.version = 2;
  set.composites = {{"c", {{"p", 1, -2}}, {{"e", 3, 4}}}};
  // The set's version 2 appears nowhere in these bytes, which start with the composite count. Each
  // composite has its name, a counted list of parts (name and two offsets, -2 as fffe) and a
  // counted list of extras in the same shape.
  EXPECT_EQ(
      "0001"
      "000163"
      "0001"
      "000170"
      "0001fffe"
      "0001"
      "000165"
      "00030004",
      hex(reswriter::compositePayload(set)));
}

TEST(ResWriterTest, OlderTextSetOffsetsPointAtEachGroup) {
  // The set holds the locales, then the identifiers, then one list of texts per locale; the block
  // length 7 counts the count byte plus the two 3-byte locale names.
  const reswriter::TextSet set = {{"a", "b"}, {"X"}, {{"1"}, {"22"}}};
  // Header byte, block length 7, count 2, "a", "b", one identifier "X", offsets 4 and 3,
  // then "1" and "22".
  EXPECT_EQ(
      "00"
      "00000007"
      "02"
      "000161"
      "000162"
      "0001"
      "000158"
      "00000004"
      "00000003"
      "000131"
      "00023232",
      hex(reswriter::olderTextFile(set)));
}

// Each case writes its description to in.txt, runs the tool with the input and output paths and
// compares the output file with what the library returns for the same data. The descriptions show
// that lines starting with "#" are skipped, a glyph code may be written in hex (0x67 is 103), a
// text line keeps the rest of its line, commas and spaces included, and a text left out (fi_FI
// BYE) is written as an empty string.
TEST(ResWriterTest, CommandLineWritesTheSameBytesAsTheLibrary) {
  vxtest::TempFolder folder;
  reswriter::Sheet sheet = {"sheet.png",
                            {{"ball", 0, 0, 32, 32, 16, 16}, {"box", 32, 0, 8, 9, 0, 9}}};
  reswriter::CompositeSet composites;
  composites.version = 2;
  composites.composites = {{"pair", {{"ball", 0, 0}, {"box", 30, -20}}, {{"note", 1, 2}}},
                           {"empty", {}, {}}};
  reswriter::Font font = {"font.png", 24, 1, {{65, 0, 0, 10, 12, 10}, {103, 10, 0, 8, 12, 7}}};
  reswriter::TextSet texts = {
      {"en_EN", "fi_FI"}, {"HELLO", "BYE"}, {{"Hello, world", "Bye"}, {"Hei maailma", ""}}};
  const struct {
    const char* label;
    const char* description;
    Bytes expected;
  } cases[] = {
      {"sheet",
       "# a sheet\nkind sheet\nimage sheet.png\nsprite ball 0 0 32 32 16 16\n"
       "sprite box 32 0 8 9 0 9\n",
       reswriter::sheetFile(sheet)},
      {"older sheet",
       "kind sheet\nlayout older\nimage sheet.png\nsprite ball 0 0 32 32 16 16\n"
       "sprite box 32 0 8 9 0 9\n",
       reswriter::olderSheetFile(sheet)},
      {"composites",
       "kind composites\nversion 2\ncomposite pair\npart ball 0 0\npart box 30 -20\n"
       "extra note 1 2\ncomposite empty\n",
       reswriter::compositeFile(composites)},
      {"font",
       "kind font\nimage font.png\nleading 24\ntracking 1\nglyph 65 0 0 10 12 10\n"
       "glyph 0x67 10 0 8 12 7\n",
       reswriter::fontFile(font)},
      {"older font",
       "kind font\nlayout older\nimage font.png\nleading 24\ntracking 1\n"
       "glyph 65 0 0 10 12 10\nglyph 103 10 0 8 12 7\n",
       reswriter::olderFontFile(font)},
      {"texts",
       "kind texts\nlocales en_EN fi_FI\ntext en_EN HELLO Hello, world\ntext fi_FI HELLO Hei "
       "maailma\ntext en_EN BYE Bye\n",
       reswriter::textFile(texts)},
      {"older texts",
       "kind texts\nlayout older\nlocales en_EN fi_FI\ntext en_EN HELLO Hello, world\n"
       "text fi_FI HELLO Hei maailma\ntext en_EN BYE Bye\n",
       reswriter::olderTextFile(texts)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string description = folder.write("in.txt", std::string(c.description));
    const std::string output = folder / "out.bin";
    // ASSERT ends the test at the first case whose command exits non-zero, as its output file
    // would then hold nothing to compare.
    ASSERT_EQ(0,
              std::system((std::string(VX_RESWRITER) + " " + description + " " + output).c_str()));
    EXPECT_EQ(c.expected.str(), vxtest::readFile(output));
  }
}

// Every bad description must make the tool exit non-zero and write the description file's name
// followed by a colon to standard error, which the shell redirects into err.txt.
TEST(ResWriterTest, CommandLineRefusesABadDescription) {
  vxtest::TempFolder folder;
  const char* descriptions[] = {
      "kind sheet\nsprite a 1 2 3\n",        // too few fields
      "kind sheet\nsprite a 1 2 3 4 5 x\n",  // not a number
      "kind composites\npart a 1 2\n",       // part before any composite
      "kind texts\ntext en_EN A a\n",        // locale not listed
      "image a.png\n",                       // no kind
      "kind sheet\nfoo\n",                   // unknown record
  };
  for (const char* d : descriptions) {
    SCOPED_TRACE(d);
    const std::string description = folder.write("in.txt", std::string(d));
    const std::string command = std::string(VX_RESWRITER) + " " + description + " " +
                                (folder / "out.bin") + " 2>" + (folder / "err.txt");
    EXPECT_NE(0, std::system(command.c_str()));
    EXPECT_NE(std::string::npos, vxtest::readFile(folder / "err.txt").find("in.txt:"));
  }
}

}  // namespace
