// Image decoding through img::ImageReader against its peers in the same run: libpng's
// simplified API for PNG, and a plain loop over the same pixels for BMP and TGA.
// Every image is 2048 x 2048 and is decoded to 32-bit pixels. Then the pixel conversion
// shortcuts, per pixel, against the general path and a plain memcpy of as many bytes.

#include "img/ImageReader.h"
#include "io/FileInputStream.h"
#include "surface/SurfaceFormat_internal.h"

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

// 2048 x 2048 is 4,194,304 pixels, or 16 MiB at four bytes each.
const int SIZE = 2048;

// Pixels with smooth areas and some noise, compressing like a real texture.
std::vector<uint8_t> texture() {
  // Bytes are in red, green, blue, alpha order, with rows stored top-down.
  std::vector<uint8_t> rgba(size_t(SIZE) * SIZE * 4);
  uint32_t noise = 12345;
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      // The same linear congruential step feeds every pixel; the noise comes from its top bits: 0
      // to 7 added to red, 0 to 3 added to green.
      noise = noise * 1664525u + 1013904223u;
      uint8_t* p = &rgba[(size_t(y) * SIZE + x) * 4];
      p[0] = uint8_t(x / 8 + (noise >> 29));
      p[1] = uint8_t(y / 8 + (noise >> 28 & 3));
      p[2] = uint8_t((x + y) / 16);
      // The alpha is a checkerboard of 64-pixel blocks: either opaque 255, or 128 plus 0 to 3 of
      // noise.
      p[3] = uint8_t(((x / 64 + y / 64) & 1) ? 255 : 128 + (noise >> 30));
    }
  }
  return rgba;
}

// Values are written little-endian, low byte first; put32 writes the low half before the high
// half, so 54 becomes the bytes 54, 0, 0, 0.
void put16(std::vector<uint8_t>& b, unsigned v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& b, unsigned v) {
  put16(b, v);
  put16(b, v >> 16);
}

// Writes the whole buffer in one call, replacing any file already at the path.
void save(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// The test images, written once into a temporary folder and removed at exit.
struct Files {
  std::string folder;
  std::string png;
  std::string rgbPng;
  std::string bmp;
  std::string tga;

  Files() {
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array; it returns
    // the path of the folder it created.
    char pattern[] = "/tmp/vx-image-bench-XXXXXX";
    folder = mkdtemp(pattern);
    png = folder + "/image.png";
    rgbPng = folder + "/rgb.png";
    bmp = folder + "/image.bmp";
    tga = folder + "/image.tga";
    const std::vector<uint8_t> rgba = texture();

    // The simplified libpng API needs the struct zeroed and its version set before any call.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = SIZE;
    image.height = SIZE;
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 lets libpng derive the stride from the width and format.
    png_image_write_to_file(&image, png.c_str(), 0, rgba.data(), 0, nullptr);
    // The same pixels without alpha: 24-bit rows, which the reader widens to 32 bits.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb;
    // Copies the first three of every four bytes, dropping alpha.
    for (size_t i = 0; i < rgba.size(); i += 4) {
      rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    }
    png_image_write_to_file(&image, rgbPng.c_str(), 0, rgb.data(), 0, nullptr);

    // 24-bit BMP, rows bottom-up.
    std::vector<uint8_t> b = {'B', 'M'};
    // The total size is the 54-byte header plus three bytes per pixel; a row is 6144 bytes,
    // already a multiple of 4, so rows need no padding.
    put32(b, 54 + SIZE * SIZE * 3);
    put32(b, 0);
    // Pixel data starts after the 14-byte file header and the 40-byte info header.
    put32(b, 54);
    put32(b, 40);
    put32(b, SIZE);
    // A positive height marks the rows as stored bottom-up.
    put32(b, SIZE);
    put16(b, 1);
    put16(b, 24);
    // Six zero fields: no compression, image size, both resolutions and both colour counts.
    for (int i = 0; i < 6; ++i) {
      put32(b, 0);
    }
    // The bottom row comes first, and each pixel is written as blue, green, red.
    for (int y = SIZE - 1; y >= 0; --y) {
      for (int x = 0; x < SIZE; ++x) {
        const uint8_t* p = &rgba[(size_t(y) * SIZE + x) * 4];
        b.insert(b.end(), {p[2], p[1], p[0]});
      }
    }
    save(bmp, b);

    // 32-bit TGA, rows top-down.
    std::vector<uint8_t> t = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // These follow a 12-byte start: no image id, no colour map, type 2 (uncompressed true colour).
    put16(t, SIZE);
    put16(t, SIZE);
    t.push_back(32);
    // 0x28 sets the top-left origin bit (0x20) and 8 alpha bits per pixel (0x08).
    t.push_back(0x28);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      t.insert(t.end(), {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]});
    }
    save(tga, t);
  }

  // Runs at static destruction after all benchmarks; the files are removed first because rmdir
  // only removes an empty folder.
  ~Files() {
    for (const std::string& path : {png, rgbPng, bmp, tga}) {
      std::remove(path.c_str());
    }
    rmdir(folder.c_str());
  }
};

