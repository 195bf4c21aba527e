// The demo game in the repository's data/ folder, played whole by the game application:
// a real Lua state and game object, real Box2D, OpenAL Soft's null output and the
// recording graphics context, driven frame by frame with a fixed time step and a scripted
// mouse drag. The per-user folder is a temporary one, so a second run can read back what
// the first one saved.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "drawing/AimStream.h"
#include "drawing/GameRenderer.h"
#include "drawing/Particles.h"
#include "framework/OSInterface.h"
#include "game/BitmapFont.h"
#include "game/LuaResources.h"
#include "game/Resources.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/Throwable.h"
#include "support/RepositoryRoot.h"
#include "support/TempFolder.h"
#include "support/game/FakeOS.h"
#include "support/game/GameFixture.h"
#include "support/gr/RecordingContext.h"
#include "world/TrajectoryData.h"

namespace {

const float kStep = 1.0f / 60;

// One run of the game: start-up to deletion, on a per-user folder that outlives it.
class DemoRun {
 public:
  explicit DemoRun(const std::string& userFolder)
      : m_context(new vxtest::RecordingContext(800, 600)) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    io::AppDataInputStream::setRootPath(userFolder.c_str());
    io::AppDataOutputStream::setRootPath(userFolder.c_str());
    framework::App::Configuration config;
    framework::configure(config, m_os);
    ::testing::internal::CaptureStdout();
    m_app = static_cast<GameApp*>(framework::init(&m_os, m_context.ptr()));
    m_startOutput = ::testing::internal::GetCapturedStdout();
    m_app->activate(true);
    m_app->activateAudio(true);
  }
  ~DemoRun() { stop(); }

  // Ends the application as the shell does: its exit step, which saves the settings and
  // high scores (a failed save fails the test), then its deletion.
  void stop() {
    const std::string failure = end();
    if (!failure.empty()) {
      ADD_FAILURE() << "the saves at exit failed: " << failure;
    }
  }
  // The same, returning the failure of the saves at exit ("" when they succeeded).
  std::string end() {
    std::string failure;
    if (m_app) {
      m_app->activateAudio(false);
      m_app->activate(false);
      try {
        m_app->willTerminate();
      } catch (const lang::Throwable& e) {
        failure = e.getMessage().format().c_str();
      }
      delete m_app;
      m_app = nullptr;
      io::AppDataInputStream::setRootPath("");
      io::AppDataOutputStream::setRootPath("");
    }
    return failure;
  }

  const std::string& startOutput() const { return m_startOutput; }
  GameApp& app() { return *m_app; }
  GameLua& game() { return *m_app->getGameLua(); }

  // Runs one frame and returns the drawings it handed to the 2D batcher.
  std::vector<vxtest::Drawing2D> drawingsOfAFrame() {
    m_app->update(kStep, m_context.ptr(), 3);
    const std::vector<vxtest::Drawing2D> drawings = m_context->drawings();
    m_context->clearRecords();
    return drawings;
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      m_app->update(kStep, m_context.ptr(), 3);
      m_context->clearRecords();
    }
  }
  // Runs frames until the Lua condition holds; false when it did not within the count.
  bool framesUntil(const std::string& condition, int most) {
    for (int i = 0; i < most; ++i) {
      if (number("(" + condition + ") and 1 or 0") == 1) {
        return true;
      }
      frames(1);
    }
    return number("(" + condition + ") and 1 or 0") == 1;
  }

  // The mouse as the shell delivers it: a move, then the button.
  void mouseTo(int x, int y) { m_app->mouseMove(x, y); }
  void press() {
    m_app->keyDown(framework::App::KEY_LBUTTON);
    m_app->setKeyDown(framework::App::KEY_LBUTTON, true);
  }
  void release() {
    m_app->keyUp(framework::App::KEY_LBUTTON);
    m_app->setKeyDown(framework::App::KEY_LBUTTON, false);
  }

  float number(const std::string& expression) {
    run("probe = " + expression);
    return game().getNumber("probe");
  }
  std::string text(const std::string& expression) {
    run("probe = _G.tostring(" + expression + ")");
    return game().getString("probe").c_str();
  }
  void run(const std::string& code) {
    m_app->getLuaState()->compile(code.data(), int(code.size()), "test", &game());
  }

 private:
  // A window that never goes full screen; data under the repository.
  vxtest::FakeOS m_os{vxtest::repositoryRoot()};
  lang::Ptr<vxtest::RecordingContext> m_context;
  GameApp* m_app = nullptr;
  std::string m_startOutput;
};

