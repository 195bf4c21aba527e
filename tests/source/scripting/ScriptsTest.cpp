// Compiling the main game script, the script callbacks the engine calls by name, and the
// small script utilities (date, bitwise helpers, timer), on a real game object.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>

#include "lang/Exception.h"
#include "lang/System.h"
#include "support/Failures.h"
#include "support/game/GameFixture.h"
#include "vx-core/net/LocalServer.h"

namespace {

using ::testing::HasSubstr;

// Fixture for the tests below. Google Test builds a new instance for each test, so every test gets
// its own vxtest::GameFixture and, through it, its own game object.
class Scripts : public ::testing::Test {
 protected:
  GameLua& game() { return m_fixture.game(); }
  void run(const std::string& code) { m_fixture.run(code); }
  // Runs the expression as an assignment to the global probe and reads probe back as a number. The
  // tests below turn booleans into numbers first, with "and 1 or 0", then sum them, so a result of
  // 0 means every part was false.
  float number(const char* expression) {
    run(std::string("probe = ") + expression);
    return game().getNumber("probe");
  }
  // Compiles an enciphered main script and returns what the compile printed.
  std::string compile(const std::string& text, bool encipher = true,
                      const std::string& name = "scripts/gamelogic.lua") {
    // The text is written under the data folder and enciphered unless encipher is false; the
    // returned path is what compile receives.
    const std::string path = m_fixture.putDataFile(name, text, encipher);
    ::testing::internal::CaptureStdout();
    // Stdout is captured around the compile because compile failures are printed, not thrown; the
    // returned text is the only way the tests see them.
    game().compile(path.c_str());
    return ::testing::internal::GetCapturedStdout();
  }

  vxtest::GameFixture m_fixture;
};

// Trace: the chunk sets loaded, then compile calls updateValues, which stores
// getGravityForceMultiplier()'s value in values, expected to be 4. An empty print means nothing
// failed.
TEST_F(Scripts, CompileRunsTheScriptInTheGameObjectAndCallsUpdateValues) {
  EXPECT_EQ("", compile("loaded = true\n"
                        "function updateValues() values = getGravityForceMultiplier() end\n"));
  EXPECT_TRUE(game().scriptCompiled());
  EXPECT_TRUE(game().getBoolean("loaded"));
  EXPECT_EQ(4, game().getNumber("values"));
}

TEST_F(Scripts, AFailedCompileIsPrintedAndLeavesTheFlagUnset) {
  struct Case {
    const char* label;
    std::string text;
    bool encipher;
    const char* printed;
  };
  // Each case fails at a different stage: Lua syntax, a file not enciphered with the data key, a
  // script with no updateValues, and an updateValues that raises. Each must print its message and
  // leave scriptCompiled false.
  const Case cases[] = {
      {"syntax error", "function updateValues( end", true,
       "EXCEPTION: Error while compiling Lua: /"},
      {"plain text", "function updateValues() end", false,
       "/scripts/gamelogic.lua could not be deciphered with the data key\n"},
      {"no updateValues", "x = 1", true, "Script function \"updateValues\" is not defined"},
      {"updateValues fails", "function updateValues() _G.error('bad value') end", true,
       "bad value"},
  };
  // The cases share one game object. None of them compiles successfully, so the flag must read
  // false after every one.
  for (const Case& c : cases) {
    const std::string printed = compile(c.text, c.encipher);
    EXPECT_THAT(printed, HasSubstr(c.printed)) << c.label;
    EXPECT_FALSE(game().scriptCompiled()) << c.label;
  }
  ::testing::internal::CaptureStdout();
  // A path that does not exist is checked apart from the table: only the "EXCEPTION: " prefix is
  // fixed for it.
  game().compile(m_fixture.dataPath("scripts/missing.lua").c_str());
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("EXCEPTION: "));
  EXPECT_FALSE(game().scriptCompiled());
}

