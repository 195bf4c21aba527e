/*
 * Tests io::FindFile, which iterates over the paths matching a wildcard pattern: more tells
 * whether data holds a match, and next moves on. The fixture builds a small tree in a temporary
 * folder. The tables show which flags values also search subfolders: 1 and 3 do, 2 does not.
 */
#include "io/FindFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

using io::FindFile;

// Collects every match in the order the iterator gives it, stopping when more returns false.
std::vector<std::string> matches(const std::string& pattern, int flags) {
  std::vector<std::string> paths;
  for (FindFile found(pattern.c_str(), flags); found.more(); found.next()) {
    paths.push_back(found.data().path.toString().c_str());
  }
  return paths;
}

// r holds A and B; A holds A1, B holds B1; every folder holds f.txt.
class FindFileTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"r", "r/A", "r/B", "r/A/A1", "r/B/B1"}) {
      vxtest::makeDirectory(folder / dir);
      // Each f.txt holds its folder's relative name, so r/f.txt is one byte long.
      vxtest::writeFile(folder / (std::string(dir) + "/f.txt"), dir);
    }
  }

  vxtest::TempFolder folder;
  const std::string r = folder / "r";
};

// Expected order: r's own match first, then the subfolders found as A, B, A1, B1, searched in
// reverse as B1, A1, B, A.
TEST_F(FindFileTest, SearchesOwnFolderFirstThenSubfoldersInReverseOrderFound) {
  EXPECT_EQ((std::vector<std::string>{r + "/f.txt", r + "/B/B1/f.txt", r + "/A/A1/f.txt",
                                      r + "/B/f.txt", r + "/A/f.txt"}),
            matches(r + "/*.txt", 1));
  EXPECT_EQ((std::vector<std::string>{r + "/f.txt", r + "/B/B1/f.txt", r + "/A/A1/f.txt",
                                      r + "/B/f.txt", r + "/A/f.txt"}),
            matches(r + "/*.txt", 3));
  EXPECT_EQ((std::vector<std::string>{r + "/f.txt"}), matches(r + "/*.txt", 2));
}

TEST_F(FindFileTest, DirectoriesMatchWithATrailingSlash) {
  EXPECT_EQ((std::vector<std::string>{r + "/A/", r + "/B/", r + "/f.txt"}), matches(r + "/*", 0));
}

// After chmod 0666 the attributes are exactly file plus others-writable. The entries come as A/,
// B/, f.txt, so two calls to next reach f.txt, and next past the last match keeps more false.
TEST_F(FindFileTest, RecordsKindTimeAndSize) {
  const std::string file = r + "/f.txt";
  ASSERT_EQ(0, chmod(file.c_str(), 0666));
  struct stat status;
  ASSERT_EQ(0, stat(file.c_str(), &status));

  FindFile found((r + "/*").c_str(), 0);
  ASSERT_TRUE(found.more());
  EXPECT_EQ(FindFile::ATTRIB_DIRECTORY, found.data().attributes);
  EXPECT_EQ(r + "/A/", found.data().path.toString().c_str());
  found.next();
  found.next();
  ASSERT_TRUE(found.more());
  EXPECT_EQ(FindFile::ATTRIB_FILE | FindFile::ATTRIB_OTHERS_WRITABLE, found.data().attributes);
  EXPECT_EQ(1, found.data().size);
  EXPECT_EQ(int(status.st_mtime), found.data().time);
  EXPECT_STREQ("f.txt", found.data().path.filename().c_str());
  found.next();
  EXPECT_FALSE(found.more());
  found.next();
  EXPECT_FALSE(found.more());
}

// isFileExist accepts wildcards, where ? matches the dot of f.txt. It looks only in the named
// folder, so B1, which lies under B, is not found in r.
TEST_F(FindFileTest, FindsNothingAndTellsExistence) {
  EXPECT_TRUE(matches(r + "/*.png", 1).empty());
  EXPECT_TRUE(matches(folder / "nowhere/*", 1).empty());
  EXPECT_TRUE(FindFile::isFileExist((r + "/A/f.txt").c_str(), 0));
  EXPECT_TRUE(FindFile::isFileExist((r + "/*.txt").c_str(), 0));
  EXPECT_FALSE(FindFile::isFileExist((r + "/g.txt").c_str(), 0));
  EXPECT_FALSE(FindFile::isFileExist((r + "/B1").c_str(), 0));
  EXPECT_TRUE(FindFile::isFileExist((r + "/f?txt").c_str(), 0));
}

// Links back up the tree would otherwise be followed again and again: two of them make
// the walk double at every level, and it would not end.
TEST_F(FindFileTest, LinkedFoldersAreSearchedOnce) {
  // These links reach r again from A and from B, and alsoA reaches A a second time. The expected
  // list is unchanged, so each folder is searched once.
  ASSERT_EQ(0, symlink("..", (r + "/A/up").c_str()));
  ASSERT_EQ(0, symlink("..", (r + "/B/up").c_str()));
  ASSERT_EQ(0, symlink("A", (r + "/alsoA").c_str()));
  EXPECT_EQ((std::vector<std::string>{r + "/f.txt", r + "/B/B1/f.txt", r + "/A/A1/f.txt",
                                      r + "/B/f.txt", r + "/A/f.txt"}),
            matches(r + "/*.txt", 1));
  // A link to a folder outside the tree is still followed.
  vxtest::makeDirectory(folder / "outside");
  vxtest::writeFile(folder / "outside/o.txt", "o");
  // Three levels up from r/B/B1 is the temporary folder, so the link leads to folder/outside, and
  // its file is reported under the link's path.
  ASSERT_EQ(0, symlink("../../../outside", (r + "/B/B1/out").c_str()));
  EXPECT_EQ((std::vector<std::string>{r + "/B/B1/out/o.txt"}), matches(r + "/o.txt", 1));
}

TEST_F(FindFileTest, RelativePatternsSearchTheWorkingDirectory) {
  char previous[4096];
  ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
  // The directory is restored before any check, so a failing expectation cannot leave later tests
  // in r. The matches carry no leading ./.
  ASSERT_EQ(0, chdir(r.c_str()));
  const std::vector<std::string> found = matches("*.txt", 1);
  ASSERT_EQ(0, chdir(previous));
  EXPECT_EQ((std::vector<std::string>{"f.txt", "B/B1/f.txt", "A/A1/f.txt", "B/f.txt", "A/f.txt"}),
            found);
}

}  // namespace
