// The same 2D scenes drawn by the OpenGL 2.0 back end (with the demo data's effects) and
// by the fixed-function back end on the same window: the two frames must agree pixel for
// pixel within a small tolerance. Each scene only uses the graphics context interface.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lang/AddressSanitizer.h"
#if VX_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

#include "gr/Image.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_State.h"
#include "gr/gl1/GL1_Context.h"
#include "vx3d/gr/gl/GLPixels.h"
#include "vx3d/gr/gl1/GL1Test.h"

namespace vxtest {

namespace {

using gr::Context;
using gr::SurfaceFormat;

// While one lives, the leak checker ignores new allocations: llvmpipe loses track of a few
// blocks of its own when it first samples a texture that was rendered to.
struct DriverAllocations {
#if VX_ADDRESS_SANITIZER
  // Disables leak checking for the lifetime of the object, and the destructor enables it again.
  // Without the sanitizer the struct is empty and does nothing.
  DriverAllocations() {
    __lsan_disable();
  }
  ~DriverAllocations() {
    __lsan_enable();
  }
#endif
};

// A scene draws on a context; spriteShader names the shader that draws a textured quad
// as the 2D sprites do on that back end.
typedef std::function<void(Context&, const lang::String& spriteShader)> Scene;

// Builds a width x height image in the given format. It fills a row-major list of ARGB words from
// colour(x, y) and blits it as A8R8G8B8, with a pitch of width*4 bytes per row.
template <class Colour>
lang::Ptr<gr::Image> picture(Context& context, int width, int height, const SurfaceFormat& format,
                             Colour colour) {
  lang::Ptr<gr::Image> image = context.createImage(width, height, 0, format, nullptr);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels.push_back(colour(x, y));
    }
  }
  image->blt(0, 0, pixels.data(), width * 4, 0, width, height, SurfaceFormat::A8R8G8B8, nullptr,
             SurfaceFormat());
  return image;
}

// Picks colours[0] for the top-left quadrant, 1 for top-right, 2 for bottom-left and 3 for
// bottom-right. For a size of 16, the point x=8, y=3 gives index 1.
uint32_t quadrant(const uint32_t* colours, int size, int x, int y) {
  return colours[(y >= size / 2 ? 2 : 0) + (x >= size / 2 ? 1 : 0)];
}

// Resets the 2D render state (alpha and clip included) before clearing, so that settings from
// earlier drawing do not carry over.
void background(Context& context, uint32_t colour) {
  context.getRenderState2D() = gr::RenderState2D();
  context.clear(colour, true, true, false);
}

// The image is R8G8B8, so the quadrant colours are drawn with no alpha.
void opaqueSprite(Context& context, const lang::String&) {
  background(context, 0xff204060);
  static const uint32_t kColours[4] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff};
  lang::Ptr<gr::Image> image = picture(context, 16, 16, SurfaceFormat::R8G8B8,
                                       [](int x, int y) { return quadrant(kColours, 16, x, y); });
  image->draw(&context, 100, 100, 0, 0, 16, 16, 16, 16);
  // Scaled up four times: the filtering between texels must agree too.
  image->draw(&context, 200, 100, 0, 0, 16, 16, 64, 64);
  context.present();
}

void premultipliedSprite(Context& context, const lang::String&) {
  background(context, 0xff204060);
  // The colours are premultiplied: no colour channel exceeds its alpha. The second quadrant is
  // fully transparent.
  static const uint32_t kColours[4] = {0x80804000, 0x00000000, 0xffffff00, 0x40404040};
  lang::Ptr<gr::Image> image = picture(context, 16, 16, SurfaceFormat::A8R8G8B8,
                                       [](int x, int y) { return quadrant(kColours, 16, x, y); });
  image->draw(&context, 100, 100, 0, 0, 16, 16, 16, 16);
  // The second copy is drawn at half the image's alpha, to check that the global alpha combines
  // alike on both back ends.
  context.getRenderState2D().alpha = 0.5f;
  image->draw(&context, 150, 100, 0, 0, 16, 16, 16, 16);
  context.present();
}