// Lua keeps 60 characters of a chunk's name: the end of the path, so the file's name and
// the line survive a long install folder.
TEST_F(Scripts, ScriptErrorsNameTheFileUnderALongFolder) {
  // 80 'f' characters plus the 22-character suffix give a 102-character path, longer than the 60
  // Lua keeps, so only the path's end and the line number can match.
  const std::string name = std::string(80, 'f') + "/scripts/gamelogic.lua";
  struct Case {
    const char* label;
    const char* text;
    const char* printed;
  };
  const Case cases[] = {
      {"syntax error", "x = 1\nfunction updateValues( end", "/scripts/gamelogic.lua:2: "},
      {"run-time error", "x = 1\nfunction updateValues() local t = nil; t.x = 1 end",
       "/scripts/gamelogic.lua:2: attempt to index local 't'"},
      {"script's error", "x = 1\nfunction updateValues() _G.error('bad value') end",
       "/scripts/gamelogic.lua(2)\n"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(compile(c.text, true, name), HasSubstr(c.printed)) << c.label;
  }
}

TEST_F(Scripts, CallbacksTheScriptDoesNotDefineGiveOneErrorNamingThem) {
  // Only updateValues is defined, so the compile succeeds but every callback below is missing.
  compile("function updateValues() end");
  ASSERT_TRUE(game().scriptCompiled());
  // The notification callback name is set from C++ here, so the notification case expects its
  // error to name onNote.
  game().setNotificationCallback("onNote");
  // Each case pairs an engine call with the script function it reaches, and the two names can
  // differ: createAssets calls createStartUpAssets, activate(true) calls gameResumed,
  // activate(false) calls gamePaused.
  const vxtest::FailureCase cases[] = {
      {"createAssets", [&] { game().createAssets(); }, "LuaException",
       "Script function \"createStartUpAssets\" is not defined"},
      {"activate true", [&] { game().activate(true); }, "LuaException",
       "Script function \"gameResumed\" is not defined"},
      {"activate false", [&] { game().activate(false); }, "LuaException",
       "Script function \"gamePaused\" is not defined"},
      {"notification", [&] { game().notificationReceived("hello"); }, "LuaException",
       "Script function \"onNote\" is not defined"},
      {"ad callback", [&] { game().onExpandableAdRequestFailed(); }, "LuaException",
       "Script function \"onExpandableAdShowRequestFailed\" is not defined"},
  };
  vxtest::expectFailures(cases);
  // A field that is not a function is no callback either.
  run("gameResumed = 3");
  // gameResumed now holds the number 3, yet activate(true) must give the same not-defined message
  // as when it was absent.
  EXPECT_EQ("Script function \"gameResumed\" is not defined",
            vxtest::thrownBy([&] { game().activate(true); }).message);
}

TEST_F(Scripts, ActivationReachesTheScriptOnlyOnceItCompiled) {
  // The functions are defined with run, not compile, so scriptCompiled is still false and the
  // first activate(true) must not append 'R'.
  run("calls = ''\n"
      "function gameResumed() calls = calls .. 'R' end\n"
      "function gamePaused() calls = calls .. 'P' end\n");
  game().activate(true);
  EXPECT_EQ("", std::string(game().getString("calls").c_str()));
  // After a successful compile, activate(true) then activate(false) append R then P. "RP" also
  // shows the earlier call added nothing.
  compile("function updateValues() end");
  game().activate(true);
  game().activate(false);
  EXPECT_EQ("RP", std::string(game().getString("calls").c_str()));
}

TEST_F(Scripts, NotificationsGoToTheNamedFunctionUnlessTheNameIsEmpty) {
  run("function onNote(text) note = text end");
  // Here the script registers the callback itself, with the same effect as setNotificationCallback
  // from C++.
  run("setNotificationCallback('onNote')");
  game().notificationReceived("wake up");
  EXPECT_EQ("wake up", std::string(game().getString("note").c_str()));
  // An empty name turns delivery off: "ignored" never reaches onNote, so note keeps "wake up".
  run("setNotificationCallback('')");
  game().notificationReceived("ignored");
  EXPECT_EQ("wake up", std::string(game().getString("note").c_str()));
  // Both addNotificationAfter and removeNotification must return a falsy value, so the sum is 0.
  EXPECT_EQ(0, number("(addNotificationAfter('n', 5, 'text') and 1 or 0) + "
                      "(removeNotification('n') and 1 or 0)"));
}

TEST_F(Scripts, GetDateCountsWholeHoursSinceTheEpoch) {
  // One hour in milliseconds: 3 600 000.
  const int64_t hour = 3600 * 1000;
  struct Case {
    int64_t millis;
    int hours;
  };
  // hoursSinceEpoch truncates rather than rounds. hour - 1 is still hour 0, and 5 * hour + 3 599
  // 000 is one second short of six hours and gives 5.
  const Case cases[] = {
      {0, 0},        {hour - 1, 0}, {hour, 1}, {5 * hour + 3599 * 1000, 5}, {6 * hour - 1, 5},
      {6 * hour, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.hours, GameLua::hoursSinceEpoch(c.millis)) << c.millis;
  }
  // before is read before GetDate() runs, so an hour boundary may fall between the two calls;
  // hence the range before to before + 1.
  const int before = GameLua::hoursSinceEpoch(lang::System::currentTimeMillis());
  const float date = number("GetDate()");
  EXPECT_GE(date, float(before));
  EXPECT_LE(date, float(before + 1));
}

TEST_F(Scripts, BitwiseHelpersTruncateToIntegers) {
  struct Case {
    const char* call;
    float result;
  };
  // Arguments are truncated toward zero before the operation. 6.9 becomes 6 and 6 & 3 = 2; -1.5
  // becomes -1 and -1 | 4 = -1; -1 & 255 = 255. NaN from 0/0 gives 0.
  const Case cases[] = {
      {"performBitwiseAnd(6.9, 3)", 2},
      {"performBitwiseOr(-1.5, 4)", -1},
      {"performBitwiseAnd(-1, 255)", 255},
      {"performBitwiseOr(0, 0)", 0},
      // The last float below 2^31 is kept; 2^31 and beyond saturate instead of wrapping.
      {"performBitwiseAnd(2147483520, -1)", 2147483520.0f},
      {"performBitwiseAnd(2147483648, -1)", float(INT_MAX)},
      {"performBitwiseOr(-2147483648, 0)", float(INT_MIN)},
      {"performBitwiseOr(-1e10, 0)", float(INT_MIN)},
      {"performBitwiseAnd(0/0, -1)", 0},
  };
  for (const Case& c : cases) {
    // Results come back through number(), a float, so the limits are compared as float(INT_MAX)
    // and float(INT_MIN).
    EXPECT_EQ(c.result, number(c.call)) << c.call;
  }
}

TEST_F(Scripts, TheTimerRoundsToWholeSeconds) {
  struct Case {
    int64_t millis;
    int64_t seconds;
  };
  // Half a second rounds up: 499 gives 0, 500 gives 1, 1499 gives 1, 1500 gives 2, 60499 gives 60.
  const Case cases[] = {{0, 0}, {499, 0}, {500, 1}, {1499, 1}, {1500, 2}, {60499, 60}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.seconds, GameLua::roundedSeconds(c.millis)) << c.millis;
  }
  run("resetTimer()");
  // Read right after resetTimer, so the elapsed time must be non-negative and under one second.
  const int64_t elapsed = game().timerElapsedMillis();
  EXPECT_GE(elapsed, 0);
  EXPECT_LT(elapsed, 1000);
  // Pausing holds the timer; a second start does not move the pause's beginning.
  game().startTimerPause();
  game().startTimerPause();
  game().stopTimerPause();
  EXPECT_LT(game().timerElapsedMillis(), 1000);
  // logFlurryTimerEvent is only required to run without throwing.
  run("logFlurryTimerEvent('level')");
}

