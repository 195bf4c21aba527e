// The game application on real parts: a real Lua state and game object, enciphered
// start-up scripts in a temporary data folder, the recording graphics context and an OS
// interface that remembers what it was asked. A recording main script notes every
// callback the engine makes, so start-up and the frame can be checked in order.

#include "app/GameApp.h"

#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/OSInterface.h"
#include "game/LuaResources.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/FileInputStream.h"
#include "lang/Throwable.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "support/game/FakeOS.h"
#include "support/game/GameFixture.h"
#include "support/gr/RecordingContext.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Notes each callback in the global list "trace".
const char* const kRecordingScript =
    "local function note(s) trace[#trace + 1] = s end\n"
    "note('gamelogic')\n"
    "function updateValues() note('updateValues') end\n"
    "function onLoadLuaFileFail(m) note('message:' .. m) end\n"
    "function createStartUpAssets()\n"
    "  note('createStartUpAssets')\n"
    "  res.createAudioOutput(2, 16, 22050)\n"
    "end\n"
    "function gameResumed() note('gameResumed') end\n"
    "function gamePaused() note('gamePaused') end\n"
    "function update(dt) note('update') seenWheel = cursor.wheelTriggered end\n"
    "function draw() note('draw') end\n";

class AppHarness {
 public:
  AppHarness() : m_os(m_folder.path()), m_context(new vxtest::RecordingContext(800, 600)) {
    // The start-up script makes an audio output; OpenAL plays it into nothing.
    setenv("ALSOFT_DRIVERS", "null", 0);
    vxtest::makeDirectory(m_folder / "data");
    vxtest::makeDirectory(m_folder / "data/scripts");
    vxtest::makeDirectory(m_folder / "user");
    io::AppDataInputStream::setRootPath((m_folder / "user").c_str());
    io::AppDataOutputStream::setRootPath((m_folder / "user").c_str());
    putScript("starLimits.lua", "limit = 3");
    putScript("loadlist.lua", "trace = { 'loadlist:' .. _G.tostring(starTable.limit) }");
    putScript("gamelogic.lua", kRecordingScript);
  }
  ~AppHarness() {
    if (m_app) {
      const std::string failure = quit();
      if (!failure.empty()) {
        ADD_FAILURE() << "the saves at exit failed: " << failure;
      }
    }
    io::AppDataInputStream::setRootPath("");
    io::AppDataOutputStream::setRootPath("");
  }

  void putScript(const std::string& name, const std::string& text) {
    vxtest::writeFile(m_folder / ("data/scripts/" + name),
                      vxtest::GameFixture::encipher(text, false));
  }

  void putUserFile(const std::string& name, const std::string& text) {
    vxtest::writeFile(m_folder / ("user/" + name), vxtest::GameFixture::encipher(text, true));
  }

  GameApp& start() {
    framework::App::Configuration config;
    framework::configure(config, m_os);
    m_app = static_cast<GameApp*>(framework::init(&m_os, m_context.ptr()));
    return *m_app;
  }

  // Ends the application as the shell does at exit: its exit step, then its deletion.
  // Returns the message of what the exit step threw, or "".
  std::string quit() {
    std::string failure;
    try {
      m_app->willTerminate();
    } catch (const lang::Throwable& e) {
      failure = e.getMessage().format().c_str();
    }
    drop();
    return failure;
  }
  // Deletes the application without its exit step, as a path that skips it would.
  void drop() {
    m_app = nullptr;
    framework::App::deleteApp();
  }

  GameApp& app() { return *m_app; }
  GameLua& game() { return *m_app->getGameLua(); }
  vxtest::FakeOS& os() { return m_os; }
  vxtest::RecordingContext& context() { return *m_context; }
  const vxtest::TempFolder& folder() const { return m_folder; }

  void frame(float dt = 1.0f / 60) { m_app->update(dt, m_context.ptr(), 3); }

  // Evaluates a Lua expression in the game object.
  std::string text(const std::string& expression) {
    run("probe = _G.tostring(" + expression + ")");
    return game().getString("probe").c_str();
  }
  float number(const std::string& expression) {
    run("probe = " + expression);
    return game().getNumber("probe");
  }
  void run(const std::string& code) {
    m_app->getLuaState()->compile(code.data(), int(code.size()), "test", &game());
  }
  std::vector<std::string> trace() {
    std::vector<std::string> lines;
    const lua::LuaTable list = game().getTable("trace");
    for (int i = 1; !list.isNil(i); ++i) {
      lines.push_back(list.getString(i).c_str());
    }
    return lines;
  }

 private:
  vxtest::TempFolder m_folder;
  vxtest::FakeOS m_os;
  lang::Ptr<vxtest::RecordingContext> m_context;
  GameApp* m_app = nullptr;
};

