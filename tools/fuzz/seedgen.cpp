// Writes the small seed corpora the fuzzers start from: seedgen <folder> creates
// <folder>/<target>/ for every harness and fills it with valid (and a few nearly valid)
// inputs made here, so no sample file from elsewhere is needed.

#include <png.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DataFileNumbers.h"
#include "ScaledRecord.h"
#include "lang/Array.h"
#include "lang/Huffman16.h"
#include "tools/reswriter/ResWriter.h"
#include "tools/scenewriter/SceneWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The output folder, set once in main from argv[1] before any seed is written.
std::string g_root;

// Appends bytes through chainable calls: u16 and u32 write little-endian, the be variants
// big-endian, so u32(0x01020304) gives 04 03 02 01 and u32be gives 01 02 03 04.
struct Builder {
  Bytes bytes;
  // Only the low 8 bits are kept, which the wider writers rely on when they pass shifted values
  // unmasked.
  Builder& u8(unsigned v) {
    bytes.push_back(uint8_t(v));
    return *this;
  }
  Builder& u16(unsigned v) { return u8(v).u8(v >> 8); }
  Builder& u32(unsigned v) { return u16(v).u16(v >> 16); }
  Builder& u16be(unsigned v) { return u8(v >> 8).u8(v); }
  Builder& u32be(uint32_t v) { return u16be(v >> 16).u16be(v); }
  // Writes the float's bit pattern big-endian, so 1.0f becomes 3F 80 00 00.
  Builder& f32be(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return u32be(bits);
  }
  // A 16-bit big-endian byte length, then the bytes as they stand, with no terminator.
  Builder& utf(const std::string& s) { return u16be(unsigned(s.size())).text(s); }
  Builder& zeros(size_t n) { return fill(n, 0, 0); }
  Builder& raw(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  Builder& text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // Each byte is first plus i times step, cut to 8 bits: fill(4, 3, 17) gives 3, 20, 37, 54 and
  // fill(3, 250, 13) gives 250, 7, 20.
  Builder& fill(size_t n, int first, int step) {
    for (size_t i = 0; i < n; ++i) {
      u8(unsigned(first + int(i) * step));
    }
    return *this;
  }
};

// One counter serves all targets, so names run seed-1, seed-2 and on across folders in call order
// and no file is overwritten within a run. mkdir fails once the folder exists, so its result is
// ignored; a real failure shows at fopen, which ends the program with status 1.
void write(const std::string& target, const Bytes& bytes) {
  static int counter = 0;
  const std::string folder = g_root + "/" + target;
  mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/seed-" + std::to_string(++counter);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::perror(path.c_str());
    std::exit(1);
  }
  if (!bytes.empty()) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
  }
  std::fclose(file);
}

void write(const std::string& target, const std::string& text) {
  write(target, Bytes(text.begin(), text.end()));
}

// Image seeds start with the harness's selector byte: kind in the low nibble, target
// format in bits 4-5.
enum Kind { BMP = 0, TGA = 1, PNG = 2, NTX = 3, PVR = 4 };

// Each image is written four times, once per target format 0 to 3, behind a selector byte: a PNG
// for target 3 starts with 0x32.
void writeImage(int kind, const Bytes& file) {
  for (int target = 0; target < 4; ++target) {
    Builder seed;
    seed.u8(unsigned(kind | (target << 4))).raw(file);
    write("image", seed.bytes);
  }
}

Bytes bmp(int width, int height, int bits, int infoSize, int paletteCount) {
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 8 bits take 8 bytes, 7 pixels at 4 bits
  // take (28 + 7) / 8 = 4.
  const int rowBytes = ((width * bits + 7) / 8 + 3) & ~3;
  const int entryBytes = infoSize == 12 ? 3 : 4;
  // Pixels start after the 14-byte file header, the info header and the palette, 3 bytes an entry
  // with the 12-byte header and 4 otherwise: bmp(5, 3, 8, 40, 4) gives 14 + 40 + 16 = 70, and a
  // file size of 70 + 8 * 3 = 94.
  const int offset = 14 + infoSize + paletteCount * entryBytes;
  Builder b;
  b.u8('B').u8('M').u32(unsigned(offset + rowBytes * height)).u32(0).u32(unsigned(offset));
  if (infoSize == 12) {
    // The 12-byte header holds 16-bit width and height and no compression or palette fields.
    b.u32(12).u16(unsigned(width)).u16(unsigned(height)).u16(1).u16(unsigned(bits));
  } else {
    b.u32(unsigned(infoSize)).u32(unsigned(width)).u32(unsigned(height)).u16(1).u16(unsigned(bits));
    b.u32(0)
        .u32(unsigned(rowBytes * height))
        .u32(2835)
        .u32(2835)
        .u32(unsigned(paletteCount))
        .u32(0);
    // Headers larger than 40 bytes are padded with zeros, 24 bytes for the 64-byte one.
    for (int i = 40; i < infoSize; ++i) {
      b.u8(0);
    }
  }
  for (int i = 0; i < paletteCount; ++i) {
    b.u8(unsigned(i * 40)).u8(unsigned(255 - i * 30)).u8(unsigned(i * 7));
    if (entryBytes == 4) {
      b.u8(0);
    }
  }
  b.fill(size_t(rowBytes * height), 3, 17);
  return b.bytes;
}

Bytes tga(int imageType, int width, int height, int depth, int mapLength, int mapBits,
          int descriptor, const Bytes& pixels) {
  Builder b;
  // The 18-byte header: ID length 3 for the text that follows, a colour map type of 1 only when
  // there is a map, the image type, map start and length, entry bits, a zero origin, size, depth
  // and descriptor.
  b.u8(3).u8(mapLength ? 1 : 0).u8(unsigned(imageType)).u16(0).u16(unsigned(mapLength));
  b.u8(unsigned(mapBits)).u16(0).u16(0).u16(unsigned(width)).u16(unsigned(height));
  b.u8(unsigned(depth)).u8(unsigned(descriptor)).text("id!");
  // The map takes whole bytes per entry: 4 entries of 24 bits are 12 bytes, 3 of 16 bits are 6.
  b.fill(size_t(mapLength * ((mapBits + 7) / 8)), 9, 31);
  b.raw(pixels);
  return b.bytes;
}

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) {}

