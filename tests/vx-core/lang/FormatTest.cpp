/*
 * Tests lang::Format: placeholders, escapes and options in patterns, errors for malformed
 * patterns, rendering into a fixed buffer, the argument limit and copies. It also tests the
 * Double, Float and Integer text parsers. render formats to a std::string, and failureOf turns a
 * thrown FormatException into its own rendered message.
 */
#include "lang/Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "lang/Double.h"
#include "lang/Float.h"
#include "lang/FormatException.h"
#include "lang/Integer.h"

namespace {

using lang::Format;
using lang::Formattable;
using lang::String;

std::string render(const Format& format) {
  return format.format().c_str();
}

// The message of the FormatException that rendering throws, or "no exception".
std::string failureOf(const Format& format) {
  try {
    format.format();
  } catch (const lang::FormatException& e) {
    return render(e.getMessage());
  }
  return "no exception";
}

// A backslash escapes the next character, and one at the end is dropped; a lone "{" at the end
// stays literal. x and X give 32-bit hex. d and i truncate toward zero and clamp to the int range.
// Plain {0} on numbers keeps 6 significant digits, so 1234567 becomes "1.23457e+06". Options may
// follow the digit without a comma, as in "{0#.0}". An empty Formattable renders nothing, and hex
// options pass strings through unchanged.
TEST(FormatTest, RendersPlaceholdersEscapesAndOptions) {
  struct Case {
    const char* pattern;
    Formattable argument;
    const char* expected;
  } cases[] = {
      {"x{0}y", "ab", "xaby"},
      {"x{0}y", 2.5, "x2.5y"},
      {"\\{0} and {0}", 7, "{0} and 7"},
      {"a\\\\b", 0, "a\\b"},
      {"ends\\", 0, "ends"},
      {"ends{", 0, "ends{"},
      {"{0,#.##}", 3.14159, "3.14"},
      {"{0,00.0}", 3.14159, "3.1"},
      {"{0,000}", 7, "007"},
      {"{0,#}", 2.5, "2"},
      {"{0,x}", 255, "ff"},
      {"{0,X}", -1, "FFFFFFFF"},
      {"{0,d}", 2.9, "2"},
      {"{0,i}", -2.9, "-2"},
      {"{0,03d}", 5, "5"},
      {"{0,.}", 0.25, "0.25"},
      {"{0,.00}", 0.25, "0.25"},
      {"{0#.0}", 1.25, "1.2"},
      {"{0,x}", "ab", "ab"},
      {"{0}", 3, "3"},
      {"{0}", 1234567, "1.23457e+06"},
      {"[{0}]", Formattable(), "[]"},
      {"{0,d}", 1e10, "2147483647"},
      {"{0,d}", -1e10, "-2147483648"},
      {"{0,x}", NAN, "0"},
      {"{0,#.##}", 1e40, "1e+40"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, render(Format(c.pattern, c.argument))) << c.pattern;
  }
  // A single digit selects the argument; the rest of the braces are options.
  EXPECT_EQ("a-3", render(Format("{0}-{10}", "a", 2.7)));
}

// The argument's braces and backslash come out as typed; only the pattern is parsed.
TEST(FormatTest, OutsideTextInAnArgumentIsNeverInterpreted) {
  EXPECT_EQ("File \"a{1}b\\{\" missing",
            render(Format("File \"{0}\" missing", String("a{1}b\\{"))));
}

// Each message names the pattern and the offending position. Two arguments are given, so {5} is
// out of range.
TEST(FormatTest, MalformedPlaceholdersThrowWithThePatternAndPosition) {
  struct Case {
    const char* pattern;
    const char* message;
  } cases[] = {
      {"{}", "Failed to format \"{}\", argument index not found at 1"},
      {"ab{x}", "Failed to format \"ab{x}\", digit expected at 3"},
      {"{5}", "Failed to format \"{5}\", invalid argument index at 1"},
      {"{0", "Failed to format \"{0\", '}' not found after 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.message, failureOf(Format(c.pattern, 1, 2))) << c.pattern;
  }
}

// The return value counts the whole result plus its terminating NUL ("abcdef" gives 7), whatever
// the buffer size. At most size-1 characters and a NUL are written, and nothing at all when size
// is 0.
TEST(FormatTest, RendersIntoABufferAndReportsTheWholeSize) {
  char buffer[8] = "zzzzzzz";
  EXPECT_EQ(7, Format("abcdef").format(buffer, 4));
  EXPECT_EQ(std::string("abc"), buffer);
  EXPECT_EQ('z', buffer[4]);
  char untouched[2] = {'q', 'q'};
  EXPECT_EQ(7, Format("abcdef").format(untouched, 0));
  EXPECT_EQ('q', untouched[0]);
  EXPECT_EQ(1, Format("").format(untouched, 0));
  EXPECT_EQ(1, Format("").format(buffer, 8));
  EXPECT_EQ(0, buffer[0]);
  // An argument that does not fit is cut at the buffer's end but counted whole.
  char small[6];
  // "ab" + "cdefghij" is 10 characters plus the NUL, 11 in all. A 6-byte buffer keeps "abcde".
  EXPECT_EQ(11, Format("ab{0}", "cdefghij").format(small, 6));
  EXPECT_EQ(std::string("abcde"), small);
  EXPECT_EQ(8, Format("{0}{1}", 1234, "xyz").format(small, 6));
  EXPECT_EQ(std::string("1234x"), small);
}

// Lengths on both sides of 512 are rendered without cutting.
TEST(FormatTest, LongMessagesAreRenderedWhole) {
  const std::string long600(600, 'w');
  EXPECT_EQ(long600, render(Format(long600.c_str())));
  EXPECT_EQ(long600, render(Format("{0}", long600.c_str())));
  EXPECT_EQ(long600 + " and more", render(Format("{0} and more", long600.c_str())));
  const std::string exactly511(511, 'e');
  EXPECT_EQ(exactly511, render(Format(exactly511.c_str())));
}

// With an argument array and a count, at most 10 arguments are kept and a negative count keeps
// none. Asking for an index past the count gives type NONE.
TEST(FormatTest, KeepsUpToTenArguments) {
  Formattable arguments[12];
  for (int i = 0; i < 12; ++i) {
    arguments[i] = Formattable(double(i));
  }
  EXPECT_EQ(10, Format("x", 12, arguments).arguments());
  const Format three("{0}{1}{2}", 3, arguments);
  EXPECT_EQ(3, three.arguments());
  EXPECT_EQ("012", render(three));
  EXPECT_EQ(0, Format("x", -1, arguments).arguments());
  // A literal 0 after a count is a number argument, not an argument array.
  EXPECT_EQ("1 0", render(Format("{0} {1}", 1, 0)));
  const Format ten("{9}{0}", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9);
  EXPECT_EQ(10, ten.arguments());
  EXPECT_EQ("90", render(ten));
  EXPECT_EQ(Formattable::STRING, Format("{0}", "s").getArgument(0).type());
  EXPECT_EQ(Formattable::NONE, Format("{0}", "s").getArgument(1).type());
}

// The copy owns its own pattern, so setPattern changes only the copy and its arguments stay as
// they were.
TEST(FormatTest, CopiesAndReplacesPatterns) {
  Format format("{0}:{1}", "a", 2);
  Format copy(format);
  copy.setPattern("{1}-{0}");
  EXPECT_EQ("a:2", render(format));
  EXPECT_EQ("2-a", render(copy));
  EXPECT_EQ("{1}-{0}", std::string(copy.pattern().c_str()));
  EXPECT_EQ(2, copy.getArgument(1).doubleValue());
  EXPECT_EQ("a", std::string(copy.getArgument(0).stringValue().c_str()));
}

// With an error pointer, a failure returns 0 and sets the error there. Without one, "2ex" and ".x"
// throw FormatException, while "word" just yields 0. With only an end pointer, parsing stops at
// the first character not part of the number.
TEST(NumberParseTest, DoubleAndFloatReportOnlyThroughTheirErrorPointer) {
  int error = -1;
  const char* end = nullptr;
  EXPECT_EQ(0, lang::Double::parse("2ex", &end, &error));
  EXPECT_EQ(648, error);
  try {
    lang::Double::parse("2ex");
    FAIL() << "no exception";
  } catch (const lang::FormatException& e) {
    EXPECT_EQ("Double::parse(2ex) failed", render(e.getMessage()));
  }
  EXPECT_THROW(lang::Float::parse(".x"), lang::FormatException);
  EXPECT_EQ(0, lang::Double::parse("word"));
  EXPECT_DOUBLE_EQ(-1250, lang::Double::parse("  -12.5e2x", &end));
  EXPECT_EQ('x', *end);
  EXPECT_FLOAT_EQ(0.1f, lang::Float::parse("0.1"));
}

// The float range's ends as the particle clocks use them: the largest finite float and
// the smallest normal one, which the parser reads back from their decimal texts.
TEST(NumberParseTest, FloatRangeEndsAreTheLargestFiniteAndSmallestNormalFloats) {
  EXPECT_EQ(lang::Float::MAX_VALUE, lang::Float::parse("3.4028235e38"));
  EXPECT_EQ(lang::Float::MIN_VALUE, lang::Float::parse("1.1754944e-38"));
  // One step above MAX_VALUE is infinity, and one step below MIN_VALUE is no longer normal.
  EXPECT_TRUE(std::isinf(std::nextafter(lang::Float::MAX_VALUE, HUGE_VALF)));
  EXPECT_FALSE(std::isnormal(std::nextafter(lang::Float::MIN_VALUE, 0.f)));
}

// Out-of-range values clamp to INT_MAX or INT_MIN, yet end still moves past every digit. Leading
// spaces are skipped. The error stays at -3 in each case, so Integer never writes it for these
// texts.
TEST(NumberParseTest, IntegerClampsToThirtyTwoBits) {
  struct Case {
    const char* text;
    int value;
    int endOffset;
  } cases[] = {
      {" 42abc", 42, 3},
      {"abc", 0, 0},
      {"-17", -17, 3},
      {"+5", 5, 2},
      {"2147483647", INT_MAX, 10},
      {"2147483648", INT_MAX, 10},
      {"-2147483648", INT_MIN, 11},
      {"-99999999999999999999", INT_MIN, 21},
      {"99999999999", INT_MAX, 11},
  };
  for (const Case& c : cases) {
    const char* end = nullptr;
    int error = -3;
    EXPECT_EQ(c.value, lang::Integer::parse(c.text, &end, &error)) << c.text;
    EXPECT_EQ(c.endOffset, end - c.text) << c.text;
    EXPECT_EQ(-3, error);
  }
  EXPECT_EQ(12, lang::Integer::parse("12"));
}

}  // namespace
