// The shader-pass protocol of gr::drawPasses, with a shader that logs every protocol call
// and can fail in any of them, and the full-screen overlay quad drawn through it.

#include "gr/ShaderPasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gr/Overlay.h"
#include "lang/Format.h"
#include "lang/Ptr.h"
#include "lang/throwError.h"
#include "support/Failures.h"
#include "support/gr/RecordingContext.h"
#include "surface/GraphicsException.h"

namespace {

// Logs begin, beginPass(i), endPass and end, and the set-up and draws of the caller into
// the same list; every call named in failing throws, each time (after being logged).
class ProtocolShader : public vxtest::RecordingShader {
 public:
  ProtocolShader(vxtest::RecordingContext* context, std::vector<std::string>* log)
      : RecordingShader(context, "protocol"), m_log(log) {}

  int begin() override {
    note("begin");
    return RecordingShader::begin();
  }
  void beginPass(int pass) override {
    RecordingShader::beginPass(pass);
    note("beginPass(" + std::to_string(pass) + ")");
  }
  void endPass() override {
    RecordingShader::endPass();
    note("endPass");
  }
  void end() override {
    RecordingShader::end();
    note("end");
  }

  void note(const std::string& call) const {
    m_log->push_back(call);
    const std::string bare = call.substr(0, call.find('('));
    if (std::find(failing.begin(), failing.end(), bare) != failing.end()) {
      lang::throwError(gr::GraphicsException(lang::Format("{0} failed", call.c_str())));
    }
  }

  std::vector<std::string> failing;

