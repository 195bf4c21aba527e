/*
 * Builds a GameLua on a real OpenGL context for drawing tests. The constructor picks the
 * fixed-function or the 2.0 context and keeps a closure that flushes that context's batcher. It
 * then roots the per-user streams in a temporary folder, builds Resources and the game object on
 * the context, and clears the window to black. run() compiles script code with the game object as
 * its environment and flushes right after, so everything the script batched is drawn in the window
 * before a test reads pixels.
 */
#include "support/game/gl/GameGL.h"

#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_State.h"
#include "gr/gl1/GL1_Context.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "surface/SurfaceFormat.h"
#include "vx3d/gr/gl/GLPixels.h"
#include "vx3d/gr/gl1/GL1Test.h"

namespace vxtest {

GameGL::GameGL(bool fixedFunction) {
  // The test window's GL view is made current before any context is created on it.
  makeGLViewCurrent();
  if (fixedFunction) {
    lang::Ptr<gr::GL1_Context> context = createGL1Context();
    // The flush is kept as a closure over the concrete context because m_context holds only the
    // gr::Context base.
    m_flush = [context] { context->getBatcher()->flush(); };
    m_context = context;
  } else {
    // What a fixed-function test before may have left in the window's OpenGL state.
    resetGL1State();
    // Both the fixed-function state and the shared GL state are reset before the 2.0 context is
    // built.
    gr::GL_State::reset();
    lang::Ptr<gr::GL_Context> context = new gr::GL_Context(GL_WINDOW_WIDTH, GL_WINDOW_HEIGHT,
                                                           gr::Context::ORIENTATION_NONE, nullptr);
    context->setShaderPath(lang::String(demoShaderFolder().c_str()));
    // The viewport covers the whole context.
    context->setViewport(gr::Rect(context->width(), context->height()));
    m_flush = [context] { context->getBatcher()->flush(); };
    m_context = context;
  }
  const std::string user = m_folder / "user";
  makeDirectory(user);
  io::AppDataInputStream::setRootPath(user.c_str());
  io::AppDataOutputStream::setRootPath(user.c_str());
  m_resources = new game::Resources(m_context);
  m_game = new GameLua(nullptr, m_resources, &m_lua, m_context);
  // Only the colour buffer is cleared, to opaque black; depth and stencil are left as they are.
  m_context->clear(0xFF000000, true, false, false);
}

GameGL::~GameGL() {
  // Release order is game object, then resources, then context; the stream roots are cleared last.
  m_game = nullptr;
  m_resources = nullptr;
  m_context = nullptr;
  io::AppDataInputStream::setRootPath("");
  io::AppDataOutputStream::setRootPath("");
}

void GameGL::run(const std::string& code) {
  m_lua.compile(code.data(), int(code.size()), "test", m_game.ptr());
  // Without this flush, batched 2D drawing would not reach the window when the test checks it.
  m_flush();
}

lang::Ptr<gr::Image> GameGL::image(int width, int height, const std::vector<uint32_t>& pixels) {
  lang::Ptr<gr::Image> image = m_context->createImage(
      width, height, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr);
  // The source pitch is width * 4 bytes, one 32-bit pixel per entry, so pixels must hold width *
  // height entries.
  image->blt(0, 0, pixels.data(), width * 4, 0, width, height, gr::SurfaceFormat::A8R8G8B8, nullptr,
             gr::SurfaceFormat());
  return image;
}

}  // namespace vxtest