TEST_F(Scripts, PlaceholdersOfThisPlatformAnswerAsTheScriptsExpect) {
  // On this platform both queries answer false, so the sum is 0.
  EXPECT_EQ(0, number("(doesMouseClickSetsTouchCount() and 1 or 0) + "
                      "(checkDirectory('x') and 1 or 0)"));
  // Clipboard text and device id must both come back as empty strings.
  run("clip = getClipboardText()\nid = getDeviceID()");
  EXPECT_EQ("", std::string(game().getString("clip").c_str()));
  EXPECT_EQ("", std::string(game().getString("id").c_str()));
  // Without an application the window functions change nothing and report nothing.
  run("captureMouse(true)\nsetFullScreenMode(true)\nsetResolution(640.9, 480)\nsetGameOn(true)\n"
      "requestExit()\nenableSmoothZooming(false)\nplayVideo('intro.mp4')\n"
      "print('hello')\nprintGlobals()\nsetStat('s', 2)\nsetStatFloat('s', 2.5)\n"
      "initGameCenter()\npostHighscore('b', 3)\nrequestBannerAd()\ncreateDirectory('d')");
  // Although captureMouse(true) and setFullScreenMode(true) ran above, both queries still report
  // false.
  EXPECT_EQ(0, number("(isMouseCaptured() and 1 or 0) + (isInFullScreenMode() and 1 or 0)"));
  // A density set from C++ becomes visible to scripts as the global g_AndroidAdScalingDensity.
  game().setAndroidAdScalingDensity(1.5f);
  EXPECT_EQ(1.5f, game().getNumber("g_AndroidAdScalingDensity"));
}

