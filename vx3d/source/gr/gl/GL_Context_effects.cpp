// Effect shaders and primitives of the OpenGL 2.0 context: the shader cache (the first
// shader read for a base name, clones of it for later requests), reloading, and primitive
// creation (the pool of primitives lent to the 2D batcher is the shared core's).

#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_Primitive.h"
#include "gr/gl/GL_Shader.h"
#include "io/PathName.h"

namespace gr {

Shader* GL_Context::createShader(const lang::String& name, int flags) {
  const io::PathName requested(name);
  const lang::String key = requested.basename();
  Shader* shader = nullptr;
  if (m_shaderCache.containsKey(key)) {
    shader = m_shaderCache.get(key)->clone();
  } else {
    const lang::String file = io::PathName(requested.parent().toString(), key + ".fx").toString();
    // A failed read throws out of the constructor before anything is cached, so a later
    // request tries again.
    shader = new GL_Shader(this, key, file, flags);
    m_shaderCache.put(key, lang::Ptr<Shader>(shader));
  }
  m_createdShaders.add(lang::Ptr<Shader>(shader));
  return shader;
}

void GL_Context::reloadShaders() {
  m_shaderCache.clear();
  for (const lang::Ptr<Shader>& shader : m_createdShaders) {
    if (!m_shaderCache.containsKey(shader->name())) {
      m_shaderCache.put(shader->name(), shader);
    }
    static_cast<GL_Shader*>(shader.ptr())->reset();
  }
  for (const lang::Ptr<Shader>& shader : m_createdShaders) {
    static_cast<GL_Shader*>(shader.ptr())->reload(this);
  }
}

Primitive* GL_Context::createPrimitive(Primitive::PrimType type, const VertexFormat& format,
                                       int vertices, int indices, UsageFlags usage) {
  return new GL_Primitive(this, type, format, vertices, indices, usage);
}

void GL_Context::releaseEffects() {
  m_shaderCache.clear();
  m_createdShaders.clear();
}

}  // namespace gr
