// The particle system through the real Lua global "particles" and the game object's
// functions: spawn limits, type tables, the update under gravity and sensors, life-time
// animation, the cache, and where particles land when drawn in game and in menus.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DrawingSupport.h"
#include "drawing/Particles.h"
#include "gr/RenderState2D.h"
#include "support/Failures.h"

namespace {

using vxtest::DrawingTest;

// Types whose every range is a single value, so nothing depends on the random draws
// except the choice of sprite.
const char* const kTypes =
    "particleTable = {particles = {\n"
    "  dust = {sprites = {'puff'}, lifeTime = 2, minVel = 10, maxVel = 10,"
    "          minAngleEmitter = 0, maxAngleEmitter = 0, minScaleBegin = 1, maxScaleBegin = 1,"
    "          minScaleEnd = 3, maxScaleEnd = 3},\n"
    "  still = {sprites = {'puff'}, lifeTime = 100, minScaleBegin = 1, maxScaleBegin = 1,"
    "           minScaleEnd = 1, maxScaleEnd = 1},\n"
    "  many = {sprites = {'puff'}, lifeTime = 100, ignoreLimits = true,"
    "          minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1},\n"
    "  notBool = {sprites = {'puff'}, lifeTime = 100, ignoreLimits = 'yes',"
    "             emitAreaScaleX = '2'},\n"
    "  falling = {sprites = {'puff'}, lifeTime = 100, gravityX = 3, gravityY = 40,"
    "             minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1},\n"
    "  instant = {sprites = {'puff'}, minScaleBegin = 1, maxScaleBegin = 1},\n"
    "  frames = {sprites = {'block', 'quib', 'trail', 'puff'}, animation = 'lifeTime',"
    "            lifeTime = 4, minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1,"
    "            maxScaleEnd = 1},\n"
    "  mixed = {sprites = {'block', 'quib', 'trail', 'puff'}, animation = 'random',"
    "           lifeTime = 4, minScaleBegin = 1, maxScaleBegin = 1},\n"
    "  spread = {sprites = {'puff'}, lifeTime = 1, emitAreaScaleX = 0, emitAreaScaleY = 2,"
    "            minAngle = 90, maxAngle = 90},\n"
    "  empty = {sprites = {}, lifeTime = 1},\n"
    "  noSprites = {lifeTime = 1},\n"
    "}}\n";

class ParticlesTest : public DrawingTest {
 protected:
  ParticlesTest() { run(kTypes); }