Bytes png(int width, int height, int colorType, int bitDepth, bool interlaced, bool transparency) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, and the program then exits instead of keeping a
  // half-written seed.
  if (setjmp(png_jmpbuf(png))) {
    std::fprintf(stderr, "png write failed\n");
    std::exit(1);
  }
  png_set_write_fn(png, &out, pngWrite, pngFlush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Palette images get four colours; the three alpha values cover entries 0 to 2 and leave entry 3
  // opaque.
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    png_set_PLTE(png, info, palette, 4);
    if (transparency) {
      png_byte alpha[3] = {0, 128, 255};
      png_set_tRNS(png, info, alpha, 3, nullptr);
    }
  } else if (transparency &&
             (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_GRAY)) {
    // RGB and grey images mark one colour, 1 in every channel, as transparent; alpha types get no
    // tRNS.
    png_color_16 colour = {};
    colour.red = colour.green = colour.blue = colour.gray = 1;
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  png_write_info(png, info);
  const int channels = colorType == PNG_COLOR_TYPE_RGB          ? 3
                       : colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                : 1;
  // Bytes per row round the bits up: 9 pixels of 2 bits take 3 bytes, 3 RGB pixels of 16 bits take
  // 18.
  const size_t rowBytes = (size_t(width) * channels * bitDepth + 7) / 8;
  std::vector<Bytes> rows(size_t(height), Bytes(rowBytes, 0));
  std::vector<png_bytep> pointers;
  for (int y = 0; y < height; ++y) {
    for (size_t x = 0; x < rowBytes; ++x) {
      // Only 8-bit palette images need values limited to 0 to 3, the four palette entries; at 2
      // bits every field is already below 4, and the other types take x * 13 + y * 7 cut to a
      // byte.
      rows[y][x] = uint8_t(colorType == PNG_COLOR_TYPE_PALETTE && bitDepth == 8 ? (x + y) % 4
                                                                                : x * 13 + y * 7);
    }
    pointers.push_back(rows[y].data());
  }
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Pairs bytes into little-endian 16-bit words, padding an odd last byte with 0, compresses them
// and puts the 32-bit little-endian word count in front: a 5-byte body gives 3 words.
Bytes huffmanPacked(const Bytes& body) {
  std::vector<unsigned short> words;
  for (size_t i = 0; i < body.size(); i += 2) {
    words.push_back((unsigned short)(body[i] | ((i + 1 < body.size() ? body[i + 1] : 0) << 8)));
  }
  lang::Huffman16 coder;
  lang::Array<unsigned char> packed;
  coder.compress(words.data(), int(words.size()), &packed);
  Builder out;
  out.u32(unsigned(words.size())).raw(Bytes(packed.begin(), packed.end()));
  return out.bytes;
}

Bytes ntx(int width, int height, unsigned format, int bytesPerPixel, int paletteEntries,
          bool compressed) {
  Builder header;
  // Seven 16-bit little-endian fields: 259, width, height, format, palette entries, 3 when
  // compressed and 1 otherwise, then 0.
  header.u16(259).u16(unsigned(width)).u16(unsigned(height)).u16(format);
  header.u16(unsigned(paletteEntries)).u16(compressed ? 3 : 1).u16(0);
  Builder body;
  body.fill(size_t(paletteEntries * bytesPerPixel), 5, 11);
  // With a palette each pixel is one index byte cycling through the entries, so ntx(4, 2, 4, 4,
  // 16, false) holds 64 palette bytes and 8 indices; without one, each pixel takes bytesPerPixel
  // bytes.
  const int pixelBytes = paletteEntries ? 1 : bytesPerPixel;
  for (int i = 0; i < width * height * pixelBytes; ++i) {
    body.u8(unsigned(paletteEntries ? i % paletteEntries : i * 29));
  }
  // Compression replaces the whole body, palette included.
  header.raw(compressed ? huffmanPacked(body.bytes) : body.bytes);
  return header.bytes;
}

// Each side is first raised to the format's smallest block: a 2x1 level at 4 bits with minimum 8
// takes 8 * 8 * 4 / 8 = 32 bytes.
int pvrBytes(int width, int height, int bitsPerPixel, int minWidth, int minHeight) {
  const int w = width > minWidth ? width : minWidth;
  const int h = height > minHeight ? height : minHeight;
  return w * h * bitsPerPixel / 8;
}

Bytes pvr(int width, int height, int mips, unsigned flags, int bitsPerPixel, int faces,
          int minSide) {
  Builder b;
  // Thirteen 32-bit little-endian fields, 52 bytes as the first one says: height before width, mip
  // count, flags, a zero, bits per pixel, four channel masks, a fixed tag and the face count.
  b.u32(52).u32(unsigned(height)).u32(unsigned(width)).u32(unsigned(mips)).u32(flags).u32(0);
  b.u32(unsigned(bitsPerPixel)).u32(0xFF).u32(0xFF00).u32(0xFF0000).u32(0xFF000000);
  b.u32(0x21525650).u32(unsigned(faces));
  for (int face = 0; face < faces; ++face) {
    // Levels run from 0 to mips inclusive, sides halving but never below 1: pvr(8, 4, 2, ...)
    // stores 8x4, 4x2 and 2x1 for each face.
    for (int level = 0; level <= mips; ++level) {
      const int w = width >> level > 0 ? width >> level : 1;
      const int h = height >> level > 0 ? height >> level : 1;
      b.fill(size_t(pvrBytes(w, h, bitsPerPixel, minSide, minSide)), face * 50 + level, 7);
    }
  }
  return b.bytes;
}

void imageSeeds() {
  writeImage(BMP, bmp(3, 2, 24, 40, 0));
  writeImage(BMP, bmp(5, 3, 8, 40, 4));
  writeImage(BMP, bmp(7, 2, 4, 40, 16));
  writeImage(BMP, bmp(2, 2, 16, 40, 0));
  writeImage(BMP, bmp(2, 3, 32, 64, 0));
  writeImage(BMP, bmp(3, 2, 8, 12, 256));
  writeImage(BMP, bmp(2, 2, 24, 12, 0));

  Builder rgb;
  rgb.fill(3 * 2 * 3, 1, 9);
  // Image type 2 is uncompressed true colour, 1 colour-mapped and 3 grey; descriptor 0x20 marks a
  // top-left origin and 0x28 adds 8 alpha bits.
  writeImage(TGA, tga(2, 3, 2, 24, 0, 0, 0, rgb.bytes));
  Builder argb;
  argb.fill(2 * 2 * 4, 200, 3);
  writeImage(TGA, tga(2, 2, 2, 32, 0, 0, 0x28, argb.bytes));
  writeImage(TGA, tga(1, 4, 1, 8, 4, 24, 0, {0, 1, 2, 3}));
  writeImage(TGA, tga(1, 2, 2, 8, 3, 16, 0x20, {0, 1, 2, 2}));
  writeImage(TGA, tga(3, 3, 1, 8, 0, 0, 0, {9, 99, 200}));
  // Run-length rows: a repeat packet and a raw packet per row.
  writeImage(TGA, tga(10, 5, 2, 24, 0, 0, 0,
                      {0x81, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x84, 9, 9, 9}));
  // Colour-mapped run-length: each 0x83 packet repeats one index over 4 pixels, two packets
  // filling the 4x2 image.
  writeImage(TGA, tga(9, 4, 2, 8, 4, 32, 0, {0x83, 2, 0x83, 1}));
  // Run-length true colour at 16 bits: a raw packet of two pixels fills the one row, and a repeat
  // packet follows it.
  writeImage(TGA, tga(10, 2, 1, 16, 0, 0, 0, {0x01, 1, 2, 3, 4, 0x81, 0xFF, 0x7F}));

  writeImage(PNG, png(3, 2, PNG_COLOR_TYPE_RGB, 8, false, false));
  writeImage(PNG, png(4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false));
  writeImage(PNG, png(5, 2, PNG_COLOR_TYPE_PALETTE, 8, false, true));
  writeImage(PNG, png(9, 3, PNG_COLOR_TYPE_PALETTE, 2, false, false));
  writeImage(PNG, png(3, 3, PNG_COLOR_TYPE_GRAY, 16, false, true));
  writeImage(PNG, png(2, 5, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false));
  writeImage(PNG, png(3, 1, PNG_COLOR_TYPE_RGB, 16, true, true));
  writeImage(PNG, png(6, 2, PNG_COLOR_TYPE_GRAY, 1, false, false));

  writeImage(NTX, ntx(4, 2, 3, 4, 0, false));   // A8R8G8B8
  writeImage(NTX, ntx(3, 3, 7, 2, 0, false));   // R5G6B5
  writeImage(NTX, ntx(4, 2, 4, 4, 16, false));  // X8R8G8B8 palette
  writeImage(NTX, ntx(5, 2, 1, 3, 4, false));   // R8G8B8 palette
  writeImage(NTX, ntx(4, 4, 3, 4, 0, true));    // compressed
  writeImage(NTX, ntx(6, 2, 12, 1, 0, true));   // L8, compressed
  writeImage(NTX, ntx(4, 2, 5, 4, 16, true));   // palette, compressed

  writeImage(PVR, pvr(4, 2, 0, 0x12, 32, 1, 1));          // A8B8G8R8
  writeImage(PVR, pvr(8, 4, 2, 0x13, 16, 1, 1));          // R5G6B5, mips
  writeImage(PVR, pvr(2, 2, 0, 0x16 | 0x1000, 8, 6, 1));  // L8 cube map
  // The last argument is the smallest stored side, so the 4x4 mip of this 8x8 image is still
  // stored as 8x8, 32 bytes.
  writeImage(PVR, pvr(8, 8, 1, 0x19 | 0x8000, 4, 1, 8));  // PVRTC 4bpp
  writeImage(PVR, pvr(16, 8, 0, 0x18, 2, 1, 16));         // PVRTC 2bpp
  writeImage(PVR, pvr(8, 4, 1, 0x36, 4, 1, 4));           // ETC1
  writeImage(PVR, pvr(3, 5, 0, 0x15, 24, 1, 1));          // B8G8R8
  writeImage(PVR, pvr(2, 2, 1, 0x17, 16, 2, 1));          // A8L8, two faces
}

void textSeeds() {
  // Two selector bytes, low byte first, then the pattern; each of the 11 patterns goes out with
  // three selectors, 33 seeds.
  for (const char* pattern :
       {"{0}", "a {0} b {1,x} c {2,X} d {3,#.##} e {4,000} f {5,d}", "\\{0} {1,i}{2}",
        "{9,0.000000} {8} {7,#}", "{", "}", "{}", "{x}", "{0", "\\\\{0}", "{0,00000000000000.}"}) {
    for (unsigned kinds : {0x0003u, 0x00AAu, 0xFFFAu}) {
      Builder seed;
      seed.u8(kinds).u8(kinds >> 8).text(pattern);
      write("format", seed.bytes);
    }
  }

  for (const char* number :
       {"3.14", "-1e10", "  +.5e-3", "1d5", "12345678901234567890123", "abc", "1e", "1e+", "-.",
        ".e1", "7.", "  42 word", "1e999999999999", "0.000000000000000000001234",
        "99999999999999999999999999999999999999999e-40", "\t-2147483649"}) {
    write("number", std::string(number));
  }

  const std::string utf8 = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 z";
  // The selector byte follows the UTF harness: 0x01 decodes UTF-8 and encodes ASCII, 0x26 decodes
  // UTF32BE and encodes UTF16LE.
  for (unsigned selector : {0x01u, 0x0Au, 0x13u, 0x26u, 0x3Bu, 0x20u}) {
    write("utf", std::string(1, char(selector)) + utf8);
  }
  // Selector 0x1B decodes and encodes as UTF16BE; 0x3E below decodes as UTF32BE and encodes as
  // UTF32LE.
  write("utf", std::string("\x1B\x00\xD8\x3D\xDE\x00\x00\x41\xDC\x00", 10));
  write("utf", std::string("\x3E\x00\x01\xF6\x00\x00\x00\x00\x41", 9));

  for (const Bytes& values : {Bytes{1, 0, 1, 0, 2, 0, 3, 0}, Bytes(64, 7), Bytes{9, 9},
                              Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3, 4}}) {
    std::vector<unsigned short> words;
    // Bytes pair into little-endian words: Bytes{9, 9} gives one word and the 64-byte run gives
    // 32.
    for (size_t i = 0; i + 1 < values.size(); i += 2) {
      words.push_back((unsigned short)(values[i] | (values[i + 1] << 8)));
    }
    lang::Huffman16 coder;
    lang::Array<unsigned char> packed;
    coder.compress(words.data(), int(words.size()), &packed);
    Builder seed;
    // The first byte is half the word count, cut to 8 bits: 0 for one word, 16 for 32.
    seed.u8(unsigned(words.size() / 2)).raw(Bytes(packed.begin(), packed.end()));
    write("huffman", seed.bytes);
  }
}

