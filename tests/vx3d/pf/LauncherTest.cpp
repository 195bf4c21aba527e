// The URL launcher starts its opener program with the address as one argument, never
// through a shell. The opener is replaced by a script that logs its arguments, so no
// browser opens.

#include "pf/Launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"

namespace {

// The fixture points the static opener setting at a logging script before each test and resets it
// afterwards, so the setting never carries over from one test to the next.
class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() {
    // The log file exists only once the opener has run at least once.
    log = folder / "calls.log";
    // One line per call: the argument count, then each argument in brackets.
    opener = folder.write("opener.sh",
                          "#!/bin/sh\n"
                          "line=\"$#\"\n"
                          "for a in \"$@\"; do line=\"$line[$a]\"; done\n"
                          "printf '%s\\n' \"$line\" >> '" +
                              log + "'\n");
    // Without the execute bit the launcher cannot start the script, which
    // FailsWhenTheOpenerCannotRun relies on with its 0644 copy.
    chmod(opener.c_str(), 0755);
    // setOpenerProgram is static, so it affects every Launcher, including ones made before this
    // call.
    pf::Launcher::setOpenerProgram(opener.c_str());
  }
  // An empty name puts back the system opener "xdg-open", as
  // AnEmptyProgramNameRestoresTheSystemOpener checks.
  ~LauncherTest() override { pf::Launcher::setOpenerProgram(""); }

