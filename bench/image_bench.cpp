// Image decoding through img::ImageReader against its peers in the same run: libpng's
// simplified API for PNG, and a plain loop over the same pixels for BMP and TGA.
// Every image is 2048 x 2048 and is decoded to 32-bit pixels.

#include "img/ImageReader.h"
#include "io/FileInputStream.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const int SIZE = 2048;

// Pixels with smooth areas and some noise, compressing like a real texture.
std::vector<uint8_t> texture() {
  std::vector<uint8_t> rgba(size_t(SIZE) * SIZE * 4);
  uint32_t noise = 12345;
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      noise = noise * 1664525u + 1013904223u;
      uint8_t* p = &rgba[(size_t(y) * SIZE + x) * 4];
      p[0] = uint8_t(x / 8 + (noise >> 29));
      p[1] = uint8_t(y / 8 + (noise >> 28 & 3));
      p[2] = uint8_t((x + y) / 16);
      p[3] = uint8_t(((x / 64 + y / 64) & 1) ? 255 : 128 + (noise >> 30));
    }
  }
  return rgba;
}

void put16(std::vector<uint8_t>& b, unsigned v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& b, unsigned v) {
  put16(b, v);
  put16(b, v >> 16);
}

void save(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// The test images, written once into a temporary folder and removed at exit.
struct Files {
  std::string folder;
  std::string png;
  std::string bmp;
  std::string tga;

  Files() {
    char pattern[] = "/tmp/vx-image-bench-XXXXXX";
    folder = mkdtemp(pattern);
    png = folder + "/image.png";
    bmp = folder + "/image.bmp";
    tga = folder + "/image.tga";
    const std::vector<uint8_t> rgba = texture();

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = SIZE;
    image.height = SIZE;
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, png.c_str(), 0, rgba.data(), 0, nullptr);

    // 24-bit BMP, rows bottom-up.
    std::vector<uint8_t> b = {'B', 'M'};
    put32(b, 54 + SIZE * SIZE * 3);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, SIZE);
    put32(b, SIZE);
    put16(b, 1);
    put16(b, 24);
    for (int i = 0; i < 6; ++i) {
      put32(b, 0);
    }
    for (int y = SIZE - 1; y >= 0; --y) {
      for (int x = 0; x < SIZE; ++x) {
        const uint8_t* p = &rgba[(size_t(y) * SIZE + x) * 4];
        b.insert(b.end(), {p[2], p[1], p[0]});
      }
    }
    save(bmp, b);

    // 32-bit TGA, rows top-down.
    std::vector<uint8_t> t = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(t, SIZE);
    put16(t, SIZE);
    t.push_back(32);
    t.push_back(0x28);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      t.insert(t.end(), {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]});
    }
    save(tga, t);
  }

  ~Files() {
    for (const std::string& path : {png, bmp, tga}) {
      std::remove(path.c_str());
    }
    rmdir(folder.c_str());
  }
};

const Files& files() {
  static const Files instance;
  return instance;
}

// Made before any benchmark runs, so that no timing includes writing them.
const Files& prepared = files();

void readerDecode(benchmark::State& state, const std::string& path, io::FileFormat kind,
                  gr::SurfaceFormat format) {
  std::vector<uint8_t> pixels(size_t(SIZE) * SIZE * 4);
  for (auto _ : state) {
    io::FileInputStream in(path.c_str());
    img::ImageReader reader(&in, kind);
    reader.readSurface(pixels.data(), SIZE * 4, SIZE, SIZE, format, nullptr,
                       gr::SurfaceFormat::UNKNOWN);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * SIZE * SIZE * 4);
}

void libpngDecode(benchmark::State& state, png_uint_32 format) {
  std::vector<uint8_t> pixels(size_t(SIZE) * SIZE * 4);
  for (auto _ : state) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_file(&image, files().png.c_str());
    image.format = format;
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * SIZE * SIZE * 4);
}

