// img::ImageReader on arbitrary bytes: the first byte picks the file kind (BMP, TGA,
// PNG, NTX, PVR) and the destination pixel format, the rest is the file, read from an
// io::ByteArrayInputStream the way loaders read a file copied into memory. Every surface
// is read the way textures and img::Image read them. Surfaces larger than the cap are
// skipped here (a caller would allocate them); the reader itself must not allocate much
// more than a small file can fill.

#include <zlib.h>

#include <vector>

#include "FuzzSupport.h"
#include "img/ImageReader.h"
#include "io/ByteArrayInputStream.h"
#include "surface/SurfaceFormat.h"

namespace {

const io::FileFormat kKinds[] = {io::FILEFORMAT_BMP, io::FILEFORMAT_TGA, io::FILEFORMAT_PNG,
                                 io::FILEFORMAT_NTX, io::FILEFORMAT_PVR};

// Largest surface the harness hands out memory for.
const long long kMaxPixels = 1 << 22;
const int kMaxSurfaces = 16;
// Bytes after every destination that must stay untouched.
const int kGuard = 64;

void readSurfaces(img::ImageReader& reader, int target) {
  const int surfaces = reader.surfaces() < kMaxSurfaces ? reader.surfaces() : kMaxSurfaces;
  for (int s = 0; s < surfaces; ++s) {
    const int width = reader.surfaceWidth();
    const int height = reader.surfaceHeight();
    if (width < 0 || height < 0 || (long long)width * height > kMaxPixels) {
      return;
    }
    gr::SurfaceFormat format;
    gr::SurfaceFormat paletteFormat;
    const void* palette = nullptr;
    switch (target) {
      case 0:  // as img::Image reads
        format = gr::SurfaceFormat::A8R8G8B8;
        break;
      case 1:  // as stored, palette included: textures that keep the file's format
        format = reader.format();
        paletteFormat = reader.paletteFormat();
        palette = reader.paletteData();
        break;
      case 2:
        format = gr::SurfaceFormat::R5G6B5;
        break;
      default:
        // Palette images taken in their palette's format (the direct NTX path).
        format = reader.paletteFormat() != gr::SurfaceFormat() ? reader.paletteFormat()
                                                               : gr::SurfaceFormat::L8;
        break;
    }
    int bytes = 0;
    int pitch = 0;
    try {
      bytes = format.getMemoryUsage(width, height);
      pitch = format.getMemoryUsage(width, 1);
    } catch (const lang::Throwable&) {
      return;  // the caller could not size this surface either
    }
    if (format.compressed()) {
      pitch = 0;
    }
    std::vector<unsigned char> destination(size_t(bytes) + kGuard, 0xA5);
    reader.readSurface(destination.data(), pitch, width, height, format, palette, paletteFormat);
    for (int i = 0; i < kGuard; ++i) {
      if (destination[size_t(bytes) + i] != 0xA5) {
        __builtin_trap();  // written beyond the surface the caller described
      }
    }
  }
}

// libpng refuses a chunk whose checksum is wrong, so mutated sizes and fields would never
// get past it: the checksums of the mutated file are made right first.
void fixPngChecksums(std::vector<uint8_t>& file) {
  size_t at = 8;
  while (at + 12 <= file.size()) {
    const size_t length = (size_t(file[at]) << 24) | (size_t(file[at + 1]) << 16) |
                          (size_t(file[at + 2]) << 8) | file[at + 3];
    if (length > file.size() - at - 12) {
      return;
    }
    const uLong crc = crc32(0, file.data() + at + 4, uInt(length + 4));
    uint8_t* out = file.data() + at + 8 + length;
    out[0] = uint8_t(crc >> 24);
    out[1] = uint8_t(crc >> 16);
    out[2] = uint8_t(crc >> 8);
    out[3] = uint8_t(crc);
    at += length + 12;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) {
    return 0;
  }
  const io::FileFormat kind = kKinds[(data[0] & 0x0F) % 5];
  const int target = (data[0] >> 4) & 3;
  std::vector<uint8_t> file(data + 1, data + size);
  if (kind == io::FILEFORMAT_PNG) {
    fixPngChecksums(file);
  }
  io::ByteArrayInputStream in(file.data(), int(file.size()));
  vxfuzz::expectEngineErrorsOnly([&] {
    img::ImageReader reader(&in, kind);
    // A header the reader accepts names no more pixels than the file can deliver: PNG
    // widens at most 8256 times (deflate and 1-bit rows), the others far less. Else a
    // caller would allocate gigabytes for a few bytes.
    const long long pixels = (long long)reader.surfaceWidth() * reader.surfaceHeight();
    if (pixels > 8256LL * (long long)size + (1 << 16)) {
      __builtin_trap();
    }
    readSurfaces(reader, target);
  });
  return 0;
}
