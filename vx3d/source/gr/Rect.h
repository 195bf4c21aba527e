#pragma once

// An edge rectangle in pixels: left, top, right, bottom, right and bottom exclusive.
// Clip, viewport and layout rectangles of the whole renderer. Nothing normalises it: a
// rectangle whose right is not past its left (or bottom past its top) is simply empty
// for overlap tests.

namespace gr {

class Rect {
 public:
  Rect() : m_left(0), m_top(0), m_right(0), m_bottom(0) {}
  Rect(int width, int height) : m_left(0), m_top(0), m_right(width), m_bottom(height) {}
  Rect(int left, int top, int right, int bottom)
      : m_left(left), m_top(top), m_right(right), m_bottom(bottom) {}

  // Rounds each edge toward zero, saturating at the int range; NaN gives 0. Callers
  // that place rectangles from float positions use it so that no outside value
  // reaches an int conversion undefined.
  static Rect fromFloats(float left, float top, float right, float bottom);

  int left() const { return m_left; }
  int top() const { return m_top; }
  int right() const { return m_right; }
  int bottom() const { return m_bottom; }
  // Differences of far-apart edges wrap like the int arithmetic of the edges would not
  // allow; computed in 64 bits and saturated.
  int width() const;
  int height() const;

  void setLeft(int left) { m_left = left; }
  void setTop(int top) { m_top = top; }
  void setRight(int right) { m_right = right; }
  void setBottom(int bottom) { m_bottom = bottom; }

  bool operator==(const Rect& other) const {
    return m_left == other.m_left && m_top == other.m_top && m_right == other.m_right &&
           m_bottom == other.m_bottom;
  }
  bool operator!=(const Rect& other) const { return !(*this == other); }

  // Intersection: the larger left and top, the smaller right and bottom (not normalised).
  Rect& operator&=(const Rect& other);
  Rect operator&(const Rect& other) const;

  // Bounding rectangle: the smaller left and top, the larger right and bottom; an empty
  // operand counts like any other.
  Rect& operator|=(const Rect& other);
  Rect operator|(const Rect& other) const;

  // This rectangle with its edges moved to the edges of other that cut into it, each
  // test made against this rectangle's own edges. When other lies strictly inside in
  // one direction both edges move and the result is empty in that direction.
  Rect difference(const Rect& other) const;

  // Strict on all four sides: touching edges do not overlap.
  bool isOverlapping(const Rect& other) const {
    return other.m_left < m_right && m_left < other.m_right && other.m_top < m_bottom &&
           m_top < other.m_bottom;
  }

 private:
  int m_left;
  int m_top;
  int m_right;
  int m_bottom;
};

}  // namespace gr