// The scripts' own removal path, as a destroyed block takes it: every target is marked
// dead and removed after the next physics step.
void destroyEveryTarget(DemoRun& run) {
  run.run(
      "for name, object in _G.pairs(objects.world) do\n"
      "  if object.isTarget then object.strength = 0; deadBlocks[name] = object end\n"
      "end");
  run.frames(2);
}

// Drags from the quib's start straight away from the first level's near blocks and lets
// go: the quib flies to the right, into the planet's field, through the glass block.
void launchAtTheNearBlocks(DemoRun& run) {
  const int startX = int(run.number("loadedObjects.quibStart.x"));
  const int startY = int(run.number("loadedObjects.quibStart.y"));
  run.mouseTo(startX, startY);
  run.press();
  run.frames(1);
  for (int step = 1; step <= 10; ++step) {
    run.mouseTo(startX - 15 * step, startY);
    run.frames(1);
  }
  // While the button is held the aiming prediction is shown.
  EXPECT_EQ("aiming", run.text("demo.state"));
  EXPECT_GT(run.game().world().simulatedAimPoints().size(), 10);
  EXPECT_TRUE(run.game().renderer().getAimStream()->isStreamReady());
  run.release();
  run.frames(1);
  EXPECT_EQ("flying", run.text("demo.state"));
}

TEST(DemoGame, FirstLevelPlaysAndItsHighScoreIsKeptForTheNextRun) {
  vxtest::TempFolder folder;
  const std::string user = folder / "user";
  vxtest::makeDirectory(user);
  float score = 0;
  {
    DemoRun run(user);
    // Every data file, level and script loaded: nothing was reported on standard output.
    EXPECT_EQ("", run.startOutput());
    ASSERT_TRUE(run.game().scriptCompiled());
    EXPECT_EQ(1, run.number("demo.level"));
    EXPECT_EQ("ready", run.text("demo.state"));
    // The level's objects, with their fields and the quib waiting at its start.
    EXPECT_EQ(5, run.number("demo.targets"));
    EXPECT_NE(nullptr, run.game().world().findObject("planet"));
    EXPECT_NE(nullptr, run.game().world().findObject("planetField"));
    ASSERT_NE(nullptr, run.game().world().findObject("nearGlass"));
    EXPECT_NE(nullptr, run.game().world().findObject("quib1"));
    EXPECT_EQ(5, run.number("objects.world.nearGlass.strength"));
    EXPECT_EQ(0, run.number("demo.score"));
    EXPECT_EQ(0, run.number("demo.best"));
    // A first start has nothing to tell the player.
    EXPECT_EQ(0, run.number("#notices"));
    // Its sounds, on the null output.
    game::Resources& resources = *run.app().getLuaResources()->getResources();
    ASSERT_NE(nullptr, resources.getAudioOutput());
    for (const char* sound : {"launch", "hit", "break", "wood_rolling"}) {
      EXPECT_NE(nullptr, resources.getAudioClip(sound)) << sound;
    }
    // A frame draws the theme, whose sky colour clears the next one.
    run.frames(1);
    EXPECT_EQ((10 << 16) | (12 << 8) | 34, run.game().getBGColor() & 0xFFFFFF);

    // The blocks settle on the planet under its field without breaking.
    run.frames(90);
    EXPECT_EQ(0, run.number("demo.destroyed"));
    EXPECT_EQ(5, run.number("objects.world.nearGlass.strength"));
    EXPECT_EQ(0, run.number("demo.score"));

    launchAtTheNearBlocks(run);
    EXPECT_EQ(2, run.number("demo.shotsLeft"));
    ASSERT_TRUE(run.framesUntil("demo.destroyed >= 1", 180));
    // The glass block took the hit and was destroyed: removed from the world, with debris.
    EXPECT_EQ(nullptr, run.game().world().findObject("nearGlass"));
    EXPECT_EQ("nil", run.text("objects.world.nearGlass"));
    EXPECT_GE(run.number("demo.hits"), 1);
    EXPECT_GT(run.game().renderer().getParticles()->particles().size(), 0);
    // The flight is recorded as a trail, with a puff where the quib first hit.
    ASSERT_NE(nullptr, run.game().world().getCurrentTrajectory());
    EXPECT_GT(run.game().world().getCurrentTrajectory()->points.size(), 3);
    EXPECT_TRUE(run.game().world().getCurrentTrajectory()->hasPuff);
    score = run.number("demo.score");
    EXPECT_GE(score, 500);
    // The high score follows the score while it rises.
    EXPECT_EQ(score, run.number("highscores.level1"));

    // The flight ends and the next quib is readied.
    ASSERT_TRUE(run.framesUntil("demo.state == 'ready'", 600));
    EXPECT_NE(nullptr, run.game().world().findObject("quib2"));
    score = run.number("demo.score");
    run.stop();
  }
  // Saved at shutdown, enciphered with the save-file key.
  const std::string saved = vxtest::GameFixture::readUserFile(user + "/highscores.lua");
  ASSERT_NE("<missing>", saved);
  ASSERT_NE("<undecipherable>", saved);
  EXPECT_NE(std::string::npos, saved.find("level1")) << saved;

  DemoRun second(user);
  EXPECT_EQ("", second.startOutput());
  EXPECT_EQ(score, second.number("highscores.level1"));
  // The game shows it as the level's best from the start.
  EXPECT_EQ(score, second.number("demo.best"));
  EXPECT_EQ(0, second.number("demo.score"));
  second.frames(10);
  EXPECT_EQ(score, second.number("demo.best"));
}

