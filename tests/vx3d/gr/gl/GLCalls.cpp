/*
 * Records the OpenGL calls made by the program under test as text. It defines OpenGL 1.1 entry
 * points itself, so the program's calls bind to these ahead of the driver's, and each one forwards
 * to the driver's definition found with dlsym(RTLD_NEXT). Functions that GLEW loads into pointer
 * variables are wrapped instead: after each glewInit, each variable listed is pointed at a
 * trampoline of its own that logs, then calls the pointer saved. All calls share one process-wide
 * log, which is on from the start. GLCalls reads it, clears it and pauses it, and entries read
 * like "glViewport(0, 0, 64, 64)".
 */
#include "vx3d/gr/gl/GLCalls.h"

#include <GL/glew.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <type_traits>

namespace vxtest {

namespace {

// As a function-local static the vector is built on first use, so a GL call made while other
// files' static objects are being built still finds it ready.
std::vector<std::string>& calls() {
  static std::vector<std::string> recorded;
  return recorded;
}

// Recording starts on, so calls are logged before any test touches GLCalls.
bool& recording() {
  static bool on = true;
  return on;
}

// Unsigned values, such as enumerants, masks and object names, print in hexadecimal: 3553 prints
// as 0xde1.
std::string argumentText(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

std::string argumentText(int value) {
  return std::to_string(value);
}
// GLboolean arrives here, and it prints as 0 or 1 rather than as a character.
std::string argumentText(unsigned char value) {
  return std::to_string(int(value));
}
// %g drops trailing zeros: 1.0f prints as 1 and 0.5f as 0.5.
std::string argumentText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}
// Pointer values change from run to run, so every pointer prints as the same word and logs can be
// compared.
std::string argumentText(const void*) {
  return "ptr";
}

// An argument as it is printed: pointers, floating-point numbers, flags, unsigned values
// (enumerants and names, in hexadecimal) and signed values.
template <class T>
auto shown(T value) {
  // GLboolean is an unsigned type, so its case must come before the is_unsigned test; otherwise
  // flags would print in hex.
  if constexpr (std::is_pointer_v<T>) {
    return static_cast<const void*>(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    return double(value);
  } else if constexpr (std::is_same_v<T, GLboolean>) {
    return value;
  } else if constexpr (std::is_unsigned_v<T>) {
    return unsigned(value);
  } else {
    return int(value);
  }
}

template <class... Args>
void record(const char* name, Args... args) {
  if (!recording()) {
    return;
  }
  // The fold appends the separator, then the argument, then sets the separator, so only the first
  // argument has nothing before it. With no arguments the text is just "name()".
  std::string text = std::string(name) + "(";
  const char* separator = "";
  ((text += separator, text += argumentText(args), separator = ", "), ...);
  calls().push_back(text + ")");
}

template <class... Args>
void recordCall(const char* name, Args... args) {
  record(name, shown(args)...);
}

// The driver's definition of an OpenGL 1.1 function that this file replaces.
template <class Function>
Function next(const char* name) {
  // RTLD_NEXT skips this object and finds the next definition in lookup order, the library's.
  // Aborting at once with the name avoids a later call through a null pointer.
  void* found = dlsym(RTLD_NEXT, name);
  if (!found) {
    std::fprintf(stderr, "GLCalls: no %s in the OpenGL library\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(found);
}

}  // namespace

// Formats exactly as the log does, so tests can build expected entries from numbers.
std::string hex(unsigned value) {
  return argumentText(value);
}

void GLCalls::clear() {
  calls().clear();
}
const std::vector<std::string>& GLCalls::log() {
  return calls();
}
void GLCalls::setRecording(bool on) {
  recording() = on;
}

// Matches a whole entry, arguments included.
bool GLCalls::contains(const std::string& call) {
  return std::find(calls().begin(), calls().end(), call) != calls().end();
}

// The prefix ends with "(", so "glEnable" does not count "glEnableClientState(...)" entries.
int GLCalls::count(const std::string& name) {
  int n = 0;
  const std::string prefix = name + "(";
  for (const std::string& call : calls()) {
    n += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
  }
  return n;
}

}  // namespace vxtest

// OpenGL 1.1 functions: the program's own definitions come before the driver's.
#define VX_GL_FUNCTION(ret, name, params, ...)                               \
  extern "C" ret GLAPIENTRY name params {                                    \
    static const auto driver = vxtest::next<ret(GLAPIENTRY*) params>(#name); \
    vxtest::recordCall(#name, ##__VA_ARGS__);                                \
    return driver(__VA_ARGS__);                                              \
  }

// Each definition looks up the driver's function once, on its first call, then logs and forwards
// with the same arguments. ##__VA_ARGS__ lets a function without arguments expand without a stray
// comma.
VX_GL_FUNCTION(void, glEnable, (GLenum cap), cap)
VX_GL_FUNCTION(void, glDisable, (GLenum cap), cap)
VX_GL_FUNCTION(void, glCullFace, (GLenum mode), mode)
VX_GL_FUNCTION(void, glFrontFace, (GLenum mode), mode)
VX_GL_FUNCTION(void, glDepthMask, (GLboolean flag), flag)
VX_GL_FUNCTION(void, glDepthFunc, (GLenum func), func)
VX_GL_FUNCTION(void, glBlendFunc, (GLenum src, GLenum dst), src, dst)
VX_GL_FUNCTION(void, glBindTexture, (GLenum target, GLuint texture), target, texture)
VX_GL_FUNCTION(void, glLineWidth, (GLfloat width), width)
VX_GL_FUNCTION(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), x, y, w, h)
VX_GL_FUNCTION(void, glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), x, y, w, h)
VX_GL_FUNCTION(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), r, g, b, a)
VX_GL_FUNCTION(void, glClear, (GLbitfield mask), mask)
VX_GL_FUNCTION(void, glGenTextures, (GLsizei n, GLuint* names), n, names)
VX_GL_FUNCTION(void, glDeleteTextures, (GLsizei n, const GLuint* names), n, names)
VX_GL_FUNCTION(void, glTexParameteri, (GLenum target, GLenum name, GLint value), target, name,
               value)
VX_GL_FUNCTION(void, glTexImage2D,
               (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                GLenum format, GLenum type, const void* pixels),
               target, level, internal, w, h, border, format, type, pixels)
VX_GL_FUNCTION(void, glTexSubImage2D,
               (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                GLenum type, const void* pixels),
               target, level, x, y, w, h, format, type, pixels)
VX_GL_FUNCTION(void, glPixelStorei, (GLenum name, GLint value), name, value)
// The fixed-function pipeline's calls.
VX_GL_FUNCTION(void, glMatrixMode, (GLenum mode), mode)
VX_GL_FUNCTION(void, glLoadMatrixf, (const GLfloat* m), m)
VX_GL_FUNCTION(void, glEnableClientState, (GLenum array), array)
VX_GL_FUNCTION(void, glDisableClientState, (GLenum array), array)
VX_GL_FUNCTION(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), r, g, b, a)
VX_GL_FUNCTION(void, glTexEnvi, (GLenum target, GLenum name, GLint value), target, name, value)
VX_GL_FUNCTION(void, glLightfv, (GLenum light, GLenum name, const GLfloat* values), light, name,
               values)
VX_GL_FUNCTION(void, glMaterialfv, (GLenum face, GLenum name, const GLfloat* values), face, name,
               values)
VX_GL_FUNCTION(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), mode, first, count)
VX_GL_FUNCTION(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),
               mode, count, type, indices)
