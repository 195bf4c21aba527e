// The `res` script table against the real resource manager, the logging graphics
// context and OpenAL Soft's null output: one table of script calls (dot and colon
// forms, optional arguments, type errors with their positions, results) with the draws
// or the error each must give, then the functions whose effect is seen elsewhere.

#include "game/LuaResources.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "pf/Launcher.h"
#include "support/Failures.h"
#include "vx3d/game/GameTestSupport.h"
#include "vx3d/game/ResourceFixtures.h"

namespace {

// Renders every result of a call as text: numbers and strings as tostring gives them,
// tables in braces.
const char* const kDescribe =
    "local function one(v)\n"
    "  if type(v) ~= 'table' then return tostring(v) end\n"
    "  local t = {}\n"
    "  for i = 1, #v do t[#t + 1] = one(v[i]) end\n"
    "  return '{' .. table.concat(t, ',') .. '}'\n"
    "end\n"
    "function describe(...)\n"
    "  local t = {}\n"
    "  for i = 1, select('#', ...) do t[#t + 1] = one((select(i, ...))) end\n"
    "  return table.concat(t, ',')\n"
    "end\n";

class LuaResourcesTest : public ::testing::Test {
 protected:
  LuaResourcesTest() {
    // The last argument 0 keeps an ALSOFT_DRIVERS value the environment already has. Otherwise
    // OpenAL Soft uses its null output, so the audio rows can create, start and play without a
    // sound device.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // The table is built on the fixture's own interpreter and logging context. After this line the
    // interpreter has the global res that every script below calls.
    res.reset(new game::LuaResources(state, ctx));
    // Relative names in the scripts, such as 'a/sprites.sht' or 'tone.wav', are looked up in the
    // fixture's folder. FileNamesWithAZeroByteAreRefused checks that a refused setPath leaves this
    // path in place.
    res->setPath(files.folder.path().c_str());
    // describe is defined once as a global, so each row's chunk only has to call it.
    run(kDescribe);
  }
  ~LuaResourcesTest() override {
    // The table and its manager go before the interpreter.
    res.reset();
  }

  // The chunk is compiled and run at once, and a script error comes back as a thrown exception.
  // The name appears in the error's call stack, as "row(1)" in TypeErrorsCarryTheScriptCallStack.
  void run(const std::string& source, const char* name = "setup") {
    state->compile(source.c_str(), int(source.size()), name, nullptr);
  }

  // The call's results as describe renders them; the chunk is named "row".
  std::string call(const std::string& expression) {
    // describe turns every result into one string. A call with no results gives "", and
    // getSpriteBounds('a') gives "40,20". The string is read back through the global result.
    run("result = describe(" + expression + ")", "row");
    return state->globals()->getString("result").c_str();
  }

  // errorOf returns only the message of the exception the call throws. The rows compare its start,
  // and a few tests compare it whole.
  std::string errorOf(const std::string& expression) {
    return vxtest::thrownBy([&] { call(expression); }).message;
  }

  // Each logged draw becomes "x,y,width,height" through %g, so a float 90 shows as "90". Clearing
  // the log afterwards means each row or case sees only its own draws.
  std::vector<std::string> draws() {
    std::vector<std::string> out;
    for (const gametest::ImageDraw& d : ctx->log) {
      char text[96];
      std::snprintf(text, sizeof(text), "%g,%g,%g,%g", d.x, d.y, d.width, d.height);
      out.push_back(text);
    }
    ctx->log.clear();
    return out;
  }

  // The font and locale are chosen only after their files are loaded. The audio output exists but
  // is not started, which the row "res.playAudio('tone', 1, false, 99)" relies on to get -1.
  void loadAll() {
    run("res.createSpriteSheet('a/sprites.sht')\n"
        "res.createCompoSpriteSet('compos.cmp')\n"
        "res.createBitmapFont('font.fnt')\n"
        "res.createTextGroupSet('texts.txt')\n"
        "res.loadLocale('texts', 'en_EN')\n"
        "res.useFont('font')\n"
        "res.createAudioOutput(1, 16, 8000)\n"
        "res.createAudio('tone.wav', 'tone')\n");
  }

  // This is the manager behind the table. Tests use it to check a script's effect against direct
  // calls on the same objects.
  game::Resources* manager() { return res->getResources(); }

