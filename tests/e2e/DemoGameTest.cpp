// The demo game in the repository's data/ folder, played whole by the game application:
// a real Lua state and game object, real Box2D, OpenAL Soft's null output and the
// recording graphics context, driven frame by frame with a fixed time step and a scripted
// mouse drag. The per-user folder is a temporary one, so a second run can read back what
// the first one saved.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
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
    ::testing::internal::CaptureStderr();
    m_app = static_cast<GameApp*>(framework::init(&m_os, m_context.ptr()));
    m_startErrors = ::testing::internal::GetCapturedStderr();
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
  // What the start wrote to the terminal's error stream.
  const std::string& startErrors() const { return m_startErrors; }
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
  std::string m_startErrors;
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

// The lines of a text.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The seconds a notice stays on screen.
const float kNoticeSeconds = 8;
// The notices' scale of the game's font, and their left margin in pixels.
const float kNoticeScale = 0.75f;
const float kNoticeMargin = 12;

// The game's font, which measures and draws every text it shows.
const game::BitmapFont& fontOf(DemoRun& run) {
  const auto* font =
      dynamic_cast<game::BitmapFont*>(run.app().getLuaResources()->getResources()->getFont());
  EXPECT_NE(nullptr, font);
  return *font;
}

// The drawings of the font's glyphs in the lower half of the screen, where only the
// notices are written: one quad per character.
std::vector<vxtest::Drawing2D> noticeGlyphs(DemoRun& run,
                                            const std::vector<vxtest::Drawing2D>& drawings) {
  const gr::Image* glyphs = fontOf(run).getSheet()->getImage();
  std::vector<vxtest::Drawing2D> found;
  for (const vxtest::Drawing2D& drawing : drawings) {
    bool low = drawing.image == glyphs && !drawing.positions.empty();
    for (const math::float3& corner : drawing.positions) {
      low = low && corner.y < 0;
    }
    if (low) {
      found.push_back(drawing);
    }
  }
  return found;
}

