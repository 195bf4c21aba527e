/*
 * Checks io::FileBundle, which maps member paths to a byte range inside a bundle file. Tests write
 * an index of bundle,member,offset,size records into a temporary data folder and parse it with
 * that folder as base. They compare the entries read back through the iterator, and check that a
 * malformed index throws while keeping the entries added before the bad one. Finally
 * generateBundle packs a folder into one file plus an index, which parseIndex and FileInputStream
 * then read from.
 */
#include "io/FileBundle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>

#include "io/FileInputStream.h"
#include "support/ByteBuilder.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

namespace {

using io::FileBundle;

// Plain copy of one bundle entry, with equality and printing so whole maps can be compared by
// EXPECT_EQ and shown on failure.
struct Entry {
  std::string bundle;
  int offset;
  int size;
  bool operator==(const Entry& other) const {
    return bundle == other.bundle && offset == other.offset && size == other.size;
  }
};

std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << "{" << e.bundle << ", " << e.offset << ", " << e.size << "}";
}

// Walks the iterator until it tests false, copying each entry into a map keyed by member path so
// the comparison ignores order.
std::map<std::string, Entry> entriesOf(const FileBundle& bundle) {
  std::map<std::string, Entry> entries;
  for (FileBundle::Iterator it = bundle.begin(); it; ++it) {
    entries[it.key().c_str()] = {it.value().bundle.c_str(), it.value().offset, it.value().size};
  }
  return entries;
}

// A data folder with two bundle files of 200 bytes, b0.bin and b1.bin.
class FileBundleTest : public testing::Test {
 protected:
  // Both bundle files are 200 bytes, the size the range checks in MalformedIndexesThrow measure
  // against.
  void SetUp() override {
    vxtest::makeDirectory(data);
    vxtest::writeFile(data + "/b0.bin", vxtest::countingBytes(200));
    vxtest::writeFile(data + "/b1.bin", vxtest::countingBytes(200));
  }

  // Parses an index holding text with data as its base directory.
  void parse(FileBundle& bundle, const std::string& text) {
    vxtest::writeFile(index, text);
    // Bundle and member names in the index are resolved against data, giving full paths such as
    // data/b0.bin.
    bundle.parseIndex(index.c_str(), data.c_str());
  }

  // Declared before data and index, which are initialised from it in declaration order.
  vxtest::TempFolder folder;
  const std::string data = folder / "data";
  const std::string index = folder / "data/bundleIndex.idx";
};

TEST_F(FileBundleTest, ListsMembersBelowTheBaseDirectory) {
  FileBundle bundle;
  parse(bundle, "b0.bin,images/a.png,100,4\n");
  // Lookups take the full path under the base directory; the bare member name from the index is
  // not found.
  const lang::String member = (data + "/images/a.png").c_str();
  EXPECT_TRUE(bundle.containsFile(member));
  EXPECT_STREQ((data + "/b0.bin").c_str(), bundle.getBundle(member).c_str());
  EXPECT_EQ(100, bundle.getOffset(member));
  EXPECT_EQ(4, bundle.getSize(member));
  EXPECT_FALSE(bundle.containsFile("images/a.png"));
}

