/*
 * Holds the shared OpenGL window, single-pixel readback and the per-test context fixture, and runs
 * context creation in a child process. SetUp makes the window current, resets the state cache,
 * builds a GL_Context whose present callback counts presents, and clears the call log, so a test
 * sees only its own calls. probeInChild re-runs this program with only the disabled probe test
 * selected and extra environment variables. The probe writes its outcome to a file that the parent
 * then reads.
 */
#include "vx3d/gr/gl/GLTest.h"

#include <GL/glew.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "framework/linux/OpenGLView.h"
#include "gr/Texture.h"
#include "gr/gl/GL_State.h"
#include "lang/Throwable.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "vx3d/gr/gl/GLCalls.h"

extern char** environ;

namespace vxtest {

namespace {

// Never destroyed: closing it unloads the OpenGL driver, whose blocks from reading window
// pixels would then show up as leaks of an unknown module.
framework::OpenGLView& view() {
  static framework::OpenGLView* const shared =
      new framework::OpenGLView("gl_tests", GL_WINDOW_WIDTH, GL_WINDOW_HEIGHT, true);
  return *shared;
}

const char* const kProbeOutput = "VX_GL_PROBE_OUTPUT";
const char* const kProbeRenderTarget = "VX_GL_PROBE_RENDER_TARGET";

}  // namespace

void makeGLViewCurrent() {
  view().makeCurrent();
}

Pixel readPixel(int x, int y) {
  unsigned char rgba[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Leaves GL_PACK_ALIGNMENT at 1 for the reads that follow.
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
}

::testing::AssertionResult pixelNear(const Pixel& actual, const Pixel& expected, bool withAlpha) {
  const int channels = withAlpha ? 4 : 3;
  const int a[4] = {actual.r, actual.g, actual.b, actual.a};
  const int e[4] = {expected.r, expected.g, expected.b, expected.a};
  for (int c = 0; c < channels; ++c) {
    // Each channel is allowed a tolerance of 1: an expected 20 accepts 19 to 21, and 22 fails.
    if (std::abs(a[c] - e[c]) > 1) {
      return ::testing::AssertionFailure()
             << "pixel (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
             << ") is not within 1 of (" << expected.r << ", " << expected.g << ", " << expected.b
             << ", " << expected.a << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

int GLContextTest::sm_presents = 0;

void GLContextTest::countPresent() {
  ++sm_presents;
  framework::OpenGLView::presentCurrent();
}

void GLContextTest::SetUp() {
  // The window must be current before the context is made, because its creation sends OpenGL
  // calls.
  makeGLViewCurrent();
  sm_presents = 0;
  // Each test starts from a known cache, as the shell does when it switches contexts.
  gr::GL_State::reset();
  m_context = new gr::GL_Context(GL_WINDOW_WIDTH, GL_WINDOW_HEIGHT, gr::Context::ORIENTATION_NONE,
                                 &countPresent);
  // The log is cleared last, so the calls made while creating the context are not counted.
  GLCalls::clear();
}

void GLContextTest::TearDown() {
  // Releases the fixture's reference to the context.
  m_context = nullptr;
  // Leave the window's frame buffer and full-window drawing for the next test.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
}

std::string probeInChild(const std::map<std::string, std::string>& environment, bool renderTarget) {
  TempFolder folder;
  const std::string output = folder / "probe.txt";
  std::vector<std::string> variables;
  // The child inherits this process's environment, with the given variables and the output path
  // appended after it.
  for (char** entry = environ; *entry; ++entry) {
    variables.push_back(*entry);
  }
  for (const auto& [name, value] : environment) {
    variables.push_back(name + "=" + value);
  }
  variables.push_back(std::string(kProbeOutput) + "=" + output);
  if (renderTarget) {
    variables.push_back(std::string(kProbeRenderTarget) + "=1");
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) {
    // envp points into the strings of variables, which stay unchanged and alive until the spawn
    // has returned.
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);
  // /proc/self/exe re-runs this same test program. The filter selects only the probe, which runs
  // only because disabled tests are allowed.
  std::string program = "/proc/self/exe";
  std::string alsoDisabled = "--gtest_also_run_disabled_tests";
  std::string filter = "--gtest_filter=GLCreationProbe.DISABLED_CreateContext";
  char* argv[] = {program.data(), alsoDisabled.data(), filter.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) {
    return "<spawn failed>";
  }
  int status = 0;
  // Waits for the child to exit before its output file is read.
  waitpid(child, &status, 0);
  std::string outcome = readFile(output);
  // A crash or a nonzero exit, such as a failed ASSERT in the probe, is appended to whatever the
  // file holds.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    outcome += " <child failed>";
  }
  return outcome;
}

// The child side of probeInChild; does nothing unless a parent asked for it.
TEST(GLCreationProbe, DISABLED_CreateContext) {
  const char* output = std::getenv(kProbeOutput);
  // Run without a parent's output path, the probe fails here.
  ASSERT_NE(output, nullptr);
  std::string outcome = "created";
  try {
    makeGLViewCurrent();
    lang::Ptr<gr::Context> context = gr::GL_createContext(GL_WINDOW_WIDTH, GL_WINDOW_HEIGHT,
                                                          gr::Context::ORIENTATION_NONE, nullptr);
    if (std::getenv(kProbeRenderTarget)) {
      // The texture is made only to see whether creation throws; it is not used.
      lang::Ptr<gr::Texture> target = context->createTexture(
          64, 64, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, gr::Context::USAGE_RENDERTARGET);
    }
  } catch (const lang::Throwable& e) {
    outcome = messageOf(e);
  }
  // The outcome is written both on success and on a caught Throwable; any other exception escapes
  // and writes nothing.
  std::ofstream(output) << outcome;
}

}  // namespace vxtest
