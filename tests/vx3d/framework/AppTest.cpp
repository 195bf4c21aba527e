// The application base class: its singleton, key-down flags, active touches, quit
// request, data paths and key names, with a real OS interface of this platform.

#include "framework/App.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/linux/LinuxOSInterface.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/GlobalStorage.h"
#include "support/Failures.h"

namespace {

using framework::App;
using framework::TouchEvent;

// Records the handler calls the base makes on its own.
class TestApp : public App {
 public:
  // The deletions pointer may be null; when given, the destructor adds one to it, which is how the
  // deleteApp test sees that the application it created with new was destroyed exactly once.
  explicit TestApp(framework::OSInterface* os, int* deletions = nullptr)
      : App(os), deletions(deletions) {}
  ~TestApp() override {
    if (deletions) {
      ++*deletions;
    }
  }

  void update(float, gr::Context*, int) override {}
  void keyUp(KeyType key) override { keyUps.push_back(key); }

  // Every keyUp call the base makes lands here; the activate test expects the list to stay empty,
  // showing that activate clears key flags without calling the handler.
  std::vector<KeyType> keyUps;
  int* deletions;
};

// Flattens the touch table into {id, x, y} triples, in table order, so a whole table can be
// compared with EXPECT_EQ and printed when a step fails.
std::vector<std::vector<int>> touchIds(const App& app) {
  std::vector<std::vector<int>> result;
  for (int i = 0; i < app.touches().size(); ++i) {
    const TouchEvent& t = app.touches()[i];
    result.push_back({t.id, t.x, t.y});
  }
  return result;
}

// The fixture's interface has no host, and its default data path is "/res/data"; the refusal
// messages in the path tests quote that folder.
class AppTest : public ::testing::Test {
 protected:
  AppTest() : os(nullptr) { os.setDefaultDataPath("/res/data"); }
  framework::LinuxOSInterface os;
};

// Both ends check that no application exists, so this test relies on every other test destroying
// its TestApp before it ends.
TEST_F(AppTest, RegistersItselfAsTheOneApplicationWhileItLives) {
  EXPECT_FALSE(App::initialized());
  EXPECT_EQ(nullptr, App::get());
  {
    TestApp app(&os);
    EXPECT_TRUE(App::initialized());
    EXPECT_EQ(&app, App::get());
    // Besides App::get, the global storage's application slot must point to the same object while
    // it lives.
    EXPECT_EQ(&app, lang::GlobalStorage::sm_instance.application);
    EXPECT_EQ(&os, app.getOSInterface());
  }
  EXPECT_FALSE(App::initialized());
  EXPECT_EQ(nullptr, App::get());
}

TEST_F(AppTest, DeleteAppDeletesTheApplicationAndClearsBothPerUserRoots) {
  io::AppDataInputStream::setRootPath("/home/user/.local/share/game");
  io::AppDataOutputStream::setRootPath("/home/user/.local/share/game");
  int deletions = 0;
  // The pointer is not kept, so deleteApp is the only way this object is freed; deletions reaching
  // 1 proves it deleted it, and only once.
  new TestApp(&os, &deletions);
  ASSERT_TRUE(App::initialized());
  App::deleteApp();
  EXPECT_EQ(1, deletions);
  EXPECT_FALSE(App::initialized());
  EXPECT_EQ(nullptr, App::get());
  // Both per-user roots set above are now empty, which is why the read below fails with the "not
  // set" message.
  EXPECT_EQ(0, io::AppDataInputStream::m_rootPath.length());
  EXPECT_EQ(0, io::AppDataOutputStream::m_rootPath.length());
  // Per-user names no longer resolve.
  vxtest::expectFailures({
      {"read", [] { io::AppDataInputStream in("settings.lua"); }, "IOException",
       "Per-user folder not set, cannot open \"settings.lua\""},
  });
  // With no application, deleteApp only clears the roots.
  io::AppDataInputStream::setRootPath("/x");
  // A second call with no application alive must not fail, and it still empties the input root set
  // just before.
  App::deleteApp();
  EXPECT_EQ(0, io::AppDataInputStream::m_rootPath.length());
}

// Every owner of an application may delete it without a handler of its own: what may
// fail at exit belongs in the exit step, which the shell calls and reports.
static_assert(std::is_nothrow_destructible<App>::value, "an application's destructor never throws");

// Each step names an operation, the touch passed to it, and the whole table expected afterwards,
// so a wrong order or a stale entry shows up at the step that caused it.
TEST_F(AppTest, TouchBookkeeping) {
  struct Step {
    const char* op;
    TouchEvent touch;
    std::vector<std::vector<int>> after;
  };
  // Worked trace: after the third step the table holds id 1 twice, and "moved" id 1 changes only
  // index 0 (10,11 becomes 12,13). The next "ended" id 1 removes that first entry, so {1,30,31}
  // survives to be removed by a later step.
  const Step steps[] = {
      {"began", {1, 10, 11}, {{1, 10, 11}}},
      {"began", {2, 20, 21}, {{1, 10, 11}, {2, 20, 21}}},
      // A repeated identity is kept as its own entry...
      {"began", {1, 30, 31}, {{1, 10, 11}, {2, 20, 21}, {1, 30, 31}}},
      // ...and only the first of two with the same identity moves or ends.
      {"moved", {1, 12, 13}, {{1, 12, 13}, {2, 20, 21}, {1, 30, 31}}},
      {"ended", {1, 0, 0}, {{2, 20, 21}, {1, 30, 31}}},
      // Unknown identities change nothing.
      {"moved", {9, 5, 5}, {{2, 20, 21}, {1, 30, 31}}},
      {"ended", {9, 5, 5}, {{2, 20, 21}, {1, 30, 31}}},
      // Ending the first moves the later ones down.
      {"ended", {2, 0, 0}, {{1, 30, 31}}},
      {"ended", {1, 0, 0}, {}},
      {"ended", {1, 0, 0}, {}},
      {"moved", {1, 0, 0}, {}},
      {"began", {7, 1, 2}, {{7, 1, 2}}},
      {"cancel", {}, {}},
  };
  TestApp app(&os);
  for (const Step& step : steps) {
    const std::string op = step.op;
    if (op == "began") {
      app.touchBegan(step.touch);
    } else if (op == "moved") {
      app.touchMoved(step.touch);
    } else if (op == "ended") {
      app.touchEnded(step.touch);
    } else {
      // Any operation other than began, moved or ended reaches touchCancel; the last step calls it
      // on an empty table, after "began 7" had emptied out again... expects the table to stay
      // empty.
      app.touchCancel();
    }
    // The message names the operation and the touch id, so a failure points to one step of the
    // table.
    EXPECT_EQ(step.after, touchIds(app)) << op << " " << step.touch.id;
  }
}

// With MAX_TOUCHES written N, ids 0 to N-2 take slots 0 to N-2, and id 100 takes the last slot,
// N-1.
TEST_F(AppTest, AFullTouchTableDropsFurtherTouches) {
  TestApp app(&os);
  for (int id = 0; id < App::MAX_TOUCHES - 1; ++id) {
    app.touchBegan(TouchEvent(id, id, id));
  }
  // The last touch that fits, then the first that does not.
  app.touchBegan(TouchEvent(100, 1, 1));
  EXPECT_EQ(App::MAX_TOUCHES, app.touches().size());
  app.touchBegan(TouchEvent(101, 2, 2));
  EXPECT_EQ(App::MAX_TOUCHES, app.touches().size());
  // Id 100 still at the last slot shows that the dropped touch 101 neither replaced an entry nor
  // pushed one out.
  EXPECT_EQ(100, app.touches()[App::MAX_TOUCHES - 1].id);
  // Touch 101 never entered the table, so moving or ending it is the unknown-identity case and
  // leaves all N entries.
  app.touchMoved(TouchEvent(101, 3, 3));
  app.touchEnded(TouchEvent(101, 3, 3));
  EXPECT_EQ(App::MAX_TOUCHES, app.touches().size());
  // Ending one makes room again.
  app.touchEnded(TouchEvent(0, 0, 0));
  // Ending id 0 shifted the remaining entries down one place, so the re-sent 101 now fits and
  // lands at index N-1.
  app.touchBegan(TouchEvent(101, 2, 2));
  EXPECT_EQ(101, app.touches()[App::MAX_TOUCHES - 1].id);
}

TEST_F(AppTest, ActivateReleasesEveryKeySilentlyAndForgetsTouches) {
  // The loop runs once for activation and once for deactivation; both must clear keys and touches
  // alike.
  for (bool active : {false, true}) {
    TestApp app(&os);
    // The held keys include KEY_NONE, value 0, and KEY_ZOOM, the last value in the table, so both
    // ends of the flag table are exercised.
    const App::KeyType held[] = {App::KEY_NONE, App::KEY_A,       App::KEY_SPACE,
                                 App::KEY_F12,  App::KEY_LBUTTON, App::KEY_ZOOM};
    for (App::KeyType key : held) {
      app.setKeyDown(key, true);
      EXPECT_TRUE(app.isKeyDown(key));
    }
    app.touchBegan(TouchEvent(1, 2, 3));
    app.activate(active);
    // Every key in the table is checked, not only the held ones, so a flag left set anywhere
    // fails.
    for (int key = 0; key < App::KEY_COUNT; ++key) {
      EXPECT_FALSE(app.isKeyDown(App::KeyType(key))) << key << " active " << active;
    }
    EXPECT_TRUE(app.keyUps.empty());
    EXPECT_EQ(0, app.touches().size());
  }
}

// KEY_COUNT is one past KEY_ZOOM and -1 is below KEY_NONE; setting either must leave every flag
// unchanged, and isKeyDown must answer false for them.
TEST_F(AppTest, KeysOutsideTheTableAreIgnored) {
  TestApp app(&os);
  // The last key in the table and the first value past it, and a negative one.
  app.setKeyDown(App::KEY_ZOOM, true);
  app.setKeyDown(App::KeyType(App::KEY_COUNT), true);
  app.setKeyDown(App::KeyType(-1), true);
  EXPECT_TRUE(app.isKeyDown(App::KEY_ZOOM));
  EXPECT_FALSE(app.isKeyDown(App::KeyType(App::KEY_COUNT)));
  EXPECT_FALSE(app.isKeyDown(App::KeyType(-1)));
  app.setKeyDown(App::KEY_ZOOM, false);
  EXPECT_FALSE(app.isKeyDown(App::KEY_ZOOM));
  // For an out-of-range key, toString gives an empty string rather than a null pointer;
  // EXPECT_STREQ checks the text.
  EXPECT_STREQ("", App::toString(App::KeyType(App::KEY_COUNT)));
  EXPECT_STREQ("", App::toString(App::KeyType(-1)));
}

// Before quit, the request flag is false and the exit code is 0; quit stores both the flag and the
// code it is given.
TEST_F(AppTest, QuitStoresTheRequestAndExitCode) {
  TestApp app(&os);
  EXPECT_FALSE(app.quitRequested());
  EXPECT_EQ(0, app.exitCode());
  app.quit(3);
  EXPECT_TRUE(app.quitRequested());
  EXPECT_EQ(3, app.exitCode());
}

// The base handlers must return or do nothing without throwing. The base keyDown does not set the
// key flag: only setKeyDown changes it, as the last check shows.
TEST_F(AppTest, BaseHandlersAnswerAsDocumented) {
  TestApp app(&os);
  EXPECT_TRUE(app.activateAudio(false));
  EXPECT_TRUE(app.activateAudio(true));
  app.keyDown(App::KEY_A);
  app.orientationChanged();
  app.resolutionChanged();
  app.mouseMove(1, 2);
  app.motion(1.5, 2.5);
  app.mouseWheel(-3);
  EXPECT_FALSE(app.isKeyDown(App::KEY_A));
}

// The names appear in enumeration order, so the index into this list is the key's value; some
// names keep a KEY_ prefix, and toKeyType matches only the exact text.
TEST_F(AppTest, KeyNamesBothWays) {
  const std::vector<std::string> expected = {"NONE",
                                             "A",
                                             "B",
                                             "C",
                                             "D",
                                             "E",
                                             "F",
                                             "G",
                                             "H",
                                             "I",
                                             "J",
                                             "K",
                                             "L",
                                             "M",
                                             "N",
                                             "O",
                                             "P",
                                             "Q",
                                             "R",
                                             "S",
                                             "T",
                                             "U",
                                             "V",
                                             "W",
                                             "X",
                                             "Y",
                                             "Z",
                                             "PAGEDOWN",
                                             "PAGEUP",
                                             "HOME",
                                             "END",
                                             "INSERT",
                                             "DELETE",
                                             "RETURN",
                                             "SHIFT",
                                             "CONTROL",
                                             "TAB",
                                             "SPACE",
                                             "BACKSPACE",
                                             "PAUSE",
                                             "ESCAPE",
                                             "F1",
                                             "F2",
                                             "F3",
                                             "F4",
                                             "F5",
                                             "F6",
                                             "F7",
                                             "F8",
                                             "F9",
                                             "F10",
                                             "F11",
                                             "F12",
                                             "LEFT",
                                             "RIGHT",
                                             "UP",
                                             "DOWN",
                                             "LBUTTON",
                                             "MBUTTON",
                                             "RBUTTON",
                                             "0",
                                             "1",
                                             "2",
                                             "3",
                                             "4",
                                             "5",
                                             "6",
                                             "7",
                                             "8",
                                             "9",
                                             "MULTIPLY",
                                             "ADD",
                                             "SUBTRACT",
                                             "DIVIDE",
                                             "LEFTSOFT",
                                             "RIGHTSOFT",
                                             "MIDDLE",
                                             "ASTERISK",
                                             "HASH",
                                             "CLEAR",
                                             "EDIT",
                                             "SEND",
                                             "VOLUME_UP",
                                             "VOLUME_DOWN",
                                             "KEY_GAMING_A",
                                             "KEY_GAMING_B",
                                             "KEY_BACK",
                                             "KEY_MENU",
                                             "KEY_ALT",
                                             "DASH",
                                             "KEY_ZOOM"};
  // Both sizes are asserted before the loop indexes the list by enumeration value, so a key added
  // to one side fails here instead of reading past the list.
  ASSERT_EQ(91u, expected.size());
  ASSERT_EQ(91, int(App::KEY_COUNT));
  for (int key = 0; key < App::KEY_COUNT; ++key) {
    EXPECT_EQ(expected[size_t(key)], App::toString(App::KeyType(key)));
    // framework::s_keysz must hold the same text at each index as toString returns.
    EXPECT_STREQ(framework::s_keysz[key], App::toString(App::KeyType(key)));
    // This is the round trip: each name turns back into the value it was made from.
    EXPECT_EQ(key, int(App::toKeyType(expected[size_t(key)].c_str()))) << expected[size_t(key)];
  }
  // Names are exact: case and unknown names give NONE.
  EXPECT_EQ(App::KEY_NONE, App::toKeyType("a"));
  EXPECT_EQ(App::KEY_NONE, App::toKeyType("F13"));
  EXPECT_EQ(App::KEY_NONE, App::toKeyType(""));
  EXPECT_EQ(App::KEY_NONE, App::toKeyType(nullptr));
  // Spot checks of the enumeration against the table.
  EXPECT_EQ(33, int(App::KEY_RETURN));
  EXPECT_EQ(41, int(App::KEY_F1));
  EXPECT_EQ(60, int(App::KEY_0));
  EXPECT_EQ(89, int(App::KEY_DASH));
}

// Each case joins the interface's default data path, the application's data path and the name with
// single slashes, resolving "." and "..". For example, "a/b" with "../../c.txt" gives
// a/b/../../c.txt, which reduces to c.txt under /res/data. An empty name leaves a trailing slash,
// and an empty root returns the name unchanged.
TEST_F(AppTest, PathJoinsDefaultDataPathDataPathAndName) {
  struct Case {
    const char* root;
    const char* dataPath;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"/res/data", "", "scripts/game.lua", "/res/data/scripts/game.lua"},
      {"/res/data/", "", "a.png", "/res/data/a.png"},
      {"/res/data", "levels", "l1.lua", "/res/data/levels/l1.lua"},
      {"/res/data", "levels/", "./l1.lua", "/res/data/levels/l1.lua"},
      {"/res/data", "a/b", "../c.txt", "/res/data/a/c.txt"},
      // The last climb that stays inside the default data path.
      {"/res/data", "a/b", "../../c.txt", "/res/data/c.txt"},
      {"/res/data", "", "x/../y.txt", "/res/data/y.txt"},
      {"/res/data", "", "", "/res/data/"},
      {"", "", "file.txt", "file.txt"},
  };
  for (const Case& c : cases) {
    // The default data path belongs to the interface, so each case builds its own interface and
    // only then an application on it; the fixture's application-free state lets one TestApp live
    // per iteration.
    framework::LinuxOSInterface paths(nullptr);
    paths.setDefaultDataPath(c.root);
    TestApp app(&paths);
    app.setDataPath(c.dataPath);
    EXPECT_EQ(std::string(c.expected), app.path(c.name).c_str())
        << c.root << " + " << c.dataPath << " + " << c.name;
  }
}