TEST(GameAppStart, RunsItsStepsInOrderAndDeliversTheQueuedMessages) {
  AppHarness harness;
  ::testing::internal::CaptureStdout();
  GameApp& app = harness.start();
  EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
  EXPECT_THAT(
      harness.trace(),
      ElementsAre("loadlist:3", "gamelogic", "updateValues", "message:File Created:highscores.lua",
                  "message:File Created:settings.lua", "createStartUpAssets"));
  EXPECT_EQ(0, harness.game().files().messages().size());
  EXPECT_TRUE(harness.game().scriptCompiled());
  EXPECT_EQ(&app, GameApp::of(framework::App::get()));

  EXPECT_EQ("images|fonts|audio|localization|levels|scripts|osx",
            harness.text("imagePath .. '|' .. fontPath .. '|' .. audioPath .. '|' .. "
                         "localizationPath .. '|' .. levelPath .. '|' .. scriptPath .. '|' .. "
                         "deviceModel"));
  EXPECT_EQ("false false table", harness.text("_G.tostring(showCursor) .. ' ' .. "
                                              "_G.tostring(isHDVersion) .. ' ' .. _G.type(res)"));
  // The three key tables hold every key from 0 to 90, all false.
  EXPECT_EQ(91 * 3, harness.number("(function() local n = 0 for _, t in _G.ipairs({keyPressed, "
                                   "keyReleased, keyHold}) do for k, v in _G.pairs(t) do "
                                   "if v == false then n = n + 1 end end end return n end)()"));
  EXPECT_EQ("false", harness.text("keyHold.KEY_ZOOM"));
  // The 2D shaders were created below the shader folder, in their order.
  EXPECT_THAT(harness.context().callsStartingWith("createShader"),
              ElementsAre("createShader(2d-sprite-alpha-masked,0)", "createShader(2d-sprite,0)",
                          "createShader(2d-sprite-alpha,0)", "createShader(2d-vertexcolor-alpha,0)",
                          "createShader(2d-vertexcolor,0)"));
  EXPECT_EQ(1, app.getLuaResources()->getMasterVolume());
}

// The per-user saves, and saveLevel and the plain saveLuaFile under the data folder, may
// go to any folder below their own: start-up removes the leftovers of killed saves in all
// of them, and nothing else.
TEST(GameAppStart, RemovesTheLeftoversOfKilledSavesWhereverTheGameSaves) {
  AppHarness harness;
  const vxtest::TempFolder& folder = harness.folder();
  vxtest::makeDirectory(folder / "user/saves");
  vxtest::makeDirectory(folder / "data/levels");
  const char* const leftovers[] = {
      "user/settings.lua:tmp-Ab3dE9",      "user/saves/slot1.lua:tmp-Ab3dE9",
      "data/edited.lua:tmp-Ab3dE9",        "data/levels/level1.lua:tmp-Ab3dE9",
      "data/scripts/table.lua:tmp-Ab3dE9",
  };
  const char* const kept[] = {"user/slot.tmp-level1", "data/levels/level1.tmp-Ab3dE9"};
  for (const char* name : leftovers) {
    vxtest::writeFile(folder / name, "half a save");
    chmod((folder / name).c_str(), 0600);
  }
  for (const char* name : kept) {
    vxtest::writeFile(folder / name, "a save");
    chmod((folder / name).c_str(), 0600);
  }
  harness.start();
  for (const char* name : leftovers) {
    EXPECT_FALSE(vxtest::exists(folder / name)) << name;
  }
  for (const char* name : kept) {
    EXPECT_EQ("a save", vxtest::readFile(folder / name)) << name;
  }
}

// Without its data folder every file of the start-up is missing, and the first failure
// would name a shader: the start-up names the folder it looked for and the setting that
// places it instead, before it reads anything. Whatever stat follows to a folder will do.
TEST(GameAppStart, AMissingDataFolderIsNamedWithTheSettingThatPlacesIt) {
  enum Place { MOVED_AWAY, A_FILE, A_LINK_TO_A_FILE, A_LINK_TO_THE_FOLDER, IN_PLACE };
  struct Row {
    const char* label;
    Place place;
    bool refused;
  };
  const Row rows[] = {
      {"moved away", MOVED_AWAY, true},
      {"a file in its place", A_FILE, true},
      {"a link to a file", A_LINK_TO_A_FILE, true},
      {"a link to the folder", A_LINK_TO_THE_FOLDER, false},
      {"the folder itself", IN_PLACE, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    AppHarness harness;
    const std::string data = harness.folder() / "data";
    const std::string moved = harness.folder() / "moved";
    if (row.place != IN_PLACE) {
      ASSERT_EQ(0, std::rename(data.c_str(), moved.c_str()));
    }
    if (row.place == A_FILE) {
      vxtest::writeFile(data, "not a folder");
    } else if (row.place == A_LINK_TO_A_FILE || row.place == A_LINK_TO_THE_FOLDER) {
      const std::string target =
          row.place == A_LINK_TO_A_FILE ? moved + "/scripts/loadlist.lua" : moved;
      ASSERT_EQ(0, symlink(target.c_str(), data.c_str()));
    }
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { harness.start(); });
    if (!row.refused) {
      EXPECT_EQ("none", thrown.kind) << thrown.message;
      continue;
    }
    EXPECT_EQ("FileNotFoundException", thrown.kind);
    EXPECT_EQ("Missing data folder \"" + data +
                  "/\": the game reads its files from there. VX_RESOURCE_DIR names the folder "
                  "that holds data/ (the program's own folder when it is not set)",
              thrown.message);
    EXPECT_FALSE(framework::App::initialized());
  }
}

TEST(GameAppStart, AMissingBundleIndexIsNoError) {
  AppHarness harness;
  harness.start();
  EXPECT_EQ(nullptr, io::FileInputStream::sm_fileBundle);
  EXPECT_TRUE(harness.game().scriptCompiled());
}

