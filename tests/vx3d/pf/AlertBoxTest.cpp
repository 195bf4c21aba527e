// The alert box with no screen back end installed (no display): the text goes to
// standard error and the type's default answer comes back, to the listener as well.

#include "pf/AlertBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pf/AlertBoxListener.h"

namespace {

class Listener : public pf::AlertBoxListener {
 public:
  void alertBoxClosed(pf::AlertBox*, int result) override { results.push_back(result); }
  std::vector<int> results;
};

TEST(AlertBoxWithoutBackEnd, WritesToStandardErrorAndAnswersTheDefault) {
  ASSERT_EQ(nullptr, pf::AlertBox::getBackEnd());
  const int types[] = {0, 1, 2, 3, 4, 5, -1};
  const int defaults[] = {1, 1, 3, 6, 4, 1, 1};
  for (size_t i = 0; i < sizeof(types) / sizeof(types[0]); ++i) {
    pf::AlertBox box;
    Listener listener;
    testing::internal::CaptureStderr();
    EXPECT_EQ(defaults[i], box.show("Title", "no display", types[i], &listener));
    EXPECT_EQ("Title: no display\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(std::vector<int>{defaults[i]}, listener.results);
  }
}

}  // namespace
