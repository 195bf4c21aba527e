// Masked and textured images on the recording context: the quads' clip-space placement and
// culling at the screen's edges, texture and mask coordinates, one batch per texture and
// mask sheet, the shaders by platform, and the script functions around them.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DrawingSupport.h"
#include "drawing/MaskedImage.h"
#include "game/Sprite.h"
#include "gr/RenderState2D.h"
#include "gr/Texture.h"
#include "surface/SurfaceFormat.h"

namespace {

using vxtest::DrawingTest;

class MaskedImageTest : public DrawingTest {
 protected:
  MaskedImageTest() {
    // A 48 x 32 material in a 64 x 32 texture, and a second one.
    material =
        context().createImage(48, 32, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr);
    other =
        context().createImage(16, 16, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr);
    fixture.resources().addSpriteSheet("stone", new game::SpriteSheet(material));
    fixture.resources().addSpriteSheet("wood", new game::SpriteSheet(other));
    context().setRenderState2D(gr::RenderState2D());
  }

  game::Sprite* sprite(const char* name) { return sheet->getSprite(name); }

  lang::Ptr<gr::Image> material;
  lang::Ptr<gr::Image> other;
};

TEST_F(MaskedImageTest, QuadsOffTheScreenAreDropped) {
  // "block" is 10 x 6 with its pivot at (3, 2): its box spans x - 3 .. x + 7 and
  // y - 2 .. y + 4 on an 800 x 600 screen.
  struct Case {
    const char* label;
    float x, y;
    bool added;
  } const cases[] = {
      {"ends exactly at the left edge", -7, 100, true},
      {"ends left of the screen", -7.01f, 100, false},
      {"starts just inside the right edge", 802.99f, 100, true},
      {"starts exactly at the right edge", 803, 100, false},
      {"ends exactly at the top edge", 100, -4, false},  // clip y of its bottom is 1
      {"ends just below the top edge", 100, -3.99f, true},
      {"starts exactly at the bottom edge", 100, 602, true},  // clip y of its top is -1
      {"starts below the bottom edge", 100, 602.01f, false},
  };
  MaskedImage masked(&context());
  for (const Case& c : cases) {
    masked.add(c.x, c.y, material, sprite("block"), 1, 1);
    EXPECT_EQ(masked.vertexCount(), c.added ? 6 : 0) << c.label;
    masked.render();
  }
}

TEST_F(MaskedImageTest, PositionsTextureAndMaskCoordinates) {
  gr::RenderState2D& state = context().getRenderState2D();
  state.translation = math::float2(-10, -20);
  state.scale = math::float2(2, 2);
  state.pivot = math::float2(3, 2);  // the sprite's pivot, as the world pass sets it
  MaskedImage masked(&context());
  masked.add(100, 50, material, sprite("block"), 2, 1);
  ASSERT_EQ(masked.vertexCount(), 6);
  // Corners 0 1 2 2 1 3; corner 0 is the sprite's top-left: (x - 3, y - 2) in local units,
  // screen ((97 - 10) * 2, (48 - 20) * 2).
  const int order[6] = {0, 1, 2, 2, 1, 3};
  const float cornerX[4] = {0, 10, 0, 10};
  const float cornerY[4] = {0, 0, 6, 6};
  for (int i = 0; i < 6; ++i) {
    const int k = order[i];
    const math::float4 clip = masked.positions()[i];
    EXPECT_FLOAT_EQ((clip.x + 1) * 400, (97 + cornerX[k] - 10) * 2) << i;
    EXPECT_FLOAT_EQ((1 - clip.y) * 300, (48 + cornerY[k] - 20) * 2) << i;
    EXPECT_FLOAT_EQ(clip.z, 0.001f);
    EXPECT_FLOAT_EQ(clip.w, 1);
    // Texture: (x + r) / ((48 / 64) * (48 / xScale)), (y + r) / ((32 / 32) * (32 / yScale)),
    // r the corner's offset from the pivot.
    const math::float4 uv = masked.textureCoordinates()[i];
    EXPECT_FLOAT_EQ(uv.x, (100 + cornerX[k] - 3) / (0.75f * 24)) << i;
    EXPECT_FLOAT_EQ(uv.y, (50 + cornerY[k] - 2) / 32) << i;
    // Mask: "block" is at (0, 0) of the 256 x 256 sheet.
    const math::float4 mask = masked.maskCoordinates()[i];
    EXPECT_FLOAT_EQ(mask.x, cornerX[k] / 256) << i;
    EXPECT_FLOAT_EQ(mask.y, cornerY[k] / 256) << i;
    EXPECT_EQ(mask.z, 0);
  }
  // A quarter turn about the pivot: corner 1 lies below the pivot.
  masked.render();
  state.rotation[0] = 0;
  state.rotation[1] = 1;
  state.rotation[2] = -1;
  state.rotation[3] = 0;
  masked.add(100, 50, material, sprite("quib"), 1, 1);  // 8 x 8, pivot (4, 4)
  const math::float4 corner1 = masked.positions()[1];
  // d = (8, 0) - (3, 2) = (5, -2); r = (2, 5); L = (100 - 4 + 3 + 2, 50 - 4 + 2 + 5).
  EXPECT_FLOAT_EQ((corner1.x + 1) * 400, (101 - 10) * 2);
  EXPECT_FLOAT_EQ((1 - corner1.y) * 300, (53 - 20) * 2);
  EXPECT_FLOAT_EQ(masked.maskCoordinates()[0].x, 16.0f / 256);
}

TEST_F(MaskedImageTest, OneBatchPerTextureAndMaskSheet) {
  MaskedImage masked(&context());
  vxtest::RecordingShader* shader = static_cast<vxtest::RecordingShader*>(masked.shader());
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(std::string(shader->name().c_str()), "2d-sprite-alpha-masked");

  // Nothing to draw: no primitive and not even a parameter changes.
  context().clearRecords();
  masked.render();
  EXPECT_TRUE(context().primitives().empty());
  EXPECT_EQ(shader->getTexture("BASEMAP"), nullptr);
  EXPECT_FALSE(shader->hasMatrix(gr::Shader::PROJTM));

  masked.add(100, 100, material, sprite("block"), 1, 1);
  masked.add(120, 100, material, sprite("quib"), 1, 1);
  EXPECT_EQ(masked.vertexCount(), 12);
  EXPECT_TRUE(context().primitives().empty());
  // Another texture: the batch so far is drawn first, with its own images.
  masked.add(140, 100, other, sprite("block"), 1, 1);
  ASSERT_EQ(context().primitives().size(), 1u);
  EXPECT_EQ(context().primitives()[0].positions.size(), 12u);
  EXPECT_EQ(context().primitives()[0].texture, material->getTexture());
  EXPECT_EQ(shader->getTexture("BASEMAP1"), sheet->getImage()->getTexture());
  EXPECT_EQ(masked.vertexCount(), 6);
  // A mask from another sheet: drawn before too.
  lang::Ptr<game::SpriteSheet> second = new game::SpriteSheet(
      context().createImage(32, 32, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr));
  game::Sprite* foreign = second->createSprite("foreign", 0, 0, 8, 8, 4, 4);
  masked.add(160, 100, other, foreign, 1, 1);
  ASSERT_EQ(context().primitives().size(), 2u);
  EXPECT_EQ(context().primitives()[1].texture, other->getTexture());
  context().getRenderState2D().alpha = 0.25f;
  masked.render();
  ASSERT_EQ(context().primitives().size(), 3u);
  EXPECT_EQ(shader->getTexture("BASEMAP1"), second->getImage()->getTexture());
  EXPECT_FLOAT_EQ(context().primitives()[2].alphaFactor, 0.25f);
  EXPECT_EQ(context().primitives()[2].type, gr::Primitive::PRIM_TRI);
  EXPECT_EQ(masked.vertexCount(), 0);
}

TEST_F(MaskedImageTest, ShadersByPlatform) {
  struct Case {
    gr::Context::PlatformType platform;
    const char* masked;
    const char* textured;
  } const cases[] = {
      {gr::Context::PLATFORM_GL2, "2d-sprite-alpha-masked", "2d-sprite-straightalpha"},
      {gr::Context::PLATFORM_GLES2, "2d-sprite-alpha-masked", "2d-sprite-straightalpha"},
      {gr::Context::PLATFORM_GL1, "sprite-straightalpha", "sprite-straightalpha"},
      {gr::Context::PLATFORM_EGL, "sprite-straightalpha", "sprite-straightalpha"},
      {gr::Context::PLATFORM_DX, nullptr, nullptr},
      {gr::Context::PLATFORM_SW, nullptr, nullptr},
      {gr::Context::PLATFORM_OPENVG, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    lang::Ptr<vxtest::RecordingContext> target =
        new vxtest::RecordingContext(800, 600, gr::Context::ORIENTATION_NONE, c.platform);
    lang::Ptr<gr::Image> image =
        target->createImage(16, 16, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr);
    lang::Ptr<game::SpriteSheet> masks = new game::SpriteSheet(image);
    game::Sprite* mask = masks->createSprite("m", 0, 0, 8, 8, 0, 0);
    lang::Ptr<MaskedImage> masked = new MaskedImage(target);
    lang::Ptr<TextureImage> textured = new TextureImage(target);
    masked->add(10, 10, image, mask, 1, 1);
    masked->render();
    textured->addWithCoordinates(image, 0, 0, 10, 0, 0, 10, 10, 10, 1);
    textured->render();
    const std::vector<std::string> shaders = target->callsStartingWith("createShader");
    if (!c.masked) {
      EXPECT_TRUE(shaders.empty()) << c.platform;
      EXPECT_TRUE(target->primitives().empty()) << c.platform;
      continue;
    }
    ASSERT_EQ(shaders.size(), 2u) << c.platform;
    EXPECT_EQ(shaders[0], std::string("createShader(") + c.masked + ",0)");
    EXPECT_EQ(shaders[1], std::string("createShader(") + c.textured + ",0)");
    EXPECT_EQ(target->primitives().size(), 2u) << c.platform;
  }
}

TEST_F(MaskedImageTest, SetTextureAndThePreview) {
  makeObject("box", "block", 3, 5, 5);
  run("setTexture('box', 'stone')");
  GameLua::RenderObjectData* box = game().findObject("box");
  EXPECT_EQ(box->textureName, "stone");
  EXPECT_EQ(box->textureImage, material.ptr());
  MaskedImage* batch = renderer().maskedImageFor("stone");
  EXPECT_NE(batch, nullptr);
  EXPECT_EQ(renderer().maskedImageFor("stone"), batch);
  EXPECT_EQ(fixture.runError("setTexture('box', 'nothing')"),
            "setTexture: no sprite sheet named 'nothing'");
  EXPECT_NE(fixture.runError("setTexture('none', 'stone')"), "");

  // The preview draws one quad of the sprite at the physics position, with the camera.
  run("setTopLeft(10, 20) setWorldScale(2)");
  context().clearRecords();
  run("drawSelectedTexturizedObject('quib', 'stone', 5, 4, 1, 1)");
  ASSERT_EQ(context().primitives().size(), 1u);
  const vxtest::DrawnPrimitive& drawn = context().primitives()[0];
  EXPECT_EQ(drawn.texture, material->getTexture());
  ASSERT_EQ(drawn.positions.size(), 6u);
  // "quib" 8 x 8, pivot (4, 4), at (100, 80) in world units: top-left (96, 76), on the
  // screen ((96 - 10) * 2, (76 - 20) * 2).
  EXPECT_NEAR((drawn.positions[0].x + 1) * 400, 172, 1e-3);
  EXPECT_NEAR((1 - drawn.positions[0].y) * 300, 112, 1e-3);
  EXPECT_EQ(batch->vertexCount(), 0);
}

TEST_F(MaskedImageTest, OneTextureInTwoDepthBucketsGivesTwoBatches) {
  makeObject("low", "block", 1, 5, 5);
  makeObject("high", "quib", 3, 8, 5);
  makeObject("between", "part", 2, 6, 5);
  run("setTexture('low', 'stone') setTexture('high', 'stone')");
  context().clearRecords();
  run("drawGameNative()");
  context().present();
  // Bucket 1's quad, bucket 2's sprite, bucket 3's quad: in depth order, one batch each.
  std::vector<std::string> order;
  for (const vxtest::DrawnPrimitive& drawn : context().primitives()) {
    order.push_back(drawn.shader + " " + std::to_string(drawn.positions.size()));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"2d-sprite-alpha-masked 6", "2d-sprite-alpha 6",
                                             "2d-sprite-alpha-masked 6"}));
  EXPECT_EQ(context().primitives()[2].texture, material->getTexture());
}

