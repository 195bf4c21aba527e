// The world pass: depth buckets in order, what is skipped, the shot trails before the
// first quib, the pose of each kind of object on the screen, decorations, compound parts,
// and the on-screen test.

#include <cmath>
#include <string>
#include <vector>

#include "DrawingSupport.h"
#include "framework/App.h"
#include "framework/OSInterface.h"
#include "support/Failures.h"
#include "support/game/FakeOS.h"

namespace vxtest {

namespace {

const float PI = 3.14159265358979f;

class PlainApp : public framework::App {
 public:
  explicit PlainApp(framework::OSInterface* os) : framework::App(os) {}
  void update(float, gr::Context*, int) override {}
};

class WorldPassTest : public DrawingTest {
 protected:
  // Runs the world pass alone and returns the sprites it drew.
  std::vector<std::string> drawWorld() {
    context().clearRecords();
    run("drawGameNative()");
    return drawnSprites(context());
  }

  // A trail of two points and a puff, in world units, as the trail functions record it.
  void recordTrail() {
    game().world().clearTrajectories();
    run("setNormalTrailSprite('trail') setSpecialTrailSprite('puff')"
        " addToTrajectory(0, 10, 20) addToTrajectory(0, 30, 40) addPuffToTrajectory(0, 50, 60)");
  }
};

}  // namespace

TEST_F(WorldPassTest, DrawsDepthsZeroTo169InOrder) {
  makeObject("d170", "other", 170);
  makeObject("d169", "quib", 169);
  makeObject("dminus", "other", -1);
  makeObject("d5", "part", 5);
  makeObject("d0", "block", 0);
  makeObject("d5b", "deco", 5);
  EXPECT_EQ((std::vector<std::string>{"block", "part", "deco", "quib"}), drawWorld());
}

TEST_F(WorldPassTest, SkipsHiddenObjectsAndKillingVolumes) {
  recordTrail();
  makeObject("shown", "block", 1);
  makeObject("hidden", "quib", 2, 0, 0, 0, true)->visible = false;
  makeObject("volume", "quib", 3, 0, 0, 0, true)->killingVolume = true;
  // Neither of the two quibs triggers the trail.
  EXPECT_EQ((std::vector<std::string>{"block"}), drawWorld());
}

TEST_F(WorldPassTest, TrailIsDrawnOnceBeforeTheFirstQuibOrLaunchedObject) {
  recordTrail();
  makeObject("back", "block", 1, 10, 10);
  EXPECT_EQ((std::vector<std::string>{"block"}), drawWorld()) << "no quib, no trail";

  makeObject("launched", "part", 20, 10, 10)->launched = true;
  makeObject("quib", "quib", 10, 10, 10, 0, true);
  EXPECT_EQ((std::vector<std::string>{"block", "trail", "trail", "puff", "quib", "part"}),
            drawWorld());
  // The trail's sprites land at (point - camera) x world scale, unrotated.
  run("setTopLeft(5, 10) setWorldScale(2)");
  drawWorld();
  const std::vector<Drawing2D>& drawings = context().drawings();
  ASSERT_EQ(6u, drawings.size());
  EXPECT_TRUE(near(pivotOnScreen(drawings[1]), math::float2(10, 20)));
  EXPECT_TRUE(near(pivotOnScreen(drawings[2]), math::float2(50, 60)));
  EXPECT_TRUE(near(pivotOnScreen(drawings[3]), math::float2(90, 100)));
  EXPECT_EQ(0.0f, quadAngle(drawings[1]));
}

TEST_F(WorldPassTest, SpritePivotLandsWhereTheViewPutsIt) {
  // The pivot lands at ((20 x + pivot offset x - camera x) x world scale, ...), scaled by
  // the object's scale and mirrored when flipped.
  struct Case {
    const char* label;
    float x, y;
    float scaleX, scaleY;
    float pivotOffsetX, pivotOffsetY;
    float cameraX, cameraY;
    float worldScale;
    bool flipped;
  };
  const Case cases[] = {
      {"plain", 10, 5, 1, 1, 0, 0, 0, 0, 1, false},
      {"camera", 10, 5, 1, 1, 0, 0, 50, -20, 1, false},
      {"zoomed", 10, 5, 1, 1, 0, 0, 50, -20, 0.5f, false},
      {"object scale", 10, 5, 2, 3, 0, 0, 50, -20, 0.5f, false},
      {"pivot offset", 10, 5, 2, 3, 4, -6, 50, -20, 0.5f, false},
      {"flipped", 10, 5, 1, 1, 0, 0, 0, 0, 1, true},
      {"flipped, scaled and moved", 10, 5, 2, 0.5f, 4, -6, 50, -20, 1.5f, true},
  };
  for (const Case& c : cases) {
    fixture.destroy();
    fixture.construct();
    GameLua::RenderObjectData* object = makeObject("a", "block", 1, c.x, c.y);
    object->xScale = c.scaleX;
    object->yScale = c.scaleY;
    object->pivotOffsetX = c.pivotOffsetX;
    object->pivotOffsetY = c.pivotOffsetY;
    object->flipped = c.flipped;
    renderer().setTopLeft(c.cameraX, c.cameraY);
    game().setWorldScale(c.worldScale);
    ASSERT_EQ((std::vector<std::string>{"block"}), drawWorld()) << c.label;
    const Drawing2D& quad = context().drawings()[0];
    const math::float2 expected((20 * c.x + c.pivotOffsetX - c.cameraX) * c.worldScale,
                                (20 * c.y + c.pivotOffsetY - c.cameraY) * c.worldScale);
    EXPECT_TRUE(near(pivotOnScreen(quad), expected, 0.02f)) << c.label;
    const math::float2 c0 = toScreen(quad.positions[0]);
    const math::float2 c1 = toScreen(quad.positions[1]);
    const math::float2 c2 = toScreen(quad.positions[2]);
    const float width = 10 * c.scaleX * c.worldScale * (c.flipped ? -1 : 1);
    EXPECT_NEAR(width, c1.x - c0.x, 0.02f) << c.label;
    EXPECT_NEAR(6 * c.scaleY * c.worldScale, c2.y - c0.y, 0.02f) << c.label;
  }
}

TEST_F(WorldPassTest, UnitScaleDrawsAtTheSpritesOwnSize) {
  GameLua::RenderObjectData* object = makeObject("a", "block", 1, 10, 5);
  object->xScale = 2;
  object->yScale = 3;
  for (bool unitScale : {false, true}) {
    context().clearRecords();
    context().setRenderState2D(gr::RenderState2D());
    renderer().drawCompoOrNormalSprite(*object, unitScale);
    ASSERT_EQ(1u, context().drawings().size());
    const Drawing2D& quad = context().drawings()[0];
    EXPECT_NEAR(unitScale ? 10 : 20, toScreen(quad.positions[1]).x - toScreen(quad.positions[0]).x,
                0.02f);
    EXPECT_NEAR(unitScale ? 6 : 18, toScreen(quad.positions[2]).y - toScreen(quad.positions[0]).y,
                0.02f);
    EXPECT_TRUE(near(pivotOnScreen(quad), math::float2(200, 100), 0.02f)) << unitScale;
  }
}

TEST_F(WorldPassTest, RotationFollowsAngleSpriteRotationFlipAndFixedAngle) {
  struct Case {
    const char* label;
    float angle;
    float spriteRotation;
    bool flipped;
    bool fixed;
    float initialAngle;
    float drawnAngle;  // on the screen, measured along the quad's top edge
  };
  const Case cases[] = {
      {"angle", 0.5f, 0, false, false, 0, 0.5f},
      {"angle and sprite rotation", 0.5f, 0.25f, false, false, 0, 0.75f},
      // Flipped: the angle is negated, the sprite rotation dropped and x mirrored, so the
      // top edge runs from right to left.
      {"flipped", 0.5f, 0.25f, true, false, 0, PI + 0.5f},
      {"fixed angle", 0.5f, 0.25f, false, true, -0.3f, -0.3f},
      {"flipped and fixed", 0.5f, 0.25f, true, true, 0.3f, PI - 0.3f},
  };
  for (const Case& c : cases) {
    fixture.destroy();
    fixture.construct();
    GameLua::RenderObjectData* object = makeObject("a", "block", 1, 10, 10, c.angle);
    object->spriteRotation = c.spriteRotation;
    object->flipped = c.flipped;
    object->fixedSpriteAngle = c.fixed;
    object->initialAngle = c.initialAngle;
    ASSERT_EQ((std::vector<std::string>{"block"}), drawWorld()) << c.label;
    const Drawing2D& quad = context().drawings()[0];
    EXPECT_NEAR(0, std::remainder(quadAngle(quad) - c.drawnAngle, 2 * PI), 1e-4) << c.label;
    // Whatever the rotation, the pivot stays on the object's position.
    EXPECT_TRUE(near(pivotOnScreen(quad), math::float2(200, 200), 0.02f)) << c.label;
  }
}

TEST_F(WorldPassTest, CompositeObjectsDrawEntryByEntry) {
  GameLua::RenderObjectData* object = makeObject("a", "block", 1, 10, 10);
  run("setSprite('a', 'compo')");
  lang::Ptr<gr::Image> texture =
      context().createImage(4, 4, 1, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr);
  object->textureImage = texture;
  // A composite object with a texture is drawn as a plain composite.
  EXPECT_EQ((std::vector<std::string>{"part", "quib"}), drawWorld());
  EXPECT_TRUE(near(pivotOnScreen(context().drawings()[0]), math::float2(205, 200), 0.02f));
  EXPECT_TRUE(near(pivotOnScreen(context().drawings()[1]), math::float2(197, 202), 0.02f));
  object->textureImage = nullptr;
}

TEST_F(WorldPassTest, TexturedObjectsDrawAfterTheirBucketsSprites) {
  lang::Ptr<gr::Image> stone =
      context().createImage(32, 32, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr);
  fixture.resources().addSpriteSheet("stone", new game::SpriteSheet(stone));
  makeObject("front", "quib", 2, 10, 10);
  makeObject("textured", "block", 1, 10, 10);
  makeObject("plain", "part", 1, 10, 10);
  makeObject("zero", "block", 1, 10, 10)->xScale = 0;
  run("setTexture('textured', 'stone') setTexture('zero', 'stone')");
  // Only the texture shows for the textured object, not its sprite.
  EXPECT_EQ((std::vector<std::string>{"part", "quib"}), drawWorld());
  context().present();
  // Bucket 1's sprite batch, its masked batch (one quad of two triangles; the object of
  // x scale 0 adds none), then bucket 2's sprites.
  std::vector<std::string> order;
  int maskedVertices = 0;
  for (const DrawnPrimitive& primitive : context().primitives()) {
    order.push_back(primitive.batch ? "sprites" : "masked");
    if (!primitive.batch) {
      maskedVertices += int(primitive.positions.size());
    }
  }
  EXPECT_EQ((std::vector<std::string>{"sprites", "masked", "sprites"}), order);
  EXPECT_EQ(6, maskedVertices);
}

TEST_F(WorldPassTest, DecorationsFanOutFromTheObjectsAngle) {
  GameLua::RenderObjectData* object = makeObject("a", "block", 1, 10, 5, 0.5f);
  GameDecorationData* decorations = new GameDecorationData;
  decorations->spriteName = "deco";
  decorations->amount = 3;
  decorations->angleIncrement = 120;
  decorations->scale = 2;
  object->decorations = decorations;
  object->ownsDecorations = true;
  object->xScale = 1.5f;
  object->yScale = 1.5f;
  run("setTopLeft(20, 10) setWorldScale(0.5)");
  ASSERT_EQ((std::vector<std::string>{"block", "deco", "deco", "deco"}), drawWorld());
  const float angles[3] = {0.5f, 0.5f + 2 * PI / 3, 0.5f + 4 * PI / 3};
  for (int i = 0; i < 3; ++i) {
    const Drawing2D& quad = context().drawings()[1 + i];
    EXPECT_NEAR(0, std::remainder(quadAngle(quad) - angles[i], 2 * PI), 1e-4) << i;
    EXPECT_TRUE(
        near(pivotOnScreen(quad), math::float2((200 - 20) * 0.5f, (100 - 10) * 0.5f), 0.02f))
        << i;
    // Scaled by the decoration scale times the object's scale.
    const math::float2 c0 = toScreen(quad.positions[0]);
    const math::float2 c1 = toScreen(quad.positions[1]);
    EXPECT_NEAR(6 * 2 * 1.5f * 0.5f, std::hypot(c1.x - c0.x, c1.y - c0.y), 0.02f) << i;
  }
  // A compound object shows no decorations.
  object->isCompound = true;
  EXPECT_EQ(std::vector<std::string>{}, drawWorld());
}

TEST_F(WorldPassTest, CompoundPartsTurnWithTheBody) {
  GameLua::RenderObjectData* object = makeObject("a", "block", 1, 10, 5, 0);
  object->isCompound = true;
  object->partSprites.add(sheet->getSprite("part"));
  object->partCompoSprites.add(nullptr);
  object->partOffsets.add(b2Vec2(1, 0));
  object->partAngles.add(0.25f);
  object->partSprites.add(nullptr);
  object->partCompoSprites.add(compo);
  object->partOffsets.add(b2Vec2(0, -1));
  object->partAngles.add(0);
  // The body stands a quarter turn round: the part offsets turn with it.
  object->body->SetTransform(object->body->GetPosition(), PI / 2);
  object->angle = PI / 2;
  EXPECT_EQ((std::vector<std::string>{"part", "part", "quib"}), drawWorld());
  const std::vector<Drawing2D>& drawings = context().drawings();
  // Offset (1, 0) turned to (0, 1): world (200, 120).
  EXPECT_TRUE(near(pivotOnScreen(drawings[0]), math::float2(200, 120), 0.05f));
  EXPECT_NEAR(0, std::remainder(quadAngle(drawings[0]) - (PI / 2 + 0.25f), 2 * PI), 1e-4);
  // Offset (0, -1) turned to (1, 0): the composite's point at world (220, 100); its
  // entries at (5, 0) and (-3, 2) turn by the part's angle (a quarter turn) about it.
  EXPECT_TRUE(near(pivotOnScreen(drawings[1]), math::float2(220, 105), 0.05f));
  EXPECT_TRUE(near(pivotOnScreen(drawings[2]), math::float2(218, 97), 0.05f));
}

TEST_F(WorldPassTest, ZeroScalesSkipTheDrawInsteadOfSendingInfinities) {
  struct Case {
    const char* label;
    float xScale, yScale;
    bool compound;
    float decorationScale;
  };
  const Case cases[] = {
      {"x scale 0", 0, 1, false, 0},
      {"y scale 0", 1, 0, false, 0},
      {"compound", 0, 1, true, 0},
      {"decoration scale 0", 1, 1, false, 0},
  };
  for (const Case& c : cases) {
    fixture.destroy();
    fixture.construct();
    GameLua::RenderObjectData* object = makeObject("a", "block", 1, 10, 5);
    object->xScale = c.xScale;
    object->yScale = c.yScale;
    object->isCompound = c.compound;
    if (c.compound) {
      object->partSprites.add(sheet->getSprite("part"));
      object->partCompoSprites.add(nullptr);
      object->partOffsets.add(b2Vec2(0, 0));
      object->partAngles.add(0);
    }
    GameDecorationData* decorations = new GameDecorationData;
    decorations->spriteName = "deco";
    decorations->amount = 2;
    decorations->scale = c.decorationScale;
    object->decorations = decorations;
    object->ownsDecorations = true;
    const std::vector<std::string> drawn = drawWorld();
    for (const Drawing2D& drawing : context().drawings()) {
      for (const math::float3& p : drawing.positions) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.label;
      }
    }
    const bool spriteShown = c.xScale != 0 && c.yScale != 0 && !c.compound;
    EXPECT_EQ(spriteShown ? std::vector<std::string>{"block"} : std::vector<std::string>{}, drawn)
        << c.label;
  }
}