  restest::ResourceFiles files;
  lang::Ptr<lua::LuaState> state = new lua::LuaState();
  // Images created through this context log their draws into ctx->log, which draws() reads and
  // clears.
  lang::Ptr<gametest::LoggingContext> ctx = new gametest::LoggingContext;
  std::unique_ptr<game::LuaResources> res;
};

// A type error's message up to its call stack.
std::string typeError(const char* expected, int position, const char* found) {
  // Positions count Lua stack slots, and the colon form puts the table at position 1. So
  // "res:drawSprite('a')" reports a missing number at position 3, while "res:getString(...)" fails
  // at position 1 because getString expects a string there.
  return std::string("Excepted type ") + expected + " at stack position " +
         std::to_string(position) + " but found " + found;
}

// Every function-valued key of res is collected, sorted and joined with spaces. Adding, renaming
// or removing a function changes the expected string.
TEST_F(LuaResourcesTest, RegistersTheFortyFourFunctionsAsTheGlobalRes) {
  run("names = {} for k, v in pairs(res) do\n"
      "  if type(v) == 'function' then names[#names + 1] = k end end\n"
      "table.sort(names) names = table.concat(names, ' ')");
  EXPECT_EQ(
      "createAudio createAudioInput createAudioOutput createBitmapFont createCompoSpriteSet "
      "createSpriteSheet createSystemFont createTextGroupSet drawCompoSprite drawSprite "
      "drawString getCompoSpriteBounds getCompoSpriteData getFontHeight getFontLeading "
      "getFontMaxAscending getFontMaxDescending getFontTracking getLocale getSpriteBounds "
      "getSpritePivot getString getStringWidth getTrackVolume isAudioPlaying loadLocale "
      "openURL playAudio releaseCompoSpriteSet releaseFont releaseSpriteSheet "
      "releaseTextGroupSet setClipRect setMasterVolume setPath setTrackVolume startAudioInput "
      "startAudioOutput stopAllAudio stopAudio stopAudioInput stopAudioOutput useFont "
      "useLocale",
      std::string(state->globals()->getString("names").c_str()));
  EXPECT_EQ(manager(), res->getResources());
}

// Sprite 'a' is 40 x 20 with pivot 10,5. Drawn at 100,50 with no anchor, it lands at 90,45, with
// the pivot subtracted. With TOP LEFT it lands at 100,50. Seven arguments stretch it to 64 x 32,
// while six leave the size at 40 x 20. The pair '' and 'RIGHT' gives x = 100 - 40 = 60 and keeps
// the pivot's y, 45. BOTTOM gives y = 50 - 20 = 30.
TEST_F(LuaResourcesTest, ScriptCallsGiveTheirDrawsResultsOrErrors) {
  loadAll();
  // results is the describe text of a successful call, and draws lists its logged draws in order.
  struct Row {
    const char* call;
    const char* results;
    std::vector<std::string> draws;
    std::string error;  // the start of the message; empty when the call succeeds
  };
  const Row rows[] = {
      // Sprite drawing: dot and colon forms, anchors, stretching from seven arguments.
      {"res.drawSprite('a', 100, 50)", "", {"90,45,40,20"}, ""},
      {"res:drawSprite('a', 100, 50)", "", {"90,45,40,20"}, ""},
      {"res.drawCompoSprite('a', 100, 50)", "", {"90,45,40,20"}, ""},
      {"res.drawSprite('a', 100, 50, 'TOP', 'LEFT', 64, 32)", "", {"100,50,64,32"}, ""},
      {"res:drawSprite('a', 100, 50, 'TOP', 'LEFT', 64, 32)", "", {"100,50,64,32"}, ""},
      {"res.drawSprite('a', 100, 50, 'TOP', 'LEFT', 64)", "", {"100,50,40,20"}, ""},
      {"res.drawSprite('a', 100, 50, '', 'RIGHT')", "", {"60,45,40,20"}, ""},
      {"res.drawSprite('a', 100, 50, 'BOTTOM')", "", {"90,30,40,20"}, ""},
      {"res.drawSprite('c', 100, 50, 'TOP', 'LEFT', 64, 32)",
       "",
       {"100,73,40,20", "132,50,16,16"},
       ""},
      {"res.drawSprite('nothing', 1, 2)", "", {}, ""},
      {"res:drawSprite('a')", "", {}, typeError("NUMBER", 3, "INVALID")},
      {"res.drawSprite('a', '100', 50)", "", {}, typeError("NUMBER", 2, "STRING")},
      {"res.drawSprite(1, 2, 3)", "", {}, typeError("STRING", 1, "NUMBER")},
      {"res.drawSprite('a', 100, 50, nil)", "", {}, typeError("STRING", 4, "NIL")},
      {"res.drawSprite('a', 100, 50, 'TOP', 'LEFT', 64, '32')",
       "",
       {},
       typeError("NUMBER", 7, "STRING")},
      {"res.drawSprite('a', 100, 50, 'MIDDLE')", "", {}, "Invalid anchor: MIDDLE"},
      // Names and words are read whole: cut at a zero byte, each would name 'a' or TOP.
      {"res.drawSprite('a\\0x', 100, 50)", "", {}, ""},
      {"res:drawSprite('a\\0', 100, 50)", "", {}, ""},
      {"res.drawCompoSprite('a\\0', 100, 50)", "", {}, ""},
      {"res.drawSprite('a', 100, 50, 'TOP\\0x')", "", {}, "Invalid anchor: TOP\\0x"},
      {"res:drawSprite('a', 100, 50, '', '\\0')", "", {}, "Invalid anchor: \\0"},
      {"res.drawString('texts', 'HELLO', 1, 2, 'LEFT\\0')", "", {}, "Invalid anchor: LEFT\\0"},
      // Sprite measures: the name alone with a dot, or after the table.
      {"res.getSpriteBounds('a')", "40,20", {}, ""},
      {"res:getSpriteBounds('a')", "40,20", {}, ""},
      {"res.getSpriteBounds('a', 1)", "", {}, typeError("STRING", 2, "NUMBER")},
      {"res.getSpriteBounds('nothing')", "0,0", {}, ""},
      {"res.getSpriteBounds('a\\0x')", "0,0", {}, ""},
      {"res:getSpriteBounds('a\\0')", "0,0", {}, ""},
      {"res.getSpritePivot('a\\0x')", "0,0", {}, ""},
      {"res:getCompoSpriteBounds('a\\0')", "-0,-0,0,0", {}, ""},
      {"res.getSpritePivot('a')", "10,5", {}, ""},
      {"res:getSpritePivot('c')", "10,28", {}, ""},
      {"res.getCompoSpriteBounds('a')", "-10,-5,30,15", {}, ""},
      {"res:getCompoSpriteBounds('c')", "-10,-28,38,15", {}, ""},
      {"res.getCompoSpriteData('c')", "{{a,0,0},{b,30,-20}}", {}, ""},
      {"res.getCompoSpriteData('a')", "{}", {}, ""},
      {"res:getCompoSpriteData('c')", "", {}, typeError("STRING", 1, "TABLE")},
      // Texts and fonts.
      {"res.getString('texts', 'HELLO')", "Hi", {}, ""},
      {"res.getString('texts', 'NOPE')", "NOPE", {}, ""},
      {"res.getString('nosuch', 'HELLO')", "HELLO", {}, ""},
      {"res:getString('texts', 'HELLO')", "", {}, typeError("STRING", 1, "TABLE")},
      {"res.getString('texts')", "", {}, typeError("STRING", 2, "INVALID")},
      {"res.getLocale()", "en_EN", {}, ""},
      {"res:getLocale()", "en_EN", {}, ""},
      {"res:useFont('font')", "", {}, typeError("STRING", 1, "TABLE")},
      {"res.useFont(1)", "", {}, typeError("STRING", 1, "NUMBER")},
      {"res.useFont('font.fnt')", "", {}, ""},
      {"res.getFontTracking()", "1", {}, ""},
      {"res.getFontLeading(7)", "2", {}, ""},
      // Loading: a reload flag that is not a boolean counts as false.
      {"res.createSpriteSheet('a/sprites.sht', 'yes')", "", {}, ""},
      {"res.createSpriteSheet(1)", "", {}, typeError("STRING", 1, "NUMBER")},
      {"res.createSystemFont('Helvetica', true)", "", {}, ""},
      {"res.createTextGroupSet('missing.txt')", "", {}, "Failed to open "},
      {"res.releaseFont()", "", {}, typeError("STRING", 1, "INVALID")},
      // Audio: optional arguments, play ids, names and ids.
      {"res.createAudio('tone.wav', 'tone', nil)", "", {}, typeError("BOOLEAN", 3, "NIL")},
      {"res.createAudio('tone.wav')", "", {}, typeError("STRING", 2, "INVALID")},
      {"res.playAudio('nosuch')", "-1", {}, ""},
      {"res.playAudio('tone', '1')", "", {}, typeError("NUMBER", 2, "STRING")},
      {"res.playAudio('tone', 1, 1)", "", {}, typeError("BOOLEAN", 3, "NUMBER")},
      {"res.playAudio('tone', 1, false, 99)", "-1", {}, ""},  // not started: refused
      {"res.isAudioPlaying(nil)", "false", {}, ""},
      {"res.isAudioPlaying()", "false", {}, ""},
      {"res.isAudioPlaying({})", "false", {}, ""},
      {"res.isAudioPlaying('tone')", "false", {}, ""},
      {"res.isAudioPlaying(0/0)", "false", {}, ""},
      {"res.isAudioPlaying('12')", "", {}, typeError("NUMBER", 1, "STRING")},
      {"res.startAudioOutput()", "", {}, ""},
      // An audio name is whole too: cut, 'tone\0x' would replace 'tone' and play nothing.
      {"res.createAudio('tone.wav', 'tone\\0x', false)", "", {}, ""},
      {"res.playAudio('tone\\0x', 1, true) >= 0", "true", {}, ""},
      {"res.isAudioPlaying('tone\\0x')", "true", {}, ""},
      {"res.isAudioPlaying('tone\\0')", "false", {}, ""},
      {"res.stopAudio('tone\\0x')", "", {}, ""},
      {"res.isAudioPlaying('tone\\0x')", "false", {}, ""},
      {"res.playAudio('tone', 1, false, 8)", "", {}, "Track 8 out of bounds!"},
      {"res.playAudio('tone', 1, false, -1e30)", "", {}, "Track -2.14748e+09 out of bounds!"},
      {"res.startAudioInput()", "", {}, "Trying to start audio input but no audio input"},
      {"res.getTrackVolume(1e30)", "", {}, "Track 2.14748e+09 out of bounds!"},
      {"res.getTrackVolume(-1e30)", "", {}, "Track -2.14748e+09 out of bounds!"},
      {"res.getTrackVolume(0/0)", "1", {}, ""},
      {"res.setTrackVolume(0.25, 7.9)", "", {}, ""},
      {"res.getTrackVolume(7)", "0.25", {}, ""},
      {"res.getTrackVolume(8)", "", {}, "Track 8 out of bounds!"},
      {"res.stopAudio(1)", "", {}, typeError("STRING", 1, "NUMBER")},
      {"res.openURL()", "", {}, typeError("STRING", 1, "INVALID")},
  };
  // For each row, either the results or the start of the error are checked. Then come the draws,
  // which also clears the log for the next row, and the interpreter stack.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    if (row.error.empty()) {
      EXPECT_EQ(row.results, call(row.call));
    } else {
      const std::string message = errorOf(row.call);
      // Only the prefix is compared, because the message goes on with the script call stack, as
      // TypeErrorsCarryTheScriptCallStack shows.
      EXPECT_EQ(row.error, message.substr(0, row.error.size())) << message;
    }
    EXPECT_EQ(row.draws, draws());
    // The stack must be empty after every row, including those that threw, so nothing a failed
    // call pushed is left behind.
    EXPECT_EQ(0, state->top());
  }
}