TEST(GameAppStart, ABundleIndexServesTheScripts) {
  AppHarness harness;
  const std::string data = harness.folder() / "data";
  // The scripts move into a bundle; the loose files are gone.
  lang::Array<lang::String> excludes;
  io::FileBundle::generateBundle((data + "/bundleIndex.idx").c_str(),
                                 (data + "/all.bundle").c_str(), (data + "/scripts/*.lua").c_str(),
                                 (data + "/").c_str(), excludes);
  for (const char* name : {"starLimits.lua", "loadlist.lua", "gamelogic.lua"}) {
    std::remove((data + "/scripts/" + name).c_str());
  }
  harness.start();
  EXPECT_NE(nullptr, io::FileInputStream::sm_fileBundle);
  EXPECT_TRUE(harness.game().scriptCompiled());
  EXPECT_EQ(3, harness.number("starTable.limit"));
}

TEST(GameAppStart, AFirstRunWithoutAMessageHandlerStartsCleanly) {
  AppHarness harness;
  // No save files yet, so two messages wait; the script has no "onLoadLuaFileFail", and
  // the engine's own entry point logs them instead of calling itself.
  harness.putScript("gamelogic.lua",
                    "function updateValues() end\nfunction createStartUpAssets() end");
  harness.start();
  EXPECT_TRUE(harness.game().scriptCompiled());
  EXPECT_EQ(0, harness.game().files().messages().size());
}

TEST(GameAppStart, AMissingStartUpAssetFunctionEndsStartUp) {
  AppHarness harness;
  harness.putScript("gamelogic.lua", "function updateValues() end");
  const std::string data = harness.folder() / "data";
  lang::Array<lang::String> excludes;
  io::FileBundle::generateBundle((data + "/bundleIndex.idx").c_str(),
                                 (data + "/all.bundle").c_str(), (data + "/scripts/*.lua").c_str(),
                                 (data + "/").c_str(), excludes);
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { harness.start(); });
  EXPECT_EQ("LuaException", thrown.kind);
  EXPECT_EQ("Script function \"createStartUpAssets\" is not defined", thrown.message);
  // Nothing of the failed application stays reachable.
  EXPECT_EQ(nullptr, io::FileInputStream::sm_fileBundle);
  EXPECT_FALSE(framework::App::initialized());
}

TEST(GameAppStart, AMainScriptThatDoesNotCompileLeavesTheGameRunning) {
  AppHarness harness;
  // The start-up asset function comes from the load list, so start-up can finish.
  harness.putScript("loadlist.lua", "trace = {}\nfunction createStartUpAssets() end");
  harness.putScript("gamelogic.lua", "function updateValues( end");
  ::testing::internal::CaptureStdout();
  harness.start();
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("EXCEPTION: "));
  EXPECT_FALSE(harness.game().scriptCompiled());
  // Without the script's functions activation calls nothing.
  harness.app().activate(true);
}

TEST(GameAppStart, MasterVolumeComesFromTheSettings) {
  struct Case {
    const char* settings;
    float volume;
  };
  const Case cases[] = {
      {"volume = 0.25", 0.25f},
      {"volume = 'loud'", 1},
      {"other = 2", 1},
  };
  for (const Case& c : cases) {
    AppHarness harness;
    harness.putUserFile("settings.lua", c.settings);
    GameApp& app = harness.start();
    EXPECT_FLOAT_EQ(c.volume, app.getLuaResources()->getMasterVolume()) << c.settings;
  }
}

TEST(GameAppFrame, RunsUpdateClearDrawAndPresent) {
  AppHarness harness;
  harness.start();
  harness.run("trace = {}\nsetBGColor(10, 20, 30)");
  harness.context().clearRecords();
  harness.frame();
  EXPECT_THAT(harness.trace(), ElementsAre("update", "draw"));
  const std::vector<std::string> calls = harness.context().calls();
  const std::vector<std::string> frame = {calls.front(), calls.back()};
  EXPECT_THAT(frame, ElementsAre("beginScene()", "present()"));
  EXPECT_THAT(harness.context().callsStartingWith("clear("), ElementsAre(HasSubstr("a141e")));
}

TEST(GameAppFrame, AKeyPressedAndReleasedInOneFrameIsSeenAsBoth) {
  AppHarness harness;
  GameApp& app = harness.start();
  app.keyDown(framework::App::KEY_A);
  app.keyUp(framework::App::KEY_A);
  app.setKeyDown(framework::App::KEY_B, true);
  harness.frame();
  EXPECT_EQ("true true false",
            harness.text("_G.tostring(keyPressed.A) .. ' ' .. "
                         "_G.tostring(keyReleased.A) .. ' ' .. _G.tostring(keyHold.A)"));
  EXPECT_EQ("true", harness.text("keyHold.B"));
  harness.frame();
  EXPECT_EQ("false false", harness.text("_G.tostring(keyPressed.A) .. ' ' .. "
                                        "_G.tostring(keyReleased.A)"));
  // Keys beyond the published range are ignored, not written outside the flags.
  app.keyDown(framework::App::KeyType(91));
  app.keyUp(framework::App::KeyType(-1));
  harness.frame();
}