TEST_F(WorldPassTest, WindowResizerSitsInTheBottomRightCorner) {
  context().clearRecords();
  renderer().drawWindowResizer(false);
  ASSERT_EQ((std::vector<std::string>{"MAC_BTN_RESIZER"}), drawnSprites(context()));
  EXPECT_TRUE(near(pivotOnScreen(context().drawings()[0]), math::float2(800, 600)));
}

TEST_F(WorldPassTest, WindowResizerIsHiddenInFullScreen) {
  vxtest::FakeOS os;
  PlainApp app(&os);
  lua::LuaState state;
  lang::Ptr<GameLua> windowed = new GameLua(&app, &fixture.resources(), &state, &context());
  for (bool fullscreen : {false, true}) {
    os.fullscreen = fullscreen;
    context().clearRecords();
    windowed->drawWindowResizer();
    EXPECT_EQ(fullscreen ? std::vector<std::string>{} : std::vector<std::string>{"MAC_BTN_RESIZER"},
              drawnSprites(context()))
        << fullscreen;
  }
}

TEST_F(WorldPassTest, DrawCallsTheScriptThenTheResizer) {
  const Thrown missing = thrownBy([&] { game().draw(); });
  EXPECT_NE(std::string::npos, missing.message.find("Script function \"draw\" is not defined"))
      << missing.message;
  run("function draw() drawRect(1, 0, 0, 1, 0, 0, 4, 4, false) end");
  context().clearRecords();
  game().draw();
  EXPECT_EQ(std::vector<std::string>{"fillRect2D(ffff0000,0,0,4,4)"},
            context().callsStartingWith("fillRect2D"));
  EXPECT_EQ((std::vector<std::string>{"MAC_BTN_RESIZER"}), drawnSprites(context()));
}