void ioSeeds() {
  {
    // Script bytes are taken from the end: a count, then that many operations.
    Builder stream;
    stream.u16be(5).text("hello").u16be(3).text("abc").u16be(2).text("\xC3\xA9");
    stream.u8(0).u8(0).u8(0).u8(42).u16be(0xFFFF).fill(8, 0x40, 1).text("tail");
    stream.u8(0x00).u8(0x51).u8(0x02).u8(0x04).u8(0x05).u8(0x07).u8(0x83).u8(0x9A).u8(0x0B);
    // The last byte, 9, counts the nine operation bytes just before it.
    stream.u8(9);
    write("datainput", stream.bytes);
    Builder utfOnly;
    // A string announced as 32767 bytes with only five behind it; the last byte counts the three
    // operations before it.
    utfOnly.u16be(0x7FFF).text("short").u8(0x00).u8(0x01).u8(0x02).u8(3);
    write("datainput", utfOnly.bytes);
  }

  // Explicit lengths keep the embedded NULs: the third path is 25 bytes with a NUL at index 12.
  for (const std::string& path :
       {std::string("a/b/../c.txt"), std::string("c:\\dir\\.\\file.tar.gz"),
        std::string("/../x/./y/..\0sub/name.ext", 25), std::string("../../up\0../z", 13),
        std::string("data/\0/abs.png", 14), std::string("dir.with.dots/"),
        std::string("//double//slash/."), std::string(240, 'a') + "/b.c"}) {
    write("pathname", path);
  }

  for (const char* text : {"a = 1; b = 2.5 3 4\nflag = yes -- comment\nv=1 2 3 4\n",
                           "Key=Value\nkey = 7", "x=-.5e3 1e-2 +3 4;y=true;z=disabled",
                           "broken line\na=1", "n = 1e40\nm=2147483648", "v = 1 2\nw =\n= 3"}) {
    write("properties", std::string(text));
  }

  for (const char* index :
       {"a.dat,x/one.txt,0,10\na.dat,two,10,90\nb.dat,three,0,0\n", "a.dat,big,50,51\n",
        "missing.dat,m,0,0\n", "a.dat,,,\n,\n", "a.dat,neg,-1,5\n", "a.dat,only\n",
        "../a.dat,up,0,1\n", "a.dat,huge,2147483647,2147483647\n"}) {
    write("filebundle", std::string(index));
  }
}

