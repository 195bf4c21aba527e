#pragma once

// The GLSL program of one effect pass: compiles the pass's vertex and fragment sources,
// links them, records where the program takes each kind of vertex data and which uniforms
// it has, and sets uniform values, sending a value only when it differs from the last one
// sent to that uniform. Clones of a shader share their passes' program objects. While a
// pass runs, sm_currentPlatformShader names its program, and the OpenGL primitives take
// their attribute locations from it.

#include <GL/glew.h>

#include "gr/Shader.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lang/Tuple.h"
#include "math/float4.h"
#include "math/std/float4x4.h"

namespace gr {

class GL_Texture;

class GL_Shader_Platform : public lang::Object {
 public:
  // Attribute locations, one per vertex data type (DT_POSITION .. DT_TANGENT).
  static const int ATTRIBUTE_COUNT = 12;

  GL_Shader_Platform();
  ~GL_Shader_Platform() override;

  // A compiled shader of each kind from source text that ends in a NUL byte; path only
  // names the file in messages. A compile error throws gr::GraphicsException "Failed to
  // compile vertex shader: {0}\n\n{1}" (or "... fragment shader ...") with the driver's log.
  static GLuint compileVertexShader(const lang::Array<char>& source, const lang::String& path);
  static GLuint compilePixelShader(const lang::Array<char>& source, const lang::String& path);

  // Links the two shaders and reads the attribute locations and the active uniforms. A link
  // error throws gr::GraphicsException "Failed to link shader!\n\n{0}" with the driver's log.
  void createShaderProgram(GLuint vertexShader, GLuint pixelShader);

  // Handles that this object deletes when it goes.
  void setVertexShader(GLuint shader) { m_vertexShader = shader; }
  void setPixelShader(GLuint shader) { m_pixelShader = shader; }
  void setProgramObject(GLuint program) { m_program = program; }
  GLuint getProgramObject() const { return m_program; }

  // The program's location of a vertex data type's attribute (-1 when it has none).
  int attributeLocation(int dataType) const { return m_attributes[dataType]; }

  // The location of a uniform by its name (arrays by their bare name), or -1.
  int getUniformLocation(const char* name) const;
  int uniformCount() const { return m_uniforms.size(); }

  void begin() { sm_currentPlatformShader = this; }
  static void end() { sm_currentPlatformShader = nullptr; }

  // Setters by name, by location and by parameter type; a location of -1 (a uniform the
  // program does not have) is ignored. Textures go to the texture unit given (0..7).
  void setFloat(const char* name, float value) { setFloat(getUniformLocation(name), value); }
  void setVector(const char* name, const math::float4& value) {
    setVector(getUniformLocation(name), value);
  }
  void setMatrix(const char* name, const math::float4x4& value) {
    setMatrix(getUniformLocation(name), value);
  }
  void setMatrixArray(const char* name, const math::float4x4* matrices, int count) {
    setMatrixArray(getUniformLocation(name), matrices, count);
  }
  void setTexture(const char* name, GL_Texture* texture, int unit) {
    setTexture(getUniformLocation(name), texture, unit);
  }

  void setFloat(int location, float value);
  void setVector(int location, const math::float4& value);
  void setMatrix(int location, const math::float4x4& value);
  // Sent every time, as stored (not transposed), in one call.
  void setMatrixArray(int location, const math::float4x4* matrices, int count);
  void setTexture(int location, GL_Texture* texture, int unit);

  void setFloat(Shader::ParamType param, float value) { setFloat(Shader::toString(param), value); }
  void setVector(Shader::ParamType param, const math::float4& value) {
    setVector(Shader::toString(param), value);
  }
  void setMatrix(Shader::ParamType param, const math::float4x4& value) {
    setMatrix(Shader::toString(param), value);
  }
  void setMatrixArray(Shader::ParamType param, const math::float4x4* matrices, int count) {
    setMatrixArray(Shader::toString(param), matrices, count);
  }
  void setTexture(Shader::ParamType param, GL_Texture* texture, int unit) {
    setTexture(Shader::toString(param), texture, unit);
  }

  // Read back from OpenGL; -1 gives zero. Textures are not read back: always null.
  float getFloat(int location) const;
  math::float4 getVector(int location) const;
  math::float4x4 getMatrix(int location) const;
  GL_Texture* getTexture(int) const { return nullptr; }
  float getFloat(const char* name) const { return getFloat(getUniformLocation(name)); }
  math::float4 getVector(const char* name) const { return getVector(getUniformLocation(name)); }
  math::float4x4 getMatrix(const char* name) const { return getMatrix(getUniformLocation(name)); }
  GL_Texture* getTexture(const char*) const { return nullptr; }

  // The program of the pass in progress, or null between passes.
  static GL_Shader_Platform* sm_currentPlatformShader;

 private:
  GL_Shader_Platform(const GL_Shader_Platform&) = delete;
  GL_Shader_Platform& operator=(const GL_Shader_Platform&) = delete;

  void readUniforms();

  int m_attributes[ATTRIBUTE_COUNT];
  GLuint m_vertexShader;
  GLuint m_pixelShader;
  GLuint m_program;
  lang::Array<lang::Tuple<int, lang::Array<char> > > m_uniforms;
  // The last value sent to a uniform, by location: a new program's uniforms are all zero,
  // and so is a slot until a value differs. Locations past the table (drivers hand out
  // small ones) are sent every time.
  struct Sent {
    float values[16];
    unsigned unit;
  };
  // The slot of a location, null past the table.
  Sent* sent(int location) {
    return unsigned(location) < unsigned(m_sent.size()) ? &m_sent[location] : nullptr;
  }

  lang::Array<Sent> m_sent;
};

}  // namespace gr
