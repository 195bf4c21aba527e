// PNG images through libpng, decoded whole into one surface while the reader is built.
//
// libpng reports errors by a long jump. Every libpng call runs below a jump target in a
// function that holds nothing with a destructor, so a jump skips no C++ object; the
// engine exception is thrown afterwards from the reader's own frame. An exception of
// the stream is caught in the read callback and kept until libpng has unwound, so no
// exception ever passes through libpng's frames.

#include "img/ImageReader.h"

#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <exception>

namespace img {

namespace {

const int SIGNATURE_SIZE = 8;
const int MESSAGE_SIZE = 256;
// Most decoded bytes one byte of the file can become: deflate expands at most 1032 times,
// and rows of 1-bit pixels widen 8 times to a byte per pixel.
const int64_t MAX_EXPANSION = 1032 * 8;

// libpng refuses headers wider or taller than this before it sizes its row buffers. It
// lies far above what the engine accepts, so every image a texture can hold passes and
// the engine's own size check names the limit for the sizes in between.
const png_uint_32 MAX_PNG_SIZE = 4 * gr::SurfaceFormat::MAX_SURFACE_SIZE;
// Most bytes libpng may buffer for one chunk. The reader keeps only the palette and the
// transparency chunk (at most 768 bytes), so this is a backstop far above any real file.
const png_alloc_size_t MAX_CHUNK_BYTES = 8 * 1024 * 1024;

// Chunks the engine has no use for. libpng would otherwise buffer each one whole,
// sized by the length the file claims, before finding out that the data is not there;
// told to ignore them, it skips their bytes in small pieces.
// Each name ends in a zero, as libpng takes them.
const char IGNORED_CHUNKS[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0"
    "pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";
const int CHUNK_NAME_SIZE = 5;

// What the callbacks leave for the decoder: the stream, libpng's error text, or an
// exception raised by the stream while libpng was on the stack.
struct PngState {
  io::InputStream* in;
  std::exception_ptr pending;
  char message[MESSAGE_SIZE];
};

// The header as libpng reports it after the transformations, with palette and alphas.
struct PngHeader {
  png_uint_32 width;
  png_uint_32 height;
  int bitDepth;
  int colorType;
  size_t rowBytes;
  int paletteCount;
  png_color palette[PNG_MAX_PALETTE_LENGTH];
  int alphaCount;
  png_byte alpha[PNG_MAX_PALETTE_LENGTH];
};

void errorhandler(png_structp png, png_const_charp message) {
  PngState* state = static_cast<PngState*>(png_get_error_ptr(png));
  std::strncpy(state->message, message ? message : "", MESSAGE_SIZE - 1);
  state->message[MESSAGE_SIZE - 1] = 0;
  png_longjmp(png, 1);
}

void warninghandler(png_structp, png_const_charp) {}

void readfunc(png_structp png, png_bytep data, png_size_t length) {
  PngState* state = static_cast<PngState*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    // A short read is an error here: libpng would otherwise work on bytes never written.
    const int count = length > INT_MAX ? INT_MAX : static_cast<int>(length);
    if (length > INT_MAX || state->in->read(data, count) != count) {
      state->pending = std::make_exception_ptr(
          io::IOException(lang::Format("Failed to read {0} bytes from {1}",
                                       static_cast<double>(length), state->in->toString())));
      failed = true;
    }
  } catch (...) {
    state->pending = std::current_exception();
    failed = true;
  }
  // Outside the handler: the jump must not leave a catch block behind.
  if (failed) {
    png_error(png, "stream read failed");
  }
}

// Owns libpng's read and info structures for the length of one decode.
class PngReadStructs {
 public:
  PngReadStructs(PngState* state) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, errorhandler, warninghandler);
    if (!png) {
      lang::throwError(io::IOException(lang::Format(
          "png_create_read_struct failed while loading \"{0}\"", state->in->toString())));
    }
    info = png_create_info_struct(png);
    if (!info) {
      png_destroy_read_struct(&png, nullptr, nullptr);
      lang::throwError(io::IOException(lang::Format(
          "png_create_info_struct failed while loading \"{0}\"", state->in->toString())));
    }
  }
  ~PngReadStructs() { png_destroy_read_struct(&png, &info, nullptr); }
  PngReadStructs(const PngReadStructs&) = delete;
  PngReadStructs& operator=(const PngReadStructs&) = delete;

  png_structp png;
  png_infop info;
};

