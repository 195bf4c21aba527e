#pragma once

// How the shell makes the OpenGL 2.0 renderer, without seeing any OpenGL header.

#include "gr/Context.h"

namespace gr {

// The function that shows a finished frame (the shell's buffer swap).
typedef void (*GL_PresentCallback)();

// Creates the OpenGL 2.0 context on the current OpenGL context; the caller takes the
// first reference. A failure of the constructor frees the object and passes its
// gr::GraphicsException on ("glewInit failed! Reason: {0}", "OpenGL 2.0 is not
// supported", "GLSL 1.20 is not supported"), so the shell can try the next renderer.
Context* GL_createContext(int width, int height, Context::OrientationType orientation,
                          GL_PresentCallback present);

}  // namespace gr
