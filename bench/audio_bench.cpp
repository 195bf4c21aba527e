// MP3 decoding of a 3-minute stereo file into memory, through audio::AudioReader in the
// 4096-byte steps the resource manager uses, against the mpg123 command-line tool
// decoding the same file with the same library (its samples go to /dev/null). Both are
// timed by the wall clock, since the tool's time is spent in another process.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/AudioReader.h"
#include "io/FileInputStream.h"

extern char** environ;

namespace {

bool run(std::vector<std::string> argv, const char* stdoutFile) {
  std::vector<char*> args;
  for (std::string& a : argv) {
    args.push_back(&a[0]);
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// The music, made once by sox (a chord that changes with a little noise, so the encoder
// has work) and lame at 192 kbit/s, in a temporary folder removed at exit.
struct Music {
  std::string folder;
  std::string mp3;

  Music() {
    char pattern[] = "/tmp/vx-audio-bench-XXXXXX";
    folder = mkdtemp(pattern);
    const std::string wav = folder + "/music.wav";
    mp3 = folder + "/music.mp3";
    if (!run({"sox",     "-n",    "-r",        "44100", "-c",   "2",       "-b",
              "16",      wav,     "synth",     "180",   "sine", "220-880", "sine",
              "330-660", "synth", "pinknoise", "amod",  "0.1",  "vol",     "0.5"},
             "/dev/null") ||
        !run({"lame", "--quiet", "-b", "192", wav, mp3}, "/dev/null")) {
      std::fprintf(stderr, "cannot make the test music with sox and lame\n");
      std::exit(1);
    }
    std::remove(wav.c_str());
  }

  ~Music() {
    std::remove(mp3.c_str());
    rmdir(folder.c_str());
  }
};

const Music& music() {
  static Music made;
  return made;
}

void BM_AudioReaderDecodesMp3IntoMemory(benchmark::State& state) {
  const std::string& path = music().mp3;
  std::vector<char> pcm;
  for (auto _ : state) {
    io::FileInputStream stream(path.c_str());
    audio::AudioReader reader(&stream, io::FILEFORMAT_MP3);
    pcm.clear();
    char step[4096];
    int position = 0;
    for (;;) {
      const int got = reader.readData(step, position, sizeof(step));
      if (got <= 0) {
        break;
      }
      pcm.insert(pcm.end(), step, step + got);
      position += got;
    }
    benchmark::DoNotOptimize(pcm.data());
  }
  state.counters["pcm_bytes"] = double(pcm.size());
}
BENCHMARK(BM_AudioReaderDecodesMp3IntoMemory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

void BM_Mpg123ToolDecodesMp3(benchmark::State& state) {
  const std::string& path = music().mp3;
  for (auto _ : state) {
    if (!run({"mpg123", "-q", "-s", path}, "/dev/null")) {
      state.SkipWithError("mpg123 failed");
      break;
    }
  }
}
BENCHMARK(BM_Mpg123ToolDecodesMp3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
