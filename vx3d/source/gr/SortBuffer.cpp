/*
 * Sizes the context's sort scratch buffer and points its float and 16-bit areas into it.
 */
#include "gr/SortBuffer.h"

#include <cstring>

#include "lang/Format.h"
#include "lang/throwError.h"
#include "surface/GraphicsException.h"

namespace gr {

void SortBuffer::reset(int shorts, int floats) {
  // The sum is taken in 64 bits so that large counts cannot overflow before the check; for
  // example, 100 shorts and 10 floats need 244 bytes.
  if (shorts < 0 || floats < 0 || int64_t(shorts) * 2 + int64_t(floats) * 4 + 4 > INT32_MAX) {
    lang::throwError(GraphicsException(
        lang::Format("Invalid sort buffer size: {0} indices, {1} distances", shorts, floats)));
  }
  const int floatBytes = 4 * floats;
  const int shortBytes = 2 * shorts;
  m_data.resize(floatBytes + shortBytes + 4, 0);
  uint8_t* base = m_data.data();
  // The floats start the buffer, so the 16-bit area that follows begins at a multiple of 4 bytes.
  m_floats = reinterpret_cast<float*>(base);
  m_shorts = reinterpret_cast<uint16_t*>(base + floatBytes);
  std::memcpy(base + floatBytes + shortBytes, "ok!", 4);
}

}  // namespace gr