TEST(GameAppFrame, VolumeKeysStepTheMasterVolumeAndStoreIt) {
  AppHarness harness;
  GameApp& app = harness.start();
  app.keyDown(framework::App::KEY_VOLUME_UP);
  harness.frame();
  EXPECT_FLOAT_EQ(1, app.getLuaResources()->getMasterVolume());
  EXPECT_FLOAT_EQ(1, harness.number("settings.volume"));
  app.keyDown(framework::App::KEY_VOLUME_DOWN);
  harness.frame();
  EXPECT_NEAR(0.9, app.getLuaResources()->getMasterVolume(), 1e-6);
  EXPECT_NEAR(0.9, harness.number("settings.volume"), 1e-6);
  app.keyDown(framework::App::KEY_VOLUME_UP);
  app.keyDown(framework::App::KEY_VOLUME_DOWN);
  harness.frame();
  EXPECT_NEAR(0.9, app.getLuaResources()->getMasterVolume(), 1e-6);
}

// The mouse reaches the scripts with the frame input: a move between frames shows in the
// next frame, and a captured mouse's position reads 0 after the frame.
TEST(GameAppFrame, ACapturedMouseReadsAsZeroAfterTheFrame) {
  AppHarness harness;
  GameApp& app = harness.start();
  app.mouseMove(10, 20);
  EXPECT_EQ("nil", harness.text("cursor.x"));
  harness.frame();
  EXPECT_EQ("10 20", harness.text("cursor.x .. ' ' .. cursor.y"));
  harness.frame();
  EXPECT_EQ("10 20", harness.text("cursor.x .. ' ' .. cursor.y"));
  harness.os().captured = true;
  harness.frame();
  EXPECT_EQ("0 0", harness.text("cursor.x .. ' ' .. cursor.y"));
  app.mouseMove(3, 4);
  harness.run("function update() seen = cursor.x .. ' ' .. cursor.y end");
  harness.frame();
  EXPECT_EQ("3 4", harness.text("seen"));
  EXPECT_EQ("0 0", harness.text("cursor.x .. ' ' .. cursor.y"));
}

// Whether the mouse is captured is read after the frame, so a capture or a release by the
// frame's own scripts counts for that frame.
TEST(GameAppFrame, AMouseCapturedOrReleasedByTheFrameCountsAfterIt) {
  AppHarness harness;
  GameApp& app = harness.start();
  app.mouseMove(640, 360);
  harness.run("function update() seen = cursor.x .. ' ' .. cursor.y captureMouse(true) end");
  harness.frame();
  EXPECT_EQ("640 360", harness.text("seen"));
  ASSERT_TRUE(harness.os().captured);
  EXPECT_EQ("0 0", harness.text("cursor.x .. ' ' .. cursor.y"));
  harness.run("function update() seen = cursor.x .. ' ' .. cursor.y end");
  harness.frame();
  EXPECT_EQ("0 0", harness.text("seen")) << "no movement since the capture";

  // Released during the frame: the frame's last movement stays.
  app.mouseMove(3, 4);
  harness.run("function update() captureMouse(false) end");
  harness.frame();
  ASSERT_FALSE(harness.os().captured);
  EXPECT_EQ("3 4", harness.text("cursor.x .. ' ' .. cursor.y"));
}

TEST(GameAppFrame, ActivationReachesTheScripts) {
  AppHarness harness;
  GameApp& app = harness.start();
  harness.run("trace = {}");
  app.setKeyDown(framework::App::KEY_C, true);
  app.activate(true);
  app.activate(false);
  EXPECT_THAT(harness.trace(), ElementsAre("gameResumed", "gamePaused"));
  EXPECT_FALSE(app.isKeyDown(framework::App::KEY_C));
}

TEST(GameAppFrame, WhatTheScriptsAskOfTheApplicationIsAppliedAfterEachCall) {
  AppHarness harness;
  harness.putScript("gamelogic.lua", std::string(kRecordingScript) +
                                         "setMaxWorldScale(7)\nenableSmoothZooming(false)\n");
  GameApp& app = harness.start();
  // Start-up keeps the maximum zoom; smooth zooming always starts on.
  EXPECT_FLOAT_EQ(7, app.maxZoom());
  EXPECT_TRUE(app.smoothZooming());

  harness.run(
      "function update(dt) setWorldScale(0.5) resetMouseWheelScale(2.5) setMaxWorldScale(3) "
      "enableSmoothZooming(false) setIsMultitouchMouseWheelSimulationEnabled(false) end");
  harness.frame();
  EXPECT_FLOAT_EQ(0.5f, app.zoom());
  EXPECT_FLOAT_EQ(0.5f, app.previousZoom());
  EXPECT_FLOAT_EQ(2.5f, app.mouseWheelZoom());
  EXPECT_FLOAT_EQ(2.5f, app.previousMouseWheelZoom());
  EXPECT_FLOAT_EQ(3, app.maxZoom());
  EXPECT_FALSE(app.smoothZooming());
  EXPECT_FALSE(app.wheelSimulation());

  harness.run("function update(dt) end\nfunction draw() setWorldScale(0.75) end");
  harness.frame();
  EXPECT_FLOAT_EQ(0.75f, app.zoom());
  harness.run("function gameResumed() setWorldScale(0.25) end");
  app.activate(true);
  EXPECT_FLOAT_EQ(0.25f, app.zoom());
  // A frame whose script fails still applies what was asked before the failure.
  harness.run("function update(dt) setMaxWorldScale(9) _G.error('broken') end");
  EXPECT_ANY_THROW(harness.frame());
  EXPECT_FLOAT_EQ(9, app.maxZoom());
}

