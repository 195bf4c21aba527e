/*
 * Copies a technique: the name is copied, and each pass is cloned in order into the new array.
 */
#include "gr/gl/GL_Technique.h"

namespace gr {

GL_Technique::GL_Technique(const GL_Technique& other) : lang::Object(other), m_name(other.m_name) {
  for (const lang::Ptr<GL_Pass>& pass : other.m_passes) {
    m_passes.add(lang::Ptr<GL_Pass>(pass->clone()));
  }
}

}  // namespace gr