  Particles& particles() { return *renderer().getParticles(); }
  int live() { return particles().particles().size(); }
  // Spawns through the script global and returns how many particles were added.
  int spawn(const std::string& call) {
    const int before = live();
    run("_G.particles." + call);
    return live() - before;
  }
  void fill(int count) {
    char code[96];
    std::snprintf(code, sizeof code, "addParticles('many', %d, 0, 0, 0, 0, 0)", count);
    spawn(code);
    ASSERT_EQ(live(), count);
  }
};

TEST_F(ParticlesTest, SpawnLimitsOfAddParticles) {
  struct Case {
    int live;
    float request;
    int spawned;
  } const cases[] = {
      {50, 20, 10},   // the worked example: halved above 60
      {40, 20, 20},   // exactly 60: not halved
      {41, 20, 10},   // 61: halved
      {220, 20, 5},   // halved to 10, then capped at 225
      {215, 20, 10},  // halved to 10: exactly 225, not capped
      {200, 60, 25},  // halved to 30, capped to 25
      {230, 4, 0},    // halved to 2, then 225 - 230 < 0
      {225, 1, 0},    // full
      {0, 2.5f, 3},   // a fraction rounds up
      {0, 0, 0},     {0, -3, 0},
  };
  for (const Case& c : cases) {
    run("clearParticlesNative()");
    fill(c.live);
    char code[96];
    std::snprintf(code, sizeof code, "addParticles('still', %g, 0, 0, 0, 0, 0)", double(c.request));
    EXPECT_EQ(spawn(code), c.spawned) << c.live << " live, request " << c.request;
  }
}

TEST_F(ParticlesTest, IgnoreLimitsAndTheVariantsFirstLimit) {
  struct Case {
    const char* call;
    int live;
    int spawned;
  } const cases[] = {
      {"addParticles('many', 300, 0, 0, 0, 0, 0)", 0, 300},
      {"addParticles('many', 300, 0, 0, 0, 0, 0)", 230, 300},
      // The variant form always applies the first limit; the type then ignores the second.
      {"addParticlesWithProperties('many', 300, 0, 0, 0, 0, 1, 2, 0, 0, 0, 'v')", 0, 150},
      {"addParticlesWithProperties('many', 20, 0, 0, 0, 0, 1, 2, 0, 0, 0, 'v')", 220, 5},
      {"addParticlesWithProperties('many', 20, 0, 0, 0, 0, 1, 2, 0, 0, 0, 'v')", 230, 0},
      // A limited type is limited twice: 20 -> 10, then 51 + 10 > 60 -> 5.
      {"addParticlesWithProperties('still', 20, 0, 0, 0, 0, 1, 2, 0, 0, 0, 'v')", 51, 5},
      {"addParticlesWithProperties('still', 20, 0, 0, 0, 0, 1, 2, 0, 0, 0, 'v')", 50, 10},
      // Only a boolean true opts out.
      {"addParticles('notBool', 20, 0, 0, 0, 0, 0)", 50, 10},
  };
  for (const Case& c : cases) {
    run("clearParticlesNative()");
    fill(c.live);
    EXPECT_EQ(spawn(c.call), c.spawned) << c.call << " with " << c.live << " live";
  }
}

// Ignoring the limits still leaves HARD_LIMIT live particles at most, and a count past
// the int range is cut to it before anything counts.
TEST_F(ParticlesTest, IgnoringTheLimitsStillMeetsTheHardLimit) {
  const int most = Particles::HARD_LIMIT;
  ASSERT_EQ(10000, most);
  struct Case {
    int live;
    const char* count;
    int spawned;
  } const cases[] = {
      {0, "10000", most},   {0, "10001", most}, {9999, "1", 1},   {10000, "1", 0},
      {9000, "2000", 1000}, {0, "1e30", most},  {0, "1/0", most}, {5000, "2^31", 5000},
      {0, "0/0", 0},        {10000, "1e30", 0},
  };
  for (const Case& c : cases) {
    run("clearParticlesNative()");
    fill(c.live);
    EXPECT_EQ(spawn(std::string("addParticles('many', ") + c.count + ", 0, 0, 0, 0, 0)"), c.spawned)
        << c.live << " live, request " << c.count;
  }
}

// Particles that end in a frame leave the others in their order.
TEST_F(ParticlesTest, UpdateKeepsTheOrderOfTheParticlesLeft) {
  for (int i = 0; i < 6; ++i) {
    spawn(std::string("addParticles('") + (i % 2 ? "instant" : "still") + "', 1, " +
          std::to_string(i) + ", 0, 0, 0, 0)");
  }
  ASSERT_EQ(6, live());
  particles().update(0.01f, true, &context());
  ASSERT_EQ(3, live());
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(float(2 * i), particles().particles()[i].x) << i;
    EXPECT_EQ(lang::String("still"), particles().particles()[i].typeName) << i;
  }
}