// --- The mouse wheel ---

struct WheelCase {
  const char* label;
  bool smooth;
  float zoom;
  framework::App::KeyType held;
  int delta;
  float expected;
};

TEST(GameAppWheel, StepsTheZoomWithoutSmoothZooming) {
  const WheelCase cases[] = {
      {"zoom 2 up", false, 2, framework::App::KEY_NONE, 1, 2.2f},
      {"zoom 2 down", false, 2, framework::App::KEY_NONE, -1, 1.8f},
      {"SHIFT at zoom 2", false, 2, framework::App::KEY_SHIFT, 1, 2.01f},
      {"last zoom of the small step", false, 0.99f, framework::App::KEY_NONE, 1, 1.09f},
      {"first zoom of the large step", false, 1, framework::App::KEY_NONE, 1, 1.2f},
      {"CONTROL holds the zoom", false, 2, framework::App::KEY_CONTROL, 1, 2},
      {"below the tween's floor", false, 0.005f, framework::App::KEY_NONE, -1, -0.095f},
      {"above the tween's ceiling", false, 100, framework::App::KEY_NONE, 1, 100.2f},
  };
  for (const WheelCase& c : cases) {
    AppHarness harness;
    GameApp& app = harness.start();
    app.setSmoothZooming(c.smooth);
    app.resetMouseWheelZoom(c.zoom);
    app.setKeyDown(c.held, true);
    app.mouseWheel(c.delta);
    EXPECT_NEAR(c.expected, app.mouseWheelZoom(), 1e-5) << c.label;
    EXPECT_FLOAT_EQ(c.zoom, app.previousMouseWheelZoom()) << c.label;
    // The next frame gives the scripts the notch.
    harness.run(
        "function update() seen = cursor.wheel .. ' ' .. _G.tostring(cursor.wheelTriggered) end");
    harness.frame();
    EXPECT_EQ(std::to_string(c.delta) + " true", harness.text("seen")) << c.label;
  }
}

TEST(GameAppWheel, SmoothZoomingTweensToTheTargetWithACubicEaseOut) {
  AppHarness harness;
  GameApp& app = harness.start();
  app.resetMouseWheelZoom(2);
  app.mouseWheel(1);
  EXPECT_FLOAT_EQ(2, app.mouseWheelZoom());
  EXPECT_TRUE(app.tweenRunning());
  harness.frame(0.25f);
  // u = 0.25 / 0.5 - 1 = -0.5: 2 + (1 - 0.125) * 0.2.
  EXPECT_NEAR(2.175, app.mouseWheelZoom(), 1e-5);
  harness.frame(0.25f);
  EXPECT_TRUE(app.tweenRunning());  // elapsed equals the duration: not past it yet
  harness.frame(0.01f);
  EXPECT_FALSE(app.tweenRunning());
  EXPECT_FLOAT_EQ(2.2f, app.mouseWheelZoom());
}

TEST(GameAppWheel, AWheelDuringATweenRetargetsItWithHalfTheStep) {
  AppHarness harness;
  GameApp& app = harness.start();
  app.resetMouseWheelZoom(2);
  app.mouseWheel(1);
  harness.frame(0.2f);
  const float reached = app.mouseWheelZoom();
  EXPECT_NEAR(2 + (1 - 0.216) * 0.2, reached, 1e-5);
  app.mouseWheel(1);
  // Target 2.2 + 0.1 from the zoom reached, over 1 - 0.2 seconds.
  harness.frame(0.4f);
  EXPECT_NEAR(reached + 0.875 * (2.3 - reached), app.mouseWheelZoom(), 1e-5);
  harness.frame(0.41f);
  EXPECT_NEAR(2.3, app.mouseWheelZoom(), 1e-5);
}

TEST(GameAppWheel, AtTheMaximumZoomAWheelStartsAFreshTween) {
  AppHarness harness;
  GameApp& app = harness.start();
  app.resetMouseWheelZoom(2);
  app.mouseWheel(1);
  harness.frame(0.2f);
  const float reached = app.mouseWheelZoom();
  app.setMaxZoom(reached);  // zoom < maximum zoom no longer holds
  app.mouseWheel(1);
  harness.frame(0.51f);
  EXPECT_NEAR(reached + 0.2, app.mouseWheelZoom(), 1e-5);
}

TEST(GameAppWheel, TweenTargetsStayBetweenTheLimits) {
  AppHarness harness;
  GameApp& app = harness.start();
  app.resetMouseWheelZoom(99.9f);
  app.mouseWheel(1);
  harness.frame(0.6f);
  EXPECT_FLOAT_EQ(100, app.mouseWheelZoom());
  app.resetMouseWheelZoom(0.05f);
  app.mouseWheel(-1);
  harness.frame(0.6f);
  EXPECT_FLOAT_EQ(0.01f, app.mouseWheelZoom());
}

TEST(GameAppWheel, GestureControlsBlockTheWheel) {
  AppHarness harness;
  GameApp& app = harness.start();
  app.setSmoothZooming(false);
  app.resetMouseWheelZoom(2);
  harness.run("g_usingGestureControls = true");
  app.mouseWheel(1);
  harness.run("function update() seen = _G.tostring(cursor.wheel) end");
  harness.frame();
  EXPECT_FLOAT_EQ(2, app.mouseWheelZoom());
  EXPECT_EQ("nil", harness.text("seen"));
  // The event still ends the wheel flag after the frame.
  EXPECT_EQ("nil false", harness.text("_G.tostring(cursor.wheel) .. ' ' .. "
                                      "_G.tostring(cursor.wheelTriggered)"));
  // Only a boolean true blocks it.
  harness.run("g_usingGestureControls = 1");
  app.mouseWheel(1);
  EXPECT_FLOAT_EQ(2.2f, app.mouseWheelZoom());
}

