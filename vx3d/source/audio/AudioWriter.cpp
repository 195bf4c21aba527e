/*
 * Builds the 44-byte RIFF/WAVE header for uncompressed PCM from a configuration, then writes the
 * header and the sample bytes to one file. write only checks that the file name guesses to the WAV
 * format and then hands off to writeWav, which derives every header field from the configuration
 * and the data length.
 */
#include "audio/AudioWriter.h"

#include <cstdint>
#include <cstring>

#include "io/FileFormat.h"
#include "io/FileOutputStream.h"
#include "lang/Exception.h"
#include "lang/throwError.h"

namespace audio {

namespace {

const int kWavHeaderBytes = 44;

void putUInt16LE(unsigned char* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

// Writes the low 16 bits first, then the high 16, which gives the little-endian order RIFF fields
// use.
void putUInt32LE(unsigned char* at, uint32_t value) {
  putUInt16LE(at, value);
  putUInt16LE(at + 2, value >> 16);
}

}  // namespace

void AudioWriter::write(const lang::String& fileName, const AudioConfiguration& config,
                        const void* data, int bytes) {
  if (io::guessFileFormat(fileName) != io::FILEFORMAT_WAV) {
    lang::throwError(lang::Exception(lang::Format("Trying to write unsupported audio fileformat")));
  }
  writeWav(fileName, config, data, bytes);
}

void AudioWriter::writeWav(const lang::String& fileName, const AudioConfiguration& config,
                           const void* data, int bytes) {
  const uint32_t channels = uint32_t(config.channels);
  const uint32_t rate = uint32_t(config.sampleRate);
  const uint32_t bits = uint32_t(config.bitsPerSample);
  unsigned char header[kWavHeaderBytes];
  std::memcpy(header, "RIFF", 4);
  // The RIFF chunk size counts everything after this field: the 36 remaining header bytes plus the
  // data.
  putUInt32LE(header + 4, uint32_t(bytes) + 36);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  putUInt32LE(header + 16, 16);
  // Format tag 1 marks uncompressed PCM, the kind that needs only the 16-byte fmt chunk written
  // above.
  putUInt16LE(header + 20, 1);
  putUInt16LE(header + 22, channels);
  putUInt32LE(header + 24, rate);
  // Byte rate and block align follow from the configuration. For example, stereo at 44100 Hz with
  // 16 bits gives 2*44100*16/8 = 176400 bytes per second and 4-byte frames.
  putUInt32LE(header + 28, channels * rate * bits / 8);
  putUInt16LE(header + 32, bits * channels / 8);
  putUInt16LE(header + 34, bits);
  std::memcpy(header + 36, "data", 4);
  putUInt32LE(header + 40, uint32_t(bytes));

  io::FileOutputStream out(fileName);
  out.write(header, kWavHeaderBytes);
  out.write(data, bytes);
  // A full disk shows here, not silently in the destructor.
  out.close();
}

}  // namespace audio