// A high-score file that does not parse is set aside by the engine, and the game tells
// the player so on screen for a while: one line of text at the foot of the screen.
TEST(DemoGame, TheGameShowsThatASaveCouldNotBeRead) {
  vxtest::TempFolder folder;
  const std::string user = folder / "user";
  vxtest::makeDirectory(user);
  const std::string stored = vxtest::GameFixture::encipher("best = 1150\nlevel1 = = 3\n", true);
  vxtest::writeFile(user + "/highscores.lua", stored);
  DemoRun run(user);
  EXPECT_EQ("", run.startOutput());
  ASSERT_EQ(1, run.number("#notices"));
  const std::string notice = "highscores.lua could not be read (kept as highscores.lua.bak)";
  EXPECT_EQ(notice, run.text("notices[1].text"));
  EXPECT_EQ(0, run.number("demo.best"));
  EXPECT_EQ(stored, vxtest::readFile(user + "/highscores.lua.bak"));

  // Past the level's banner the notice is drawn with the game's font, one quad per
  // character, in the lowest tenth of the screen, until its time is up.
  const auto* font =
      dynamic_cast<game::BitmapFont*>(run.app().getLuaResources()->getResources()->getFont());
  ASSERT_NE(nullptr, font);
  const gr::Image* glyphs = font->getSheet()->getImage();
  const auto atTheFoot = [glyphs](const std::vector<vxtest::Drawing2D>& drawings) {
    size_t count = 0;
    for (const vxtest::Drawing2D& drawing : drawings) {
      bool inside = drawing.image == glyphs && !drawing.positions.empty();
      for (const math::float3& corner : drawing.positions) {
        inside = inside && corner.x >= -1 && corner.x <= 1 && corner.y >= -1 && corner.y <= -0.8f;
      }
      count += inside ? 1 : 0;
    }
    return count;
  };
  run.frames(120);
  EXPECT_EQ(notice.size(), atTheFoot(run.drawingsOfAFrame()));
  EXPECT_EQ(1, run.number("#notices"));
  run.run("notices[1].timeLeft = 0.001");
  run.frames(1);
  EXPECT_EQ(0, run.number("#notices"));
  EXPECT_EQ(0u, atTheFoot(run.drawingsOfAFrame()));
}

