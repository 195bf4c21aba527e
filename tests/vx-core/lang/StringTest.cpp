/*
 * Tests lang::String, a byte string with 15 inline bytes that moves to a heap block when it
 * outgrows them. The tests cover capacity growth, aliasing between a string and its own bytes,
 * unsigned byte comparison, searching, splitting, and ASCII-only case and whitespace handling.
 * They also cover the static scanners scanDouble and scanString, conversion to and from UTF-16 and
 * other encodings through lang::UTFConverter, lang::Character classification, and move semantics.
 * The text helper turns each result into a std::string by length, so embedded NULs are compared
 * too.
 */
#include "lang/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "lang/Character.h"
#include "lang/UTFConverter.h"

namespace {

using lang::String;

// Uses length() rather than the terminator, so a string that holds NUL bytes converts in full.
std::string text(const String& s) {
  return std::string(s.c_str(), size_t(s.length()));
}

TEST(StringTest, EmptyStringIsInlineAndTerminated) {
  String s;
  EXPECT_EQ(0, s.length());
  EXPECT_EQ(15, s.capacity());
  EXPECT_EQ(0, s.c_str()[0]);
  EXPECT_EQ(0, String(nullptr).length());
}

// A new capacity is the larger of the length needed and the old capacity plus half of it. So 15
// becomes 22 (15 + 7), 22 plus one byte becomes 33 (22 + 11), and 22 plus 40 bytes needs 62, which
// beats 33.
TEST(StringTest, CapacityFollowsTheGrowthRule) {
  String s;
  s.assign(std::string(15, 'a').c_str(), 15);
  EXPECT_EQ(15, s.capacity());
  s.assign(std::string(16, 'b').c_str(), 16);
  EXPECT_EQ(22, s.capacity());  // the larger of 16 and 15 + 7

  String full(std::string(22, 'c').c_str());
  EXPECT_EQ(22, full.capacity());
  String plusOne(full);
  plusOne.append(1, 'x');
  EXPECT_EQ(33, plusOne.capacity());
  String plusForty(full);
  plusForty.append(40, 'x');
  EXPECT_EQ(62, plusForty.capacity());  // the need wins
  EXPECT_EQ(62, plusForty.length());
}

// Assigning or erasing never gives back a grown block. A copy sizes itself to its contents, so ten
// bytes fit back into the 15 inline bytes.
TEST(StringTest, CapacityNeverShrinksAndCopiesStartFresh) {
  String s(std::string(40, 'a').c_str());
  const int grown = s.capacity();
  s = "0123456789";
  EXPECT_EQ(grown, s.capacity());
  s.erase(0);
  EXPECT_EQ(grown, s.capacity());
  s = "0123456789";
  String copy(s);
  EXPECT_EQ(15, copy.capacity());
  EXPECT_EQ("0123456789", text(copy));
}

// Each call reads from the string's own bytes. The source must be read before the target is
// overwritten or reallocated.
TEST(StringTest, AssignAndAppendHandleTheirOwnBytes) {
  String sub("abcdefg");
  sub.assign(sub, 2, 3);
  EXPECT_EQ("cde", text(sub));

  String fromPointer("hello world");
  fromPointer.assign(fromPointer.c_str() + 1, 4);
  EXPECT_EQ("ello", text(fromPointer));

  String twice("0123456789");  // appending itself must read before the block moves
  twice.append(twice);
  EXPECT_EQ("01234567890123456789", text(twice));

  String pointerAppend("0123456789abcd");
  pointerAppend.append(pointerAppend.c_str() + 2, 12);
  EXPECT_EQ("0123456789abcd23456789abcd", text(pointerAppend));

  String self("same");
  String& alias = self;
  self = alias;
  EXPECT_EQ("same", text(self));
}

// A count past the end is cut to the bytes available. A start at the end, or a count of zero,
// gives an empty string, and a null pointer with length 0 is allowed.
TEST(StringTest, AssignTakesAtMostTheAvailableBytes) {
  String source("abcdef");
  String s;
  s.assign(source, 4, 100);
  EXPECT_EQ("ef", text(s));
  s.assign(source, 6, unsigned(-1));
  EXPECT_EQ("", text(s));
  s.assign(3, 'z');
  EXPECT_EQ("zzz", text(s));
  s.assign(nullptr, 0);
  EXPECT_EQ(0, s.length());
  s.append(String("xyz"), 1, 0);
  EXPECT_EQ(0, s.length());
}

TEST(StringTest, EraseRemovesARangeAndKeepsTheCapacity) {
  String s("abcdef");
  s.erase(2, unsigned(-1));
  EXPECT_EQ("ab", text(s));
  EXPECT_EQ(15, s.capacity());
  String middle("abcdef");
  middle.erase(1, 2);
  EXPECT_EQ("adef", text(middle));
  EXPECT_EQ(0, middle.c_str()[4]);
}

// Bytes compare as unsigned, so 0xFF sorts after 'a', and a proper prefix sorts first. The
// embedded NUL counts toward the length, so "a\0b" differs from "a".
TEST(StringTest, ComparesBytesUnsignedAndShorterFirst) {
  EXPECT_TRUE(String("a") < String("\xff"));
  EXPECT_TRUE(String("ab") < String("abc"));
  EXPECT_FALSE(String("abc") < String("ab"));
  EXPECT_TRUE(String("abd") > String("abc"));
  EXPECT_TRUE(String("abc") == String("abc"));
  EXPECT_TRUE(String("ab") != String("abc"));
  String heap(std::string(30, 'k').c_str());
  heap.assign(heap, 0, 3);  // heap-stored "kkk"
  EXPECT_TRUE(heap == String("kkk"));
  String withNul;
  withNul.assign("a\0b", 3);
  EXPECT_FALSE(withNul == String("a"));
  EXPECT_EQ(3, withNul.length());
}

// getChars copies indices 1 to 3 with no terminator. get copies at most size - 1 bytes and then a
// terminator. Adding a null const char* adds nothing.
TEST(StringTest, CopiesOut) {
  String s("abcdef");
  char buffer[8] = "xxxxxxx";
  s.getChars(1, 4, buffer);
  EXPECT_EQ(std::string("bcdxxxx"), buffer);
  s.get(buffer, 4);
  EXPECT_EQ(std::string("abc"), buffer);
  s.get(buffer, 8);
  EXPECT_EQ(std::string("abcdef"), buffer);
  EXPECT_EQ("abcdefgh", text(s + "gh"));
  EXPECT_EQ("abcdef", text(s + static_cast<const char*>(nullptr)));
  EXPECT_EQ("abcdefabcdef", text(s + s));
}

// An empty needle gives -1 from indexOf but from from lastIndexOf. lastIndexOf finds the last
// match starting at or before from, with from cut to the last possible start, so "f" from 9 gives
// 5 and "ab" from 9 gives 0.
TEST(StringTest, Searches) {
  const String s("abcdef");
  struct Case {
    const char* needle;
    int from;
    int index;
    int lastIndex;
  } cases[] = {
      {"", 0, -1, 0},  {"", 3, -1, 3},         {"cd", 0, 2, -1}, {"cd", 3, -1, 2}, {"f", 0, 5, -1},
      {"f", 9, -1, 5}, {"abcdefg", 0, -1, -1}, {"x", 0, -1, -1}, {"ab", 9, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.index, s.indexOf(c.needle, c.from)) << c.needle << " from " << c.from;
    EXPECT_EQ(c.lastIndex, s.lastIndexOf(c.needle, c.from)) << c.needle << " from " << c.from;
  }
  EXPECT_EQ(-1, String().indexOf("a", 0));
  EXPECT_EQ(3, String("abab").lastIndexOf("b", 3));
  EXPECT_EQ(1, String("abab").lastIndexOf("b", 2));
}

// startsWith("") is false but endsWith("") is true. regionMatches rejects negative offsets or
// lengths, and accepts a zero-length region at the very end.
TEST(StringTest, StartsEndsAndRegions) {
  const String s("abcdef");
  EXPECT_TRUE(s.startsWith("abc"));
  EXPECT_FALSE(s.startsWith(""));
  EXPECT_FALSE(String().startsWith(""));
  EXPECT_FALSE(s.startsWith("abcdefg"));
  EXPECT_TRUE(s.endsWith("def"));
  EXPECT_TRUE(s.endsWith(""));
  EXPECT_FALSE(s.endsWith("xdef"));
  EXPECT_TRUE(s.regionMatches(2, "xcdx", 1, 2));
  EXPECT_TRUE(s.regionMatches(6, "x", 1, 0));
  EXPECT_FALSE(s.regionMatches(5, "fg", 0, 2));
  EXPECT_FALSE(s.regionMatches(-1, "a", 0, 1));
  EXPECT_FALSE(s.regionMatches(0, "a", -1, 1));
  EXPECT_FALSE(s.regionMatches(0, "abc", 0, -1));
}

// Only ASCII whitespace is trimmed, so 0xA0 stays. Only ASCII letters change case, so the UTF-8
// bytes of a-umlaut pass through unchanged.
TEST(StringTest, DerivedStrings) {
  EXPECT_EQ("hi", text(String("  \t hi \n").trim()));
  EXPECT_EQ("", text(String("   ").trim()));
  EXPECT_EQ("\xa0x", text(String("\xa0x ").trim()));
  EXPECT_EQ("\xc3\xa4-B", text(String("\xc3\xa4-b").toUpperCase()));
  EXPECT_EQ("abc\xc3\x84", text(String("AbC\xc3\x84").toLowerCase()));
  EXPECT_EQ("a.b.c", text(String("a/b/c").replace('/', '.')));
}

// Every separator ends a piece, so leading, doubled and trailing separators give empty pieces. An
// empty text gives one empty piece, and an empty separator leaves the text whole.
TEST(StringTest, SplitsAtEverySeparator) {
  struct Case {
    const char* text;
    const char* separator;
    std::vector<std::string> pieces;
  } cases[] = {
      {",a,,b,", ",", {"", "a", "", "b", ""}},
      {"a,b", ",", {"a", "b"}},
      {"a,", ",", {"a", ""}},
      {"", ",", {""}},
      {"a,b", "", {"a,b"}},
      {"x::y::z", "::", {"x", "y", "z"}},
  };
  for (const Case& c : cases) {
    lang::Array<String> pieces = String(c.text).split(c.separator);
    std::vector<std::string> got;
    for (const String& piece : pieces) {
      got.push_back(text(piece));
    }
    EXPECT_EQ(c.pieces, got) << c.text;
  }
}

// Each case pairs an input with the value, end offset and error code the test expects. error
// starts at -1, so a case expecting 0 also checks that the scanner wrote it. 'd' is accepted as an
// exponent marker, as "2d3" gives 2000. Overflow, by exponent or by 400 digits, gives signed
// HUGE_VAL, underflow gives 0, and an endOffset of -1 skips the end check.
TEST(StringTest, ScanDoubleReadsNumbersAndStopsAtTheirEnd) {
  const std::string digits400(400, '9');
  struct Case {
    std::string input;
    double value;
    int endOffset;
    int error;
  } cases[] = {
      {"  -12.5e2x", -1250, 9, 0},
      {"3.25", 3.25, 3, 0},
      {"1e5", 100000, 2, 0},
      {"1.5E-2", 0.015, 5, 0},
      {"2d3", 2000, 2, 0},
      {"+7 ", 7, 2, 0},
      {"5.", 5, 1, 0},
      {".5", 0.5, 1, 0},
      {"1e", 0, 1, 0},
      {"1e+", 0, 2, 0},
      {"-", 0, 0, 0},
      {".", 0, 0, 0},
      {"", 0, 0, 0},
      {"   ", 0, 2, 0},
      {"abc", 0, 0, 0},
      {".x", 0, 1, 623},
      {"2ex", 0, 2, 648},
      {"2e-x", 0, 3, 648},
      {"1e400", HUGE_VAL, 4, 0},
      {"-1e400", -HUGE_VAL, 5, 0},
      {digits400, HUGE_VAL, -1, 0},
      {"-" + digits400, -HUGE_VAL, -1, 0},
      {"1e-400", 0, 5, 0},
  };
  for (const Case& c : cases) {
    const char* end = nullptr;
    int error = -1;
    const double value = String::scanDouble(c.input.c_str(), &end, &error);
    if (std::isinf(c.value)) {
      EXPECT_EQ(c.value, value) << c.input;
    } else {
      EXPECT_DOUBLE_EQ(c.value, value) << c.input;
    }
    if (c.endOffset >= 0) {
      EXPECT_EQ(c.endOffset, end - c.input.c_str()) << c.input;
    }
    EXPECT_EQ(c.error, error) << c.input;
  }
  // Digits beyond double precision are still read. A null end pointer and a null error pointer are
  // both accepted.
  EXPECT_DOUBLE_EQ(0.12345678901234567, String::scanDouble("0.1234567890123456789012", 0, 0));
  EXPECT_EQ(-3, String::scanDouble("-3", nullptr, nullptr));
}

// Leading whitespace is skipped. At most size - 1 bytes of the word are copied, plus a terminator,
// and the count copied is returned. end still moves past the whole word, so the first call stops
// at input + 5, after "foo" although only "fo" was kept. At the end of the input, 0 is returned
// with an empty word.
TEST(StringTest, ScanStringCopiesOneWord) {
  const char* input = "  foo bar";
  char word[8];
  const char* end = nullptr;
  EXPECT_EQ(2, String::scanString(input, word, 3, &end));
  EXPECT_EQ(std::string("fo"), word);
  EXPECT_EQ(input + 5, end);
  EXPECT_EQ(3, String::scanString(end, word, 8, &end));
  EXPECT_EQ(std::string("bar"), word);
  EXPECT_EQ(0, String::scanString(end, word, 8, nullptr));
  EXPECT_EQ(std::string(""), word);
}

// getUTF16 writes at most size - 1 units plus a terminating 0 and returns the units written, so a
// buffer of 2 holds only 'a'. A surrogate pair decodes to one code point and becomes four UTF-8
// bytes.
TEST(StringTest, ProducesUTF16) {
  const String s("a\xc3\xa9");
  short units[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(2, s.getUTF16(units, 8));
  EXPECT_EQ(0x61, units[0]);
  EXPECT_EQ(0xE9, units[1]);
  EXPECT_EQ(0, units[2]);
  short two[2] = {9, 9};
  EXPECT_EQ(1, s.getUTF16(two, 2));
  EXPECT_EQ(0x61, two[0]);
  EXPECT_EQ(0, two[1]);

  const short emoji[] = {0x61, short(0xD83D), short(0xDE00), 0};
  EXPECT_EQ("a\xf0\x9f\x98\x80", text(String::fromUTF16(emoji)));
}

// The return counts every encoded byte even when it does not fit: two code points at 4 bytes each
// give 8. Only the whole first unit lands in the 6-byte buffer, and the rest stays zero.
TEST(StringTest, GetBytesCountsEveryEncodedByte) {
  lang::UTFConverter utf32(lang::UTFConverter::UTF32BE);
  const String s("a\xc3\xa9\xff");  // the lone 0xFF does not decode and is skipped
  unsigned char out[6] = {};
  EXPECT_EQ(8, s.getBytes(out, 6, utf32));
  const unsigned char expected[6] = {0, 0, 0, 0x61, 0, 0};
  EXPECT_EQ(0, std::memcmp(expected, out, 6));
  lang::UTFConverter ascii(lang::UTFConverter::ASCII);
  char plain[4] = {};
  EXPECT_EQ(1, s.getBytes(plain, 4, ascii));  // the e-acute cannot be encoded and is dropped
  EXPECT_EQ('a', plain[0]);
}

// Bytes that cannot be decoded are dropped: the odd trailing UTF-16 byte, a stray continuation
// byte, a truncated lead byte, and a UTF-32 value that is too large. The ASCII converter reads
// 0xE9 as U+00E9.
TEST(StringTest, DecodesForeignBytes) {
  const char odd[] = {'a', 0, 'b'};
  EXPECT_EQ("a", text(String(odd, 3, lang::UTFConverter(lang::UTFConverter::UTF16))));
  const unsigned char latin[] = {'x', 0xE9};
  EXPECT_EQ("x\xc3\xa9", text(String(latin, 2, lang::UTFConverter(lang::UTFConverter::ASCII))));
  const lang::UTFConverter utf8(lang::UTFConverter::UTF8);
  const unsigned char broken[] = {0x80, 'o', 'k', 0xC3};
  EXPECT_EQ("ok", text(String(broken, 4, utf8)));
  // Continuation bytes are not tested: C3 'k' decodes as U+00EB.
  const unsigned char loose[] = {'o', 0xC3, 'k'};
  EXPECT_EQ("o\xc3\xab", text(String(loose, 3, utf8)));
  const unsigned char tooLarge[] = {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 'z'};
  EXPECT_EQ("z", text(String(tooLarge, 8, lang::UTFConverter(lang::UTFConverter::UTF32BE))));
  EXPECT_EQ(0, String(latin, 0, lang::UTFConverter(lang::UTFConverter::ASCII)).length());
}

// Only ASCII counts: 0xE4 is not a letter, and 0xA0, or any value above 255, is not whitespace,
// but 11 is. -1 is not a digit, and '_' is neither a letter nor a digit.
TEST(CharacterTest, ClassifiesAsciiOnly) {
  EXPECT_FALSE(lang::Character::isLetter(0xE4));
  EXPECT_TRUE(lang::Character::isWhitespace(11));
  EXPECT_FALSE(lang::Character::isDigit(-1));
  EXPECT_TRUE(lang::Character::isLetterOrDigit('7'));
  EXPECT_TRUE(lang::Character::isLetterOrDigit('q'));
  EXPECT_FALSE(lang::Character::isLetterOrDigit('_'));
  EXPECT_TRUE(lang::Character::isUpperCase('Z'));
  EXPECT_FALSE(lang::Character::isUpperCase('z'));
  EXPECT_TRUE(lang::Character::isLowerCase('z'));
  EXPECT_FALSE(lang::Character::isWhitespace(0xA0));
  EXPECT_FALSE(lang::Character::isWhitespace(0x85 + 256));
}

// Moves hand the heap block over without copying it and leave the source empty and
// usable; inline text is copied.
TEST(StringTest, MovesTakeTheBlockAndLeaveTheSourceEmpty) {
  lang::String heap("a text longer than the inline bytes");
  const char* block = heap.c_str();
  lang::String moved(std::move(heap));
  EXPECT_EQ(block, moved.c_str());
  EXPECT_STREQ("a text longer than the inline bytes", moved.c_str());
  EXPECT_EQ(0, heap.length());
  EXPECT_STREQ("", heap.c_str());
  heap = "reused";
  EXPECT_STREQ("reused", heap.c_str());

  lang::String inlineText("short");
  lang::String movedInline(std::move(inlineText));
  EXPECT_STREQ("short", movedInline.c_str());
  EXPECT_EQ(0, inlineText.length());

  // Assignment frees the target's own block (the leak check sees it) and takes the other.
  lang::String target("another text longer than the inline bytes");
  target = std::move(moved);
  EXPECT_EQ(block, target.c_str());
  EXPECT_EQ(0, moved.length());
  target = std::move(movedInline);
  EXPECT_STREQ("short", target.c_str());

  // A self-move must keep the contents rather than freeing them or emptying the string.
  lang::String& self = target;
  target = std::move(self);
  EXPECT_STREQ("short", target.c_str());
}

}  // namespace