// A function-local static, so the images are written once, on the first call.
const Files& files() {
  static const Files instance;
  return instance;
}

// Made before any benchmark runs, so that no timing includes writing them.
const Files& prepared = files();

// The stream and reader are created inside the loop, so each iteration includes opening the file
// and parsing its header; the output is tightly packed rows of SIZE * 4 bytes.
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

// The output format is set after the header has been read, so libpng converts to that layout; a
// stride of 0 means tightly packed rows.
void libpngDecode(benchmark::State& state, const std::string& path, png_uint_32 format) {
  std::vector<uint8_t> pixels(size_t(SIZE) * SIZE * 4);
  for (auto _ : state) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_file(&image, path.c_str());
    image.format = format;
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * SIZE * SIZE * 4);
}

// The A8B8G8R8 rows pair with libpng's RGBA output and the A8R8G8B8 rows with BGRA, so each pair
// produces the same byte layout.
void BM_Png_ImageReader_RGBA(benchmark::State& state) {
  readerDecode(state, files().png, io::FILEFORMAT_PNG, gr::SurfaceFormat::A8B8G8R8);
}
void BM_Png_Libpng_RGBA(benchmark::State& state) {
  libpngDecode(state, files().png, PNG_FORMAT_RGBA);
}
void BM_Png_ImageReader_BGRA(benchmark::State& state) {
  readerDecode(state, files().png, io::FILEFORMAT_PNG, gr::SurfaceFormat::A8R8G8B8);
}
void BM_Png_Libpng_BGRA(benchmark::State& state) {
  libpngDecode(state, files().png, PNG_FORMAT_BGRA);
}

// RGB files to 32-bit pixels: opaque alpha added, in either channel order.
void BM_PngRgb_ImageReader_RGBA(benchmark::State& state) {
  readerDecode(state, files().rgbPng, io::FILEFORMAT_PNG, gr::SurfaceFormat::A8B8G8R8);
}
void BM_PngRgb_Libpng_RGBA(benchmark::State& state) {
  libpngDecode(state, files().rgbPng, PNG_FORMAT_RGBA);
}
void BM_PngRgb_ImageReader_BGRA(benchmark::State& state) {
  readerDecode(state, files().rgbPng, io::FILEFORMAT_PNG, gr::SurfaceFormat::A8R8G8B8);
}
void BM_PngRgb_Libpng_BGRA(benchmark::State& state) {
  libpngDecode(state, files().rgbPng, PNG_FORMAT_BGRA);
}

void BM_Bmp_ImageReader(benchmark::State& state) {
  readerDecode(state, files().bmp, io::FILEFORMAT_BMP, gr::SurfaceFormat::A8R8G8B8);
}