void colouredRectangles(Context& context, const lang::String&) {
  background(context, 0xff204060);
  context.fillRect2D(0xffff8000, 10, 10, 40, 30);
  context.fillRect2D(0x8000ff00, 30, 20, 40, 30);
  context.drawLine2D(0xff00ffff, 100, 100, 300, 100, 1);
  context.drawLine2D(0xffffffff, 100, 120, 100, 300, 3);
  // The global alpha of 0.25 applies to everything drawn after it, including the line.
  context.getRenderState2D().alpha = 0.25f;
  context.fillRect2D(0xffffffff, 60, 40, 40, 30);
  context.fillRect2D(0x80ff00ff, 80, 60, 40, 30);
  context.drawLine2D(0xffffff00, 100, 140, 300, 140, 2);
  context.present();
}

void clippedDraw(Context& context, const lang::String&) {
  background(context, 0xff000000);
  // The clip (200, 200)-(220, 230) cuts the 100x100 rectangle at (150, 150) down to a 20x30 piece.
  context.getRenderState2D().clipRect = gr::Rect(200, 200, 220, 230);
  context.fillRect2D(0xffff0000, 150, 150, 100, 100);
  context.present();
}

void orientation90(Context& context, const lang::String&) {
  // Under ROT90 the logical screen is 600x800, so (580, 0) and (0, 760) lie in its top-right and
  // bottom-left corners.
  context.setOrientation(Context::ORIENTATION_ROT90);
  background(context, 0xff000000);
  context.fillRect2D(0xffff0000, 0, 0, 20, 20);
  context.fillRect2D(0xff00ff00, 580, 0, 20, 40);
  static const uint32_t kColours[4] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff};
  lang::Ptr<gr::Image> image = picture(context, 16, 16, SurfaceFormat::R8G8B8,
                                       [](int x, int y) { return quadrant(kColours, 16, x, y); });
  image->draw(&context, 300, 400, 0, 0, 16, 16, 16, 16);
  context.getRenderState2D().clipRect = gr::Rect(0, 780, 20, 800);
  context.fillRect2D(0xffffffff, 0, 760, 40, 40);
  context.present();
  // Leaves the context in ORIENTATION_NONE again.
  context.setOrientation(Context::ORIENTATION_NONE);
}

void renderTargetThenScreen(Context& context, const lang::String& spriteShader) {
  // The scene draws into a 128x96 target first, then draws the target on screen as a textured quad
  // through the back end's own sprite shader.
  lang::Ptr<gr::Texture> target = context.createTexture(128, 96, 0, SurfaceFormat::A8R8G8B8,
                                                        nullptr, Context::USAGE_RENDERTARGET);
  context.setRenderTarget(target);
  background(context, 0xff00ff00);
  context.fillRect2D(0xffff0000, 50, 25, 100, 150);
  context.present();
  context.setRenderTarget(nullptr);
  background(context, 0xff000000);

  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32).addTextureCoordinate(gr::VertexFormat::V2_32);
  lang::Ptr<gr::Primitive> quad =
      context.createPrimitive(gr::Primitive::PRIM_TRI, format, 6, 0, Context::USAGE_STATIC);
  // Pixels are converted to clip space on the 800x600 window: left = 200*2/800 - 1 = -0.5, and top
  // = 1 - 100*2/600 ≈ 0.667. The y axis is flipped because clip space points up.
  const float left = 200 * 2.0f / 800 - 1;
  const float right = (200 + 128) * 2.0f / 800 - 1;
  const float top = 1 - 100 * 2.0f / 600;
  const float bottom = 1 - (100 + 96) * 2.0f / 600;
  const math::float4 positions[6] = {{left, top, 0, 1},    {right, top, 0, 1},
                                     {left, bottom, 0, 1}, {left, bottom, 0, 1},
                                     {right, top, 0, 1},   {right, bottom, 0, 1}};
  // v = 1 is at the quad's top edge and v = 0 at its bottom edge.
  const math::float4 uv[6] = {{0, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0},
                              {0, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, 0, 0}};
  {
    // The lock is scoped so that it is released, and the vertices are written, before the quad is
    // rendered.
    gr::ContextObject::Lock lock(quad, gr::ContextObject::LOCK_WRITE);
    quad->setVertexPositions(0, positions, 6);
    quad->setVertexTextureCoordinates(0, 0, uv, 6);
  }
  lang::Ptr<gr::Shader> shader = context.createShader(spriteShader, 0);
  // A full-window clip and an identity projection let the clip-space positions pass through
  // unchanged.
  context.setClipRect(gr::Rect(800, 600));
  context.setOrthographicProjection();
  shader->setFloat("ALPHA_FACTOR", 1.0f);
  shader->setTexture("BASEMAP", target);
  quad->setShader(shader);
  const int passes = shader->begin();
  // Each back end takes the matrices it uses and ignores the others.
  shader->setMatrix(gr::Shader::PROJTM, math::float4x4(1.0f));
  shader->setMatrix(gr::Shader::WORLDTM, math::float4x4(1.0f));
  shader->setMatrix(gr::Shader::VIEWTM, math::float4x4(1.0f));
  {
    // Leak checking stays off from the first sampling of the rendered texture through glFinish, so
    // the driver's allocations in that span are ignored.
    [[maybe_unused]] DriverAllocations driver;
    for (int pass = 0; pass < passes; ++pass) {
      shader->beginPass(pass);
      quad->render();
      shader->endPass();
    }
    shader->end();
    glFinish();
  }
  // Detaches the target from the shader before the target's last reference goes away.
  shader->setTexture("BASEMAP", nullptr);
}

