/*
 * Keeps a shadow record of the fixed-function OpenGL state so that repeated state calls never
 * reach OpenGL. Each static setter reads sm_current, calls OpenGL only when the wanted value
 * differs, and then writes the record. The constructor fills a record with the state assumed for a
 * fresh context, including a capability table keyed by OpenGL enum, where texturing is keyed per
 * unit. Matrix loads are stored per slot chosen from the proposed mode, and the mode itself is
 * sent only when a load needs it. The buffer helpers at the end call the core entry point when
 * GLEW loaded it, else the extension's.
 */
#include "gr/gl1/GL1_State.h"

#include <cstring>

namespace gr {

namespace {

// The capabilities a new record lists, in the order they are entered; all off except
// GL_MULTISAMPLE. The texturing keys are GL_TEXTURE_2D plus the unit number.
const unsigned kCapabilities[] = {
    0x8074, 0x8075, 0x8076, 0x8078,                  // client arrays
    0x0BA1, 0x803A,                                  // normalize, rescale normal
    0x3000, 0x3001, 0x3002, 0x3003, 0x3004, 0x3005,  // clip planes
    0x0B60, 0x0B50, 0x0B57, 0x4000,                  // fog, lighting, colour material, light 0
    0x0B10, 0x0B20, 0x0B44, 0x8037,                  // smoothing, culling, polygon offset
    0x809D,                                          // multisample
    0x809E, 0x809F, 0x80A0, 0x80AB,                  // sample coverage
    0x0DE1, 0x0DE2, 0x0DE3, 0x0DE4, 0x0DE5, 0x0DE6, 0x0DE7, 0x0DE8,  // texturing per unit
    0x0C11, 0x0BC0, 0x0B90, 0x0B71, 0x0BE2, 0x0BD0, 0x0BF2,          // scissor .. logic op
};

// A capability table with no entries; the constructor starts from it before entering
// kCapabilities, and release assigns it to both static records.
GL1_State::CapabilityTable emptyTable() {
  return GL1_State::CapabilityTable(0, 0.75f, false);
}

// The buffer entry points in use: OpenGL 1.5's when loaded, else the extension's.
template <class Function>
Function pick(Function core, Function extension) {
  // GLEW leaves an entry point null when the driver lacks it, so a null core pointer falls through
  // to the extension function of the same signature.
  return core ? core : extension;
}

}  // namespace

// The identity is its own transpose, so it reads the same in the engine's row-major order and
// OpenGL's column-major order.
const float GL1_State::IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Both are built by the constructor at static initialisation, so sm_defaults stays equal to a
// fresh sm_current.
GL1_State GL1_State::sm_current;
GL1_State GL1_State::sm_defaults;

GL1_State::GL1_State()
    : m_caps(emptyTable()),
      m_viewport(-10000, -10000, 10000, 10000),
      m_scissor(-10000, -10000, 10000, 10000),
      m_clientActiveTexture(GL_TEXTURE0),
      m_activeTexture(GL_TEXTURE0),
      m_blendSrc(GL_ONE),
      m_blendDst(GL_ZERO),
      m_depthFunc(0),
      m_frontFace(GL_CCW),
      m_matrixMode(GL_MODELVIEW),
      m_matrixModeProposed(GL_MODELVIEW),
      m_clientStateVertexArray(false),
      m_clientStateNormalArray(false),
      m_clientStateColorArray(false),
      m_arrayBuffer(0),
      m_elementArrayBuffer(0),
      m_red(0),
      m_green(0),
      m_blue(0),
      m_alpha(0),
      m_lineWidth(1),
      m_depthMask(true) {
  // Each listed capability gets an entry holding its assumed value, and only GL_MULTISAMPLE starts
  // true.
  for (unsigned capability : kCapabilities) {
    m_caps.put(capability, capability == GL_MULTISAMPLE);
  }
  // Each of the MATRIX_SLOTS slots is 16 floats and starts as the identity, matching a fresh
  // context for every matrix mode.
  for (float* slot : m_matrices) {
    std::memcpy(slot, IDENTITY, sizeof IDENTITY);
  }
  for (int unit = 0; unit < TEXTURE_UNITS; ++unit) {
    m_bindedTexture[unit] = 0;
    m_clientStateTextureCoordArray[unit] = false;
  }
}

// Only the tables are emptied; matrices, bindings, colours and the viewport keep their cached
// values.
void GL1_State::release() {
  sm_current.m_caps = emptyTable();
  sm_defaults.m_caps = emptyTable();
}

// Example: with GL_TEXTURE proposed and GL_TEXTURE3 active, slot is 2 + 3 = 5; with unit 8 active,
// slot would be 10 = MATRIX_SLOTS, so it becomes -1 and the load is always sent.
void GL1_State::loadMatrixf(const float* m) {
  GL1_State& s = sm_current;
  int slot = 0;
  if (s.m_matrixModeProposed == GL_PROJECTION) {
    slot = 1;
  } else if (s.m_matrixModeProposed == GL_TEXTURE) {
    slot = 2 + int(s.m_activeTexture - GL_TEXTURE0);
    if (slot < 2 || slot >= MATRIX_SLOTS) {
      // A unit beyond the recorded ones: load it, but remember nothing.
      slot = -1;
    }
  }
  if (slot >= 0) {
    if (std::memcmp(m, s.m_matrices[slot], sizeof s.m_matrices[slot]) == 0) {
      // Skips glMatrixMode too, so the sent mode may still differ from the proposed one until a
      // load that changes a matrix.
      return;
    }
    std::memcpy(s.m_matrices[slot], m, sizeof s.m_matrices[slot]);
  }
  // The mode is sent here, after the comparison, so proposeMatrixMode by itself never calls
  // OpenGL.
  if (s.m_matrixMode != s.m_matrixModeProposed) {
    glMatrixMode(s.m_matrixModeProposed);
    s.m_matrixMode = s.m_matrixModeProposed;
  }
  // Converts the engine's row-major layout to OpenGL's column-major; element (row 1, column 3) at
  // index 7 moves to index 13.
  float transposed[16];
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      transposed[column * 4 + row] = m[row * 4 + column];
    }
  }
  glLoadMatrixf(transposed);
}

