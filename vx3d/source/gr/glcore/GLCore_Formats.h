#pragma once

// The OpenGL pixel transfers of surface formats and the OpenGL component types of vertex
// streams, shared by both OpenGL back ends.

#include <GL/glew.h>

#include "gr/VertexFormat.h"
#include "surface/SurfaceFormat.h"

namespace gr {

// The OpenGL pixel transfer format and type of a surface format (the format is also the
// internal format); false for a format OpenGL has no transfer for, leaving both outputs
// as they were.
bool findGLTransfer(const SurfaceFormat& surfaceFormat, GLenum* format, GLenum* type);

// findGLTransfer, with a diagnostic line for a format OpenGL cannot take.
bool getGLFormat(const SurfaceFormat& surfaceFormat, GLenum* format, GLenum* type);

// The OpenGL component type of the stream of data type in format, from its bytes per
// component: 1 byte GL_UNSIGNED_BYTE for DT_DIFFUSE and GL_BYTE for any other data type,
// 2 bytes GL_SHORT, 4 bytes GL_FLOAT; 0 otherwise and for a stream format does not hold.
GLenum glComponentType(const VertexFormat& format, VertexFormat::DataType type);

}  // namespace gr
