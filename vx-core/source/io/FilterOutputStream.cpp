/*
 * Passes each write to the sink and adds its count only once the sink's write has returned without
 * throwing.
 */
#include "io/FilterOutputStream.h"

namespace io {

FilterOutputStream::FilterOutputStream(OutputStream* sink) : m_sink(sink), m_bytesWritten(0) {}

void FilterOutputStream::write(const void* data, int count) {
  m_sink->write(data, count);
  m_bytesWritten += count;
}

lang::String FilterOutputStream::toString() const {
  return m_sink->toString();
}

}  // namespace io
