#include "audio/AudioReader.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>

#include "io/ByteReader.h"
#include "io/IOException.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/throwError.h"

namespace audio {

int AudioReader::sm_refCount = 0;

namespace {

// Readers are made on the game thread and may die on the audio feeder thread; the
// library start and the reader count change only under this lock. Once started, the
// library stays up: its shutdown does nothing, and restarting it for every file
// would only add another race window.
std::mutex& decoderLibraryLock() {
  static std::mutex lock;
  return lock;
}
bool s_decoderLibraryStarted = false;

const int kFmtBufferBytes = 128;
const int kFmtFieldBytes = 16;
const int kChunkHeaderBytes = 8;

bool hasId(const char* bytes, const char* id) {
  return std::memcmp(bytes, id, 4) == 0;
}

}  // namespace

AudioReader::AudioReader() : m_stream(nullptr), m_decoder(nullptr) {
  clear();
}

AudioReader::AudioReader(io::InputStream* stream, io::FileFormat kind) : AudioReader() {
  reset(stream, kind, AudioConfiguration());
}

AudioReader::AudioReader(io::InputStream* stream, const AudioConfiguration& config)
    : AudioReader() {
  reset(stream, io::FILEFORMAT_UNKNOWN, config);
}

AudioReader::~AudioReader() {
  deleteDecoder();
}

void AudioReader::clear() {
  m_kind = io::FILEFORMAT_UNKNOWN;
  m_audioFormat = 0;
  m_channels = 0;
  m_sampleRate = 0;
  m_byteRate = 0;
  m_blockAlign = 0;
  m_bitsPerSample = 0;
  m_dataSize = 0;
  m_dataStart = 0;
  m_decodedPosition = 0;
}

void AudioReader::reset(io::InputStream* stream, io::FileFormat kind,
                        const AudioConfiguration& config) {
  std::lock_guard<std::mutex> hold(m_readLock);
  deleteDecoder();
  clear();
  m_stream = stream;
  m_kind = kind;
  try {
    switch (kind) {
      case io::FILEFORMAT_UNKNOWN:
        readRawHeader(config);
        break;
      case io::FILEFORMAT_MP3:
        readMp3Header();
        break;
      case io::FILEFORMAT_WAV:
        readWavHeader();
        break;
      default:
        fail("Unsupported audio file format while reading {0}");
    }
  } catch (...) {
    // A constructor that throws runs no destructor: the decoder goes here, and a reader
    // that failed to reset reads nothing.
    deleteDecoder();
    clear();
    throw;
  }
}

int AudioReader::readData(void* buffer, int position, int bytes) {
  std::lock_guard<std::mutex> hold(m_readLock);
  switch (m_kind) {
    case io::FILEFORMAT_WAV:
      return readWavData(buffer, position, bytes);
    case io::FILEFORMAT_MP3:
      return readMp3Data(buffer, position, bytes);
    default:
      fail("Unsupported audio file format while reading {0}");
  }
}

void AudioReader::fail(const char* pattern) const {
  // An empty reader has no stream to name.
  const lang::String name = m_stream ? m_stream->toString() : lang::String();
  lang::throwError(io::IOException(lang::Format(pattern, name)));
}

void AudioReader::readFully(io::InputStream* in, void* buffer, int bytes) {
  const int got = in->read(buffer, bytes);
  if (got != bytes) {
    lang::throwError(io::IOException(
        lang::Format("Failed to read {0} bytes from {1}", double(bytes), in->toString())));
  }
}

unsigned AudioReader::getUInt16LE(const void* data, int offset) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data) + offset;
  return unsigned(bytes[0]) | (unsigned(bytes[1]) << 8);
}

unsigned AudioReader::getUInt32LE(const void* data, int offset) {
  return getUInt16LE(data, offset) | (getUInt16LE(data, offset + 2) << 16);
}

void AudioReader::readRawHeader(const AudioConfiguration& config) {
  m_audioFormat = 1;
  m_channels = config.channels;
  m_sampleRate = config.sampleRate;
  m_bitsPerSample = config.bitsPerSample;
  m_blockAlign = config.frameBytes();
  m_byteRate = m_blockAlign * m_sampleRate;
  m_dataSize = std::max(m_stream->available(), 0);
  m_dataStart = 0;
  m_kind = io::FILEFORMAT_WAV;
}

