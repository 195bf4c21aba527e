#pragma once

// File kinds that the texture, image, audio, resource and scene loaders choose their
// reader by, guessed from a file name or from the first bytes of its contents.

#include "lang/Array.h"
#include "lang/String.h"

namespace io {

enum FileFormat {
  FILEFORMAT_UNKNOWN = 0,
  FILEFORMAT_BMP = 1,
  FILEFORMAT_TGA = 2,
  FILEFORMAT_JPG = 3,
  FILEFORMAT_DDS = 4,
  FILEFORMAT_PSD = 5,
  FILEFORMAT_PNG = 6,
  FILEFORMAT_PCX = 7,
  FILEFORMAT_PNM = 8,
  FILEFORMAT_GIF = 9,
  FILEFORMAT_TIF = 10,
  FILEFORMAT_NTX = 11,
  FILEFORMAT_PVR = 12,
  FILEFORMAT_WAV = 13,
  FILEFORMAT_MP3 = 14,
  FILEFORMAT_HGR = 15,
};

// By the name's last three letters, in any case; names of 4 bytes or fewer are unknown.
FileFormat guessFileFormat(const lang::String& name);

// By the first four bytes; fewer than 5 bytes are unknown.
FileFormat guessFileFormat(const lang::Array<char>& data);

}  // namespace io
