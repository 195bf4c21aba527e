/*
 * Tests io::PropertyParser, which reads key = value text into pairs that can be walked in text
 * order or looked up as strings, booleans, numbers or vectors. Each parser gets the text and a set
 * name, and the name appears in its error messages. failure returns the message of the IOException
 * a call throws, so the tests compare messages exactly. reset replaces the text and name of an
 * existing parser.
 */
#include "io/PropertyParser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "io/IOException.h"

namespace {

using io::PropertyParser;

std::string messageOf(const lang::Throwable& e) {
  return e.getMessage().format().c_str();
}

// The message of the IOException that f throws, or "" when it throws none.
template <class F>
std::string failure(F f) {
  try {
    f();
  } catch (const io::IOException& e) {
    return messageOf(e);
  }
  return "";
}

std::vector<std::pair<std::string, std::string>> pairsInTextOrder(const PropertyParser& parser) {
  // Bounded, so that an iterator that never reaches the end fails instead of looping.
  const size_t limit = 10000;
  std::vector<std::pair<std::string, std::string>> pairs;
  // The loop stops once 10001 pairs are held, which the check below reports as a failure.
  for (PropertyParser::ConstIterator it = parser.begin();
       it != parser.end() && pairs.size() <= limit; ++it) {
    pairs.emplace_back(it.key(), it.value());
  }
  EXPECT_LE(pairs.size(), limit) << "the iterator never reached the end";
  return pairs;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keys are lowercased and values trimmed. A semicolon or newline ends a pair, and -- starts a
// comment even inside a value (x--y gives x). Only the first = splits, and a value may start on
// the next line. Keys may be empty or repeated, and repeats stay in text order.
TEST(PropertyParserTest, GrammarTable) {
  const struct {
    const char* text;
    Pairs pairs;
  } cases[] = {
      {"", {}},
      {"  \n\t ", {}},
      {"A = 1", {{"a", "1"}}},
      {"a = 1 -- one\nb = 2", {{"a", "1"}, {"b", "2"}}},
      {"a = 1; b = 2", {{"a", "1"}, {"b", "2"}}},
      {"a = 1;", {{"a", "1"}}},
      {"a =\nb", {{"a", "b"}}},
      {"a = b = c", {{"a", "b = c"}}},
      {"= 5", {{"", "5"}}},
      {"a = x \t \r\nb=y", {{"a", "x"}, {"b", "y"}}},
      {"a = x--y", {{"a", "x"}}},
      {"k = 1\nk = 2", {{"k", "1"}, {"k", "2"}}},
      {"Name\t=  \"quoted text\" ", {{"name", "\"quoted text\""}}},
      {"x = 1 -- comment\n-- whole line\ny = 2", {{"x", "1"}, {"y", "2"}}},
      {"a =", {{"a", ""}}},
  };
  for (const auto& c : cases) {
    PropertyParser parser(c.text, "set");
    EXPECT_EQ(pairsInTextOrder(parser), c.pairs) << c.text;
  }
}

TEST(PropertyParserTest, EmptyTextHasNoPairs) {
  PropertyParser parser("", "empty");
  EXPECT_FALSE(parser.begin() != parser.end());
  // Empty text has no pairs, so even the empty key, which "= 5" would create, is absent.
  EXPECT_FALSE(parser.hasKey(""));
}

TEST(PropertyParserTest, TextEndsAtNulByte) {
  // The string holds 11 bytes with a zero after "a = 1", and parsing stops there.
  PropertyParser parser(lang::String().assign("a = 1\0b = 2", 11), "set");
  EXPECT_EQ(pairsInTextOrder(parser), (Pairs{{"a", "1"}}));
}

TEST(PropertyParserTest, MissingEqualsNamesKeyLineSetAndText) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"a = 1 -- one\nb c",
       "Missing \"b=<value>\" on line 2 of property set \"scene\":\na = 1 \nb c"},
      {"a b = 1", "Missing \"a=<value>\" on line 1 of property set \"scene\":\na b = 1"},
      {"a = 1\nB\n\n", "Missing \"b=<value>\" on line 4 of property set \"scene\":\na = 1\nB\n\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure([&] { PropertyParser parser(c.text, "scene"); }), c.message) << c.text;
  }
}

// The failed reset has already taken the new text and name: the pair before the error is present,
// the old pair is gone, and messages name "new".
TEST(PropertyParserTest, FailedResetKeepsNewTextAndName) {
  PropertyParser parser("x = 1", "old");
  EXPECT_NE(failure([&] { parser.reset("a = 1\nc", "new"); }), "");
  EXPECT_EQ(parser.getInt("a"), 1);
  EXPECT_FALSE(parser.hasKey("x"));
  EXPECT_EQ(failure([&] { parser.getInt("x"); }), "Failed to parse number, no key x in \"new\"");
}

