#pragma once

// The OpenGL state that the fixed-function back end changes, as a plain record. The back
// end never asks OpenGL for its state: every state change compares the wanted value with
// the static record sm_current and calls OpenGL only when they differ, updating the record
// in the same step. The record is believed, not checked (GL_DITHER counts as off although
// a new OpenGL context has it on); it must describe the current OpenGL context at all
// times, so whoever makes another context current saves sm_current, assigns sm_defaults
// and copies the saved record back when it switches back.
//
// One fixed-function context in use at a time: the records are unsynchronised statics.

#include <GL/glew.h>

#include "gr/Rect.h"
#include "lang/Hashtable.h"

namespace gr {

class GL1_State {
 public:
  // Texture units whose bindings, texturing and client arrays are recorded.
  static constexpr int TEXTURE_UNITS = 8;
  // Matrix slots: model-view, projection, then the texture matrix of each unit.
  static constexpr int MATRIX_SLOTS = 2 + TEXTURE_UNITS;

  // The state of a new OpenGL context as the back end assumes it: 40 capabilities, only
  // GL_MULTISAMPLE on; identity matrices; viewport and scissor (-10000, -10000, 10000,
  // 10000); unit 0 active; nothing bound; no blending; clear colour 0; line width 1;
  // depth writes on; depth function unknown (0), so the first one is always sent.
  GL1_State();

  // Copies and assignments copy the capability table too; records never share it.

  // Both static capability tables become empty (every capability then counts as off);
  // the other fields stay. The context calls it when it goes.
  static void release();

  // Loads m (16 floats, the engine's row-major order) into the slot of the proposed
  // matrix mode (model-view, projection, or the texture matrix of the active unit).
  // Nothing at all happens when the slot holds the same 64 bytes; otherwise the slot takes
  // m, glMatrixMode is sent when the mode differs from the last one sent, and
  // glLoadMatrixf gets the transpose.
  static void loadMatrixf(const float* m);

  // Cached operations on sm_current: each calls OpenGL only when the value differs.
  static bool isEnabled(GLenum capability);
  static void enable(GLenum capability);
  static void disable(GLenum capability);
  // Texturing on the active unit (capability key GL_TEXTURE_2D + unit number).
  static void enableTexturing();
  static void disableTexturing();
  static void setActiveTexture(GLenum unit);
  static void setClientActiveTexture(GLenum unit);
  // GL_TEXTURE_2D of the active unit.
  static void bindTexture(GLuint name);
  static void setBlendFunc(GLenum source, GLenum destination);
  static void setDepthFunc(GLenum function);
  static void setDepthMask(bool enabled);
  static void setFrontFace(GLenum face);
  static void setLineWidth(float width);
  static void setClearColor(float red, float green, float blue, float alpha);
  static void bindArrayBuffer(GLuint buffer);
  static void bindElementArrayBuffer(GLuint buffer);
  // GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, or GL_TEXTURE_COORD_ARRAY of the
  // client-active unit.
  static void enableClientState(GLenum array);
  static void disableClientState(GLenum array);
  static void proposeMatrixMode(GLenum mode) { sm_current.m_matrixModeProposed = mode; }
  // Position and size; the record keeps (x, y, x + width, y + height).
  static void setViewport(int x, int y, int width, int height);
  // A negative width or height is sent, and recorded, as 0.
  static void setScissor(int x, int y, int width, int height);

  typedef lang::Hashtable<unsigned int, bool, lang::Hash<unsigned int> > CapabilityTable;

  CapabilityTable m_caps;
  float m_matrices[MATRIX_SLOTS][16];
  Rect m_viewport;
  Rect m_scissor;
  unsigned m_clientActiveTexture;
  unsigned m_activeTexture;
  unsigned m_bindedTexture[TEXTURE_UNITS];
  unsigned m_blendSrc;
  unsigned m_blendDst;
  unsigned m_depthFunc;
  unsigned m_frontFace;
  unsigned m_matrixMode;
  unsigned m_matrixModeProposed;
  bool m_clientStateVertexArray;
  bool m_clientStateNormalArray;
  bool m_clientStateColorArray;
  bool m_clientStateTextureCoordArray[TEXTURE_UNITS];
  unsigned m_arrayBuffer;
  unsigned m_elementArrayBuffer;
  float m_red;
  float m_green;
  float m_blue;
  float m_alpha;
  float m_lineWidth;
  bool m_depthMask;

  // The record in use, and a fresh record the back end never changes.
  static GL1_State sm_current;
  static GL1_State sm_defaults;
  static const float IDENTITY[16];

 private:
  // The client-state flag that array names on the client-active unit; null for others.
  bool* clientStateFlag(GLenum array);
};

// The buffer-object calls: OpenGL 1.5's entry points, or the vertex-buffer-object
// extension's where the device offers the extension without OpenGL 1.5.
void gl1BindBuffer(GLenum target, GLuint buffer);
void gl1GenBuffers(GLsizei count, GLuint* buffers);
void gl1DeleteBuffers(GLsizei count, const GLuint* buffers);
void gl1BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);

}  // namespace gr
