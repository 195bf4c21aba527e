/*
 * Implements Rect's out-of-line operations. Differences of edges are saturated so that int
 * arithmetic never overflows.
 */
#include "gr/Rect.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "lang/Saturate.h"

namespace gr {

namespace {

int saturatedDifference(int high, int low) {
  const int64_t d = int64_t(high) - int64_t(low);
  // Example: left INT_MIN and right INT_MAX give INT_MAX rather than a wrapped -1.
  return d > INT_MAX ? INT_MAX : (d < INT_MIN ? INT_MIN : int(d));
}

}  // namespace

Rect Rect::fromFloats(float left, float top, float right, float bottom) {
  return Rect(lang::saturatedInt(left), lang::saturatedInt(top), lang::saturatedInt(right),
              lang::saturatedInt(bottom));
}

int Rect::width() const {
  return saturatedDifference(m_right, m_left);
}

int Rect::height() const {
  return saturatedDifference(m_bottom, m_top);
}

Rect& Rect::operator&=(const Rect& other) {
  // Example: (0, 0, 10, 10) & (20, 20, 30, 30) gives (20, 20, 10, 10), which is empty.
  m_left = std::max(m_left, other.m_left);
  m_top = std::max(m_top, other.m_top);
  m_right = std::min(m_right, other.m_right);
  m_bottom = std::min(m_bottom, other.m_bottom);
  return *this;
}

Rect Rect::operator&(const Rect& other) const {
  Rect result(*this);
  return result &= other;
}

Rect& Rect::operator|=(const Rect& other) {
  m_left = std::min(m_left, other.m_left);
  m_top = std::min(m_top, other.m_top);
  m_right = std::max(m_right, other.m_right);
  m_bottom = std::max(m_bottom, other.m_bottom);
  return *this;
}

Rect Rect::operator|(const Rect& other) const {
  Rect result(*this);
  return result |= other;
}

Rect Rect::difference(const Rect& other) const {
  Rect result(*this);
  // Example: (0, 0, 100, 100) minus (0, 0, 50, 100). Other's right edge, 50, lies inside, so left
  // becomes 50. Other's left, top and bottom only touch this rectangle's edges, so the result is
  // (50, 0, 100, 100).
  if (m_left < other.m_right && other.m_right < m_right) {
    result.m_left = other.m_right;
  }
  if (m_left < other.m_left && other.m_left < m_right) {
    result.m_right = other.m_left;
  }
  if (m_top < other.m_bottom && other.m_bottom < m_bottom) {
    result.m_top = other.m_bottom;
  }
  if (m_top < other.m_top && other.m_top < m_bottom) {
    result.m_bottom = other.m_top;
  }
  return result;
}

}  // namespace gr