  // The logged calls once count of them have arrived (the opener runs detached).
  std::vector<std::string> calls(size_t count) {
    std::vector<std::string> lines;
    // Polls every 10 ms up to 500 times, about five seconds in all, and returns whatever lines
    // exist when count is reached or the time runs out, so an opener that never ran shows as a
    // short vector instead of a hang; with count 0 it returns after the first read.
    for (int i = 0; i < 500; ++i) {
      lines = splitLines(vxtest::readFile(log));
      if (lines.size() >= count) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }

  static std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    // A log that reads as "<missing>" yields no lines, so before the opener's first run the poll
    // counts zero calls.
    if (text == "<missing>") {
      return lines;
    }
    size_t start = 0;
    size_t end;
    // Only text ended by '\n' becomes a line, so a half-written last entry is left out:
    // "1[a]\n1[b" gives {"1[a]"}.
    while ((end = text.find('\n', start)) != std::string::npos) {
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

  vxtest::TempFolder folder;
  std::string log;
  std::string opener;
};

// The address holds spaces, ';', $(), backticks, '|', '&', '>', quotes and '*'; a shell reading it
// would run touch on the marker, while the single "1[...]" log line shows the script got the whole
// address as its only argument.
TEST_F(LauncherTest, PassesTheAddressAsOneArgumentWithoutAShell) {
  const std::string marker = folder / "touched";
  const std::string url = "http://example.com/a b;touch " + marker + " $(touch " + marker +
                          ") `touch " + marker + "` | & > '\" *";
  pf::Launcher launcher;
  EXPECT_TRUE(launcher.openURL(url.c_str()));
  EXPECT_EQ(std::vector<std::string>{"1[" + url + "]"}, calls(1));
  EXPECT_FALSE(vxtest::exists(marker));
}

TEST_F(LauncherTest, RefusesAddressesTheOpenerWouldReadAsOptions) {
  pf::Launcher launcher;
  EXPECT_FALSE(launcher.openURL(""));
  EXPECT_FALSE(launcher.openURL("-"));
  EXPECT_FALSE(launcher.openURL("--help"));
  // The last character that is not refused, and a dash later in the address.
  EXPECT_TRUE(launcher.openURL(",x-y"));
  // Only the accepted address reached the opener; the three refused ones wrote no log line.
  EXPECT_EQ(std::vector<std::string>{"1[,x-y]"}, calls(1));
}

// Four ways the start can fail: a path with no file, a file without the execute bit, a name found
// in no PATH folder, and an executable file the system cannot run; openURL must return false for
// each.
TEST_F(LauncherTest, FailsWhenTheOpenerCannotRun) {
  pf::Launcher launcher;
  pf::Launcher::setOpenerProgram((folder / "missing.sh").c_str());
  EXPECT_FALSE(launcher.openURL("http://example.com"));
  const std::string plain = folder.write("plain.sh", "#!/bin/sh\n");
  chmod(plain.c_str(), 0644);
  pf::Launcher::setOpenerProgram(plain.c_str());
  EXPECT_FALSE(launcher.openURL("http://example.com"));
  pf::Launcher::setOpenerProgram("no-such-opener-program-on-path");
  EXPECT_FALSE(launcher.openURL("http://example.com"));
  // A script that cannot be executed (no interpreter line, bad format) fails in exec.
  const std::string broken = folder.write("broken", std::string("\x7f"
                                                                "ELF broken",
                                                                11));
  chmod(broken.c_str(), 0755);
  pf::Launcher::setOpenerProgram(broken.c_str());
  EXPECT_FALSE(launcher.openURL("http://example.com"));
}

TEST_F(LauncherTest, FindsTheOpenerOnThePath) {
  const char* saved = std::getenv("PATH");
  const std::string path = saved ? saved : "";
  // PATH begins with a folder that does not exist, so the lookup has to pass over it before
  // finding opener.sh in the temp folder.
  setenv("PATH", ("/no/such/folder:" + folder.path()).c_str(), 1);
  pf::Launcher::setOpenerProgram("opener.sh");
  pf::Launcher launcher;
  const bool opened = launcher.openURL("http://example.com/path");
  // PATH is restored as soon as openURL returns, before the expectations, so the rest of the
  // process sees the original value.
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(opened);
  EXPECT_EQ(std::vector<std::string>{"1[http://example.com/path]"}, calls(1));
}

TEST_F(LauncherTest, AnEmptyProgramNameRestoresTheSystemOpener) {
  pf::Launcher::setOpenerProgram("");
  EXPECT_EQ("xdg-open", std::string(pf::Launcher::getOpenerProgram().c_str()));
  pf::Launcher::setOpenerProgram("mine");
  EXPECT_EQ("mine", std::string(pf::Launcher::getOpenerProgram().c_str()));
}

// recordSpawn captures nothing, so it records here; each entry is the program followed by every
// argv string.
std::vector<std::vector<std::string>> g_spawned;

bool recordSpawn(const char* program, char* const argv[]) {
  std::vector<std::string> arguments{program};
  for (int i = 0; argv[i]; ++i) {
    arguments.push_back(argv[i]);
  }
  g_spawned.push_back(arguments);
  return true;
}

TEST_F(LauncherTest, StartsTheOpenerWithAnArgumentVector) {
  // The empty name selects xdg-open, so the recorded vectors have a known program name.
  pf::Launcher::setOpenerProgram("");
  pf::Launcher::setSpawn(recordSpawn);
  g_spawned.clear();
  const std::string urls[] = {
      "http://example.com/a b",
      "http://example.com/?q='\";$(rm -rf ~)`id`&x=1 | cat",
      "mailto:a@b.c?subject=hi there;$HOME",
  };
  pf::Launcher launcher;
  for (const std::string& url : urls) {
    EXPECT_TRUE(launcher.openURL(url.c_str()));
    // argumentVector builds the same vector without spawning: the program name, then the address
    // unchanged as a single entry.
    const lang::Array<lang::String> vector = pf::Launcher::argumentVector(url.c_str());
    ASSERT_EQ(2, vector.size());
    EXPECT_EQ(std::string("xdg-open"), vector[0].c_str());
    EXPECT_EQ(url, vector[1].c_str());
  }
  // Program, then argv[0] and the address as one argument each, nothing else.
  ASSERT_EQ(3u, g_spawned.size());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((std::vector<std::string>{"xdg-open", "xdg-open", urls[i]}), g_spawned[i]);
  }
  // Refused addresses never reach the spawn.
  EXPECT_FALSE(launcher.openURL("-x"));
  EXPECT_EQ(3u, g_spawned.size());
  pf::Launcher::setSpawn(nullptr);
}

// calls(0) returns after one read, so an empty result shows that none of these four calls started
// the opener.
TEST_F(LauncherTest, OpensNoFilesProgramsOrMessages) {
  lang::Ptr<pf::Launcher> launcher = new pf::Launcher();
  EXPECT_FALSE(launcher->open("/tmp/file.txt"));
  EXPECT_FALSE(launcher->openProgram("game"));
  EXPECT_FALSE(launcher->canOpenProgram("game"));
  EXPECT_FALSE(launcher->openSMS("123", "hello", "", ""));
  EXPECT_EQ(std::vector<std::string>{}, calls(0));
}

}  // namespace
