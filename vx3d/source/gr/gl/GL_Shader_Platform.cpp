/*
 * Wraps one linked GLSL program: it compiles and links the sources, records attribute locations by
 * vertex data type, records each active uniform's location by bare name, and uploads uniform
 * values. Each object keeps m_sent, a table by location of the last value uploaded. The float,
 * vector, matrix and texture-unit setters check it, so unchanged values cost no OpenGL call.
 * readUniforms has to run after linking to size that table. begin and end set the static
 * sm_currentPlatformShader, and the destructor clears it if it still names the object being
 * destroyed.
 */
#include "gr/gl/GL_Shader_Platform.h"

#include <cstring>

#include "gr/VertexFormat.h"
#include "gr/gl/GL_State.h"
#include "gr/gl/GL_Texture.h"
#include "lang/Format.h"
#include "surface/GraphicsException.h"

namespace gr {

GL_Shader_Platform* GL_Shader_Platform::sm_currentPlatformShader = nullptr;

namespace {

// Uniform locations cached at most; drivers number a program's uniforms from 0.
const int MAX_CACHED_LOCATION = 4096;

// Element by element, so that a NaN never equals anything.
bool same(const float* a, const float* b, int count) {
  bool equal = true;
  for (int i = 0; i < count; ++i) {
    equal = equal && a[i] == b[i];
  }
  return equal;
}

// The info log of a shader or program, read through the matching pair of calls.
lang::String infoLog(GLuint object, void(GLAPIENTRY* getParameter)(GLuint, GLenum, GLint*),
                     void(GLAPIENTRY* getLog)(GLuint, GLsizei, GLsizei*, GLchar*)) {
  // GL_INFO_LOG_LENGTH counts the terminating NUL, so the zero-filled buffer of that size holds a
  // terminated string. A length of 0 means there is no log, and an empty string is returned.
  GLint length = 0;
  getParameter(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) {
    return lang::String();
  }
  lang::Array<char> log(length, 0);
  GLsizei written = 0;
  getLog(object, length, &written, log.data());
  return lang::String(log.data());
}

// failure is the message pattern: {0} receives path and {1} the driver's log.
GLuint compileShader(GLenum type, const lang::Array<char>& source, const lang::String& path,
                     const char* failure) {
  const GLuint shader = glCreateShader(type);
  const GLchar* text = source.data();
  // The buffer ends in a NUL byte that is not part of the source.
  const GLint length = source.size() > 0 ? source.size() - 1 : 0;
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled) {
    return shader;
  }
  // The log is read before the shader object is deleted, and the object is deleted before
  // throwing, so a failed compile leaves no shader behind.
  const lang::String log = infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
  glDeleteShader(shader);
  lang::throwError(GraphicsException(lang::Format(failure, path, log)));
}

}  // namespace

GL_Shader_Platform::GL_Shader_Platform() : m_vertexShader(0), m_pixelShader(0), m_program(0) {
  for (int& location : m_attributes) {
    location = -1;
  }
}

GL_Shader_Platform::~GL_Shader_Platform() {
  // Cleared so that attribute look-ups never go through an object that no longer exists.
  if (sm_currentPlatformShader == this) {
    sm_currentPlatformShader = nullptr;
  }
  if (m_vertexShader) {
    glDeleteShader(m_vertexShader);
  }
  if (m_pixelShader) {
    glDeleteShader(m_pixelShader);
  }
  if (m_program) {
    // The state cache must not keep a deleted program's name: a new program could get it.
    if (GL_State::sm_current.program == m_program) {
      GL_State::sm_current.program = 0;
      glUseProgram(0);
    }
    glDeleteProgram(m_program);
  }
}

GLuint GL_Shader_Platform::compileVertexShader(const lang::Array<char>& source,
                                               const lang::String& path) {
  return compileShader(GL_VERTEX_SHADER, source, path,
                       "Failed to compile vertex shader: {0}\n\n{1}");
}

GLuint GL_Shader_Platform::compilePixelShader(const lang::Array<char>& source,
                                              const lang::String& path) {
  return compileShader(GL_FRAGMENT_SHADER, source, path,
                       "Failed to compile fragment shader: {0}\n\n{1}");
}