// Responses, argument vectors, announced streams, scripts and table texts; the first
// bytes of each follow its harness's layout.
void readerSeeds() {
  for (const char* response :
       {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello",
        "HTTP/1.0 404 Not Found\r\nServer: x\r\n\r\nno length, ends at close",
        "HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\nshort",
        "HTTP/1.1 200 OK\r\nContent-Length:  12 \r\ncontent-length: 12\r\n\r\ntwelve bytes",
        "HTTP/1.1 2000 Bad\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n"}) {
    for (char mode : {'\0', '\1'}) {
      write("http", std::string(1, mode) + response);
    }
  }

  const std::vector<std::vector<std::string>> vectors = {
      {"game", "-width", "640", "-data", "folder"},
      {"game", "--flag"},
      {"game"},
      {"game", "-width", "-12x", "-width"}};
  for (const std::vector<std::string>& arguments : vectors) {
    std::string joined;
    for (const std::string& argument : arguments) {
      // Arguments are joined by single NULs with none at the end, so game and --flag become 11
      // bytes.
      joined += (joined.empty() ? "" : std::string(1, '\0')) + argument;
    }
    write("cmdline", joined);
  }

  Builder announced;
  // A 32-bit little-endian length, one byte, then the data: here 10 announced and present; below,
  // 0xFFFFFFFF with 2000 bytes, 100 with 50, and 0x7FFFFFFF with 48.
  announced.u32(10).u8(0).text("0123456789");
  write("bytearray", announced.bytes);
  Builder unknown;
  unknown.u32(0xFFFFFFFF).u8(100).fill(2000, 0, 1);
  write("bytearray", unknown.bytes);
  Builder shortSource;
  shortSource.u32(100).u8(7).fill(50, 1, 3);
  write("bytearray", shortSource.bytes);
  Builder claimed;
  claimed.u32(0x7FFFFFFF).u8(0).fill(48, 2, 5);
  write("bytearray", claimed.bytes);

  for (const char* script : {"local t = {} for i = 1, 10 do t[i] = i * i end x = #t",
                             "function f(a, ...) return select('#', ...) end y = f(1, 2, 3)",
                             "s = ('ab'):rep(3) .. string.format('%d', 7)", "while true do end",
                             "return", "x = {", "\27Lua"}) {
    // The script harness reads byte 0 as the piece size minus 1 and byte 1 modulo 3 as the
    // declared size: 07 00 gives 8-byte pieces and the full length, 00 01 gives 1-byte pieces and
    // half the length.
    write("script", std::string("\x07\x00", 2) + script);
    write("script", std::string("\x00\x01", 2) + script);
  }

  for (const char* table : {"x = 1\ny = {1, 2, 3}\nname = \"level\"",
                            "data = {a = {b = {c = true}}, [1] = -0.5, [\"k\"] = 1e38}", "t = {",
                            "x = 1 y = x .. 'z'"}) {
    // An even first byte sends the rest to the table-text harness as text.
    write("tabletext", std::string(1, '\0') + table);
  }
  // An odd first byte makes the rest drive the random-table generator instead.
  write("tabletext", std::string("\x01\x05\x03\x80\x11\x2a\x01\x00\x09", 9));
}

