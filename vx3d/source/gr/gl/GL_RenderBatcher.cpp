/*
 * Hands a line batch's width to OpenGL as a float through GL_State.
 */
#include "gr/gl/GL_RenderBatcher.h"

#include "gr/gl/GL_State.h"

namespace gr {

void GL_RenderBatcher::applyLineWidth(Shader*, int lineWidth) {
  GL_State::setLineWidth(float(lineWidth));
}

}  // namespace gr
