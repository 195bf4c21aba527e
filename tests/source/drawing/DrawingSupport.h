#pragma once

// What the drawing tests share: a game object on the recording context with one sprite
// sheet of known sprites (each at its own place in the sheet, so a drawn quad tells which
// sprite it is by its texture coordinates), a composite sprite, objects made through the
// scripts, and the screen geometry of recorded quads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/AimStream.h"
#include "drawing/GameRenderer.h"
#include "game/CompoSprite.h"
#include "game/CompoSpriteSet.h"
#include "game/SpriteSheet.h"
#include "math/float2.h"
#include "support/game/GameFixture.h"
#include "support/gr/RecordingContext.h"
#include "world/RenderObjectData.h"

namespace vxtest {

// A sprite of the test sheet: its place in the 256 x 256 sheet, its size and pivot.
struct TestSprite {
  const char* name;
  int x;
  int width;
  int height;
  int pivotX;
  int pivotY;
};

extern const TestSprite TEST_SPRITES[];
extern const int TEST_SPRITE_COUNT;
const TestSprite& testSprite(const std::string& name);

// Screen pixels of an 800 x 600 context from clip space.
math::float2 toScreen(const math::float3& clip);
// The point at fractions (u, v) of a recorded quad's width and height, on the screen.
math::float2 pointInQuad(const Drawing2D& quad, float u, float v);
// Where a recorded sprite quad puts its sprite's pivot on the screen.
math::float2 pivotOnScreen(const Drawing2D& quad);
// The screen angle of the quad's top edge (radians, clockwise on the screen).
float quadAngle(const Drawing2D& quad);
// The sprite a quad shows, by its texture coordinates; "?" for none of them.
std::string spriteOf(const Drawing2D& quad);
// The sprites of the recorded quads, in order.
std::vector<std::string> drawnSprites(const RecordingContext& context);

::testing::AssertionResult near(const math::float2& actual, const math::float2& expected,
                                float tolerance = 0.01f);

class DrawingTest : public ::testing::Test {
 protected:
  DrawingTest();

  GameLua& game() { return fixture.game(); }
  GameRenderer& renderer() { return fixture.game().renderer(); }
  // The block table the data files fill in the game; the tests fill it directly.
  lua::LuaTable blockTable() { return fixture.game().blockTable(); }
  RecordingContext& context() { return fixture.context(); }
  // Runs script code; a script error fails the test with its message.
  void run(const std::string& code);
  // A box made by the scripts at depth zOrder, then given the drawn pose (physics units).
  GameLua::RenderObjectData* makeObject(const std::string& name, const std::string& sprite,
                                        float zOrder, float x = 0, float y = 0, float angle = 0,
                                        bool isQuib = false);

  GameFixture fixture;
  lang::Ptr<game::SpriteSheet> sheet;
  // "compo": "part" at (5, 0) and "quib" at (-3, 2).
  lang::Ptr<game::CompoSprite> compo;
};

}  // namespace vxtest
