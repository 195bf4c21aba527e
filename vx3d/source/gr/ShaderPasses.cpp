/*
 * Closes a shader's open pass, and then the shader, after a drawing has failed.
 */
#include "gr/ShaderPasses.h"

namespace gr {

void abandonPasses(Shader* shader, bool inPass) {
  if (inPass) {
    try {
      shader->endPass();
    } catch (...) {
    }
  }
  try {
    shader->end();
  } catch (...) {
  }
}

}  // namespace gr
