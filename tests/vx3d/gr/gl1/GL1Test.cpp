/*
 * Supports the OpenGL 1 back end tests. resetGL1State puts the window's OpenGL state and the
 * GL1_State cache back to known defaults. createGL1Context runs that reset before making a context
 * of the window's size, and GL1ContextTest holds one such context per test. Each scene function
 * builds its own context, draws one case and checks pixels with near. windowPixel reads in logical
 * coordinates (y downward); readPixel reads in OpenGL's (y upward).
 */
#include "vx3d/gr/gl1/GL1Test.h"

#include <GL/glew.h>

#include <cstdlib>
#include <vector>

#include "gr/Image.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr/gl1/GL1_State.h"
#include "gr/gl1/GL1_Texture.h"
#include "vx3d/gr/gl/GLCalls.h"

namespace vxtest {

namespace {

// The capabilities a fresh record lists, with their recorded values.
const unsigned kCapabilities[] = {
    0x0BA1, 0x803A, 0x3000, 0x3001, 0x3002, 0x3003, 0x3004, 0x3005, 0x0B60,
    0x0B50, 0x0B57, 0x4000, 0x0B10, 0x0B20, 0x0B44, 0x8037, 0x809D, 0x809E,
    0x809F, 0x80A0, 0x0C11, 0x0BC0, 0x0B90, 0x0B71, 0x0BE2, 0x0BD0, 0x0BF2,
};

// A pixel of the window in logical coordinates (y downward) read as OpenGL's.
Pixel windowPixel(int x, int y) {
  // Flips y: logical row 0 is OpenGL row GL_WINDOW_HEIGHT - 1.
  return readPixel(x, GL_WINDOW_HEIGHT - 1 - y);
}

::testing::AssertionResult near(const char* scene, const char* where, const Pixel& actual, int r,
                                int g, int b, int tolerance) {
  // Alpha is never compared, and the bound is inclusive: tolerance 0 asks for an exact match, as
  // the check of a new target's magenta does.
  if (std::abs(actual.r - r) <= tolerance && std::abs(actual.g - g) <= tolerance &&
      std::abs(actual.b - b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << scene << ", " << where << ": pixel (" << actual.r << ", " << actual.g << ", "
         << actual.b << ") is not within " << tolerance << " of (" << r << ", " << g << ", " << b
         << ")";
}

// An image of the given size whose pixel (x, y) is colour(x, y) (0xAARRGGBB), stored in
// format.
template <class Colour>
lang::Ptr<gr::Image> makeImage(gr::Context& context, int width, int height,
                               const gr::SurfaceFormat& format, Colour colour) {
  // Pixels are built as 32-bit A8R8G8B8 words with pitch width * 4, and blt converts them into the
  // image's format.
  lang::Ptr<gr::Image> image = context.createImage(width, height, 0, format, nullptr);
  std::vector<uint32_t> pixels(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[size_t(y) * width + x] = colour(x, y);
    }
  }
  image->blt(0, 0, pixels.data(), width * 4, 0, width, height, gr::SurfaceFormat::A8R8G8B8, nullptr,
             gr::SurfaceFormat());
  return image;
}

// Premultiplied blending of one channel over the background: src + dst (1 - srcAlpha).
int over(int source, int alpha, int background) {
  // Adding 0.5 before truncating rounds to nearest: over(128, 128, 64) = 128 + 64 * (1 - 128 /
  // 255) + 0.5 ≈ 160.4, giving 160.
  return int(source + background * (1.0 - alpha / 255.0) + 0.5);
}

}  // namespace

void resetGL1State() {
  makeGLViewCurrent();
  // glewInit loads the entry points that are tested for null below.
  glewInit();
  // Resetting the cache alongside the real state keeps it from claiming settings an earlier
  // context left behind.
  gr::GL1_State::sm_current = gr::GL1_State();
  // Each listed capability is set explicitly: GL_MULTISAMPLE on, every other one off.
  for (unsigned capability : kCapabilities) {
    if (capability == GL_MULTISAMPLE) {
      glEnable(capability);
    } else {
      glDisable(capability);
    }
  }
  if (glActiveTexture && glClientActiveTexture) {
    // Units run from the highest down, so the last pass leaves unit 0 active on both the server
    // and the client side.
    for (int unit = gr::GL1_State::TEXTURE_UNITS - 1; unit >= 0; --unit) {
      glActiveTexture(GL_TEXTURE0 + GLenum(unit));
      glClientActiveTexture(GL_TEXTURE0 + GLenum(unit));
      glDisable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, 0);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glMatrixMode(GL_TEXTURE);
      glLoadIdentity();
    }
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  // Leaves MODELVIEW as the matrix mode after the per-unit GL_TEXTURE switches.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBlendFunc(GL_ONE, GL_ZERO);
  glFrontFace(GL_CCW);
  glLineWidth(1);
  glClearColor(0, 0, 0, 0);
  glDepthMask(GL_TRUE);
  if (glBindBuffer) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  if (glBindFramebufferEXT) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  }
  // What the OpenGL 2.0 back end may have left behind in the same window.
  if (glUseProgram) {
    glUseProgram(0);
    GLint attributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    // Disables every generic attribute array the implementation offers.
    for (GLint i = 0; i < attributes; ++i) {
      glDisableVertexAttribArray(GLuint(i));
    }
  }
  glViewport(0, 0, GL_WINDOW_WIDTH, GL_WINDOW_HEIGHT);
  // The reset's own calls are dropped from the record.
  GLCalls::clear();
}

lang::Ptr<gr::GL1_Context> createGL1Context(gr::Context::OrientationType orientation) {
  resetGL1State();
  // The downcast reaches the GL1 back end's context type.
  lang::Ptr<gr::GL1_Context> context = static_cast<gr::GL1_Context*>(
      gr::GL1_createContext(GL_WINDOW_WIDTH, GL_WINDOW_HEIGHT, orientation, nullptr));
  // The first viewport, as the shell sets it after creation.
  context->setViewport(gr::Rect(context->width(), context->height()));
  return context;
}

void GL1ContextTest::SetUp() {
  m_context = createGL1Context();
  // Cleared again after creation, so a test's record holds only its own calls.
  GLCalls::clear();
}

void GL1ContextTest::TearDown() {
  m_context = nullptr;
}

// Scenes

void sceneOpaqueSprite() {
  lang::Ptr<gr::GL1_Context> context = createGL1Context();
  context->clear(0xff0000ff, true, true, false);
  // Quadrants red, green, white and yellow; no alpha channel, so the opaque sprite shader.
  lang::Ptr<gr::Image> image =
      makeImage(*context, 32, 32, gr::SurfaceFormat::R8G8B8, [](int x, int y) -> uint32_t {
        if (y < 16) {
          return x < 16 ? 0xffff0000 : 0xff00ff00;
        }
        return x < 16 ? 0xffffffff : 0xffffff00;
      });
  // Drawn at (100, 100) at its own size, so it covers logical pixels 100 to 131: (131, 131) is its
  // last pixel, and 99 and 132 lie just outside.
  image->draw(context, 100, 100, 0, 0, 32, 32, 32, 32);
  context->present();
  const char* scene = "opaque sprite";
  EXPECT_TRUE(near(scene, "top left", windowPixel(104, 104), 255, 0, 0, 1));
  EXPECT_TRUE(near(scene, "top right", windowPixel(127, 104), 0, 255, 0, 1));
  EXPECT_TRUE(near(scene, "bottom left", windowPixel(104, 127), 255, 255, 255, 1));
  EXPECT_TRUE(near(scene, "bottom right", windowPixel(131, 131), 255, 255, 0, 1));
  EXPECT_TRUE(near(scene, "left of it", windowPixel(99, 110), 0, 0, 255, 1));
  EXPECT_TRUE(near(scene, "below it", windowPixel(110, 132), 0, 0, 255, 1));
}

void scenePremultipliedSprite() {
  lang::Ptr<gr::GL1_Context> context = createGL1Context();
  // 0xff404040 gives 64 in every channel, the background used by over below.
  context->clear(0xff404040, true, true, false);
  // Left half half-covering red, right half opaque blue: premultiplied colours.
  lang::Ptr<gr::Image> image =
      makeImage(*context, 16, 16, gr::SurfaceFormat::A8R8G8B8,
                [](int x, int) -> uint32_t { return x < 8 ? 0x80800000 : 0xff0000ff; });
  // The left half covers x 200 to 207, the right half 208 to 215.
  image->draw(context, 200, 200, 0, 0, 16, 16, 16, 16);
  // The same with the 2D alpha at one half: every channel of the texel is halved.
  context->getRenderState2D().alpha = 0.5f;
  image->draw(context, 300, 200, 0, 0, 16, 16, 16, 16);
  context->getRenderState2D().alpha = 1.0f;
  context->present();
  const char* scene = "premultiplied sprite";
  // Half red is red 128 with alpha 128: red is 128 + 64 * (1 - 128 / 255), which rounds to 160,
  // and green and blue round to 32.
  EXPECT_TRUE(near(scene, "half red", windowPixel(203, 208), over(128, 128, 64), over(0, 128, 64),
                   over(0, 128, 64), 2));
  EXPECT_TRUE(near(scene, "opaque blue", windowPixel(212, 208), 0, 0, 255, 1));
  // At 2D alpha 0.5 the texel becomes red 64 with alpha 64, so red is over(64, 64, 64) = 112 and
  // the others are 48.
  EXPECT_TRUE(near(scene, "half red at alpha 0.5", windowPixel(303, 208), over(64, 64, 64),
                   over(0, 64, 64), over(0, 64, 64), 2));
  // Opaque blue at alpha 0.5 becomes blue 128 with alpha 128, so blue is 160 and the others are
  // 32.
  EXPECT_TRUE(near(scene, "blue at alpha 0.5", windowPixel(312, 208), over(0, 128, 64),
                   over(0, 128, 64), over(128, 128, 64), 2));
  EXPECT_TRUE(near(scene, "background", windowPixel(250, 208), 64, 64, 64, 1));
}

void sceneTranslucentOverOpaque() {
  lang::Ptr<gr::GL1_Context> context = createGL1Context();
  context->clear(0xff000000, true, true, false);
  // An opaque blue square and a half-transparent white one over it, same clip and alpha:
  // the white one blends although it follows an opaque drawing of the same kind.
  context->fillRect2D(0xff0000ff, 100, 100, 40, 40);
  context->fillRect2D(0x80ffffff, 100, 100, 20, 40);
  context->present();
  const char* scene = "translucent over opaque";
  // (128, 128, 255) is half white plus half blue.
  EXPECT_TRUE(near(scene, "white over blue", windowPixel(110, 120), 128, 128, 255, 2));
  EXPECT_TRUE(near(scene, "blue alone", windowPixel(130, 120), 0, 0, 255, 1));
  EXPECT_TRUE(near(scene, "background", windowPixel(150, 120), 0, 0, 0, 1));
}

void sceneClippedDraw() {
  lang::Ptr<gr::GL1_Context> context = createGL1Context();
  context->clear(0xff000000, true, true, false);
  // Rect(200, 200, 220, 230): the checks below take 219 and 229 as inside and 220 and 230 as
  // outside, so the right and bottom edges are exclusive.
  context->getRenderState2D().clipRect = gr::Rect(200, 200, 220, 230);
  context->fillRect2D(0xffff0000, 150, 150, 100, 100);
  context->present();
  // The clip goes back to the default after the frame is presented.
  context->getRenderState2D().clipRect = gr::RenderState2D().clipRect;
  const char* scene = "clipped draw";
  EXPECT_TRUE(near(scene, "first pixel inside", windowPixel(200, 200), 255, 0, 0, 1));
  EXPECT_TRUE(near(scene, "last pixel inside", windowPixel(219, 229), 255, 0, 0, 1));
  EXPECT_TRUE(near(scene, "right of the clip", windowPixel(220, 210), 0, 0, 0, 1));
  EXPECT_TRUE(near(scene, "left of the clip", windowPixel(199, 210), 0, 0, 0, 1));
  EXPECT_TRUE(near(scene, "below the clip", windowPixel(210, 230), 0, 0, 0, 1));
  EXPECT_TRUE(near(scene, "above the clip", windowPixel(210, 199), 0, 0, 0, 1));
}

void sceneOrientation90() {
  lang::Ptr<gr::GL1_Context> context = createGL1Context(gr::Context::ORIENTATION_ROT90);
  EXPECT_EQ(context->width(), GL_WINDOW_HEIGHT);
  EXPECT_EQ(context->height(), GL_WINDOW_WIDTH);
  context->clear(0xff000000, true, true, false);
  // The logical top edge runs down the window's right edge.
  context->fillRect2D(0xffff0000, 0, 0, 20, 20);
  context->fillRect2D(0xff00ff00, 580, 0, 20, 20);
  // A clip rectangle at the logical bottom-left is the window's top-left corner.
  context->getRenderState2D().clipRect = gr::Rect(0, 780, 20, 800);
  context->fillRect2D(0xffffffff, 0, 760, 40, 40);
  context->present();
  const char* scene = "orientation 90";
  EXPECT_TRUE(near(scene, "logical top-left", windowPixel(790, 10), 255, 0, 0, 1));
  EXPECT_TRUE(near(scene, "logical top-right", windowPixel(790, 590), 0, 255, 0, 1));
  EXPECT_TRUE(near(scene, "clipped corner", windowPixel(10, 10), 255, 255, 255, 1));
  EXPECT_TRUE(near(scene, "clipped away", windowPixel(30, 10), 0, 0, 0, 1));
  EXPECT_TRUE(near(scene, "window centre", windowPixel(400, 300), 0, 0, 0, 1));
}

void sceneRenderTargetThenScreen() {
  lang::Ptr<gr::GL1_Context> context = createGL1Context();
  const char* scene = "render target then screen";
  lang::Ptr<gr::Texture> target = context->createTexture(64, 64, 0, gr::SurfaceFormat::A8R8G8B8,
                                                         nullptr, gr::Context::USAGE_RENDERTARGET);
  // The downcast reaches the GL1 texture's frame buffer name.
  const GLuint framebuffer = static_cast<gr::GL1_Texture*>(target.ptr())->framebufferName();
  ASSERT_NE(framebuffer, 0u) << scene;
  // Binds the target's frame buffer directly, past the context, to read its initial magenta
  // exactly, then returns to the window's.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
  EXPECT_TRUE(near(scene, "new target", readPixel(5, 5), 255, 0, 255, 0));
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

  // Into the target: green, with the logical top-left quarter red.
  context->setRenderTarget(target);
  context->clear(0xff00ff00, true, true, false);
  context->fillRect2D(0xffff0000, 0, 0, GL_WINDOW_WIDTH / 2, GL_WINDOW_HEIGHT / 2);
  context->present();
  // readPixel uses OpenGL's coordinates, so row 54 lies near the top of the 64-row target.
  EXPECT_TRUE(near(scene, "target top-left", readPixel(10, 54), 255, 0, 0, 1));
  EXPECT_TRUE(near(scene, "target top-right", readPixel(54, 54), 0, 255, 0, 1));

  // Then the target as a texture on a 64 x 64 quad of the window at (100, 100) upward.
  context->setRenderTarget(nullptr);
  context->clear(0xff000000, true, true, false);
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32).addTextureCoordinate(gr::VertexFormat::V2_32);
  lang::Ptr<gr::Primitive> quad = context->createPrimitive(gr::Primitive::PRIM_TRISTRIP, format, 4,
                                                           0, gr::Context::USAGE_STATIC);
  // Window pixels 100 and 164 mapped to -1..1 across the window; with y upward, the quad spans
  // OpenGL rows 100 to 163.
  const float x0 = 2.0f * 100 / GL_WINDOW_WIDTH - 1;
  const float x1 = 2.0f * 164 / GL_WINDOW_WIDTH - 1;
  const float y0 = 2.0f * 100 / GL_WINDOW_HEIGHT - 1;
  const float y1 = 2.0f * 164 / GL_WINDOW_HEIGHT - 1;
  const math::float4 positions[4] = {math::float4(x0, y0, 0, 1), math::float4(x1, y0, 0, 1),
                                     math::float4(x0, y1, 0, 1), math::float4(x1, y1, 0, 1)};
  // Texture coordinate (0, 0) goes to the quad's lower-left corner. The checks below expect the
  // target's red top-left at the quad's top-left.
  const math::float4 uv[4] = {math::float4(0, 0, 0, 0), math::float4(1, 0, 0, 0),
                              math::float4(0, 1, 0, 0), math::float4(1, 1, 0, 0)};
  {
    gr::ContextObject::Lock lock(quad, gr::ContextObject::LOCK_WRITE);
    quad->setVertexPositions(0, positions, 4);
    quad->setVertexTextureCoordinates(0, 0, uv, 4);
  }
  lang::Ptr<gr::Shader> shader = context->createShader("sprite", 0);
  shader->setTexture("BASEMAP", target);
  // Identity world and view matrices pass the positions to the projection unchanged.
  shader->setMatrix(gr::Shader::WORLDTM, math::float4x4(1.0f));
  shader->setMatrix(gr::Shader::VIEWTM, math::float4x4(1.0f));
  context->setOrthographicProjection();
  quad->setShader(shader);
  // begin() returns the number of passes, and each pass is drawn between beginPass and endPass.
  const int passes = shader->begin();
  for (int pass = 0; pass < passes; ++pass) {
    shader->beginPass(pass);
    quad->render();
    shader->endPass();
  }
  shader->end();
  // Rows 154 and 110 are in OpenGL's coordinates, near the quad's top and bottom.
  EXPECT_TRUE(near(scene, "screen top-left", readPixel(110, 154), 255, 0, 0, 1));
  EXPECT_TRUE(near(scene, "screen top-right", readPixel(154, 154), 0, 255, 0, 1));
  EXPECT_TRUE(near(scene, "screen bottom-left", readPixel(110, 110), 0, 255, 0, 1));
  EXPECT_TRUE(near(scene, "outside the quad", readPixel(90, 90), 0, 0, 0, 1));
}

}  // namespace vxtest