TEST_F(ParticlesTest, TypeTablesAreReadOnceAsTabled) {
  spawn("addParticles('spread', 1, 0, 0, 10, 10, 0)");
  const ParticleSystemData* spread = particles().cachedType("spread");
  ASSERT_NE(spread, nullptr);
  EXPECT_FLOAT_EQ(spread->minAngle, 90 * 3.14159265358979f / 180);
  EXPECT_FLOAT_EQ(spread->emitAreaScaleX, 0);
  EXPECT_FLOAT_EQ(spread->emitAreaScaleY, 2);
  EXPECT_FALSE(spread->animateByLifeTime);
  spawn("addParticles('notBool', 1, 0, 0, 0, 0, 0)");
  const ParticleSystemData* notBool = particles().cachedType("notBool");
  EXPECT_FALSE(notBool->ignoreLimits);
  EXPECT_FLOAT_EQ(notBool->emitAreaScaleX, 1);  // a string is not a number here

  // The variant takes its speeds and emitter angles from the call, under its own key.
  spawn("addParticlesWithProperties('dust', 1, 0, 0, 0, 0, 5, 5, 1.5, 1.5, 0, 'fast')");
  const ParticleSystemData* variant = particles().cachedType("dustfast");
  ASSERT_NE(variant, nullptr);
  EXPECT_EQ(variant->name, "dustfast");
  EXPECT_FLOAT_EQ(variant->minVel, 5);
  EXPECT_FLOAT_EQ(variant->maxAngleEmitter, 1.5f);
  const ParticleData& p = particles().particles()[live() - 1];
  EXPECT_NEAR(p.vx, 5 * std::cos(1.5f), 1e-5);
  EXPECT_NEAR(p.vy, 5 * std::sin(1.5f), 1e-5);
  EXPECT_EQ(p.typeName, "dustfast");

  // Editing the table changes nothing until the cache is cleared.
  spawn("addParticles('still', 1, 0, 0, 0, 0, 0)");
  run("particleTable.particles.still.lifeTime = 7");
  spawn("addParticles('still', 1, 0, 0, 0, 0, 0)");
  EXPECT_FLOAT_EQ(particles().particles()[live() - 1].lifeTime, 100);
  particles().clearParticleCache();
  spawn("addParticles('still', 1, 0, 0, 0, 0, 0)");
  EXPECT_FLOAT_EQ(particles().particles()[live() - 1].lifeTime, 7);
}

TEST_F(ParticlesTest, EmissionAreaTurnsWithTheAngle) {
  // emitAreaScaleX 0: every particle starts on the area's (turned) vertical axis, within
  // +-areaHeight (scale 2 x 0.5) of the point.
  spawn("addParticles('spread', 20, 100, 50, 40, 10, " + std::to_string(3.14159265 / 2) + ")");
  ASSERT_EQ(live(), 20);
  for (const ParticleData& p : particles().particles()) {
    EXPECT_NEAR(p.y, 50, 1e-3);
    EXPECT_LE(std::fabs(p.x - 100), 10.001f);
    EXPECT_FLOAT_EQ(p.angle, 3.14159265358979f / 2);
  }
}

TEST_F(ParticlesTest, BadTypesRaiseTableErrorsAndEmptySpriteListsSpawnNothing) {
  EXPECT_NE(fixture.runError("_G.particles.addParticles('nothing', 1, 0, 0, 0, 0, 0)"), "");
  EXPECT_NE(fixture.runError("_G.particles.addParticles('noSprites', 1, 0, 0, 0, 0, 0)"), "");
  EXPECT_EQ(spawn("addParticles('empty', 5, 0, 0, 0, 0, 0)"), 0);
  particles().update(0.5f, true, &context());
  EXPECT_EQ(live(), 0);
}

TEST_F(ParticlesTest, LifeTimeEndsAfterTheAgePassesIt) {
  spawn("addParticles('dust', 1, 0, 0, 0, 0, 0)");
  particles().update(1.0f, true, &context());
  ASSERT_EQ(live(), 1);
  EXPECT_FLOAT_EQ(particles().particles()[0].scale, 2);  // halfway from 1 to 3
  particles().update(1.0f, true, &context());
  ASSERT_EQ(live(), 1);  // age 2 is not past 2
  EXPECT_FLOAT_EQ(particles().particles()[0].scale, 3);
  particles().update(0.001f, true, &context());
  EXPECT_EQ(live(), 0);
}

TEST_F(ParticlesTest, ZeroLifeTimeEndsAtTheFirstUpdateEvenOnAZeroStep) {
  for (const float dt : {0.0f, 0.016f}) {
    spawn("addParticles('instant', 3, 0, 0, 0, 0, 0)");
    ASSERT_EQ(live(), 3);
    particles().update(dt, true, &context());
    EXPECT_EQ(live(), 0) << "step " << dt;
  }
}