VX_GL_FUNCTION(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const void* p),
               size, type, stride, p)
VX_GL_FUNCTION(void, glNormalPointer, (GLenum type, GLsizei stride, const void* p), type, stride, p)
VX_GL_FUNCTION(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const void* p), size,
               type, stride, p)
VX_GL_FUNCTION(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* p),
               size, type, stride, p)

// Entry points that GLEW loads: wrapped after every glewInit, since it loads them again.
namespace vxtest {
namespace {

// Declared only, so any Signature that is not a function pointer fails to compile.
template <auto* Variable, class Signature>
struct Wrapped;

// Each pointer variable gets its own instantiation, with its own driver and name, and call is a
// plain function whose address fits the variable's type.
template <auto* Variable, class Ret, class... Params>
struct Wrapped<Variable, Ret(GLAPIENTRY*)(Params...)> {
  using Function = Ret(GLAPIENTRY*)(Params...);
  static inline Function driver = nullptr;
  static inline const char* name = nullptr;

  static Ret GLAPIENTRY call(Params... args) {
    recordCall(name, args...);
    return driver(args...);
  }

  // A null pointer is left null, so the program still sees the function as missing. After GLEW
  // reloads the variable, the new driver pointer is saved and replaced again, so a second glewInit
  // does not wrap call around itself.
  static void install(const char* functionName) {
    name = functionName;
    driver = *Variable;
    if (driver) {
      *Variable = &call;
    }
  }
};

// decltype gives the variable's own pointer type, which selects the specialization above.
#define VX_GLEW_FUNCTION(name, variable) Wrapped<&variable, decltype(variable)>::install(#name);

// GLEW's __glew variables only hold loaded functions after glewInit, so this runs from the
// glewInit wrapper below.
void wrapLoadedFunctions() {
  VX_GLEW_FUNCTION(glActiveTexture, __glewActiveTexture)
  VX_GLEW_FUNCTION(glBlendEquation, __glewBlendEquation)
  VX_GLEW_FUNCTION(glUseProgram, __glewUseProgram)
  VX_GLEW_FUNCTION(glUniform1f, __glewUniform1f)
  VX_GLEW_FUNCTION(glUniform1i, __glewUniform1i)
  VX_GLEW_FUNCTION(glUniform4f, __glewUniform4f)
  VX_GLEW_FUNCTION(glUniformMatrix4fv, __glewUniformMatrix4fv)
  VX_GLEW_FUNCTION(glCompressedTexImage2D, __glewCompressedTexImage2D)
  VX_GLEW_FUNCTION(glGenFramebuffers, __glewGenFramebuffers)
  VX_GLEW_FUNCTION(glBindFramebuffer, __glewBindFramebuffer)
  VX_GLEW_FUNCTION(glDeleteFramebuffers, __glewDeleteFramebuffers)
  VX_GLEW_FUNCTION(glFramebufferTexture2D, __glewFramebufferTexture2D)
  VX_GLEW_FUNCTION(glCheckFramebufferStatus, __glewCheckFramebufferStatus)
  VX_GLEW_FUNCTION(glGenRenderbuffers, __glewGenRenderbuffers)
  VX_GLEW_FUNCTION(glBindRenderbuffer, __glewBindRenderbuffer)
  VX_GLEW_FUNCTION(glDeleteRenderbuffers, __glewDeleteRenderbuffers)
  VX_GLEW_FUNCTION(glRenderbufferStorage, __glewRenderbufferStorage)
  VX_GLEW_FUNCTION(glFramebufferRenderbuffer, __glewFramebufferRenderbuffer)
  // The fixed-function back end's: client texture units, buffer objects (OpenGL 1.5 and
  // the extension's) and the extension's frame buffers.
  VX_GLEW_FUNCTION(glClientActiveTexture, __glewClientActiveTexture)
  VX_GLEW_FUNCTION(glBindBuffer, __glewBindBuffer)
  VX_GLEW_FUNCTION(glGenBuffers, __glewGenBuffers)
  VX_GLEW_FUNCTION(glDeleteBuffers, __glewDeleteBuffers)
  VX_GLEW_FUNCTION(glBufferData, __glewBufferData)
  VX_GLEW_FUNCTION(glBindBufferARB, __glewBindBufferARB)
  VX_GLEW_FUNCTION(glGenBuffersARB, __glewGenBuffersARB)
  VX_GLEW_FUNCTION(glDeleteBuffersARB, __glewDeleteBuffersARB)
  VX_GLEW_FUNCTION(glBufferDataARB, __glewBufferDataARB)
  VX_GLEW_FUNCTION(glGenFramebuffersEXT, __glewGenFramebuffersEXT)
  VX_GLEW_FUNCTION(glBindFramebufferEXT, __glewBindFramebufferEXT)
  VX_GLEW_FUNCTION(glDeleteFramebuffersEXT, __glewDeleteFramebuffersEXT)
  VX_GLEW_FUNCTION(glGenRenderbuffersEXT, __glewGenRenderbuffersEXT)
  VX_GLEW_FUNCTION(glDeleteRenderbuffersEXT, __glewDeleteRenderbuffersEXT)
}

}  // namespace
}  // namespace vxtest

// Defined here for the same reason as the GL functions, so the program's glewInit comes here
// first. The library's own result is passed back, and wrapping runs whatever that result is.
extern "C" GLenum GLEWAPIENTRY glewInit() {
  static const auto library = vxtest::next<GLenum(GLEWAPIENTRY*)()>("glewInit");
  const GLenum result = library();
  vxtest::wrapLoadedFunctions();
  return result;
}
