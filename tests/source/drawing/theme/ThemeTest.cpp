/*
 * Tests the theme code of the game renderer against the recording context of the DrawingTest
 * fixture: the themes are declared as Lua tables, chosen with setTheme and filled with theme
 * sprites through script calls, and each test then reads the renderer's background and foreground
 * layer arrays, its themeSpriteDraws counter or the drawings the context recorded. Layer indices
 * count the background layers first and the foreground layers after them, so with 'layered' index
 * 2 is the first foreground layer. Each test builds a new fixture, so the theme tables are loaded
 * again every time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "DrawingSupport.h"
#include "support/Failures.h"
#include "surface/SurfaceFormat.h"

namespace {

using vxtest::DrawingTest;

// 2π as a float, used for the wrapped angles and to split a full turn into eight compass
// directions.
constexpr float kTwoPi = 6.28318530717959f;

// The themes the tests load, placed in the block table as the data files would.
const char* const kThemes =
    "themesSource = {\n"
    "  plain = {skyColor = {r = 300, g = 20.7, b = -4}, groundColor = {r = 10, g = 20, b = 30},"
    "           bgLayers = {}, fgLayers = {}},\n"
    "  layered = {skyColor = {}, groundColor = {},\n"
    "    bgLayers = {\n"
    "      {'sky', '', bgLayer = true},\n"
    "      {'hills', 'block', '2', 3, 0.5, velX = 2, posY = 'x', scaleSpeed = 4,"
    "       verticalRepetition = 1},\n"
    "      nil,\n"
    "      {'ignored', 'block'},\n"
    "    },\n"
    "    fgLayers = {{'front', 'other'}}},\n"
    "  broken = {skyColor = {}, groundColor = {}, bgLayers = {{'one', 'block'}, 'two'},"
    "            fgLayers = 'three'},\n"
    "}\n";

class ThemeTest : public DrawingTest {
 protected:
  // The script has to run before getTable can find themesSource; the table is then set as 'themes'
  // in the block table, where setTheme looks the theme names up.
  ThemeTest() {
    run(kThemes);
    blockTable().setTable("themes", game().getTable("themesSource"));
  }

  // Returns a reference into the renderer's array, so a test holding it sees later moves and edits
  // without fetching the layer again.
  const GameRenderer::ThemeLayerData& background(int i) { return renderer().backgroundLayers()[i]; }
  const GameRenderer::ThemeLayerData& foreground(int i) { return renderer().foregroundLayers()[i]; }
  int quads() { return int(drawnSprites(context()).size()); }
  // Sprites the theme passes asked for in one pass, drawn on screen or not.
  int drawsOf(const char* pass) {
    // The counter only grows, so the draws of one pass are its value after the pass minus its
    // value before.
    const int before = renderer().themeSpriteDraws();
    run(pass);
    return renderer().themeSpriteDraws() - before;
  }
};

TEST_F(ThemeTest, LayersTakeTheirDefaultsAndOnlyNumbersCount) {
  run("setTheme('layered')");
  // Only sky and hills become layers: with nil as the third entry, 'ignored' is not among them.
  ASSERT_EQ(2, renderer().backgroundLayers().size()) << "entries 1, 2 and 4: two layers";
  ASSERT_EQ(1, renderer().foregroundLayers().size());

  const GameRenderer::ThemeLayerData& sky = background(0);
  EXPECT_EQ(lang::String("sky"), sky.name);
  EXPECT_TRUE(sky.bgLayer);
  // An empty sprite name sets noSprite and leaves the sprite sizes at 0.
  EXPECT_TRUE(sky.noSprite);
  EXPECT_EQ(1, sky.parallax);
  EXPECT_EQ(1, sky.scale);
  EXPECT_EQ(0, sky.scrollSpeed);
  EXPECT_EQ(1, sky.scaleSpeed);
  EXPECT_EQ(0, sky.spriteWidth);

  const GameRenderer::ThemeLayerData& hills = background(1);
  // The positional entries after the name and sprite are parallax, scale and scroll speed; a value
  // of the wrong type keeps its default, as posY = 'x' below keeps 0.
  EXPECT_EQ(1, hills.parallax) << "the string \"2\" is not a number";
  EXPECT_EQ(3, hills.scale);
  EXPECT_EQ(0.5f, hills.scrollSpeed);
  EXPECT_EQ(2, hills.velX);
  EXPECT_EQ(0, hills.posY);
  EXPECT_EQ(4, hills.scaleSpeed);
  EXPECT_FALSE(hills.verticalRepetition) << "1 is not a boolean";
  EXPECT_FALSE(hills.noSprite);
  // The sizes and pivot come from the fixture's 'block' sprite: 10 x 6 with its pivot at (3, 2).
  EXPECT_EQ(10, hills.spriteWidth);
  EXPECT_EQ(6, hills.spriteHeight);
  EXPECT_EQ(3, hills.spritePivotX);
  EXPECT_EQ(2, hills.spritePivotY);
}

// Loading, moving and drawing the theme under the game object's names, on the
// game object's names of the layer records.
TEST_F(ThemeTest, TheGameObjectForwardsTheThemeOperations) {
  game().setTheme("layered");
  const lang::Array<GameLua::ThemeLayerData>& layers = renderer().backgroundLayers();
  ASSERT_EQ(2, layers.size());
  // Layer index 1 is 'hills', and the 11th argument is the sprite's x velocity: x 1 plus 4 x 0.5
  // gives the 3 checked below.
  run("createThemeSprite('a', 'quib', 1, 2, 1, 1, 0, 1, 0, false, 4, 0)");
  const GameLua::ThemeSpriteData& sprite = layers[1].sprites[0];
  game().moveLayerSprites(0.5f);
  EXPECT_EQ(1, layers[1].posX) << "velX 2 for half a second";
  EXPECT_EQ(3, sprite.x) << "velX 4 for half a second";
  // Each of the three passes, called through a member pointer on the game object, has to raise the
  // renderer's draw counter.
  for (void (GameLua::*pass)() :
       {&GameLua::drawBackground, &GameLua::drawForeground, &GameLua::drawForegroundNative}) {
    const int before = renderer().themeSpriteDraws();
    (game().*pass)();
    EXPECT_GT(renderer().themeSpriteDraws(), before);
  }
}

TEST_F(ThemeTest, ABrokenThemeKeepsTheLayersReadBeforeTheError) {
  run("setTheme('layered')");
  // 'broken' fails at its second background entry, after 'one' has replaced the layers of
  // 'layered'; its foreground list is a string and is never read.
  EXPECT_EQ("LuaException", vxtest::thrownBy([&] { fixture.run("setTheme('broken')"); }).kind);
  EXPECT_EQ(1, renderer().backgroundLayers().size()) << "entry 2 is no table: the list ends";
  EXPECT_EQ(0, renderer().foregroundLayers().size());
  // An unknown theme name throws as well.
  EXPECT_EQ("LuaException", vxtest::thrownBy([&] { fixture.run("setTheme('none')"); }).kind);
}

TEST_F(ThemeTest, LayerIndicesNameBackgroundThenForegroundLayers) {
  run("setTheme('layered')");
  // Index 2 is past the two background layers, so 'a' goes into foreground(0); 1.9 truncates to 1
  // and 0 is the first background layer.
  run("createThemeSprite('a', 'quib', 1, 2, 1, 1, 0, 2, 0, false, 0, 0)");
  run("createThemeSprite('b', 'quib', 1, 2, 1, 1, 0, 1.9, 0, false, 0, 0)");
  run("createThemeSprite('c', 'quib', 1, 2, 1, 1, 0, 0, 0, true, 0, 0)");
  EXPECT_EQ(1, foreground(0).sprites.size());
  EXPECT_EQ(1, background(1).sprites.size());
  EXPECT_EQ(1, background(0).sprites.size());
  EXPECT_EQ(lang::String("a"), foreground(0).sprites[0].id);
  EXPECT_NE(nullptr, foreground(0).sprites[0].spriteRef);

  // With three layers, 3 is one too many, -1 is negative and 0/0 is NaN, so each of them throws.
  for (const char* layer : {"3", "-1", "0/0"}) {
    SCOPED_TRACE(layer);
    const vxtest::Thrown thrown = vxtest::thrownBy(
        [&] { fixture.run(std::string("removeThemeSprite('a', ") + layer + ")"); });
    EXPECT_EQ("LuaException", thrown.kind);
  }
  // -0.5 truncates to 0: the first background layer.
  run("removeThemeSprite('c', -0.5)");
  EXPECT_EQ(0, background(0).sprites.size());
}

TEST_F(ThemeTest, SpritesWithOneIdAreChangedFirstFirst) {
  run("setTheme('layered')");
  // Both sprites share the id 'twin' and sit in layer 0 in the order they were created.
  run("createThemeSprite('twin', 'quib', 1, 0, 1, 1, 0, 0, 0, false, 0, 0)");
  run("createThemeSprite('twin', 'quib', 2, 0, 1, 1, 0, 0, 0, false, 0, 0)");
  // Only the first match changes: its x becomes 5 while startX keeps 1, and the second keeps x 2.
  run("modifyThemeSprite('twin', 5, 6, 2, 3, 0.5, 0)");
  EXPECT_EQ(5, background(0).sprites[0].x);
  EXPECT_EQ(1, background(0).sprites[0].startX) << "the start stays";
  EXPECT_EQ(2, background(0).sprites[1].x);
  run("setThemeSprite('twin', 'other', 0)");
  EXPECT_EQ(lang::String("other"), background(0).sprites[0].spriteName);
  run("removeThemeSprite('twin', 0)");
  ASSERT_EQ(1, background(0).sprites.size());
  EXPECT_EQ(2, background(0).sprites[0].x);
  // An id no sprite has is neither removed nor modified, and no error is raised.
  run("removeThemeSprite('nobody', 0); modifyThemeSprite('nobody', 0, 0, 0, 0, 0, 0)");
  EXPECT_EQ(1, background(0).sprites.size());
}

TEST_F(ThemeTest, RotationKeepsAnglesWithinOneTurn) {
  run("setTheme('layered')");
  // Angles 7 and -1 wrap into [0, 2π): 7 - 2π and 2π - 1, in a background and a foreground layer.
  run("createThemeSprite('a', 'quib', 0, 0, 1, 1, 7, 0, 0, false, 0, 0)");
  run("createThemeSprite('b', 'quib', 0, 0, 1, 1, -1, 2, 0, false, 0, 0)");
  run("rotateThemeSprites(1)");
  EXPECT_NEAR(7 - kTwoPi, background(0).sprites[0].angle, 1e-5f);
  EXPECT_NEAR(kTwoPi - 1, foreground(0).sprites[0].angle, 1e-5f);
}

TEST_F(ThemeTest, AShrinkingSpriteStopsBeforeItsScaleReachesZero) {
  run("setTheme('layered')");
  // The ninth argument, -1, is the scale speed: after 0.3 s x goes from 0.5 to 0.2 and y from 0.8
  // to 0.5; a second step would take x to -0.1, so neither scale changes.
  run("createThemeSprite('s', 'quib', 0, 0, 0.5, 0.8, 0, 0, -1, false, 0, 0)");
  renderer().moveLayerSprites(0.3f);
  EXPECT_NEAR(0.2f, background(0).sprites[0].xScale, 1e-6f);
  EXPECT_NEAR(0.5f, background(0).sprites[0].yScale, 1e-6f);
  renderer().moveLayerSprites(0.3f);
  EXPECT_NEAR(0.2f, background(0).sprites[0].xScale, 1e-6f);
  EXPECT_NEAR(0.5f, background(0).sprites[0].yScale, 1e-6f) << "y stops with x";
}

TEST_F(ThemeTest, ForegroundSpritesJumpBackByTwoAndAHalfScreens) {
  run("setTheme('layered')");
  // The screen is 800 x 600 and the physics simulation scale 1: four screens are 3200.
  // Each sprite starts at (0, 0) and is moved to where it drifted (its start stays).
  run("createThemeSprite('edge', 'quib', 0, 0, 1, 1, 0, 2, 0, false, 10, 0)");
  run("createThemeSprite('past', 'quib', 0, 0, 1, 1, 0, 2, 0, false, 10, 0)");
  run("createThemeSprite('left', 'quib', 0, 0, 1, 1, 0, 2, 0, false, -10, -5)");
  // Each moves 0.1 s at its velocity: 'edge' ends at 3200, 'past' at 3200.5 and 'left' at (-3201,
  // -601.5).
  run("modifyThemeSprite('edge', 3199, 0, 1, 1, 0, 2)");
  run("modifyThemeSprite('past', 3199.5, 0, 1, 1, 0, 2)");
  run("modifyThemeSprite('left', -3200, -601, 1, 1, 0, 2)");
  renderer().moveLayerSprites(0.1f);
  EXPECT_EQ(3200, foreground(0).sprites[0].x) << "exactly four screens is not past the edge";
  // Past the right edge the sprite jumps to its start minus 2.5 screens: 0 - 2000; past the left
  // edge to its start plus 2000.
  EXPECT_EQ(-2000, foreground(0).sprites[1].x);
  EXPECT_EQ(2000, foreground(0).sprites[2].x);
  EXPECT_EQ(600, foreground(0).sprites[2].y) << "a screen height above or below its start";
}

TEST_F(ThemeTest, BackgroundSpritesWrapAroundAndTheWrapAlwaysEnds) {
  run("setTheme('layered')");
  // Started at 0 and at 3300, both drifted far off to the right (the screen is 800 wide,
  // its on-screen band 1.1 screens, the sprite 8 wide).
  run("createThemeSprite('a', 'quib', 0, 0, 1, 1, 0, 0, 0, false, 10, 0)");
  run("createThemeSprite('b', 'quib', 3300, 0, 1, 1, 0, 0, 0, false, 10, 0)");
  run("modifyThemeSprite('a', 10000, 0, 1, 1, 0, 0)");
  run("modifyThemeSprite('b', 10000, 0, 1, 1, 0, 0)");
  // After 0.1 s both sprites are at 10001; a jump takes each to four screens left of its start.
  renderer().moveLayerSprites(0.1f);
  // a jumps four screens left of its start, off screen: it stays there.
  EXPECT_EQ(-3200, background(0).sprites[0].x);
  // b lands on screen at 100 and moves on by a screen width until it is off.
  EXPECT_EQ(900, background(0).sprites[1].x);

  // Zoomed so far out that every position is on screen: the wrap stops after its bound.
  run("setWorldScale(0.00001); modifyThemeSprite('a', 10000, 0, 1, 1, 0, 0)");
  // The same move at this scale would never take the sprite off screen; the test only needs x to
  // stay finite.
  renderer().moveLayerSprites(0.1f);
  EXPECT_TRUE(std::isfinite(background(0).sprites[0].x));
}

TEST_F(ThemeTest, TheBackgroundPassSetsTheSkyColourEvenWithoutLayers) {
  run("setTheme('plain'); setTopLeft(30, 40)");
  run("drawBackgroundNative()");
  // The sky colour's channels are clamped and truncated: r 300 becomes 0xFF, g 20.7 becomes 0x14
  // and b -4 becomes 0.
  EXPECT_EQ(0xFF1400, renderer().getBGColor());
  // The camera at (30, 40) sets the 2D translation to (-30, -40).
  EXPECT_EQ(math::float2(-30, -40), context().getRenderState2D().translation);
  EXPECT_FALSE(renderer().getStartingCameraValue()) << "no layer: nothing captured";
  EXPECT_EQ(0, quads());
}

TEST_F(ThemeTest, AnEmptyBackgroundSpriteTilesAsIfItWere1024Wide) {
  // The sky layer of 'layered' is drawn full screen; this one is a strip.
  run("themesSource.strip = {skyColor = {}, groundColor = {},"
      " bgLayers = {{'sky', ''}}, fgLayers = {}}; setTheme('strip')");
  run("createThemeSprite('q', 'quib', 0, 0, 1, 1, 0, 0, 0, false, 0, 0)");
  // Columns from -1024 - 6 x 800 up to 6 x 800 + 800, a step of 1024: 12 of them, each
  // drawing the theme sprite and no layer sprite. Only the one at 320 is on screen, a fifth
  // of the screen down.
  EXPECT_EQ(12, drawsOf("drawBackgroundNative()"));
  ASSERT_EQ(std::vector<std::string>(1, "quib"), drawnSprites(context()));
  EXPECT_TRUE(vxtest::near(vxtest::pivotOnScreen(context().drawings()[0]), math::float2(320, 120)));
  // With a layer present, the background pass captures the starting camera.
  EXPECT_TRUE(renderer().getStartingCameraValue());
}

// Below 800 pixels of width a background strip shrinks by width / 800 and its theme
// sprites by width / 1024; from 800 on both keep the layer's scale.
TEST_F(ThemeTest, ANarrowWindowShrinksBackgroundStripsAndTheirThemeSprites) {
  run("themesSource.strip = {skyColor = {}, groundColor = {},"
      " bgLayers = {{'hills', 'block', 1, 2}}, fgLayers = {}}; setTheme('strip')");
  run("createThemeSprite('q', 'quib', 0, 0, 1, 1, 0, 0, 0, false, 0, 0)");
  struct Case {
    int width;
    float layerFactor;
    float spriteFactor;
  } cases[] = {
      {640, 640 / 800.0f, 640 / 1024.0f},
      {799, 799 / 800.0f, 799 / 1024.0f},
      {800, 1, 1},
      {1024, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // Each width gets a fresh window size and an empty record, so only this pass's quads are
    // measured.
    context().reset(c.width, 600);
    context().clearRecords();
    run("drawBackgroundNative()");
    // On-screen widths of the first quad of each sprite: layer scale 2 times the factor.
    float widths[2] = {-1, -1};
    for (const vxtest::Drawing2D& quad : context().drawings()) {
      const std::string sprite = vxtest::spriteOf(quad);
      if (sprite != "block" && sprite != "quib") {
        continue;
      }
      // widths[0] is the 'block' strip and widths[1] the 'quib' sprite; only the first quad of
      // each counts.
      float& width = widths[sprite == "quib" ? 1 : 0];
      if (width < 0) {
        // The positions are in clip space, where 2 units span the window: at 640 wide a block quad
        // of 10 x 2 x 0.8 comes to 16 pixels.
        width = (quad.positions[1].x - quad.positions[0].x) * float(c.width) / 2;
      }
    }
    EXPECT_NEAR(10 * 2 * c.layerFactor, widths[0], 1e-3f) << "block";
    EXPECT_NEAR(8 * 2 * c.spriteFactor, widths[1], 1e-3f) << "quib";
  }
}

TEST_F(ThemeTest, AForegroundLayerWithoutItsSpriteSweepsIts512Steps) {
  run("themesSource.front = {skyColor = {}, groundColor = {}, bgLayers = {},"
      " fgLayers = {{'front', 'missing'}}}; setTheme('front')");
  run("createThemeSprite('q', 'quib', 0, 0, 1, 1, 0, 0, 0, false, 0, 0)");
  // x = -512, 0, 512, 1024 (below 800 + 512).
  EXPECT_EQ(4, drawsOf("drawForeground()"));
}

TEST_F(ThemeTest, ScrollOffsetsWrapAtTheLayersWidth) {
  // W x S / P = 10 x 10 / 1 = 100.
  run("themesSource.scroll = {skyColor = {}, groundColor = {}, bgLayers = {},"
      " fgLayers = {{'f', 'block', 1, 10, 3}}}; setTheme('scroll')");
  float seen[35];
  for (float& offset : seen) {
    run("drawForeground()");
    offset = foreground(0).scrollOffset;
  }
  EXPECT_FLOAT_EQ(3, seen[0]);
  // After 33 passes the offset is 99; the 34th gives 102 - 100 = 2.
  EXPECT_FLOAT_EQ(99, seen[32]);
  EXPECT_FLOAT_EQ(2, seen[33]);
  for (float offset : seen) {
    EXPECT_GE(offset, 0);
    EXPECT_LT(offset, 100);
  }
}

TEST_F(ThemeTest, ZeroScalesAndParallaxSkipTheLayer) {
  // The first layer has parallax 0 and the second scale 0; the three passes must then write only
  // finite corners.
  for (const char* layer : {"{'z', 'block', 0}", "{'z', 'block', 1, 0}"}) {
    SCOPED_TRACE(layer);
    context().clearRecords();
    run(std::string("themesSource.zero = {skyColor = {}, groundColor = {}, bgLayers = {") + layer +
        "}, fgLayers = {" + layer + "}}; setTheme('zero')");
    run("drawBackgroundNative(); drawForeground(); drawForegroundNative()");
    for (const vxtest::Drawing2D& drawing : context().drawings()) {
      for (const math::float3& corner : drawing.positions) {
        EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y));
      }
    }
  }
}

TEST_F(ThemeTest, TilingIsBounded) {
  // A layer scale of 1/1000 puts the right end of the strip 800,000 units away.
  run("themesSource.tiny = {skyColor = {}, groundColor = {}, bgLayers = {{'t', 'block', 1, 0.001}},"
      " fgLayers = {{'t', 'block', 1, 0.001}}}; setTheme('tiny')");
  // The strip would need far more tiles than this; each of the three passes stops at 4096 draws.
  EXPECT_EQ(4096, drawsOf("drawBackgroundNative()"));
  EXPECT_EQ(4096, drawsOf("drawForeground()"));
  EXPECT_EQ(4096, drawsOf("drawForegroundNative()"));
}

TEST_F(ThemeTest, TheGroundBandStartsBelowTheFirstForegroundLayer) {
  struct Case {
    const char* theme;
    float top;
  } cases[] = {
      // No foreground layer: from trunc(-camY x ws) = trunc(50 x 2).
      {"plain", 100},
      // block: height 6, pivot y 2, layer scale 2: g = 8; trunc((8 + 50) x 2).
      {"ground", 116},
  };
  // This theme's red ground band starts below its one foreground layer; 'plain' has none.
  run("themesSource.ground = {skyColor = {}, groundColor = {r = 255},"
      " bgLayers = {}, fgLayers = {{'g', 'block', 1, 2}}}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    context().clearRecords();
    // The camera at y -50 and world scale 2 give the 50 x 2 of the expected tops.
    run(std::string("setTheme('") + c.theme + "'); setTopLeft(0, -50); setWorldScale(2)");
    run("drawForegroundNative()");
    ASSERT_FALSE(context().drawings().empty());
    // The band is the first drawing of the native foreground pass; its first corner gives its top
    // on screen.
    const vxtest::Drawing2D& band = context().drawings()[0];
    EXPECT_NEAR(c.top, vxtest::toScreen(band.positions[0]).y, 0.01f);
  }
}

TEST_F(ThemeTest, GravityRingsDrawEightCompassCopies) {
  run("sensor = {sensorType = 'gravitation', addVisualTimer = 0, active = false,"
      " definition = 'PLANET', radius = 10, gravityVisuals = {{x = 10, y = 0, scale = 1,"
      " sprite = 'quib'}}}");
  // The sensor's definition is looked up here: PLANET is a circle, so a ring is drawn.
  run("blockTable_blocks = {PLANET = {type = 'circle'}, FIELD = {type = 'box'},"
      " ODD = {type = 'ring'}}");
  blockTable().setTable("blocks", game().getTable("blockTable_blocks"));
  run("renderGravityVisualsNative(sensor, 400, 300, 1)");
  const std::vector<std::string> names = drawnSprites(context());
  // The one visual is drawn eight times, though the sensor is not active.
  ASSERT_EQ(std::vector<std::string>(8, "quib"), names) << "an inactive field is drawn";

  // Every copy's pivot sits at the same distance from the centre, in its own direction.
  const math::float2 centre(400, 300);
  float firstDistance = -1;
  std::vector<int> directions;
  for (const vxtest::Drawing2D& quad : context().drawings()) {
    const math::float2 offset = vxtest::pivotOnScreen(quad) - centre;
    const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    if (firstDistance < 0) {
      firstDistance = distance;
    }
    EXPECT_NEAR(firstDistance, distance, 0.05f);
    // Each angle is rounded to eighths of a turn and masked to 0 .. 7, so -π/4 gives -1 and then
    // 7.
    directions.push_back(int(std::lround(std::atan2(offset.y, offset.x) / (kTwoPi / 8))) & 7);
  }
  std::sort(directions.begin(), directions.end());
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}), directions);
  // A distance above 1 keeps the copies from all sitting on the centre.
  EXPECT_GT(firstDistance, 1);
}

TEST_F(ThemeTest, GravityBoxesPlaceSlicesAcrossTheField) {
  // The slice sprite whose height spans the field's width.
  lang::Ptr<game::SpriteSheet> slices = new game::SpriteSheet(
      context().createImage(64, 64, 1, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr));
  // The slice is 8 x 40 with its pivot in the middle, 4 x 20.
  slices->createSprite("THEME_1_GRAVITY_SLICE_BOX_FADED", 0, 0, 8, 40, 4, 20);
  fixture.resources().addSpriteSheet("slices", slices);
  run("blockTable_blocks = {FIELD = {type = 'box'}, ODD = {type = 'ring'}}");
  blockTable().setTable("blocks", game().getTable("blockTable_blocks"));
  run("field = {sensorType = 'gravitation', addVisualTimer = 0, active = true,"
      " definition = 'FIELD', width = 2, height = 4, angle = 0,"
      " gravityVisuals = {{pos = 0, sprite = 'THEME_1_GRAVITY_SLICE_BOX_FADED'},"
      " {pos = 1, sprite = 'THEME_1_GRAVITY_SLICE_BOX_FADED'}}}");
  run("renderGravityVisualsNative(field, 400, 300, 1)");
  ASSERT_EQ(2u, context().drawings().size());
  // The slice's pivot is its centre.
  const math::float2 first = vxtest::pointInQuad(context().drawings()[0], 0.5f, 0.5f);
  const math::float2 second = vxtest::pointInQuad(context().drawings()[1], 0.5f, 0.5f);
  EXPECT_GT(first.y, 300) << "pos 0 lies below the centre";
  EXPECT_LT(second.y, 300) << "pos 1 above it";
  // Positions 0 and 1 lie at equal distances below and above the centre, and the slice stands a
  // quarter turn from upright.
  EXPECT_NEAR(first.y - 300, 300 - second.y, 0.05f);
  EXPECT_NEAR(std::fabs(vxtest::quadAngle(context().drawings()[0])), kTwoPi / 4, 0.01f);

  struct Case {
    const char* change;
  } nothing[] = {{"field.definition = 'ODD'"},
                 {"field.active = 1"},
                 {"field.addVisualTimer = 'x'"},
                 {"field.sensorType = 3"}};
  // Each change gives the field a value of another kind: a ring definition, a number for active, a
  // string for the timer, a number for the sensor type; none of them draws anything.
  for (const Case& c : nothing) {
    SCOPED_TRACE(c.change);
    context().clearRecords();
    run(std::string("local saved = field.definition; ") + c.change +
        "; renderGravityVisualsNative(field, 400, 300, 1)");
    EXPECT_EQ(0u, context().drawings().size());
    // The field is rebuilt after each case, so the next change starts from a box field.
    run("field = {sensorType = 'gravitation', addVisualTimer = 0, active = true,"
        " definition = 'FIELD', width = 2, height = 4, angle = 0,"
        " gravityVisuals = {{pos = 0, sprite = 'quib'}, {pos = 1, sprite = 'quib'}}}");
  }
}

}  // namespace
