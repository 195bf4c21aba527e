// Masked images and the compositor on real OpenGL 2.0 under Xvfb: two adjacent blocks cut
// out of one material show one continuous surface with the mask's hole (checked pixel by
// pixel and against a golden image), and an inverting effect of our own run by the
// compositor gives the inverted frame on the screen.
//
// The golden image is a binary PPM under golden/; a failure writes what it got into
// effects-golden/ in the working folder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/Compositor.h"
#include "drawing/MaskedImage.h"
#include "game/SpriteSheet.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr/gl/GL_Context.h"
#include "io/PathName.h"
#include "scripting/GameLua.h"
#include "support/game/gl/GameGL.h"
#include "vx3d/gr/gl/GLPixels.h"
#include "vx3d/gr/gl/GLTest.h"

namespace {

using vxtest::Pixel;

// The material: 8 x 8 squares of four colours in a 32 x 32 texture.
uint32_t materialTexel(int x, int y) {
  static const uint32_t colours[4] = {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFFFF00u};
  return colours[(x / 8 + y / 8) % 4];
}

// The mask "block": 40 x 20 at (0, 0) of its sheet, opaque with a 10 x 10 hole at
// (15, 5); pivot (20, 10).
bool maskOpaque(int x, int y) {
  return !(x >= 15 && x < 25 && y >= 5 && y < 15);
}

using vxtest::screenPixel;

::testing::AssertionResult matchesGolden(const std::string& name, const vxtest::Picture& actual) {
  return vxtest::matchesGolden(
      std::string(VX_TEST_SOURCE_DIR) + "/source/drawing/effects/gl/golden", "effects-golden", name,
      actual);
}

class EffectsPixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_gl = std::make_unique<vxtest::GameGL>();
    m_context = static_cast<gr::GL_Context*>(m_gl->context());
    std::vector<uint32_t> material(32 * 32);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        material[size_t(y * 32 + x)] = materialTexel(x, y);
      }
    }
    m_gl->resources()->addSpriteSheet("stone",
                                      new game::SpriteSheet(m_gl->image(32, 32, material)));
    std::vector<uint32_t> masks(64 * 32, 0);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 40; ++x) {
        masks[size_t(y * 64 + x)] = maskOpaque(x, y) ? 0xFFFFFFFFu : 0;
      }
    }
    lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(m_gl->image(64, 32, masks));
    sheet->createSprite("block", 0, 0, 40, 20, 20, 10);
    m_gl->resources()->addSpriteSheet("masks", sheet);
  }

  void TearDown() override { m_gl.reset(); }

  void run(const std::string& code) { m_gl->run(code); }

  std::unique_ptr<vxtest::GameGL> m_gl;
  gr::GL_Context* m_context = nullptr;
};

TEST_F(EffectsPixelsTest, AdjacentMaskedBlocksShowOneContinuousMaterial) {
  // Physics (5, 5) and (7, 5) are world (100, 100) and (140, 100): two 40 x 20 blocks side
  // by side, covering 80 .. 159 across and 90 .. 109 down.
  run("drawSelectedTexturizedObject('block', 'stone', 5, 5, 1, 1)"
      " drawSelectedTexturizedObject('block', 'stone', 7, 5, 1, 1)");
  int wrong = 0;
  for (int y = 86; y < 114; ++y) {
    for (int x = 76; x < 164; ++x) {
      Pixel expected{0, 0, 0, 0};
      const bool inside = x >= 80 && x < 160 && y >= 90 && y < 110;
      if (inside && maskOpaque((x - 80) % 40, y - 90)) {
        // The material is laid in world units: screen x shows texel x + pivot x.
        const uint32_t texel = materialTexel((x + 20) % 32, (y + 10) % 32);
        expected = Pixel{int(texel >> 16 & 0xFF), int(texel >> 8 & 0xFF), int(texel & 0xFF), 0};
      }
      if (!vxtest::pixelNear(screenPixel(x, y), expected)) {
        ++wrong;
        ADD_FAILURE_AT(__FILE__, __LINE__)
            << "pixel (" << x << ", " << y << ") "
            << vxtest::pixelNear(screenPixel(x, y), expected).message();
        if (wrong > 10) {
          return;
        }
      }
    }
  }
  EXPECT_TRUE(matchesGolden("masked-blocks", vxtest::readWindow(72, 82, 96, 36)));
}

