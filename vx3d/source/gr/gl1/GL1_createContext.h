#pragma once

// How the shell makes the fixed-function renderer, without seeing any OpenGL header.

#include "gr/Context.h"

namespace gr {

// The function that shows a finished frame (the shell's buffer swap).
typedef void (*GL1_PresentCallback)();

// Creates the fixed-function context on the current OpenGL context, with its twelve
// shader templates; the caller takes the first reference. A failure of the constructor
// frees the object and passes its gr::GraphicsException on ("glewInit failed! Reason:
// {0}", "OpenGL 1.3 is not supported"), so the shell can report it.
Context* GL1_createContext(int width, int height, Context::OrientationType orientation,
                           GL1_PresentCallback present);

}  // namespace gr