TEST_F(WorldPassTest, InGameParticlesComeLastUnlessDisabled) {
  run("particleTable = {particles = {still = {sprites = {'puff'}, lifeTime = 100,"
      " minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1}}}");
  run("_G.particles.addParticles('still', 1, 100, 50, 0, 0, 0)");
  makeObject("a", "block", 169, 10, 10);
  EXPECT_EQ((std::vector<std::string>{"block", "puff"}), drawWorld());
  run("enableInGameParticlesNative(false)");
  EXPECT_EQ((std::vector<std::string>{"block"}), drawWorld());
}

TEST_F(WorldPassTest, OnScreenTestTakesTheScreenEnlargedByATenth) {
  // Physics scale 1: the position is in world units; camera (100, 50), world scale 2.
  run("setPhysicsSimulationScale(1)");
  renderer().setTopLeft(100, 50);
  game().setWorldScale(2);
  struct Case {
    float x, y, w, h;
    bool inside;
  };
  // Screen x = (x - 100) x 2; inside while sx - w > -880 and sx + w < 880 (W = 800), and
  // sy - h > -660 and sy + h < 660 (H = 600).
  const Case cases[] = {
      {100, 50, 10, 10, true},
      {-335, 50, 10, 10, false},  // sx = -870: sx - w = -880 is not above -880
      {-334.9f, 50, 10, 10, true},
      {-335.1f, 50, 10, 10, false},
      {535, 50, 10, 10, false},  // sx + w = 880
      {534, 50, 10, 10, true},
      {100, -275.1f, 10, 10, false},
      {100, -274, 10, 10, true},
      {100, 375, 10, 10, false},  // sy + h = 660
      {100, 374, 10, 10, true},
      // w or h 0 takes the screen's size: sx - 800 > -880 needs sx > -80.
      {60.1f, 50, 0, 5, true},
      {59.9f, 50, 5, 0, false},
  };
  // The game object's names of the test and the transforms answer as the renderer does.
  for (const Case& c : cases) {
    EXPECT_EQ(c.inside, renderer().isObjectInsideScreen(c.x, c.y, c.w, c.h))
        << c.x << ", " << c.y << ", " << c.w << ", " << c.h;
    EXPECT_EQ(c.inside, game().isObjectInsideScreen(c.x, c.y, c.w, c.h))
        << c.x << ", " << c.y << ", " << c.w << ", " << c.h;
  }
  EXPECT_TRUE(near(renderer().worldToScreenTransform(110, 40), math::float2(20, -20), 0));
  EXPECT_TRUE(near(game().worldToScreenTransform(110, 40), math::float2(20, -20), 0));
  run("setPhysicsSimulationScale(20)");
  EXPECT_TRUE(near(renderer().physicsToWorldTransform(1, -2), math::float2(20, -40), 0));
  EXPECT_TRUE(near(renderer().physicsToScreenTransform(6, 3), math::float2(40, 20), 0));
  EXPECT_TRUE(near(game().physicsToWorldTransform(1, -2), math::float2(20, -40), 0));
  EXPECT_TRUE(near(game().physicsToScreenTransform(6, 3), math::float2(40, 20), 0));
}