TEST(GameAppWheel, AWheelZoomChangeReachesTheScriptsZoomLevelOnce) {
  AppHarness harness;
  GameApp& app = harness.start();
  app.setSmoothZooming(false);
  app.resetMouseWheelZoom(2);
  harness.run("zoomLevel = 1");
  app.mouseWheel(1);
  harness.frame();
  // Half the change of 0.2.
  EXPECT_FLOAT_EQ(1.1f, harness.number("zoomLevel"));
  EXPECT_FLOAT_EQ(2.2f, app.previousMouseWheelZoom());
  harness.frame();
  EXPECT_FLOAT_EQ(1.1f, harness.number("zoomLevel"));
}

TEST(GameAppWheel, WheelTriggeredLastsOneUpdateAndDraw) {
  AppHarness harness;
  GameApp& app = harness.start();
  app.mouseWheel(-1);
  EXPECT_EQ("nil", harness.text("cursor.wheelTriggered")) << "the frame input carries it";
  harness.frame();
  EXPECT_EQ("-1", harness.text("cursor.wheel"));
  EXPECT_EQ("true", harness.text("seenWheel"));
  EXPECT_EQ("false", harness.text("cursor.wheelTriggered"));
  harness.frame();
  EXPECT_EQ("false", harness.text("seenWheel"));
}

// --- Trackpad gestures through the frame ---

TEST(GameAppGestures, TwoFingersSweepingRightStartAnXSweepInFullScreen) {
  for (bool fullScreen : {true, false}) {
    AppHarness harness;
    GameApp& app = harness.start();
    harness.os().fullscreen = fullScreen;
    app.touchBegan(framework::TouchEvent(1, 100, 100));
    app.touchBegan(framework::TouchEvent(2, 200, 100));
    harness.frame();
    app.touchMoved(framework::TouchEvent(1, 106, 100));
    app.touchMoved(framework::TouchEvent(2, 206, 100));
    harness.frame();
    if (fullScreen) {
      EXPECT_EQ(TrackpadGestures::SWEEP_X, app.gestures().state());
      EXPECT_EQ("x", harness.text("multitouchSweep.sweepAxis"));
    } else {
      EXPECT_EQ(TrackpadGestures::IDLE, app.gestures().state());
      EXPECT_EQ("nil", harness.text("multitouchSweep.sweepAxis"));
    }
  }
}

// Two fingers 100 pixels apart spread to 200 over two frames: a pinch in full screen.
void startPinch(AppHarness& harness, GameApp& app) {
  app.touchBegan(framework::TouchEvent(1, 300, 100));
  app.touchBegan(framework::TouchEvent(2, 400, 100));
  harness.frame();
  app.touchMoved(framework::TouchEvent(1, 250, 100));
  app.touchMoved(framework::TouchEvent(2, 450, 100));
  harness.frame();
}

TEST(GameAppGestures, APinchScalesTheMouseWheelZoomFromTheCurrentZoom) {
  AppHarness harness;
  GameApp& app = harness.start();
  harness.os().fullscreen = true;
  app.setZoom(2);
  app.resetMouseWheelZoom(2);
  startPinch(harness, app);
  ASSERT_EQ(TrackpadGestures::PINCH, app.gestures().state());
  EXPECT_EQ(-1, harness.number("multitouchZoom.zoomCoolingTime"));
  app.touchMoved(framework::TouchEvent(1, 200, 100));
  app.touchMoved(framework::TouchEvent(2, 500, 100));
  harness.run("zoomLevel = 1");
  harness.frame();
  EXPECT_FLOAT_EQ(3, app.mouseWheelZoom());  // 300 / 200 * 2
  // The game object's update turned the change into the scripts' zoom level.
  EXPECT_FLOAT_EQ(1.5f, harness.number("zoomLevel"));
}

TEST(GameAppGestures, ChangingTheStateFromTheApplicationEndsAPinch) {
  AppHarness harness;
  GameApp& app = harness.start();
  harness.os().fullscreen = true;
  startPinch(harness, app);
  ASSERT_EQ(TrackpadGestures::PINCH, app.gestures().state());
  ASSERT_GT(app.gestures().startDistance(), 0);
  app.ChangeMultitouchState(TrackpadGestures::IDLE);
  EXPECT_EQ(TrackpadGestures::IDLE, app.gestures().state());
  EXPECT_EQ(TrackpadGestures::PINCH, app.gestures().previousState());
  EXPECT_EQ(-1, app.gestures().startDistance());
  app.ChangeMultitouchState(TrackpadGestures::SWEEP_Y);
  EXPECT_EQ(TrackpadGestures::SWEEP_Y, app.gestures().state());
  EXPECT_EQ(TrackpadGestures::IDLE, app.gestures().previousState());
}

