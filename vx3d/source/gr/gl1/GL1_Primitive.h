#pragma once

// The fixed-function back end's primitive: drawn with OpenGL's client arrays (vertex,
// normal, colour and texture-coordinate arrays of units 0 to 3) under the pass its
// shader has begun. Usage 4 (client memory, the pooled 2D primitives) draws straight
// from the primitive's memory; any other usage keeps one buffer object per stream and
// one for the indices, filled when the primitive is unlocked after a write lock. Without
// the vertex-buffer-object extension every primitive uses client memory. The other data
// types (transformed positions, bones, specular colours, tangents) are kept but not drawn.

#include <GL/glew.h>

#include "gr/DIPrimitive.h"
#include "lang/Ptr.h"

namespace gr {

class GL1_Context;

// The fixed-function array a data type feeds, and its component type (GL_UNSIGNED_BYTE
// for 1-byte colours, GL_BYTE for other 1-byte items, GL_SHORT, GL_FLOAT; 0 otherwise).
GLenum dataTypeToClientState(VertexFormat::DataType type);
GLenum getEGLDataType(const VertexFormat& format, VertexFormat::DataType type);
// Enable or disable the array of a data type through the state cache; for texture
// coordinates on the matching client texture unit. Others: nothing.
bool enableClientState(VertexFormat::DataType type);
void disableClientState(VertexFormat::DataType type);
// The pointer call of a data type's array; nothing for data types without one.
void myglVertexAttribPointer(VertexFormat::DataType type, int components, GLenum componentType,
                             int stride, const void* pointer);

class GL1_Primitive : public DIPrimitive {
 public:
  // Client memory with usage 4, and always without the vertex-buffer-object extension.
  static constexpr int USAGE_CLIENT_MEMORY = 4;

  GL1_Primitive(GL1_Context* context, PrimType type, const VertexFormat& format, int vertices,
                int indices, int usage);
  ~GL1_Primitive() override;

  void setShader(Shader* shader) override;
  Shader* shader() const override { return m_shader; }
  PrimType type() const override { return m_type; }
  int usage() const { return m_usage; }
  GLuint indexBuffer() const { return m_indexBuffer; }
  GLuint vertexBuffer(VertexFormat::DataType type) const { return m_vertexBuffers[type]; }

  // Records the lock type.
  void lock(LockType type) override;
  // After a lock with LOCK_WRITE, sends the whole data to the buffer objects (the indices
  // unless the lock type had the bit 4).
  void unlock() override;
  LockType locked() const override { return LockType(m_lockType); }

  void allocate(const VertexFormat& format, int vertices, int indices) override;
  void deallocate() override;

  // Draws the vertex range, or the index range, with the shader's pass begun. Ranges
  // reaching past the primitive's vertices or indices are cut at its end.
  void render() override;

 private:
  GL1_Context* m_context;
  lang::Ptr<Shader> m_shader;
  GLuint m_indexBuffer;
  GLuint m_vertexBuffers[16];
  PrimType m_type;
  int m_lockType;
  int m_usage;
};

}  // namespace gr
