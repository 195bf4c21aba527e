// Joining names from data under their root folder.

#include "io/RootedPath.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Failures.h"

namespace {

TEST(RootedPath, AcceptsNamesThatStayInsideAndRefusesTheRest) {
  struct Case {
    std::string name;
    bool inside;
  };
  const Case cases[] = {
      {"", true},
      {"a", true},
      {"a/b.png", true},
      {"./a", true},
      {"a/../b", true},
      {"a/b/../../c", true},
      {"a/..", true},
      {"a\\b", true},
      {"..", false},
      {"../a", false},
      {"a/../../b", false},
      {"a/b/../../../c", false},
      {"/a", false},
      {"\\a", false},
      {"c:a", false},
      {"a/c:b", false},
      {"..\\a", false},
      {"a\\..\\..\\b", false},
      {"./..", false},
      {"a/./../..", false},
      {"./../a", false},
      // The file system ends the name at the NUL, where it climbs out ("data/textures/..").
      {std::string("..\0x", 4), false},
      {std::string("a/../..\0/b", 10), false},
      {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) {
    lang::String name;
    name.assign(c.name.data(), int(c.name.size()));
    EXPECT_EQ(c.inside, io::isNameInsideRoot(name)) << c.name;
  }
}

TEST(RootedPath, JoinsUnderTheRoot) {
  EXPECT_EQ(std::string("/r/a/b.png"), io::pathUnderRoot("/r", "a/b.png").c_str());
  EXPECT_EQ(std::string("/r/b"), io::pathUnderRoot("/r/", "a/../b").c_str());
  EXPECT_EQ(std::string("rel/x"), io::pathUnderRoot("rel", "./x").c_str());
  vxtest::expectFailures({
      {"climbs", [] { io::pathUnderRoot("/r", "../x"); }, "IOException",
       "Invalid file name \"../x\": it must stay inside \"/r\""},
  });
}

}  // namespace
