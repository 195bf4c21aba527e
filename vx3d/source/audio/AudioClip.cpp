/*
 * Pairs an input stream with an AudioReader made for it and forwards reads and format queries to
 * the reader. Without a reader, as after the default constructor, every query and read gives 0.
 * getData reads at the cursor's bytePosition and advances it by the bytes delivered, so each
 * cursor keeps its own place in a shared clip.
 */
#include "audio/AudioClip.h"

#include "io/ByteArrayInputStream.h"
#include "io/FileInputStream.h"

namespace audio {

AudioClip::AudioClip() {}

AudioClip::AudioClip(AudioOutput*, const lang::String& fileName)
    : m_stream(new io::FileInputStream(fileName)),
      m_reader(new AudioReader(m_stream, io::guessFileFormat(fileName))) {}

AudioClip::AudioClip(AudioOutput*, io::InputStream* stream, io::FileFormat kind)
    : m_stream(stream), m_reader(new AudioReader(stream, kind)) {}

AudioClip::AudioClip(AudioOutput*, const void* data, int bytes, const AudioConfiguration& config)
    : m_stream(new io::ByteArrayInputStream(data, bytes)),
      m_reader(new AudioReader(m_stream, config)) {}

AudioClip::~AudioClip() {
  // The reader may still use the stream while it shuts its decoder down.
  m_reader = nullptr;
  m_stream = nullptr;
}

int AudioClip::getData(void* buffer, int bytes, AudioClipCursor* cursor) {
  if (!m_reader) {
    return 0;
  }
  // Only bytePosition is used here; partIndex is left as it is.
  const int delivered = m_reader->readData(buffer, cursor->bytePosition, bytes);
  cursor->bytePosition += delivered;
  return delivered;
}

int AudioClip::audioFormat() const {
  return m_reader ? m_reader->audioFormat() : 0;
}
int AudioClip::channels() const {
  return m_reader ? m_reader->channels() : 0;
}
int AudioClip::sampleRate() const {
  return m_reader ? m_reader->sampleRate() : 0;
}
int AudioClip::byteRate() const {
  return m_reader ? m_reader->byteRate() : 0;
}
int AudioClip::blockAlign() const {
  return m_reader ? m_reader->blockAlign() : 0;
}
int AudioClip::bitsPerSample() const {
  return m_reader ? m_reader->bitsPerSample() : 0;
}
int AudioClip::dataSize() const {
  return m_reader ? m_reader->dataSize() : 0;
}

}  // namespace audio