bool GL1_State::isEnabled(GLenum capability) {
  return sm_current.m_caps[capability];
}

void GL1_State::enable(GLenum capability) {
  // A reference into the table, so the flag is updated in place after the OpenGL call.
  bool& on = sm_current.m_caps[capability];
  if (!on) {
    glEnable(capability);
    on = true;
  }
}

void GL1_State::disable(GLenum capability) {
  bool& on = sm_current.m_caps[capability];
  if (on) {
    glDisable(capability);
    on = false;
  }
}

void GL1_State::enableTexturing() {
  // The key is per unit (unit 2 uses GL_TEXTURE_2D + 2), while glEnable always gets GL_TEXTURE_2D
  // because OpenGL applies it to the active unit.
  bool& on = sm_current.m_caps[GL_TEXTURE_2D + (sm_current.m_activeTexture - GL_TEXTURE0)];
  if (!on) {
    glEnable(GL_TEXTURE_2D);
    on = true;
  }
}

void GL1_State::disableTexturing() {
  bool& on = sm_current.m_caps[GL_TEXTURE_2D + (sm_current.m_activeTexture - GL_TEXTURE0)];
  if (on) {
    glDisable(GL_TEXTURE_2D);
    on = false;
  }
}

void GL1_State::setActiveTexture(GLenum unit) {
  if (sm_current.m_activeTexture != unit) {
    glActiveTexture(unit);
    sm_current.m_activeTexture = unit;
  }
}

void GL1_State::setClientActiveTexture(GLenum unit) {
  if (sm_current.m_clientActiveTexture != unit) {
    glClientActiveTexture(unit);
    sm_current.m_clientActiveTexture = unit;
  }
}

void GL1_State::bindTexture(GLuint name) {
  // Unsigned subtraction makes an enum below GL_TEXTURE0 wrap to a large value, so it also takes
  // the uncached path.
  const unsigned unit = sm_current.m_activeTexture - GL_TEXTURE0;
  if (unit >= unsigned(TEXTURE_UNITS)) {
    glBindTexture(GL_TEXTURE_2D, name);
    return;
  }
  if (sm_current.m_bindedTexture[unit] != name) {
    glBindTexture(GL_TEXTURE_2D, name);
    sm_current.m_bindedTexture[unit] = name;
  }
}

void GL1_State::setBlendFunc(GLenum source, GLenum destination) {
  // Either factor differing resends both and records both.
  if (sm_current.m_blendSrc != source || sm_current.m_blendDst != destination) {
    glBlendFunc(source, destination);
    sm_current.m_blendSrc = source;
    sm_current.m_blendDst = destination;
  }
}

void GL1_State::setDepthFunc(GLenum function) {
  if (sm_current.m_depthFunc != function) {
    glDepthFunc(function);
    sm_current.m_depthFunc = function;
  }
}