// Chunk sizes are unsigned 32-bit values from outside: every size is checked against
// what the stream still holds before it turns into a read or a skip, so a huge or
// "negative" size can neither overread nor walk backwards.
io::ByteReader AudioReader::readFields(unsigned char* buffer, int bytes) {
  readFully(m_stream, buffer, bytes);
  const lang::String name = m_stream->toString();
  return io::ByteReader(buffer, bytes, [name](int, int) {
    lang::throwError(io::IOException(lang::Format("Truncated WAV header in {0}", name)));
  });
}

void AudioReader::readWavHeader() {
  const int start = m_stream->available();
  unsigned char header[12];
  io::ByteReader riff = readFields(header, sizeof(header));
  char riffId[4];
  char waveId[4];
  riff.bytes(riffId, 4);
  riff.skip(4);
  riff.bytes(waveId, 4);
  if (!hasId(riffId, "RIFF") || !hasId(waveId, "WAVE")) {
    lang::throwError(
        lang::Exception(lang::Format("Only RIFF/WAVE sounds are currently supported")));
  }

  bool fmtSeen = false;
  int left;
  while ((left = m_stream->available()) > 0) {
    unsigned char chunkHeader[kChunkHeaderBytes];
    io::ByteReader chunk = readFields(chunkHeader, kChunkHeaderBytes);
    left -= kChunkHeaderBytes;
    char id[4];
    chunk.bytes(id, 4);
    const uint32_t size = chunk.u32le();
    // Odd-sized chunks are followed by one pad byte that belongs to no chunk.
    const int64_t body = int64_t(size) + (size & 1);

    if (hasId(id, "data")) {
      if (!fmtSeen) {
        lang::throwError(
            lang::Exception(lang::Format("Missing fmt chunk before data chunk in wav file")));
      }
      // A size beyond the end of the file (a truncated or still-growing file) is cut
      // to the bytes that are really there.
      m_dataSize = int(std::min<int64_t>(size, left));
      m_dataStart = start - left;
      return;
    }

    int64_t toSkip = body;
    if (hasId(id, "fmt ")) {
      if (size < uint32_t(kFmtFieldBytes)) {
        lang::throwError(io::IOException(lang::Format("Too short fmt chunk ({0} bytes) in {1}",
                                                      double(size), m_stream->toString())));
      }
      unsigned char fmtBody[kFmtBufferBytes];
      const int fmtBytes = int(std::min<uint32_t>(size, kFmtBufferBytes));
      io::ByteReader fmt = readFields(fmtBody, fmtBytes);
      m_audioFormat = fmt.u16le();
      if (m_audioFormat != 1) {
        lang::throwError(lang::Exception(lang::Format(
            "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x{0,x}", double(m_audioFormat))));
      }
      m_channels = fmt.u16le();
      m_sampleRate = int(fmt.u32le() & 0x7FFFFFFF);
      m_byteRate = int(fmt.u32le() & 0x7FFFFFFF);
      m_blockAlign = fmt.u16le();
      m_bitsPerSample = fmt.u16le();
      fmtSeen = true;
      toSkip -= fmtBytes;
      left -= fmtBytes;
    }

    const int skip = int(std::min<int64_t>(toSkip, left));
    if (skip > 0) {
      const int before = m_stream->available();
      m_stream->skip(skip);
      if (m_stream->available() != before - skip) {
        lang::throwError(
            io::IOException(lang::Format("WAV chunk walk stuck at byte {0} in {1}",
                                         double(start - before), m_stream->toString())));
      }
    }
  }
  // No data chunk: a silent clip.
}

int AudioReader::readWavData(void* buffer, int position, int bytes) {
  if (position < 0 || bytes <= 0 || position >= m_dataSize) {
    return 0;
  }
  const int count = std::min(bytes, m_dataSize - position);
  if (!m_stream->seek(m_dataStart + position, io::InputStream::SEEK_FROM_START)) {
    return 0;
  }
  return std::max(m_stream->read(buffer, count), 0);
}