TEST_F(FileBundleTest, IndexLayoutIsTolerated) {
  const std::string b0 = data + "/b0.bin";
  const std::string b1 = data + "/b1.bin";
  // The expected result for every layout that lists the same two entries.
  const std::map<std::string, Entry> two = {{data + "/images/a.png", {b0, 100, 4}},
                                            {data + "/fonts/f.fnt", {b1, 0, 38}}};
  // Commas and line breaks both split fields, and empty tokens are skipped. A leading slash or
  // backslash on the member is dropped and backslashes become slashes. A later record for the same
  // member replaces the earlier one. Numbers stop at the first non-digit (x12 gives 0, 12abc gives
  // 12), spaces are kept and .. segments are folded.
  const struct {
    const char* label;
    const char* text;
    std::map<std::string, Entry> entries;
  } cases[] = {
      {"one entry a line", "b0.bin,images/a.png,100,4\nb1.bin,fonts/f.fnt,0,38\n", two},
      {"one field a line", "b0.bin\nimages/a.png\n100\n4\nb1.bin\nfonts/f.fnt\n0\n38\n", two},
      {"two entries on one line", "b0.bin,images/a.png,100,4,b1.bin,fonts/f.fnt,0,38", two},
      {"carriage returns", "b0.bin,images/a.png,100,4\r\nb1.bin,fonts/f.fnt,0,38\r\n", two},
      {"blank lines and stray commas",
       "\n\n,b0.bin,,images/a.png,100,4\n\n\nb1.bin,fonts/f.fnt,0,38,,", two},
      {"leading slash on the member", "b0.bin,/images/a.png,100,4\nb1.bin,\\fonts\\f.fnt,0,38",
       two},
      {"later entry wins",
       "b1.bin,images/a.png,1,1\nb0.bin,images/a.png,100,4\n",
       {{data + "/images/a.png", {b0, 100, 4}}}},
      {"numbers end at the first other character",
       "b0.bin,x,x12,12abc\n",
       {{data + "/x", {b0, 0, 12}}}},
      {"space after a comma belongs to the token",
       "b0.bin, images/a.png,100,4\n",
       {{data + "/ images/a.png", {b0, 100, 4}}}},
      {"relative folding",
       "../data/b0.bin,images/../a.png,100,4\n",
       {{data + "/a.png", {b0, 100, 4}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FileBundle bundle;
    parse(bundle, c.text);
    EXPECT_EQ(c.entries, entriesOf(bundle));
  }
}

TEST_F(FileBundleTest, MalformedIndexesThrow) {
  const struct {
    const char* label;
    const char* text;
    const char* kind;
    std::string message;
    size_t entriesKept;
  } cases[] = {
      {"empty file", "", "DataCorruptedException", "FileBundle corrupted", 0},
      {"only separators", ",,\n,\n\n", "DataCorruptedException", "FileBundle corrupted", 0},
      {"last entry has three fields", "b0.bin,a,0,1\nb0.bin,b,0\n", "DataCorruptedException",
       "FileBundle corrupted", 1},
      {"last entry has one field", "b0.bin,a,0,1\nb0.bin", "DataCorruptedException",
       "FileBundle corrupted", 1},
      {"negative offset", "b0.bin,a,0,1\n\nb0.bin,b,-1,4\n", "DataCorruptedException",
       "FileBundle corrupted: " + index + " line 3: " + data +
           "/b at offset -1 with size 4 lies outside " + data + "/b0.bin of 200 bytes",
       1},
      {"negative size", "b0.bin,b,10,-4\n", "DataCorruptedException",
       "FileBundle corrupted: " + index + " line 1: " + data +
           "/b at offset 10 with size -4 lies outside " + data + "/b0.bin of 200 bytes",
       0},
      {"past the end", "b0.bin,a,0,200\nb0.bin,b,199,2\n", "DataCorruptedException",
       "FileBundle corrupted: " + index + " line 2: " + data +
           "/b at offset 199 with size 2 lies outside " + data + "/b0.bin of 200 bytes",
       1},
      {"huge size", "b0.bin,b,100,99999999999\n", "DataCorruptedException",
       "FileBundle corrupted: " + index + " line 1: " + data +
           "/b at offset 100 with size 2.14748e+09 lies outside " + data + "/b0.bin of 200 bytes",
       0},
      {"missing bundle file", "b9.bin,a,0,0\n", "DataCorruptedException",
       "FileBundle corrupted: " + index + " line 1: cannot read bundle file " + data + "/b9.bin",
       0},
      {"bundle file is a folder", "../data,a,0,0\n", "DataCorruptedException",
       "FileBundle corrupted: " + index + " line 1: cannot read bundle file " + data, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FileBundle bundle;
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { parse(bundle, c.text); });
    EXPECT_EQ(c.kind, thrown.kind);
    EXPECT_EQ(c.message, thrown.message);
    EXPECT_EQ(c.entriesKept, entriesOf(bundle).size());
  }

  // A missing index fails when opening it, as an IOException with errno 2 rather than as
  // corruption.
  FileBundle bundle;
  const std::string missing = folder / "none.idx";
  const vxtest::Thrown thrown =
      vxtest::thrownBy([&] { bundle.parseIndex(missing.c_str(), data.c_str()); });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ("Failed to open " + missing + " with errno 2", thrown.message);
}

TEST_F(FileBundleTest, UnlistedFilesAreNotFound) {
  FileBundle bundle;
  // A second addFile for the same member replaces the first entry, so getOffset then gives 3.
  bundle.addFile("data/a.png", "data/b0.bin", 1, 2);
  EXPECT_FALSE(bundle.containsFile("data/b.png"));
  for (const auto& lookup : std::vector<std::function<void()>>{
           [&] { bundle.getSize("data/b.png"); }, [&] { bundle.getOffset("data/b.png"); },
           [&] { bundle.getBundle("data/b.png"); }}) {
    const vxtest::Thrown thrown = vxtest::thrownBy(lookup);
    EXPECT_EQ("Exception", thrown.kind);
    EXPECT_EQ("File not found in bundle", thrown.message);
  }
  bundle.addFile("data/a.png", "data/b1.bin", 3, 4);
  EXPECT_EQ(3, bundle.getOffset("data/a.png"));
  // The end iterator tests false, the same test entriesOf uses to stop.
  EXPECT_FALSE(bundle.end());
}

// A folder tree to pack: data/images/a.png, data/fonts/f.fnt, data/levels/deep/l1.lua,
// data/skip/Notes.TXT (excluded by name) and data/shared.txt (writable by others).
class GenerateBundleTest : public FileBundleTest {
 protected:
  void SetUp() override {
    FileBundleTest::SetUp();
    for (const char* dir : {"images", "fonts", "levels", "levels/deep", "skip"}) {
      vxtest::makeDirectory(data + "/" + dir);
    }
    files = {{"images/a.png", vxtest::countingBytes(1200)},
             {"fonts/f.fnt", std::string(38, 'f')},
             {"levels/deep/l1.lua", "level = {}"},
             {"empty.txt", ""}};
    for (const auto& file : files) {
      vxtest::writeFile(data + "/" + file.first, file.second);
    }
    vxtest::writeFile(data + "/skip/Notes.TXT", "not packed");
    vxtest::writeFile(data + "/shared.txt", "not packed");
    // 0666 makes shared.txt writable by group and others, and generateBundle leaves it out of the
    // pack.
    ASSERT_EQ(0, chmod((data + "/shared.txt").c_str(), 0666));
  }
  // sm_fileBundle is static and shared by every FileInputStream, so it is cleared so that no later
  // test reads through this test's bundle.
  void TearDown() override { io::FileInputStream::sm_fileBundle = nullptr; }

  void generate() {
    lang::Array<lang::String> excludes;
    // Excludes match without regard to case, as SKIP/ leaves out data/skip/Notes.TXT, and the two
    // prepared bundle files are kept out of the pack.
    excludes.add("SKIP/");
    excludes.add("b0.bin");
    excludes.add("b1.bin");
    FileBundle::generateBundle(index.c_str(), (data + "/pack.bin").c_str(), (data + "/*").c_str(),
                               (data + "/").c_str(), excludes);
  }

  std::map<std::string, std::string> files;
};

TEST_F(GenerateBundleTest, PacksAFolderThatParseIndexReadsBack) {
  generate();
  // The empty file is listed at offset 0 with size 0 and adds no bytes. The others follow back to
  // back: a.png starts at 10 after the 10-byte l1.lua, and f.fnt at 10 + 1200 = 1210.
  EXPECT_EQ(
      "pack.bin,empty.txt,0,0\n"
      "pack.bin,levels/deep/l1.lua,0,10\n"
      "pack.bin,images/a.png,10,1200\n"
      "pack.bin,fonts/f.fnt,1210,38\n",
      vxtest::readFile(index));
  EXPECT_EQ(files["levels/deep/l1.lua"] + files["images/a.png"] + files["fonts/f.fnt"],
            vxtest::readFile(data + "/pack.bin"));

  lang::Ptr<FileBundle> bundle = new FileBundle();
  bundle->parseIndex(index.c_str(), data.c_str());
  EXPECT_EQ(4u, entriesOf(*bundle).size());
  // With the static bundle set, FileInputStream serves listed paths from pack.bin.
  io::FileInputStream::sm_fileBundle = bundle;
  for (const auto& file : files) {
    SCOPED_TRACE(file.first);
    // Take the file off the disk: the bytes must come from the bundle.
    ASSERT_EQ(0, ::remove((data + "/" + file.first).c_str()));
    io::FileInputStream in((data + "/" + file.first).c_str());
    // available() gives the member size, so one read must fill the buffer exactly.
    std::string bytes(size_t(in.available()), 0);
    EXPECT_EQ(int(bytes.size()), in.read(&bytes[0], int(bytes.size())));
    EXPECT_EQ(file.second, bytes);
  }
}

TEST_F(GenerateBundleTest, RefusesNamesTheIndexCannotHold) {
  // A comma in a file name would split its index record, so generation refuses it.
  vxtest::writeFile(data + "/images/a,b.png", "comma");
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { generate(); });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ("Cannot list \"images/a,b.png\" in bundle index " + index +
                ": a name must not be empty or hold a comma or a line break",
            thrown.message);
}

}  // namespace