// Scene files of every kind of record, in the newest and a few older layouts, written by
// our scene writer from a description and an OBJ mesh.
void sceneSeeds() {
  // One quad with four texture coordinates and one normal, its face indexing them 1-based as
  // position/uv/normal.
  const std::string obj =
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
      "f 1/1/1 2/2/1 3/3/1 4/4/1\n";
  scenewriter::Scene scene = scenewriter::readDescription(
      "texture wall.tga\n"
      "material stone plain\nparam texture BASEMAP 0\nparam vector TINT 1 1 1 1\n"
      "param float POWER 2\n"
      "primitive 0 lines\nstream DT_POSITION V3_32 0 0 0 1 1 1 2 2 2\nindices 0 1 1 2\n"
      "mesh body - 0\nposition 1 2 3\n"
      "camera eye - 1 100 60\nlight lamp body spot 1 1 1 0 100 20 40\n"
      "dummy marker - -1 -1 -1 1 1 1\nlines axes body\nline 0 0 0 1 0 0\npath 0 1\n"
      "node pivot marker\nid 5\n"
      "animation body stop 2 2 0\npkey 0 0 0\npkey 1 0 0\npkey 2 0 0\nrkey 0 0 0 1\n"
      "rkey 0 0 0.7071 0.7071\nrkey 0 0 1 0\n"
      "property body PerspectiveCorrection = 50\nproperty body billboard = 1\n",
      "");
  // The OBJ primitive follows the description's one primitive, so node 0 refers to it as 1.
  scene.primitives.push_back(scenewriter::readObj(obj, 0));
  scene.nodes[0].primitives.push_back(1);
  scene.nodes[0].bones.push_back({4, scenewriter::Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}});
  // The same scene in six layouts, newest first; the loop leaves the version at 175.
  for (int version : {193, 192, 191, 190, 185, 175}) {
    scene.version = version;
    write("scene", scenewriter::write(scene));
  }
  // Back to the newest layout for the sampled animation, then a default-constructed scene.
  scene.version = 193;
  scenewriter::Animation sampled;
  sampled.node = "pivot";
  sampled.sampled = true;
  sampled.rotationRate = 4;
  sampled.positionCurve = {{0, 0, 0, 0}, {1, 1, 1, 0.5f}, {2, 0, 0, 1}};
  sampled.rotations = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
  sampled.scaleCurve = {{1, 1, 1, 0}};
  sampled.endTime = 1.f;
  scene.animations.push_back(sampled);
  write("scene", scenewriter::write(scene));
  write("scene", scenewriter::write(scenewriter::Scene()));
}

// Scene files at the count limits, made byte by byte in the newest layout and written in
// the harness's scaled form (ScaledRecord.h): each holds one copy of the record that a
// count counts, and the harness repeats it, so the seeds stay small however large the
// files they stand for.
class LimitScene {
 public:
  LimitScene() {
    // The tag, version 193, then a 32-bit and a 16-bit zero ahead of the platform code.
    bytes.text("hgrf").u16be(193).u32be(0).u16be(0).u16be(7);  // platform: gl2
    bytes.u8(0).f32be(0.f).f32be(1000.f).f32be(1.f).f32be(1.f).f32be(1.f);
    section(0);
    bytes.u32be(0).u32be(1).utf("m").utf("s").u32be(0).u8(0).u8(0).u8(0);  // one material
  }
  // The sections before n empty (check id and a count of 0), then section n's check id
  // and, after section 0, its count.
  LimitScene& section(int n, uint32_t count = 0) {
    // next is the section written next: on a fresh scene, section(6, 1) writes the ids of sections
    // 1 to 5 with count 0, then section 6's id and count 1. A call for a section already written
    // still writes the next id, so calls must go in increasing order.
    while (next < n) {
      bytes.u32be(0x12345600u + unsigned(next++)).u32be(0);
    }
    bytes.u32be(0x12345600u + unsigned(next++));
    if (n > 0) {
      bytes.u32be(count);
    }
    return *this;
  }
  // The record from here to the next end() is the one repeated.
  LimitScene& begin() {
    // start and length mark the repeated record; a later begin replaces an earlier span, so each
    // seed repeats one record.
    start = bytes.bytes.size();
    return *this;
  }
  LimitScene& end() {
    length = bytes.bytes.size() - start;
    return *this;
  }
  // A primitive of V3_32 positions and zero indices whose record holds one position and
  // at most one index: the position (repeatPositions) or the index is the repeated record.
  LimitScene& primitive(uint32_t vertices, uint32_t indices, bool repeatPositions, int usedBones) {
    // Counts, one stream named DT_POSITION of type V3_32, two 16-bit values and eight floats, then
    // the single stored position or index that the scaled form repeats up to the count.
    bytes.u32be(vertices).u32be(indices).u8(1).utf("DT_POSITION").utf("V3_32");
    bytes.u16be(0).u16be(3);
    bytes.f32be(1.f).f32be(0.f).f32be(0.f).f32be(0.f).f32be(1.f).f32be(0.f).f32be(0.f).f32be(0.f);
    if (repeatPositions) {
      begin().bytes.f32be(1.f).f32be(2.f).f32be(3.f);
      end();
    } else {
      bytes.f32be(1.f).f32be(2.f).f32be(3.f);
      if (indices > 0) {
        begin().bytes.u16be(0);
        end();
      }
    }
    bytes.u8(unsigned(usedBones)).fill(size_t(usedBones), 0, 1);
    return *this;
  }
  LimitScene& node(const std::string& name, int parent) {
    bytes.utf(name);
    for (int i = 0; i < 12; ++i) {
      // Twelve floats, 1 at positions 0, 5 and 10 and 0 elsewhere.
      bytes.f32be(i % 5 == 0 ? 1.f : 0.f);
    }
    // Two zero counts and the parent index; -1 goes out as 0xFFFFFFFF.
    bytes.u32be(0).u32be(0).u32be(uint32_t(parent));
    return *this;
  }
  // The rest of the sections empty, and the scaled seed with copies of the record.
  void save(uint32_t copies) {
    // Sections up to 9 are closed with count 0, and the span becomes the record the harness
    // repeats copies times when it expands the seed.
    section(9, 0);
    write("scene", vxfuzz::scaledRecord(bytes.bytes, start, length, copies));
  }
  // Ends with the user property set, whose entries are the record.
  void saveProperties(uint32_t count) {
    section(9, count);
    // Each property is two empty strings, four bytes of zero lengths.
    begin().bytes.utf("").utf("");
    end();
    write("scene", vxfuzz::scaledRecord(bytes.bytes, start, length, count));
  }