// Keys are stored lowercased, but lookups use the key as given, so A is not found; getString gives
// nullptr for a missing key.
TEST(PropertyParserTest, KeysAreStoredLowerCaseAndLookedUpExactly) {
  PropertyParser parser("A = 1", "set");
  EXPECT_EQ(parser.getInt("a"), 1);
  EXPECT_EQ(failure([&] { parser.getInt("A"); }), "Failed to parse number, no key A in \"set\"");
  EXPECT_TRUE(parser.hasKey("a"));
  EXPECT_FALSE(parser.hasKey("A"));
  EXPECT_EQ(parser.getString("A"), nullptr);
}

TEST(PropertyParserTest, LookupFindsEveryKeyAmongMany) {
  std::string text;
  // 7919 and 200 share no factor, so i * 7919 % 200 takes every value 0..199 once, in a scrambled
  // order.
  for (int i = 0; i < 200; ++i) {
    text += "key" + std::to_string(i * 7919 % 200) + " = " + std::to_string(i * 7919 % 200) + "\n";
  }
  // Keys that are prefixes or extensions of others (k, key, keyz), plus a non-ASCII key, check
  // that a lookup matches whole keys only.
  text += "k = short\nkey = middle\nkeyz = last\n\xc3\xa4 = umlaut";
  PropertyParser parser(text.c_str(), "many");
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(parser.getInt(("key" + std::to_string(i)).c_str()), i);
  }
  EXPECT_STREQ(parser.getString("k"), "short");
  EXPECT_STREQ(parser.getString("key"), "middle");
  EXPECT_STREQ(parser.getString("keyz"), "last");
  EXPECT_STREQ(parser.getString("\xc3\xa4"), "umlaut");
  EXPECT_EQ(parser.getString("ke"), nullptr);
  EXPECT_EQ(parser.getString("zzz"), nullptr);
}

// get copies the value with a terminating zero, 5 letters plus 1, and leaves the array alone when
// the key is missing.
TEST(PropertyParserTest, GetCopiesValueWithNul) {
  PropertyParser parser("a = hello", "set");
  lang::Array<char> out;
  ASSERT_TRUE(parser.get("a", out));
  EXPECT_EQ(out.size(), 6);
  EXPECT_STREQ(out.data(), "hello");
  lang::Array<char> untouched(3, 'x');
  EXPECT_FALSE(parser.get("b", untouched));
  EXPECT_EQ(untouched.size(), 3);
}

// yes, enabled, true and 1 read as true; no, disabled, false and 0 read as false, in any case.
// "on" and "yes please" are refused, and a missing key has its own message.
TEST(PropertyParserTest, Booleans) {
  PropertyParser parser(
      "a = YES; b = Enabled; c = 0; d = true; e = 1; f = No; g = disabled; h = FALSE; i = on; "
      "j = yes please",
      "flags");
  const struct {
    const char* key;
    bool value;
  } words[] = {{"a", true}, {"b", true},  {"c", false}, {"d", true},
               {"e", true}, {"f", false}, {"g", false}, {"h", false}};
  for (const auto& word : words) {
    EXPECT_EQ(word.value, parser.getBoolean(word.key)) << word.key;
  }
  EXPECT_EQ(failure([&] { parser.getBoolean("i"); }), "Failed to parse boolean i from \"flags\"");
  EXPECT_EQ(failure([&] { parser.getBoolean("j"); }), "Failed to parse boolean j from \"flags\"");
  EXPECT_EQ(failure([&] { parser.getBoolean("z"); }),
            "Failed to parse boolean, no key z in \"flags\"");
}