TEST_F(Scripts, ThrowExceptionLeavesTheScriptWithAnEmptyEngineException) {
  // thrownBy records the kind and message of what the call throws. The argument 'why' must not
  // reach the message.
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { run("throwException('why')"); });
  EXPECT_EQ("Exception", thrown.kind);
  EXPECT_EQ("", thrown.message);
}

TEST_F(Scripts, PlayVideoChecksTheNameLikeEveryDataFile) {
  // A name that climbs out with '..' must raise a LuaException.
  EXPECT_EQ("LuaException", vxtest::thrownBy([&] { run("playVideo('../x.mp4')"); }).kind);
}

// Calls a member of the game object only when it has exactly the signature given: a
// pointer to a member of any other type does not convert.
template <class Signature, class... Args>
void callAs(GameLua& game, Signature GameLua::*method, Args&&... args) {
  (game.*method)(std::forward<Args>(args)...);
}

// The interface towards other platforms' services: every operation with its signature,
// callable, and changing nothing of what the scripts see.
TEST_F(Scripts, OtherPlatformsServicesAreEmptyOperations) {
  using Strings = lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> >;
  const lang::String text("x");
  Strings strings;
  strings.put("friend", "name");
  // One string, a table with one entry, and arrays of 2 scores and 3 achievements serve as
  // arguments for the operations below.
  const lang::Array<GameLua::ScoreData> scores(2);
  const lang::Array<GameLua::AchievementData> achievements(3);
  // Held as std::function so that lambdas with and without captures share one element type.
  const std::function<void(GameLua&)> operations[] = {
      [](GameLua& g) { callAs<void()>(g, &GameLua::prepareSteam); },
      [&](GameLua& g) {
        // callAs is given the exact signature, so any change to a member's parameters or return
        // type stops this test from compiling.
        callAs<void(GameCenter*, lang::String, lang::String)>(g, &GameLua::prepareGameCenter,
                                                              nullptr, text, text);
      },
      [](GameLua& g) { callAs<void()>(g, &GameLua::removeGameCenter); },
      [](GameLua& g) { callAs<void()>(g, &GameLua::removeSupport); },
      [](GameLua& g) { callAs<void()>(g, &GameLua::getFriends); },
      [&](GameLua& g) { callAs<void(Strings&)>(g, &GameLua::setFriends, strings); },
      [](GameLua& g) { callAs<void()>(g, &GameLua::getLeaderboardCategories); },
      [&](GameLua& g) { callAs<void(Strings&)>(g, &GameLua::setLeaderboardCategories, strings); },
      [&](GameLua& g) {
        callAs<void(lang::String)>(g, &GameLua::getLeaderboardScoresForFriends, text);
      },
      [&](GameLua& g) {
        callAs<void(lang::Array<GameLua::ScoreData>, lang::String, int, int, int)>(
            g, &GameLua::setLeaderboardScores, scores, text, 1, 2, 3);
      },
      [](GameLua& g) { callAs<void()>(g, &GameLua::getAchievements); },
      [&](GameLua& g) {
        callAs<void(lang::Array<GameLua::AchievementData>)>(g, &GameLua::setAchievements,
                                                            achievements);
      },
      [](GameLua& g) { callAs<void()>(g, &GameLua::setAchievementLoadingFalse); },
      [&](GameLua& g) {
        callAs<void(lang::Array<GameLua::AchievementData>)>(g, &GameLua::setAchievementMetaData,
                                                            achievements);
      },
      [&](GameLua& g) {
        callAs<void(lang::String)>(g, &GameLua::getLeaderboardScoreForLocalPlayer, text);
      },
      [&](GameLua& g) { callAs<void(lang::String)>(g, &GameLua::achievementRegistered, text); },
      [&](GameLua& g) { callAs<void(lang::String)>(g, &GameLua::highScoresPosted, text); },
      [&](GameLua& g) { callAs<void(lang::String)>(g, &GameLua::stopMainMenuAnimation, text); },
      [](GameLua& g) { callAs<void()>(g, &GameLua::hideLoadingInitGameCenter); },
      [](GameLua& g) { callAs<void(bool)>(g, &GameLua::setAchievementsLoading, true); },
      [](GameLua& g) { callAs<void(iAdDelegate*)>(g, &GameLua::prepareiAd, nullptr); },
      [](GameLua& g) { callAs<void(bool)>(g, &GameLua::setInterstitialReady, true); },
      [](GameLua& g) { callAs<void()>(g, &GameLua::interstitialDismissed); },
      [](GameLua& g) { callAs<void(Ads*)>(g, &GameLua::prepareAdMob, nullptr); },
      [](GameLua& g) { callAs<void(bool)>(g, &GameLua::onInterstitialAdRequestCompleted, true); },
      [](GameLua& g) { callAs<void()>(g, &GameLua::onBannerAdWasHidden); },
      [](GameLua& g) { callAs<void(bool)>(g, &GameLua::setUseTestAds, true); },
      [](GameLua& g) { callAs<void(float)>(g, &GameLua::damageOverTime, 5.0f); },
      [&](GameLua& g) { callAs<void(lang::String)>(g, &GameLua::latestVersionProc, text); },
      [](GameLua& g) { callAs<void()>(g, &GameLua::updateCheckProc); },
  };
  // Every field of the game object's table that is not a function, by name and value.
  const char* const snapshot =
      "local parts = {}\n"
      "for k, v in _G.pairs(_G.getfenv(1)) do\n"
      "  if k ~= 'snapshot' and _G.type(v) ~= 'function' then\n"
      "    parts[#parts + 1] = _G.tostring(k) .. '=' .. _G.tostring(v)\n"
      "  end\n"
      "end\n"
      "_G.table.sort(parts)\n"
      "snapshot = _G.table.concat(parts, ';')";
  // The snapshot lists every non-function field of the script environment, sorted, so the order
  // pairs visits them in does not matter.
  run(snapshot);
  const std::string before = game().getString("snapshot").c_str();
  // Finding screenWidth=800 shows the snapshot really sees the game object's fields, so an equal
  // snapshot afterwards means something.
  EXPECT_NE(std::string::npos, before.find("screenWidth=800"));
  for (const auto& operation : operations) {
    operation(game());
  }
  run(snapshot);
  EXPECT_EQ(before, game().getString("snapshot").c_str());
  // The count of 30 catches an operation dropped from the list.
  EXPECT_EQ(30u, sizeof operations / sizeof operations[0]);
}

