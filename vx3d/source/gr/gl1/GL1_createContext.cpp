#include "gr/gl1/GL1_createContext.h"

#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_Shader_Default.h"

namespace gr {

Context* GL1_createContext(int width, int height, Context::OrientationType orientation,
                           GL1_PresentCallback present) {
  // A throwing constructor frees the object itself; the exception passes on.
  GL1_Context* context = new GL1_Context(width, height, orientation, present);
  try {
    createShaders(context);
  } catch (...) {
    lang::Ptr<GL1_Context> drop(context);
    throw;
  }
  return context;
}

}  // namespace gr
