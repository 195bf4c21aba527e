/*
 * Checks io::CommandLineParser lookups over argv. An option matches only an argument exactly equal
 * to it, and the program name in argv[0] is not searched. getInt and getString take the argument
 * after the first match and leave their output untouched when no argument follows.
 */
#include "io/CommandLineParser.h"

#include <gtest/gtest.h>

namespace {

using io::CommandLineParser;

TEST(CommandLineParserTest, OptionWithValue) {
  const char* argv[] = {"prog", "-n", "5"};
  CommandLineParser parser(3, argv);
  int n = 0;
  EXPECT_TRUE(parser.getInt("-n", &n));
  EXPECT_EQ(n, 5);
  EXPECT_TRUE(parser.hasOption("5"));      // any argument counts as an option
  EXPECT_FALSE(parser.hasOption("prog"));  // the program is not an argument
  EXPECT_EQ(parser.argc(), 3);
  EXPECT_STREQ(parser.getArgv(2), "5");
}

TEST(CommandLineParserTest, OptionInTheLastPlaceHasNoValue) {
  const char* argv[] = {"prog", "-n"};
  CommandLineParser parser(2, argv);
  int n = 7;
  lang::String text("kept");
  EXPECT_TRUE(parser.hasOption("-n"));
  EXPECT_FALSE(parser.getInt("-n", &n));
  EXPECT_FALSE(parser.getString("-n", &text));
  EXPECT_EQ(n, 7);
  EXPECT_STREQ(text.c_str(), "kept");
}

TEST(CommandLineParserTest, FirstMatchWinsAndValuesAreTakenAsWritten) {
  const char* argv[] = {"prog", "-name", "first", "-name", "second", "-n", "x12", "-m", "-3z"};
  CommandLineParser parser(9, argv);
  lang::String name;
  EXPECT_TRUE(parser.getString("-name", &name));
  EXPECT_STREQ(name.c_str(), "first");
  int n = 7;
  EXPECT_TRUE(parser.getInt("-n", &n));
  EXPECT_EQ(n, 0);  // no digits
  // The number ends at the first non-digit, so "-3z" yields -3.
  EXPECT_TRUE(parser.getInt("-m", &n));
  EXPECT_EQ(n, -3);
  // Matching is exact and case-sensitive, with no prefix matching.
  EXPECT_FALSE(parser.getString("-NAME", &name));
  EXPECT_FALSE(parser.hasOption("-nam"));
}

}  // namespace
