// Effect files as text: tokens and their lines, include expansion, and the ways a text
// is refused before any parsing starts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr/gl/GL_EffectParser.h"
#include "lang/Array.h"
#include "lang/String.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

namespace {

using gr::GL_EffectParser;

struct Token {
  std::string text;
  int line;
  bool operator==(const Token& other) const { return text == other.text && line == other.line; }
};

std::ostream& operator<<(std::ostream& out, const Token& token) {
  return out << "'" << token.text << "'@" << token.line;
}

// Runs GL_EffectParser::tokenize and zips its two parallel arrays (token texts and their 1-based
// lines) into Tokens. The input goes through c_str(), so an embedded NUL ends the text as the
// parser sees it.
std::vector<Token> tokensOf(const std::string& text) {
  lang::Array<lang::String> tokens;
  lang::Array<int> lines;
  GL_EffectParser::tokenize(text.c_str(), tokens, lines);
  EXPECT_EQ(tokens.size(), lines.size());
  std::vector<Token> result;
  for (int i = 0; i < tokens.size(); ++i) {
    // The std::string is built from pointer and length(), so the token keeps exactly the bytes the
    // parser reported for it.
    result.push_back({std::string(tokens[i].c_str(), size_t(tokens[i].length())), lines[i]});
  }
  return result;
}

// Preprocesses the file at path, with each entry of lines given as a prefix line, and returns the
// result without its trailing NUL. The parser's buffer must hold at least that terminator, and the
// terminator must be its last byte.
std::string expanded(const std::string& path, const std::vector<std::string>& lines = {}) {
  lang::Array<lang::String> prefix;
  for (const std::string& line : lines) {
    prefix.add(lang::String(line.c_str()));
  }
  lang::Array<char> text;
  GL_EffectParser::loadAndPreProcess(lang::String(path.c_str()), prefix, text);
  EXPECT_GT(text.size(), 0);
  EXPECT_EQ('\0', text[text.size() - 1]);
  // size() - 1 drops the terminator, so the returned string compares directly with the expected
  // text.
  return std::string(text.data(), size_t(text.size() - 1));
}

TEST(GL_EffectParserText, SplitsWordsAtTheTenSeparatorsAndKeepsTheirLines) {
  // The same technique with and without blanks: the tokens do not change.
  const std::vector<Token> onePass = {
      {"technique", 1},    {"Default", 1}, {"{", 1},      {"pass", 1}, {"P0", 1}, {"{", 1},
      {"VertexShader", 1}, {"=", 1},       {"a.glsl", 1}, {";", 1},    {"}", 1},  {"}", 1}};
  // Each case has a label printed on failure, an input text, and the expected tokens with their
  // lines.
  const struct {
    const char* label;
    std::string text;
    std::vector<Token> tokens;
  } cases[] = {
      {"empty", "", {}},
      {"blanks only", " \t\r\n ", {}},
      {"one line", "technique Default { pass P0 { VertexShader = a.glsl; } }", onePass},
      {"no blanks", "technique Default{pass P0{VertexShader=a.glsl;}}", onePass},
      {"quotes and comments are words",
       "\"a.glsl\" // x /*y*/",
       {{"\"a.glsl\"", 1}, {"//", 1}, {"x", 1}, {"/*y*/", 1}}},
      {"directive", "#define FOG", {{"#", 1}, {"define", 1}, {"FOG", 1}}},
      {"line numbers after separators and empty lines",
       "a;\n{\n}\n\nb",
       {{"a", 1}, {";", 1}, {"{", 2}, {"}", 3}, {"b", 5}}},
      {"carriage returns do not count as lines", "a\r\nb\r\n\r\nc", {{"a", 1}, {"b", 2}, {"c", 4}}},
      {"high bytes and vertical tabs belong to words",
       "\xC3\xA9\v\f(x,y)",
       {{"\xC3\xA9\v\f(x,y)", 1}}},
  };
  // Whole vectors are compared, so a missing, extra or reordered token fails the case, and
  // operator<< prints both lists.
  for (const auto& c : cases) {
    EXPECT_EQ(c.tokens, tokensOf(c.text)) << c.label;
  }
}

TEST(GL_EffectParserText, AnEmbeddedNulEndsTheText) {
  // The length 5 keeps "\0c" inside the std::string. tokensOf passes c_str(), so the parser stops
  // after "a b".
  const std::string text("a b\0c", 5);
  EXPECT_EQ((std::vector<Token>{{"a", 1}, {"b", 1}}), tokensOf(text));
}

TEST(GL_EffectParserText, PutsScopeLinesBeforeTheFileInOrder) {
  vxtest::TempFolder folder;
  folder.write("v.glsl", "void main() {}\n");
  // The prefix lines come first, each ending in '\n', in the order given. With no prefix, the
  // file's own text comes back unchanged.
  EXPECT_EQ("#define A\n#version 120\nvoid main() {}\n",
            expanded(folder / "v.glsl", {"#define A", "#version 120"}));
  EXPECT_EQ("void main() {}\n", expanded(folder / "v.glsl"));
}

TEST(GL_EffectParserText, ExpandsIncludesAgainstTheFolderOfTheFirstFile) {
  vxtest::TempFolder folder;
  vxtest::makeDirectory(folder / "sub");
  // Trace: main.glsl gives "A\n", then the expanded inner.glsl, then the "\r\nZ" that follows the
  // directive. inner.glsl gives "B\n" plus plain.glsl. The expected "C" comes from the root
  // plain.glsl rather than sub/plain.glsl, so nested names resolve against the first file's
  // folder. The directive is replaced up to, but not including, its line ending.
  folder.write("main.glsl", "A\n#include \"sub/inner.glsl\"\r\nZ");
  folder.write("sub/inner.glsl", "B\n#include \"plain.glsl\"");
  folder.write("plain.glsl", "C");
  folder.write("sub/plain.glsl", "wrong folder");
  EXPECT_EQ("A\nB\nC\r\nZ", expanded(folder / "main.glsl"));
}

TEST(GL_EffectParserText, ExpandsIncludesInsideCommentsAndLeavesSpacedOnesAlone) {
  vxtest::TempFolder folder;
  folder.write("part.glsl", "P");
  folder.write("main.glsl", "// #include \"part.glsl\"\n# include \"part.glsl\"\n");
  // "// #include" is still expanded, leaving "// P". "# include" with a space is not a directive
  // and stays as written.
  EXPECT_EQ("// P\n# include \"part.glsl\"\n", expanded(folder / "main.glsl"));
}

TEST(GL_EffectParserText, OneIncludeServesEachFileOfAPassOnItsOwn) {
  vxtest::TempFolder folder;
  folder.write("common.glsl", "C");
  folder.write("v.glsl", "#include \"common.glsl\"\nV");
  folder.write("p.glsl", "#include \"common.glsl\"\nP");
  // Each loadAndPreProcess call starts its own record of included names, so common.glsl may be
  // included by both files without counting as a repeat.
  EXPECT_EQ("C\nV", expanded(folder / "v.glsl"));
  EXPECT_EQ("C\nP", expanded(folder / "p.glsl"));
}

// The first directive of a text: its quoted name, from its '#' to the end of its line.
TEST(GL_EffectParserText, FindsTheFirstIncludeWithOrWithoutAFileName) {
  // begin and end are offsets from the text's start: begin is the '#', and end is where the line
  // ends before any "\r\n". Example: "a\n#include \"b.glsl\"\nc" has '#' at 2, and the directive
  // is 17 characters long, so end is 19, the '\n'.
  const struct {
    const char* text;
    bool found;
    const char* name;
    int begin;
    int end;
  } cases[] = {
      {"a\n#include \"b.glsl\"\nc", true, "b.glsl", 2, 19},
      {"#include \"x\" tail\r\n#include \"y\"", true, "x", 0, 17},
      {"// #include \"in a comment\"", true, "in a comment", 3, 26},
      {"#include \"\"", true, "", 0, 11},
      {"no directive", false, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The overloads with and without a file name must agree on every case.
    for (bool named : {true, false}) {
      lang::String name;
      const char* begin = nullptr;
      const char* end = nullptr;
      const bool found =
          named ? GL_EffectParser::findIncludeFilename(c.text, "f.fx", name, begin, end)
                : GL_EffectParser::findIncludeFilename(c.text, name, begin, end);
      // ASSERT ends the test on a mismatch, because name, begin and end are only meaningful when a
      // directive was found.
      ASSERT_EQ(c.found, found);
      if (found) {
        EXPECT_EQ(std::string(c.name), name.c_str());
        EXPECT_EQ(c.begin, begin - c.text);
        EXPECT_EQ(c.end, end - c.text);
      }
    }
  }
  lang::String name;
  const char* begin = nullptr;
  const char* end = nullptr;
  // The message names the file given. The overload without one leaves the name after "File "
  // empty. Angle brackets and an unclosed quote are both malformed.
  const vxtest::FailureCase malformed[] = {
      {"with a file name",
       [&] { GL_EffectParser::findIncludeFilename("#include <x>", "f.fx", name, begin, end); },
       "GraphicsException", "File f.fx: Malformed #include!"},
      {"without one",
       [&] { GL_EffectParser::findIncludeFilename("#include \"x", name, begin, end); },
       "GraphicsException", "File : Malformed #include!"},
  };
  vxtest::expectFailures(malformed);
}

TEST(GL_EffectParserText, RefusesMalformedCyclicAndEscapingIncludes) {
  vxtest::TempFolder folder;
  vxtest::makeDirectory(folder / "shaders");
  const std::string dir = folder / "shaders";
  // Writes into shaders/ and returns the written path, which the expected messages quote.
  auto write = [&](const std::string& name, const std::string& text) {
    return folder.write("shaders/" + name, text);
  };
  // The quoted "later" on the next line shows that an angle-bracket directive is refused rather
  // than read up to some later quote.
  const std::string angle = write("angle.glsl", "#include <x.glsl>\n\"later\"");
  // The closing quote sits on the following line, and a directive must close its name on its own
  // line.
  const std::string unclosed = write("unclosed.glsl", "#include \"x.glsl\n\"");
  const std::string self = write("self.glsl", "#include \"self.glsl\"");
  write("twice.glsl", "T");
  // Including the same name twice in one file is reported with the same cyclic-dependency message
  // as a real cycle.
  const std::string twice =
      write("uses-twice.glsl", "#include \"twice.glsl\"\n#include \"twice.glsl\"");
  write("a.glsl", "#include \"b.glsl\"");
  write("b.glsl", "#include \"a.glsl\"");
  // a.glsl includes b.glsl, which includes a.glsl again. The message names the first file and the
  // repeated name.
  const std::string cycle = dir + "/a.glsl";
  // secret.txt lies one folder above the shader folder, so both "../" includes below would leave
  // it.
  folder.write("secret.txt", "outside");
  const std::string up = write("up.glsl", "#include \"../secret.txt\"");
  // "x/.." cancels out, but the remaining "../" still leads outside the shader folder.
  const std::string deep = write("deep.glsl", "#include \"x/../../secret.txt\"");
  const std::string missing = write("missing.glsl", "#include \"none.glsl\"");

  const vxtest::FailureCase cases[] = {
      {"angle brackets", [&] { expanded(angle); }, "GraphicsException",
       "File " + angle + ": Malformed #include!"},
      {"closing quote on a later line", [&] { expanded(unclosed); }, "GraphicsException",
       "File " + unclosed + ": Malformed #include!"},
      {"includes itself", [&] { expanded(self); }, "GraphicsException",
       "File " + self + " contains cyclic dependencies (self.glsl) which are not supported!"},
      {"same name twice", [&] { expanded(twice); }, "GraphicsException",
       "File " + twice + " contains cyclic dependencies (twice.glsl) which are not supported!"},
      {"two files include each other", [&] { expanded(cycle); }, "GraphicsException",
       "File " + cycle + " contains cyclic dependencies (a.glsl) which are not supported!"},
      {"parent folder", [&] { expanded(up); }, "GraphicsException",
       "File " + up + ": \"../secret.txt\" is not a file of the shader folder"},
      {"parent folder through a subfolder", [&] { expanded(deep); }, "GraphicsException",
       "File " + deep + ": \"x/../../secret.txt\" is not a file of the shader folder"},
      {"missing file", [&] { expanded(missing); }, "IOException", ""},
  };
  // An empty expected message means only the exception kind is checked. The missing file's
  // IOException text is not compared.
  for (const auto& c : cases) {
    const vxtest::Thrown thrown = vxtest::thrownBy(c.run);
    EXPECT_EQ(c.kind, thrown.kind) << c.label;
    if (!c.message.empty()) {
      EXPECT_EQ(c.message, thrown.message) << c.label;
    }
  }
}

// resolveInFolder joins folder and name and collapses "sub/..". With an empty folder, the name is
// returned as given. A name that climbs out of the folder is refused, and so is an empty name.
TEST(GL_EffectParserText, NamesInSubfoldersStayInside) {
  const lang::String folder("data/shaders");
  EXPECT_STREQ("data/shaders/sub/a.glsl",
               GL_EffectParser::resolveInFolder(folder, "sub/a.glsl", "x.fx").c_str());
  EXPECT_STREQ("data/shaders/a.glsl",
               GL_EffectParser::resolveInFolder(folder, "sub/../a.glsl", "x.fx").c_str());
  EXPECT_STREQ("a.glsl", GL_EffectParser::resolveInFolder("", "a.glsl", "x.fx").c_str());
  EXPECT_EQ("GraphicsException", vxtest::thrownBy([] {
                                   GL_EffectParser::resolveInFolder("", "../a.glsl", "x.fx");
                                 }).kind);
  EXPECT_EQ("GraphicsException",
            vxtest::thrownBy([&] { GL_EffectParser::resolveInFolder(folder, "", "x.fx"); }).kind);
}

}  // namespace