  Builder bytes;

 private:
  int next = 0;
  size_t start = 0;
  size_t length = 0;
};

void sceneLimitSeeds() {
  // The last count accepted and the first refused of each fixed limit; for indices also
  // the first count whose low 16 bits are not 0, which a primitive would make room for.
  for (uint32_t indices : {65535u, 65536u, 65537u}) {
    // The primitive declares as many indices as the seed has copies, 65535 to 65537, each a 16-bit
    // zero.
    LimitScene().section(1, 1).primitive(1, indices, false, 0).save(indices);
  }
  for (uint32_t vertices : {65535u, 65536u}) {
    // Here the position is repeated: one record of three floats per vertex.
    LimitScene().section(1, 1).primitive(vertices, 0, true, 0).save(vertices);
  }
  for (uint32_t lines : {100000u, 100001u}) {
    LimitScene s;
    // Section 6 holds one node without a parent, a line count and a 0, then one two-point line of
    // six floats repeated per line.
    s.section(6, 1).node("lines", -1).bytes.u32be(lines).u32be(0);
    s.begin().bytes.f32be(0.f).f32be(0.f).f32be(0.f).f32be(1.f).f32be(1.f).f32be(1.f);
    s.end().save(lines);
  }
  // A million properties take a second to read: only the first count refused.
  LimitScene().saveProperties(1000001);
  // Counts without a fixed limit, large: the bones of a mesh (more than a primitive's 255
  // used bones, which it names all of), its primitives, plain nodes, rotation keys and
  // curve keys.
  {
    LimitScene s;
    // 255 used bones on the primitive, then a mesh node with a 1, a 0 and 300 bones, each a node
    // index 0 and twelve floats, 52 bytes a copy.
    s.section(1, 1).primitive(1, 0, false, 255).section(2, 1).node("mesh", -1);
    s.bytes.u32be(1).u32be(0).u32be(300);
    s.begin().bytes.u32be(0);  // a bone: node 0 and its transform
    for (int i = 0; i < 12; ++i) {
      s.bytes.f32be(i % 5 == 0 ? 1.f : 0.f);
    }
    s.end().save(300);
  }
  {
    LimitScene s;
    // A primitive count of 1000, each copy a 4-byte zero, and a 0 after them.
    s.section(1, 1).primitive(1, 0, false, 0).section(2, 1).node("mesh", -1).bytes.u32be(1000);
    s.begin().bytes.u32be(0);
    s.end().bytes.u32be(0);
    s.save(1000);
  }
  {
    LimitScene s;
    // The count 5001 covers the root and 5000 copies of a leaf whose parent is node 0.
    s.section(7, 5001).node("root", -1).begin().node("leaf", 0).end().save(5000);
  }
  for (bool curve : {false, true}) {
    // One sampled animation of a scene without nodes, its curve or its rotation sequence
    // of 5000 keys; no scale keys (unit scale).
    LimitScene s;
    // One animation named spin, five bytes ahead of its sequences.
    s.section(8, 1).bytes.utf("spin").u8(10).u8(10).u8(10).u8(0).u8(1);
    if (curve) {
      s.bytes.u32be(5000).zeros(16).f32be(1.f).f32be(1.f).f32be(1.f).f32be(10.f);
      // Each copy is one 8-byte curve key of four 16-bit values.
      s.begin().bytes.u16be(0).u16be(0).u16be(0).u16be(0x8000);
      s.end().bytes.u32be(1).u32be(4).zeros(12).f32be(1.f);
    } else {
      s.bytes.u32be(1).zeros(16).u32be(5000).u32be(4).zeros(16).f32be(1.f).f32be(1.f);
      s.bytes.f32be(1.f).f32be(1.f);
      // Each copy is one 8-byte rotation key of four 16-bit values.
      s.begin().bytes.u16be(0).u16be(0).u16be(0x8000).u16be(0xFFFF);
      s.end();
    }
    // Both forms end with a 0 and a float of 500.
    s.bytes.u32be(0).f32be(500.f);
    s.save(5000);
  }
}

// Sound files: byte 0 the kind (0 WAV, 1 MP3, 2 raw), byte 1 the raw format and the
// order of reads, bytes 2-3 where and how often to read.
Bytes wav(int channels, int bits, int rate, int frames, bool extraChunk) {
  // blockAlign is bytes per frame: 2 channels of 16 bits give 4, so 5 frames are 20 data bytes.
  const int blockAlign = channels * bits / 8;
  Builder data;
  data.fill(size_t(frames * blockAlign), 0x30, 7);
  Builder file;
  // The RIFF size counts what follows it: 4 bytes of WAVE, the 24-byte fmt chunk and the 8-byte
  // data header make the 36.
  file.text("RIFF").u32(unsigned(36 + data.bytes.size() + (extraChunk ? 13 : 0))).text("WAVE");
  file.text("fmt ").u32(16).u16(1).u16(unsigned(channels)).u32(unsigned(rate));
  file.u32(unsigned(rate * blockAlign)).u16(unsigned(blockAlign)).u16(unsigned(bits));
  if (extraChunk) {
    file.text("LIST").u32(5).text("INFOx").u8(0);  // odd size, one pad byte
  }
  file.text("data").u32(unsigned(data.bytes.size())).raw(data.bytes);
  return file.bytes;
}

