// The scripts' primitives, render state and view settings, recorded by the test context.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DrawingSupport.h"
#include "drawing/ColorPacking.h"
#include "drawing/Particles.h"
#include "support/Failures.h"

namespace vxtest {

namespace {

const float PI = 3.14159265358979f;

class ViewTest : public DrawingTest {};

// Formats up to three doubles into a 128-byte buffer; callers pass 0 for the values a pattern does
// not use.
std::string format(const char* pattern, double a, double b, double c) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

}  // namespace

TEST(ColorPacking, KeepsEveryComponentInItsByte) {
  struct Case {
    float r, g, b, a;
    uint32_t packed;
  };
  // Alpha goes in the top byte, with red, green and blue below it. Each component is truncated,
  // then clamped to 0 to 255, so 256 and 1e30 stay at 0xFF without spilling into a neighbour. NaN
  // packs as 0: in the last case 0x03000102 has an empty red byte.
  const Case cases[] = {
      {0, 0, 0, 0, 0x00000000u},
      {255, 255, 255, 255, 0xFFFFFFFFu},
      {18.9f, 52.2f, 86.99f, 120.5f, 0x78123456u},  // truncated toward zero
      {256, 0, 0, 0, 0x00FF0000u},                  // red does not carry into alpha
      {0, 256, 0, 0, 0x0000FF00u},
      {0, 0, 256, 0, 0x000000FFu},
      {0, 0, 0, 256, 0xFF000000u},
      {-1, -0.5f, -1e9f, -255, 0x00000000u},  // negatives are not undefined behaviour
      {1e30f, 0, 0, 0, 0x00FF0000u},
      {NAN, 1, 2, 3, 0x03000102u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.packed, packColor(c.r, c.g, c.b, c.a))
        << c.r << " " << c.g << " " << c.b << " " << c.a;
  }
  // In range, exactly the plain truncate-and-shift.
  for (int v = 0; v <= 255; v += 17) {
    // Adding 0.75 tests truncation rather than rounding: v = 17 gives 17.75, which must pack as
    // 0x11111111.
    const float f = float(v) + 0.75f;
    EXPECT_EQ(uint32_t(v) << 24 | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v),
              packColor(f, f, f, f));
  }
  // packUnitColor scales 0 to 1 components by 255, truncates and clamps: 0.5 gives 127.5, then
  // 0x7F; -2 gives 0; 1.5 and 4 give 0xFF.
  EXPECT_EQ(0xFFFF0000u, packUnitColor(1, 0, 0, 1));
  EXPECT_EQ(0x7F7F7F7Fu, packUnitColor(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(0xFF00FF00u, packUnitColor(-2, 1.5f, 0, 4));
}

TEST_F(ViewTest, BackgroundColourClampsEachComponent) {
  // -1 means no background colour has been set yet.
  EXPECT_EQ(-1, renderer().getBGColor());
  struct Case {
    const char* args;
    int colour;
  };
  // The result is 0xRRGGBB, with each component truncated, then clamped: 12.9 gives 0x0C, -0.1
  // gives 0, and 128.5 gives 0x80.
  const Case cases[] = {
      {"300, -4, 12.9", 0xFF000C}, {"255, 0, 0", 0xFF0000},        {"256, 255.9, -0.1", 0xFFFF00},
      {"0, 0, 0", 0x000000},       {"-1e9, 1e9, 128.5", 0x00FF80},
  };
  for (const Case& c : cases) {
    run(std::string("setBGColor(") + c.args + ")");
    EXPECT_EQ(c.colour, renderer().getBGColor()) << c.args;
  }
}

TEST_F(ViewTest, PrimitivesTruncateAndPackTheirColours) {
  struct Case {
    const char* code;
    std::vector<std::string> calls;
  };
  // drawRect takes r, g, b, a, x1, y1, x2, y2. Width and height are truncated from the float
  // differences, so 30.2 - 10.9 = 19.3 gives 19, not 30 - 10 = 20. drawLine2D takes its colour
  // last and truncates its width: 2.7 gives 2.
  const Case cases[] = {
      // 0..1 components, alpha 1 is opaque.
      {"drawRect(1, 0, 0, 1, 10, 20, 30, 40, true)", {"fillRect2D(ffff0000,10,20,20,20)"}},
      // Width -5: the context is asked for exactly that.
      {"drawRect(0, 0, 1, 0.5, 10, 20, 5, 30, true)", {"fillRect2D(7f0000ff,10,20,-5,10)"}},
      {"drawRect(0, 0, 0, 1, 10.9, 20.9, 30.2, 40.7, true)", {"fillRect2D(ff000000,10,20,19,19)"}},
      // 0..255 components: alpha 1 is nearly transparent.
      {"drawLine2D(0, 0, 10, 10, 1, 255, 0, 0, 1)", {"drawLine2D(01ff0000,0,0,10,10,1)"}},
      {"drawLine2D(1.9, 2.9, 10.5, 10.5, 2.7, 256, -3, 12.5, 255)",
       {"drawLine2D(ffff000c,1,2,10,10,2)"}},
      {"drawRectLines(10, 20, 30, 40, 2, 0, 255, 0, 255)",
       {"drawLine2D(ff00ff00,10,20,30,20,2)", "drawLine2D(ff00ff00,10,20,10,40,2)",
        "drawLine2D(ff00ff00,10,40,30,40,2)", "drawLine2D(ff00ff00,30,20,30,40,2)"}},
      // Coordinates far outside the int range saturate.
      {"drawRect(1, 1, 1, 1, -1e20, 0, 1e20, 5, true)",
       {"fillRect2D(ffffffff,-2147483648,0,2147483647,5)"}},
  };
  for (const Case& c : cases) {
    context().clearRecords();
    run(c.code);
    // Fill calls are gathered before line calls, so each expected list puts its fillRect2D entries
    // first.
    std::vector<std::string> calls = context().callsStartingWith("fillRect2D");
    for (const std::string& line : context().callsStartingWith("drawLine2D")) {
      calls.push_back(line);
    }
    EXPECT_EQ(c.calls, calls) << c.code;
  }
}

TEST_F(ViewTest, DrawRectResetsTheRenderStateUnlessKept) {
  struct Case {
    bool keep;
    math::float2 topLeft;
    math::float2 bottomRight;
  };
  // After setRenderState(100, 50, 2, 2): kept, (10, 20)-(30, 40) lands at
  // ((10 + 100) x 2, (20 + 50) x 2)-((30 + 100) x 2, (40 + 50) x 2).
  const Case cases[] = {
      {false, math::float2(10, 20), math::float2(30, 40)},
      {true, math::float2(220, 140), math::float2(260, 180)},
  };
  for (const Case& c : cases) {
    context().clearRecords();
    run("setRenderState(100, 50, 2, 2)");
    // The last argument decides whether the state set just before applies to this rectangle. When
    // it is false, the rectangle lands at its plain coordinates and the state is reset afterwards
    // to translation 0 and scale 1.
    run(std::string("drawRect(1, 1, 1, 1, 10, 20, 30, 40, ") + (c.keep ? "true" : "false") + ")");
    ASSERT_EQ(1u, context().drawings().size());
    const Drawing2D& rect = context().drawings()[0];
    EXPECT_TRUE(near(toScreen(rect.positions[0]), c.topLeft)) << c.keep;
    EXPECT_TRUE(near(toScreen(rect.positions[3]), c.bottomRight)) << c.keep;
    const gr::RenderState2D& state = context().getRenderState2D();
    EXPECT_EQ(c.keep ? 100.0f : 0.0f, state.translation.x);
    EXPECT_EQ(c.keep ? 2.0f : 1.0f, state.scale.x);
  }
}

TEST_F(ViewTest, SetRenderStateTakesTwoToSevenNumbers) {
  struct Case {
    int count;
    math::float2 translation;
    math::float2 scale;
    float angle;
    math::float2 pivot;
  };
  // Values are taken by whole groups: translation needs 2 numbers, scale 4, angle 5 and pivot 7. A
  // count ending part-way through a group (1, 3 or 6) leaves that group at its default.
  const Case cases[] = {
      {0, {0, 0}, {1, 1}, 0, {0, 0}}, {1, {0, 0}, {1, 1}, 0, {0, 0}},
      {2, {1, 2}, {1, 1}, 0, {0, 0}}, {3, {1, 2}, {1, 1}, 0, {0, 0}},
      {4, {1, 2}, {3, 4}, 0, {0, 0}}, {5, {1, 2}, {3, 4}, 5, {0, 0}},
      {6, {1, 2}, {3, 4}, 5, {0, 0}}, {7, {1, 2}, {3, 4}, 5, {6, 7}},
  };
  for (const Case& c : cases) {
    // Resetting before each case keeps values from the previous case from satisfying the
    // expectations.
    context().setRenderState2D(gr::RenderState2D());
    std::string code = "setRenderState(";
    for (int i = 1; i <= c.count; ++i) {
      code += std::to_string(i) + (i < c.count ? ", " : "");
    }
    run(code + ")");
    const gr::RenderState2D& state = context().getRenderState2D();
    EXPECT_TRUE(near(state.translation, c.translation, 0)) << code;
    EXPECT_TRUE(near(state.scale, c.scale, 0)) << code;
    EXPECT_EQ(c.angle, state.angle) << code;
    // rotation holds cos, sin, -sin, cos of the angle in that order; angle 5 gives about 0.284,
    // -0.959, 0.959 and 0.284.
    EXPECT_FLOAT_EQ(std::cos(c.angle), state.rotation[0]) << code;
    EXPECT_FLOAT_EQ(std::sin(c.angle), state.rotation[1]) << code;
    EXPECT_FLOAT_EQ(-std::sin(c.angle), state.rotation[2]) << code;
    EXPECT_FLOAT_EQ(std::cos(c.angle), state.rotation[3]) << code;
    EXPECT_TRUE(near(state.pivot, c.pivot, 0)) << code;
  }
}

TEST_F(ViewTest, SetAlphaChangesOnlyTheAlpha) {
  // The renderer's alpha goes straight into the context state, and a later drawing records it too.
  renderer().setAlpha(0.25f);
  EXPECT_EQ(0.25f, context().getRenderState2D().alpha);
  context().clearRecords();
  run("drawRect(1, 1, 1, 1, 0, 0, 5, 5, true)");
  ASSERT_EQ(1u, context().drawings().size());
  EXPECT_EQ(0.25f, context().drawings()[0].alpha);
}

TEST_F(ViewTest, SpriteRotationIsKeptInZeroToTwoPi) {
  struct Case {
    float angle;
    float stored;
  };
  // Angles wrap by multiples of 2π into [0, 2π): -7 + 4π ≈ 5.566, and 7 - 2π ≈ 0.717.
  const Case cases[] = {
      {-PI / 2, 3 * PI / 2}, {7, 7 - 2 * PI}, {0, 0}, {1, 1}, {-7, 4 * PI - 7},
  };
  makeObject("a", "block", 1);
  for (const Case& c : cases) {
    run(format("setSpriteRotation('a', %.9g)", c.angle, 0, 0));
    EXPECT_NEAR(c.stored, game().findObject("a")->spriteRotation, 1e-5) << c.angle;
    // The wrapped value is also readable by scripts as spriteAngle on the object's table.
    run("x = objects.world.a.spriteAngle");
    EXPECT_NEAR(c.stored, game().getNumber("x"), 1e-5) << c.angle;
  }
}

TEST_F(ViewTest, PivotOffsetAndScaleGoToRecordAndScriptTable) {
  GameLua::RenderObjectData* a = makeObject("a", "block", 1);
  // Each setter writes both to the native record and to the script's object table, and both are
  // checked below.
  run("setPivotOffset('a', 3, -4) setScale('a', 2, 0.5)");
  EXPECT_EQ(3, a->pivotOffsetX);
  EXPECT_EQ(-4, a->pivotOffsetY);
  EXPECT_EQ(2, a->xScale);
  EXPECT_EQ(0.5f, a->yScale);
  run("px = objects.world.a.pivotOffsetX py = objects.world.a.pivotOffsetY "
      "sx = objects.world.a.scaleX sy = objects.world.a.scaleY");
  EXPECT_EQ(3, game().getNumber("px"));
  EXPECT_EQ(-4, game().getNumber("py"));
  EXPECT_EQ(2, game().getNumber("sx"));
  EXPECT_EQ(0.5f, game().getNumber("sy"));
  run("setVisible('a', false)");
  EXPECT_FALSE(a->visible);
  run("setVisible('a', true)");
  EXPECT_TRUE(a->visible);
}

TEST_F(ViewTest, SetSpriteChoosesCompositeOrSheetSprite) {
  GameLua::RenderObjectData* a = makeObject("a", "block", 1);
  // 'compo' exists only as a composite, so the object switches to it. A sheet name switches back,
  // and an unknown name leaves the object with neither: useCompoSprite false and sprite null.
  run("setSprite('a', 'compo')");
  EXPECT_TRUE(a->useCompoSprite);
  EXPECT_EQ(compo.ptr(), a->compoSprite);
  run("setSprite('a', 'quib')");
  EXPECT_FALSE(a->useCompoSprite);
  EXPECT_EQ(sheet->getSprite("quib"), a->sprite);
  run("setSprite('a', 'missing')");
  EXPECT_FALSE(a->useCompoSprite);
  EXPECT_EQ(nullptr, a->sprite);
}

TEST_F(ViewTest, ViewSettingsAreKept) {
  run("setTopLeft(-12.5, 40) setWorldScale(0.5) enableAimingAid(true) setEditing(true) "
      "setStartingCameraValue(true)");
  EXPECT_TRUE(near(renderer().getTopLeft(), math::float2(-12.5f, 40), 0));
  EXPECT_EQ(0.5f, renderer().getWorldScale());
  EXPECT_TRUE(renderer().isAimingAidEnabled());
  EXPECT_TRUE(renderer().isEditing());
  EXPECT_TRUE(renderer().getStartingCameraValue());
  // Without a game application the zoom calls change nothing else and do not fail.
  run("resetMouseWheelScale(2) setMaxWorldScale(3)");
}

TEST_F(ViewTest, EditingForgetsTheCachedParticleTypes) {
  run("particleTable = {particles = {still = {sprites = {'puff'}, lifeTime = 100}}}");
  // Adding particles caches the 'still' type; leaving editing mode must drop that cache and clear
  // the flag.
  run("_G.particles.addParticles('still', 1, 0, 0, 0, 0, 0)");
  ASSERT_NE(nullptr, renderer().getParticles()->cachedType("still"));
  run("setEditing(false)");
  EXPECT_EQ(nullptr, renderer().getParticles()->cachedType("still"));
  EXPECT_FALSE(renderer().isEditing());
}

TEST_F(ViewTest, LevelLimitsAreTruncated) {
  struct Case {
    const char* args;
    int limits[4];
  };
  // Truncation is toward zero, so -0.99 gives 0, not -1. Out-of-range values saturate at INT_MIN
  // or INT_MAX; 2147483520 is a float that converts exactly.
  const Case cases[] = {
      {"-10.7, 0, 99.9, 50", {-10, 0, 99, 50}},
      {"-0.99, 0.99, -1, 1", {0, 0, -1, 1}},
      {"-1e20, 1e20, 2147483520, -2147483648", {INT_MIN, INT_MAX, 2147483520, INT_MIN}},
  };
  for (const Case& c : cases) {
    run(std::string("setLevelLimits(") + c.args + ")");
    int limits[4];
    renderer().getLevelLimits(limits);
    EXPECT_EQ(std::vector<int>(c.limits, c.limits + 4), std::vector<int>(limits, limits + 4))
        << c.args;
  }
}

TEST_F(ViewTest, DecorationsComeFromTheBlockDefinition) {
  GameLua::RenderObjectData* a = makeObject("a", "block", 1);
  run("objects.world.a.definition = 'rock'");
  lua::LuaTable blocks(&fixture.lua());
  lua::LuaTable rock(&fixture.lua());
  lua::LuaTable decorations(&fixture.lua());
  decorations.setString("sprite", "deco");
  // 3.9 is stored as amount 3 after truncation.
  decorations.setNumber("amount", 3.9f);
  decorations.setNumber("angleIncrement", 120);
  decorations.setNumber("scale", 0.5f);
  decorations.setTable("objects", lua::LuaTable(&fixture.lua()));
  rock.setTable("decorations", decorations);
  blocks.setTable("rock", rock);
  // The object's definition 'rock' is looked up under "blocks" of the block table, so the tables
  // are filled from the inside out and installed last.
  blockTable().setTable("blocks", blocks);

  run("setDecorationObjects('a')");
  ASSERT_TRUE(a->ownsDecorations);
  ASSERT_NE(nullptr, a->decorations);
  EXPECT_EQ("deco", std::string(a->decorations->spriteName.c_str()));
  EXPECT_EQ(3, a->decorations->amount);
  EXPECT_EQ(120, a->decorations->angleIncrement);
  EXPECT_EQ(0.5f, a->decorations->scale);

  // A second call replaces the record; missing values read as 0 and "".
  decorations.remove("sprite");
  decorations.remove("amount");
  run("setDecorationObjects('a')");
  EXPECT_EQ("", std::string(a->decorations->spriteName.c_str()));
  EXPECT_EQ(0, a->decorations->amount);

  // Without "objects" the decorations are refused with the table access error.
  decorations.remove("objects");
  const Thrown thrown = thrownBy([&] { fixture.run("setDecorationObjects('a')"); });
  EXPECT_NE(std::string::npos, thrown.message.find("Tried to get value objects from table"))
      << thrown.message;
}

// A block's decoration amount is truncated and cut to MAX_DECORATIONS copies; the world
// pass then draws that many.
TEST_F(ViewTest, DecorationAmountsAreBounded) {
  const int most = GameRenderer::MAX_DECORATIONS;
  ASSERT_EQ(360, most);
  GameLua::RenderObjectData* a = makeObject("a", "block", 1);
  run("objects.world.a.definition = 'rock'");
  // The expected amounts show truncation and an upper bound of 360 only. 360.9 gives 360, and
  // infinity (1/0) and 2^31 are cut to 360, while -1e30 stays at INT_MIN and NaN (0/0) gives 0.
  struct Case {
    const char* amount;
    int kept;
  } const cases[] = {
      {"360", most}, {"360.9", most},   {"361", most},      {"1e6", most}, {"2^31", most},
      {"1/0", most}, {"359", most - 1}, {"-1e30", INT_MIN}, {"0/0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    run(std::string("blocks_ = {rock = {decorations = {sprite = 'deco', amount = ") + c.amount +
        ", angleIncrement = 1, scale = 1, objects = {}}}}");
    // The script builds the table as a global; this line installs it under "blocks", where
    // setDecorationObjects reads it.
    blockTable().setTable("blocks", game().getTable("blocks_"));
    run("setDecorationObjects('a')");
    ASSERT_NE(nullptr, a->decorations);
    EXPECT_EQ(c.kept, a->decorations->amount);
    context().clearRecords();
    run("drawGameNative()");
    const std::vector<std::string> drawn = drawnSprites(context());
    // A negative stored amount draws no copies, so the expected count is clamped at 0.
    EXPECT_EQ(c.kept > 0 ? c.kept : 0, int(std::count(drawn.begin(), drawn.end(), "deco")));
  }
}

TEST_F(ViewTest, NamesOfNoObjectRaiseAScriptError) {
  makeObject("a", "block", 1);
  // Each setter names itself in the error text, followed by the missing name in quotes.
  const char* const calls[][2] = {
      {"setSprite('nope', 'block')", "setSprite"},
      {"setVisible('nope', true)", "setVisible"},
      {"setSpriteRotation('nope', 1)", "setSpriteRotation"},
      {"setPivotOffset('nope', 1, 2)", "setPivotOffset"},
      {"setScale('nope', 1, 2)", "setScale"},
      {"setDecorationObjects('nope')", "setDecorationObjects"},
  };
  for (const auto& call : calls) {
    const Thrown thrown = thrownBy([&] { fixture.run(call[0]); });
    EXPECT_NE(std::string::npos,
              thrown.message.find(std::string(call[1]) + ": no object named 'nope'"))
        << call[0] << ": " << thrown.message;
  }
  // The named object is untouched.
  EXPECT_TRUE(game().findObject("a")->visible);
}

TEST_F(ViewTest, CompositeSpriteEntriesTurnAboutTheCompositePoint) {
  run("setRenderState(0, 0, 1, 1, 0)");
  context().clearRecords();
  run("drawCompoSprite('compo', 100, 200) drawCompoSprite('missing', 0, 0)");
  // The missing composite draws nothing and raises no error, so only the two entries of 'compo'
  // appear.
  ASSERT_EQ((std::vector<std::string>{"part", "quib"}), drawnSprites(context()));
  // Unrotated: each entry's pivot at the point plus its offset.
  EXPECT_TRUE(near(pivotOnScreen(context().drawings()[0]), math::float2(105, 200)));
  // 97 = 100 - 3 and 202 = 200 + 2 come from the offset of the 'quib' entry.
  EXPECT_TRUE(near(pivotOnScreen(context().drawings()[1]), math::float2(97, 202)));

  // A quarter turn carries the offsets round the point: (5, 0) to (0, 5), (-3, 2) to (-2, -3).
  run("setRenderState(0, 0, 1, 1, 1.5707963)");
  context().clearRecords();
  run("drawCompoSprite('compo', 100, 200)");
  ASSERT_EQ(2u, context().drawings().size());
  EXPECT_TRUE(near(pivotOnScreen(context().drawings()[0]), math::float2(100, 205), 0.01f));
  EXPECT_TRUE(near(pivotOnScreen(context().drawings()[1]), math::float2(98, 197), 0.01f));
}

TEST_F(ViewTest, TexturedRectTilesTheSheetFromTheCamera) {
  run("setRenderState(5, 5, 2, 2) setTopLeft(30, 40)");
  context().clearRecords();
  run("drawTexturedRect('quib', 10, 20, 50, 25.5, true) drawTexturedRect('compo', 1, 2, 3, 4, "
      "true)");
  // The call carries the rectangle's position with width 50 - 10 = 40 and height 25.5 - 20 = 5.5,
  // truncated to 5, untouched by the translation and scale set before. 'compo' is no sheet sprite,
  // so no call is recorded for it.
  EXPECT_EQ(std::vector<std::string>{"texturizeRect2D(10,20,40,5)"},
            context().callsStartingWith("texturizeRect2D"));
  // Reset either way, also for a name that is no sheet sprite.
  EXPECT_EQ(0.0f, context().getRenderState2D().translation.x);
  EXPECT_EQ(1.0f, context().getRenderState2D().scale.x);
}

}  // namespace vxtest
