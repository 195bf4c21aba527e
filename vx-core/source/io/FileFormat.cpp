/*
 * Guesses a FileFormat either from the last three letters of a name, matched against EXTENSIONS,
 * or from the first four bytes of the data, matched against SIGNATURES in table order. Both fall
 * back to FILEFORMAT_UNKNOWN, and neither opens a file.
 */
#include "io/FileFormat.h"

#include <cctype>
#include <cstring>

namespace io {

namespace {

// Indexed by FileFormat.
const char* const EXTENSIONS[] = {"",    "bmp", "tga", "jpg", "dds", "psd", "png", "pcx",
                                  "pnm", "gif", "tif", "ntx", "pvr", "wav", "mp3", "hgr"};

// One known leading byte pattern and the format it marks; several patterns can map to the same
// format.
struct Signature {
  unsigned char bytes[4];
  FileFormat format;
};

const Signature SIGNATURES[] = {
    {{0x89, 0x50, 0x4E, 0x47}, FILEFORMAT_PNG}, {{0xFF, 0xD8, 0xFF, 0xE0}, FILEFORMAT_JPG},
    {{0xFF, 0xD8, 0xFF, 0xE1}, FILEFORMAT_JPG}, {{0xFF, 0xD8, 0xFF, 0xE8}, FILEFORMAT_JPG},
    {{0x47, 0x49, 0x46, 0x38}, FILEFORMAT_GIF}, {{0x38, 0x42, 0x50, 0x53}, FILEFORMAT_PSD},
    {{0x0A, 0x02, 0x01, 0x01}, FILEFORMAT_PCX}, {{0x0A, 0x03, 0x01, 0x01}, FILEFORMAT_PCX},
    {{0x0A, 0x05, 0x01, 0x01}, FILEFORMAT_PCX}, {{0x52, 0x49, 0x46, 0x46}, FILEFORMAT_WAV},
    {{0x68, 0x67, 0x72, 0x66}, FILEFORMAT_HGR},
};

}  // namespace

FileFormat guessFileFormat(const lang::String& name) {
  const int length = name.length();
  if (length <= 4) {
    return FILEFORMAT_UNKNOWN;
  }
  char extension[4];
  for (int i = 0; i < 3; ++i) {
    extension[i] = char(std::tolower(static_cast<unsigned char>(name.charAt(length - 3 + i))));
  }
  extension[3] = 0;
  // Starting at FILEFORMAT_BMP keeps the empty entry at index 0 out of the match. The enum value
  // is the table index: "Tex.PNG" gives "png" at index 6, which is FILEFORMAT_PNG, while "a.jpeg"
  // gives "peg" and is unknown.
  for (int format = FILEFORMAT_BMP; format <= FILEFORMAT_HGR; ++format) {
    if (std::strcmp(extension, EXTENSIONS[format]) == 0) {
      return FileFormat(format);
    }
  }
  return FILEFORMAT_UNKNOWN;
}

FileFormat guessFileFormat(const lang::Array<char>& data) {
  if (data.size() < 5) {
    return FILEFORMAT_UNKNOWN;
  }
  for (const Signature& signature : SIGNATURES) {
    if (std::memcmp(data.data(), signature.bytes, 4) == 0) {
      return signature.format;
    }
  }
  return FILEFORMAT_UNKNOWN;
}

}  // namespace io