TEST(GameAppGestures, ThreeTouchesEmptyTheTouchList) {
  AppHarness harness;
  GameApp& app = harness.start();
  for (int id = 1; id <= 3; ++id) {
    app.touchBegan(framework::TouchEvent(id, 10 * id, 10));
  }
  harness.frame();
  EXPECT_EQ(0, app.touches().size());
  app.touchBegan(framework::TouchEvent(1, 10, 10));
  app.touchBegan(framework::TouchEvent(2, 20, 10));
  harness.frame();
  EXPECT_EQ(2, app.touches().size());
  EXPECT_EQ(2, harness.number("touchcount"));
}

TEST(GameAppGestures, EnteringFullScreenReleasesTheMouse) {
  AppHarness harness;
  harness.start();
  harness.os().captured = true;
  harness.frame();
  EXPECT_TRUE(harness.os().captured);
  harness.os().fullscreen = true;
  harness.frame();
  EXPECT_FALSE(harness.os().captured);
}

// --- Audio activation ---

TEST(GameAppAudio, SettingsRootAudioEnabledDecidesWhetherOutputStarts) {
  struct Case {
    const char* settings;
    bool started;
  };
  const Case cases[] = {
      {"", true},
      {"settings.root = 5", true},
      {"settings.root = {}", true},
      {"settings.root = { audioEnabled = 'no' }", true},
      {"settings.root = { audioEnabled = true }", true},
      {"settings.root = { audioEnabled = false }", false},
      {"settings = nil", true},
  };
  for (const Case& c : cases) {
    AppHarness harness;
    GameApp& app = harness.start();
    harness.run(c.settings);
    EXPECT_TRUE(app.activateAudio(true)) << c.settings;
    EXPECT_TRUE(app.audioActive()) << c.settings;
    audio::AudioOutput* output = app.getLuaResources()->getResources()->getAudioOutput();
    EXPECT_EQ(c.started, output->isStarted()) << c.settings;
    EXPECT_TRUE(app.activateAudio(false)) << c.settings;
    EXPECT_FALSE(app.audioActive()) << c.settings;
    EXPECT_FALSE(output->isStarted()) << c.settings;
  }
}

TEST(GameAppAudio, StartUpLimitsTheClipsEachTrackPlays) {
  AppHarness harness;
  GameApp& app = harness.start();
  game::Resources* resources = app.getLuaResources()->getResources();
  audio::AudioConfiguration config;
  config.channels = 1;
  config.bitsPerSample = 16;
  config.sampleRate = 22050;
  const std::vector<char> silence(4410, 0);
  resources->createAudio("beep", silence.data(), int(silence.size()), config);
  ASSERT_TRUE(app.activateAudio(true));
  const int limits[] = {4, 6, 3, 5, 5};
  for (int track = 1; track <= 5; ++track) {
    const int limit = limits[track - 1];
    // The last clip within the limit starts; the first beyond it does not.
    for (int i = 0; i < limit; ++i) {
      EXPECT_GE(resources->playAudio("beep", 1, true, track), 0) << track;
    }
    EXPECT_EQ(-1, resources->playAudio("beep", 1, true, track)) << track;
    EXPECT_EQ(limit, resources->getAudioOutput()->getPlayingClipCount(track)) << track;
  }
}

TEST(GameAppAudio, WithoutAnOutputActivationSucceeds) {
  AppHarness harness;
  harness.putScript("gamelogic.lua",
                    "function updateValues() end\nfunction createStartUpAssets() end");
  GameApp& app = harness.start();
  ASSERT_EQ(nullptr, app.getLuaResources()->getResources()->getAudioOutput());
  EXPECT_TRUE(app.activateAudio(true));
  EXPECT_TRUE(app.activateAudio(false));
}

// Writes that would make a file longer than bytes fail (EFBIG) as on a full disk, instead
// of ending the process with SIGXFSZ. Only the soft limit changes, so it can be lifted.
void limitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

// In a child process: the disk fills before the application's saves at exit. The settings
// save fails and reaches the shell as the exit step's exception, the high scores are
// saved all the same, and the old settings stay, with no temporary file left.
void quitOnAFullDisk() {
  AppHarness harness;
  harness.putScript("gamelogic.lua",
                    "function updateValues() end\nfunction createStartUpAssets() end");
  harness.putUserFile("settings.lua", "volume = 0.5");
  harness.start();
  harness.run(
      "settings.volume = 0.25 settings.notes = _G.string.rep('x', 8192)"
      " highscores.level1 = 10");
  limitFileSize(4096);
  const std::string failure = harness.quit();
  const std::string reported = failure.empty() ? "<nothing thrown>" : failure;
  limitFileSize(RLIM_INFINITY);
  std::fprintf(stderr, "%s\n", reported.c_str());
  const std::string user = harness.folder() / "user";
  int files = 0;
  if (DIR* dir = opendir(user.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      files += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(dir);
  }
  const bool kept =
      vxtest::GameFixture::readUserFile(user + "/settings.lua") == "volume = 0.5" &&
      vxtest::GameFixture::readUserFile(user + "/highscores.lua") == "level1 = 10\n" &&
      files == 2 && !framework::App::initialized();
  std::exit(kept ? 0 : 1);
}

TEST(GameAppDeathTest, ASaveThatFailsAtExitReachesTheShell) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(quitOnAFullDisk(), ::testing::ExitedWithCode(0),
              "^Saving settings.lua failed: Failed to write [0-9]+ bytes to .*/settings.lua\n$");
}

