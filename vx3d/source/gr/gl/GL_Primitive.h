#pragma once

// The OpenGL 2.0 primitive: vertex streams and 16-bit indices kept in client memory
// (gr::DIPrimitive) and drawn with vertex attribute arrays, each stream fed to the GLSL
// attribute named after its data type in the program of the pass in progress. Triangle
// lists are reordered before drawing when the shader asks for sorting, and every draw is
// counted into the context's statistics.

#include <GL/glew.h>

#include "gr/DIPrimitive.h"
#include "gr/Shader.h"
#include "lang/Ptr.h"

namespace gr {

class GL_Context;

class GL_Primitive : public DIPrimitive {
 public:
  // Every stream item starts on a 4-byte boundary; usage is not used (the data stays in
  // client memory).
  GL_Primitive(GL_Context* context, PrimType type, const VertexFormat& format, int vertices,
               int indices, int usage);
  ~GL_Primitive() override;

  // A counted reference; null clears it.
  void setShader(Shader* shader) override;
  Shader* shader() const override { return m_shader; }
  PrimType type() const override { return m_type; }
  void lock(LockType type) override { m_lockType = type; }
  void unlock() override { m_lockType = 0; }
  // The last lock type given to lock, 0 when unlocked.
  int lockType() const { return m_lockType; }

  // Draws the vertex or index range with the shader's pass in progress. Throws
  // gr::GraphicsException when no pass is in progress or a range lies outside the data.
  void render() override;

  // The OpenGL component type a stream of data type is fed as (0 when it has none).
  GLenum getGLDataType(VertexFormat::DataType type) const;
  // The OpenGL drawing mode of a primitive type.
  static GLenum drawingMode(PrimType type);

 private:
  GL_Primitive(const GL_Primitive&) = delete;
  GL_Primitive& operator=(const GL_Primitive&) = delete;

  void sortTriangles();

  GL_Context* m_context;
  lang::Ptr<Shader> m_shader;
  PrimType m_type;
  int m_lockType;
};

}  // namespace gr
