// Joining names from data under their root folder.

#include "io/RootedPath.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Failures.h"

namespace {

TEST(RootedPath, AcceptsNamesThatStayInsideAndRefusesTheRest) {
  struct Case {
    const char* name;
    bool inside;
  };
  const Case cases[] = {
      {"", true},       {"a", true},          {"a/b.png", true},
      {"./a", true},    {"a/../b", true},     {"a/b/../../c", true},
      {"a/..", true},   {"a\\b", true},       {"..", false},
      {"../a", false},  {"a/../../b", false}, {"a/b/../../../c", false},
      {"/a", false},    {"\\a", false},       {"c:a", false},
      {"a/c:b", false}, {"..\\a", false},     {"a\\..\\..\\b", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.inside, io::isNameInsideRoot(c.name)) << c.name;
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
