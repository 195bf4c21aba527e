// The engine's program around a test application in place of the game: it clears the
// window to a colour for 30 frames, reads a pixel back before the last present, prints
// what it saw and quits. The shell's tests start it as a child process under Xvfb.

#include <GL/gl.h>

#include <cstdio>

#include "framework/App.h"
#include "framework/linux/Program.h"
#include "gr/Context.h"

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

int main(int argc, char** argv) {
  return framework::runProgram(argc, argv);
}