TEST_F(ParticlesTest, GravityAndDirectionalSensorsAccelerate) {
  spawn("addParticles('falling', 1, 10, 20, 0, 0, 0)");
  run("_G.particles.addGravitySensor(0, 0, 5, false, 0, 0, 1, -2)");
  particles().update(0.5f, true, &context());
  const ParticleData& p = particles().particles()[0];
  // velocity = gravity * dt + strength * direction * dt; position += velocity * dt.
  EXPECT_FLOAT_EQ(p.vx, 3 * 0.5f + 5 * 0.5f);
  EXPECT_FLOAT_EQ(p.vy, 40 * 0.5f - 10 * 0.5f);
  EXPECT_FLOAT_EQ(p.x, 10 + 4 * 0.5f);
  EXPECT_FLOAT_EQ(p.y, 20 + 15 * 0.5f);
  ASSERT_EQ(particles().sensors().size(), 1);
  run("clearParticlesNative()");
  EXPECT_EQ(particles().sensors().size(), 0);
  EXPECT_EQ(live(), 0);
}

TEST_F(ParticlesTest, RadialSensorPullsWithinItsRadiusAndAbsorbsFastParticles) {
  // A "dust" particle moves at 10 units/s along +x. The sensor is at (d, 0) with radius 50:
  // absorbed when d < 0.5 * 10.
  struct Case {
    float distance;
    bool absorbed;
    bool pulled;
  } const cases[] = {
      {4.99f, true, false},
      {5.0f, false, true},
      {49.9f, false, true},
      {50.0f, false, false},
  };
  for (const Case& c : cases) {
    run("clearParticlesNative()");
    spawn("addParticles('dust', 1, 0, 0, 0, 0, 0)");
    char code[128];
    std::snprintf(code, sizeof code, "_G.particles.addGravitySensor(%g, 0, 100, true, 50, 0, 0, 0)",
                  double(c.distance));
    run(code);
    particles().update(0.1f, true, &context());
    ASSERT_EQ(live(), c.absorbed ? 0 : 1) << c.distance;
    if (!c.absorbed) {
      // The pull adds the unit direction times strength times dt.
      EXPECT_FLOAT_EQ(particles().particles()[0].vx, c.pulled ? 10 + 100 * 0.1f : 10) << c.distance;
    }
  }
}

TEST_F(ParticlesTest, MenuParticlesMoveWithTheScreenHeight) {
  struct Case {
    int height;
    float distance;
  } const cases[] = {{768, 10}, {1536, 20}, {384, 5}};
  for (const Case& c : cases) {
    run("clearParticlesNative()");
    spawn("addParticles('dust', 1, 0, 0, 0, 0, 0)");
    vxtest::RecordingContext screen(800, c.height);
    particles().update(1.0f, false, &screen);
    EXPECT_FLOAT_EQ(particles().particles()[0].x, c.distance) << c.height;
  }
  // In game the move does not depend on the screen.
  run("clearParticlesNative()");
  spawn("addParticles('dust', 1, 0, 0, 0, 0, 0)");
  vxtest::RecordingContext tall(800, 1536);
  particles().update(1.0f, true, &tall);
  EXPECT_FLOAT_EQ(particles().particles()[0].x, 10);
  // The script wrapper updates menu particles on the game's 600-pixel context.
  run("updateMenuParticlesNative(1)");
  EXPECT_FLOAT_EQ(particles().particles()[0].x, 10 + 10 * 600.0f / 768);
}

TEST_F(ParticlesTest, LifeTimeAnimationStepsThroughTheSprites) {
  spawn("addParticles('frames', 1, 0, 0, 0, 0, 0)");
  EXPECT_EQ(particles().particles()[0].spriteName, "block");
  // lifeTime 4, four sprites: frame = ceil(4 * age / 4) = ceil(age). A step far back
  // takes the age below any integer: the first sprite.
  struct Step {
    float dt;
    const char* sprite;
    int frame;
  } const steps[] = {{0.5f, "block", 1},  {0.5f, "block", 1}, {0.01f, "quib", 2},
                     {1.0f, "trail", 3},  {1.5f, "puff", 4},  {0.49f, "puff", 4},
                     {-1e30f, "block", 1}};
  for (const Step& s : steps) {
    particles().update(s.dt, true, &context());
    ASSERT_EQ(live(), 1);
    EXPECT_EQ(particles().particles()[0].spriteName, s.sprite);
    EXPECT_EQ(particles().particles()[0].frame, s.frame);
    EXPECT_EQ(particles().particles()[0].sprite, sheet->getSprite(s.sprite));
  }
}

