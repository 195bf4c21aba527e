/*
 * Maps surface formats to OpenGL pixel transfers through a fixed table searched in order, and
 * derives a vertex stream's OpenGL component type from its byte size and dimension. getGLFormat is
 * the table search plus a diagnostic line on a miss; glComponentType uses no table.
 */
#include "gr/glcore/GLCore_Formats.h"

#include "lang/Debug.h"

namespace gr {

namespace {

struct GLTransfer {
  SurfaceFormat::SurfaceFormatType surface;
  GLenum format;
  GLenum type;
};

// R8G8B8 and B8G8R8, like A8R8G8B8 and A8B8G8R8, get the same transfer, so the table does not tell
// channel order apart; P8 goes up as one luminance byte per texel.
const GLTransfer kTransfers[] = {
    {SurfaceFormat::R8G8B8, GL_RGB, GL_UNSIGNED_BYTE},
    {SurfaceFormat::B8G8R8, GL_RGB, GL_UNSIGNED_BYTE},
    {SurfaceFormat::A8R8G8B8, GL_RGBA, GL_UNSIGNED_BYTE},
    {SurfaceFormat::A8B8G8R8, GL_RGBA, GL_UNSIGNED_BYTE},
    {SurfaceFormat::R5G6B5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {SurfaceFormat::P8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {SurfaceFormat::L8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {SurfaceFormat::A8L8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {SurfaceFormat::R4G4B4A4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {SurfaceFormat::R5G5B5A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
};

}  // namespace

bool findGLTransfer(const SurfaceFormat& surfaceFormat, GLenum* format, GLenum* type) {
  // The first matching entry wins; on a miss neither output is written.
  for (const GLTransfer& transfer : kTransfers) {
    if (transfer.surface == surfaceFormat.type()) {
      *format = transfer.format;
      *type = transfer.type;
      return true;
    }
  }
  return false;
}

bool getGLFormat(const SurfaceFormat& surfaceFormat, GLenum* format, GLenum* type) {
  if (findGLTransfer(surfaceFormat, format, type)) {
    return true;
  }
  lang::Debug::printf("Trying to create texture with unsupported color format: %s\n",
                      surfaceFormat.toString());
  return false;
}

GLenum glComponentType(const VertexFormat& format, VertexFormat::DataType type) {
  const VertexFormat::DataFormat dataFormat = format.getDataFormat(type);
  const int components = VertexFormat::getDataDim(dataFormat);
  // Example: a three-component stream of 12 bytes gives 4 bytes per component, GL_FLOAT; a stream
  // of dimension 0 gives 0 without dividing and falls to the default.
  const int bytes = components > 0 ? VertexFormat::getDataSize(dataFormat) / components : 0;
  switch (bytes) {
    case 1:
      // Diffuse colours are read as unsigned bytes, other one-byte streams as signed.
      return type == VertexFormat::DT_DIFFUSE ? GL_UNSIGNED_BYTE : GL_BYTE;
    case 2:
      return GL_SHORT;
    case 4:
      return GL_FLOAT;
    default:
      return 0;
  }
}

}  // namespace gr
