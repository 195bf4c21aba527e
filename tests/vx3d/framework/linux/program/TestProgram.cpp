// The engine's program around a test application in place of the game: it clears the
// window to a colour for 30 frames, reads a pixel back before the last present, prints
// what it saw and quits. The shell's tests start it as a child process under Xvfb. With
// --view it opens an OpenGL view alone instead, as tests and benchmarks do, and prints
// the video driver it opened on.

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "framework/App.h"
#include "framework/linux/OpenGLView.h"
#include "framework/linux/Program.h"
#include "gr/Context.h"
#include "lang/Exception.h"

namespace {

const int kFrames = 30;
const uint32_t kColour = 0xFF3366CCu;

class ClearingApp : public framework::App {
 public:
  explicit ClearingApp(framework::OSInterface* os) : framework::App(os) {}

  void update(float dt, gr::Context* context, int mode) override {
    if (mode != 3) {
      return;
    }
    if (dt < 0 || dt > 0.1f) {
      std::printf("bad step %f\n", dt);
    }
    {
      gr::Context::RenderScene scene(context);
      context->clear(kColour, true, false, false);
    }
    if (++m_frames == kFrames) {
      unsigned char pixel[4] = {0, 0, 0, 0};
      glReadPixels(context->width() / 2, context->height() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                   pixel);
      std::printf("renderer %s frames %d pixel %d %d %d\n",
                  gr::Context::getDescription(context->platform()), m_frames, pixel[0], pixel[1],
                  pixel[2]);
      std::fflush(stdout);
      quit(0);
    }
    context->present();
  }

  ~ClearingApp() override {
    std::printf("application deleted after %d frames\n", m_frames);
    std::fflush(stdout);
  }

 private:
  int m_frames = 0;
};

}  // namespace

namespace framework {

void configure(App::Configuration&, OSInterface&) {}

App* init(OSInterface* os, gr::Context*) {
  return new ClearingApp(os);
}

}  // namespace framework

namespace {

int openViewAlone() {
  int status = 0;
  try {
    framework::OpenGLView view("vx-test-program view", 64, 64, false);
    std::printf("view on %s\n", SDL_GetCurrentVideoDriver());
  } catch (const lang::Throwable& e) {
    std::fprintf(stderr, "%s\n", e.getMessage().format().c_str());
    status = 1;
  }
  SDL_Quit();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--view") == 0) {
    return openViewAlone();
  }
  return framework::runProgram(argc, argv);
}
