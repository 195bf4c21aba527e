// Particle effects and word wrap against their floors in the same run.
//
// Particles: one frame's update (gravity, one directional and one radial sensor, scale
// and angle) of 225 live particles (the cap) and of 10,000 (a type that ignores the
// limits), against a plain C++ loop doing the same integration over a flat array of
// floats; and the draw of the same particles through the recording context's real 2D
// batcher with recording off.
//
// Word wrap: a 10 kB text wrapped to 300 pixels by the game's rules, counting the width
// look-ups, against a greedy wrap that measures each character once; and "clipText"
// itself through a bitmap font (each look-up measures a range of the text), which fills
// the scripts' table too.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "drawing/GameRenderer.h"
#include "drawing/Particles.h"
#include "drawing/TextWrap.h"
#include "game/SpriteSheet.h"
#include "tools/reswriter/ResWriter.h"

namespace {

const float kStep = 1.0f / 60;

struct ParticleWorld {
  explicit ParticleWorld(int count) {
    sheet = new game::SpriteSheet(
        b.context->createImage(64, 64, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr));
    sheet->createSprite("dust", 0, 0, 8, 8, 4, 4);
    b.resources->addSpriteSheet("sheet", sheet);
    b.run(
        "particleTable = {particles = {dust = {sprites = {'dust'}, lifeTime = 1000000,"
        " minVel = 10, maxVel = 40, minAngleEmitter = 0, maxAngleEmitter = 360,"
        " minAngleVel = -1, maxAngleVel = 1, minScaleBegin = 0.5, maxScaleBegin = 1,"
        " minScaleEnd = 1, maxScaleEnd = 2, gravityY = 5, ignoreLimits = true}}}");
    char code[128];
    std::snprintf(code, sizeof code, "_G.particles.addParticles('dust', %d, 400, 300, 600, 400, 0)",
                  count);
    b.run(code);
    b.run(
        "_G.particles.addGravitySensor(0, 1, 2, false, 0, 0, 0.5, 0.5)"
        " _G.particles.addGravitySensor(-1000, -1000, 3, true, 50, 0, 0, 0)");
    b.context->setRecording(false);
  }
  Particles& particles() { return *b.game->renderer().getParticles(); }

  BenchGame b;
  lang::Ptr<game::SpriteSheet> sheet;
};

void BM_ParticlesUpdate(benchmark::State& st) {
  ParticleWorld w(int(st.range(0)));
  const int live = w.particles().particles().size();
  for (auto _ : st) {
    w.particles().update(kStep, true, w.b.context.ptr());
  }
  st.counters["particles"] = float(live);
  st.SetItemsProcessed(st.iterations() * live);
}

// The same integration over plain arrays of floats: no removal, no records, no strings.
void BM_PlainLoopUpdate(benchmark::State& st) {
  ParticleWorld w(int(st.range(0)));
  struct Plain {
    float x, y, vx, vy, angle, angularVelocity, scaleBegin, scaleEnd, scale, age, lifeTime;
  };
  std::vector<Plain> plain;
  for (const ParticleData& p : w.particles().particles()) {
    plain.push_back({p.x, p.y, p.vx, p.vy, p.angle, p.angularVelocity, p.scaleBegin, p.scaleEnd,
                     p.scale, p.age, p.lifeTime});
  }
  const float gx = 0, gy = 5;
  for (auto _ : st) {
    for (Plain& p : plain) {
      p.age += kStep;
      p.vx += gx * kStep;
      p.vy += gy * kStep;
      p.vx += 2 * 0.5f * kStep;
      p.vy += 2 * 0.5f * kStep;
      float dx = -1000 - p.x;
      float dy = -1000 - p.y;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d < 50 && d >= 0.5f * std::sqrt(p.vx * p.vx + p.vy * p.vy) && d > 1e-7f) {
        p.vx += dx / d * 3 * kStep;
        p.vy += dy / d * 3 * kStep;
      }
      p.x += p.vx * kStep;
      p.y += p.vy * kStep;
      p.angle += p.angularVelocity * kStep;
      p.scale = p.scaleBegin + (p.scaleEnd - p.scaleBegin) * (p.age / p.lifeTime);
    }
    benchmark::DoNotOptimize(plain.data());
    benchmark::ClobberMemory();
  }
  st.counters["particles"] = float(plain.size());
  st.SetItemsProcessed(st.iterations() * int64_t(plain.size()));
}

void BM_ParticlesDraw(benchmark::State& st) {
  ParticleWorld w(int(st.range(0)));
  const int live = w.particles().particles().size();
  int sprites = 0;
  for (auto _ : st) {
    w.b.context->statistics.reset();
    w.particles().draw(w.b.context.ptr(), true, w.b.game->renderer().view());
    w.b.context->present();
    sprites = w.b.context->statistics.imageDrawCount;
  }
  st.counters["particles"] = float(live);
  st.counters["sprites/frame"] = float(sprites);
  st.SetItemsProcessed(st.iterations() * live);
}

// About 10 kB of words of 2 to 9 letters with a paragraph break now and then.
std::vector<unsigned short> longText() {
  std::vector<unsigned short> units;
  unsigned seed = 12345;
  while (units.size() < 10000) {
    seed = seed * 1103515245u + 12345u;
    const int letters = 2 + int(seed >> 16) % 8;
    for (int i = 0; i < letters; ++i) {
      units.push_back((unsigned short)('a' + (seed >> (i + 3)) % 26));
    }
    units.push_back((seed >> 8) % 40 == 0 ? '\n' : ' ');
  }
  return units;
}

