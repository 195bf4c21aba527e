/*
 * Checks the script API that the game registers, using a GameFixture that can run Lua text and
 * read back globals. kApi is the expected list, in registration order, with one type letter per
 * argument. The tests compare that list with the fixture's apiEntries and with the functions that
 * scripts can actually see. They also check how arguments are converted or refused, and they call
 * every function once to find placeholders that still answer "not available yet". Each test builds
 * its own fixture, so no state passes from one test to another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game/GameFixture.h"
#include "world/RenderObjectData.h"

namespace {

using vxtest::GameFixture;

// Every script function in registration order, with its arguments: s string, n number,
// i integer, b boolean; "raw" for the functions that read the Lua stack themselves.
struct ApiFunction {
  // The exact script name, compared with the registered entry's name by content.
  const char* name;
  // One letter per parameter, in call order, so "snn" means a string and then two numbers; the
  // whole string "raw" marks a function that reads the stack itself.
  const char* arguments;
};

// The position of each entry matters: entry i must match registered entry i. The table holds 186
// entries, 15 of them raw, which are the counts the tests assert.
const ApiFunction kApi[] = {
    {"requestExit", ""},
    {"print", "s"},
    {"setBGColor", "nnn"},
    {"requestLatestVersionNumber", ""},
    {"checkForUpdates", ""},
    {"callVersionUpdater", ""},
    {"captureMouse", "b"},
    {"isMouseCaptured", ""},
    {"setFullScreenMode", "b"},
    {"setResolution", "nn"},
    {"isInFullScreenMode", ""},
    {"getClipboardText", ""},
    {"setIsMultitouchMouseWheelSimulationEnabled", "b"},
    {"doesMouseClickSetsTouchCount", ""},
    {"enableSmoothZooming", "b"},
    {"getDeviceID", ""},
    {"setGravityForceMultiplier", "n"},
    {"getGravityForceMultiplier", ""},
    {"ClearSimulationTrajectory", ""},
    {"setSensorMinimumAndMaximumForces", "snn"},
    {"setSensorGravityMask", "si"},
    {"setObjectGravityCategory", "si"},
    {"GetDate", ""},
    {"drawUITextNative", "raw"},
    {"resetTimer", ""},
    {"logFlurryTimerEvent", "s"},
    {"clearShapesArray", ""},
    {"addBoxToCompoundList", "snnnnn"},
    {"addPolygonToCompoundList", "snnnnn"},
    {"addLineToCompoundList", "snnnnn"},
    {"addCircleToCompoundList", "snnnn"},
    {"setCompoundShapeLinearDamping", "sn"},
    {"setCompoundShapeParameter", "snn"},
    {"finalizeCompoundObject", "snnnnnnbbn"},
    {"startPollOrmoURLThread", "s"},
    {"updateQuibTrajectoryTable", ""},
    {"populateAimingAid", ""},
    {"setSelectedQuibDuringSimulation", "s"},
    {"renderGravityVisualsNative", "raw"},
    {"createCompoundBodyFromTable", "raw"},
    {"addNotificationAfter", "sns"},
    {"removeNotification", "s"},
    {"removeAllNotifications", ""},
    {"setNotificationCallback", "s"},
    {"enableAimingAid", "b"},
    {"renderMaskedImageNative", "siiiiiiiin"},
    {"createBox", "ssnnnnnnnbbn"},
    {"createCircle", "ssnnnnnnbbn"},
    {"createPolygon", "ssnnnnnnnbbn"},
    {"createLineShape", "ssnnnnnnnbbn"},
    {"createJoint", "raw"},
    {"createJoints", "raw"},
    {"createThemeSprite", "ssnnnnnnnbnn"},
    {"removeThemeSprite", "sn"},
    {"modifyThemeSprite", "snnnnnn"},
    {"rotateThemeSprites", "n"},
    {"setThemeSprite", "ssn"},
    {"destroyJoint", "s"},
    {"setJointParameters", "raw"},
    {"clearVertices", ""},
    {"addVertex", "nn"},
    {"applyImpulse", "snnnn"},
    {"applyForceNative", "snnnn"},
    {"setPosition", "snn"},
    {"setRotation", "sn"},
    {"setSpriteRotation", "sn"},
    {"setDecorationObjects", "s"},
    {"setPivotOffset", "snn"},
    {"setScale", "snn"},
    {"setVelocity", "snn"},
    {"setAngularVelocity", "sn"},
    {"getAngularVelocity", "s"},
    {"getVelocity", "s"},
    {"getLinearVelocity", "raw"},
    {"setLinearDamping", "sn"},
    {"setAsSensor", "sb"},
    {"multiplyVelocity", "sn"},
    {"setPhysicsSimulationScale", "n"},
    {"setPhysicsEnabled", "b"},
    {"isPhysicsEnabled", ""},
    {"setTopLeft", "nn"},
    {"setMaxWorldScale", "n"},
    {"removeObject", "s"},
    {"setEditing", "b"},
    {"setWorldScale", "n"},
    {"resetMouseWheelScale", "n"},
    {"drawSelectedTexturizedObject", "ssnnnn"},
    {"drawRect", "nnnnnnnnb"},
    {"drawTexturedRect", "snnnnb"},
    {"removeJointsFromObject", "s"},
    {"setRevoluteJointSpeed", "sn"},
    {"removeBreakableJointsFromObject", "sn"},
    {"linkSensor", "s"},
    {"setRenderState", "raw"},
    {"loadBlocksForEditing", ""},
    {"loadLevel", "sb"},
    {"loadBlockData", ""},
    {"loadPreviousLevel", "s"},
    {"saveLevel", "s"},
    {"saveLevelForReload", "s"},
    {"saveLuaFile", "ssb"},
    {"savePersistentLuaFile", "ss"},
    {"storePersistentData", ""},
    {"getAimingTime", ""},
    {"clearAimingAid", "n"},
    {"createDirectory", "s"},
    {"checkDirectory", "s"},
    {"drawGameNative", ""},
    {"drawBackgroundNative", ""},
    {"drawLayer", "n"},
    {"drawParticlesNative", ""},
    {"drawMenuParticlesNative", ""},
    {"updateMenuParticlesNative", "n"},
    {"setMenuParticlesScale", "n"},
    {"clearParticlesNative", ""},
    {"enableInGameParticlesNative", "b"},
    {"setSprite", "ss"},
    {"setVisible", "sb"},
    {"setMaterial", "ss"},
    {"setTexture", "ss"},
    {"setTheme", "s"},
    {"setSleeping", "sb"},
    {"setActive", "sb"},
    {"drawLine2D", "nnnnnnnnn"},
    {"drawRectLines", "nnnnnnnnn"},
    {"drawCompoSprite", "snn"},
    {"throwException", "s"},
    {"drawForegroundNative", ""},
    {"drawForeground", ""},
    {"setObjectParameter", "snn"},
    {"setCollisionEnabled", "sb"},
    {"clipText", "ssn"},
    {"startNewTrajectory", ""},
    {"addToTrajectory", "nnn"},
    {"addPuffToTrajectory", "nnn"},
    {"setLevelLimits", "nnnn"},
    {"goToTaskSwitcherLua", ""},
    {"setGameOn", "b"},
    {"checkForLuaFile", "s"},
    {"setStartingCameraValue", "b"},
    {"initGameCenter", ""},
    {"getLeaderboardScoresForPlayers", ""},
    {"getLeaderboardScoresForRange", "snn"},
    {"showLeaderboards", ""},
    {"showAchievements", ""},
    {"postHighscore", "sn"},
    {"unlockAchievement", "ss"},
    {"setStat", "si"},
    {"setStatFloat", "sn"},
    {"showBannerAd", ""},
    {"hideBannerAd", ""},
    {"requestBannerAd", ""},
    {"showInterstitialAd", ""},
    {"requestInterstitialAd", ""},
    {"requestAndShowInterstitialAd", ""},
    {"stopAds", ""},
    {"showExpandableAd", ""},
    {"requestExpandableAd", ""},
    {"logFlurryEvent", "s"},
    {"logFlurryEventWithParam", "sss"},
    {"logFlurryEventWithParams", "ss"},
    {"enableiAds", ""},
    {"disableiAds", ""},
    {"requestInterstitial", ""},
    {"showInterstitial", ""},
    {"playVideo", "s"},
    {"drawBoxNative", "raw"},
    {"getAngle", "s"},
    {"getIntersectingObjects", "raw"},
    {"getRayCastedObjects", "raw"},
    {"checkJointLimits", "s"},
    {"getWorldPoint", "raw"},
    {"getLocalPoint", "raw"},
    {"printGlobals", ""},
    {"setGameParameters", "raw"},
    {"onLoadLuaFileFail", "s"},
    {"performBitwiseAnd", "nn"},
    {"performBitwiseOr", "nn"},
    {"loadLuaFileToObject", "raw"},
    {"loadLuaFile", "ssbb"},
    {"setNormalTrailSprite", "s"},
    {"setSpecialTrailSprite", "s"},
    {"setAimingAidSprite", "s"},
    {"setChannelCountLimit", "ii"},
    {"setRecordVelocity", "sb"},
    {"setRevertGravity", "sb"},
};

// Compares by content, because comparing the pointer with a literal would not reliably match.
bool isRaw(const ApiFunction& function) {
  return std::string(function.arguments) == "raw";
}

TEST(Registration, RegistersEveryFunctionOnceInOrder) {
  GameFixture fixture;
  const auto& entries = fixture.game().apiEntries();
  // ASSERT stops the test on a size mismatch, so the loop below only indexes kApi up to the 186
  // entries it holds.
  ASSERT_EQ(186, entries.size());
  int raw = 0;
  for (int i = 0; i < entries.size(); ++i) {
    // Tags any failure inside this iteration with the function's name.
    SCOPED_TRACE(kApi[i].name);
    EXPECT_STREQ(kApi[i].name, entries[i].name);
    EXPECT_EQ(isRaw(kApi[i]), entries[i].raw);
    raw += entries[i].raw ? 1 : 0;
  }
  // An independent count of raw entries, so a registration that flips raw on one function and off
  // on another still fails here.
  EXPECT_EQ(15, raw);
}

TEST(Registration, EveryNameHoldsAFunctionAndNothingElseIsAFunction) {
  GameFixture fixture;
  for (const ApiFunction& function : kApi) {
    // Standard library functions are reached through _G, while the API names resolve unqualified;
    // a name that resolves to nil yields "nil" and fails below.
    fixture.run(std::string("kind = _G.type(") + function.name + ")");
    EXPECT_EQ("function", fixture.game().getString("kind")) << function.name;
  }
  // Counts every function value in the table named this, so a stray extra registration raises the
  // total above 186.
  fixture.run(
      "functions = 0 for _, v in _G.pairs(this) do"
      " if _G.type(v) == 'function' then functions = functions + 1 end end");
  EXPECT_EQ(186, fixture.game().getNumber("functions"));
  // uniqueDeviceId sits alongside the functions as a 32-character string and is not counted among
  // them.
  EXPECT_TRUE(fixture.game().isString("uniqueDeviceId"));
  EXPECT_EQ(32, fixture.game().getString("uniqueDeviceId").length());
}

TEST(Registration, ConvertsArgumentsStrictly) {
  GameFixture fixture;
  // The arguments follow createBox's "ssnnnnnnnbbn" signature, creating an object named 'o' for
  // the conversions below to act on.
  fixture.run("createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
  GameLua::RenderObjectData* record = fixture.game().findObject("o");
  // Without the object, every later pointer read would be invalid, so the test stops here.
  ASSERT_NE(nullptr, record);
  struct Case {
    const char* call;
    int category;
  } cases[] = {
      {"setObjectGravityCategory('o', 2.9)", 2},
      {"setObjectGravityCategory('o', -2.9)", -2},
      {"setObjectGravityCategory('o', 2147483647)", 2147483647},
      {"setObjectGravityCategory('o', 1e10)", 2147483647},
      {"setObjectGravityCategory('o', -1e10)", -2147483647 - 1},
      {"setObjectGravityCategory('o', 3, 'extra', true, {})", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // An empty error text means the call succeeded.
    ASSERT_EQ("", fixture.runError(c.call));
    // The cases show that numbers are truncated toward zero (2.9 gives 2, -2.9 gives -2), clamped
    // to the 32-bit int range (1e10 gives 2147483647), and that surplus arguments are ignored.
    EXPECT_EQ(c.category, record->gravityCategory);
  }

  struct Refused {
    const char* call;
    const char* message;
  } refused[] = {
      {"setStat('x', '2')", "Excepted type NUMBER at stack position 2 but found STRING"},
      {"setObjectGravityCategory('o')",
       "Excepted type NUMBER at stack position 2 but found INVALID"},
      {"loadLevel('level1')", "Excepted type BOOLEAN at stack position 2 but found INVALID"},
      {"setVisible('o', 1)", "Excepted type BOOLEAN at stack position 2 but found NUMBER"},
      {"setObjectGravityCategory(7, 1)",
       "Excepted type STRING at stack position 1 but found NUMBER"},
  };
  // A refused call never reaches the method.
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.call);
    const std::string message = fixture.runError(r.call);
    // find returning 0 means the message starts with the expected text; anything after it, such as
    // a location, is allowed.
    EXPECT_EQ(0u, message.find(r.message)) << message;
  }
  // This is still 3 from the last accepted case, which shows that the refused
  // setObjectGravityCategory('o') and setObjectGravityCategory(7, 1) wrote nothing.
  EXPECT_EQ(3, record->gravityCategory);
}

TEST(Registration, GetDateReturnsAWholeNumber) {
  GameFixture fixture;
  // A value with a fractional part would make floor differ from it, leaving whole false.
  fixture.run("date = GetDate() whole = _G.math.floor(date) == date");
  EXPECT_TRUE(fixture.game().getBoolean("whole"));
  EXPECT_GT(fixture.game().getNumber("date"), 0);
}

TEST(Registration, AScriptCanReplaceAFunction) {
  GameFixture fixture;
  // Assigning over the name replaces the registered function for later calls made in the same
  // script.
  fixture.run("getAimingTime = function() return 42 end x = getAimingTime()");
  EXPECT_EQ(42, fixture.game().getNumber("x"));
}

// Calls every function with arguments of its types (raw ones without arguments) and
// collects those that answer "<name> is not available yet". Each area replaces its
// placeholders as it lands; the list must be empty once the last one has.
std::vector<std::string> unbuiltFunctions(GameFixture& fixture) {
  // Each call's error is inspected; errors other than the placeholder text are ignored here.
  std::vector<std::string> unbuilt;
  for (const ApiFunction& function : kApi) {
    std::string arguments;
    if (!isRaw(function)) {
      // Builds sample arguments: 's' becomes 'none', 'b' becomes false, and anything else becomes
      // 0. For example, "snn" gives setPosition('none', 0, 0).
      for (const char* type = function.arguments; *type; ++type) {
        // A separator goes before every argument except the first.
        arguments += arguments.empty() ? "" : ", ";
        arguments += *type == 's' ? "'none'" : *type == 'b' ? "false" : "0";
      }
    }
    // Raw functions are called with no arguments at all.
    const std::string message =
        fixture.runError(std::string(function.name) + "(" + arguments + ")");
    // Matching only at position 0 avoids counting a different error that merely mentions the
    // phrase.
    if (message.find(std::string(function.name) + " is not available yet") == 0) {
      unbuilt.push_back(function.name);
    }
  }
  return unbuilt;
}

TEST(Registration, CallingEveryFunctionNeitherCrashesNorLeavesTheStack) {
  GameFixture fixture;
  // Records the Lua stack height so that leftovers from any call, including failing ones, show up
  // as a difference.
  const int top = fixture.lua().top();
  const std::vector<std::string> unbuilt = unbuiltFunctions(fixture);
  // All 186 calls together must leave the stack exactly as high as it was before them.
  EXPECT_EQ(top, fixture.lua().top());
  std::string list;
  for (const std::string& name : unbuilt) {
    list += " " + name;
  }
  // Stores the list in the test report as well as printing it, without failing the test.
  RecordProperty("unbuilt", list);
  std::printf("Functions not built yet (%d):%s\n", int(unbuilt.size()), list.c_str());
}

// Every area has replaced its placeholders: no function answers "not available yet".
TEST(Registration, EveryFunctionIsBuilt) {
  GameFixture fixture;
  // Comparing with an empty vector makes the failure message print the remaining names.
  EXPECT_EQ(std::vector<std::string>(), unbuiltFunctions(fixture));
}

}  // namespace
