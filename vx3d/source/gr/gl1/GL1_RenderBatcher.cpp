/*
 * Passes a line batch's width to the shader as a float and resets its world and view matrices to
 * the identity.
 */
#include "gr/gl1/GL1_RenderBatcher.h"

#include "math/std/float4x4.h"

namespace gr {

void GL1_RenderBatcher::applyLineWidth(Shader* shader, int lineWidth) {
  shader->setFloat("LINE_WIDTH", float(lineWidth));
}

void GL1_RenderBatcher::setMatrices(Shader* shader) {
  const math::float4x4 identity(1.0f);
  shader->setMatrix(Shader::WORLDTM, identity);
  shader->setMatrix(Shader::VIEWTM, identity);
}

}  // namespace gr
