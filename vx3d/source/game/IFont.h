#pragma once

// The font interface through which the resource manager draws and measures text. Texts
// are UTF-8; first and count select a range of the text's UTF-16 code units.

#include "game/Anchor.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace gr {
class Context;
}

namespace game {

class IFont : public lang::Object {
 public:
  virtual void drawString(gr::Context* ctx, const lang::String& text, float x, float y,
                          Anchor anchor) const = 0;
  virtual void drawString(gr::Context* ctx, const lang::String& text, int first, int count, float x,
                          float y, Anchor anchor) const = 0;
  // The text without the characters the font cannot draw.
  virtual lang::String filter(const lang::String& text) const = 0;
  virtual int getStringWidth(const lang::String& text, int first, int count) const = 0;
  virtual int getMaxAscending() const = 0;
  virtual int getMaxDescending() const = 0;
  virtual int getLeading() const = 0;
  virtual int getTracking() const = 0;
};

}  // namespace game