// The world pass, its parts and the render state's alpha under the game object's names.
TEST_F(WorldPassTest, TheGameObjectForwardsTheWorldPassOperations) {
  recordTrail();
  GameLua::RenderObjectData* block = makeObject("block", "block", 1, 10, 10);
  makeObject("quib", "quib", 2, 10, 10, 0, true);
  const std::vector<std::string> expected = {"block", "trail", "trail", "puff", "quib"};
  EXPECT_EQ(expected, drawWorld());
  context().clearRecords();
  game().drawGame();
  EXPECT_EQ(expected, drawnSprites(context()));

  context().clearRecords();
  game().drawTrajectories();
  EXPECT_EQ((std::vector<std::string>{"trail", "trail", "puff"}), drawnSprites(context()));
  context().clearRecords();
  game().drawCompoOrNormalSprite(*block, false);
  EXPECT_EQ((std::vector<std::string>{"block"}), drawnSprites(context()));
  // No predicted path yet, and a layer draws nothing.
  context().clearRecords();
  game().drawSimulationTrajectory();
  game().drawLayer(1);
  EXPECT_TRUE(drawnSprites(context()).empty());

  game().setAlpha(0.5f);
  EXPECT_EQ(0.5f, context().getRenderState2D().alpha);
}

}  // namespace vxtest
