// audio::AudioReader on arbitrary bytes, read as sound clips read their files: the first
// byte picks the kind (WAV, MP3, or raw PCM whose format the second byte describes), the
// rest is the file in an io::ByteArrayInputStream. After the header, the sample data is
// read at a few positions taken from the input, in the order a clip's cursor and the
// mixer may ask for them (forwards, backwards, past the end). Every read must stay inside
// the caller's buffer and deliver no more than asked.

#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "audio/AudioReader.h"
#include "io/ByteArrayInputStream.h"

namespace {

const int kGuard = 32;
const int kMaxRead = 1 << 16;

void readAt(audio::AudioReader& reader, int position, int bytes) {
  std::vector<unsigned char> buffer(size_t(bytes) + kGuard, 0x5A);
  const int got = reader.readData(buffer.data(), position, bytes);
  if (got < 0 || got > bytes) {
    __builtin_trap();
  }
  for (int i = 0; i < kGuard; ++i) {
    if (buffer[size_t(bytes) + i] != 0x5A) {
      __builtin_trap();  // written beyond the bytes asked for
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) {
    return 0;
  }
  const int kind = data[0] % 3;
  // Read positions and sizes: two bytes each, from bytes 2 and 3.
  const int first = data[2] * 97;
  const int count = 1 + data[3] % 4;
  const std::vector<uint8_t> file(data + 4, data + size);
  io::ByteArrayInputStream in(file.data(), int(file.size()));
  vxfuzz::expectEngineErrorsOnly([&] {
    lang::Ptr<audio::AudioReader> reader;
    if (kind == 2) {
      audio::AudioConfiguration config;
      config.channels = 1 + (data[1] & 1);
      config.bitsPerSample = (data[1] & 2) ? 16 : 8;
      config.sampleRate = 22050;
      reader = new audio::AudioReader(&in, config);
    } else {
      reader = new audio::AudioReader(&in, kind == 0 ? io::FILEFORMAT_WAV : io::FILEFORMAT_MP3);
    }
    // A header the reader accepts claims no more sample data than the file holds.
    if (kind == 0 && reader->dataSize() > int(file.size())) {
      __builtin_trap();
    }
    int position = first;
    for (int i = 0; i < count; ++i) {
      const int bytes = 1 + (position * 31 + i * 4099) % kMaxRead;
      readAt(*reader, position, bytes);
      // Forwards, backwards, at the start, past the end.
      switch ((data[1] >> (2 + 2 * i)) & 3) {
        case 0:
          position += bytes;
          break;
        case 1:
          position = position / 3;
          break;
        case 2:
          position = 0;
          break;
        default:
          position = reader->dataSize() > 0 ? reader->dataSize() - 1 : 1 << 20;
          break;
      }
    }
  });
  return 0;
}
