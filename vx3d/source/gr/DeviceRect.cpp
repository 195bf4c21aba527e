/*
 * Converts a rectangle to device coordinates by flipping it vertically against the render target's
 * height or, without a target, against the window height after orientation mapping.
 */
#include "gr/DeviceRect.h"

#include "gr/Texture.h"

namespace gr {

Rect toDeviceRect(const Rect& rect, const Texture* renderTarget,
                  Context::OrientationType orientation, int logicalWidth, int logicalHeight,
                  int windowHeight) {
  if (renderTarget) {
    const int x = rect.left();
    // For example, bottom 30 in a 256-high target gives y 226.
    const int y = renderTarget->height() - rect.bottom();
    return Rect(x, y, x + rect.width(), y + rect.height());
  }
  const Rect window = logicalToWindowRect(rect, orientation, logicalWidth, logicalHeight);
  const int x = window.left();
  const int y = windowHeight - window.bottom();
  return Rect(x, y, x + window.width(), y + window.height());
}

}  // namespace gr