TEST_F(ParticlesTest, OtherAnimationsKeepARandomSprite) {
  spawn("addParticles('mixed', 40, 0, 0, 0, 0, 0)");
  ASSERT_EQ(live(), 40);
  lang::String first[40];
  for (int i = 0; i < 40; ++i) {
    first[i] = particles().particles()[i].spriteName;
    EXPECT_NE(particles().particles()[i].sprite, nullptr);
  }
  particles().update(3.5f, true, &context());
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(particles().particles()[i].spriteName, first[i]);
  }
}

TEST_F(ParticlesTest, ClearingTheCacheLeavesLiveParticlesTheirType) {
  spawn("addParticles('falling', 2, 0, 0, 0, 0, 0)");
  spawn("addParticles('frames', 1, 0, 0, 0, 0, 0)");
  particles().clearParticleCache();
  EXPECT_EQ(particles().cachedType("falling"), nullptr);
  // Under the sanitizer a freed definition would be reported here.
  particles().update(2.5f, true, &context());
  ASSERT_EQ(live(), 3);
  EXPECT_FLOAT_EQ(particles().particles()[0].vy, 100);
  EXPECT_EQ(particles().particles()[2].spriteName, "trail");
  run("setEditing(true)");
  particles().update(0.1f, true, &context());
  EXPECT_EQ(live(), 3);
}

TEST_F(ParticlesTest, InGameParticlesAreDrawnRelativeToTheCamera) {
  spawn("addParticles('still', 1, 100, 50, 0, 0, 0)");
  run("setTopLeft(10, 20) setWorldScale(2)");
  context().clearRecords();
  run("drawParticlesNative()");
  std::vector<std::string> drawn = vxtest::drawnSprites(context());
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0], "puff");
  EXPECT_TRUE(vxtest::near(vxtest::pivotOnScreen(context().drawings()[0]),
                           math::float2((100 - 10) * 2, (50 - 20) * 2)));
  // The render state is the initial one afterwards.
  const gr::RenderState2D& state = context().getRenderState2D();
  EXPECT_EQ(state.scale.x, gr::RenderState2D().scale.x);
  EXPECT_EQ(state.translation.x, 0);

  run("enableInGameParticlesNative(false)");
  context().clearRecords();
  run("drawParticlesNative()");
  EXPECT_TRUE(vxtest::drawnSprites(context()).empty());
  // Menu particles are drawn whatever the flag says, in screen pixels.
  run("setMenuParticlesScale(3) drawMenuParticlesNative()");
  ASSERT_EQ(vxtest::drawnSprites(context()).size(), 1u);
  EXPECT_TRUE(vxtest::near(vxtest::pivotOnScreen(context().drawings()[0]), math::float2(100, 50)));
  const vxtest::Drawing2D& quad = context().drawings()[0];
  const math::float2 c0 = vxtest::toScreen(quad.positions[0]);
  const math::float2 c1 = vxtest::toScreen(quad.positions[1]);
  // "puff" is 6 pixels wide: scale 1 x menu scale 3.
  EXPECT_NEAR(std::hypot(c1.x - c0.x, c1.y - c0.y), 18, 0.01);
}

