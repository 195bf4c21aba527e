#include "gr/GraphicsException.h"
#include "gr/gl/GL_Context.h"
#include "lang/Format.h"

// Effect shaders and primitives are built on the effect reader and the GLSL programs;
// until they are in place, asking for one fails clearly instead of drawing nothing.

namespace gr {

Shader* GL_Context::createShader(const lang::String& name, int) {
  lang::throwError(
      GraphicsException(lang::Format("Effect shaders are not available yet: {0}", name)));
}

void GL_Context::reloadShaders() {}

Primitive* GL_Context::createPrimitive(Primitive::PrimType, const VertexFormat&, int, int,
                                       UsageFlags) {
  lang::throwError(GraphicsException(lang::Format("Primitives are not available yet")));
}

Primitive* GL_Context::getDynamicPrimitive(Primitive::PrimType, const VertexFormat&, int, int) {
  lang::throwError(GraphicsException(lang::Format("Primitives are not available yet")));
}

}  // namespace gr