void BM_Png_ImageReader_RGBA(benchmark::State& state) {
  readerDecode(state, files().png, io::FILEFORMAT_PNG, gr::SurfaceFormat::A8B8G8R8);
}
void BM_Png_Libpng_RGBA(benchmark::State& state) {
  libpngDecode(state, PNG_FORMAT_RGBA);
}
void BM_Png_ImageReader_BGRA(benchmark::State& state) {
  readerDecode(state, files().png, io::FILEFORMAT_PNG, gr::SurfaceFormat::A8R8G8B8);
}
void BM_Png_Libpng_BGRA(benchmark::State& state) {
  libpngDecode(state, PNG_FORMAT_BGRA);
}

void BM_Bmp_ImageReader(benchmark::State& state) {
  readerDecode(state, files().bmp, io::FILEFORMAT_BMP, gr::SurfaceFormat::A8R8G8B8);
}

// The same pixels read by hand after the header: rows of blue, green, red, bottom-up, to
// blue, green, red, 255.
void BM_Bmp_PlainLoop(benchmark::State& state) {
  std::vector<uint8_t> pixels(size_t(SIZE) * SIZE * 4);
  std::vector<uint8_t> row(SIZE * 3);
  for (auto _ : state) {
    FILE* file = std::fopen(files().bmp.c_str(), "rb");
    uint8_t header[54];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
      state.SkipWithError("short read");
    }
    for (int y = SIZE - 1; y >= 0; --y) {
      if (std::fread(row.data(), 1, row.size(), file) != row.size()) {
        state.SkipWithError("short read");
      }
      uint8_t* out = &pixels[size_t(y) * SIZE * 4];
      for (int x = 0; x < SIZE; ++x) {
        out[x * 4 + 0] = row[x * 3 + 0];
        out[x * 4 + 1] = row[x * 3 + 1];
        out[x * 4 + 2] = row[x * 3 + 2];
        out[x * 4 + 3] = 255;
      }
    }
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * SIZE * SIZE * 4);
}

void BM_Tga_ImageReader(benchmark::State& state) {
  readerDecode(state, files().tga, io::FILEFORMAT_TGA, gr::SurfaceFormat::A8R8G8B8);
}

// The same pixels read by hand after the header: top-down rows of blue, green, red, alpha,
// as they are.
void BM_Tga_PlainLoop(benchmark::State& state) {
  std::vector<uint8_t> pixels(size_t(SIZE) * SIZE * 4);
  for (auto _ : state) {
    FILE* file = std::fopen(files().tga.c_str(), "rb");
    uint8_t header[18];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
      state.SkipWithError("short read");
    }
    for (int y = 0; y < SIZE; ++y) {
      if (std::fread(&pixels[size_t(y) * SIZE * 4], 1, SIZE * 4, file) != SIZE * 4) {
        state.SkipWithError("short read");
      }
    }
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * SIZE * SIZE * 4);
}

// The fastest repetition is the least disturbed by other work on the machine.
double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

// Milliseconds, with the fastest repetition among the statistics.
void decodeTimes(benchmark::internal::Benchmark* registered) {
  registered->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
}

BENCHMARK(BM_Png_ImageReader_RGBA)->Apply(decodeTimes);
BENCHMARK(BM_Png_Libpng_RGBA)->Apply(decodeTimes);
BENCHMARK(BM_Png_ImageReader_BGRA)->Apply(decodeTimes);
BENCHMARK(BM_Png_Libpng_BGRA)->Apply(decodeTimes);
BENCHMARK(BM_Bmp_ImageReader)->Apply(decodeTimes);
BENCHMARK(BM_Bmp_PlainLoop)->Apply(decodeTimes);
BENCHMARK(BM_Tga_ImageReader)->Apply(decodeTimes);
BENCHMARK(BM_Tga_PlainLoop)->Apply(decodeTimes);

}  // namespace