// Whole values in int range are accepted, including 7.0 and 1e3. Fractions and values outside
// -2147483648..2147483647 get the "not integer" message, and texts that are no number at all get
// the plain one.
TEST(PropertyParserTest, Integers) {
  PropertyParser parser(
      "a = 7.0; b = 7.5; c = -12; d = 3000000000; e = 1e3; f = .x; g = abc; h = 2147483647; "
      "i = -2147483648; j = 2147483648; k = 1e999",
      "ints");
  EXPECT_EQ(parser.getInt("a"), 7);
  EXPECT_EQ(parser.getInt("c"), -12);
  EXPECT_EQ(parser.getInt("e"), 1000);
  EXPECT_EQ(parser.getInt("h"), 2147483647);
  EXPECT_EQ(parser.getInt("i"), -2147483647 - 1);
  for (const char* key : {"b", "d", "j", "k"}) {
    EXPECT_EQ(failure([&] { parser.getInt(key); }), std::string("Failed to parse integer ") + key +
                                                        " from \"ints\" (number is not integer)");
  }
  for (const char* key : {"f", "g"}) {
    EXPECT_EQ(failure([&] { parser.getInt(key); }),
              std::string("Failed to parse integer ") + key + " from \"ints\"");
  }
  EXPECT_EQ(failure([&] { parser.getInt("z"); }), "Failed to parse number, no key z in \"ints\"");
}

// A number followed by a space and other words reads as the number, but 2ex, with letters directly
// after, is refused.
TEST(PropertyParserTest, Floats) {
  PropertyParser parser("a = 2.5; b = -1e-2; c = 2ex; d = none; e = 4 trailing", "floats");
  EXPECT_FLOAT_EQ(parser.getFloat("a"), 2.5f);
  EXPECT_FLOAT_EQ(parser.getFloat("b"), -0.01f);
  EXPECT_FLOAT_EQ(parser.getFloat("e"), 4.0f);
  EXPECT_EQ(failure([&] { parser.getFloat("c"); }), "Failed to parse number c from \"floats\"");
  EXPECT_EQ(failure([&] { parser.getFloat("d"); }), "Failed to parse number d from \"floats\"");
  EXPECT_EQ(failure([&] { parser.getFloat("z"); }),
            "Failed to parse number, no key z in \"floats\"");
}

// Components are separated by spaces or tabs. Too few components, a bad one, or commas make the
// call fail.
TEST(PropertyParserTest, Vectors) {
  PropertyParser parser(
      "v2 = 1 2; v3 = 1 2 3; v4 = 0.5\t-1  2e1 4; short = 1 2; bad = 1 2ex 3; comma = 1,2",
      "vectors");
  const math::float2 v2 = parser.getFloat2("v2");
  EXPECT_EQ(v2.x, 1.0f);
  EXPECT_EQ(v2.y, 2.0f);
  const math::float3 v3 = parser.getFloat3("v3");
  EXPECT_EQ(v3.x, 1.0f);
  EXPECT_EQ(v3.y, 2.0f);
  EXPECT_EQ(v3.z, 3.0f);
  const math::float4 v4 = parser.getFloat4("v4");
  EXPECT_EQ(v4.x, 0.5f);
  EXPECT_EQ(v4.y, -1.0f);
  EXPECT_EQ(v4.z, 20.0f);
  EXPECT_EQ(v4.w, 4.0f);
  // A missing component is an error, not a repeat of the last one.
  EXPECT_EQ(failure([&] { parser.getFloat3("short"); }),
            "Failed to parse 3-vector short from  \"vectors\"");
  EXPECT_EQ(failure([&] { parser.getFloat4("v3"); }),
            "Failed to parse 4-vector v3 from  \"vectors\"");
  EXPECT_EQ(failure([&] { parser.getFloat3("bad"); }),
            "Failed to parse 3-vector bad from  \"vectors\"");
  EXPECT_EQ(failure([&] { parser.getFloat2("comma"); }),
            "Failed to parse 2-vector comma from  \"vectors\"");
  EXPECT_EQ(failure([&] { parser.getFloat2("z"); }),
            "Failed to parse number, no key z in \"vectors\"");
}

TEST(PropertyParserTest, ToLowerCaseChangesOnlyAsciiLetters) {
  const char text[] = "AbC-\xc3\x84Z";
  lang::Array<char> buffer;
  // Iterating the char array includes its final zero, so the buffer ends in one and STREQ can read
  // it.
  for (char c : text) {
    buffer.add(c);
  }
  PropertyParser::toLowerCase(buffer);
  EXPECT_STREQ(buffer.data(), "abc-\xc3\x84z");
}

// A default parser has no pairs, and each reset discards the pairs and name of the one before.
TEST(PropertyParserTest, ResetReplacesEverything) {
  PropertyParser parser;
  EXPECT_FALSE(parser.begin() != parser.end());
  parser.reset("a = 1", "first");
  parser.reset("b = 2", "second");
  EXPECT_FALSE(parser.hasKey("a"));
  EXPECT_EQ(parser.getInt("b"), 2);
  EXPECT_EQ(failure([&] { parser.getInt("a"); }), "Failed to parse number, no key a in \"second\"");
}

}  // namespace
