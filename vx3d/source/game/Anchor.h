#pragma once

// Which point of a drawn sprite, composite sprite or text line the drawing position
// denotes. What the pivot is depends on what is drawn: a sprite's pivot point, a
// composite's origin, or a text line's baseline and start.

#include "gr/Rect.h"
#include "lang/String.h"

namespace game {

class Anchor {
 public:
  enum Vertical : int { TOP = 0, VCENTER = 1, BOTTOM = 2, BASELINE = 3, VPIVOT = 4 };
  enum Horizontal : int { LEFT = 0, HCENTER = 1, RIGHT = 2, HPIVOT = 3 };

  Anchor() : vertical(VPIVOT), horizontal(HPIVOT) {}
  Anchor(Vertical v, Horizontal h) : vertical(v), horizontal(h) {}

  // Sets the field that one keyword names ("TOP" ... "HPIVOT", case included) and keeps
  // the other. Null or empty changes nothing; other texts throw lang::Exception
  // "Invalid anchor: {0}".
  void fromString(const char* keyword);
  // The same for a script's word, read whole: one with a zero byte throws, where cut
  // there it would pass as the keyword (or the empty text) it starts with.
  void fromString(const lang::String& keyword);

  // The rectangle moved so that the anchor point lands where its top-left corner was.
  gr::Rect offsetRect(const gr::Rect& rect, int pivotX, int pivotY) const;

  // Kept for callers of the interface; leaves its arguments unchanged.
  void offset(int& x, int& y, int width, int height, int pivot) const;

  // BASELINE is placed exactly like VPIVOT.
  bool isVerticalPivot() const { return vertical == BASELINE || vertical == VPIVOT; }

  Vertical vertical;
  Horizontal horizontal;
};

}  // namespace game
