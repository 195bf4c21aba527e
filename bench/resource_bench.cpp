// Loading 2D resources against their floors in the same run: 100 sprite sheets of 10,000
// sprites each, read and parsed by game::SpriteSheet, against reading the same bytes and
// discarding them (in-process, and /bin/cat to /dev/null); then the width of 1 MB of
// mixed text through game::BitmapFont against the same UTF-16 units summed through a
// std::unordered_map of glyph widths.

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchContext.h"
#include "game/BitmapFont.h"
#include "game/SpriteSheet.h"
#include "support/gr/RecordingContext.h"
#include "tools/reswriter/ResWriter.h"

// After the engine's headers: fcntl.h defines names that the renderer uses as constants.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const int SHEETS = 100;
const int SPRITES = 10000;

// The files, written once into a temporary folder that goes at exit.
class Files {
 public:
  Files() {
    char pattern[] = "/tmp/vx-resource-bench-XXXXXX";
    folder = mkdtemp(pattern);
    for (int s = 0; s < SHEETS; ++s) {
      reswriter::Sheet sheet;
      sheet.image = "sheet.png";
      for (int i = 0; i < SPRITES; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "sheet%03d_sprite%05d", s, i);
        sheet.sprites.push_back({name, i % 64 * 16, i / 64 % 64 * 16, 16, 16, 8, 8});
      }
      sheets.push_back(folder + "/sheet" + std::to_string(s) + ".sheet");
      reswriter::writeFile(sheets.back(), reswriter::sheetFile(sheet));
    }
    reswriter::Font font;
    font.image = "font.png";
    font.tracking = 1;
    // ASCII, Latin-1, Cyrillic, and the two halves of the emoji block's surrogates.
    const std::vector<std::pair<unsigned, unsigned> > ranges = {
        {32, 127}, {160, 256}, {0x400, 0x460}, {0xD83D, 0xD83E}, {0xDE00, 0xDE50}};
    for (const auto& range : ranges) {
      for (unsigned code = range.first; code < range.second; ++code) {
        font.glyphs.push_back(
            {code, int(code % 32) * 16, int(code / 32 % 32) * 16, 6 + int(code % 7), 16, 12});
      }
    }
    fontFile = folder + "/font.fnt";
    reswriter::writeFile(fontFile, reswriter::fontFile(font));
  }
  ~Files() {
    for (const std::string& f : sheets) {
      std::remove(f.c_str());
    }
    std::remove(fontFile.c_str());
    rmdir(folder.c_str());
  }

  std::string folder;
  std::vector<std::string> sheets;
  std::string fontFile;
};

Files& files() {
  static Files instance;
  return instance;
}

void BM_LoadSheets(benchmark::State& state) {
  lang::Ptr<BenchContext> ctx = new BenchContext;
  const std::vector<std::string>& sheets = files().sheets;
  int64_t sprites = 0;
  for (auto _ : state) {
    for (const std::string& path : sheets) {
      lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(ctx, path.c_str());
      sprites += sheet->getSprites().size();
    }
  }
  state.counters["sprites"] = benchmark::Counter(double(sprites), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadSheets)->Unit(benchmark::kMillisecond);

// The floor: the same bytes read in 64 KB pieces and dropped, as cat does.
void BM_ReadSheetBytes(benchmark::State& state) {
  std::vector<char> buffer(65536);
  const std::vector<std::string>& sheets = files().sheets;
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& path : sheets) {
      FILE* f = std::fopen(path.c_str(), "rb");
      size_t n;
      while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
        bytes += int64_t(n);
      }
      std::fclose(f);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadSheetBytes)->Unit(benchmark::kMillisecond);

// /bin/cat of all 100 files to /dev/null, process start included.
void BM_CatSheetsToDevNull(benchmark::State& state) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("cat"));
  for (std::string& path : files().sheets) {
    argv.push_back(&path[0]);
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawn(&pid, "/bin/cat", &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start /bin/cat");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_CatSheetsToDevNull)->Unit(benchmark::kMillisecond);

// About 1 MB of UTF-8: ASCII words, accented Latin, Cyrillic, an emoji now and then,
// and characters the font lacks.
lang::String mixedText() {
  const char* pieces[] = {"The quick brown fox ",
                          "jumps over ",
                          "\xC3\xA9t\xC3\xA9 \xC3\xA0 ",
                          "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ",
                          "\xF0\x9F\x98\x80 ",
                          "\xE4\xB8\xAD\xE6\x96\x87 ",
                          "12345, "};
  std::string text;
  for (int i = 0; text.size() < (1u << 20); ++i) {
    text += pieces[(i * 7 + i / 3) % 7];
  }
  return lang::String(text.c_str());
}

void BM_FontStringWidth(benchmark::State& state) {
  lang::Ptr<BenchContext> ctx = new BenchContext;
  lang::Ptr<game::BitmapFont> font = new game::BitmapFont(ctx, files().fontFile.c_str());
  const lang::String text = mixedText();
  for (auto _ : state) {
    benchmark::DoNotOptimize(font->getStringWidth(text, 0, INT_MAX));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}
BENCHMARK(BM_FontStringWidth)->Unit(benchmark::kMillisecond);

// The baseline: the same conversion to UTF-16, then one std::unordered_map lookup per
// unit and the same sum.
void BM_UnorderedMapStringWidth(benchmark::State& state) {
  lang::Ptr<BenchContext> ctx = new BenchContext;
  lang::Ptr<game::BitmapFont> font = new game::BitmapFont(ctx, files().fontFile.c_str());
  std::unordered_map<unsigned short, int> widths;
  for (unsigned code = 0; code < 0x10000; ++code) {
    if (const game::Sprite* glyph = font->getGlyph((unsigned short)code)) {
      widths[(unsigned short)code] = glyph->getWidth();
    }
  }
  const lang::String text = mixedText();
  std::vector<short> units(size_t(text.length()) + 1);
  for (auto _ : state) {
    const int n = text.getUTF16(units.data(), int(units.size()));
    int64_t width = int64_t(n - 1) * font->getTracking();
    for (int i = 0; i < n; ++i) {
      const auto found = widths.find((unsigned short)units[size_t(i)]);
      if (found != widths.end()) {
        width += found->second;
      }
    }
    benchmark::DoNotOptimize(width);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}
BENCHMARK(BM_UnorderedMapStringWidth)->Unit(benchmark::kMillisecond);

}  // namespace
