/*
 * Tests io::PathName, which parses a path into drive, directory, base name and suffix and folds .
 * and .. segments. Tables check single paths, joins of a directory and a name, parents, copies,
 * length limits and texts holding a zero byte. The limit and zero-byte rows run the constructor
 * inside thrownBy and compare the exception kind and message, where "none" means it returned.
 */
#include "io/PathName.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/Failures.h"

namespace {

using io::PathName;
using vxtest::thrownBy;

std::string str(const lang::String& s) {
  return s.c_str();
}

// Backslashes become slashes, ./ is dropped, and .. removes the segment before it. For example,
// a/b/../../c folds to c, and x/../../y to ../y, because the second .. has nothing left to remove.
// A path starting with .. keeps its ./, and a trailing .. with no slash stays, giving base name
// and suffix both ".". The suffix runs from the last dot, so file.tar.gz has base file.tar, and a
// name starting with a dot is all suffix.
TEST(PathNameTest, ParsesAndFoldsPaths) {
  const struct {
    const char* path;
    const char* full;
    const char* drive;
    const char* directory;
    const char* basename;
    const char* suffix;
  } cases[] = {
      {"a/b/../c.png", "a/c.png", "", "a/", "c", ".png"},
      {"a\\b\\..\\c.png", "a/c.png", "", "a/", "c", ".png"},
      {"C:/dir/file.tar.gz", "C:/dir/file.tar.gz", "C:", "/dir/", "file.tar", ".gz"},
      {".profile", ".profile", "", "", "", ".profile"},
      {"dir/", "dir/", "", "dir/", "", ""},
      {"name.", "name.", "", "", "name", "."},
      {"", "", "", "", "", ""},
      {"/c", "/c", "", "/", "c", ""},
      {"a/./b", "a/b", "", "a/", "b", ""},
      {"./a", "a", "", "", "a", ""},
      {"a/b/../../c", "c", "", "", "c", ""},
      {"x/../../y", "../y", "", "../", "y", ""},
      {"../x/./y", "../x/./y", "", "../x/./", "y", ""},
      {"a/../../b", "../b", "", "../", "b", ""},
      {"a/..", "a/..", "", "a/", ".", "."},
      {"file..txt", "file..txt", "", "", "file.", ".txt"},
      {"dir./x", "dir./x", "", "dir./", "x", ""},
      {"a/..b/c", "a/..b/c", "", "a/..b/", "c", ""},
      {"a//b", "a//b", "", "a//", "b", ""},
      // An absolute path stays absolute however many ".." it starts with.
      {"/../c", "/c", "", "/", "c", ""},
      {"/../../c", "/c", "", "/", "c", ""},
      {"/a/../../b", "/b", "", "/", "b", ""},
      {"/a/b/../c", "/a/c", "", "/a/", "c", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const PathName path(c.path);
    EXPECT_EQ(c.full, str(path.toString()));
    EXPECT_EQ(c.drive, str(path.drive()));
    EXPECT_EQ(c.directory, str(path.directory()));
    EXPECT_EQ(c.basename, str(path.basename()));
    EXPECT_EQ(c.suffix, str(path.suffix()));
    // In every row the file name is the base name followed by the suffix.
    EXPECT_EQ(std::string(c.basename) + c.suffix, str(path.filename()));
    // The lang::String form parses the same way.
    EXPECT_EQ(c.full, str(PathName(lang::String(c.path)).toString()));
  }
}

// One slash joins the parts whatever separators either side brings, and an empty directory leaves
// the name as is. The result is folded like a single path: a/b with ../c gives a/c, and /r with
// ../../x stops at /x. All three constructor forms must agree.
TEST(PathNameTest, JoinsDirectoryAndName) {
  const struct {
    const char* dir;
    const char* name;
    const char* full;
  } cases[] = {
      {"data", "/images/a.png", "data/images/a.png"},
      {"", "/images/a.png", "/images/a.png"},
      {"data/", "x", "data/x"},
      {"data\\", "x", "data/x"},
      {"data", "\\x", "data/x"},
      {"data", "", "data/"},
      {"", "x", "x"},
      {"a/b", "../c", "a/c"},
      {"a/b", "./c/./d", "a/b/c/d"},
      {"/r", "../../x", "/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dir) + " + " + c.name);
    EXPECT_EQ(c.full, str(PathName(c.dir, c.name).toString()));
    EXPECT_EQ(c.full, str(PathName(lang::String(c.dir), lang::String(c.name)).toString()));
    EXPECT_EQ(c.full, str(PathName(PathName(c.dir), PathName(c.name)).toString()));
  }
}

// The parent drops the last segment and the slash before it, so a/b/ gives a, and /c gives an
// empty path rather than /.
TEST(PathNameTest, ParentDropsTheLastSegment) {
  const struct {
    const char* path;
    const char* parent;
  } cases[] = {
      {"a/b/c.png", "a/b"}, {"a/b/", "a"}, {"c.png", ""}, {"/c", ""}, {"", ""}, {"/a/b", "/a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.parent, str(PathName(c.path).parent().toString()));
  }
}

// The original goes out of scope before copy's parts are read, so those parts must not depend on
// the original's storage.
TEST(PathNameTest, CopiesOwnTheirTexts) {
  PathName copy;
  {
    const PathName original("dir/sub/file.txt");
    copy = original;
    const PathName constructed(original);
    EXPECT_EQ("dir/sub/", str(constructed.directory()));
  }
  EXPECT_EQ("dir/sub/file.txt", str(copy.toString()));
  EXPECT_EQ("dir/sub/", str(copy.directory()));
  EXPECT_EQ("file", str(copy.basename()));
  EXPECT_EQ(".txt", str(copy.suffix()));
}

// The lang::String forms refuse a text that is too long before parsing: 250 bytes, or a join of
// 100 and 153. Beyond that, the parsed parts must fit a byte budget, and each part in use takes
// some of it. 248 bytes in one part fit, but 248 split into directory, base name and suffix do
// not; with all four parts, 246 fit and 247 do not. The overflow message gives the bytes needed
// and the text as given.
TEST(PathNameTest, LengthLimits) {
  const std::string dir100(100, 'd');
  const std::string name153(153, 'n');
  const std::string path250(250, 'p');
  const struct {
    std::string label;
    std::function<void()> parse;
    std::string kind;
    std::string message;
  } cases[] = {
      {"string of 250 bytes", [&] { PathName p{lang::String(path250.c_str())}; }, "IOException",
       "Too long path name: \"" + path250 + "\""},
      {"join of 100 and 153 bytes",
       [&] { PathName p(lang::String(dir100.c_str()), lang::String(name153.c_str())); },
       "IOException", "Too long path name: \"" + dir100 + "\" and \"" + name153 + "\""},
      {"join of 100 and 152 bytes passes the length check but not the budget",
       [&] { PathName p(lang::String(dir100.c_str()), lang::String(name153.c_str() + 1)); },
       "IOException",
       "Path name buffer overflow, 510 bytes. Initial path name was \"" + dir100 + "/" +
           name153.substr(1) + "\"."},
      {"join of 100 and 146 bytes",
       [&] { PathName p(lang::String(dir100.c_str()), lang::String(name153.c_str() + 7)); }, "none",
       ""},
      {"248 bytes, one part", [] { PathName p(std::string(248, 'a').c_str()); }, "none", ""},
      {"249 bytes, one part", [] { PathName p(lang::String(std::string(249, 'a').c_str())); },
       "IOException",
       "Path name buffer overflow, 502 bytes. Initial path name was \"" + std::string(249, 'a') +
           "\"."},
      {"248 bytes, directory base name and suffix",
       [] { PathName p((std::string(120, 'd') + "/" + std::string(123, 'b') + ".sfx").c_str()); },
       "IOException",
       "Path name buffer overflow, 502 bytes. Initial path name was \"" + std::string(120, 'd') +
           "/" + std::string(123, 'b') + ".sfx\"."},
      {"247 bytes, directory and base name",
       [] { PathName p((std::string(120, 'd') + "/" + std::string(126, 'b')).c_str()); }, "none",
       ""},
      {"246 bytes, all four parts",
       [] {
         PathName p(("C:" + std::string(120, 'd') + "/" + std::string(119, 'b') + ".sfx").c_str());
       },
       "none", ""},
      {"247 bytes, all four parts",
       [] {
         PathName p(("C:" + std::string(120, 'd') + "/" + std::string(120, 'b') + ".sfx").c_str());
       },
       "IOException",
       "Path name buffer overflow, 501 bytes. Initial path name was \"C:" + std::string(120, 'd') +
           "/" + std::string(120, 'b') + ".sfx\"."},
      {"overlong C text", [] { PathName p(std::string(100000, 'x').c_str()); }, "IOException",
       "Path name buffer overflow, 100003 bytes. Initial path name was \"" +
           std::string(100000, 'x') + "\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const vxtest::Thrown thrown = thrownBy(c.parse);
    EXPECT_EQ(c.kind, thrown.kind);
    EXPECT_EQ(c.message, thrown.message);
  }
}

// assign with a count keeps zero bytes that a C text would end at.
lang::String bytes(const char* text, int count) {
  lang::String s;
  s.assign(text, count);
  return s;
}

// Parsing ends at a zero byte, so a text that holds one would name another file: the
// string forms refuse it wherever it is, and show it in the message.
TEST(PathNameTest, StringsWithAZeroByteAreRefused) {
  const struct {
    std::string label;
    std::function<void()> parse;
    std::string message;  // empty: accepted
  } cases[] = {
      {"no zero byte", [] { PathName p(bytes("notes.lua", 9)); }, ""},
      {"zero byte inside", [] { PathName p(bytes("notes.lua\0/../x", 15)); },
       "Invalid path name \"notes.lua\\0/../x\": it holds a zero byte"},
      {"zero byte alone", [] { PathName p(bytes("\0", 1)); },
       "Invalid path name \"\\0\": it holds a zero byte"},
      {"zero byte at the end", [] { PathName p(bytes("a\0", 2)); },
       "Invalid path name \"a\\0\": it holds a zero byte"},
      {"two zero bytes", [] { PathName p(bytes("a\0\0b", 4)); },
       "Invalid path name \"a\\0\\0b\": it holds a zero byte"},
      {"join without zero bytes", [] { PathName p(bytes("dir", 3), bytes("x.png", 5)); }, ""},
      {"join, zero byte in the folder", [] { PathName p(bytes("d\0ir", 4), bytes("x.png", 5)); },
       "Invalid path name \"d\\0ir\": it holds a zero byte"},
      {"join, zero byte in the name", [] { PathName p(bytes("dir", 3), bytes("x.png\0y", 7)); },
       "Invalid path name \"x.png\\0y\": it holds a zero byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const vxtest::Thrown thrown = thrownBy(c.parse);
    EXPECT_EQ(c.message.empty() ? "none" : "IOException", thrown.kind);
    EXPECT_EQ(c.message, thrown.message);
  }
}

// 248 bytes in one part is the largest text the limits above accept; this checks that none of it
// is cut.
TEST(PathNameTest, LongestAcceptedPathKeepsAllItsText) {
  const std::string path = std::string(248, 'a');
  EXPECT_EQ(path, str(PathName(path.c_str()).toString()));
  EXPECT_EQ(path, str(PathName(path.c_str()).basename()));
}

}  // namespace
