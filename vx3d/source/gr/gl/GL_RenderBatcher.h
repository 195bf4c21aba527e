#pragma once

// The 2D batcher of the OpenGL 2.0 context: a line batch's width goes to OpenGL through
// the line-width cache of GL_State::sm_current; everything else is the shared batcher's.

#include "gr/RenderBatcher.h"

namespace gr {

class GL_RenderBatcher : public RenderBatcher {
 public:
  explicit GL_RenderBatcher(Context* context) : RenderBatcher(context) {}

 protected:
  void applyLineWidth(Shader* shader, int lineWidth) override;
};

}  // namespace gr