void AudioReader::readMp3Header() {
  {
    std::lock_guard<std::mutex> hold(decoderLibraryLock());
    if (!s_decoderLibraryStarted) {
      if (mpg123_init() != MPG123_OK) {
        fail("Failed to initialize MPG123 while reading {0}");
      }
      s_decoderLibraryStarted = true;
    }
    int error = MPG123_OK;
    m_decoder = mpg123_new(nullptr, &error);
    if (!m_decoder || error != MPG123_OK) {
      if (m_decoder) {
        mpg123_delete(m_decoder);
        m_decoder = nullptr;
      }
      fail("Failed to allocate MPG123 while reading {0}");
    }
    ++sm_refCount;
  }
  // Decoder messages about damaged frames would go to standard error.
  mpg123_param(m_decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  if (mpg123_open_feed(m_decoder) != MPG123_OK) {
    fail("Failed to open MPG123 feed while reading {0}");
  }

  if (!feedUntilFormat()) {
    fail("Failed to read MP3 header while reading {0}");
  }

  long rate = 0;
  int channels = 0;
  int encoding = 0;
  mpg123_getformat(m_decoder, &rate, &channels, &encoding);
  m_sampleRate = int(rate);
  m_channels = channels;
  if ((encoding & MPG123_ENC_8) == MPG123_ENC_8) {
    m_bitsPerSample = 8;
  } else if (encoding & MPG123_ENC_16) {
    m_bitsPerSample = 16;
  } else if (encoding & MPG123_ENC_32) {
    m_bitsPerSample = 32;
  } else {
    fail("Invalid bits per sample while reading {0}");
  }
  m_dataSize = -1;
}

void AudioReader::deleteDecoder() {
  if (!m_decoder) {
    return;
  }
  mpg123_delete(m_decoder);
  m_decoder = nullptr;
  std::lock_guard<std::mutex> hold(decoderLibraryLock());
  --sm_refCount;
}

bool AudioReader::feedUntilFormat() {
  unsigned char input[kFeedBytes];
  for (;;) {
    const int got = m_stream->read(input, kFeedBytes);
    if (got <= 0) {
      return false;
    }
    size_t done = 0;
    const int result = mpg123_decode(m_decoder, input, size_t(got), nullptr, 0, &done);
    // A restarted decoder that keeps its format reports a frame ready instead.
    if (result == MPG123_NEW_FORMAT || result == MPG123_OK) {
      return true;
    }
    if (result != MPG123_NEED_MORE) {
      return false;
    }
  }
}

// Decoding is sequential: a read where the previous one ended goes on decoding. Any
// other position is reached by decoding up to it, from the start of the stream when it
// lies behind. The decoder's own feed seek is faster but not exact: after it the
// decoder's state differs from that of a sequential decode, and with variable bit
// rates whole stretches come out different, so two players of one clip would not hear
// the same sound.
int AudioReader::readMp3Data(void* buffer, int position, int bytes) {
  if (position < 0 || bytes <= 0) {
    return 0;
  }
  if (position < m_decodedPosition && !restartDecoder()) {
    return 0;
  }
  unsigned char scratch[4096];
  while (m_decodedPosition < position) {
    const int want = std::min(int(sizeof(scratch)), position - m_decodedPosition);
    if (decode(scratch, want) <= 0) {
      return 0;
    }
  }
  return decode(buffer, bytes);
}

bool AudioReader::restartDecoder() {
  m_decodedPosition = 0;
  return mpg123_open_feed(m_decoder) == MPG123_OK &&
         m_stream->seek(0, io::InputStream::SEEK_FROM_START) && feedUntilFormat();
}

int AudioReader::decode(void* buffer, int bytes) {
  unsigned char* out = static_cast<unsigned char*>(buffer);
  size_t total = 0;
  size_t done = 0;
  int result = mpg123_decode(m_decoder, nullptr, 0, out, size_t(bytes), &done);
  total += done;
  // A format change mid-stream is announced once; decoding goes on in the format
  // taken at the start. The count keeps a decoder that repeats itself from spinning.
  int announcements = 0;
  unsigned char input[kFeedBytes];
  for (;;) {
    if (result == MPG123_NEW_FORMAT && ++announcements < 3) {
      result = mpg123_decode(m_decoder, nullptr, 0, out + total, size_t(bytes) - total, &done);
      total += done;
      continue;
    }
    if (result != MPG123_NEED_MORE || total >= size_t(bytes)) {
      break;
    }
    const int got = m_stream->read(input, kFeedBytes);
    if (got < 0) {
      lang::Debug::printf("AudioReader::readData_mp3() ANOMALOUS BUFFER READ, returned len: %d\n",
                          got);
      break;
    }
    if (got == 0) {
      break;
    }
    result =
        mpg123_decode(m_decoder, input, size_t(got), out + total, size_t(bytes) - total, &done);
    total += done;
  }
  m_decodedPosition += int(total);
  return int(total);
}

}  // namespace audio