// A high-score file the engine can neither read nor copy is never replaced: the player
// is told at the start, and again when clearing a level cannot save the score; the game
// goes on, and the file is still there after the saves at exit.
TEST(DemoGame, AHighScoreFileThatIsNotReplacedDoesNotStopTheGame) {
  vxtest::TempFolder folder;
  const std::string user = folder / "user";
  vxtest::makeDirectory(user);
  vxtest::makeDirectory(user + "/highscores.lua");
  vxtest::writeFile(user + "/highscores.lua/kept", "kept");
  DemoRun run(user);
  EXPECT_EQ("", run.startOutput());
  ASSERT_EQ(1, run.number("#notices"));
  EXPECT_EQ("highscores.lua could not be read (not replaced: it cannot be copied)",
            run.text("notices[1].text"));
  run.frames(60);
  destroyEveryTarget(run);
  launchAtTheNearBlocks(run);
  ASSERT_TRUE(run.framesUntil("demo.state == 'cleared'", 120));
  ASSERT_EQ(2, run.number("#notices"));
  EXPECT_EQ("The high scores could not be saved", run.text("notices[2].text"));
  ASSERT_TRUE(run.framesUntil("demo.level == 2", 300));
  EXPECT_EQ(2500, run.number("highscores.level1"));
  const std::string failure = run.end();
  EXPECT_NE(std::string::npos, failure.find("Saving highscores.lua failed")) << failure;
  EXPECT_EQ("kept", vxtest::readFile(user + "/highscores.lua/kept"));
}

TEST(DemoGame, ClearingALevelStartsTheNextOne) {
  vxtest::TempFolder folder;
  DemoRun run(folder.path());
  run.frames(60);
  destroyEveryTarget(run);
  EXPECT_EQ(5, run.number("demo.destroyed"));
  EXPECT_EQ(2500, run.number("demo.score"));
  launchAtTheNearBlocks(run);
  ASSERT_TRUE(run.framesUntil("demo.state == 'cleared'", 120));
  ASSERT_TRUE(run.framesUntil("demo.level == 2", 300));
  EXPECT_EQ("ready", run.text("demo.state"));
  EXPECT_EQ(13, run.number("demo.targets"));
  EXPECT_NE(nullptr, run.game().world().findObject("smallPlanetField"));
  // Level 2 starts afresh, and its blocks come to rest on the two planets unbroken.
  EXPECT_EQ(0, run.number("demo.score"));
  EXPECT_EQ(3, run.number("demo.shotsLeft"));
  run.frames(240);
  EXPECT_EQ(0, run.number("demo.destroyed"));
  EXPECT_EQ(0, run.number("demo.score"));
  EXPECT_EQ("false", run.text("hasMovingObjects"));
  EXPECT_EQ(2500, run.number("highscores.level1"));
}

TEST(DemoGame, AShortDragLaunchesNothing) {
  vxtest::TempFolder folder;
  DemoRun run(folder.path());
  const int startX = int(run.number("loadedObjects.quibStart.x"));
  const int startY = int(run.number("loadedObjects.quibStart.y"));
  struct Row {
    int drag;
    const char* state;
    float shotsLeft;
  };
  // The drag counts from 10 pixels on.
  const Row rows[] = {{9, "ready", 3}, {10, "flying", 2}};
  for (const Row& row : rows) {
    run.mouseTo(startX, startY);
    run.press();
    run.frames(1);
    run.mouseTo(startX - row.drag, startY);
    run.frames(1);
    run.release();
    run.frames(1);
    EXPECT_EQ(row.state, run.text("demo.state")) << row.drag;
    EXPECT_EQ(row.shotsLeft, run.number("demo.shotsLeft")) << row.drag;
  }
}

}  // namespace
