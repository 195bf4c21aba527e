/*
 * Builds and draws the full-screen quad of post-processing. createOverlayPrimitive fills a static
 * four-vertex triangle strip once. renderOverlay binds the texture and draws that strip in every
 * pass of the shader, so one quad serves each effect.
 */
#include "gr/Overlay.h"

#include "gr/Context.h"
#include "gr/ContextObject.h"
#include "gr/Shader.h"
#include "gr/ShaderPasses.h"
#include "gr/Texture.h"
#include "gr/VertexFormat.h"
#include "math/float4.h"

namespace gr {

lang::Ptr<Primitive> createOverlayPrimitive(Context* context, int width, int height) {
  VertexFormat format;
  format.addPosition(VertexFormat::V3_32).addTextureCoordinate(VertexFormat::V2_32);
  lang::Ptr<Primitive> quad =
      context->createPrimitive(Primitive::PRIM_TRISTRIP, format, 4, 0, Context::USAGE_STATIC);
  const math::float4 positions[4] = {{-1.0f, 1.0f, 0.001f, 1.0f},
                                     {1.0f, 1.0f, 0.001f, 1.0f},
                                     {-1.0f, -1.0f, 0.001f, 1.0f},
                                     {1.0f, -1.0f, 0.001f, 1.0f}};
  math::float4 uv[4] = {{0.0f, 1.0f, 0.0f, 0.0f},
                        {1.0f, 1.0f, 0.0f, 0.0f},
                        {0.0f, 0.0f, 0.0f, 0.0f},
                        {1.0f, 0.0f, 0.0f, 0.0f}};
  // Example: a 640 x 480 target gives bx = 0.5 / 640 ≈ 0.00078 and by ≈ 0.00104. These uv also put
  // v 0 at the top row.
  if (context->platform() == Context::PLATFORM_DX) {
    // Texel centres sit half a texel in on that platform.
    const float bx = 0.5f / float(width);
    const float by = 0.5f / float(height);
    uv[0] = math::float4(bx, by, 0.0f, 0.0f);
    uv[1] = math::float4(1.0f + bx, by, 0.0f, 0.0f);
    uv[2] = math::float4(bx, 1.0f + by, 0.0f, 0.0f);
    uv[3] = math::float4(1.0f + bx, 1.0f + by, 0.0f, 0.0f);
  }
  // The vertex writes happen under a write lock, which is released when lock leaves scope, before
  // quad is returned.
  ContextObject::Lock lock(quad, ContextObject::LOCK_WRITE);
  quad->setVertexPositions(0, positions, 4);
  quad->setVertexTextureCoordinates(0, 0, uv, 4);
  return quad;
}

void renderOverlay(Primitive* quad, Shader* shader, Texture* texture) {
  // With a null texture, BASEMAP is left as the shader already had it.
  if (texture) {
    shader->setTexture("BASEMAP", texture);
  }
  quad->setShader(shader);
  drawPasses(shader, [quad] { quad->render(); });
}

}  // namespace gr