TEST_F(EffectsPixelsTest, TexturedQuadLaysTheMaterialOverTheScreen) {
  // The quad (100, 100) .. (300, 200); the material repeated 25 times across the screen's
  // width and height: u = x / 800 * 25, v = (1 - y / 600) * 25 at the pixel centres.
  run("renderMaskedImageNative('stone', 100, 100, 300, 100, 100, 200, 300, 200, 25)");
  int checked = 0;
  for (int y = 90; y < 210; y += 3) {
    for (int x = 90; x < 310; x += 3) {
      const bool inside = x >= 101 && x < 299 && y >= 101 && y < 199;
      const bool outside = x < 99 || x >= 301 || y < 99 || y >= 201;
      if (!inside && !outside) {
        continue;  // the edges' pixels depend on rasterisation rules
      }
      Pixel expected{0, 0, 0, 0};
      if (inside) {
        const float u = (float(x) + 0.5f) / 800 * 25;
        const float v = (1 - (float(y) + 0.5f) / 600) * 25;
        const float tx = (u - std::floor(u)) * 32;
        const float ty = (v - std::floor(v)) * 32;
        // Away from the borders of the material's 8 x 8 squares, where filtering blends.
        const float sx = std::fmod(tx, 8.0f);
        const float sy = std::fmod(ty, 8.0f);
        if (sx < 1.5f || sx > 6.5f || sy < 1.5f || sy > 6.5f) {
          continue;
        }
        const uint32_t texel = materialTexel(int(tx), int(ty));
        expected = Pixel{int(texel >> 16 & 0xFF), int(texel >> 8 & 0xFF), int(texel & 0xFF), 0};
      }
      ++checked;
      ASSERT_TRUE(vxtest::pixelNear(screenPixel(x, y), expected)) << x << ", " << y;
    }
  }
  EXPECT_GT(checked, 400);
  EXPECT_EQ(m_context->getRenderState2D().scale.x, 0);
}

// Inverts its source into its target through the test effect file.
class InvertEffect : public CompositorEffect {
 public:
  void update(float) override {}
  void apply(gr::Context* context, Compositor* compositor, gr::Texture* source,
             gr::Texture* target) override {
    context->setRenderTarget(target);
    m_shader->setTexture("BASEMAP", source);
    compositor->renderFullscreenQuad(m_shader);
  }
  bool onAddedToChain() override { return true; }
  void onRemovedFromChain() override {}
  bool initialize(gr::Context* context, Compositor*, const lang::String&) override {
    m_shader = context->createShader(
        (std::string(VX_TEST_SOURCE_DIR) + "/source/drawing/effects/gl/effects/invert").c_str(), 0);
    return m_shader != nullptr;
  }

 private:
  lang::Ptr<gr::Shader> m_shader;
};

TEST_F(EffectsPixelsTest, CompositorRunsAnInvertingEffect) {
  const Pixel BLACK{0, 0, 0, 0};
  const Pixel WHITE{255, 255, 255, 0};
  const Pixel RED{255, 0, 0, 0};
  const Pixel CYAN{0, 255, 255, 0};
  lang::Ptr<Compositor> compositor = new Compositor(m_context);
  ASSERT_TRUE(compositor->addAndInitializeEffect(m_context, "invert", new InvertEffect));
  ASSERT_TRUE(compositor->addAndInitializeEffect(m_context, "again", new InvertEffect));
  struct Case {
    const char* label;
    std::vector<const char*> chain;
    Pixel red;
    Pixel black;
  } const cases[] = {
      {"one effect", {"invert"}, CYAN, WHITE},
      {"two effects cancel out", {"invert", "again"}, RED, BLACK},
  };
  for (const Case& c : cases) {
    for (const char* name : c.chain) {
      compositor->addEffectToChain(name, -1);
    }
    compositor->preSceneRender(m_context);
    // The frame: black, with a red block at the top left. It is still in the batcher
    // when the chain starts.
    m_context->clear(0xFF000000, true, false, false);
    m_context->fillRect2D(0xFFFF0000, 100, 50, 200, 100);
    compositor->applyCompositorChain(m_context);
    EXPECT_TRUE(vxtest::pixelNear(screenPixel(150, 100), c.red)) << c.label;
    EXPECT_TRUE(vxtest::pixelNear(screenPixel(299, 149), c.red)) << c.label;
    EXPECT_TRUE(vxtest::pixelNear(screenPixel(150, 450), c.black)) << c.label;
    EXPECT_TRUE(vxtest::pixelNear(screenPixel(700, 100), c.black)) << c.label;
    EXPECT_TRUE(vxtest::pixelNear(screenPixel(301, 100), c.black)) << c.label;
    for (const char* name : c.chain) {
      compositor->removeEffectFromChain(name);
    }
  }
  compositor->preSceneRender(m_context);
  EXPECT_EQ(m_context->renderTarget(), nullptr);
}

}  // namespace
