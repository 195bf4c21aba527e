// The alert box through SDL's message box, with a fake in place of SDL's call: each type's
// buttons, the result of each button, the listener's value, and the fall-back to standard
// error when the box cannot be shown.

#include "framework/linux/LinuxOSAlertBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pf/AlertBox.h"
#include "pf/AlertBoxListener.h"

namespace {

// One record per call of the fake, with the title, message and button texts copied into
// std::string values so they can be checked after the call returns.
struct Shown {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
  std::vector<int> ids;
  std::vector<Uint32> flags;
  Uint32 boxFlags = 0;
};

// These are globals because fakeShow is a plain function with no context; the fixture resets all
// three before each test.
std::vector<Shown> g_shown;
// g_press is the button id the fake reports as pressed; g_answer is its return value, where a
// negative value stands for SDL being unable to show the box.
int g_press = 0;
int g_answer = 0;

int fakeShow(const SDL_MessageBoxData* data, int* buttonId) {
  Shown shown;
  shown.title = data->title;
  shown.message = data->message;
  shown.boxFlags = data->flags;
  for (int i = 0; i < data->numbuttons; ++i) {
    shown.buttons.push_back(data->buttons[i].text);
    shown.ids.push_back(data->buttons[i].buttonid);
    shown.flags.push_back(data->buttons[i].flags);
  }
  g_shown.push_back(shown);
  *buttonId = g_press;
  return g_answer;
}

// The listener records each close with its box and result; the tests expect exactly one call per
// show.
class Listener : public pf::AlertBoxListener {
 public:
  void alertBoxClosed(pf::AlertBox* box, int result) override {
    boxes.push_back(box);
    results.push_back(result);
  }
  std::vector<pf::AlertBox*> boxes;
  std::vector<int> results;
};

class LinuxOSAlertBoxTest : public ::testing::Test {
 protected:
  // The back end is built around fakeShow and installed for every pf::AlertBox; the destructor
  // uninstalls it so later tests do not reach the fake.
  LinuxOSAlertBoxTest() : backEnd(fakeShow) {
    g_shown.clear();
    g_press = 0;
    g_answer = 0;
    pf::AlertBox::setBackEnd(&backEnd);
  }
  ~LinuxOSAlertBoxTest() override { pf::AlertBox::setBackEnd(nullptr); }

  framework::LinuxOSAlertBox backEnd;
};

// For each type and each pressed button, this checks the labels shown and the result returned and
// passed to the listener. Button ids are positions from 0; the first button is the Return default
// and the last is the Escape default. Out-of-range types get a single Ok button with result 1.
TEST_F(LinuxOSAlertBoxTest, TypeToButtonsToResult) {
  struct Case {
    int type;
    std::vector<std::string> buttons;
    std::vector<int> results;
  };
  const Case cases[] = {
      {0, {"Ok"}, {1}},
      {1, {"Ok", "Cancel"}, {1, 2}},
      {2, {"Abort", "Retry", "Ignore"}, {3, 4, 5}},
      {3, {"Yes", "No"}, {6, 7}},
      {4, {"Retry", "Cancel"}, {4, 2}},
      // Outside the table, on both sides: the standard single button.
      {5, {"Ok"}, {1}},
      {-1, {"Ok"}, {1}},
      {1000, {"Ok"}, {1}},
  };
  for (const Case& c : cases) {
    for (size_t pressed = 0; pressed < c.buttons.size(); ++pressed) {
      g_shown.clear();
      g_press = int(pressed);
      lang::Ptr<pf::AlertBox> box = new pf::AlertBox();
      Listener listener;
      const int result = box->show("Title", "Text", c.type, &listener);
      EXPECT_EQ(c.results[pressed], result) << "type " << c.type << " button " << pressed;
      EXPECT_EQ(std::vector<int>{result}, listener.results);
      EXPECT_EQ(std::vector<pf::AlertBox*>{box.ptr()}, listener.boxes);
      ASSERT_EQ(1u, g_shown.size());
      EXPECT_EQ(c.buttons, g_shown[0].buttons) << "type " << c.type;
      EXPECT_EQ(std::string("Title"), g_shown[0].title);
      EXPECT_EQ(std::string("Text"), g_shown[0].message);
      for (size_t i = 0; i < c.buttons.size(); ++i) {
        EXPECT_EQ(int(i), g_shown[0].ids[i]);
        EXPECT_STREQ(c.buttons[i].c_str(), pf::AlertBox::buttonLabel(c.type, int(i)));
        EXPECT_EQ(c.results[i], pf::AlertBox::buttonResult(c.type, int(i)));
      }
      EXPECT_EQ(int(c.buttons.size()), pf::AlertBox::buttonCount(c.type));
      EXPECT_TRUE(g_shown[0].boxFlags & SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT);
      EXPECT_TRUE(g_shown[0].flags.front() & SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      EXPECT_TRUE(g_shown[0].flags.back() & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
    }
  }
}

// The failed cases all give the type's first button's result (Yes 6, Abort 3, Retry 4) and print
// "title: message" on standard error. Type 4 has two buttons, so id 2 is past the end, while id 1,
// Cancel, is a real answer with no output.
TEST_F(LinuxOSAlertBoxTest, AFailedOrUnansweredBoxGivesTheDefaultOnStandardError) {
  struct Case {
    const char* label;
    int answer;
    int press;
    int type;
    int expected;
    bool toStandardError;
  };
  const Case cases[] = {
      {"SDL cannot show it", -1, 1, 3, 6, true},
      {"closed without a button", 0, -1, 2, 3, true},
      {"an id past the last button", 0, 2, 4, 4, true},
      {"the last button", 0, 1, 4, 2, false},
  };
  for (const Case& c : cases) {
    g_answer = c.answer;
    g_press = c.press;
    Listener listener;
    pf::AlertBox box;
    testing::internal::CaptureStderr();
    const int result = box.show("Oops", "Something failed", c.type, &listener);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.expected, result) << c.label;
    EXPECT_EQ(std::vector<int>{c.expected}, listener.results) << c.label;
    EXPECT_EQ(c.toStandardError ? "Oops: Something failed\n" : "", err) << c.label;
  }
}

// With no display SDL cannot show its box: the text reaches standard error and the
// default answer comes back, to the listener as well.
TEST(LinuxOSAlertBoxWithoutDisplay, FallsBackToStandardError) {
  // DISPLAY is saved before being unset, so it can be put back after the box has been shown.
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // This uses the real SDL back end, not the fake, so the fall-back on a failed show is exercised
  // end to end.
  framework::LinuxOSAlertBox sdl;
  pf::AlertBox::setBackEnd(&sdl);
  Listener listener;
  pf::AlertBox box;
  testing::internal::CaptureStderr();
  const int result =
      box.show("Start-up failed", "No renderer", pf::AlertBox::TYPE_YESNO, &listener);
  const std::string err = testing::internal::GetCapturedStderr();
  pf::AlertBox::setBackEnd(nullptr);
  if (display) {
    setenv("DISPLAY", saved.c_str(), 1);
  }
  EXPECT_EQ(pf::AlertBox::RESULT_YES, result);
  EXPECT_EQ(std::vector<int>{pf::AlertBox::RESULT_YES}, listener.results);
  // Only the presence of the line is checked, so other text on standard error does not fail the
  // test.
  EXPECT_NE(std::string::npos, err.find("Start-up failed: No renderer\n")) << err;
}

}  // namespace