// One word of 100,000 letters: every line is a cut.
std::vector<unsigned short> longWord() {
  std::vector<unsigned short> units;
  for (int i = 0; i < 100000; ++i) {
    units.push_back((unsigned short)('a' + i % 26));
  }
  return units;
}

// Argument 0: the text of words; 1: the long word.
std::vector<unsigned short> benchText(const benchmark::State& st) {
  return st.range(0) ? longWord() : longText();
}

int charWidth(unsigned short unit) {
  return unit == ' ' ? 5 : unit == '\n' ? 0 : 6 + unit % 5;
}

const float kWidth = 300;

void BM_WrapRules(benchmark::State& st) {
  const std::vector<unsigned short> text = benchText(st);
  int64_t lookups = 0;
  size_t lines = 0;
  for (auto _ : st) {
    lookups = 0;
    const textwrap::Result result = textwrap::wrap(
        text.data(), int(text.size()), kWidth,
        [&](int i) {
          ++lookups;
          return charWidth(text[size_t(i)]);
        },
        0);
    lines = result.lines.size();
    benchmark::DoNotOptimize(result.widest);
  }
  st.counters["lookups"] = float(lookups);
  st.counters["lines"] = float(lines);
  st.SetBytesProcessed(st.iterations() * int64_t(text.size()));
}

// Greedy wrap at spaces with one width look-up per character; a word wider than the line
// is cut before the character that overflows.
void BM_GreedyWrap(benchmark::State& st) {
  const std::vector<unsigned short> text = benchText(st);
  int64_t lookups = 0;
  size_t lines = 0;
  for (auto _ : st) {
    lookups = 0;
    std::vector<textwrap::Line> result;
    int lineStart = 0, lineWidth = 0, lastSpace = -1, widthAtSpace = 0;
    for (int i = 0; i < int(text.size()); ++i) {
      ++lookups;
      const int w = charWidth(text[size_t(i)]);
      if (text[size_t(i)] == '\n') {
        result.push_back({lineStart, i - lineStart, lineWidth});
        lineStart = i + 1, lineWidth = 0, lastSpace = -1;
        continue;
      }
      if (text[size_t(i)] == ' ') {
        lastSpace = i;
        widthAtSpace = lineWidth;
      }
      lineWidth += w;
      if (float(lineWidth) >= kWidth && lastSpace > lineStart) {
        result.push_back({lineStart, lastSpace - lineStart, widthAtSpace});
        lineWidth -= widthAtSpace + charWidth(' ');
        lineStart = lastSpace + 1;
        lastSpace = -1;
      } else if (float(lineWidth) >= kWidth && lastSpace < lineStart && i > lineStart) {
        result.push_back({lineStart, i - lineStart, lineWidth - w});
        lineStart = i;
        lineWidth = w;
      }
    }
    result.push_back({lineStart, int(text.size()) - lineStart, lineWidth});
    lines = result.size();
    benchmark::DoNotOptimize(result.data());
  }
  st.counters["lookups"] = float(lookups);
  st.counters["lines"] = float(lines);
  st.SetBytesProcessed(st.iterations() * int64_t(text.size()));
}

// "clipText" through a bitmap font of our resource writer.
void BM_ClipText(benchmark::State& st) {
  BenchGame b;
  const std::string tga = b.folder + "/font.tga";
  {
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 16, 0, 32, 0x28};
    FILE* out = std::fopen(tga.c_str(), "wb");
    std::fwrite(header, 1, sizeof header, out);
    const std::vector<unsigned char> pixels(16 * 16 * 4, 0xFF);
    std::fwrite(pixels.data(), 1, pixels.size(), out);
    std::fclose(out);
  }
  reswriter::Font font;
  font.image = "font.tga";
  for (unsigned c = 'a'; c <= 'z'; ++c) {
    font.glyphs.push_back({c, 0, 0, 6 + int(c % 5), 12, 10});
  }
  font.glyphs.push_back({' ', 0, 0, 5, 12, 10});
  reswriter::writeFile(b.folder + "/font.fnt", reswriter::fontFile(font));
  b.resources->setPath(b.folder.c_str());
  b.resources->createBitmapFont("font.fnt", false);
  b.resources->useFont("font");
  const std::vector<unsigned short> units = benchText(st);
  std::string text;
  for (unsigned short u : units) {
    text += u == '\n' ? "\\n" : std::string(1, char(u));
  }
  b.run("_text = '" + text + "'");
  for (auto _ : st) {
    b.run("clipText('none', _text, 300)");
  }
  b.run("_lines = #clippedText.lines");
  st.counters["lines"] = b.game->getNumber("_lines");
  st.SetBytesProcessed(st.iterations() * int64_t(units.size()));
  b.resources->releaseFont("font.fnt");
  std::remove(tga.c_str());
  std::remove((b.folder + "/font.fnt").c_str());
}

}  // namespace

BENCHMARK(BM_ParticlesUpdate)->Arg(225)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopUpdate)->Arg(225)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticlesDraw)->Arg(225)->Arg(10000)->Unit(benchmark::kMicrosecond);
// Argument 0: 10 kB of words; 1: one word of 100,000 letters.
BENCHMARK(BM_WrapRules)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GreedyWrap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClipText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