// The URL poll runs on the game object's address and keeps its answer; a poll that
// cannot read the address keeps the last answer.
TEST_F(Scripts, TheUrlPollKeepsTheAnswerOfItsAddress) {
  // The poll state starts at 0, and a poll with no address set leaves it there.
  EXPECT_EQ(0, game().urlPollState());
  game().checkForOrmoURLProc();
  EXPECT_EQ(0, game().urlPollState()) << "no address: nothing to answer";
  struct Step {
    const char* label;
    const char* response;
    int state;
  } steps[] = {
      {"one", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1", 1},
      {"no reply after one", nullptr, 1},
      {"zero", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n0", 2},
      {"no reply after zero", nullptr, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    // Each step starts its own local server. With a response it answers; with none it closes the
    // connection at once, so the poll reads nothing.
    test::LocalServer server(
        step.response ? step.response : "",
        step.response ? test::LocalServer::Mode::Respond : test::LocalServer::Mode::CloseAtOnce);
    game().setUrlPollAddress(server.url("/poll").c_str());
    game().checkForOrmoURLProc();
    // Trace: a body of "1" gives state 1 and a failed read keeps it; a body of "0" gives state 2
    // and a failed read keeps that. So 2 stands for a "0" answer, not the body's value.
    EXPECT_EQ(step.state, game().urlPollState());
    if (step.response) {
      // The request must begin, at offset 0, with the GET line for /poll.
      EXPECT_EQ(0u, server.request().find("GET /poll HTTP/1.1\r\n"));
    }
  }
}

// The game object reads a plain file of the data folder into the level editor's table
// through its level loader: into a named table, or into the editor table itself.
TEST_F(Scripts, PlainFilesReachTheEditorTableThroughTheGameObject) {
  // false writes the file unenciphered, as a plain file.
  m_fixture.putDataFile("editor/blocks.lua", "BLOCK_A = {strength = 5}", false);
  m_fixture.putDataFile("editor/top.lua", "marker = 3", false);
  // With the table name "blocks", BLOCK_A lands inside editor.blocks, so the editor table's top
  // level stays free of it.
  game().loadLuaFileToObjectEditor("editor/blocks.lua", "blocks");
  // editor is a reference, so the checks after later loads see the table's current contents.
  const lua::LuaTable& editor = game().files().editorTable();
  EXPECT_EQ(5, editor.getTable("blocks").getTable("BLOCK_A").getNumber("strength"));
  EXPECT_TRUE(editor.isNil("BLOCK_A"));
  EXPECT_TRUE(editor.isNil("marker"));
  // An empty table name loads the file's globals straight into the editor table; blocks from the
  // earlier load is kept.
  game().loadLuaFileToObjectEditor("editor/top.lua", "");
  EXPECT_EQ(3, editor.getNumber("marker"));
  EXPECT_TRUE(editor.isTable("blocks")) << "the named table stays";

  // A file that is missing, outside the data folder or not Lua is reported, not thrown,
  // and leaves the table as it was. A refused name is reported by the function called,
  // with the whole name.
  m_fixture.putDataFile("editor/broken.lua", "broken ((", false);
  lang::String withZero;
  // The length of 27 keeps the embedded NUL. Up to the NUL the name is a valid file; the whole
  // name climbs out through "/../../". The report must show the NUL as \0.
  withZero.assign("editor/top.lua\0/../../x.lua", 27);
  const struct {
    lang::String name;
    std::string report;  // the whole report, or its start when it names a temporary path
    bool whole;
  } rows[] = {
      {"editor/missing.lua", "EXCEPTION: Failed to open ", false},
      {"editor/broken.lua", "EXCEPTION: Error while compiling Lua: ", false},
      {"../outside.lua",
       "EXCEPTION: loadLuaFileToObjectEditor: the file name '../outside.lua' is outside its "
       "folder\n",
       true},
      {withZero,
       "EXCEPTION: loadLuaFileToObjectEditor: the file name 'editor/top.lua\\0/../../x.lua' is "
       "outside its folder\n",
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.report);
    ::testing::internal::CaptureStdout();
    // Every row loads into "other", and no row may create that table.
    game().loadLuaFileToObjectEditor(row.name, "other");
    const std::string report = ::testing::internal::GetCapturedStdout();
    // For a partial row the report is cut to the expected text's length, so only its start has to
    // match.
    EXPECT_EQ(row.report, row.whole ? report : report.substr(0, row.report.size()));
    EXPECT_TRUE(editor.isNil("other"));
  }
}

}  // namespace
