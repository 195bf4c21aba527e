// Decoding 16-bit data with lang::Huffman16 against zlib's inflate of the same data
// compressed by deflate (default level). Throughput counts the decoded bytes; the
// counters report the compressed sizes.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "lang/Array.h"
#include "lang/Huffman16.h"

namespace {

// 512 x 512 gives 262,144 sixteen-bit words per data set, so each set is 524,288 raw bytes.
const int SIDE = 512;

// An R5G6B5 texture: smooth shading, a few flat shapes and some grain, like the
// textures that NTX files carry.
std::vector<unsigned short> textureWords() {
  // A fixed seed makes the data, and so the compressed sizes, the same on every run.
  std::mt19937 random(7);
  std::normal_distribution<float> grain(0.0f, 1.5f);
  std::vector<unsigned short> words;
  words.reserve(SIDE * SIDE);
  for (int y = 0; y < SIDE; ++y) {
    for (int x = 0; x < SIDE; ++x) {
      // The disc is centred at (200, 300) with radius 90; the bands are every fifth diagonal of
      // 64-pixel blocks.
      const bool disc = (x - 200) * (x - 200) + (y - 300) * (y - 300) < 90 * 90;
      const bool band = (x / 64 + y / 64) % 5 == 0;
      // Inside the disc red is a flat 28; elsewhere 8 + 16 * sin * sin + 8 spans 0 to 32, and the
      // clamp below turns 32 into 31.
      float red = disc ? 28 : 8 + 16 * std::sin(x * 0.01f) * std::sin(y * 0.013f) + 8;
      // Grain is drawn only off the bands, so the random sequence depends on the branch order; it
      // is still the same on every run.
      float green = band ? 10 : 20 + 20 * float(y) / SIDE + grain(random);
      float blue = 31.0f * float(x) / SIDE + (disc ? 0 : grain(random));
      // Each channel is clamped to its field width (5, 6, 5 bits) so that grain can never spill
      // into a neighbouring field when packed.
      const int r = std::min(31, std::max(0, int(red)));
      const int g = std::min(63, std::max(0, int(green)));
      const int b = std::min(31, std::max(0, int(blue)));
      // Red goes into the top 5 bits, green into the middle 6 and blue into the low 5; for example
      // r = 31, g = 0, b = 0 packs to 0xF800.
      words.push_back((unsigned short)((r << 11) | (g << 5) | b));
    }
  }
  return words;
}

// Symbols drawn from a skewed (geometric) distribution over 16 bits.
std::vector<unsigned short> skewedWords() {
  std::mt19937 random(11);
  // With p = 0.02 the mean draw is 49, so most symbols are small multiples of 37.
  std::geometric_distribution<int> geometric(0.02);
  std::vector<unsigned short> words(SIDE * SIDE);
  for (unsigned short& word : words) {
    // Draws of 1772 or more exceed 65535 after the multiply and wrap around under the modulo.
    word = (unsigned short)(geometric(random) * 37 % 65536);
  }
  return words;
}

// The function-local statics build each set once, on first use before any timed loop, and every
// row shares them; index 0 selects the texture and any other index the skewed set.
const std::vector<unsigned short>& dataSet(int index) {
  static const std::vector<unsigned short> texture = textureWords();
  static const std::vector<unsigned short> skewed = skewedWords();
  return index == 0 ? texture : skewed;
}

// The throughput counts decoded bytes, two per word; a ratio below 1 means the compressed form is
// smaller.
void reportSizes(benchmark::State& state, size_t compressedBytes) {
  const size_t rawBytes = dataSet(int(state.range(0))).size() * 2;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rawBytes));
  state.counters["compressed"] = double(compressedBytes);
  state.counters["ratio"] = double(compressedBytes) / double(rawBytes);
}

// Compression runs once, outside the timed loop, so only decompression is measured.
void Huffman16Decode(benchmark::State& state) {
  const std::vector<unsigned short>& words = dataSet(int(state.range(0)));
  lang::Huffman16 coder;
  lang::Array<unsigned char> packed;
  coder.compress(words.data(), int(words.size()), &packed);
  std::vector<unsigned short> out(words.size());
  for (auto _ : state) {
    // Each iteration decodes into the same buffer; ClobberMemory forces those writes to count as
    // used.
    const int decoded = coder.decompress(packed.data(), packed.size(), out.data(), int(out.size()));
    benchmark::DoNotOptimize(decoded);
    benchmark::ClobberMemory();
  }
  // Only the last decode is compared with the source; a mismatch marks the row as failed, but its
  // sizes are still reported.
  if (out != words) {
    state.SkipWithError("Huffman16 round trip differs");
  }
  reportSizes(state, size_t(packed.size()));
}

void ZlibInflate(benchmark::State& state) {
  const std::vector<unsigned short>& words = dataSet(int(state.range(0)));
  const uLong rawBytes = uLong(words.size() * 2);
  // compressBound gives deflate's worst-case output size; compress2 then lowers packedBytes to the
  // length actually written.
  std::vector<Bytef> packed(compressBound(rawBytes));
  uLongf packedBytes = uLongf(packed.size());
  if (compress2(packed.data(), &packedBytes, reinterpret_cast<const Bytef*>(words.data()), rawBytes,
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    state.SkipWithError("deflate failed");
    return;
  }
  std::vector<unsigned short> out(words.size());
  for (auto _ : state) {
    // uncompress overwrites outBytes with the length it produced, so it is reset before every
    // call.
    uLongf outBytes = rawBytes;
    const int result =
        uncompress(reinterpret_cast<Bytef*>(out.data()), &outBytes, packed.data(), packedBytes);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  if (out != words) {
    state.SkipWithError("inflate round trip differs");
  }
  reportSizes(state, size_t(packedBytes));
}

}  // namespace

// Argument 0: texture-like R5G6B5 data; 1: skewed random symbols.
BENCHMARK(Huffman16Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Both decoders get the same two arguments, so their rows pair up data set by data set.
BENCHMARK(ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