// The whole message is the type error, then "Call stack:", one line per frame naming the chunk and
// line as "row(1)", then "(end)".
TEST_F(LuaResourcesTest, TypeErrorsCarryTheScriptCallStack) {
  EXPECT_EQ(typeError("STRING", 1, "TABLE") + "\nCall stack:\nrow(1)\n(end)\n",
            errorOf("res:useFont('font')"));
}

// 'HELLO' in group 'texts' is "Hi" under en_EN. Each scripted draw must equal drawing "Hi"
// directly with the current font at the same point and anchor. A single 'HCENTER' sets only the
// horizontal part and keeps TOP.
TEST_F(LuaResourcesTest, DrawsTextAnchoredAtItsTopLeftUnlessTold) {
  loadAll();
  game::IFont* font = manager()->getFont();
  const game::Anchor topLeft(game::Anchor::TOP, game::Anchor::LEFT);
  const game::Anchor topCentre(game::Anchor::TOP, game::Anchor::HCENTER);
  const struct {
    const char* call;
    game::Anchor anchor;
  } cases[] = {
      {"res.drawString('texts', 'HELLO', 10, 20)", topLeft},
      {"res.drawString('texts', 'HELLO', 10, 20, 'HCENTER')", topCentre},
      {"res.drawString('texts', 'HELLO', 10, 20, 'BOTTOM', 'RIGHT')",
       game::Anchor(game::Anchor::BOTTOM, game::Anchor::RIGHT)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    call(c.call);
    const std::vector<std::string> scripted = draws();
    // The direct call logs into the same context, so the second draws() collects only its draws.
    font->drawString(ctx, "Hi", 10, 20, c.anchor);
    EXPECT_EQ(draws(), scripted);
    // A non-empty log keeps the comparison above from passing with no draws at all.
    EXPECT_FALSE(scripted.empty());
  }
  // With only x given, the missing y is reported at position 4.
  EXPECT_EQ(typeError("NUMBER", 4, "INVALID"),
            errorOf("res.drawString('texts', 'HELLO', 10)")
                .substr(0, typeError("NUMBER", 4, "INVALID").size()));
}

TEST_F(LuaResourcesTest, MeasuresTheTextItselfWithTheCurrentFont) {
  // Before loadAll no font is set, so the height query throws.
  EXPECT_EQ("No font is set while trying to get font height!", errorOf("res.getFontHeight()"));
  loadAll();
  game::IFont* font = manager()->getFont();
  EXPECT_EQ(std::to_string(font->getStringWidth("HELLO", 0, 5)),
            call("res.getStringWidth('HELLO')"));
  EXPECT_NE(call("res.getStringWidth('Hi')"), call("res.getStringWidth('HELLO')"));
  // The whole text is measured: a zero byte has no glyph and ends nothing.
  lang::String withZero;
  // The explicit length keeps the zero byte and the "LLO" after it. A script string holding '\0'
  // must be measured the same way, whole.
  withZero.assign("HE\0LLO", 6);
  EXPECT_EQ(std::to_string(font->getStringWidth(withZero, 0, 6)),
            call("res.getStringWidth('HE\\0LLO')"));
  EXPECT_NE(call("res.getStringWidth('HE')"), call("res.getStringWidth('HE\\0LLO')"));
  // getFontHeight is the sum of the maximum ascent and descent of the current font.
  EXPECT_EQ(std::to_string(font->getMaxAscending()) + "," +
                std::to_string(font->getMaxDescending()) + "," +
                std::to_string(font->getMaxAscending() + font->getMaxDescending()),
            call("res.getFontMaxAscending(), res.getFontMaxDescending(), res.getFontHeight()"));
}

// The rectangle's last two values are x + width and y + height, summed as floats and then
// truncated toward zero. For example, 0.5 + 10.7 = 11.2 gives 11, and -1.5 gives -1. NaN gives 0
// and 1e30 gives 2147483647. In the last case the float sum 2147483520 + 127 rounds to 2147483648,
// which saturates to 2147483647.
TEST_F(LuaResourcesTest, ClipRectanglesAreSummedInFloatsThenTruncated) {
  const struct {
    const char* call;
    gr::Rect rect;
  } cases[] = {
      {"res.setClipRect(0.5, 0.5, 10.7, 10.7)", gr::Rect(0, 0, 11, 11)},
      {"res.setClipRect(-0.5, -1.5, 1, 1)", gr::Rect(0, -1, 0, 0)},
      {"res.setClipRect(0/0, 1e30, -1e30, 5)", gr::Rect(0, 2147483647, 0, 2147483647)},
      {"res.setClipRect(2147483520, 0, 127, 0)", gr::Rect(2147483520, 0, 2147483647, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    call(c.call);
    // The manager's rectangle and the context's 2D render state must both hold the result.
    EXPECT_EQ(c.rect, manager()->getClipRect());
    EXPECT_EQ(c.rect, ctx->getRenderState2D().clipRect);
  }
}

// 4294967297 would wrap to 1 channel as a 32-bit value, so saturating is what turns it into a
// refusal. -1e30 and 1e30 samples per second saturate to out-of-range rates, and NaN channels are
// refused too.
TEST_F(LuaResourcesTest, OutputConfigurationsSaturateInsteadOfWrapping) {
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"res.createAudioOutput(0/0, 16, 8000)",
       "Unsupported count of channels while creating AudioOutput"},
      {"res.createAudioOutput(4294967297, 16, 8000)",
       "Unsupported count of channels while creating AudioOutput"},
      {"res.createAudioOutput(1, 16, -1e30)",
       "Unsupported samples per second while creating AudioOutput"},
      {"res.createAudioInput(2.9, 8.5, 1e30)",
       "Unsupported samples per second while creating AudioInput"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.error, errorOf(c.call));
  }
  // None of the failed calls leaves an output behind, so playing still reports that no output
  // exists.
  EXPECT_EQ(nullptr, manager()->getAudioOutput());
  EXPECT_EQ("Trying to play audio clip but no audio output has been created",
            errorOf("res.playAudio('tone')"));
  // res has no getMasterVolume function, so the first value is 0. Track 0's volume reads 0 while
  // there is no output.
  EXPECT_EQ("0,0", call("res.getMasterVolume and 1 or 0, res.getTrackVolume(0)"));
  // Fractional counts are accepted here, and an output is then created.
  call("res.createAudioOutput(2.9, 16.2, 22050.7)");
  ASSERT_NE(nullptr, manager()->getAudioOutput());
  call("res.setMasterVolume(0.5)");
  EXPECT_EQ(0.5f, res->getMasterVolume());
}

// A loop clip is played, then its name is re-created while it plays. Neither the old id nor the
// name reports playing afterwards. A fresh play on track 3 gets an id, and stopping by name ends
// it.
TEST_F(LuaResourcesTest, ANameReplacedWhilePlayingStopsTheOldClip) {
  loadAll();
  run("res.startAudioOutput()\n"
      "id = res.playAudio('tone', 1, true)\n"
      "before = res.isAudioPlaying(id) and res.isAudioPlaying('tone')\n"
      "res.createAudio('tone.wav', 'tone', false)\n"
      "after = res.isAudioPlaying(id) or res.isAudioPlaying('tone')\n"
      "again = res.playAudio('tone', 0.5, false, 3)\n"
      "res.stopAudio('tone')\n"
      "stopped = res.isAudioPlaying(again)\n");
  EXPECT_GE(state->globals()->getNumber("id"), 0.0f);
  EXPECT_TRUE(state->globals()->getBoolean("before"));
  EXPECT_FALSE(state->globals()->getBoolean("after"));
  EXPECT_GE(state->globals()->getNumber("again"), 0.0f);
  EXPECT_FALSE(state->globals()->getBoolean("stopped"));
  // Everything is stopped before teardown, so no clip plays while the fixture is destroyed.
  call("res.stopAllAudio()");
  call("res.stopAudioOutput()");
}

// Each release takes a different form: the sheet by its path, the composite set by 'compos', the
// font by its file name, and the text set by 'texts'.
TEST_F(LuaResourcesTest, ReleasesThroughTheTableFollowTheManagersRules) {
  loadAll();
  run("res.createSpriteSheet('b/other.sht')");
  // Both sheets define 's', and the one loaded later gives 10 x 12.
  EXPECT_EQ("10,12", call("res.getSpriteBounds('s')"));  // the last load wins
  call("res.releaseSpriteSheet('a/sprites.sht')");
  // Releasing the first sheet leaves 's' unknown, even though the second sheet, loaded later, also
  // defined it.
  EXPECT_EQ("0,0", call("res.getSpriteBounds('s')"));
  // The composite keeps its parts after their sheet is gone.
  call("res.drawSprite('c', 100, 50)");
  // Composite 'c' still draws its two parts, although their sheet was released.
  EXPECT_EQ(2u, draws().size());
  call("res.releaseCompoSpriteSet('compos')");
  EXPECT_EQ("{}", call("res.getCompoSpriteData('c')"));
  call("res.releaseFont('font.fnt')");
  EXPECT_EQ("No font is set while trying to draw string",
            errorOf("res.drawString('texts', 'HELLO', 0, 0)"));
  call("res.releaseTextGroupSet('texts')");
  // With the set released, getString falls back to the identifier itself.
  EXPECT_EQ("HELLO", call("res.getString('texts', 'HELLO')"));
  // Loading the locale 'ALL' makes de_DE available to useLocale.
  run("res.createTextGroupSet('texts.txt') res.loadLocale('texts', 'ALL') res.useLocale('de_DE')");
  EXPECT_EQ("Hallo,de_DE", call("res.getString('texts', 'HELLO'), res.getLocale()"));
}

// A name reaches the manager whole: cut at its zero byte, each of these would load or
// release the file its first part names.
TEST_F(LuaResourcesTest, FileNamesWithAZeroByteAreRefused) {
  // An audio output exists first, as loadAll also creates one before createAudio.
  run("res.createAudioOutput(1, 16, 8000)");
  const struct {
    const char* call;
    const char* shownName;
  } rows[] = {
      {"res.createSpriteSheet('a/sprites.sht\\0x')", "a/sprites.sht\\0x"},
      {"res.createSpriteSheet('a/sprites.sht\\0', true)", "a/sprites.sht\\0"},
      {"res.createCompoSpriteSet('compos.cmp\\0/../x')", "compos.cmp\\0/../x"},
      {"res.createBitmapFont('font.fnt\\0.png')", "font.fnt\\0.png"},
      {"res.createTextGroupSet('texts.txt\\0')", "texts.txt\\0"},
      {"res.createAudio('tone.wav\\0x', 'tone', false)", "tone.wav\\0x"},
      {"res.setPath('b\\0')", "b\\0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.call);
    // The whole name is shown, with its zero byte written as \0. The stack stays empty after each
    // refusal.
    EXPECT_EQ(std::string("Invalid path name \"") + row.shownName + "\": it holds a zero byte",
              errorOf(row.call));
    EXPECT_EQ(0, state->top());
  }
  // Nothing was loaded, and the path is the one set before.
  EXPECT_EQ("0,0", call("res.getSpriteBounds('a')"));
  EXPECT_EQ("{}", call("res.getCompoSpriteData('c')"));
  EXPECT_EQ("HELLO", call("res.getString('texts', 'HELLO')"));
  // No clip named 'tone' was ever created, so the play returns -1.
  EXPECT_EQ("-1", call("res.playAudio('tone')"));
  // loadAll succeeds, which shows the path is still the fixture folder and not 'b'.
  loadAll();
  EXPECT_EQ("40,20", call("res.getSpriteBounds('a')"));

  // Releases refuse it too, and keep what they would have released.
  EXPECT_EQ("Invalid path name \"a/sprites.sht\\0\": it holds a zero byte",
            errorOf("res.releaseSpriteSheet('a/sprites.sht\\0')"));
  EXPECT_EQ("Invalid path name \"font.fnt\\0\": it holds a zero byte",
            errorOf("res.releaseFont('font.fnt\\0')"));
  // The refused releases kept the sheet and the font.
  EXPECT_EQ("40,20", call("res.getSpriteBounds('a')"));
  EXPECT_NE(nullptr, manager()->getFont());
}

TEST_F(LuaResourcesTest, OpenURLStartsTheOpenerWithTheAddressAlone) {
  const std::string log = files.folder / "opened.log";
  // The opener appends its argument count and first argument to the log, as "count|argument" on
  // one line.
  const std::string opener = files.folder.write(
      "opener.sh", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + log + "'\n");
  chmod(opener.c_str(), 0755);
  pf::Launcher::setOpenerProgram(opener.c_str());
  // The address holds a semicolon, $( ), spaces and quotes. The expected "1|" + url shows it
  // reaches the opener as one argument, unchanged.
  const std::string url = "http://example.com/?a=1;b=$(id) 'x'";
  EXPECT_EQ("true", call("res.openURL(\"" + url + "\")"));
  // An address starting with '--' is refused, and the opener is never started for it.
  EXPECT_EQ("false", call("res.openURL('--version')"));
  std::string opened;
  // The opener runs on its own. Polling every 10 ms for up to 500 tries, about 5 s, waits for its
  // first line.
  for (int i = 0; i < 500 && opened.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    opened = vxtest::readFile(log);
  }
  // The opener is reset so later tests do not start this script.
  pf::Launcher::setOpenerProgram("");
  // Exactly one line means only the first call ran the opener, with a single argument.
  EXPECT_EQ("1|" + url + "\n", opened);
}

}  // namespace
