/*
 * Couples a render-state record with a shared program object; begin makes the program current and
 * then applies the state, and end reverses that order.
 */
#include "gr/gl/GL_Pass.h"

namespace gr {

GL_Pass::GL_Pass(const lang::String& name) : m_name(name), m_program(new GL_Shader_Platform) {}

GL_Pass::GL_Pass(const GL_Pass& other)
    : lang::Object(other),
      m_state(other.m_state),
      m_name(other.m_name),
      m_program(other.m_program) {}

void GL_Pass::begin() {
  m_program->begin();
  m_state.begin(false);
}

void GL_Pass::end() {
  m_state.end();
  GL_Shader_Platform::end();
}

}  // namespace gr
