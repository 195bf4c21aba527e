#pragma once

// The OpenGL state that the OpenGL 2.0 back end sets, as a plain value record. Each effect
// pass owns one (the render-state keys of its effect file and its GLSL program); the static
// record sm_current mirrors what OpenGL holds right now, so that every state call of the
// back end is made only when the wanted value differs from it. The static-only fields
// (texture units, line width, viewport, clip rectangle, clear colour) are changed through
// the helpers below, which keep the record and OpenGL in step.
//
// The record must describe the current OpenGL context at all times: whoever makes another
// context current saves sm_current, calls reset, and copies the saved record back when it
// switches back.

#include <GL/glew.h>

#include "gr/Rect.h"
#include "lang/String.h"

namespace gr {

// Names accepted for each enumerated render-state key (the OpenGL name without "GL_"),
// each list ending in a null entry, with the enumerants in parallel arrays.
extern const char* const CullFaceValues[];
extern const unsigned short CullFaceEnums[];
extern const char* const DepthFuncValues[];
extern const unsigned short DepthFuncEnums[];
extern const char* const BlendEquationValues[];
extern const unsigned short BlendEquationEnums[];
extern const char* const BlendFuncSrcValues[];
extern const unsigned short BlendFuncSrcEnums[];
extern const char* const BlendFuncDstValues[];
extern const unsigned short BlendFuncDstEnums[];

// The enumerant of the first name equal to value (exact, case-sensitive); throws
// gr::GraphicsException "Unsupported value \"{0}\"" when no name is.
unsigned short parseValue(const lang::String& value, const char* const* names,
                          const unsigned short* values);

// "TRUE" or "FALSE"; anything else throws "Unsupported value \"{0}\"".
bool parseBoolean(const lang::String& value);

class GL_State {
 public:
  // Texture units whose bindings are cached.
  static const int TEXTURE_UNITS = 8;

  GL_State();

  // Sets one field from a render-state key of an effect pass and its value. Throws
  // gr::GraphicsException "Unsupported key \"{0}\"" or "Unsupported value \"{0}\"", and
  // leaves the record unchanged then.
  void parse(const lang::String& key, const lang::String& value);

  // Applies the per-pass fields (culling to program) to OpenGL: each one only when force
  // is set or it differs from sm_current, which takes the new value.
  void begin(bool force);
  void end() {}

  // sm_current becomes the default record; OpenGL is not touched.
  static void reset();

  // Cached OpenGL calls on the static-only fields of sm_current.
  static void setActiveTexture(GLenum unit);
  // Binds name to GL_TEXTURE_2D of the active unit.
  static void bindTexture(GLuint name);
  static void setLineWidth(float width);
  static void setDepthWrite(bool enabled);
  static void setClearColor(const float rgba[4]);
  // Both take a window rectangle (x, y, x + w, y + h) in OpenGL's bottom-up pixels.
  static void setViewport(const Rect& rect);
  static void setScissor(const Rect& rect);

  bool operator==(const GL_State& other) const;
  bool operator!=(const GL_State& other) const { return !(*this == other); }

  bool cullingEnabled;
  unsigned short cullFace;
  bool depthTestEnabled;
  bool depthWriteEnabled;
  unsigned short depthFunc;
  bool blendingEnabled;
  unsigned short blendEquation;
  unsigned short blendSrc;
  unsigned short blendDst;
  GLuint program;
  GLuint boundTexture[TEXTURE_UNITS];
  GLenum activeTexture;
  float lineWidth;
  Rect viewport;
  Rect clipRect;
  float clearColor[4];

  // What OpenGL holds now.
  static GL_State sm_current;
};

}  // namespace gr