// Root writes into a folder whatever its mode says, through CAP_DAC_OVERRIDE: while this
// lives, the calling thread does without that capability (capabilities are per thread;
// threads it starts meanwhile inherit the lack), so that a folder's mode stops it as it
// stops a player. Reading anything still works through CAP_DAC_READ_SEARCH. Without the
// capability, or when not wanted, it changes nothing.
class WithoutWritingOverride {
 public:
  explicit WithoutWritingOverride(bool wanted) {
    if (!wanted) {
      return;
    }
    m_header.version = _LINUX_CAPABILITY_VERSION_3;
    m_header.pid = 0;
    if (syscall(SYS_capget, &m_header, m_held) != 0 ||
        !(m_held[0].effective & (1u << CAP_DAC_OVERRIDE))) {
      return;
    }
    __user_cap_data_struct fewer[2] = {m_held[0], m_held[1]};
    fewer[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    m_dropped = syscall(SYS_capset, &m_header, fewer) == 0;
    EXPECT_TRUE(m_dropped) << "cannot do without CAP_DAC_OVERRIDE, errno " << errno;
  }
  ~WithoutWritingOverride() {
    if (m_dropped) {
      EXPECT_EQ(0, syscall(SYS_capset, &m_header, m_held));
    }
  }
  WithoutWritingOverride(const WithoutWritingOverride&) = delete;
  WithoutWritingOverride& operator=(const WithoutWritingOverride&) = delete;

 private:
  __user_cap_header_struct m_header{};
  __user_cap_data_struct m_held[2]{};
  bool m_dropped = false;
};

// True when a new file cannot be made in the folder: refused for want of rights.
bool refusesNewFiles(const std::string& folder) {
  const std::string probe = folder + "/probe";
  FILE* file = std::fopen(probe.c_str(), "wx");
  if (!file) {
    return errno == EACCES;
  }
  std::fclose(file);
  unlink(probe.c_str());
  return false;
}

// A save that is not read whole is set aside by the engine, which says what became of it
// in a message that the game writes to the terminal whole (a full path, an errno); the
// player is told the same in a line of the game's own words, wrapped so that no notice is
// wider than the smallest window the game allows, 800x600.
TEST(DemoGame, ThePlayerIsToldWhatBecameOfASaveThatCouldNotBeRead) {
  const std::string broken = vxtest::GameFixture::encipher("best = 1150\nlevel1 = = 3\n", true);
  const std::string brokenSettings = vxtest::GameFixture::encipher("volume = = 1\n", true);
  enum Setup { BROKEN, UNREADABLE, READ_ONLY_FOLDER, COPY_NAMES_TAKEN, BOTH_BROKEN };
  struct Row {
    const char* what;
    Setup setup;
    // The engine's messages as the terminal shows them ("<user>" is the save folder).
    std::vector<std::string> messages;
    // The player's lines.
    std::vector<std::string> notices;
    // Whether the saves at exit succeed: a save that was not replaced is never written.
    bool savedAtExit;
  };
  const Row rows[] = {
      {"a broken high-score file",
       BROKEN,
       {"File Unreadable:highscores.lua (kept as highscores.lua.bak)"},
       {"The high scores could not be read and were reset. The old file is kept as "
        "highscores.lua.bak in the save folder."},
       true},
      {"a high-score file that cannot be read",
       UNREADABLE,
       {"File Unreadable:highscores.lua (not replaced: it cannot be copied)"},
       {"The high scores could not be read and were reset. The old file cannot be copied, so "
        "it is left as it was and new scores are not saved."},
       false},
      {"a read-only save folder with a broken high-score file",
       READ_ONLY_FOLDER,
       {"File Unreadable:highscores.lua (not replaced: its copy failed: Failed to open "
        "<user>/highscores.lua.bak for writing, with errno 13)"},
       {"The high scores could not be read and were reset. The save folder cannot be "
        "written, so the old file is left as it was and new scores are not saved."},
       false},
      {"a broken high-score file whose every copy name is taken",
       COPY_NAMES_TAKEN,
       {"File Unreadable:highscores.lua (not replaced: every copy name from highscores.lua.bak "
        "to highscores.lua.99.bak is taken)"},
       {"The high scores could not be read and were reset. The save folder holds too many old "
        "copies, so the old file is left as it was and new scores are not saved."},
       false},
      {"a broken high-score file and a broken settings file",
       BOTH_BROKEN,
       {"File Unreadable:highscores.lua (kept as highscores.lua.bak)",
        "File Unreadable:settings.lua (kept as settings.lua.bak)"},
       {"The high scores could not be read and were reset. The old file is kept as "
        "highscores.lua.bak in the save folder.",
        "The settings could not be read and were reset. The old file is kept as settings.lua.bak "
        "in the save folder."},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    vxtest::TempFolder folder;
    const std::string user = folder / "user";
    vxtest::makeDirectory(user);
    const std::string highscores = user + "/highscores.lua";
    if (row.setup == UNREADABLE) {
      vxtest::makeDirectory(highscores);
      vxtest::writeFile(highscores + "/kept", "kept");
    } else {
      vxtest::writeFile(highscores, broken);
    }
    if (row.setup == COPY_NAMES_TAKEN) {
      vxtest::writeFile(user + "/highscores.lua.bak", "other");
      for (int number = 1; number <= 99; ++number) {
        vxtest::writeFile(user + "/highscores.lua." + std::to_string(number) + ".bak", "other");
      }
    }
    if (row.setup == BOTH_BROKEN) {
      vxtest::writeFile(user + "/settings.lua", brokenSettings);
    }
    const bool readOnly = row.setup == READ_ONLY_FOLDER;
    // The folder's mode is put back even when a check ends the test, so that it can go.
    struct ModeBack {
      std::string folder;
      ~ModeBack() {
        if (!folder.empty()) {
          chmod(folder.c_str(), 0755);
        }
      }
    } modeBack;
    if (readOnly) {
      ASSERT_EQ(0, chmod(user.c_str(), 0555));
      modeBack.folder = user;
    }
    {
      WithoutWritingOverride asAPlayer(readOnly);
      if (readOnly) {
        ASSERT_TRUE(refusesNewFiles(user)) << "the save folder must not take new files";
      }
      DemoRun run(user);
      EXPECT_EQ("", run.startOutput());
      // The terminal has each of the engine's messages whole, on a line of its own.
      const std::vector<std::string> printed = linesOf(run.startErrors());
      std::vector<std::string> messages;
      for (std::string message : row.messages) {
        const size_t at = message.find("<user>");
        if (at != std::string::npos) {
          message.replace(at, 6, user);
        }
        messages.push_back(message);
      }
      EXPECT_EQ(messages, printed);

      ASSERT_EQ(row.notices.size(), size_t(run.number("#notices")));
      for (size_t i = 0; i < row.notices.size(); ++i) {
        EXPECT_EQ(row.notices[i], run.text("notices[" + std::to_string(i + 1) + "].text"));
      }
      EXPECT_EQ(0, run.number("demo.best"));

      // As drawn at 800x600: each notice in lines that, measured with the game's font at the
      // notices' scale, fit the window after the margin, and that hold the whole text.
      const std::vector<vxtest::Drawing2D> glyphs = noticeGlyphs(run, run.drawingsOfAFrame());
      size_t characters = 0;
      for (size_t i = 0; i < row.notices.size(); ++i) {
        const std::string notice = "notices[" + std::to_string(i + 1) + "]";
        const int count = int(run.number("#" + notice + ".lines"));
        ASSERT_GE(count, 1);
        const auto drawnWidth = [&run](const std::string& line) {
          return kNoticeMargin +
                 float(fontOf(run).getStringWidth(line.c_str(), 0, 0x7FFFFFFF)) * kNoticeScale;
        };
        std::vector<std::string> lines;
        for (int j = 1; j <= count; ++j) {
          lines.push_back(run.text(notice + ".lines[" + std::to_string(j) + "]"));
        }
        std::string joined;
        for (size_t j = 0; j < lines.size(); ++j) {
          EXPECT_LE(drawnWidth(lines[j]), 800) << lines[j];
          // A line is broken only where the next word would not fit.
          if (j + 1 < lines.size()) {
            const std::string next = lines[j + 1].substr(0, lines[j + 1].find(' '));
            EXPECT_GT(drawnWidth(lines[j] + " " + next), 800 - kNoticeMargin) << lines[j];
          }
          joined += (j > 0 ? " " : "") + lines[j];
          characters += lines[j].size();
        }
        EXPECT_EQ(row.notices[i], joined);
      }
      // Every glyph drawn lies in the window (normalised device coordinates -1 to 1).
      EXPECT_EQ(characters, glyphs.size());
      for (const vxtest::Drawing2D& glyph : glyphs) {
        for (const math::float3& corner : glyph.positions) {
          EXPECT_GE(corner.x, -1);
          EXPECT_LE(corner.x, 1);
          EXPECT_GE(corner.y, -1);
        }
      }

      const std::string failure = run.end();
      EXPECT_EQ(row.savedAtExit, failure.empty()) << failure;
    }
    // Nothing that was there is lost: the file, or its copy.
    if (row.setup == UNREADABLE) {
      EXPECT_EQ("kept", vxtest::readFile(highscores + "/kept"));
    } else if (row.savedAtExit) {
      EXPECT_EQ(broken, vxtest::readFile(user + "/highscores.lua.bak"));
    } else {
      EXPECT_EQ(broken, vxtest::readFile(highscores));
    }
    if (row.setup == BOTH_BROKEN) {
      EXPECT_EQ(brokenSettings, vxtest::readFile(user + "/settings.lua.bak"));
    }
  }
}

// A notice stays for its eight seconds of play and not much longer: the player may read
// it, and it does not cover the foot of the screen for the rest of the game.
TEST(DemoGame, TheGameShowsThatASaveCouldNotBeRead) {
  vxtest::TempFolder folder;
  const std::string user = folder / "user";
  vxtest::makeDirectory(user);
  const std::string stored = vxtest::GameFixture::encipher("best = 1150\nlevel1 = = 3\n", true);
  vxtest::writeFile(user + "/highscores.lua", stored);
  DemoRun run(user);
  ASSERT_EQ(1, run.number("#notices"));
  EXPECT_EQ(stored, vxtest::readFile(user + "/highscores.lua.bak"));
  const std::string notice = run.text("notices[1].text");

  // The notice is shown from the start, past the level's banner, to a tenth of a second
  // before its time is up, each of its characters drawn.
  const int frames = int(kNoticeSeconds / kStep);
  run.frames(frames - 7);
  ASSERT_EQ(1, run.number("#notices"));
  EXPECT_EQ(notice, run.text("notices[1].text"));
  const size_t drawn = noticeGlyphs(run, run.drawingsOfAFrame()).size();
  size_t characters = 0;
  for (int j = 1; j <= int(run.number("#notices[1].lines")); ++j) {
    characters += run.text("notices[1].lines[" + std::to_string(j) + "]").size();
  }
  EXPECT_GT(characters, notice.size() - 5);
  EXPECT_EQ(characters, drawn);
  // A tenth of a second after it, it is gone.
  run.frames(12);
  EXPECT_EQ(0, run.number("#notices"));
  EXPECT_EQ(0u, noticeGlyphs(run, run.drawingsOfAFrame()).size());
}

// A high-score file the engine can neither read nor copy is never replaced: the player
// is told at the start, and again when clearing a level cannot save the score, which the
// terminal gets whole; the game goes on, and the file is still there after the saves at
// exit.
TEST(DemoGame, AHighScoreFileThatIsNotReplacedDoesNotStopTheGame) {
  vxtest::TempFolder folder;
  const std::string user = folder / "user";
  vxtest::makeDirectory(user);
  vxtest::makeDirectory(user + "/highscores.lua");
  vxtest::writeFile(user + "/highscores.lua/kept", "kept");
  DemoRun run(user);
  EXPECT_EQ("", run.startOutput());
  ASSERT_EQ(1, run.number("#notices"));
  run.frames(60);
  // The last target breaks while the quib flies.
  launchAtTheNearBlocks(run);
  ::testing::internal::CaptureStderr();
  destroyEveryTarget(run);
  const bool cleared = run.framesUntil("demo.state == 'cleared'", 120);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(cleared);
  ASSERT_EQ(2, run.number("#notices"));
  EXPECT_EQ("The high scores could not be saved", run.text("notices[2].text"));
  const std::vector<std::string> lines = linesOf(printed);
  ASSERT_EQ(1u, lines.size()) << printed;
  EXPECT_EQ(0u, lines[0].find("Saving highscores.lua failed")) << lines[0];
  ASSERT_TRUE(run.framesUntil("demo.level == 2", 300));
  EXPECT_EQ(2500, run.number("highscores.level1"));
  const std::string failure = run.end();
  EXPECT_NE(std::string::npos, failure.find("Saving highscores.lua failed")) << failure;
  EXPECT_EQ("kept", vxtest::readFile(user + "/highscores.lua/kept"));
}

// The last target broken while the quib waits clears the level at once: no quib is
// wasted on an empty level.
TEST(DemoGame, ClearingALevelStartsTheNextOne) {
  vxtest::TempFolder folder;
  DemoRun run(folder.path());
  run.frames(60);
  destroyEveryTarget(run);
  EXPECT_EQ(5, run.number("demo.destroyed"));
  EXPECT_EQ(2500, run.number("demo.score"));
  ASSERT_TRUE(run.framesUntil("demo.state == 'cleared'", 2));
  EXPECT_EQ(3, run.number("demo.shotsLeft"));
  EXPECT_EQ(0, run.number("demo.launched"));
  EXPECT_EQ(nullptr, run.game().world().findObject("quib1"));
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

// A target pushed past the level's limits (which the engine reports as frozen) leaves
// the world and counts as destroyed: with the last one gone the level is cleared, whether
// the quib waits or flies.
TEST(DemoGame, ALevelWhoseLastTargetLeftItIsCleared) {
  struct Row {
    const char* side;
    const char* target;
    float vx, vy;
    bool flying;
  };
  const Row rows[] = {
      {"left", "nearGlass", -100, 0, false},
      {"bottom", "nearGlass", 0, 100, false},
      {"top", "towerGlass", 0, -100, true},
      {"right", "towerGlass", 100, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.side);
    vxtest::TempFolder folder;
    DemoRun run(folder.path());
    run.frames(60);
    const std::string target = row.target;
    run.run(
        "for name, object in _G.pairs(objects.world) do\n"
        "  if object.isTarget and name ~= '" +
        target +
        "' then\n"
        "    object.strength = 0; deadBlocks[name] = object\n"
        "  end\n"
        "end");
    run.frames(2);
    ASSERT_EQ(4, run.number("demo.destroyed"));
    if (row.flying) {
      launchAtTheNearBlocks(run);
    }
    run.run("setVelocity('" + target + "', " + std::to_string(row.vx) + ", " +
            std::to_string(row.vy) + ")");
    const bool cleared = run.framesUntil("demo.state == 'cleared'", 240);
    EXPECT_TRUE(cleared);
    if (!cleared) {
      continue;
    }
    EXPECT_EQ(nullptr, run.game().world().findObject(target.c_str()));
    EXPECT_EQ("nil", run.text("objects.world." + target));
    EXPECT_EQ(5, run.number("demo.destroyed"));
    // Scored as a destroyed target, and kept as the level's best when it was cleared.
    if (row.flying) {
      EXPECT_GE(run.number("demo.score"), 2500);
    } else {
      EXPECT_EQ(2500, run.number("demo.score"));
    }
    EXPECT_EQ(run.number("demo.score"), run.number("highscores.level1"));
    const std::string saved = vxtest::GameFixture::readUserFile(folder / "highscores.lua");
    EXPECT_NE(std::string::npos,
              saved.find("level1 = " + std::to_string(int(run.number("demo.score")))))
        << saved;
    EXPECT_EQ(row.flying ? 2 : 3, run.number("demo.shotsLeft"));
    ASSERT_TRUE(run.framesUntil("demo.level == 2", 300));
  }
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
