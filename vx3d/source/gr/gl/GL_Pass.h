#pragma once

// One pass of an effect technique: the render state its effect file asked for (with the
// linked GLSL program as its program) and the program object. Copies share the program
// object, so clones of a shader draw with the same compiled program.

#include "gr/gl/GL_Shader_Platform.h"
#include "gr/gl/GL_State.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {

class GL_Pass : public lang::Object {
 public:
  // Default render state and a new, empty program object.
  explicit GL_Pass(const lang::String& name);
  // The render state and the name copied, the program object shared.
  GL_Pass(const GL_Pass& other);

  GL_Pass* clone() const { return new GL_Pass(*this); }

  // The pass's own render-state record, where the effect reader stores the program.
  GL_State* getState() { return &m_state; }
  // A render-state key of the effect file; throws what GL_State::parse throws.
  void addProperty(const lang::String& key, const lang::String& value) {
    m_state.parse(key, value);
  }

  // The program object becomes the current one, then the render state is applied
  // against the state cache (which also makes the program OpenGL's current one).
  void begin();
  void end();

  const lang::String& name() const { return m_name; }
  GL_Shader_Platform* program() const { return m_program; }

 private:
  GL_Pass& operator=(const GL_Pass&) = delete;

  GL_State m_state;
  lang::String m_name;
  lang::Ptr<GL_Shader_Platform> m_program;
};

}  // namespace gr
