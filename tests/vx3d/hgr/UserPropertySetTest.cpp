// User property sets: per-node property texts and the check of their keys.

#include "hgr/UserPropertySet.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Failures.h"

namespace {

// Allowed keys in lower case. check takes this array and how many of its names to use.
const char* const ALLOWED[] = {"billboard", "time"};

TEST(UserPropertySet, EmptySetsAndEmptyTextsPassAnyCheck) {
  hgr::UserPropertySet empty;
  // With no nodes, check passes even with a null list and a count of 0.
  empty.check(nullptr, 0);
  empty.check(ALLOWED, 2);

  hgr::UserPropertySet blank(4);
  blank.put("a", "");
  // An empty text, or one holding only a "--" comment line, has no keys, so no check can fail.
  blank.put("b", "-- a comment only\n");
  blank.check(nullptr, 0);
  blank.check(ALLOWED, 2);
}

TEST(UserPropertySet, MissingNodeGivesTheEmptyText) {
  hgr::UserPropertySet set(2);
  set.put("Box01", "time = 2");
  EXPECT_STREQ("time = 2", set.get("Box01").c_str());
  // A node that was never put gives the empty string and is not a key.
  EXPECT_STREQ("", set.get("Box02").c_str());
  EXPECT_FALSE(set.containsKey("Box02"));
}

TEST(UserPropertySet, CheckAcceptsOnlyAllowedKeys) {
  hgr::UserPropertySet set(4);
  // "Billboard" passes against "billboard" because keys are lower-cased before the comparison.
  set.put("Sign", "Billboard = 1");
  set.check(ALLOWED, 2);
  set.put("Clock", "Time = 2\nSpeed = 3");

  hgr::UserPropertySet upperAllowed(1);
  upperAllowed.put("Sign", "billboard = 1");
  const char* const upper[] = {"Billboard"};

  hgr::UserPropertySet malformed(1);
  malformed.put("Broken", "time 2");

  // Failures name the node and give the lower-cased key=value with spaces removed, so "Time = 2"
  // shows as time=2. A line without '=' is an IOException naming the line number and the set.
  vxtest::expectFailures({
      {"unknown key", [&] { set.check(ALLOWED, 2); }, "Exception",
       "\"Clock\" has unsupported type of property: speed=3"},
      // Only the first count names are allowed.
      {"count", [&] { set.check(ALLOWED, 1); }, "Exception",
       "\"Clock\" has unsupported type of property: time=2"},
      {"no allowed keys", [&] { upperAllowed.check(nullptr, 0); }, "Exception",
       "\"Sign\" has unsupported type of property: billboard=1"},
      // Keys are lower-cased before they are compared.
      {"upper-case allowed key", [&] { upperAllowed.check(upper, 1); }, "Exception",
       "\"Sign\" has unsupported type of property: billboard=1"},
      {"syntax", [&] { malformed.check(ALLOWED, 2); }, "IOException",
       "Missing \"time=<value>\" on line 1 of property set \"Broken\":\ntime 2"},
  });
}

}  // namespace