// MPEG-1 layer III frames of silence: 128 kbit/s at 44100 Hz, 417 bytes each.
Bytes mp3(int frames, bool tag) {
  Builder file;
  if (tag) {
    // An ID3v2.3 header whose syncsafe size of 10 covers the ten zero bytes after it.
    file.text("ID3").u8(3).u8(0).u8(0).u8(0).u8(0).u8(0).u8(10).fill(10, 0, 0);
  }
  for (int i = 0; i < frames; ++i) {
    file.u8(0xFF).u8(0xFB).u8(0x90).u8(0x64).fill(413, 0, 0);
  }
  return file.bytes;
}

void audioSeeds() {
  // Four control bytes, then the file; the raw sound is 100 bytes of 0x41.
  const Bytes sounds[][2] = {
      {Bytes{0, 0x04, 0, 3}, wav(1, 16, 22050, 40, false)},
      {Bytes{0, 0x39, 1, 2}, wav(2, 8, 11025, 33, true)},
      {Bytes{0, 0xE5, 2, 4}, wav(2, 16, 44100, 5, false)},
      {Bytes{1, 0x04, 0, 3}, mp3(3, false)},
      {Bytes{1, 0x99, 1, 4}, mp3(2, true)},
      {Bytes{2, 0x03, 0, 2}, Bytes(100, 0x41)},
  };
  for (const auto& sound : sounds) {
    write("audio", Builder().raw(sound[0]).raw(sound[1]).bytes);
  }
}

// Resource files: byte 0 the kind (0 sheet, 1 composite set, 2 font, 3 text set); the
// image beside them is "img.png", the sheet of part names holds "a" to "d".
void resourceSeeds() {
  auto seed = [](int kind, const reswriter::Bytes& file) {
    write("resources",
          Builder().u8(unsigned(kind)).raw(Bytes(file.data.begin(), file.data.end())).bytes);
  };
  reswriter::Sheet sheet;
  sheet.image = "img.png";
  sheet.sprites = {{"one", 0, 0, 4, 4, 2, 2}, {"two", 2, 2, 6, 6, 0, 6}};
  seed(0, reswriter::sheetFile(sheet));
  seed(0, reswriter::olderSheetFile(sheet));
  // The same sheet naming an image other than the one beside it.
  sheet.image = "bad.png";
  seed(0, reswriter::sheetFile(sheet));

  reswriter::CompositeSet set;
  // The second composite uses part zz, outside the sheet's a to d.
  set.composites = {{"pair", {{"a", 0, 0}, {"b", 3, -2}}, {}}, {"lost", {{"zz", 1, 1}}, {}}};
  seed(1, reswriter::compositeFile(set));
  set.version = 2;
  set.composites[0].extras = {{"hit", 1, 2}};
  seed(1, reswriter::compositeFile(set));

  reswriter::Font font;
  font.image = "img.png";
  font.leading = 2;
  font.tracking = 1;
  font.glyphs = {{'A', 0, 0, 4, 5, 4},
                 {'g', 4, 0, 4, 8, 5},
                 {0xE9, 0, 4, 3, 3, 3},
                 {0x20AC, 3, 3, 5, 5, 4},
                 {'?', 7, 7, 1, 1, 1}};
  seed(2, reswriter::fontFile(font));
  seed(2, reswriter::olderFontFile(font));

  reswriter::TextSet texts;
  texts.locales = {"en_EN", "de_DE"};
  texts.ids = {"HELLO", "BYE", "EMPTY"};
  // One row per locale with a text for each id, empty texts included.
  texts.texts = {{"Hello", "Bye {0}", ""}, {"Hallo", "Tsch\xC3\xBCss", ""}};
  seed(3, reswriter::textFile(texts));
  seed(3, reswriter::olderTextFile(texts));
}

// Effect files: byte 0 the directive lines in front; files separated by lines "%%".
void effectSeeds() {
  for (const char* effect :
       {"technique t\n{\n  pass p\n  {\n    VertexShader = a.glsl;\n    PixelShader = "
        "b.glsl;\n    CullMode = NONE;\n  }\n}\n%%\nattribute vec4 p;\n#include "
        "\"sub/c.glsl\"\nvoid main() {}\n%%\nvoid main() { gl_FragColor = vec4(1); }\n%%\n"
        "uniform mat4 m;\n",
        "#include \"a.glsl\"\ntechnique x { }\n%%\n#include \"b.glsl\"\n%%\n#include "
        "\"a.glsl\"\n",
        "#include \"../outside.glsl\"\n", "#include \"sub/c.glsl\n\"\n",
        "#include \"missing.glsl\"\n%%\n%%\n%%\n#include \"../a.glsl\"\n"}) {
    // A first byte of 2: two directive lines in front of each set of files.
    write("effect", std::string(1, '\x02') + effect);
  }
}