// The same pixels read by hand after the header: rows of blue, green, red, bottom-up, to
// blue, green, red, 255.
void BM_Bmp_PlainLoop(benchmark::State& state) {
  // One file row is 2048 * 3 = 6144 bytes.
  std::vector<uint8_t> pixels(size_t(SIZE) * SIZE * 4);
  std::vector<uint8_t> row(SIZE * 3);
  for (auto _ : state) {
    FILE* file = std::fopen(files().bmp.c_str(), "rb");
    uint8_t header[54];
    // The header is read only to skip it; the pixel data begins directly after it, at offset 54.
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
      state.SkipWithError("short read");
    }
    // File rows arrive bottom-up, so y counts down to put each row at its top-down position.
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
    // 18 bytes, matching what was written: the 12-byte start, width, height, depth and descriptor.
    uint8_t header[18];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
      state.SkipWithError("short read");
    }
    for (int y = 0; y < SIZE; ++y) {
      // The file's pixels are already in the output layout, so each row is read straight into
      // place.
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
  // Assumes times is non-empty.
  return *std::min_element(times.begin(), times.end());
}

// Milliseconds, with the fastest repetition among the statistics.
void decodeTimes(benchmark::internal::Benchmark* registered) {
  // The "min" statistic appears only when the benchmark is run with repetitions.
  registered->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
}

BENCHMARK(BM_Png_ImageReader_RGBA)->Apply(decodeTimes);
BENCHMARK(BM_Png_Libpng_RGBA)->Apply(decodeTimes);
BENCHMARK(BM_Png_ImageReader_BGRA)->Apply(decodeTimes);
BENCHMARK(BM_Png_Libpng_BGRA)->Apply(decodeTimes);
BENCHMARK(BM_PngRgb_ImageReader_RGBA)->Apply(decodeTimes);
BENCHMARK(BM_PngRgb_Libpng_RGBA)->Apply(decodeTimes);
BENCHMARK(BM_PngRgb_ImageReader_BGRA)->Apply(decodeTimes);
BENCHMARK(BM_PngRgb_Libpng_BGRA)->Apply(decodeTimes);
BENCHMARK(BM_Bmp_ImageReader)->Apply(decodeTimes);
BENCHMARK(BM_Bmp_PlainLoop)->Apply(decodeTimes);
BENCHMARK(BM_Tga_ImageReader)->Apply(decodeTimes);
BENCHMARK(BM_Tga_PlainLoop)->Apply(decodeTimes);

// Pixel conversion of a whole 2048 x 2048 surface, larger than the caches as a texture
// upload is: through copyPixels (which picks its shortcut), through the general path
// row by row, and a memcpy of as many bytes as the destination takes.
enum class Conversion { SHORTCUT, GENERAL, MEMCPY };