void GL_Shader_Platform::createShaderProgram(GLuint vertexShader, GLuint pixelShader) {
  const GLuint program = glCreateProgram();
  glAttachShader(program, pixelShader);
  glAttachShader(program, vertexShader);
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  // On a link failure the new program is deleted and m_program keeps its earlier value. The two
  // shader handles are not recorded here; only handles given to setVertexShader and setPixelShader
  // are deleted with this object.
  if (!linked) {
    const lang::String log = infoLog(program, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(program);
    lang::throwError(GraphicsException(lang::Format("Failed to link shader!\n\n{0}", log)));
  }
  // GLSL programs name their vertex inputs after the vertex data types ("DT_NORMAL").
  for (int type = 0; type < ATTRIBUTE_COUNT; ++type) {
    // Data types the program does not use get -1.
    m_attributes[type] =
        glGetAttribLocation(program, VertexFormat::toString(VertexFormat::DataType(type)));
  }
  // m_program is set before readUniforms because readUniforms queries that program.
  m_program = program;
  readUniforms();
}

void GL_Shader_Platform::readUniforms() {
  GLint count = 0;
  glGetProgramiv(m_program, GL_ACTIVE_UNIFORMS, &count);
  // The driver's longest name, so that no name arrives cut short (a cut name would never
  // match the name its setters are called with).
  GLint longest = 0;
  glGetProgramiv(m_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
  lang::Array<char> name(longest + 1, 0);
  m_uniforms.clear();
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(m_program, GLuint(i), name.size(), &length, &size, &type, name.data());
    // The name is terminated at the reported length because the buffer is reused and may still
    // hold a longer earlier name.
    name[length] = 0;
    // An array is known by its bare name, without "[0]".
    if (char* bracket = std::strchr(name.data(), '[')) {
      *bracket = 0;
    }
    const int bytes = int(std::strlen(name.data())) + 1;
    lang::Tuple<int, lang::Array<char> > entry;
    // The location is asked for again by the bare name, which for an array gives the location of
    // its first element.
    entry.first = glGetUniformLocation(m_program, name.data());
    entry.second.add(0, 0, name.data(), bytes);
    m_uniforms.add(entry);
  }
  // The table covers locations 0 up to the highest one found, capped at MAX_CACHED_LOCATION slots.
  // Locations 0..9 give 10 slots, while a highest location of 5000 gives 4096 slots, and that
  // uniform is uploaded every time. A program with no uniforms gets an empty table.
  int highest = -1;
  for (const auto& uniform : m_uniforms) {
    highest = uniform.first > highest ? uniform.first : highest;
  }
  // Slots start zeroed to match a freshly linked program, so a first value of zero is not
  // uploaded. Clearing first drops the slots of any earlier read.
  const Sent zero = {};
  m_sent.clear();
  m_sent.resize(highest < MAX_CACHED_LOCATION ? highest + 1 : MAX_CACHED_LOCATION, zero);
}

int GL_Shader_Platform::getUniformLocation(const char* name) const {
  // A linear search with an exact comparison against the stored bare names.
  for (const auto& uniform : m_uniforms) {
    if (std::strcmp(uniform.second.data(), name) == 0) {
      return uniform.first;
    }
  }
  return -1;
}

void GL_Shader_Platform::setFloat(int location, float value) {
  if (location == -1) {
    return;
  }
  // A NaN never equals the cached value, so it is always sent.
  Sent* last = sent(location);
  if (!last || last->values[0] != value) {
    if (last) {
      last->values[0] = value;
    }
    glUniform1f(location, value);
  }
}

void GL_Shader_Platform::setVector(int location, const math::float4& value) {
  if (location == -1) {
    return;
  }
  Sent* last = sent(location);
  const float values[4] = {value.x, value.y, value.z, value.w};
  // The uniform is skipped only when all four components match the cached ones.
  if (!last || !same(last->values, values, 4)) {
    if (last) {
      std::memcpy(last->values, values, sizeof(values));
    }
    glUniform4f(location, value.x, value.y, value.z, value.w);
  }
}

void GL_Shader_Platform::setMatrix(int location, const math::float4x4& value) {
  if (location == -1) {
    return;
  }
  Sent* last = sent(location);
  // The cache holds the matrix in the engine's row-major layout, so both the comparison and the
  // copy use the untransposed value.
  if (!last || !same(last->values, &value.m[0][0], 16)) {
    if (last) {
      std::memcpy(last->values, &value.m[0][0], sizeof(last->values));
    }
    // Row-major engine matrices become OpenGL's column-major layout.
    const math::float4x4 columns = value.transpose();
    glUniformMatrix4fv(location, 1, GL_FALSE, &columns.m[0][0]);
  }
}

void GL_Shader_Platform::setMatrixArray(int location, const math::float4x4* matrices, int count) {
  if (location == -1) {
    return;
  }
  // Not checked against m_sent, so array uniforms are uploaded on every call.
  glUniformMatrix4fv(location, count, GL_FALSE, &matrices[0].m[0][0]);
}

void GL_Shader_Platform::setTexture(int location, GL_Texture* texture, int unit) {
  if (location == -1) {
    return;
  }
  // A unit outside GL_State::TEXTURE_UNITS throws before any state changes.
  if (unit < 0 || unit >= GL_State::TEXTURE_UNITS) {
    lang::throwError(GraphicsException(
        lang::Format("Texture unit {0} is out of range: a pass has units 0 to {1}", unit,
                     GL_State::TEXTURE_UNITS - 1)));
  }
  // The texture is bound on every call, even when the sampler's unit is unchanged, because what is
  // bound to a unit can change while the sampler uniform stays the same. A null texture binds name
  // 0, and the active unit stays on unit afterwards.
  GL_State::setActiveTexture(GL_TEXTURE0 + GLenum(unit));
  GL_State::bindTexture(texture ? texture->textureName() : 0);
  Sent* last = sent(location);
  // Only the unit number the sampler uniform points to is cached.
  if (!last || last->unit != unsigned(unit)) {
    if (last) {
      last->unit = unsigned(unit);
    }
    glUniform1i(location, unit);
  }
}

float GL_Shader_Platform::getFloat(int location) const {
  float value = 0;
  if (location != -1) {
    // The value is read from the program itself, not from m_sent.
    glGetUniformfv(m_program, location, &value);
  }
  return value;
}

math::float4 GL_Shader_Platform::getVector(int location) const {
  float value[4] = {0, 0, 0, 0};
  if (location != -1) {
    glGetUniformfv(m_program, location, value);
  }
  return math::float4(value[0], value[1], value[2], value[3]);
}

math::float4x4 GL_Shader_Platform::getMatrix(int location) const {
  math::float4x4 columns(0.0f);
  if (location != -1) {
    glGetUniformfv(m_program, location, &columns.m[0][0]);
  }
  // OpenGL returns the values column-major; transposing restores the engine's row-major layout,
  // and an unknown location yields a zero matrix.
  return columns.transpose();
}

}  // namespace gr