// Absolute names, names starting with a backslash, names with a colon anywhere, and climbs above
// /res/data are all refused. The message quotes the name as checked: the data path plus the name,
// unless the name is absolute.
TEST_F(AppTest, PathRefusesNamesThatLeaveTheDataFolder) {
  TestApp app(&os);
  app.setDataPath("levels");
  // Each name as it is checked: below the data path unless it is absolute.
  const std::pair<const char*, const char*> refused[] = {
      {"/etc/passwd", "/etc/passwd"}, {"\\etc\\passwd", "\\etc\\passwd"},
      {"../../x", "levels/../../x"},  {"a/../../../x", "levels/a/../../../x"},
      {"../..", "levels/../.."},      {"c:/x", "levels/c:/x"},
      {"x/y:z", "levels/x/y:z"},
  };
  for (const auto& name : refused) {
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { app.path(name.first); });
    EXPECT_EQ("IOException", thrown.kind) << name.first;
    EXPECT_EQ(
        "Invalid file name \"" + std::string(name.second) + "\": it must stay inside \"/res/data\"",
        thrown.message);
  }
  // Cut at its NUL byte, "../..\0x" would climb out of the default data path.
  lang::String withNul;
  // assign is given the length 7, so the NUL and the trailing "x" are part of the name; path must
  // judge all seven characters and not stop at the NUL.
  withNul.assign("../..\0x", 7);
  EXPECT_EQ("IOException", vxtest::thrownBy([&] { app.path(withNul); }).kind);
  // One level up from the data path stays inside the default data path.
  EXPECT_EQ(std::string("/res/data/x"), app.path("../x").c_str());
  // setDataPath applies the same rule to the data path itself: an absolute path, or one that
  // climbs out, throws.
  vxtest::expectFailures({
      {"absolute data path", [&] { app.setDataPath("/tmp"); }, "IOException",
       "Invalid data path \"/tmp\": it must stay inside the data folder"},
      {"climbing data path", [&] { app.setDataPath("a/../.."); }, "IOException",
       "Invalid data path \"a/../..\": it must stay inside the data folder"},
  });
  // The refused data path left the previous one.
  EXPECT_EQ(std::string("levels"), app.dataPath().toString().c_str());
}

