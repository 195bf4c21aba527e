// Mixer throughput: 8, 32 and 128 WAV clips streamed from their files and mixed into
// 16-bit stereo by audio::AudioMixer, against `sox -m` mixing the same files to its null
// output. Both count CPU seconds (this thread's, and the sox process's user + system
// time), and report seconds of output per CPU second.
//
// The feeder: an audio::AudioOutput on OpenAL Soft's null driver playing 0 and 8 looping
// clips, with the process held to 2 cores; reports the feeder thread's CPU seconds per
// second of playback, and the whole process's, which adds OpenAL Soft's own mixing thread
// (the peer: what the output costs without our feeder).

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioMixer.h"
#include "audio/AudioOutput.h"
#include "audio/AudioWriter.h"

extern char** environ;

namespace {

const int RATE = 44100;
const double CLIP_SECONDS = 3.0;
const int BUFFER_BYTES = 8192;

audio::AudioConfiguration stereo16() {
  audio::AudioConfiguration c;
  c.channels = 2;
  c.bitsPerSample = 16;
  c.sampleRate = RATE;
  return c;
}

// A folder of 128 WAV files, each CLIP_SECONDS of a different tone in 16-bit stereo,
// made once and removed at exit.
class Fixtures {
 public:
  static const Fixtures& get() {
    static Fixtures fixtures;
    return fixtures;
  }

  std::vector<std::string> files;

 private:
  Fixtures() {
    char pattern[] = "/tmp/vx-mixer-bench-XXXXXX";
    folder = mkdtemp(pattern);
    const int frames = int(CLIP_SECONDS * RATE);
    std::vector<int16_t> samples(size_t(frames) * 2);
    for (int clip = 0; clip < 128; ++clip) {
      const double step = 2.0 * M_PI * (110.0 + 7.0 * clip) / RATE;
      for (int i = 0; i < frames; ++i) {
        const int16_t value = int16_t(std::lround(20000.0 * std::sin(step * i)));
        samples[2 * size_t(i)] = value;
        samples[2 * size_t(i) + 1] = int16_t(-value);
      }
      files.push_back(folder + "/tone" + std::to_string(clip) + ".wav");
      audio::AudioWriter::write(files.back().c_str(), stereo16(), samples.data(),
                                int(samples.size() * 2));
    }
  }

  ~Fixtures() {
    for (const std::string& file : files) {
      std::remove(file.c_str());
    }
    rmdir(folder.c_str());
  }

  std::string folder;
};

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Streams every clip from its file at volume 1/n, as sox -m scales its inputs.
void BM_AudioMixer(benchmark::State& state) {
  const int n = int(state.range(0));
  const Fixtures& fixtures = Fixtures::get();
  std::vector<char> out(BUFFER_BYTES);
  double outputSeconds = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    const double began = threadCpuSeconds();
    std::vector<lang::Ptr<audio::AudioClip>> clips;
    audio::AudioMixer mixer;
    mixer.start();
    for (int i = 0; i < n; ++i) {
      clips.push_back(new audio::AudioClip(nullptr, fixtures.files[size_t(i)].c_str()));
      mixer.playClip(clips.back(), 1.0f / float(n), false, 0);
    }
    int buffers = 0;
    while (mixer.getPlayingClipCount(0) > 0) {
      mixer.mixUnlimited16(stereo16(), out.data(), BUFFER_BYTES);
      ++buffers;
    }
    benchmark::DoNotOptimize(out.data());
    const double spent = threadCpuSeconds() - began;
    state.SetIterationTime(spent);
    cpuSeconds += spent;
    outputSeconds += double(buffers) * BUFFER_BYTES / (4.0 * RATE);
  }
  state.counters["out_s_per_cpu_s"] = outputSeconds / cpuSeconds;
}