// Particles made on the game object read its particle table and draw in game through its
// renderer's view, as the renderer's own particles do when drawn without a view; particles
// made without a view source draw menus only.
TEST_F(ParticlesTest, DrawingWithoutAViewTakesTheGamesView) {
  std::unique_ptr<Particles> own(
      new Particles(&fixture.lua(), &game(), &fixture.resources(), "ownParticles"));
  run("_G.ownParticles.addParticles('still', 1, 100, 50, 0, 0, 0)");
  ASSERT_EQ(1, own->particles().size());
  spawn("addParticles('still', 1, 100, 50, 0, 0, 0)");
  run("setTopLeft(10, 20) setWorldScale(2)");
  for (Particles* drawn : {own.get(), &particles()}) {
    context().clearRecords();
    drawn->draw(&context(), true);
    ASSERT_EQ(vxtest::drawnSprites(context()), std::vector<std::string>{"puff"});
    EXPECT_TRUE(vxtest::near(vxtest::pivotOnScreen(context().drawings()[0]),
                             math::float2((100 - 10) * 2, (50 - 20) * 2)));
    context().clearRecords();
    drawn->draw(&context(), false);
    ASSERT_EQ(vxtest::drawnSprites(context()), std::vector<std::string>{"puff"});
    EXPECT_TRUE(
        vxtest::near(vxtest::pivotOnScreen(context().drawings()[0]), math::float2(100, 50)));
  }

  Particles bare(&fixture.lua(), game(), &fixture.resources(), "bareParticles");
  run("_G.bareParticles.addParticles('still', 1, 100, 50, 0, 0, 0)");
  context().clearRecords();
  bare.draw(&context(), false);
  EXPECT_EQ(vxtest::drawnSprites(context()), std::vector<std::string>{"puff"});
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { bare.draw(&context(), true); });
  EXPECT_EQ("Exception", thrown.kind);
  EXPECT_EQ("Cannot draw in-game particles without a view to draw through", thrown.message);
}

// In game, particles made without a view source keep the draw's order: only a particle
// that would be drawn meets the refusal, before the render state changes; with none to
// draw the draw ends as always, the render state back to a new context's.
TEST_F(ParticlesTest, ParticlesWithoutAViewRefuseOnlyWhenTheyWouldDraw) {
  run("particleTable.particles.ghost = {sprites = {'nosuch'}, lifeTime = 100,"
      " minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1}");
  gr::RenderState2D changed;
  changed.scale = math::float2(3, 3);
  changed.translation = math::float2(7, 9);
  struct Case {
    const char* label;
    const char* spawns;
    bool refused;
  } cases[] = {
      {"no particles", "", false},
      {"no sprite loaded", "_G.bare.addParticles('ghost', 2, 100, 50, 0, 0, 0)", false},
      {"a particle to draw",
       "_G.bare.addParticles('ghost', 1, 0, 0, 0, 0, 0)"
       " _G.bare.addParticles('still', 1, 100, 50, 0, 0, 0)",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Particles bare(&fixture.lua(), game(), &fixture.resources(), "bare");
    run(c.spawns);
    context().setRenderState2D(changed);
    context().clearRecords();
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { bare.draw(&context(), true); });
    EXPECT_TRUE(context().drawings().empty());
    const gr::RenderState2D& state = context().getRenderState2D();
    if (c.refused) {
      EXPECT_EQ("Exception", thrown.kind);
      EXPECT_EQ("Cannot draw in-game particles without a view to draw through", thrown.message);
      EXPECT_EQ(3, state.scale.x) << "refused before the render state changed";
      EXPECT_EQ(7, state.translation.x);
    } else {
      EXPECT_EQ("none", thrown.kind) << thrown.message;
      EXPECT_EQ(1, state.scale.x) << "reset as after every draw";
      EXPECT_EQ(0, state.translation.x);
    }
  }
}

TEST_F(ParticlesTest, ZeroScaleParticlesAreNotDrawn) {
  spawn("addParticles('instant', 1, 100, 50, 0, 0, 0)");
  // "mixed" has no scale end: it shrinks to 0 at the end of its life.
  spawn("addParticles('mixed', 1, 100, 50, 0, 0, 0)");
  particles().update(0, true, &context());  // "instant" goes
  particles().update(4, true, &context());
  ASSERT_EQ(live(), 1);
  EXPECT_EQ(particles().particles()[0].scale, 0);
  context().clearRecords();
  run("drawParticlesNative() drawMenuParticlesNative()");
  EXPECT_TRUE(vxtest::drawnSprites(context()).empty());
}

}  // namespace
