/*
 * Runs external command-line tools to make and decode the sound files the audio tests compare
 * against. runTool is the single point of execution: it starts a program by name through
 * posix_spawnp with an argument vector, can send the program's standard output to a file, waits
 * for it, and records a gtest failure if it cannot start or does not exit with status 0. makeWav
 * and makeMp3 build sox and lame command lines on top of it. soxRawSamples and mpg123Samples write
 * a raw file next to their input and read it back as a string. readAll pulls every byte a clip
 * delivers at one cursor.
 */
#include "AudioFixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "support/TempFolder.h"

// Passed to posix_spawnp so the tool inherits this process's environment, including the PATH that
// posix_spawnp searches for the program name.
extern char** environ;

namespace audiotest {

bool runTool(const std::vector<std::string>& argv, const std::string& stdoutFile) {
  std::vector<char*> args;
  for (const std::string& a : argv) {
    // posix_spawnp takes a non-const char* array, so the const qualifier is cast away; the
    // pointers stay valid while argv lives, which covers the whole call.
    args.push_back(const_cast<char*>(a.c_str()));
  }
  // The argument vector must end with a null pointer.
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!stdoutFile.empty()) {
    // Opens the file as descriptor 1 in the child only, truncating any earlier content, so the
    // tool's output goes to the file while the test's own output stays on the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  pid_t pid = 0;
  // posix_spawnp returns an error number instead of setting errno; any nonzero value means no
  // child was started and there is nothing to wait for.
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return false;
  }
  int status = 0;
  // Blocks until the child ends; a child killed by a signal fails WIFEXITED and counts as a
  // failure.
  waitpid(pid, &status, 0);
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) {
    ADD_FAILURE() << argv[0] << " failed";
  }
  return ok;
}

void makeWav(const std::string& path, int rate, int channels, int bits, double seconds) {
  // -D turns off dithering so repeated runs give the same samples, and -n takes no input file
  // because synth generates the sound; 8-bit samples are unsigned, as WAV stores them.
  std::vector<std::string> argv = {"sox",
                                   "-D",
                                   "-n",
                                   "-r",
                                   std::to_string(rate),
                                   "-c",
                                   std::to_string(channels),
                                   "-b",
                                   std::to_string(bits),
                                   "-e",
                                   bits == 8 ? "unsigned-integer" : "signed-integer",
                                   path,
                                   "synth",
                                   std::to_string(seconds),
                                   "sine",
                                   "440"};
  // The second channel gets a sine of another frequency, so the two channels of a stereo file
  // differ and a channel swap would change the bytes.
  if (channels == 2) {
    argv.insert(argv.end(), {"sine", "660"});
  }
  // Scales the generated sines to 0.7 of full amplitude.
  argv.insert(argv.end(), {"vol", "0.7"});
  // The result is dropped; runTool has already reported any failure to the test.
  runTool(argv);
}

std::string soxRawSamples(const std::string& wavPath) {
  const std::string raw = wavPath + ".raw";
  // Writing with type raw drops the WAV header and leaves only the sample bytes.
  runTool({"sox", "-D", wavPath, "-t", "raw", raw});
  return vxtest::readFile(raw);
}

void makeMp3(const std::string& wavPath, const std::string& mp3Path,
             const std::vector<std::string>& lameOptions) {
  std::vector<std::string> argv = {"lame", "--quiet"};
  argv.insert(argv.end(), lameOptions.begin(), lameOptions.end());
  argv.insert(argv.end(), {wavPath, mp3Path});
  runTool(argv);
}

std::string mpg123Samples(const std::string& mp3Path) {
  const std::string raw = mp3Path + ".raw";
  // With -s mpg123 writes decoded samples to standard output, which runTool redirects into the raw
  // file; -q keeps its messages quiet.
  runTool({"mpg123", "-q", "-s", mp3Path}, raw);
  return vxtest::readFile(raw);
}

std::string readAll(audio::AudioClip& clip, audio::AudioClipCursor& cursor, int step) {
  std::string all;
  std::vector<char> buffer(size_t(step), 0);
  for (;;) {
    const int got = clip.getData(buffer.data(), step, &cursor);
    // A count of zero or less ends the loop, so a negative return also stops reading rather than
    // being appended.
    if (got <= 0) {
      return all;
    }
    all.append(buffer.data(), size_t(got));
  }
}

}  // namespace audiotest
