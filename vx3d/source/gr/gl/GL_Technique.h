#pragma once

// A named technique of an effect: its passes in file order.

#include "gr/gl/GL_Pass.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {

class GL_Technique : public lang::Object {
 public:
  explicit GL_Technique(const lang::String& name) : m_name(name) {}
  // The name, and a clone of every pass (sharing its program object).
  GL_Technique(const GL_Technique& other);

  const lang::String& name() const { return m_name; }
  // The effect reader appends to it; the shader runs it.
  lang::Array<lang::Ptr<GL_Pass> >& passes() { return m_passes; }
  const lang::Array<lang::Ptr<GL_Pass> >& passes() const { return m_passes; }

 private:
  GL_Technique& operator=(const GL_Technique&) = delete;

  lang::String m_name;
  lang::Array<lang::Ptr<GL_Pass> > m_passes;
};

}  // namespace gr
