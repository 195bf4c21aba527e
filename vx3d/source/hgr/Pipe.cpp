#include "hgr/Pipe.h"

#include "gr/Context.h"
#include "gr/ContextObject.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr/VertexFormat.h"
#include "hgr/PipeSetup.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "math/float4.h"

namespace hgr {

Pipe::Pipe(PipeSetup* setup) : m_setup(setup) {
  // Every draw reads the setup's lists.
  if (!setup) {
    lang::throwError(lang::Exception(lang::Format("Cannot make a pipe without a pipe setup")));
  }
}

Pipe::~Pipe() {}

lang::Ptr<gr::Primitive> Pipe::createOverlayPrimitive(gr::Context* context, int width, int height) {
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32).addTextureCoordinate(gr::VertexFormat::V2_32);
  lang::Ptr<gr::Primitive> quad = context->createPrimitive(gr::Primitive::PRIM_TRISTRIP, format, 4,
                                                           0, gr::Context::USAGE_STATIC);
  const math::float4 positions[4] = {{-1.0f, 1.0f, 0.001f, 1.0f},
                                     {1.0f, 1.0f, 0.001f, 1.0f},
                                     {-1.0f, -1.0f, 0.001f, 1.0f},
                                     {1.0f, -1.0f, 0.001f, 1.0f}};
  math::float4 uv[4] = {{0.0f, 1.0f, 0.0f, 0.0f},
                        {1.0f, 1.0f, 0.0f, 0.0f},
                        {0.0f, 0.0f, 0.0f, 0.0f},
                        {1.0f, 0.0f, 0.0f, 0.0f}};
  if (context->platform() == gr::Context::PLATFORM_DX) {
    const float bx = 0.5f / float(width);
    const float by = 0.5f / float(height);
    uv[0] = math::float4(bx, by, 0.0f, 0.0f);
    uv[1] = math::float4(1.0f + bx, by, 0.0f, 0.0f);
    uv[2] = math::float4(bx, 1.0f + by, 0.0f, 0.0f);
    uv[3] = math::float4(1.0f + bx, 1.0f + by, 0.0f, 0.0f);
  }
  gr::ContextObject::Lock lock(quad, gr::ContextObject::LOCK_WRITE);
  quad->setVertexPositions(0, positions, 4);
  quad->setVertexTextureCoordinates(0, 0, uv, 4);
  return quad;
}

void Pipe::renderOverlay(gr::Primitive* quad, gr::Shader* shader, gr::Texture* texture) {
  if (texture) {
    shader->setTexture("BASEMAP", texture);
  }
  quad->setShader(shader);
  const int passes = shader->begin();
  for (int pass = 0; pass < passes; ++pass) {
    shader->beginPass(pass);
    quad->render();
    shader->endPass();
  }
  shader->end();
}

}  // namespace hgr