// These are the defaults of a fresh Configuration; the second half checks that assignment copies
// values.
TEST(AppConfiguration, DefaultsAndCopies) {
  App::Configuration config;
  EXPECT_EQ(0, config.name.length());
  EXPECT_EQ(0, config.width);
  EXPECT_EQ(0, config.height);
  EXPECT_EQ(16, config.bits);
  EXPECT_TRUE(config.fullscreen);
  EXPECT_TRUE(config.showCursor);
  EXPECT_FALSE(config.depthbuffer);
  EXPECT_FALSE(config.stencilbuffer);
  EXPECT_FALSE(config.captureMouse);
  EXPECT_EQ(0, config.iconResourceID);
  EXPECT_EQ(nullptr, config.usedShaders);
  EXPECT_EQ(nullptr, config.usedParticles);
  EXPECT_EQ(1, config.idleTime);
  EXPECT_FALSE(config.debugMemoryAllocs);
  EXPECT_EQ(gr::Context::ORIENTATION_NONE, config.orientation);
  EXPECT_EQ(0, config.autoOrientations.size());
  EXPECT_EQ(60, config.framerate);
  EXPECT_EQ(0, config.renderer.size());
  EXPECT_FALSE(config.singleton);

  config.publisher = "pub";
  config.product = "prod";
  config.renderer.add(gr::Context::PLATFORM_GL1);
  App::Configuration copy;
  // The copy is default-constructed first and then assigned, so operator= is tested rather than
  // the copy constructor. The later changes to the source's publisher and renderer list must not
  // reach it.
  copy = config;
  config.publisher = "changed";
  config.renderer.add(gr::Context::PLATFORM_GL2);
  EXPECT_EQ(std::string("pub"), copy.publisher.c_str());
  EXPECT_EQ(std::string("prod"), copy.product.c_str());
  ASSERT_EQ(1, copy.renderer.size());
  EXPECT_EQ(gr::Context::PLATFORM_GL1, copy.renderer[0]);
}

}  // namespace