// Deleting the application without its exit step, as while another exception unwinds the
// stack: it still saves, a failed save goes to standard error, nothing leaves the
// destructor and the first exception goes on. The high scores are saved all the same.
TEST(GameAppExit, WithoutItsExitStepTheApplicationSavesAndReportsOnStandardError) {
  AppHarness harness;
  harness.start();
  harness.run("settings.volume = 0.25 highscores.level1 = 10");
  // A folder where the settings file belongs: its save cannot write it.
  vxtest::makeDirectory(harness.folder() / "user/settings.lua");
  struct DropWhenUnwound {
    AppHarness& harness;
    ~DropWhenUnwound() { harness.drop(); }
  };
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(
      {
        DropWhenUnwound drop{harness};
        throw std::runtime_error("the first failure");
      },
      std::runtime_error);
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(reported, HasSubstr("Saving settings.lua failed")) << reported;
  EXPECT_FALSE(framework::App::initialized());
  EXPECT_EQ("level1 = 10\n",
            vxtest::GameFixture::readUserFile(harness.folder() / "user/highscores.lua"));
}

TEST(GameAppTweens, EaseFunctionsAtTheirEnds) {
  EXPECT_FLOAT_EQ(1, GameApp::tweenEaseCubicOut(0, 1, 2, 4));
  EXPECT_FLOAT_EQ(3, GameApp::tweenEaseCubicOut(4, 1, 2, 4));
  EXPECT_FLOAT_EQ(1, GameApp::tweenEaseCubicInOut(0, 1, 2, 4));
  EXPECT_FLOAT_EQ(2, GameApp::tweenEaseCubicInOut(2, 1, 2, 4));
  EXPECT_FLOAT_EQ(3, GameApp::tweenEaseCubicInOut(4, 1, 2, 4));
}

// Worked by hand from M(p, q) = [dx -dy 0 | p.x; dy dx 0 | p.y; dz dz 1 | p.z], d = q - p:
// the result M(a2, b2) * inverse(M(a1, b1)), and a1 and b1 land on a2 and b2.
TEST(SpaceConversion, MatricesOfWorkedPairs) {
  struct Case {
    const char* label;
    math::float3 a1, b1, a2, b2;
    float expected[3][4];
  } cases[] = {
      // The unit pair's space is the identity: the result is M(a2, b2), a quarter turn
      // and a scale of 2 about a2.
      {"from the unit pair",
       {0, 0, 0},
       {1, 0, 0},
       {2, 3, 0},
       {2, 5, 0},
       {{0, -2, 0, 2}, {2, 0, 0, 3}, {0, 0, 1, 0}}},
      // inverse([0 -2 0 | 1; 2 0 0 | 2; 1 1 1 | 3]), determinant 4.
      {"to the unit pair",
       {1, 2, 3},
       {1, 4, 4},
       {0, 0, 0},
       {1, 0, 0},
       {{0, 0.5f, 0, -1}, {-0.5f, 0, 0, 0.5f}, {0.5f, -0.5f, 1, -2.5f}}},
      // Both pairs point along y with length 2: x and y only shift, z takes the source
      // pair's slope off.
      {"between two pairs",
       {1, 2, 3},
       {1, 4, 4},
       {2, 3, 0},
       {2, 5, 0},
       {{1, 0, 0, 1}, {0, 1, 0, 1}, {0.5f, -0.5f, 1, -2.5f}}},
      // A target pair alike everywhere squeezes the plane to a2: finite, so no refusal.
      {"onto one point",
       {0, 0, 0},
       {0.001f, 0, 0},
       {7, 8, 9},
       {7, 8, 9},
       {{0, 0, 0, 7}, {0, 0, 0, 8}, {0, 0, 1, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const math::float3x4 m = spaceConversionMatrix(c.a1, c.b1, c.a2, c.b2);
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 4; ++column) {
        EXPECT_NEAR(c.expected[row][column], m(row, column), 1e-5f) << row << ", " << column;
      }
    }
    for (const auto& pair : {std::make_pair(c.a1, c.a2), std::make_pair(c.b1, c.b2)}) {
      const math::float3 mapped = m.transform(pair.first);
      EXPECT_NEAR(pair.second.x, mapped.x, 1e-4f);
      EXPECT_NEAR(pair.second.y, mapped.y, 1e-4f);
      EXPECT_NEAR(pair.second.z, mapped.z, 1e-4f);
    }
  }
}

// A source pair alike in x and y spans no plane: its space has no inverse, and the
// conversion says so the math library's way, with elements that are not finite. A pair
// apart by 0.001 in x (above) converts.
TEST(SpaceConversion, PairsWithoutAConversionGiveAMatrixThatIsNotFinite) {
  const float nan = std::nanf("");
  struct Case {
    const char* label;
    math::float3 a1, b1, a2, b2;
  } cases[] = {
      {"source pair one point", {1, 2, 3}, {1, 2, 3}, {0, 0, 0}, {1, 0, 0}},
      {"source pair apart in z only", {1, 2, 3}, {1, 2, 8}, {0, 0, 0}, {1, 0, 0}},
      {"a source point not finite", {nan, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}},
      {"a target point not finite", {0, 0, 0}, {1, 0, 0}, {0, HUGE_VALF, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    math::float3x4 m;
    EXPECT_NO_THROW(m = spaceConversionMatrix(c.a1, c.b1, c.a2, c.b2));
    EXPECT_FALSE(m.finite());
  }
}

}  // namespace