void convertSurface(benchmark::State& state, gr::SurfaceFormat::SurfaceFormatType dstType,
                    gr::SurfaceFormat::SurfaceFormatType srcType, Conversion how) {
  const gr::SurfaceFormat dst(dstType);
  const gr::SurfaceFormat src(srcType);
  // Indexed sources such as P8 and P4 get a palette described as A8R8G8B8; all others pass
  // UNKNOWN.
  const bool indexed = src.paletteEntries() > 0;
  const gr::SurfaceFormat paletteFormat =
      indexed ? gr::SurfaceFormat::A8R8G8B8 : gr::SurfaceFormat::UNKNOWN;
  std::vector<uint8_t> palette(256 * 4);
  // The memory usage of one row of SIZE pixels serves as the pitch for each format.
  const int srcPitch = src.getMemoryUsage(SIZE, 1);
  const int dstPitch = dst.getMemoryUsage(SIZE, 1);
  std::vector<uint8_t> in(size_t(srcPitch) * SIZE);
  uint32_t noise = 99;
  // One generator fills the palette and then the input with the top byte of each step, so every
  // format starts from the same byte sequence.
  for (uint8_t* bytes : {palette.data(), in.data()}) {
    const size_t size = bytes == palette.data() ? palette.size() : in.size();
    for (size_t i = 0; i < size; ++i) {
      noise = noise * 1664525u + 1013904223u;
      bytes[i] = uint8_t(noise >> 24);
    }
  }
  std::vector<uint8_t> out(size_t(dstPitch) * SIZE);
  // The memcpy reads from its own buffer of exactly the destination's size, giving a bandwidth
  // bound for that destination.
  std::vector<uint8_t> copySource(out.size(), 1);
  for (auto _ : state) {
    switch (how) {
      case Conversion::SHORTCUT:
        // The whole surface is converted in one call, leaving copyPixels to choose its path.
        dst.copyPixels(out.data(), dstPitch, gr::SurfaceFormat(), nullptr, src, in.data(), srcPitch,
                       paletteFormat, palette.data(), SIZE, SIZE);
        break;
      case Conversion::GENERAL:
        // The general path is called once per row, each call converting SIZE pixels.
        for (int y = 0; y < SIZE; ++y) {
          gr::surface::copyPixelsGeneral(dst, &out[size_t(y) * dstPitch], gr::SurfaceFormat(),
                                         nullptr, src, &in[size_t(y) * srcPitch], paletteFormat,
                                         palette.data(), SIZE);
        }
        break;
      case Conversion::MEMCPY:
        std::memcpy(out.data(), copySource.data(), out.size());
        break;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Items are counted per pixel, so formats with different byte sizes are compared per pixel.
  state.SetItemsProcessed(int64_t(state.iterations()) * SIZE * SIZE);
}

// Registers three rows per format pair, named convertSurface/name_Shortcut, name_General and
// name_Memcpy; the last has no semicolon so the use site supplies it.
#define CONVERSION(name, dst, src)                                                                 \
  BENCHMARK_CAPTURE(convertSurface, name##_Shortcut, gr::SurfaceFormat::dst,                       \
                    gr::SurfaceFormat::src, Conversion::SHORTCUT)                                  \
      ->Apply(decodeTimes);                                                                        \
  BENCHMARK_CAPTURE(convertSurface, name##_General, gr::SurfaceFormat::dst,                        \
                    gr::SurfaceFormat::src, Conversion::GENERAL)                                   \
      ->Apply(decodeTimes);                                                                        \
  BENCHMARK_CAPTURE(convertSurface, name##_Memcpy, gr::SurfaceFormat::dst, gr::SurfaceFormat::src, \
                    Conversion::MEMCPY)                                                            \
      ->Apply(decodeTimes)

CONVERSION(R8G8B8_to_A8R8G8B8, A8R8G8B8, R8G8B8);
CONVERSION(B8G8R8_to_A8R8G8B8, A8R8G8B8, B8G8R8);
CONVERSION(A8B8G8R8_to_A8R8G8B8, A8R8G8B8, A8B8G8R8);
CONVERSION(A8R8G8B8_to_A8B8G8R8, A8B8G8R8, A8R8G8B8);
CONVERSION(X8R8G8B8_to_A8R8G8B8, A8R8G8B8, X8R8G8B8);
CONVERSION(R5G6B5_to_A8R8G8B8, A8R8G8B8, R5G6B5);
CONVERSION(A1R5G5B5_to_A8R8G8B8, A8R8G8B8, A1R5G5B5);
CONVERSION(A4R4G4B4_to_A8R8G8B8, A8R8G8B8, A4R4G4B4);
CONVERSION(A8L8_to_A8R8G8B8, A8R8G8B8, A8L8);
// The indexed sources read through the palette filled above.
CONVERSION(P8_to_A8R8G8B8, A8R8G8B8, P8);
CONVERSION(P4_to_A8R8G8B8, A8R8G8B8, P4);

}  // namespace