 private:
  std::vector<std::string>* m_log;
};

TEST(ShaderPassesTest, EveryPassIsEndedAndTheShaderEndedWhateverThrows) {
  struct Case {
    const char* name;
    int passes;
    std::vector<std::string> failing;
    std::vector<std::string> calls;
    const char* thrown;  // the message passed on, "" when none
  };
  const Case cases[] = {
      {"two passes",
       2,
       {},
       {"begin", "setUp", "beginPass(0)", "draw", "endPass", "beginPass(1)", "draw", "endPass",
        "end"},
       ""},
      {"disabled: no set-up, no pass", 0, {}, {"begin", "end"}, ""},
      {"set-up throws", 2, {"setUp"}, {"begin", "setUp", "end"}, "setUp failed"},
      {"draw throws",
       2,
       {"draw"},
       {"begin", "setUp", "beginPass(0)", "draw", "endPass", "end"},
       "draw failed"},
      {"beginPass throws",
       2,
       {"beginPass"},
       {"begin", "setUp", "beginPass(0)", "endPass", "end"},
       "beginPass(0) failed"},
      {"endPass throws: the pass has ended",
       2,
       {"endPass"},
       {"begin", "setUp", "beginPass(0)", "draw", "endPass", "end"},
       "endPass failed"},
      // The draw's failure is the one passed on, though both ends fail too.
      {"draw and both ends throw",
       1,
       {"draw", "endPass", "end"},
       {"begin", "setUp", "beginPass(0)", "draw", "endPass", "end"},
       "draw failed"},
      {"only end throws",
       1,
       {"end"},
       {"begin", "setUp", "beginPass(0)", "draw", "endPass", "end"},
       "end failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lang::Ptr<vxtest::RecordingContext> context = new vxtest::RecordingContext(64, 64);
    std::vector<std::string> log;
    lang::Ptr<ProtocolShader> shader = new ProtocolShader(context, &log);
    shader->setPasses(c.passes);
    shader->setEnabled(c.passes > 0);
    shader->failing = c.failing;
    const vxtest::Thrown thrown = vxtest::thrownBy([&] {
      gr::drawPasses(
          shader, [&] { shader->note("setUp"); }, [&] { shader->note("draw"); });
    });
    EXPECT_EQ(c.calls, log);
    EXPECT_EQ(c.thrown, thrown.message);
    EXPECT_EQ(*c.thrown ? "GraphicsException" : "none", thrown.kind);
  }
}

// A failing clean-up does not hide the first failure, and end still runs after a failing
// endPass in the clean-up.
TEST(ShaderPassesTest, AFailingCleanUpKeepsTheFirstFailure) {
  lang::Ptr<vxtest::RecordingContext> context = new vxtest::RecordingContext(64, 64);
  std::vector<std::string> log;
  lang::Ptr<ProtocolShader> shader = new ProtocolShader(context, &log);
  shader->setPasses(1);
  shader->failing = {"endPass", "end"};
  const vxtest::Thrown thrown =
      vxtest::thrownBy([&] { gr::drawPasses(shader, [&] { shader->note("draw"); }); });
  EXPECT_EQ((std::vector<std::string>{"begin", "beginPass(0)", "draw", "endPass", "end"}), log);
  EXPECT_EQ("endPass failed", thrown.message);

  // The shader is usable again: the next drawing runs the whole protocol.
  log.clear();
  shader->failing.clear();
  gr::drawPasses(shader, [&] { shader->note("draw"); });
  EXPECT_EQ((std::vector<std::string>{"begin", "beginPass(0)", "draw", "endPass", "end"}), log);
}

TEST(ShaderPassesTest, OverlayQuadCoversClipSpaceWithTextureCoordinatesByPlatform) {
  struct Case {
    gr::Context::PlatformType platform;
    math::float4 uv[4];
  };
  const float b = 1.0f / 512.0f;
  const Case cases[] = {
      {gr::Context::PLATFORM_GL2, {{0, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}}},
      {gr::Context::PLATFORM_DX,
       {{b, b, 0, 0}, {1 + b, b, 0, 0}, {b, 1 + b, 0, 0}, {1 + b, 1 + b, 0, 0}}},
  };
  const math::float4 positions[4] = {
      {-1, 1, 0.001f, 1}, {1, 1, 0.001f, 1}, {-1, -1, 0.001f, 1}, {1, -1, 0.001f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.platform));
    lang::Ptr<vxtest::RecordingContext> on =
        new vxtest::RecordingContext(640, 480, gr::Context::ORIENTATION_NONE, c.platform);
    lang::Ptr<gr::Primitive> quad = gr::createOverlayPrimitive(on, 256, 256);
    EXPECT_EQ(gr::Primitive::PRIM_TRISTRIP, quad->type());
    ASSERT_EQ(4, quad->vertices());
    EXPECT_EQ(0, quad->indices());
    math::float4 got[4];
    quad->getVertexPositions(0, got, 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(positions[i].x, got[i].x);
      EXPECT_EQ(positions[i].y, got[i].y);
      EXPECT_EQ(positions[i].z, got[i].z);
    }
    quad->getVertexTextureCoordinates(0, 0, got, 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(c.uv[i].x, got[i].x) << i;
      EXPECT_FLOAT_EQ(c.uv[i].y, got[i].y) << i;
    }
  }
}

// The overlay is drawn once per pass with the texture bound as BASEMAP, and a null
// texture leaves the shader's BASEMAP as it was.
TEST(ShaderPassesTest, OverlayDrawsEveryPassWithItsTexture) {
  lang::Ptr<vxtest::RecordingContext> context = new vxtest::RecordingContext(64, 64);
  std::vector<std::string> log;
  lang::Ptr<ProtocolShader> shader = new ProtocolShader(context, &log);
  shader->setPasses(2);
  lang::Ptr<gr::Texture> texture =
      context->createTexture(4, 4, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 0);
  lang::Ptr<gr::Primitive> quad = gr::createOverlayPrimitive(context, 64, 64);
  context->clearRecords();
  gr::renderOverlay(quad, shader, texture);
  EXPECT_EQ(texture.ptr(), shader->getTexture("BASEMAP"));
  EXPECT_EQ(quad->shader(), shader.ptr());
  EXPECT_EQ((std::vector<std::string>{"begin", "beginPass(0)", "endPass", "beginPass(1)", "endPass",
                                      "end"}),
            log);
  ASSERT_EQ(2u, context->primitives().size());
  EXPECT_EQ(0, context->primitives()[0].pass);
  EXPECT_EQ(1, context->primitives()[1].pass);

  gr::renderOverlay(quad, shader, nullptr);
  EXPECT_EQ(texture.ptr(), shader->getTexture("BASEMAP"));
}

}  // namespace
