#pragma once

// Where a logical rectangle lies on the OpenGL device, for viewports and scissors of both
// OpenGL back ends.

#include "gr/Context.h"
#include "gr/Rect.h"

namespace gr {

class Texture;

// The rectangle in device pixels, rows counted from the bottom as OpenGL does: within
// renderTarget when there is one (never turned), else within the window of windowHeight
// rows, turned by orientation from the logical logicalWidth x logicalHeight.
Rect toDeviceRect(const Rect& rect, const Texture* renderTarget,
                  Context::OrientationType orientation, int logicalWidth, int logicalHeight,
                  int windowHeight);

}  // namespace gr
