/*
 * Builds the shared drawing-test fixture and turns recorded quads back into test terms. The
 * constructor creates a blank 256 x 256 sheet and registers each TEST_SPRITES entry on it at its
 * own x in row 0. It also adds a composite set with two entries. spriteOf recognises a recorded
 * quad by multiplying its left texture coordinate by 256 and matching the result against those x
 * values. toScreen maps clip space to an 800 x 600 screen, and pointInQuad, pivotOnScreen and
 * quadAngle build on it from corners 0, 1 and 2. run and makeObject drive the scripts and record a
 * failure on any thrown script error.
 */
#include "DrawingSupport.h"

#include <cmath>
#include <cstdio>

#include "gr/Image.h"
#include "support/Failures.h"
#include "surface/SurfaceFormat.h"

namespace vxtest {

// The x values must stay distinct, because spriteOf tells sprites apart only by the left edge of
// their rectangle.
const TestSprite TEST_SPRITES[] = {
    {"block", 0, 10, 6, 3, 2},   {"quib", 16, 8, 8, 4, 4},
    {"trail", 32, 4, 4, 2, 2},   {"puff", 48, 6, 6, 3, 3},
    {"deco", 64, 6, 4, 1, 1},    {"part", 80, 8, 4, 2, 2},
    {"aim", 96, 20, 20, 10, 10}, {"MAC_BTN_RESIZER", 128, 16, 16, 16, 16},
    {"other", 160, 12, 8, 6, 4},
};
const int TEST_SPRITE_COUNT = int(sizeof TEST_SPRITES / sizeof TEST_SPRITES[0]);

// Linear search by name. An unknown name records a non-fatal failure and returns the first entry,
// so the caller still gets a usable reference.
const TestSprite& testSprite(const std::string& name) {
  for (const TestSprite& sprite : TEST_SPRITES) {
    if (name == sprite.name) {
      return sprite;
    }
  }
  ADD_FAILURE() << "no test sprite " << name;
  return TEST_SPRITES[0];
}

math::float2 toScreen(const math::float3& clip) {
  // Clip x from -1 to 1 maps to 0 to 800, and y is flipped: clip (0, 0) gives (400, 300), and clip
  // (-1, 1) gives (0, 0).
  return math::float2((clip.x + 1) * 400.0f, (1 - clip.y) * 300.0f);
}

math::float2 pointInQuad(const Drawing2D& quad, float u, float v) {
  const math::float2 c0 = toScreen(quad.positions[0]);
  const math::float2 c1 = toScreen(quad.positions[1]);
  const math::float2 c2 = toScreen(quad.positions[2]);
  // Corner 0 is the origin, corner 1 ends the u edge and corner 2 ends the v edge; u = v = 0.5
  // gives the centre of the parallelogram they span.
  return c0 + (c1 - c0) * u + (c2 - c0) * v;
}

math::float2 pivotOnScreen(const Drawing2D& quad) {
  const TestSprite& sprite = testSprite(spriteOf(quad));
  // The pivot as fractions of the sprite size: "part" (8 x 4, pivot 2, 2) gives u = 0.25 and v =
  // 0.5.
  return pointInQuad(quad, float(sprite.pivotX) / float(sprite.width),
                     float(sprite.pivotY) / float(sprite.height));
}

float quadAngle(const Drawing2D& quad) {
  const math::float2 c0 = toScreen(quad.positions[0]);
  const math::float2 c1 = toScreen(quad.positions[1]);
  // Screen y grows downward, so a positive result is a clockwise turn on the screen.
  return std::atan2(c1.y - c0.y, c1.x - c0.x);
}

std::string spriteOf(const Drawing2D& quad) {
  if (quad.uv.empty()) {
    return "?";
  }
  // The sheet's texture is 256 wide; the left edge of the sprite's rectangle.
  const float left = std::fmin(quad.uv[0].x, quad.uv[1].x) * 256.0f;
  for (const TestSprite& sprite : TEST_SPRITES) {
    // A tolerance of 0.01 texels absorbs float rounding in uv * 256; when no left edge matches,
    // the loop ends and "?" is returned.
    if (std::fabs(left - float(sprite.x)) < 0.01f) {
      return sprite.name;
    }
  }
  return "?";
}

std::vector<std::string> drawnSprites(const RecordingContext& context) {
  std::vector<std::string> names;
  for (const Drawing2D& drawing : context.drawings()) {
    // Only image quads count, so fills and other recorded kinds are skipped and the names stay in
    // draw order.
    if (drawing.kind == gr::RenderBatcher::TYPE_IMAGE) {
      names.push_back(spriteOf(drawing));
    }
  }
  return names;
}

::testing::AssertionResult near(const math::float2& actual, const math::float2& expected,
                                float tolerance) {
  // The check is inclusive on each axis, so a tolerance of 0 demands exact equality.
  if (std::fabs(actual.x - expected.x) <= tolerance &&
      std::fabs(actual.y - expected.y) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ") is not within " << tolerance << " of ("
         << expected.x << ", " << expected.y << ")";
}

DrawingTest::DrawingTest() {
  // The sheet must be 256 wide to agree with the scale used in spriteOf.
  sheet = new game::SpriteSheet(
      context().createImage(256, 256, 1, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr));
  for (const TestSprite& sprite : TEST_SPRITES) {
    sheet->createSprite(sprite.name, sprite.x, 0, sprite.width, sprite.height, sprite.pivotX,
                        sprite.pivotY);
  }
  fixture.resources().addSpriteSheet("sheet", sheet);
  compo = new game::CompoSprite;
  // The offsets (5, 0) and (-3, 2) are what the composite-sprite tests expect at the entry pivots.
  compo->addSprite(0, "part", 5, 0, sheet->getSprite("part"));
  compo->addSprite(1, "quib", -3, 2, sheet->getSprite("quib"));
  lang::Ptr<game::CompoSpriteSet> set = new game::CompoSpriteSet;
  set->add("compo", compo);
  fixture.resources().addCompoSpriteSet("compos", set);
}

void DrawingTest::run(const std::string& code) {
  // Any kind other than "none" becomes a fatal failure naming the script. FAIL returns only from
  // run, so the calling test goes on after the failure is recorded.
  const Thrown thrown = thrownBy([&] { fixture.run(code); });
  if (thrown.kind != "none") {
    FAIL() << code << ": " << thrown.kind << ": " << thrown.message;
  }
}

GameLua::RenderObjectData* DrawingTest::makeObject(const std::string& name,
                                                   const std::string& sprite, float zOrder, float x,
                                                   float y, float angle, bool isQuib) {
  char code[256];
  // The script's last two arguments are isQuib and then zOrder; %g writes fractional positions
  // without padding.
  std::snprintf(code, sizeof code, "createBox('%s', '%s', %g, %g, 1, 1, 1, 0.5, 0, true, %s, %g)",
                name.c_str(), sprite.c_str(), double(x), double(y), isQuib ? "true" : "false",
                double(zOrder));
  run(code);
  GameLua::RenderObjectData* object = game().findObject(name.c_str());
  // The pose is written onto the record directly after creation. When no object of that name
  // exists, null is returned and nothing is set.
  if (object) {
    object->x = x;
    object->y = y;
    object->angle = angle;
  }
  return object;
}

}  // namespace vxtest
