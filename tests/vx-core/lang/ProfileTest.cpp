/*
 * Tests the process-wide Profile table, whose static arrays hold a name, count and time for each
 * block id. A block counts only once it has a name: blocks() counts the named ids, and indexToId
 * maps an index among them, in ascending id order, back to an id. Queries by index go through
 * indexToId. beginFrame and endFrame bracket the frame whose total is used in getPercent.
 */
#include "lang/Profile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using lang::Profile;

// The profile is process-wide: every test starts from an empty table.
class ProfileTest : public testing::Test {
 protected:
  // reset() keeps the names, as the percent test shows, so the name table is zeroed by hand. The
  // other statics are cleared so that no test sees another test's state.
  void SetUp() override {
    std::memset(Profile::sm_names, 0, sizeof(Profile::sm_names));
    Profile::reset();
    Profile::sm_id = 0;
    Profile::sm_time = 0;
    Profile::sm_scale = 0;
    Profile::sm_init = false;
  }
};

// With no names, index 0 maps to id 0, so the queries read block 0's raw values.
TEST_F(ProfileTest, WithoutNamedBlocksQueriesAnswerWithBlockZero) {
  Profile::sm_counts[0] = 9;
  EXPECT_EQ(Profile::blocks(), 0);
  EXPECT_STREQ(Profile::getName(0), "");
  EXPECT_EQ(Profile::getCount(0), 9);
  EXPECT_EQ(Profile::indexToId(0), 0);
}

// id() hands out consecutive ids from 0. Named ids 7 and 3 are listed as 3 and then 7, and indices
// out of range, including negative ones, give id 0.
TEST_F(ProfileTest, NamedBlocksAreNumberedInIdOrder) {
  Profile::init();
  EXPECT_TRUE(Profile::sm_init);
  EXPECT_EQ(Profile::id(), 0);
  EXPECT_EQ(Profile::id(), 1);
  Profile::setName(7, "physics");
  Profile::setName(3, "render");
  Profile::sm_counts[7] = 4;
  EXPECT_EQ(Profile::blocks(), 2);
  EXPECT_EQ(Profile::indexToId(0), 3);
  EXPECT_EQ(Profile::indexToId(1), 7);
  EXPECT_EQ(Profile::indexToId(2), 0);
  EXPECT_EQ(Profile::indexToId(-1), 0);
  EXPECT_STREQ(Profile::getName(1), "physics");
  EXPECT_EQ(Profile::getCount(1), 4);
}

TEST_F(ProfileTest, NamesKeepAtMostFifteenCharacters) {
  Profile::setName(1, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_STREQ(Profile::getName(0), "abcdefghijklmno");
}

TEST_F(ProfileTest, IdsOutsideTheTableAreIgnored) {
  Profile::setName(-1, "before");
  Profile::setName(Profile::MAX_BLOCKS, "after");
  EXPECT_EQ(Profile::blocks(), 0);
}

// The frame total here is -200, so the 50 time units of block 2 give 50 / 200 × 100 = 25 percent.
// reset() clears the percent but keeps the name.
TEST_F(ProfileTest, PercentOfTheNegatedFrameTotal) {
  Profile::setName(2, "update");
  Profile::beginFrame();
  EXPECT_EQ(Profile::sm_time, 0);
  Profile::sm_time = -200;
  Profile::endFrame();
  Profile::sm_times[2] = 50;
  EXPECT_FLOAT_EQ(Profile::getPercent(0), 25.0f);
  Profile::reset();
  EXPECT_EQ(Profile::getPercent(0), 0.0f);
  EXPECT_STREQ(Profile::getName(0), "update");
}

// Without a time set between beginFrame and endFrame, the frame total is zero, and getPercent
// answers 0 instead of dividing by it.
TEST_F(ProfileTest, EmptyFrameGivesZeroPercent) {
  Profile::setName(2, "update");
  Profile::sm_times[2] = 50;
  Profile::beginFrame();
  Profile::endFrame();
  EXPECT_EQ(Profile::getPercent(0), 0.0f);
}

}  // namespace
