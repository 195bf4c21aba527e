#pragma once

// The OpenGL pixel transfers of surface formats, shared by both OpenGL back ends.

#include <GL/glew.h>

#include "gr/SurfaceFormat.h"

namespace gr {

// The OpenGL pixel transfer format and type of a surface format (the format is also the
// internal format); false for a format OpenGL has no transfer for, leaving both outputs
// as they were.
bool findGLTransfer(const SurfaceFormat& surfaceFormat, GLenum* format, GLenum* type);

// findGLTransfer, with a diagnostic line for a format OpenGL cannot take.
bool getGLFormat(const SurfaceFormat& surfaceFormat, GLenum* format, GLenum* type);

}  // namespace gr
