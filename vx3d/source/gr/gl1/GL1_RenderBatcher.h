#pragma once

// The 2D batcher of the fixed-function context: a line batch's width goes to the shader
// as "LINE_WIDTH", which its pass sets; after the shader's begin the world and view
// matrices become the identity, as 2D positions arrive in clip space already.

#include "gr/RenderBatcher.h"

namespace gr {

class GL1_RenderBatcher : public RenderBatcher {
 public:
  explicit GL1_RenderBatcher(Context* context) : RenderBatcher(context) {}

 protected:
  void applyLineWidth(Shader* shader, int lineWidth) override;
  void setMatrices(Shader* shader) override;
};

}  // namespace gr
