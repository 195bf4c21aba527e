// The compositor on the recording context: registering, replacing and chaining effects,
// what each chained effect reads and writes, the swap textures across a resize, the
// full-screen quad (also made at the class level), and the placement and rejection of
// screen-space quads.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/Compositor.h"
#include "gr/Image.h"
#include "gr/Primitive.h"
#include "gr/RenderBatcher.h"
#include "gr/RenderState2D.h"
#include "gr/Texture.h"
#include "support/gr/RecordingContext.h"

namespace {

using Log = std::vector<std::string>;

// An effect that writes what is done to it into a log.
class LoggingEffect : public CompositorEffect {
 public:
  LoggingEffect(Log* log, const std::string& name, bool initializes = true, bool added = true)
      : m_log(log), m_name(name), m_initializes(initializes), m_added(added) {}
  ~LoggingEffect() override { m_log->push_back("delete " + m_name); }

  void update(float dt) override {
    m_log->push_back("update " + m_name + " " + std::to_string(dt));
  }
  void apply(gr::Context* context, Compositor* compositor, gr::Texture* source,
             gr::Texture* target) override {
    auto which = [compositor](gr::Texture* t) {
      return t == nullptr                      ? std::string("screen")
             : t == compositor->swapTexture(0) ? std::string("first")
             : t == compositor->swapTexture(1) ? std::string("second")
                                               : std::string("?");
    };
    const auto* recording = static_cast<vxtest::RecordingContext*>(context);
    m_log->push_back("apply " + m_name + " " + which(source) + " -> " + which(target) +
                     " batches " + std::to_string(recording->batches().size()));
  }
  bool onAddedToChain() override {
    m_log->push_back("added " + m_name);
    return m_added;
  }
  void onRemovedFromChain() override { m_log->push_back("removed " + m_name); }
  bool initialize(gr::Context*, Compositor*, const lang::String& name) override {
    m_log->push_back("initialize " + m_name + " as " + name.c_str());
    return m_initializes;
  }

 private:
  Log* m_log;
  std::string m_name;
  bool m_initializes;
  bool m_added;
};

std::vector<std::string> chainOf(const Compositor& compositor) {
  std::vector<std::string> names;
  for (int i = 0; i < compositor.chain().size(); ++i) {
    names.push_back(compositor.chain()[i].c_str());
  }
  return names;
}

class CompositorTest : public ::testing::Test {
 protected:
  CompositorTest() : context(new vxtest::RecordingContext(800, 600)) {
    compositor = new Compositor(context);
  }
  ~CompositorTest() override { compositor = nullptr; }

  void add(const char* name) {
    ASSERT_TRUE(compositor->addAndInitializeEffect(context, name, new LoggingEffect(&log, name)));
  }