// sox -m of the same files to its null output; the child's CPU time from wait4.
void BM_SoxMix(benchmark::State& state) {
  const int n = int(state.range(0));
  const Fixtures& fixtures = Fixtures::get();
  std::vector<std::string> argv = {"sox", "-m"};
  for (int i = 0; i < n; ++i) {
    argv.push_back(fixtures.files[size_t(i)]);
  }
  argv.push_back("-n");
  std::vector<char*> args;
  for (std::string& a : argv) {
    args.push_back(&a[0]);
  }
  args.push_back(nullptr);
  double cpuSeconds = 0;
  for (auto _ : state) {
    pid_t child = 0;
    if (posix_spawnp(&child, "sox", nullptr, nullptr, args.data(), environ) != 0) {
      state.SkipWithError("sox could not be started");
      return;
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("sox failed");
      return;
    }
    const double spent = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6 +
                         double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6;
    state.SetIterationTime(spent);
    cpuSeconds += spent;
  }
  state.counters["out_s_per_cpu_s"] = CLIP_SECONDS * double(state.iterations()) / cpuSeconds;
}

std::set<std::string> threadIds() {
  std::set<std::string> ids;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks)) {
      if (entry->d_name[0] != '.') {
        ids.insert(entry->d_name);
      }
    }
    closedir(tasks);
  }
  return ids;
}

// User + system CPU seconds of one thread of this process, from /proc.
double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double taskCpuSeconds(const std::string& id) {
  std::ifstream stat("/proc/self/task/" + id + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) {
    return 0;
  }
  // Fields after the name: state is field 3, utime 14 and stime 15.
  std::vector<std::string> fields;
  size_t at = close + 2;
  while (at < text.size() && fields.size() < 13) {
    const size_t space = text.find(' ', at);
    fields.push_back(text.substr(at, space - at));
    at = space == std::string::npos ? text.size() : space + 1;
  }
  if (fields.size() < 13) {
    return 0;
  }
  return double(std::stoll(fields[11]) + std::stoll(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

void BM_FeederCpuOnTwoCores(benchmark::State& state) {
  // The null driver consumes the output at playback speed without a sound card.
  setenv("ALSOFT_DRIVERS", "null", 1);
  cpu_set_t cores;
  CPU_ZERO(&cores);
  CPU_SET(0, &cores);
  CPU_SET(1, &cores);
  sched_setaffinity(0, sizeof(cores), &cores);
  const Fixtures& fixtures = Fixtures::get();
  std::vector<lang::Ptr<audio::AudioClip>> clips;
  for (int i = 0; i < 8; ++i) {
    clips.push_back(new audio::AudioClip(nullptr, fixtures.files[size_t(i)].c_str()));
  }
  double feederPerSecond = 0;
  double processPerSecond = 0;
  for (auto _ : state) {
    audio::AudioOutput output(stereo16());
    const std::set<std::string> before = threadIds();
    output.startOutput();
    std::string feeder;
    for (const std::string& id : threadIds()) {
      if (!before.count(id)) {
        feeder = id;
      }
    }
    for (int i = 0; i < state.range(0); ++i) {
      output.playClip(clips[size_t(i)], 0.125f, true, 0);
    }
    const double cpuBefore = taskCpuSeconds(feeder);
    const double processBefore = processCpuSeconds();
    const auto began = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double cpu = taskCpuSeconds(feeder) - cpuBefore;
    const double processCpu = processCpuSeconds() - processBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    output.stopOutput();
    feederPerSecond = cpu / wall;
    processPerSecond = processCpu / wall;
  }
  state.counters["feeder_cpu_s_per_s"] = feederPerSecond;
  state.counters["process_cpu_s_per_s"] = processPerSecond;
}

}  // namespace

BENCHMARK(BM_AudioMixer)->Arg(8)->Arg(32)->Arg(128)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoxMix)->Arg(8)->Arg(32)->Arg(128)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeederCpuOnTwoCores)
    ->Arg(0)
    ->Arg(8)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
