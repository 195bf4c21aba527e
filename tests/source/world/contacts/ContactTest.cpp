/*
 * Tests the collision rules end to end through ContactWorld. Each case places quibs and blocks
 * with the scripts' creators, sets fields in objects.world, gives a body a velocity and takes one
 * physics step. It then reads the logged callback arguments, the script tables (strength,
 * deadBlocks, scoreTable) and the C++ records (timer, wobble, pending velocity). Expected impacts
 * are computed from Box2D's own masses, so they follow any change of size or density. Cases that
 * need a clean log build their own ContactWorld instead of using the fixture's one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ContactSupport.h"
#include "drawing/GameRenderer.h"
#include "lua/LuaException.h"
#include "support/Failures.h"

namespace {

using Record = RenderObjectData;

// Momentum is divided by this to give an impact, matching the expected-value formulas below.
const float kNorm = 10;

// A quib "q" of radius 0.5 at the origin overlapping a static wood box "b" to its right;
// the quib's damage factors are the "strong" set (2 against wood). Returns the impact a
// hit at the given speed has: 2 x mass x speed / 10.
float placeQuibByWood(ContactWorld& w, float speed = 50) {
  w.circle("q", 0, 0, 0.5f, 1, true);
  w.box("b", 0.9f, 0, 1, 1, 0);
  w.run(
      "objects.world.q.damageFactors = 'strong'; objects.world.q.definition = 'quib'\n"
      "objects.world.b.material = 'wood'");
  // With radius 0.5 and density 1, Box2D gives a mass of about 0.785, so a hit at 50 has an impact
  // of about 2 × 0.785 × 50 / 10 = 7.85.
  return 2 * w.body("q")->GetMass() * speed / kNorm;
}

// The quib moves right at that speed into the box: one step.
void launchQuib(ContactWorld& w, float speed = 50) {
  w.setVelocity("q", speed, 0);
  w.step();
}

class ContactTest : public ::testing::Test {
 protected:
  // The setup runs after placement, so it can override the material or factor set that
  // placeQuibByWood wrote. The returned impact is computed before the setup, so it does not
  // reflect such overrides.
  float quibHitsWood(const std::string& setup) {
    float impact = placeQuibByWood(world);
    world.run(setup);
    launchQuib(world);
    return impact;
  }

  ContactWorld world;
};

// The game picks which quib is fixture A and which is B, so the test maps the logged names back to
// their speeds and masses. With equal speeds, B's momentum is expected.
TEST_F(ContactTest, QuibsHittingQuibsUseTheFasterOnesMomentumAndDealNoDamage) {
  struct Case {
    const char* label;
    float speed1, speed2;
    float density1, density2;
  } cases[] = {
      {"equal speeds: fixture B's momentum", 5, 5, 1, 4},
      {"the faster but lighter one", 10, 5, 1, 4},
      {"the faster and heavier one", 10, 5, 4, 1},
  };
  // A fresh world per case keeps each case's log down to its own single quib call.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ContactWorld w;
    w.circle("q1", 0, 0, 0.5f, c.density1, true);
    w.circle("q2", 0.9f, 0, 0.5f, c.density2, true);
    w.run("objects.world.q1.strength = 5; objects.world.q2.strength = 5");
    w.setVelocity("q1", c.speed1, 0);
    w.setVelocity("q2", -c.speed2, 0);
    w.step();
    ASSERT_EQ(1, w.calls("quib"));
    std::string a = w.name("quib", 1);
    std::string b = w.name("quib", 2);
    b2Body* bodyA = w.body(a.c_str());
    b2Body* bodyB = w.body(b.c_str());
    // Which name arrives first is not fixed, so each speed is looked up by name.
    float speedA = a == "q1" ? c.speed1 : c.speed2;
    float speedB = b == "q1" ? c.speed1 : c.speed2;
    float expected =
        (speedA > speedB ? speedA * bodyA->GetMass() : speedB * bodyB->GetMass()) / kNorm;
    EXPECT_NEAR(expected, w.argument("quib", 3), 1e-4f);
    // Quib-on-quib hits report zero damage, and neither strength of 5 changes.
    EXPECT_EQ(0, w.argument("quib", 4));
    EXPECT_EQ(5, w.number("objects.world.q1.strength"));
    EXPECT_EQ(5, w.number("objects.world.q2.strength"));
    EXPECT_EQ(0, w.calls("block"));
  }
}

// Parameter 11 set to 1 on q2 is what keeps q2 from wobbling while q1 does.
TEST_F(ContactTest, QuibImpactsWobbleBothQuibsUnlessTheyRefuse) {
  Record* q1 = world.circle("q1", 0, 0, 0.5f, 1, true);
  Record* q2 = world.circle("q2", 0.9f, 0, 0.5f, 1, true);
  world.run("setObjectParameter('q2', 11, 1)");
  world.setVelocity("q1", 100, 0);
  world.step();
  float impact = world.argument("quib", 3);
  EXPECT_TRUE(q1->wobbling);
  // The amplitude is 0.02 × impact, capped at 0.1.
  EXPECT_FLOAT_EQ(std::fmin(0.02f * impact, 0.1f), q1->wobbleStartAmplitude);
  EXPECT_FALSE(q2->wobbling);
}

// The defence offset is relative to the impact. For example, an offset of -1 leaves 1 point, which
// homing quibs cut to 0.2 before their first recorded hit.
TEST_F(ContactTest, QuibOnBlockDamageFollowsDefenceAndSpecialty) {
  struct Case {
    const char* label;
    const char* setup;
    float defence;  // added to the impact
    float share;    // of impact - defence that is dealt
    bool damaged;
  } cases[] = {
      {"plain hit", "", -1, 1, true},
      {"defence above the impact", "", 5, 1, false},
      {"defence exactly the impact", "", 0, 1, false},
      {"homing quib before its first recorded hit", "objects.world.q.definition = 'homing'", -1,
       0.2f, true},
      {"homing quib once the scripts set hasCollided",
       "objects.world.q.definition = 'homing'; objects.world.q.hasCollided = true", -1, 1, true},
      {"hasCollided that is not the boolean true",
       "objects.world.q.definition = 'homing'; objects.world.q.hasCollided = 1", -1, 0.2f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ContactWorld w;
    float impact = placeQuibByWood(w);
    // With an impact of about 7.85 and an offset of -1, the defence is about 6.85, so the damage
    // is 1 and strength 100 drops to 99.
    float defence = impact + c.defence;
    w.run("objects.world.b.strength = 100; objects.world.b.defence = " + std::to_string(defence) +
          "\n" + c.setup);
    Record* quib = w.game().world().findObject("q");
    EXPECT_EQ(-1, quib->timer);
    launchQuib(w);

    ASSERT_EQ(1, w.calls("quib"));
    EXPECT_EQ("q", w.name("quib", 1));
    EXPECT_EQ("b", w.name("quib", 2));
    EXPECT_NEAR(impact, w.argument("quib", 3), 1e-4f);
    // The damage can be negative. For a defence offset of 5 it is -5, and the reported value is
    // floor(-5) = -5 while the strength stays 100.
    float damage = (impact - defence) * c.share;
    // The callback gets the damage floored to a whole number, while the strength loses the
    // unfloored amount.
    EXPECT_EQ(std::floor(damage), w.argument("quib", 4));
    EXPECT_NEAR(c.damaged ? 100 - damage : 100, w.number("objects.world.b.strength"), 1e-4f);
    EXPECT_TRUE(w.boolean("deadBlocks.b == nil"));
    EXPECT_EQ(0, quib->timer) << "the first hit starts the quib's timer";
    EXPECT_EQ(0, w.calls("block")) << "no block rule, so no score";
    EXPECT_EQ(0, w.number("scoreTable.blocks.score"));
  }
}

// With strength 1 and an impact of about 7.85, the quib keeps min(1, 6.85 / 7.85 × 0.5) ≈ 0.44 of
// its speed, so about 21.8. A velocity factor of 4 gives about 3.5, which is capped to 1, so the
// speed stays 50. A strength equal to the impact gives 0.
TEST_F(ContactTest, QuibDestroyingABlockPassesThroughWithItsVelocityCut) {
  struct Case {
    const char* label;
    float strength;
    const char* setup;
  } cases[] = {
      {"most of the impact left", 1, ""},
      {"strength exactly the damage", 0, ""},  // 0 here means: strength = impact
      {"the velocity factor of the quib's set", 1,
       "blockTable.damageFactors.strong.velocityMultiplier.wood = 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ContactWorld w;
    float impact = placeQuibByWood(w);
    // A strength of 0 in a case stands for "equal to the impact", which is only known once the
    // quib is placed.
    float strength = c.strength == 0 ? impact : c.strength;
    w.run("objects.world.b.strength = " + std::to_string(strength) + "\n" + c.setup);
    // Read after the setup, so the override to 4 in the third case is the factor used.
    float velocityFactor = w.number("blockTable.damageFactors.strong.velocityMultiplier.wood");
    launchQuib(w);

    Record* quib = w.game().world().findObject("q");
    EXPECT_TRUE(w.boolean("deadBlocks.b == objects.world.b"));
    EXPECT_LE(w.number("objects.world.b.strength"), 0);
    EXPECT_EQ(std::floor(strength), w.argument("quib", 4)) << "the old strength is reported";
    // Both rules, capped at 1 and scaled by the velocity factor, produce the speed stored for the
    // quib to take after the step.
    float keep = std::fmin(1.0f, (impact - strength) / impact * velocityFactor);
    ASSERT_TRUE(quib->hasPendingVelocity);
    EXPECT_NEAR(keep * 50, quib->pendingVelocityX, 1e-3f);
    EXPECT_EQ(0, quib->pendingVelocityY);
    // The contact was disabled: the solver left the quib's velocity alone.
    EXPECT_NEAR(50, w.body("q")->GetLinearVelocity().x, 1e-3f);
  }
}

// The legacy path changes the body's velocity within the step instead of storing a pending one.
TEST_F(ContactTest, LegacyQuibsAreSlowedAtOnce) {
  float impact =
      quibHitsWood("objects.world.q.useLegacyCollisionPath = true; objects.world.b.strength = 1");
  Record* quib = world.game().world().findObject("q");
  float mass = world.body("q")->GetMass();
  // With an impact of about 7.85 and strength 1, remaining is about -6.85. The expression is then
  // about -17.5 × (-6.85 / 0.785) / 7.85 ≈ 19.5, which is capped to 1.
  float remaining = 1 - impact;
  float keep = std::fmin(1.0f, -1.75f * kNorm * (remaining / mass) / impact);
  EXPECT_FALSE(quib->hasPendingVelocity);
  EXPECT_NEAR(keep * 50, world.body("q")->GetLinearVelocity().x, 1e-3f);
  EXPECT_TRUE(world.boolean("deadBlocks.b ~= nil"));
}

// A string value falls through to the ordinary path, which stores a pending velocity.
TEST_F(ContactTest, UseLegacyCollisionPathCountsOnlyAsTheBooleanTrue) {
  quibHitsWood("objects.world.q.useLegacyCollisionPath = 'yes'; objects.world.b.strength = 1");
  EXPECT_TRUE(world.game().world().findObject("q")->hasPendingVelocity);
}

// A negative defence lets a quib without any impact destroy a block; with nothing to
// divide by, the quib keeps its velocity instead of getting a NaN one.
TEST_F(ContactTest, ZeroImpactDestructionLeavesTheQuibsVelocityAlone) {
  // Covers both the ordinary path and the legacy path.
  for (const char* legacy : {"false", "true"}) {
    SCOPED_TRACE(legacy);
    ContactWorld w;
    placeQuibByWood(w);
    w.run(std::string("objects.world.b.strength = 3; objects.world.b.defence = -5\n"
                      "objects.world.q.useLegacyCollisionPath = ") +
          legacy);
    // At speed 0 the impact is 0. A defence of -5 still gives 5 damage, which destroys strength 3,
    // and the callback reports the old strength of 3.
    launchQuib(w, 0);
    Record* quib = w.game().world().findObject("q");
    EXPECT_EQ(0, w.argument("quib", 3));
    EXPECT_EQ(3, w.argument("quib", 4));
    EXPECT_TRUE(w.boolean("deadBlocks.b ~= nil"));
    EXPECT_FALSE(quib->hasPendingVelocity);
    b2Vec2 velocity = w.body("q")->GetLinearVelocity();
    EXPECT_TRUE(std::isfinite(velocity.x) && std::isfinite(velocity.y));
  }
}

// A non-number strength means no damage: the callback reports 0 and the string is left as it was.
TEST_F(ContactTest, BlocksWithoutStrengthOrWorldEntryTakeNoDamage) {
  float impact = quibHitsWood("objects.world.b.strength = 'lots'");
  EXPECT_NEAR(impact, world.argument("quib", 3), 1e-4f);
  EXPECT_EQ(0, world.argument("quib", 4));
  EXPECT_EQ("lots", world.text("objects.world.b.strength"));
}

// Overwrites the material set by placeQuibByWood, so the factor of 2 drops out of the expected
// impact.
TEST_F(ContactTest, MissingAndMistypedFactorsCountAsOne) {
  // "stone" maps to a string in the quib's set: factor 1 for damage and velocity.
  quibHitsWood("objects.world.b.material = 'stone'");
  EXPECT_NEAR(world.body("q")->GetMass() * 50 / kNorm, world.argument("quib", 3), 1e-4f);
}

// 0.02 × 7.85 ≈ 0.157 is above the cap, so the quib's amplitude is exactly 0.1.
TEST_F(ContactTest, BlockImpactsStartWobblesOnDampedObjectsOnly) {
  quibHitsWood("");
  Record* quib = world.game().world().findObject("q");
  Record* b = world.game().world().findObject("b");
  EXPECT_TRUE(quib->wobbling);
  EXPECT_FLOAT_EQ(0.1f, quib->wobbleStartAmplitude) << "capped";
  EXPECT_FALSE(b->wobbling) << "no wobble damping";
}

// Block on block: both are damaged by the other's factor, the score grows by ten per
// whole point of damage counted.
//
// Two dynamic boxes "a" (moving right at 10) and "c" (at rest) overlapping; returns the
// impact |mA vA - mC vC| / 10.
float collideBlocks(ContactWorld& world, const std::string& setup) {
  world.box("a", 0, 0, 1, 1, 1);
  world.box("c", 0.95f, 0, 1, 1, 1);
  world.run("objects.world.a.material = 'wood'; objects.world.c.material = 'wood'\n" + setup);
  world.setVelocity("a", 10, 0);
  world.step();
  return world.body("a")->GetMass() * 10 / kNorm;
}

class BlockImpactTest : public ::testing::Test {
 protected:
  // The fixture's own world can only be used once, because the helper creates fixed names.
  float collide(const std::string& setup) { return collideBlocks(world, setup); }
  ContactWorld world;
};

TEST_F(BlockImpactTest, BothShieldedIsNotDamagedAndScoresNothing) {
  float impact = collide(
      "objects.world.a.strength = 10; objects.world.a.defence = 100\n"
      "objects.world.c.strength = 10; objects.world.c.defence = 100");
  // Both blocks meeting gives a single blockCollision call.
  ASSERT_EQ(1, world.calls("block"));
  EXPECT_NEAR(impact, world.argument("block", 3), 1e-4f);
  // Flags 4 and 5 are the damaged flag and the last logged argument. A defence of 100 is above the
  // impact for both blocks, so both are false.
  EXPECT_FALSE(world.flag("block", 4));
  EXPECT_FALSE(world.flag("block", 5));
  EXPECT_EQ(10, world.number("objects.world.a.strength"));
  EXPECT_EQ(0, world.number("scoreTable.blocks.score"));
}

TEST_F(BlockImpactTest, ShieldingIsStrictlyAboveTheScaledImpact) {
  // Defence exactly the impact: not shielded, 0 damage, counted 0.
  world.box("a", 0, 0, 1, 1, 1);
  world.box("c", 0.95f, 0, 1, 1, 1);
  // The impact is computed before the step so the defence can be set to exactly the same value.
  float impact = world.body("a")->GetMass() * 10 / kNorm;
  world.run("objects.world.a.strength = 10; objects.world.a.defence = " + std::to_string(impact) +
            "; objects.world.c.strength = 10; objects.world.c.defence = 100");
  world.setVelocity("a", 10, 0);
  world.step();
  EXPECT_TRUE(world.flag("block", 4));
  // With nothing left after the defence, strength 10 is unchanged and floor(0) × 10 adds nothing
  // to the score.
  EXPECT_NEAR(10, world.number("objects.world.a.strength"), 1e-4f);
  EXPECT_EQ(0, world.number("scoreTable.blocks.score"));
}

TEST_F(BlockImpactTest, ScoreAddsTenPerWholePointCountedOverTheCallbacksOwnChange) {
  struct Case {
    const char* label;
    const char* setup;
    float score;
  } cases[] = {
      {"a destroyed block counts its old strength: 12.7 scores 120",
       "objects.world.a.strength = 12.7; objects.world.a.defence = -100\n"
       "objects.world.c.defence = 1000",
       120},
      {"the score read before the callback wins",
       "objects.world.a.strength = 12.7; objects.world.a.defence = -100\n"
       "objects.world.c.defence = 1000; scoreTable.blocks.score = 5\n"
       "function blockCollision() scoreTable.blocks.score = 999 end",
       125},
      {"nothing counted leaves the callback's change",
       "function blockCollision() scoreTable.blocks.score = 999 end", 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh world per case, because collideBlocks uses fixed object names.
    ContactWorld fresh;
    collideBlocks(fresh, c.setup);
    EXPECT_EQ(c.score, fresh.number("scoreTable.blocks.score"));
  }
}

TEST_F(BlockImpactTest, EachBlockIsDamagedByTheOthersFactor) {
  // a's set doubles damage against wood: c takes 2 x impact - defence, a takes impact.
  float impact = collide(
      "objects.world.a.damageFactors = 'strong'\n"
      "objects.world.a.strength = 100; objects.world.c.strength = 100\n"
      "objects.world.c.defence = 0.25");
  // a is damaged by c's "plain" set, which has no factor, so a loses the bare impact.
  EXPECT_NEAR(100 - impact, world.number("objects.world.a.strength"), 1e-4f);
  EXPECT_NEAR(100 - (2 * impact - 0.25f), world.number("objects.world.c.strength"), 1e-4f);
  // Counted: both unscaled impacts less defences.
  float counted = impact + (impact - 0.25f);
  // Only whole points count. For example, an impact of 1.3 gives 1.3 + 1.05 = 2.35, which floors
  // to 2 and scores 20.
  EXPECT_EQ(std::floor(counted) * 10, world.number("scoreTable.blocks.score"));
  EXPECT_TRUE(world.flag("block", 4));
}

TEST_F(BlockImpactTest, NoStrengthStillCountsAsDamaged) {
  // With no strengths set, the damaged flag is still true and nothing is counted.
  collide("");
  EXPECT_TRUE(world.flag("block", 4));
  EXPECT_EQ(0, world.number("scoreTable.blocks.score"));
}

TEST_F(BlockImpactTest, ADestroyedBlockEntersDeadBlocks) {
  // Only c has a strength low enough to be destroyed. a has none, so it never enters deadBlocks.
  collide("objects.world.c.strength = 0.01");
  EXPECT_TRUE(world.boolean("deadBlocks.c == objects.world.c"));
  EXPECT_TRUE(world.boolean("deadBlocks.a == nil"));
}

TEST_F(BlockImpactTest, MissingTablesRaiseTheTableErrorAfterTheStep) {
  world.box("a", 0, 0, 1, 1, 1);
  world.box("c", 0.95f, 0, 1, 1, 1);
  // A set name missing from blockTable.damageFactors makes the table lookup fail during the step's
  // collision handling.
  world.run("objects.world.a.damageFactors = 'unknown'");
  world.setVelocity("a", 10, 0);
  vxtest::Thrown thrown = vxtest::thrownBy([&] { world.step(); });
  EXPECT_EQ("LuaException", thrown.kind);
  EXPECT_NE(std::string::npos, thrown.message.find("Tried to get value")) << thrown.message;
  // The error surfaces after the step has finished, so the physics world is no longer locked.
  EXPECT_FALSE(world.game().world().getPhysicsWorld()->IsLocked());
  // The world goes on stepping.
  world.run("objects.world.a.damageFactors = nil");
  world.step();
}

TEST_F(ContactTest, LoadingIgnoresContactsAndEditingKeepsOnlySensors) {
  // While loading, contacts are ignored entirely, so no quib callback is logged even though the
  // bodies overlap.
  world.game().world().setLoading(true);
  quibHitsWood("objects.world.b.strength = 1");
  EXPECT_EQ(0, world.calls("quib"));
  // Loading is switched back off before the editing half, which uses a separate game object.
  world.game().world().setLoading(false);

  ContactWorld editing;
  editing.game().renderer().setEditing(true);
  // The field overlaps the quib, so the quib's entry into it is the one contact that editing
  // keeps.
  editing.sensor("field", 0, 0, 2, 2);
  editing.circle("q", 0, 0, 0.5f, 1, true);
  editing.box("b", 0.9f, 0, 1, 1, 0);
  editing.run("objects.world.b.strength = 1");
  editing.setVelocity("q", 50, 0);
  editing.step();
  EXPECT_EQ(1, editing.calls("enter")) << "the static box and the static field never touch";
  EXPECT_EQ(0, editing.calls("quib"));
  EXPECT_EQ(1, editing.number("objects.world.b.strength"));
}

}  // namespace
