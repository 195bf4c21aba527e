/*
 * Formats vectors and matrices as text through a fixed-size TextBuffer that appends snprintf
 * output. Vectors print in one call. formatMatrix walks the row-major elements row by row, writing
 * an opening frame mark, the comma-separated elements and a closing mark for each row.
 */
#include "math/toString.h"

#include <cstdio>

#include "math/float2.h"
#include "math/float3.h"
#include "math/float3x3.h"
#include "math/float4.h"
#include "math/std/float3x4.h"
#include "math/std/float4x4.h"

namespace math {

namespace {

// Appends to a fixed buffer without ever running past it.
class TextBuffer {
 public:
  template <typename... Args>
  void print(const char* pattern, Args... args) {
    // snprintf returns the length it would have written, not what fitted. A truncated print
    // therefore pushes m_used to SIZE or past it, later prints are skipped, and the text stays
    // NUL-terminated.
    if (m_used < SIZE) {
      const int n = std::snprintf(m_text + m_used, SIZE - m_used, pattern, args...);
      if (n > 0) {
        m_used += n;
      }
    }
  }
  lang::String str() const { return lang::String(m_text); }

 private:
  // The longest text, a 4x4 of the widest "%g" numbers, fits with room to spare.
  static const int SIZE = 512;
  // Zeroed, so str() of a buffer with nothing printed gives empty text.
  char m_text[SIZE] = {};
  int m_used = 0;
};

lang::String formatMatrix(const float* elements, int rows, int columns) {
  TextBuffer text;
  for (int r = 0; r < rows; ++r) {
    const bool first = r == 0;
    const bool last = r == rows - 1;
    // first is tested before last, so a single-row matrix gets "/" and "\" only.
    text.print("%s", first ? "/" : (last ? "\n\\" : "\n|"));
    for (int c = 0; c < columns; ++c) {
      text.print(c == 0 ? "%10g" : ", %10g", static_cast<double>(elements[r * columns + c]));
    }
    text.print("%s", first ? "\\" : (last ? "/" : "|"));
  }
  return text.str();
}

}  // namespace

lang::String toString(const float2& v) {
  TextBuffer text;
  text.print("(%g, %g)", static_cast<double>(v.x), static_cast<double>(v.y));
  return text.str();
}

lang::String toString(const float3& v) {
  TextBuffer text;
  text.print("(%g, %g, %g)", static_cast<double>(v.x), static_cast<double>(v.y),
             static_cast<double>(v.z));
  return text.str();
}

lang::String toString(const float4& v) {
  TextBuffer text;
  text.print("(%g, %g, %g, %g)", static_cast<double>(v.x), static_cast<double>(v.y),
             static_cast<double>(v.z), static_cast<double>(v.w));
  return text.str();
}

lang::String toString(const float3x3& m) {
  return formatMatrix(&m.m[0][0], 3, 3);
}

lang::String toString(const float3x4& m) {
  return formatMatrix(&m.m[0][0], 3, 4);
}

lang::String toString(const float4x4& m) {
  return formatMatrix(&m.m[0][0], 4, 4);
}

}  // namespace math
