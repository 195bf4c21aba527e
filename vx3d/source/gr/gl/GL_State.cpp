/*
 * Turns effect-file render-state keys into OpenGL enumerants and applies them to OpenGL through a
 * cached mirror of its state. parse fills one pass's GL_State record by looking up each key in
 * kKeys and its value in the matching name/enumerant table. begin then compares that record with
 * the static sm_current and makes only the OpenGL calls whose value differs. The static helpers do
 * the same for texture units, line width, clear colour, viewport and scissor. Every path writes
 * sm_current together with the OpenGL call, and begin and setDepthWrite share depthWriteEnabled.
 */
#include "gr/gl/GL_State.h"

#include <cstring>

#include "lang/Format.h"
#include "surface/GraphicsException.h"

namespace gr {

// Index i of each name list pairs with index i of its enum array. The trailing nullptr ends the
// search in parseValue, so the enum arrays carry no matching entry.
const char* const CullFaceValues[] = {"FRONT", "BACK", "FRONT_AND_BACK", nullptr};
const unsigned short CullFaceEnums[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};

const char* const DepthFuncValues[] = {"NEVER",   "ALWAYS", "LESS",     "LEQUAL", "EQUAL",
                                       "GREATER", "GEQUAL", "NOTEQUAL", nullptr};
const unsigned short DepthFuncEnums[] = {GL_NEVER, GL_ALWAYS,  GL_LESS,   GL_LEQUAL,
                                         GL_EQUAL, GL_GREATER, GL_GEQUAL, GL_NOTEQUAL};

const char* const BlendEquationValues[] = {"FUNC_ADD", "FUNC_SUBTRACT", "FUNC_REVERSE_SUBTRACT",
                                           nullptr};
const unsigned short BlendEquationEnums[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT,
                                             GL_FUNC_REVERSE_SUBTRACT};

// The source and destination lists differ: only the source side accepts DST_COLOR,
// ONE_MINUS_DST_COLOR and SRC_ALPHA_SATURATE, and only the destination side accepts SRC_COLOR and
// ONE_MINUS_SRC_COLOR; a name absent from a side's list throws.
const char* const BlendFuncSrcValues[] = {"ZERO",
                                          "ONE",
                                          "DST_COLOR",
                                          "ONE_MINUS_DST_COLOR",
                                          "SRC_ALPHA_SATURATE",
                                          "SRC_ALPHA",
                                          "ONE_MINUS_SRC_ALPHA",
                                          "DST_ALPHA",
                                          "ONE_MINUS_DST_ALPHA",
                                          nullptr};
const unsigned short BlendFuncSrcEnums[] = {GL_ZERO,
                                            GL_ONE,
                                            GL_DST_COLOR,
                                            GL_ONE_MINUS_DST_COLOR,
                                            GL_SRC_ALPHA_SATURATE,
                                            GL_SRC_ALPHA,
                                            GL_ONE_MINUS_SRC_ALPHA,
                                            GL_DST_ALPHA,
                                            GL_ONE_MINUS_DST_ALPHA};

const char* const BlendFuncDstValues[] = {"ZERO",      "ONE",
                                          "SRC_COLOR", "ONE_MINUS_SRC_COLOR",
                                          "SRC_ALPHA", "ONE_MINUS_SRC_ALPHA",
                                          "DST_ALPHA", "ONE_MINUS_DST_ALPHA",
                                          nullptr};
const unsigned short BlendFuncDstEnums[] = {GL_ZERO,      GL_ONE,
                                            GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                            GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                            GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};

// The single mirror of OpenGL shared by every pass and by the static helpers; it starts as the
// default record.
GL_State GL_State::sm_current;

namespace {

// Shared by parseValue and parseBoolean so both report a bad value with the same message.
[[noreturn]] void throwUnsupportedValue(const lang::String& value) {
  lang::throwError(GraphicsException(lang::Format("Unsupported value \"{0}\"", value)));
}

// One render-state key: the field it sets and how its value is read.
struct KeyRule {
  const char* key;
  // In each rule exactly one of flag and enumerant is set; parse uses flag to tell boolean keys
  // from enumerated ones.
  bool GL_State::*flag;
  unsigned short GL_State::*enumerant;
  const char* const* names;
  const unsigned short* values;
};

// Keys match exactly and case-sensitively; the first rule whose key equals the given key wins.
const KeyRule kKeys[] = {
    {"EnableCulling", &GL_State::cullingEnabled, nullptr, nullptr, nullptr},
    {"CullFace", nullptr, &GL_State::cullFace, CullFaceValues, CullFaceEnums},
    {"EnableDepthTest", &GL_State::depthTestEnabled, nullptr, nullptr, nullptr},
    {"EnableDepthMask", &GL_State::depthWriteEnabled, nullptr, nullptr, nullptr},
    {"DepthFunc", nullptr, &GL_State::depthFunc, DepthFuncValues, DepthFuncEnums},
    {"EnableBlending", &GL_State::blendingEnabled, nullptr, nullptr, nullptr},
    {"BlendEquation", nullptr, &GL_State::blendEquation, BlendEquationValues, BlendEquationEnums},
    {"BlendFuncSrc", nullptr, &GL_State::blendSrc, BlendFuncSrcValues, BlendFuncSrcEnums},
    {"BlendFuncDst", nullptr, &GL_State::blendDst, BlendFuncDstValues, BlendFuncDstEnums},
};

void enable(GLenum capability, bool enabled) {
  if (enabled) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

}  // namespace

// Linear search up to the null entry. For example, "LEQUAL" with DepthFuncValues stops at i = 3
// and returns DepthFuncEnums[3], GL_LEQUAL, while "lequal" reaches the null entry and throws.
unsigned short parseValue(const lang::String& value, const char* const* names,
                          const unsigned short* values) {
  for (int i = 0; names[i]; ++i) {
    if (value == names[i]) {
      return values[i];
    }
  }
  // throwUnsupportedValue never returns, so control never falls off the end of this function.
  throwUnsupportedValue(value);
}

bool parseBoolean(const lang::String& value) {
  if (value == "TRUE") {
    return true;
  }
  if (value == "FALSE") {
    return false;
  }
  throwUnsupportedValue(value);
}

// These defaults are what reset puts into sm_current, so begin(false) after a reset only issues
// calls for fields that differ from them.
GL_State::GL_State()
    : cullingEnabled(true),
      cullFace(GL_BACK),
      depthTestEnabled(true),
      depthWriteEnabled(true),
      depthFunc(GL_LESS),
      blendingEnabled(false),
      blendEquation(GL_FUNC_ADD),
      blendSrc(GL_ONE),
      blendDst(GL_ZERO),
      program(0),
      boundTexture(),
      activeTexture(GL_TEXTURE0),
      lineWidth(1.0f),
      // Edges no real viewport or scissor box has, so the first request always reaches
      // OpenGL.
      viewport(-10000, -10000, 10000, 10000),
      clipRect(-10000, -10000, 10000, 10000),
      clearColor() {}

void GL_State::parse(const lang::String& key, const lang::String& value) {
  for (const KeyRule& rule : kKeys) {
    if (key == rule.key) {
      if (rule.flag) {
        // The value is parsed before the assignment, so a throwing parse leaves the field as it
        // was.
        this->*rule.flag = parseBoolean(value);
      } else {
        this->*rule.enumerant = parseValue(value, rule.names, rule.values);
      }
      return;
    }
  }
  // Reached only when no rule's key matched.
  lang::throwError(GraphicsException(lang::Format("Unsupported key \"{0}\"", key)));
}

// Only the per-pass fields are compared here; textures, line width, viewport, scissor and clear
// colour are left to the static helpers. Because sm_current takes each value, calling begin(false)
// twice for the same pass makes no OpenGL call the second time.
void GL_State::begin(bool force) {
  GL_State& current = sm_current;
  if (force || cullingEnabled != current.cullingEnabled) {
    current.cullingEnabled = cullingEnabled;
    enable(GL_CULL_FACE, cullingEnabled);
  }
  if (force || cullFace != current.cullFace) {
    current.cullFace = cullFace;
    glCullFace(cullFace);
  }
  if (force || depthTestEnabled != current.depthTestEnabled) {
    current.depthTestEnabled = depthTestEnabled;
    enable(GL_DEPTH_TEST, depthTestEnabled);
  }
  // The helper setDepthWrite also changes this cached field, so a later begin(false) correctly
  // detects a mismatch with the pass.
  if (force || depthWriteEnabled != current.depthWriteEnabled) {
    current.depthWriteEnabled = depthWriteEnabled;
    glDepthMask(depthWriteEnabled ? GL_TRUE : GL_FALSE);
  }
  if (force || depthFunc != current.depthFunc) {
    current.depthFunc = depthFunc;
    glDepthFunc(depthFunc);
  }
  if (force || blendingEnabled != current.blendingEnabled) {
    current.blendingEnabled = blendingEnabled;
    enable(GL_BLEND, blendingEnabled);
  }
  if (force || blendEquation != current.blendEquation) {
    current.blendEquation = blendEquation;
    glBlendEquation(blendEquation);
  }
  // glBlendFunc sets both factors in one call, so a change in either factor reissues both.
  if (force || blendSrc != current.blendSrc || blendDst != current.blendDst) {
    current.blendSrc = blendSrc;
    current.blendDst = blendDst;
    glBlendFunc(blendSrc, blendDst);
  }
  if (force || program != current.program) {
    current.program = program;
    glUseProgram(program);
  }
}

void GL_State::reset() {
  // Only the mirror changes. Until force is used or a helper's value differs, the mirror may not
  // match what the context really holds.
  sm_current = GL_State();
}

void GL_State::setActiveTexture(GLenum unit) {
  if (sm_current.activeTexture != unit) {
    sm_current.activeTexture = unit;
    glActiveTexture(unit);
  }
}

void GL_State::bindTexture(GLuint name) {
  // The cache slot is chosen by the active unit, so setActiveTexture must come first and the
  // active unit must be below TEXTURE_UNITS. For example, GL_TEXTURE2 uses slot 2.
  GLuint& bound = sm_current.boundTexture[sm_current.activeTexture - GL_TEXTURE0];
  if (bound != name) {
    bound = name;
    glBindTexture(GL_TEXTURE_2D, name);
  }
}

void GL_State::setLineWidth(float width) {
  if (sm_current.lineWidth != width) {
    sm_current.lineWidth = width;
    glLineWidth(width);
  }
}

void GL_State::setDepthWrite(bool enabled) {
  if (sm_current.depthWriteEnabled != enabled) {
    sm_current.depthWriteEnabled = enabled;
    glDepthMask(enabled ? GL_TRUE : GL_FALSE);
  }
}

void GL_State::setClearColor(const float rgba[4]) {
  float* current = sm_current.clearColor;
  if (current[0] != rgba[0] || current[1] != rgba[1] || current[2] != rgba[2] ||
      current[3] != rgba[3]) {
    // Copies all four floats (sizeof the member array) only after some component differed.
    std::memcpy(current, rgba, sizeof sm_current.clearColor);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  }
}

void GL_State::setViewport(const Rect& rect) {
  if (sm_current.viewport != rect) {
    sm_current.viewport = rect;
    // Rect edges are turned into the x, y, width and height that glViewport takes.
    glViewport(rect.left(), rect.top(), rect.width(), rect.height());
  }
}

void GL_State::setScissor(const Rect& rect) {
  if (sm_current.clipRect != rect) {
    sm_current.clipRect = rect;
    glScissor(rect.left(), rect.top(), rect.width(), rect.height());
  }
}

bool GL_State::operator==(const GL_State& other) const {
  // The texture bindings and the clear colour are compared byte by byte with memcmp, so a clear
  // colour of -0.0 and one of 0.0 count as different, while lineWidth uses float ==.
  return cullingEnabled == other.cullingEnabled && cullFace == other.cullFace &&
         depthTestEnabled == other.depthTestEnabled &&
         depthWriteEnabled == other.depthWriteEnabled && depthFunc == other.depthFunc &&
         blendingEnabled == other.blendingEnabled && blendEquation == other.blendEquation &&
         blendSrc == other.blendSrc && blendDst == other.blendDst && program == other.program &&
         std::memcmp(boundTexture, other.boundTexture, sizeof boundTexture) == 0 &&
         activeTexture == other.activeTexture && lineWidth == other.lineWidth &&
         viewport == other.viewport && clipRect == other.clipRect &&
         std::memcmp(clearColor, other.clearColor, sizeof clearColor) == 0;
}

}  // namespace gr