  Log log;
  lang::Ptr<vxtest::RecordingContext> context;
  lang::Ptr<Compositor> compositor;
};

TEST_F(CompositorTest, RegisteringReplacingAndFailedEffects) {
  add("a");
  EXPECT_NE(compositor->getCompositorEffect("a"), nullptr);
  EXPECT_EQ(compositor->getCompositorEffect("b"), nullptr);
  // A failed initialize: not registered, and the compositor disposes of it.
  EXPECT_FALSE(
      compositor->addAndInitializeEffect(context, "b", new LoggingEffect(&log, "b", false)));
  EXPECT_EQ(compositor->getCompositorEffect("b"), nullptr);
  EXPECT_EQ(log, (Log{"initialize a as a", "initialize b as b", "delete b"}));

  // Replacing a chained effect takes the old one out of the chain and deletes it.
  ASSERT_TRUE(compositor->addEffectToChain("a", 0));
  log.clear();
  LoggingEffect* replacement = new LoggingEffect(&log, "a2");
  EXPECT_TRUE(compositor->addAndInitializeEffect(context, "a", replacement));
  EXPECT_EQ(compositor->getCompositorEffect("a"), replacement);
  EXPECT_EQ(log, (Log{"initialize a2 as a", "removed a", "delete a"}));
  EXPECT_TRUE(chainOf(*compositor).empty());
  compositor->update(1);  // nothing chained, nothing stale
  log.clear();
  compositor = nullptr;
  EXPECT_EQ(log, (Log{"delete a2"}));
}

TEST_F(CompositorTest, ChainOperations) {
  add("a");
  add("b");
  add("c");
  log.clear();
  struct Step {
    const char* name;
    int position;
    bool result;
    std::vector<std::string> chain;
  } const steps[] = {
      {"a", 0, true, {"a"}},
      {"b", 5, true, {"a", "b"}},        // past the end appends
      {"c", -1, true, {"a", "b", "c"}},  // negative appends
      {"c", 0, true, {"c", "a", "b"}},   // moves to the front
      {"a", 3, true, {"c", "b", "a"}},   // 3 is past the end once a is out: appends
      {"b", 2, true, {"c", "a", "b"}},   // exactly the length after removal: last
      {"x", 0, false, {"c", "a", "b"}},  // unknown names change nothing
  };
  for (const Step& s : steps) {
    EXPECT_EQ(compositor->addEffectToChain(s.name, s.position), s.result) << s.name;
    EXPECT_EQ(chainOf(*compositor), s.chain) << s.name << " at " << s.position;
  }
  // Moving an effect calls removal then addition once each.
  log.clear();
  compositor->addEffectToChain("a", 0);
  EXPECT_EQ(log, (Log{"removed a", "added a"}));
  log.clear();
  compositor->removeEffectFromChain("x");
  compositor->removeEffectFromChain("b");
  compositor->removeEffectFromChain("b");
  EXPECT_EQ(log, (Log{"removed b"}));
  EXPECT_EQ(chainOf(*compositor), (std::vector<std::string>{"a", "c"}));
  // The result is the effect's.
  ASSERT_TRUE(compositor->addAndInitializeEffect(context, "no",
                                                 new LoggingEffect(&log, "no", true, false)));
  EXPECT_FALSE(compositor->addEffectToChain("no", 0));
  EXPECT_EQ(chainOf(*compositor), (std::vector<std::string>{"no", "a", "c"}));
  log.clear();
  compositor->update(0.5f);
  EXPECT_EQ(log, (Log{"update no 0.500000", "update a 0.500000", "update c 0.500000"}));
}

TEST_F(CompositorTest, EffectsReadAndWriteAlternatingSwapTextures) {
  // Without a chain the frame goes to the screen and no texture is made.
  compositor->preSceneRender(context);
  EXPECT_EQ(context->renderTarget(), nullptr);
  EXPECT_EQ(compositor->swapTexture(0), nullptr);

  add("a");
  add("b");
  add("c");
  compositor->addEffectToChain("a", -1);
  compositor->preSceneRender(context);
  ASSERT_NE(compositor->swapTexture(0), nullptr);
  EXPECT_EQ(context->renderTarget(), compositor->swapTexture(0));
  EXPECT_EQ(compositor->swapTexture(0)->width(), 800);
  // A drawing still in the batcher is flushed before the first effect reads.
  context->fillRect2D(0xFFFF0000, 0, 0, 10, 10);
  log.clear();
  compositor->applyCompositorChain(context);
  EXPECT_EQ(log, (Log{"apply a first -> screen batches 1"}));

  compositor->addEffectToChain("b", -1);
  compositor->addEffectToChain("c", -1);
  log.clear();
  compositor->applyCompositorChain(context);
  EXPECT_EQ(log, (Log{"apply a first -> second batches 1", "apply b second -> first batches 1",
                      "apply c first -> screen batches 1"}));

  // Same size: the textures are kept; after a resize both are made again.
  gr::Texture* first = compositor->swapTexture(0);
  gr::Texture* second = compositor->swapTexture(1);
  compositor->preSceneRender(context);
  EXPECT_EQ(compositor->swapTexture(0), first);
  EXPECT_EQ(compositor->swapTexture(1), second);
  context->reset(640, 480);
  compositor->preSceneRender(context);
  EXPECT_EQ(compositor->swapTexture(0)->width(), 640);
  EXPECT_EQ(compositor->swapTexture(1)->height(), 480);
  EXPECT_EQ(context->renderTarget(), compositor->swapTexture(0));
}

TEST_F(CompositorTest, OverlayIsAFullScreenStrip) {
  gr::Primitive* overlay = compositor->overlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->type(), gr::Primitive::PRIM_TRISTRIP);
  ASSERT_EQ(overlay->vertices(), 4);
  math::float4 positions[4];
  math::float4 uv[4];
  overlay->getVertexPositions(0, positions, 4);
  overlay->getVertexTextureCoordinates(0, 0, uv, 4);
  const float expected[4][4] = {{-1, 1, 0, 1}, {1, 1, 1, 1}, {-1, -1, 0, 0}, {1, -1, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(positions[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(positions[i].y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(positions[i].z, 0.001f) << i;
    EXPECT_FLOAT_EQ(uv[i].x, expected[i][2]) << i;
    EXPECT_FLOAT_EQ(uv[i].y, expected[i][3]) << i;
  }
  lang::Ptr<gr::Shader> shader = context->createShader("invert", 0);
  static_cast<vxtest::RecordingShader*>(shader.ptr())->setPasses(2);
  context->clearRecords();
  compositor->renderFullscreenQuad(shader);
  ASSERT_EQ(context->primitives().size(), 2u);
  EXPECT_EQ(context->primitives()[1].pass, 1);
  EXPECT_EQ(context->primitives()[0].type, gr::Primitive::PRIM_TRISTRIP);
}

// The class-level quad is the one the compositor makes for itself, for any size it is
// given (the dx platform's half-texel offset shows the size), and the constructor that
// names the game object makes the same compositor.
TEST_F(CompositorTest, TheOverlayAndTheGameObjectFormsOfItsMaking) {
  struct Case {
    gr::Context::PlatformType platform;
    int width, height;
    math::float2 firstUV;
  } const cases[] = {
      {gr::Context::PLATFORM_GL2, 800, 600, math::float2(0, 1)},
      {gr::Context::PLATFORM_DX, 256, 128, math::float2(0.5f / 256, 0.5f / 128)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.platform));
    lang::Ptr<vxtest::RecordingContext> on =
        new vxtest::RecordingContext(c.width, c.height, gr::Context::ORIENTATION_NONE, c.platform);
    lang::Ptr<gr::Primitive> quad = Compositor::createOverlayPrimitive(on, c.width, c.height);
    lang::Ptr<Compositor> made = new Compositor(on, static_cast<GameLua*>(nullptr));
    EXPECT_EQ(made->context(), on.ptr());
    for (gr::Primitive* primitive : {quad.ptr(), made->overlay()}) {
      EXPECT_EQ(primitive->type(), gr::Primitive::PRIM_TRISTRIP);
      ASSERT_EQ(primitive->vertices(), 4);
      math::float4 positions[4];
      math::float4 uv[4];
      primitive->getVertexPositions(0, positions, 4);
      primitive->getVertexTextureCoordinates(0, 0, uv, 4);
      EXPECT_EQ(math::float3(positions[0].x, positions[0].y, positions[0].z),
                math::float3(-1, 1, 0.001f));
      EXPECT_EQ(math::float3(positions[3].x, positions[3].y, positions[3].z),
                math::float3(1, -1, 0.001f));
      EXPECT_FLOAT_EQ(uv[0].x, c.firstUV.x);
      EXPECT_FLOAT_EQ(uv[0].y, c.firstUV.y);
    }
  }
}

TEST_F(CompositorTest, QuadsArePlacedByTheRenderStateAndRejectedOffScreen) {
  struct Case {
    const char* label;
    float x, y, w, h;
    float scale;
    int vertices;
  } const cases[] = {
      {"inside", 10, 20, 30, 40, 1, 6},
      {"wholly left", -50, 20, 49, 40, 1, 0},
      {"ends exactly at the left edge", -50, 20, 50, 40, 1, 6},
      {"straddles the left edge", -20, 20, 40, 40, 1, 6},
      {"starts at the right edge", 800, 20, 10, 10, 1, 0},
      {"starts just inside the right edge", 799.5f, 20, 10, 10, 1, 6},
      {"starts at the bottom edge", 10, 600, 10, 10, 1, 0},
      {"ends above the top", 10, -20, 10, 19, 1, 0},
      {"scaled onto the screen", 450, 10, 10, 10, 0.5f, 6},
      {"scaled off the screen", 450, 10, 10, 10, 2, 0},
  };
  for (const Case& c : cases) {
    gr::RenderState2D state;
    state.scale = math::float2(c.scale, c.scale);
    context->setRenderState2D(state);
    compositor->addQuad(context, c.x, c.y, c.w, c.h, nullptr);
    EXPECT_EQ(compositor->pendingQuadVertices(), c.vertices) << c.label;
    context->clearRecords();
    compositor->renderQuads(context, context->getSpriteShader());
    EXPECT_EQ(compositor->pendingQuadVertices(), 0) << c.label;
    EXPECT_EQ(context->primitives().size(), c.vertices ? 1u : 0u) << c.label;
  }

  // Translation and default texture coordinates: the corners' clip positions mapped to 0..1.
  gr::RenderState2D state;
  state.translation = math::float2(100, 50);
  context->setRenderState2D(state);
  compositor->addQuad(context, 100, 100, 200, 150, nullptr);
  ASSERT_EQ(compositor->pendingQuadVertices(), 6);
  const math::float3 k0 = compositor->quadPositions()[0];
  const math::float3 k3 = compositor->quadPositions()[5];
  EXPECT_FLOAT_EQ(k0.x, 200.0f * 2 / 800 - 1);
  EXPECT_FLOAT_EQ(k0.y, 1 - 150.0f * 2 / 600);
  EXPECT_FLOAT_EQ(k3.x, 400.0f * 2 / 800 - 1);
  EXPECT_FLOAT_EQ(k3.y, 1 - 300.0f * 2 / 600);
  EXPECT_FLOAT_EQ(k0.z, 0.001f);
  EXPECT_FLOAT_EQ(compositor->quadTextureCoordinates()[0].x, k0.x * 0.5f + 0.5f);
  EXPECT_FLOAT_EQ(compositor->quadTextureCoordinates()[5].y, k3.y * 0.5f + 0.5f);

  // Given coordinates go to the corners in order k0 k1 k2, k2 k1 k3; a quarter turn about
  // the pivot (0, 0) puts the width along the screen's y.
  compositor->renderQuads(context, context->getSpriteShader());
  state.translation = math::float2(0, 0);
  state.angle = 1.57079632679f;
  state.rotation[0] = 0;
  state.rotation[1] = 1;
  state.rotation[2] = -1;
  state.rotation[3] = 0;
  context->setRenderState2D(state);
  const math::float2 uv[4] = {math::float2(0, 0), math::float2(1, 0), math::float2(0, 1),
                              math::float2(1, 1)};
  compositor->addQuad(context, 400, 300, 100, 10, uv);
  ASSERT_EQ(compositor->pendingQuadVertices(), 6);
  const int order[6] = {0, 1, 2, 2, 1, 3};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(compositor->quadTextureCoordinates()[i].x, uv[order[i]].x) << i;
    EXPECT_EQ(compositor->quadTextureCoordinates()[i].y, uv[order[i]].y) << i;
  }
  const math::float3 k1 = compositor->quadPositions()[1];
  EXPECT_FLOAT_EQ((k1.x + 1) * 400, 400);  // x + a * 100 = 400
  EXPECT_FLOAT_EQ((1 - k1.y) * 300, 400);  // y + b * 100 = 400
  context->clearRecords();
  compositor->renderQuads(context, context->getSpriteShader());
  ASSERT_EQ(context->primitives().size(), 1u);
  EXPECT_EQ(context->primitives()[0].type, gr::Primitive::PRIM_TRI);
  EXPECT_EQ(context->primitives()[0].positions.size(), 6u);

  // Four points: the bounding test in every case.
  context->setRenderState2D(gr::RenderState2D());
  compositor->addQuad(context, -30, 10, -1, 10, -30, 20, -1, 20, nullptr);
  EXPECT_EQ(compositor->pendingQuadVertices(), 0);
  compositor->addQuad(context, -30, 10, 1, 10, -30, 20, 1, 20, nullptr);
  EXPECT_EQ(compositor->pendingQuadVertices(), 6);
}

// Beginning the quads' shader flushes a pending image batch, which draws from the same
// pool of primitives in the same format: the quads must still draw their own vertices.
TEST_F(CompositorTest, QuadsDrawTheirOwnVerticesAfterAPendingImageBatch) {
  const math::float3 corners[4] = {math::float3(0, 0, 0), math::float3(8, 0, 0),
                                   math::float3(0, 8, 0), math::float3(8, 8, 0)};
  const math::float2 uv[4] = {math::float2(0, 0), math::float2(1, 0), math::float2(0, 1),
                              math::float2(1, 1)};
  lang::Ptr<gr::Image> image = context->createImage(8, 8, 0, gr::SurfaceFormat::A8R8G8B8, nullptr);
  context->getBatcher()->render(gr::RenderBatcher::TYPE_IMAGE, context->getSpriteShader(), corners,
                                uv, nullptr, image, 1);
  compositor->addQuad(context, 100, 100, 200, 150, nullptr);
  const math::float3 first = compositor->quadPositions()[0];
  context->clearRecords();
  compositor->renderQuads(context, context->getPlainShader());
  ASSERT_EQ(2u, context->primitives().size());
  EXPECT_TRUE(context->primitives()[0].batch);
  const vxtest::DrawnPrimitive& quads = context->primitives()[1];
  EXPECT_EQ("2d-vertexcolor", quads.shader);
  ASSERT_EQ(6u, quads.positions.size());
  EXPECT_FLOAT_EQ(first.x, quads.positions[0].x);
  EXPECT_FLOAT_EQ(first.y, quads.positions[0].y);
}

}  // namespace