void GL1_State::setDepthMask(bool enabled) {
  if (sm_current.m_depthMask != enabled) {
    // The bool is mapped to OpenGL's GLboolean constants explicitly.
    glDepthMask(enabled ? GL_TRUE : GL_FALSE);
    sm_current.m_depthMask = enabled;
  }
}

void GL1_State::setFrontFace(GLenum face) {
  if (sm_current.m_frontFace != face) {
    glFrontFace(face);
    sm_current.m_frontFace = face;
  }
}

void GL1_State::setLineWidth(float width) {
  if (sm_current.m_lineWidth != width) {
    glLineWidth(width);
    sm_current.m_lineWidth = width;
  }
}

void GL1_State::setClearColor(float red, float green, float blue, float alpha) {
  GL1_State& s = sm_current;
  // Any one channel differing resends all four.
  if (s.m_red != red || s.m_green != green || s.m_blue != blue || s.m_alpha != alpha) {
    glClearColor(red, green, blue, alpha);
    s.m_red = red;
    s.m_green = green;
    s.m_blue = blue;
    s.m_alpha = alpha;
  }
}

void GL1_State::bindArrayBuffer(GLuint buffer) {
  if (sm_current.m_arrayBuffer != buffer) {
    gl1BindBuffer(GL_ARRAY_BUFFER, buffer);
    sm_current.m_arrayBuffer = buffer;
  }
}

void GL1_State::bindElementArrayBuffer(GLuint buffer) {
  if (sm_current.m_elementArrayBuffer != buffer) {
    gl1BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    sm_current.m_elementArrayBuffer = buffer;
  }
}

// Only the four arrays are tracked; the texture-coordinate flag belongs to the client-active unit,
// not the active one.
bool* GL1_State::clientStateFlag(GLenum array) {
  switch (array) {
    case GL_VERTEX_ARRAY:
      return &m_clientStateVertexArray;
    case GL_NORMAL_ARRAY:
      return &m_clientStateNormalArray;
    case GL_COLOR_ARRAY:
      return &m_clientStateColorArray;
    case GL_TEXTURE_COORD_ARRAY: {
      const unsigned unit = m_clientActiveTexture - GL_TEXTURE0;
      return unit < unsigned(TEXTURE_UNITS) ? &m_clientStateTextureCoordArray[unit] : nullptr;
    }
    default:
      return nullptr;
  }
}

void GL1_State::enableClientState(GLenum array) {
  // A null flag (an untracked array or a unit past TEXTURE_UNITS) makes the call do nothing, not
  // even an OpenGL call.
  bool* on = sm_current.clientStateFlag(array);
  if (on && !*on) {
    glEnableClientState(array);
    *on = true;
  }
}

void GL1_State::disableClientState(GLenum array) {
  bool* on = sm_current.clientStateFlag(array);
  if (on && *on) {
    glDisableClientState(array);
    *on = false;
  }
}

void GL1_State::setViewport(int x, int y, int width, int height) {
  Rect& v = sm_current.m_viewport;
  // The record holds right and bottom edges, so size is compared as a difference: after
  // setViewport(0, 0, 640, 480) the record is (0, 0, 640, 480) and a repeat returns here.
  if (x == v.left() && y == v.top() && width == v.right() - v.left() &&
      height == v.bottom() - v.top()) {
    return;
  }
  glViewport(x, y, width, height);
  v = Rect(x, y, x + width, y + height);
}

void GL1_State::setScissor(int x, int y, int width, int height) {
  // Clamping comes before the comparison, so width -5 and width 0 count as the same scissor.
  width = width > 0 ? width : 0;
  height = height > 0 ? height : 0;
  Rect& s = sm_current.m_scissor;
  if (x == s.left() && y == s.top() && width == s.right() - s.left() &&
      height == s.bottom() - s.top()) {
    return;
  }
  glScissor(x, y, width, height);
  s = Rect(x, y, x + width, y + height);
}

void gl1BindBuffer(GLenum target, GLuint buffer) {
  // Each gl1 helper picks its entry point on every call rather than caching it.
  pick(glBindBuffer, glBindBufferARB)(target, buffer);
}

void gl1GenBuffers(GLsizei count, GLuint* buffers) {
  pick(glGenBuffers, glGenBuffersARB)(count, buffers);
}

void gl1DeleteBuffers(GLsizei count, const GLuint* buffers) {
  pick(glDeleteBuffers, glDeleteBuffersARB)(count, buffers);
}

void gl1BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  pick(glBufferData, glBufferDataARB)(target, size, data, usage);
}

}  // namespace gr