// Reads the whole window as RGBA. A pack alignment of 1 keeps rows tightly packed at width*4
// bytes.
std::vector<uint8_t> readWindow() {
  std::vector<uint8_t> pixels(size_t(GL_WINDOW_WIDTH) * GL_WINDOW_HEIGHT * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, GL_WINDOW_WIDTH, GL_WINDOW_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// Both state caches are reset, so that neither back end starts from the other's recorded state.
// The sprite shader is given as a full path to 2d-sprite.fx in the demo folder.
std::vector<uint8_t> drawWithOpenGL20(const Scene& scene) {
  resetGL1State();
  gr::GL_State::reset();
  lang::Ptr<gr::GL_Context> context =
      new gr::GL_Context(GL_WINDOW_WIDTH, GL_WINDOW_HEIGHT, Context::ORIENTATION_NONE, nullptr);
  context->setShaderPath(lang::String(demoShaderFolder().c_str()));
  context->setViewport(gr::Rect(context->width(), context->height()));
  scene(*context, lang::String((demoShaderFolder() + "/2d-sprite.fx").c_str()));
  // The pixels are read while the context is still alive, before it is dropped.
  std::vector<uint8_t> pixels = readWindow();
  context = nullptr;
  return pixels;
}

std::vector<uint8_t> drawWithFixedFunction(const Scene& scene) {
  lang::Ptr<gr::GL1_Context> context = createGL1Context();
  // The fixed-function back end looks its shaders up by template name, so "sprite" is enough.
  scene(*context, "sprite");
  std::vector<uint8_t> pixels = readWindow();
  context = nullptr;
  return pixels;
}

// The OpenGL 2.0 frame is drawn and copied first. The fixed-function frame is then compared inside
// the scene callback, while its context still exists.
void expectSameFrame(const char* name, const Scene& scene) {
  const std::vector<uint8_t> reference = drawWithOpenGL20(scene);
  // The fixed-function frame is read by pixelsMatch itself, in place.
  drawWithFixedFunction([&](Context& context, const lang::String& shader) {
    scene(context, shader);
    EXPECT_TRUE(pixelsMatch(
        std::string("gl1-against-gl2-") + name, 0, 0, GL_WINDOW_WIDTH, GL_WINDOW_HEIGHT,
        [&](int x, int y) {
          // Four bytes per pixel, row by row: x=1, y=2 on an 800-wide window starts at (2*800 +
          // 1)*4 = 6404. The tolerance passed below is 2.
          const uint8_t* p = &reference[(size_t(y) * GL_WINDOW_WIDTH + size_t(x)) * 4];
          return Rgb{p[0], p[1], p[2]};
        },
        2));
  });
}

}  // namespace

TEST(GL1MatchesGL2, OpaqueSprite) {
  expectSameFrame("opaque-sprite", opaqueSprite);
}

TEST(GL1MatchesGL2, PremultipliedSpriteOverABackground) {
  expectSameFrame("premultiplied-sprite", premultipliedSprite);
}

TEST(GL1MatchesGL2, ColouredRectangles) {
  expectSameFrame("coloured-rectangles", colouredRectangles);
}

TEST(GL1MatchesGL2, ClippedDraw) {
  expectSameFrame("clipped-draw", clippedDraw);
}

TEST(GL1MatchesGL2, Orientation90) {
  expectSameFrame("orientation-90", orientation90);
}

TEST(GL1MatchesGL2, RenderTargetThenScreen) {
  expectSameFrame("render-target-then-screen", renderTargetThenScreen);
}

}  // namespace vxtest
