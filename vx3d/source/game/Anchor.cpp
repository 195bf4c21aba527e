/*
 * Parses anchor keywords through a table that says which of the two axes each keyword sets, and
 * offsets rectangles by the point the anchor picks. Parsing changes one axis at a time, so two
 * calls are needed to set both.
 */
#include "game/Anchor.h"

#include <cstring>

#include "io/PathName.h"
#include "lang/Exception.h"
#include "lang/Format.h"

namespace game {

namespace {

// vertical says which field value goes into; value is the matching enumerator of that axis.
struct Keyword {
  const char* text;
  bool vertical;
  int value;
};

const Keyword KEYWORDS[] = {
    {"TOP", true, Anchor::TOP},          {"VCENTER", true, Anchor::VCENTER},
    {"BOTTOM", true, Anchor::BOTTOM},    {"BASELINE", true, Anchor::BASELINE},
    {"VPIVOT", true, Anchor::VPIVOT},    {"LEFT", false, Anchor::LEFT},
    {"HCENTER", false, Anchor::HCENTER}, {"RIGHT", false, Anchor::RIGHT},
    {"HPIVOT", false, Anchor::HPIVOT},
};

}  // namespace

void Anchor::fromString(const char* keyword) {
  if (!keyword || !*keyword) {
    return;
  }
  // Linear search over the nine keywords, with an exact, case-sensitive match.
  for (const Keyword& k : KEYWORDS) {
    if (std::strcmp(k.text, keyword) == 0) {
      if (k.vertical) {
        vertical = Vertical(k.value);
      } else {
        horizontal = Horizontal(k.value);
      }
      return;
    }
  }
  lang::throwError(lang::Exception(lang::Format("Invalid anchor: {0}", keyword)));
}

void Anchor::fromString(const lang::String& keyword) {
  // The zero-byte check comes first, because c_str would cut the text at that byte.
  if (io::holdsZeroByte(keyword)) {
    lang::throwError(lang::Exception(lang::Format("Invalid anchor: {0}", io::shownPath(keyword))));
  }
  fromString(keyword.c_str());
}

// Each axis is shifted separately. With rect (10,20)-(50,60), BOTTOM and HCENTER give dy=40 and
// dx=20, and the result is (-10,-20)-(30,20). The pivot cases subtract pivotX or pivotY as given.
// The centre cases halve with a shift, which rounds down.
gr::Rect Anchor::offsetRect(const gr::Rect& rect, int pivotX, int pivotY) const {
  int dy = 0;
  switch (vertical) {
    case BASELINE:
    case VPIVOT:
      dy = pivotY;
      break;
    case BOTTOM:
      dy = rect.bottom() - rect.top();
      break;
    case VCENTER:
      dy = (rect.bottom() - rect.top()) >> 1;
      break;
    case TOP:
      break;
  }
  int dx = 0;
  switch (horizontal) {
    case HPIVOT:
      dx = pivotX;
      break;
    case RIGHT:
      dx = rect.right() - rect.left();
      break;
    case HCENTER:
      dx = (rect.right() - rect.left()) >> 1;
      break;
    case LEFT:
      break;
  }
  return gr::Rect(rect.left() - dx, rect.top() - dy, rect.right() - dx, rect.bottom() - dy);
}

void Anchor::offset(int&, int&, int, int, int) const {}

}  // namespace game