// Data files: byte 0 the file (0 the first level, 1 and on the data tables; bit 7 for
// bytes written as they stand), then the plain text.
void dataFileSeeds() {
  // Byte 0 of 0 picks the first level; the next level carries 0/0, 1/0 and the definition NO_SUCH.
  write("datafile", std::string(1, '\0') +
                        "filename = \"level1.lua\"\ntheme = \"space\"\n"
                        "quibStart = { x = 120, y = 340 }\n"
                        "world = {\n  planet = { definition = \"PLANET_BIG\", x = 540, y = 340 },\n"
                        "  box = { definition = \"WOOD_BOX\", x = 429, y = 340 },\n}\n");
  write("datafile", std::string(1, '\0') +
                        "filename = \"level1.lua\"\ntheme = \"none\"\nquibStart = {}\n"
                        "gravityForceMultiplier = 0/0\n"
                        "world = { a = { definition = \"NO_SUCH\", x = 1/0, y = -0 } }\n");
  write("datafile", std::string(1, '\x01') +
                        "wood = { density = 3, friction = -1, restitution = 2 }\n"
                        "quib = { density = 1 }\n");
  write("datafile", std::string(1, '\x0B') + "simulationIterations = 1e9\n");
  write("datafile", std::string(1, '\x80') + std::string(31, 'x'));

  // The extreme values: byte 0 0x7F, then pairs of a number and its value.
  using Pairs = std::vector<std::pair<const char*, const char*>>;
  const Pairs extremes[] = {
      {{"objects.currentTimeStep = %s", "1e-9"}},
      {{"objects.currentTimeStep = %s", "1e-30"}},
      {{"simulationIterations = %s", "2^31"}, {"simulationStorePointsSampler = %s", "1"}},
      {{"simulationIterations = %s", "1e7"},
       {"simulationStorePointsSampler = %s", "1"},
       {"simulationAimSpeed = %s", "1e-9"}},
      {{"simulationAimSpawnTime = %s", "1e-9"}},
      {{"simulationAimSpawnTime = %s", "1e-30"}, {"simulationAimSpeed = %s", "1e30"}},
      {{"particles.impact.ignoreLimits = (%s ~= 0)", "1"},
       {"_G.pcall(_G.particles.addParticles, 'impact', %s, 300, 300, 10, 10, 0)", "1e30"}},
      {{"particles.impact.ignoreLimits = (%s ~= 0)", "1"},
       {"particles.impact.lifeTime = %s", "1/0"},
       {"_G.pcall(_G.particles.addParticles, 'impact', %s, 300, 300, 10, 10, 0)", "1e7"}},
      {{"wood[1].decorations = {sprite = 'SPARK', amount = %s, angleIncrement = 7, scale = 1, "
        "objects = {}}",
        "1e6"}},
      {{"wood[1].zOrder = %s", "2^31"},
       {"planets[1].field.radius = %s", "1e30"},
       {"quibStart.x = %s", "0/0"}},
  };
  for (const Pairs& pairs : extremes) {
    std::string bytes(1, '\x7F');
    for (const auto& pair : pairs) {
      // Both strings are looked up in the harness's tables; one not found ends seedgen with status
      // 1 rather than writing a seed that picks something else.
      const int number = vxfuzz::dataNumberIndex(pair.first);
      const int value = vxfuzz::extremeValueIndex(pair.second);
      if (number < 0 || value < 0) {
        std::fprintf(stderr, "seedgen: no data number '%s' or value '%s'\n", pair.first,
                     pair.second);
        std::exit(1);
      }
      // Each index is written as a single byte, number then value.
      bytes += char(number);
      bytes += char(value);
    }
    write("datafile", bytes);
  }
}

// Script-function calls: scripts as they stand, the first line naming the world.
void apiSeeds() {
  // The first line names the world, and each call goes through pcall, so one failing call does not
  // end the script.
  write("api", std::string("-- world: bare\n"
                           "_G.pcall(createBox, \"o1\", \"\", 1, 1, 1, 1, 1, 0.5, 0.5, true)\n"
                           "_G.pcall(setVelocity, \"o1\", 0/0, 1/0)\n--frame\n"
                           "_G.pcall(res.drawString, _G.string.rep(\"a\", 100000), 1, 2)\n"));
  write("api",
        std::string("-- world: demo\n"
                    "do local old = blockCollision blockCollision = function(a, b, ...) "
                    "_G.pcall(setPosition, a, -1e38, 1e38) if old then return old(a, b, ...) "
                    "end end end\n"
                    "_G.pcall(setVelocity, \"nearGlass\", 50, 0)\n--frame\n--frame\n"
                    "_G.pcall(removeObject, \"planet\")\n--frame\n"));
  // Two compound bodies, one with a concave polygon part, falling onto a box.
  write("api",
        std::string("-- world: bare\n"
                    "_G.pcall(createBox, \"o1\", \"\", 0, 0, 20, 1, 0, 0.5, 0.5, true)\n"
                    "_G.pcall(createCompoundBodyFromTable, {name = \"o2\", x = 0, y = 3, "
                    "angle = 0.5, material = {density = 1, friction = 0.5, restitution = 0.1}, "
                    "children = {{x = 0, y = 0, angle = 0, blockData = {type = 'polygon', "
                    "sprite = ''}, worldVertices = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, "
                    "{0, 2}}}, {x = 1, y = 0, angle = 0.5, blockData = {type = 'circle', "
                    "radius = 0.5, sprite = ''}}}})\n"
                    "_G.pcall(createCompoundBodyFromTable, {name = \"o3\", x = 1, y = 6, "
                    "angle = 0, material = {density = 0.5, friction = 0.5, restitution = 0.1}, "
                    "children = {{x = 0, y = 0, angle = 0, blockData = {type = 'box', width = 1, "
                    "height = 2, sprite = ''}}}})\n"
                    "_G.pcall(setPhysicsEnabled, true)\n--frame\n--frame\n--frame\n"));
  // Generated: byte 0 the world, the rest the statements.
  write("api", Builder().u8(0).fill(200, 3, 37).bytes);
  // World 1 with 300 generated statement bytes; the seed above uses world 0 with 200.
  write("api", Builder().u8(1).fill(300, 250, 13).bytes);
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the folder; otherwise status 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: seedgen <folder>\n");
    return 2;
  }
  g_root = argv[1];
  // The result is ignored; write creates each target folder and reports any file it cannot open.
  mkdir(g_root.c_str(), 0755);
  // The order fixes only the seed numbers, which the shared counter hands out across all
  // generators.
  imageSeeds();
  textSeeds();
  ioSeeds();
  readerSeeds();
  sceneSeeds();
  sceneLimitSeeds();
  audioSeeds();
  resourceSeeds();
  effectSeeds();
  dataFileSeeds();
  apiSeeds();
  return 0;
}