TEST_F(MaskedImageTest, RenderMaskedImageNativeDrawsAScreenQuad) {
  context().getRenderState2D().angle = 0.3f;
  context().clearRecords();
  run("renderMaskedImageNative('stone', 0, 0, 400, 0, 0, 300, 400, 300, 2)");
  ASSERT_EQ(context().primitives().size(), 1u);
  const vxtest::DrawnPrimitive& drawn = context().primitives()[0];
  EXPECT_EQ(drawn.shader, "2d-sprite-straightalpha");
  ASSERT_EQ(drawn.positions.size(), 6u);
  // p3 p2 p1, p1 p2 p0.
  const float expected[6][2] = {{0, 0}, {-1, 0}, {0, 1}, {0, 1}, {-1, 0}, {-1, 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(drawn.positions[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(drawn.positions[i].y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(drawn.positions[i].w, 0) << i;
  }
  // p3 = (400, 300): half the screen, repeated twice across it.
  EXPECT_FLOAT_EQ(drawn.uv[0].x, 1);
  EXPECT_FLOAT_EQ(drawn.uv[0].y, 1);
  EXPECT_FLOAT_EQ(drawn.uv[5].y, 2);  // p0 = (0, 0): the top has v = t
  const gr::RenderState2D& state = context().getRenderState2D();
  EXPECT_EQ(state.scale.x, 0);
  EXPECT_EQ(state.scale.y, 0);
  EXPECT_EQ(state.angle, 0);
  EXPECT_EQ(state.rotation[0], 1);
  EXPECT_NE(fixture.runError("renderMaskedImageNative('nothing', 0, 0, 1, 0, 0, 1, 1, 1, 1)"), "");
}

}  // namespace
