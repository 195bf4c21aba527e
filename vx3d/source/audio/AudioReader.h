#pragma once

// Turns a stream into PCM sample bytes at any byte position: RIFF/WAVE files with PCM
// data, MP3 files (libmpg123 in feed mode) and raw PCM described by a configuration.
// Each clip owns one reader; the resource manager also decodes whole files with one.
// Samples come out as little-endian signed 16-bit or unsigned 8-bit, channels
// interleaved.

#include <mutex>

#include "audio/AudioConfiguration.h"
#include "io/ByteReader.h"
#include "io/FileFormat.h"
#include "io/InputStream.h"
#include "lang/Object.h"

struct mpg123_handle_struct;

namespace audio {

class AudioReader : public lang::Object {
 public:
  // Bytes handed to the MP3 decoder per feed.
  static constexpr int kFeedBytes = 2048;

  // MP3 readers alive. The decoder library is started, under a lock, by the first one
  // in the process and stays up from then on.
  static int sm_refCount;

  AudioReader();
  // Reads the header of a WAV (FILEFORMAT_WAV) or MP3 (FILEFORMAT_MP3) stream, or takes
  // a stream of unknown kind (FILEFORMAT_UNKNOWN) as raw data with an all-zero format.
  // The stream is not owned and must stand at its start.
  AudioReader(io::InputStream* stream, io::FileFormat kind);
  // Raw PCM in the given format: the whole stream is sample data.
  AudioReader(io::InputStream* stream, const AudioConfiguration& config);
  ~AudioReader() override;

  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  // Forgets the current source and reads the header of the new one. Throws
  // io::IOException for an unsupported kind, a malformed header or a decoder failure.
  void reset(io::InputStream* stream, io::FileFormat kind, const AudioConfiguration& config);

  // Up to bytes sample bytes from byte position of the sample data; the count
  // delivered, 0 at the end. Reads at any position, in any order, are allowed.
  int readData(void* buffer, int position, int bytes);

  int audioFormat() const { return m_audioFormat; }
  int channels() const { return m_channels; }
  int sampleRate() const { return m_sampleRate; }
  int byteRate() const { return m_byteRate; }
  int blockAlign() const { return m_blockAlign; }
  int bitsPerSample() const { return m_bitsPerSample; }
  // Bytes of sample data; -1 when only decoding can tell (MP3).
  int dataSize() const { return m_dataSize; }

  // One stream read of exactly bytes; a short read throws io::IOException.
  static void readFully(io::InputStream* in, void* buffer, int bytes);
  static unsigned getUInt16LE(const void* data, int offset);
  static unsigned getUInt32LE(const void* data, int offset);

 private:
  void clear();
  void readRawHeader(const AudioConfiguration& config);
  void readWavHeader();
  // Reads bytes of a header into buffer and gives a field reader over them.
  io::ByteReader readFields(unsigned char* buffer, int bytes);
  void readMp3Header();
  int readWavData(void* buffer, int position, int bytes);
  int readMp3Data(void* buffer, int position, int bytes);
  // Feeds the decoder until it knows the output format; false when the stream ends or
  // holds no MP3 frames first.
  bool feedUntilFormat();
  // Starts decoding again from the start of the stream.
  bool restartDecoder();
  // Decodes up to bytes bytes from where the decoder stands, feeding it from the stream.
  int decode(void* buffer, int bytes);
  void deleteDecoder();
  [[noreturn]] void fail(const char* pattern) const;

  io::InputStream* m_stream;
  io::FileFormat m_kind;
  int m_audioFormat;
  int m_channels;
  int m_sampleRate;
  int m_byteRate;
  int m_blockAlign;
  int m_bitsPerSample;
  int m_dataSize;
  int m_dataStart;
  mpg123_handle_struct* m_decoder;
  // Byte position of the next byte the decoder will deliver.
  int m_decodedPosition;
  // Reads position the shared stream and decoder: one reader at a time.
  std::mutex m_readLock;
};

}  // namespace audio