// Sets up reading and reads the header; false when libpng failed.
bool readPngHeader(png_structp png, png_infop info, PngState* state, PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_set_read_fn(png, state, readfunc);
  png_set_sig_bytes(png, SIGNATURE_SIZE);
  // Unknown chunks first (the default), then the known ones the engine does not use.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER,
                              reinterpret_cast<png_const_bytep>(IGNORED_CHUNKS),
                              sizeof IGNORED_CHUNKS / CHUNK_NAME_SIZE);
  png_set_user_limits(png, MAX_PNG_SIZE, MAX_PNG_SIZE);
  png_set_chunk_malloc_max(png, MAX_CHUNK_BYTES);
  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  if (bitDepth < 8) {
    png_set_expand(png);
  }
  if (bitDepth > 8) {
    // Rows hold 8 bits per channel; a transparent colour becomes alpha as it would at
    // 8 bits of a palette, which must be asked for before the update.
    png_set_strip_16(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
      png_set_tRNS_to_alpha(png);
    }
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colorType,
               nullptr, nullptr, nullptr);
  header->rowBytes = png_get_rowbytes(png, info);

  header->paletteCount = 0;
  if (header->colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) && palette) {
      header->paletteCount = count < PNG_MAX_PALETTE_LENGTH ? count : PNG_MAX_PALETTE_LENGTH;
      std::memcpy(header->palette, palette, header->paletteCount * sizeof(png_color));
    }
  }
  header->alphaCount = 0;
  if (png_get_valid(png, info, PNG_INFO_tRNS) && header->bitDepth <= 8) {
    png_bytep alpha = nullptr;
    int count = 0;
    if (png_get_tRNS(png, info, &alpha, &count, nullptr) && alpha) {
      header->alphaCount = count < PNG_MAX_PALETTE_LENGTH ? count : PNG_MAX_PALETTE_LENGTH;
      std::memcpy(header->alpha, alpha, header->alphaCount);
    }
  }
  return true;
}

// Reads every row; false when libpng failed.
bool readPngImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_image(png, rows);
  return true;
}

[[noreturn]] void throwPngFailure(PngState& state) {
  if (state.pending) {
    std::rethrow_exception(state.pending);
  }
  lang::throwError(io::IOException(
      lang::Format("{0} while loading \"{1}\"", state.message, state.in->toString())));
}

}  // namespace

void ImageReader::readHeader_png() {
  png_byte signature[SIGNATURE_SIZE] = {};
  m_in->read(signature, SIGNATURE_SIZE);
  if (png_sig_cmp(signature, 0, SIGNATURE_SIZE) != 0) {
    lang::throwError(io::IOException(lang::Format(
        "png_check_sig failed while loading \"{0}\". File is not png?", m_in->toString())));
  }

  PngState state;
  state.in = m_in;
  state.message[0] = 0;
  PngReadStructs structs(&state);
  PngHeader header;
  if (!readPngHeader(structs.png, structs.info, &state, &header)) {
    throwPngFailure(state);
  }

  gr::SurfaceFormat format;
  switch (header.colorType) {
    case PNG_COLOR_TYPE_GRAY:
      format = gr::SurfaceFormat::L8;
      break;
    case PNG_COLOR_TYPE_RGB:
      format = gr::SurfaceFormat::B8G8R8;
      break;
    case PNG_COLOR_TYPE_PALETTE:
      format = gr::SurfaceFormat::P8;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      format = gr::SurfaceFormat::A8L8;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      format = gr::SurfaceFormat::A8B8G8R8;
      break;
    default:
      format = gr::SurfaceFormat::UNKNOWN;
      break;
  }
  const int width = header.width > INT_MAX ? INT_MAX : static_cast<int>(header.width);
  const int height = header.height > INT_MAX ? INT_MAX : static_cast<int>(header.height);
  checkSurfaceSize(m_in, width, height, format);
  const int scanlineSize = format.getMemoryUsage(width, 1);
  // Rows are sized for the chosen format; anything else libpng would deliver is refused.
  if (format == gr::SurfaceFormat::UNKNOWN || header.bitDepth != 8 ||
      header.rowBytes != static_cast<size_t>(scanlineSize)) {
    lang::throwError(io::IOException(
        lang::Format("Unsupported image file format while reading {0}", m_in->toString())));
  }

  if (format == gr::SurfaceFormat::P8) {
    std::memset(m_palette, 0xFF, sizeof m_palette);
    for (int i = 0; i < header.paletteCount; ++i) {
      m_palette[i * 4 + 0] = header.palette[i].blue;
      m_palette[i * 4 + 1] = header.palette[i].green;
      m_palette[i * 4 + 2] = header.palette[i].red;
    }
    for (int i = 0; i < header.alphaCount; ++i) {
      m_palette[i * 4 + 3] = header.alpha[i];
    }
    m_paletteFormat = gr::SurfaceFormat::A8R8G8B8;
  }
  m_format = format;
  m_width = width;
  m_height = height;
  m_bitsPerPixel = format.bitsPerPixel();
  m_scanlineSize = scanlineSize;
  m_mipLevels = 1;
  m_surfaces = 1;
  m_surfaceIndex = 0;

  // A header that claims far more pixels than the rest of the file can hold fails before
  // the surface is allocated, as libpng would after it.
  const int available = m_in->available();
  if (available >= 0 && static_cast<int64_t>(scanlineSize) * height > available * MAX_EXPANSION) {
    lang::throwError(io::IOException(
        lang::Format("Not enough image data while loading \"{0}\"", m_in->toString())));
  }

  m_surfaceBuffers.clear();
  m_surfaceBuffers.add(Surface());
  Surface& surface = m_surfaceBuffers[0];
  surface.width = width;
  surface.height = height;
  surface.data.resize(scanlineSize * height, 0);
  lang::Array<unsigned char*> rows(height);
  for (int y = 0; y < height; ++y) {
    rows[y] = surface.data.data() + static_cast<ptrdiff_t>(y) * scanlineSize;
  }
  if (!readPngImage(structs.png, rows.data())) {
    throwPngFailure(state);
  }
}

}  // namespace img
