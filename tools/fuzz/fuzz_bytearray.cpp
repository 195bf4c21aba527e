// io::ByteArrayInputStream built from another stream. The first four bytes (little
// endian) are the length the source announces (negative: unknown), the fifth the most
// bytes the source hands out per read (0: as many as asked), the rest what it delivers.
// The copy must hold exactly the delivered bytes, or end in an engine exception when
// fewer arrive than announced; an announced length must never be allocated ahead of its
// bytes (run with -malloc_limit_mb).

#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "io/ByteArrayInputStream.h"
#include "io/InputStream.h"

namespace {

class Source : public io::InputStream {
 public:
  Source(const uint8_t* data, size_t size, int announced, int mostPerRead)
      : m_data(data), m_size(size), m_announced(announced), m_mostPerRead(mostPerRead) {}

  int read(void* buffer, int count) override {
    size_t n = m_size - m_position;
    if (count < 0) {
      return 0;
    }
    if (size_t(count) < n) {
      n = size_t(count);
    }
    if (m_mostPerRead > 0 && size_t(m_mostPerRead) < n) {
      n = size_t(m_mostPerRead);
    }
    std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return int(n);
  }
  bool seek(int, SeekMode) override { return false; }
  int available() const override { return m_announced; }
  lang::String toString() const override { return "fuzz source"; }

  size_t delivered() const { return m_position; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
  int m_announced;
  int m_mostPerRead;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) {
    return 0;
  }
  int32_t announced;
  std::memcpy(&announced, data, 4);
  const uint8_t* body = data + 5;
  const size_t bodySize = size - 5;
  Source source(body, bodySize, announced, data[4]);
  vxfuzz::expectEngineErrorsOnly([&] {
    io::ByteArrayInputStream copy(source);
    const size_t held = size_t(copy.available());
    if (held != source.delivered() || (announced >= 0 && held != size_t(announced)) ||
        (held > 0 && std::memcmp(copy.data(), body, held) != 0)) {
      __builtin_trap();
    }
  });
  return 0;
}
