// Particle systems loaded from real description files through the scene resource manager
// on the recording context: loading, the simulation step by step (delay, stop times,
// rates, kill policies, frames, freezing, bounds, colour over life), the quads drawn on a
// context of the platform the system draws on, and the manager's particle-system cache.

#include "hgr/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "ParticleText.h"
#include "hgr/Camera.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/Dummy.h"
#include "hgr/ParticleSystemDescription.h"
#include "hgr/Scene.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "support/TgaFile.h"
#include "support/gr/RecordingContext.h"

namespace {

using hgr::ParticleSystem;
using Particle = hgr::ParticleSystem::Particle;

// The description text of one emission that emits one particle per second, particles
// that never die.
vxtest::ParticleText steadyText() {
  return vxtest::ParticleText()
      .set("systemmaxemissions", "1")
      .set("systemrate", "CONSTANT 1")
      .set("particlelifetime", "CONSTANT -1");
}

// One particle of size 2 that stays at the position (1, 2, 3 unless given) from its
// system.
vxtest::ParticleText oneStillParticleText(const char* position = "POINT 1 2 3") {
  return steadyText()
      .set("emissionmaxparticles", "1")
      .set("particlestartposition", position)
      .set("particlestartsize", "CONSTANT 2")
      .set("particleendsize", "CONSTANT 2")
      .set("gravity", "0");
}

class ParticleSystemTest : public ::testing::Test {
 protected:
  explicit ParticleSystemTest(
      gr::Context::PlatformType platform = gr::Context::PLATFORM_GL2,
      gr::Context::OrientationType orientation = gr::Context::ORIENTATION_NONE)
      : context(new vxtest::RecordingContext(320, 240, orientation, platform)),
        manager(new hgr::DefaultResourceManager(context.ptr())) {
    vxtest::makeDirectory(folder / "fx");
    folder.write("fx/spark.tga", vxtest::tgaFile(2, 2, 0xFFFFFFFFu));
    std::srand(7);
  }

  std::string file(const vxtest::ParticleText& text, const std::string& name = "fx/effect.prs") {
    return folder.write(name, text.text());
  }

  lang::Ptr<ParticleSystem> load(const vxtest::ParticleText& text) {
    return new ParticleSystem(context.ptr(), file(text).c_str(), manager.ptr(), "", "");
  }

  // Updates n times by dt.
  static void run(ParticleSystem& system, int n, float dt) {
    for (int i = 0; i < n; ++i) {
      system.update(dt);
    }
  }

  static std::vector<float> ages(const ParticleSystem& system) {
    std::vector<float> result;
    for (const ParticleSystem::Emission& emission : system.emissions()) {
      for (const Particle& p : emission.particles) {
        result.push_back(p.age);
      }
    }
    return result;
  }

  static const Particle& onlyParticle(const ParticleSystem& system) {
    EXPECT_EQ(1, system.particles());
    return system.emissions()[0].particles[0];
  }

  vxtest::TempFolder folder;
  lang::Ptr<vxtest::RecordingContext> context;
  lang::Ptr<hgr::DefaultResourceManager> manager;
};

TEST_F(ParticleSystemTest, LoadsTheDescriptionWithItsTextureAndShaderFromTheFilesFolder) {
  const lang::Ptr<ParticleSystem> system = load(steadyText().set("textureframes", "16"));
  const std::string path = folder / "fx/effect.prs";
  EXPECT_STREQ(path.c_str(), system->name().c_str());
  EXPECT_EQ(hgr::Node::NODE_PARTICLESYSTEM, system->classId());
  ParticleSystem::Description* d = system->description();
  ASSERT_NE(nullptr, d->texture.ptr());
  ASSERT_NE(nullptr, d->shader.ptr());
  EXPECT_EQ(1u, context->callsStartingWith("createTexture(" + folder / "fx/spark.tga").size());
  EXPECT_EQ(1u, context->callsStartingWith("createShader(particles,0)").size());
  EXPECT_EQ(d->texture.ptr(), d->shader->getTexture("BASEMAP"));
  lang::Array<gr::Shader*> shaders;
  system->getShaders(shaders);
  ASSERT_EQ(1, shaders.size());
  EXPECT_EQ(d->shader.ptr(), shaders[0]);
  // Four by four frames, row by row.
  EXPECT_FLOAT_EQ(0.25f, d->frameCellSize);
  ASSERT_EQ(32, d->frameTable.size());
  EXPECT_FLOAT_EQ(0.25f, d->frameTable[2 * 5]);
  EXPECT_FLOAT_EQ(0.25f, d->frameTable[2 * 5 + 1]);
  EXPECT_FLOAT_EQ(0.75f, d->frameTable[2 * 15]);
  EXPECT_FLOAT_EQ(0.75f, d->frameTable[2 * 15 + 1]);
  EXPECT_EQ(0, system->particles());
}

TEST_F(ParticleSystemTest, GivenFoldersAreUsedWholeOrRefused) {
  vxtest::makeDirectory(folder / "textures");
  folder.write("textures/spark.tga", vxtest::tgaFile(2, 2, 0xFFFFFFFFu));
  const std::string textures = folder / "textures";
  lang::Ptr<ParticleSystem> system = new ParticleSystem(context.ptr(), file(steadyText()).c_str(),
                                                        manager.ptr(), textures.c_str(), "shaders");
  EXPECT_EQ(1u, context->callsStartingWith("createTexture(" + textures + "/spark.tga").size());

  // A long folder is used whole; one longer than a path may be is refused, never cut
  // into another folder.
  const auto folderOf = [&](size_t length) {
    return folder / std::string(length - folder.path().size() - 1, 'f');
  };
  const std::string longFolder = folderOf(200);
  const vxtest::Thrown missing = vxtest::thrownBy([&] {
    lang::Ptr<ParticleSystem>(new ParticleSystem(context.ptr(), file(steadyText()).c_str(),
                                                 manager.ptr(), longFolder.c_str(), ""));
  });
  EXPECT_EQ("IOException", missing.kind);
  // The load and the manager's base-name retry, both under the whole folder.
  EXPECT_EQ(2u, context->callsStartingWith("createTexture(" + longFolder + "/spark.tga)").size());
  const std::string tooLong = folderOf(250);
  const vxtest::Thrown thrown = vxtest::thrownBy([&] {
    lang::Ptr<ParticleSystem>(new ParticleSystem(context.ptr(), file(steadyText()).c_str(),
                                                 manager.ptr(), tooLong.c_str(), ""));
  });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ("Too long path name: \"" + tooLong + "\"", thrown.message);
  EXPECT_EQ(0u, context->callsStartingWith("createTexture(" + tooLong.substr(0, 249)).size());
}

TEST_F(ParticleSystemTest, LoadFailuresPassToTheCaller) {
  const std::string path = folder / "fx/effect.prs";
  struct Case {
    const char* label;
    vxtest::ParticleText text;
    const char* kind;
    std::string message;
  };
  const Case cases[] = {
      {"a check", steadyText().set("textureframes", "0"), "IOException",
       "Invalid value in \"" + path + "\": TextureFrames=0 (not square of integer)"},
      {"a texture outside its folder", steadyText().set("texturename", "../secret.tga"),
       "IOException",
       "Invalid file name \"../secret.tga\": it must stay inside \"" + folder / "fx" + "\""},
      {"a missing texture", steadyText().set("texturename", "none.tga"), "IOException",
       "Failed to open " + folder / "fx/none.tga" + " with errno 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    file(c.text);
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { load(c.text); });
    EXPECT_EQ(c.kind, thrown.kind);
    EXPECT_EQ(c.message, thrown.message);
  }
}

// Copies share the description of the system they were made from: a reload that fails
// (the file, a setting, the check, the texture) leaves it as it was, so every copy still
// resets and clones on the old settings; a reload that works gives all of them the new.
TEST_F(ParticleSystemTest, AFailedReloadLeavesTheSharedDescriptionAsItWas) {
  // Launches one emission a second, up to three.
  lang::Ptr<ParticleSystem> system =
      load(steadyText().set("systemmaxemissions", "3").set("textureframes", "4"));
  const std::string name = system->name().c_str();
  ParticleSystem::Description* d = system->description();
  const gr::Texture* texture = d->texture;
  const gr::Shader* shader = d->shader;
  const lang::Ptr<ParticleSystem> copies[] = {static_cast<ParticleSystem*>(system->clone()),
                                              static_cast<ParticleSystem*>(system->clone())};
  // Each bad file sets other maxima and frames before the setting that fails it, so a
  // description left half-read shows.
  const vxtest::ParticleText changed = steadyText()
                                           .set("systemmaxemissions", "5")
                                           .set("emissionmaxparticles", "2")
                                           .set("textureframes", "9");
  vxtest::makeDirectory(folder / "other");
  folder.write("other/spark.tga", vxtest::tgaFile(2, 2, 0xFFFFFFFFu));
  struct Case {
    const char* label;
    std::string file;
  };
  const Case cases[] = {
      {"a file that is not there", folder / "fx/none.prs"},
      {"the last setting missing",
       file(vxtest::ParticleText(changed).remove("shadername"), "fx/unnamed.prs")},
      {"a setting the check refuses",
       file(vxtest::ParticleText(changed).set("textureframerate", "100.5"), "fx/fast.prs")},
      {"a texture that is not there",
       file(vxtest::ParticleText(changed).set("texturename", "none.tga"), "fx/bare.prs")},
  };
  const auto systems = [&] { return std::vector<ParticleSystem*>{system, copies[0], copies[1]}; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const vxtest::Thrown thrown = vxtest::thrownBy(
        [&] { system->load(context.ptr(), c.file.c_str(), manager.ptr(), "", ""); });
    EXPECT_EQ("IOException", thrown.kind);
    EXPECT_EQ(name, system->name().c_str());
    EXPECT_EQ(3, d->systemMaxEmissions);
    EXPECT_EQ(8, d->emissionMaxParticles);
    EXPECT_EQ(4, d->textureFrames);
    EXPECT_EQ(0.f, d->textureFrameRate);
    EXPECT_STREQ("spark.tga", d->textureName.c_str());
    EXPECT_EQ(texture, d->texture.ptr());
    EXPECT_EQ(shader, d->shader.ptr());
    for (ParticleSystem* s : systems()) {
      EXPECT_EQ(d, s->description());
      EXPECT_EQ("none", vxtest::thrownBy([&] { s->reset(); }).kind);
      lang::Ptr<ParticleSystem> copy;
      EXPECT_EQ("none",
                vxtest::thrownBy([&] { copy = static_cast<ParticleSystem*>(s->clone()); }).kind);
      ASSERT_TRUE(copy);
      run(*copy, 5, 1.f);
      EXPECT_EQ(3, copy->emissions().size());
    }
    EXPECT_EQ(8, d->frameTable.size());
  }

  const std::string good = file(changed, "other/good.prs");
  system->load(context.ptr(), good.c_str(), manager.ptr(), "", "");
  EXPECT_STREQ(good.c_str(), system->name().c_str());
  EXPECT_EQ(18, d->frameTable.size());
  for (ParticleSystem* s : systems()) {
    s->reset();
    run(*s, 6, 1.f);
    EXPECT_EQ(5, s->emissions().size());
  }
}

TEST_F(ParticleSystemTest, ASystemBuiltFromADescriptionIsChecked) {
  lang::Ptr<ParticleSystem::Description> d = new ParticleSystem::Description;
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { ParticleSystem system(d); });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ(
      "Invalid value in \"particle system description\": SystemMaxEmissions=0 (out-of-range, "
      "max is 10922)",
      thrown.message);
  const vxtest::Thrown none = vxtest::thrownBy([] { ParticleSystem system(nullptr); });
  EXPECT_EQ("Exception", none.kind);
  EXPECT_EQ("Cannot make a particle system without a description", none.message);

  // A valid one made in code runs; its frame count of 1 leaves nothing to divide by 0.
  const lang::Ptr<ParticleSystem> loaded = load(steadyText());
  lang::Ptr<ParticleSystem> made = new ParticleSystem(loaded->description());
  made->update(1.f);
  EXPECT_EQ(1, made->particles());
}

TEST_F(ParticleSystemTest, ADelayOfTwoSecondsHoldsEverythingBack) {
  lang::Ptr<ParticleSystem> system = load(steadyText());
  system->setDelay(2.f);
  run(*system, 3, 0.5f);
  EXPECT_EQ(0, system->emissions().size());
  system->update(0.5f);
  // The age has reached the delay: the first emission is launched.
  EXPECT_EQ(0, system->emissions().size());
  EXPECT_FLOAT_EQ(0.5f, system->accumulator());
  system->update(0.5f);
  EXPECT_EQ(1, system->emissions().size());
}

TEST_F(ParticleSystemTest, ATimeStepMustBeAFiniteNumberOfSecondsZeroOrMore) {
  const std::string path = folder / "fx/effect.prs";
  struct Case {
    const char* label;
    float dt;
    // What the refusal names the step as; empty when the step is taken.
    const char* refused;
  };
  const Case cases[] = {
      {"zero", 0.f, ""},
      {"negative zero", -0.f, ""},
      {"the largest finite step", FLT_MAX, ""},
      {"the smallest negative step", -std::numeric_limits<float>::denorm_min(), "-1.4013e-45"},
      {"half a second back", -0.5f, "-0.5"},
      {"endless", std::numeric_limits<float>::infinity(), "inf"},
      {"endlessly back", -std::numeric_limits<float>::infinity(), "-inf"},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    lang::Ptr<ParticleSystem> system =
        load(steadyText().set("systemrate", "CONSTANT 0.75").set("emissionrate", "CONSTANT 1.5"));
    run(*system, 2, 1.f);
    ASSERT_EQ(1, system->emissions().size());
    const float age = system->age();
    const float accumulator = system->accumulator();
    const float emitted = system->emissions()[0].accumulator;
    const std::vector<float> before = ages(*system);
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { system->update(c.dt); });
    if (*c.refused == 0) {
      EXPECT_EQ("none", thrown.kind);
      EXPECT_EQ(age + c.dt, system->age());
      continue;
    }
    EXPECT_EQ("Exception", thrown.kind);
    EXPECT_EQ(std::string("Invalid time step ") + c.refused + " for particle system \"" + path +
                  "\": it must be a finite number of seconds, 0 or more",
              thrown.message);
    // Nothing moved: the next good step carries on from where the system was.
    EXPECT_EQ(age, system->age());
    EXPECT_EQ(accumulator, system->accumulator());
    ASSERT_EQ(1, system->emissions().size());
    EXPECT_EQ(emitted, system->emissions()[0].accumulator);
    EXPECT_EQ(before, ages(*system));
    // The emission's half particle and this second's one and a half make two more.
    system->update(1.f);
    EXPECT_FLOAT_EQ(age + 1.f, system->age());
    EXPECT_EQ(before.size() + 2, ages(*system).size());
  }
}

TEST_F(ParticleSystemTest, AStopTimeOfZeroLaunchesNothingAndANegativeOneNeverStops) {
  lang::Ptr<ParticleSystem> never = load(steadyText().set("systemstoptime", "CONSTANT 0"));
  run(*never, 5, 1.f);
  EXPECT_EQ(0, never->emissions().size());

  vxtest::ParticleText text = steadyText()
                                  .set("systemmaxemissions", "100")
                                  .set("systemstoptime", "CONSTANT -1")
                                  .set("emissionrate", "CONSTANT 0");
  lang::Ptr<ParticleSystem> always = load(text);
  run(*always, 50, 1.f);
  EXPECT_EQ(50, always->emissions().size());

  // A stop time of 3 s launches during the first three seconds only, counted from the
  // end of the delay.
  struct Case {
    float delay;
    int emissions;
  };
  const Case cases[] = {{0.f, 2}, {2.f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    lang::Ptr<ParticleSystem> three = load(text.set("systemstoptime", "CONSTANT 3"));
    three->setDelay(c.delay);
    run(*three, 10, 1.f);
    EXPECT_EQ(c.emissions, three->emissions().size());
  }
}

TEST_F(ParticleSystemTest, ANegativeRateResetsTheAccumulator) {
  lang::Ptr<ParticleSystem> system = load(steadyText().set("systemrate", "CONSTANT 0.5"));
  ParticleSystem::Description* d = system->description();
  system->update(1.f);
  EXPECT_FLOAT_EQ(0.5f, system->accumulator());
  d->systemRate.setConstant(-3.f);
  system->update(1.f);
  EXPECT_FLOAT_EQ(0.f, system->accumulator());
  d->systemRate.setConstant(0.5f);
  system->update(1.f);
  EXPECT_EQ(0, system->emissions().size());
  system->update(1.f);
  ASSERT_EQ(1, system->emissions().size());

  // The same for an emission's particles.
  d->emissionRate.setConstant(-3.f);
  system->update(1.f);
  EXPECT_FLOAT_EQ(0.f, system->emissions()[0].accumulator);
  // Only the particle of the emission's first second.
  EXPECT_EQ(1, system->particles());
}

TEST_F(ParticleSystemTest, AFullEmissionFollowsItsKillType) {
  struct Case {
    const char* kill;
    std::vector<float> ages;
  };
  const Case cases[] = {
      // Nothing is emitted until one dies.
      {"NONE", {4, 3, 2}},
      // The oldest is replaced in place.
      {"OLDEST", {1, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kill);
    lang::Ptr<ParticleSystem> system =
        load(steadyText().set("emissionmaxparticles", "3").set("emissionlimitkill", c.kill));
    run(*system, 3, 1.f);
    EXPECT_EQ((std::vector<float>{3, 2, 1}), ages(*system));
    system->update(1.f);
    EXPECT_EQ(c.ages, ages(*system));
  }
  // RANDOM replaces one of them in place.
  lang::Ptr<ParticleSystem> system =
      load(steadyText().set("emissionmaxparticles", "3").set("emissionlimitkill", "RANDOM"));
  run(*system, 6, 1.f);
  const std::vector<float> random = ages(*system);
  ASSERT_EQ(3u, random.size());
  EXPECT_EQ(1, std::count(random.begin(), random.end(), 1.f));
}

TEST_F(ParticleSystemTest, GetNewAndKillOldKeepTheirRules) {
  lang::Array<Particle> particles;
  // Room left: a zeroed element is appended.
  Particle* first = ParticleSystem::getNew(particles, 2, ParticleSystem::KILL_NONE);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(0.f, first->age);
  EXPECT_EQ(0.f, first->alpha);
  ParticleSystem::getNew(particles, 2, ParticleSystem::KILL_NONE);
  ASSERT_EQ(2, particles.size());
  // Full, and nobody older than 0: OLDEST gives none; the first of equal ages wins.
  EXPECT_EQ(nullptr, ParticleSystem::getNew(particles, 2, ParticleSystem::KILL_OLDEST));
  particles[0].age = 5;
  particles[1].age = 5;
  EXPECT_EQ(&particles[0], ParticleSystem::getNew(particles, 2, ParticleSystem::KILL_OLDEST));
  EXPECT_EQ(nullptr, ParticleSystem::getNew(particles, 2, ParticleSystem::KILL_NONE));
  // A maximum of 0 gives none even for RANDOM.
  lang::Array<Particle> none;
  EXPECT_EQ(nullptr, ParticleSystem::getNew(none, 0, ParticleSystem::KILL_RANDOM));

  // Lifetime 2 dies at age 2 (not at 1.9); 0 and below never die by age.
  const float lives[][2] = {{2, 2}, {2, 1.9f}, {0, 100}, {-1, 100}, {2, 3}};
  lang::Array<Particle> mixed;
  for (const auto& life : lives) {
    Particle p;
    p.lifetime = life[0];
    p.age = life[1];
    mixed.add(p);
  }
  ParticleSystem::killOld(mixed);
  ASSERT_EQ(3, mixed.size());
  // The last alive element moved into the first dead one's place.
  EXPECT_FLOAT_EQ(-1, mixed[0].lifetime);
  EXPECT_FLOAT_EQ(1.9f, mixed[1].age);
  EXPECT_FLOAT_EQ(0, mixed[2].lifetime);
}

TEST_F(ParticleSystemTest, SixteenFramesLoopAtTenFramesASecond) {
  const vxtest::ParticleText tenASecond = steadyText()
                                              .set("systemrate", "CONSTANT 10")
                                              .set("emissionrate", "CONSTANT 10")
                                              .set("emissionmaxparticles", "1")
                                              .set("textureframes", "16");
  lang::Ptr<ParticleSystem> system =
      load(vxtest::ParticleText(tenASecond).set("textureframerate", "10"));
  std::vector<int> frames;
  for (int i = 0; i < 17; ++i) {
    system->update(0.1f);
    frames.push_back(onlyParticle(*system).frame);
  }
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1}), frames);

  // At rate 0 the frame never changes.
  lang::Ptr<ParticleSystem> still =
      load(vxtest::ParticleText(tenASecond).set("textureframerate", "0"));
  run(*still, 30, 0.1f);
  EXPECT_EQ(0, onlyParticle(*still).frame);
}

// A copy resets the shared description from 16 frames to 4: the system keeps choosing
// among its own 16 for every kind of animation, at birth and later, until its own reset
// takes the 4.
TEST_F(ParticleSystemTest, AFrameCountChangedInTheSharedDescriptionWaitsForTheSystemsReset) {
  struct Case {
    const char* animation;
    const char* frameRate;
  };
  const Case cases[] = {
      {"LOOP", "10"},
      {"LIFE", "100"},
      {"RANDOM", "100"},
      // Chosen at birth only.
      {"RANDOM", "0"},
  };
  const auto frames = [](const ParticleSystem& system) {
    std::vector<int> result;
    for (const ParticleSystem::Emission& emission : system.emissions()) {
      for (const Particle& p : emission.particles) {
        result.push_back(p.frame);
      }
    }
    std::sort(result.begin(), result.end());
    return result;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.animation) + " at " + c.frameRate);
    // One emission from the first step, twenty particles a second, each living two
    // seconds.
    lang::Ptr<ParticleSystem> system = load(steadyText()
                                                .set("systemrate", "CONSTANT 10")
                                                .set("emissionrate", "CONSTANT 20")
                                                .set("emissionmaxparticles", "64")
                                                .set("particlelifetime", "CONSTANT 2")
                                                .set("textureframes", "16")
                                                .set("textureanimation", c.animation)
                                                .set("textureframerate", c.frameRate));
    lang::Ptr<ParticleSystem> copy = static_cast<ParticleSystem*>(system->clone());
    system->description()->textureFrames = 4;
    copy->reset();
    run(*system, 20, 0.1f);
    std::vector<int> shown = frames(*system);
    ASSERT_GT(shown.size(), 30u);
    EXPECT_GE(shown.front(), 0);
    EXPECT_GE(shown.back(), 4);
    EXPECT_LT(shown.back(), 16);

    system->reset();
    run(*system, 20, 0.1f);
    shown = frames(*system);
    ASSERT_GT(shown.size(), 30u);
    EXPECT_GE(shown.front(), 0);
    EXPECT_LT(shown.back(), 4);
  }
}

TEST_F(ParticleSystemTest, LifeAnimationShowsTheFrameOfTheAgeAndStaysForEndlessParticles) {
  // One particle of the given lifetime, with 4 frames animated over its life.
  auto lifeAnimated = [&](const char* lifetime) {
    return load(steadyText()
                    .set("emissionmaxparticles", "1")
                    .set("particlelifetime", lifetime)
                    .set("textureframes", "4")
                    .set("textureanimation", "LIFE")
                    .set("textureframerate", "100"));
  };
  lang::Ptr<ParticleSystem> system = lifeAnimated("CONSTANT 4");
  run(*system, 3, 1.f);
  // The frame is chosen from the age before the step: 2 s of 4 s.
  EXPECT_EQ(2, onlyParticle(*system).frame);

  lang::Ptr<ParticleSystem> endless = lifeAnimated("CONSTANT 0");
  run(*endless, 5, 1.f);
  EXPECT_EQ(0, onlyParticle(*endless).frame);
}

TEST_F(ParticleSystemTest, ParticlesWithoutALifetimeGetNoChangeRates) {
  lang::Ptr<ParticleSystem> system =
      load(steadyText()
               .set("emissionmaxparticles", "1")
               .set("particlelifetime", "CONSTANT 0")
               .set("particlestartsize", "CONSTANT 1")
               .set("particleendsize", "CONSTANT 5")
               .set("particlespritestartrotationspeed", "CONSTANT 90")
               .set("particlespriteendrotationspeed", "CONSTANT 180")
               .set("particlestartalpha", "CONSTANT 1")
               .set("particleendalpha", "CONSTANT 0"));
  run(*system, 3, 1.f);
  const Particle& p = onlyParticle(*system);
  EXPECT_EQ(0.f, p.sizeChange);
  EXPECT_EQ(0.f, p.rotationSpeedChange);
  EXPECT_EQ(0.f, p.alphaChange);
  EXPECT_FLOAT_EQ(1.f, p.size);
  EXPECT_FLOAT_EQ(1.f, p.alpha);
  EXPECT_FLOAT_EQ(90.f * 0.017453292f, p.rotationSpeed);
  EXPECT_FLOAT_EQ(3 * 90.f * 0.017453292f, p.rotation);
}

TEST_F(ParticleSystemTest, ColourAlphaAndSizeFollowTheirStartAndEndValuesOverLife) {
  lang::Ptr<ParticleSystem> system = load(steadyText()
                                              .set("emissionmaxparticles", "1")
                                              .set("particlelifetime", "CONSTANT 4")
                                              .set("particlestartcolor", "POINT 1 0 0.5")
                                              .set("particleendcolor", "POINT 0 1 0.5")
                                              .set("particlestartalpha", "CONSTANT 1")
                                              .set("particleendalpha", "CONSTANT 0")
                                              .set("particlestartsize", "CONSTANT 2")
                                              .set("particleendsize", "CONSTANT 6"));
  system->update(1.f);
  const Particle& p = onlyParticle(*system);
  EXPECT_FLOAT_EQ(0.75f, p.colour.x);
  EXPECT_FLOAT_EQ(0.25f, p.colour.y);
  EXPECT_FLOAT_EQ(0.5f, p.colour.z);
  EXPECT_FLOAT_EQ(0.75f, p.alpha);
  EXPECT_FLOAT_EQ(3.f, p.size);
  system->update(2.f);
  EXPECT_FLOAT_EQ(0.25f, onlyParticle(*system).alpha);
}

TEST_F(ParticleSystemTest, ASystemNobodyDrawsFreezesAfterOneSecond) {
  hgr::Camera camera;
  struct Case {
    const char* label;
    bool rendered;
    const char* always;
    float age;
  };
  const Case cases[] = {
      // Rendered at 1 s, then 1.2 s without a render: the third step is skipped.
      {"rendered once", true, "false", 2.2f},
      {"updated always", true, "true", 2.8f},
      {"never rendered", false, "false", 2.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    lang::Ptr<ParticleSystem> system =
        load(steadyText().set("emissionmaxparticles", "1").set("particleupdatealways", c.always));
    system->update(1.f);
    if (c.rendered) {
      system->render(context.ptr(), &camera, 0);
      EXPECT_EQ(0.f, system->timeSinceRender());
    }
    run(*system, 3, 0.6f);
    EXPECT_FLOAT_EQ(c.age, onlyParticle(*system).age);
  }
  // On this OpenGL context nothing is drawn.
  EXPECT_TRUE(context->primitives().empty());
}

TEST_F(ParticleSystemTest, TheWorldBoxGrowsByTheSizeAroundEveryParticle) {
  lang::Ptr<ParticleSystem> system = load(oneStillParticleText());
  system->setPosition(math::float3(10, 0, 0));
  system->update(0.f);
  // Nothing emitted yet: the box is empty, its minimum above its maximum.
  EXPECT_TRUE(system->boundBoxIsWorld());
  EXPECT_GT(system->boundBoxMin().x, system->boundBoxMax().x);
  system->update(1.f);
  EXPECT_EQ(math::float3(9, 0, 1), system->boundBoxMin());
  EXPECT_EQ(math::float3(13, 4, 5), system->boundBoxMax());
}

// The scene's animation step gives every system its world transform from one walk: a
// chain of systems, each one step along x from its parent, under a scene that is itself
// moved, updates each at its own world place (and in linear time, where a climb to the
// root per system is quadratic over the chain).
TEST_F(ParticleSystemTest, SystemsDeepInAChainUpdateAtTheirWorldPlaces) {
  lang::Ptr<ParticleSystem> first = load(oneStillParticleText());
  lang::Ptr<hgr::Node> root = new hgr::Dummy;
  root->setPosition(math::float3(100, 0, 0));
  lang::Ptr<hgr::Scene> scene = new hgr::Scene;
  scene->setPosition(math::float3(5, 0, 0));
  scene->linkTo(root);
  const int depth = 20000;
  first->setPosition(math::float3(1, 0, 0));
  // Copies made before any linking: a copy takes the subtree along.
  std::vector<ParticleSystem*> chain{first.ptr()};
  for (int i = 1; i < depth; ++i) {
    chain.push_back(static_cast<ParticleSystem*>(first->clone()));
  }
  hgr::Node* parent = scene;
  for (ParticleSystem* system : chain) {
    system->linkTo(parent);
    parent = system;
  }
  scene->applyAnimations(0.f, 0.f);
  scene->applyAnimations(0.f, 1.f);
  for (int i = 0; i < depth; i += depth / 10 - 1) {
    SCOPED_TRACE(i);
    // The system sits at 105 + (i + 1) along x; its particle 1, 2, 3 from there, size 2.
    EXPECT_EQ(math::float3(float(105 + i + 1) - 1.f, 0, 1), chain[i]->boundBoxMin());
  }
  EXPECT_EQ(math::float3(float(105 + depth) + 3.f, 4, 5), chain.back()->boundBoxMax());
}

TEST_F(ParticleSystemTest, ParticlesMoveByTheirVelocityWindGravityAndTheParentsVelocity) {
  lang::Ptr<ParticleSystem> system = load(steadyText()
                                              .set("systemrate", "CONSTANT 2")
                                              .set("emissionrate", "CONSTANT 2")
                                              .set("emissionmaxparticles", "1")
                                              .set("particlestartvelocity", "POINT 1 0 0")
                                              .set("wind", "0 0 2")
                                              .set("gravity", "-10"));
  system->setParentVelocity(math::float3(0, 0, 1));
  system->update(0.5f);
  const Particle& p = onlyParticle(*system);
  EXPECT_EQ(math::float3(1, -5, 3), p.velocity);
  EXPECT_EQ(math::float3(0.5f, -2.5f, 1.5f), p.position);
}

TEST_F(ParticleSystemTest, ACopyStartsAfreshWithTheSameDescriptionDelayAndNormal) {
  lang::Ptr<ParticleSystem> system = load(steadyText());
  system->setDelay(0.5f);
  system->setParentVelocity(math::float3(1, 2, 3));
  system->setUserNormal(math::float3(0, 0, 1));
  run(*system, 3, 1.f);
  ASSERT_EQ(1, system->emissions().size());
  lang::Ptr<ParticleSystem> copy = static_cast<ParticleSystem*>(system->clone());
  EXPECT_EQ(system->description(), copy->description());
  EXPECT_EQ(0, copy->emissions().size());
  EXPECT_EQ(0.f, copy->age());
  EXPECT_FLOAT_EQ(0.5f, copy->delay());
  EXPECT_EQ(math::float3(1, 2, 3), copy->parentVelocity());
  EXPECT_EQ(math::float3(0, 0, 1), copy->userNormalBasis().getColumn(2));
  EXPECT_STREQ(system->name().c_str(), copy->name().c_str());
}

TEST_F(ParticleSystemTest, Log2iCountsHalvings) {
  const int cases[][2] = {{-5, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {1023, 9}, {1024, 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(c[1], ParticleSystem::log2i(c[0])) << c[0];
  }
}

TEST_F(ParticleSystemTest, TheFirstRequestGivesTheCachedSystemAndLaterOnesCopies) {
  vxtest::makeDirectory(folder / "other");
  folder.write("other/spark.tga", vxtest::tgaFile(2, 2, 0xFFFFFFFFu));
  const std::string first = file(steadyText(), "fx/smoke.prs");
  const std::string second = file(steadyText().set("systemmaxemissions", "3"), "other/smoke.prs");
  ParticleSystem* cached = manager->getParticleSystem(first.c_str(), "", "");
  ASSERT_NE(nullptr, cached);
  // Held by the cache alone.
  EXPECT_EQ(1, cached->referenceCount());
  lang::Ptr<ParticleSystem> copy = manager->getParticleSystem(first.c_str(), "", "");
  EXPECT_NE(cached, copy.ptr());
  EXPECT_EQ(cached->description(), copy->description());
  // The same base name in another folder shares the entry: a copy of the first file's.
  lang::Ptr<ParticleSystem> other = manager->getParticleSystem(second.c_str(), "", "");
  EXPECT_EQ(cached->description(), other->description());
  EXPECT_EQ(1, other->description()->systemMaxEmissions);
  EXPECT_EQ(1u, context->callsStartingWith("createShader(particles").size());
}

// One particle of size 2, 10 units ahead of a camera at the origin looking along +Z.
vxtest::ParticleText centredSquare() {
  return oneStillParticleText("POINT 0 0 10").set("textureframes", "4");
}

// The quads a system draws, through a context that reports the platform it draws on.
class ParticleQuadTest : public ParticleSystemTest {
 protected:
  explicit ParticleQuadTest(
      gr::Context::PlatformType platform = gr::Context::PLATFORM_GLES2,
      gr::Context::OrientationType orientation = gr::Context::ORIENTATION_NONE)
      : ParticleSystemTest(platform, orientation) {
    camera->setHorizontalFov(1.5f);
    camera->setFront(1.f);
    camera->setBack(100.f);
    context->setViewport(gr::Rect(320, 240));
  }

  // The camera at the origin looking along +Z draws the system, which is updated by dt
  // first.
  void draw(ParticleSystem& system, float dt) {
    system.linkTo(camera);
    system.update(dt);
    context->clearRecords();
    camera->render(context.ptr());
  }

  // The vertices of the last draw.
  size_t drawnVertices() const {
    return context->primitives().empty() ? 0 : context->primitives().back().positions.size();
  }

  // Raises the maxima of the shared description of a system of one emission of one
  // particle after its first draw, both and then the particles of an emission alone: the
  // system keeps to its own until reset, then its lists and the primitive it draws with
  // hold the new ones. Maxima the description's
  // check refuses are refused by reset, which then changes nothing.
  void expectMaximaTakenAtReset(size_t verticesPerParticle) {
    const std::string path = folder / "fx/effect.prs";
    lang::Ptr<ParticleSystem> system = load(steadyText()
                                                .set("systemrate", "CONSTANT 10")
                                                .set("emissionrate", "CONSTANT 10")
                                                .set("emissionmaxparticles", "1")
                                                .set("particlelifetime", "CONSTANT -1")
                                                .set("particlestartposition", "POINT 0 0 10"));
    draw(*system, 1.f);
    EXPECT_EQ(verticesPerParticle, drawnVertices());
    ParticleSystem::Description* d = system->description();
    d->systemMaxEmissions = 4;
    d->emissionMaxParticles = 8;
    draw(*system, 1.f);
    EXPECT_EQ(1, system->particles());
    EXPECT_EQ(verticesPerParticle, drawnVertices());

    system->reset();
    draw(*system, 1.f);
    EXPECT_EQ(32, system->particles());
    EXPECT_EQ(32 * verticesPerParticle, drawnVertices());

    // The particles of an emission alone raised: ten a second fill each of the four.
    d->emissionMaxParticles = 10;
    system->reset();
    draw(*system, 1.f);
    EXPECT_EQ(40, system->particles());
    EXPECT_EQ(40 * verticesPerParticle, drawnVertices());

    // Four emissions of 2,731 particles: one more than a system may hold.
    d->emissionMaxParticles = 2731;
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { system->reset(); });
    EXPECT_EQ("IOException", thrown.kind);
    EXPECT_EQ("Invalid combination in \"" + path +
                  "\": SystemMaxEmissions x MaxParticles=10924 (out-of-range, max is 10922)",
              thrown.message);
    draw(*system, 1.f);
    EXPECT_EQ(40, system->particles());
    EXPECT_EQ(40 * verticesPerParticle, drawnVertices());
    // The last combination a system may hold.
    d->systemMaxEmissions = 2;
    d->emissionMaxParticles = 5461;
    system->reset();
    draw(*system, 1.f);
    EXPECT_EQ(20, system->particles());
    EXPECT_EQ(20 * verticesPerParticle, drawnVertices());
  }

  lang::Ptr<hgr::Camera> camera = new hgr::Camera;
};

TEST_F(ParticleQuadTest, AParticleIsASquareInPixelsAroundItsProjectedCentre) {
  lang::Ptr<ParticleSystem> system = load(steadyText()
                                              .set("emissionmaxparticles", "1")
                                              .set("particlestartposition", "POINT 0 0 10")
                                              .set("particlestartsize", "CONSTANT 2")
                                              .set("particleendsize", "CONSTANT 2")
                                              .set("particlestartcolor", "POINT 1 0.5 0")
                                              .set("particleendcolor", "POINT 1 0.5 0")
                                              .set("particlestartalpha", "CONSTANT 0.25")
                                              .set("particleendalpha", "CONSTANT 0.25")
                                              .set("textureframes", "4"));
  draw(*system, 1.f);
  ASSERT_EQ(1u, context->primitives().size());
  const vxtest::DrawnPrimitive& drawn = context->primitives()[0];
  EXPECT_EQ(gr::Primitive::PRIM_TRI, drawn.type);
  EXPECT_EQ("particles", drawn.shader);
  ASSERT_EQ(6u, drawn.positions.size());

  const math::float4x4& projection = context->projectionTransform();
  const math::float4 centre = projection.transform(math::float4(0, 0, 10, 1));
  const float w = centre.w;
  const float halfX = projection(0, 0) * 1.f / w;
  const float halfY = halfX * 160.f / 120.f;
  // A (top left), B, C, A, C, D (bottom left).
  const math::float2 corners[6] = {{-halfX, halfY}, {halfX, halfY},  {halfX, -halfY},
                                   {-halfX, halfY}, {halfX, -halfY}, {-halfX, -halfY}};
  const math::float2 uv[6] = {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0}, {0.5f, 0.5f}, {0, 0.5f}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(corners[i].x, drawn.positions[i].x, 1e-5f);
    EXPECT_NEAR(corners[i].y, drawn.positions[i].y, 1e-5f);
    EXPECT_NEAR(centre.z / w, drawn.positions[i].z, 1e-6f);
    EXPECT_NEAR(1.f / w, drawn.positions[i].w, 1e-7f);
    EXPECT_FLOAT_EQ(uv[i].x, drawn.uv[i].x);
    EXPECT_FLOAT_EQ(uv[i].y, drawn.uv[i].y);
    // Red, green, blue and alpha as bytes.
    EXPECT_EQ(math::float4(255, 127, 0, 63), drawn.colours[i]);
  }
  // Square in pixels: the width and the height times their half viewport sizes agree.
  EXPECT_NEAR((drawn.positions[1].x - drawn.positions[0].x) * 160.f,
              (drawn.positions[0].y - drawn.positions[2].y) * 120.f, 1e-3f);
  // Drawn with an identity projection: the positions are already projected.
  const auto* shader = static_cast<vxtest::RecordingShader*>(system->description()->shader.ptr());
  ASSERT_TRUE(shader->hasMatrix(gr::Shader::PROJTM));
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_EQ(row == column ? 1.f : 0.f, shader->matrix(gr::Shader::PROJTM)(row, column));
    }
  }
  EXPECT_EQ(0.f, system->timeSinceRender());
}

TEST_F(ParticleQuadTest, ParticlesBehindTheFrontDistanceAreSkipped) {
  lang::Ptr<ParticleSystem> system = load(steadyText()
                                              .set("systemmaxemissions", "2")
                                              .set("emissionmaxparticles", "1")
                                              .set("emissionposition", "POINT 0 0 0.5"));
  draw(*system, 1.f);
  EXPECT_TRUE(context->primitives().empty());
  EXPECT_EQ(0.f, system->timeSinceRender());
}

TEST_F(ParticleQuadTest, AnElasticParticleStretchesAlongItsVelocity) {
  lang::Ptr<ParticleSystem> system = load(steadyText()
                                              .set("emissionmaxparticles", "1")
                                              .set("particlestartposition", "POINT 0 0 10")
                                              .set("particlestartvelocity", "POINT 4 0 0")
                                              .set("particlespriteelasticity", "CONSTANT 0.5")
                                              .set("particlestartsize", "CONSTANT 2")
                                              .set("particleendsize", "CONSTANT 2"));
  // One second later the particle is at (4, 0, 10).
  draw(*system, 1.f);
  ASSERT_EQ(1u, context->primitives().size());
  const vxtest::DrawnPrimitive& drawn = context->primitives()[0];
  ASSERT_EQ(6u, drawn.positions.size());
  // The long half-axis is 2 units along X, the short one 1 unit along Y, at depth 10.
  const math::float4x4& projection = context->projectionTransform();
  const float left = projection(0, 0) * 2.f / 10.f;
  const float right = projection(0, 0) * 6.f / 10.f;
  const float y = projection(1, 1) * 1.f / 10.f;
  const math::float2 corners[6] = {{left, y}, {right, y},  {right, -y},
                                   {left, y}, {right, -y}, {left, -y}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(corners[i].x, drawn.positions[i].x, 1e-5f);
    EXPECT_NEAR(corners[i].y, drawn.positions[i].y, 1e-5f);
  }
}

TEST_F(ParticleQuadTest, WorldUpSpritesKeepWorldUpWhenTheCameraRolls) {
  // The camera turned a quarter about its view axis: world up is on the right of the
  // screen.
  camera->setRotation(math::float3x3(math::float3(0, 0, 1), 1.5707964f));
  struct Case {
    const char* view;
    // Where corner A (the frame's top left) lands, in half sizes of the quad.
    math::float2 a;
  };
  const Case cases[] = {
      {"CAMERAUP", math::float2(-1, 1)},
      // The frame's top points right, so its top left corner is up on the right.
      {"WORLDUP", math::float2(1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    lang::Ptr<ParticleSystem> system = load(steadyText()
                                                .set("emissionmaxparticles", "1")
                                                .set("particlestartposition", "POINT 0 0 10")
                                                .set("particlestartsize", "CONSTANT 2")
                                                .set("particleendsize", "CONSTANT 2")
                                                .set("textureview", c.view));
    draw(*system, 1.f);
    ASSERT_EQ(1u, context->primitives().size());
    const vxtest::DrawnPrimitive& drawn = context->primitives()[0];
    const float halfX = context->projectionTransform()(0, 0) / 10.f;
    const float halfY = halfX * 160.f / 120.f;
    EXPECT_NEAR(c.a.x * halfX, drawn.positions[0].x, 1e-5f);
    EXPECT_NEAR(c.a.y * halfY, drawn.positions[0].y, 1e-5f);
    system->unlink();
  }
}

TEST_F(ParticleQuadTest, RaisedMaximaTakeEffectAtResetWithAPrimitiveOfTheirSize) {
  expectMaximaTakenAtReset(6);
}

TEST_F(ParticleQuadTest, ColoursAndAlphasOutsideZeroToOneDrawAsTheNearestByte) {
  struct Case {
    const char* colour;
    const char* alpha;
    // Red, green, blue and alpha as bytes.
    math::float4 bytes;
  };
  const Case cases[] = {
      {"POINT 1 0.5 0", "CONSTANT 0.25", math::float4(255, 127, 0, 63)},
      {"POINT 2 1.01 1000", "CONSTANT 1.5", math::float4(255, 255, 255, 255)},
      {"POINT -0.5 -0.001 -1000", "CONSTANT -2", math::float4(0, 0, 0, 0)},
      {"POINT 0.999 0.004 -0.004", "CONSTANT 1.004", math::float4(254, 1, 0, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    lang::Ptr<ParticleSystem> system = load(centredSquare()
                                                .set("particlestartcolor", c.colour)
                                                .set("particleendcolor", c.colour)
                                                .set("particlestartalpha", c.alpha)
                                                .set("particleendalpha", c.alpha));
    draw(*system, 1.f);
    ASSERT_EQ(1u, context->primitives().size());
    const vxtest::DrawnPrimitive& drawn = context->primitives()[0];
    ASSERT_EQ(6u, drawn.colours.size());
    for (const math::float4& colour : drawn.colours) {
      EXPECT_EQ(c.bytes, colour);
    }
    system->unlink();
  }
}

TEST_F(ParticleQuadTest, AStepBackBetweenDrawsIsRefusedAndTheDrawnFramesStayInTheTable) {
  // Ten steps of 0.1 s, one of -0.5 s and one of 0.1 s, then a draw, with the frame
  // chosen from the age over a life of 1 s.
  lang::Ptr<ParticleSystem> system = load(steadyText()
                                              .set("systemrate", "CONSTANT 10")
                                              .set("emissionrate", "CONSTANT 10")
                                              .set("emissionmaxparticles", "16")
                                              .set("particlelifetime", "CONSTANT 1")
                                              .set("particlestartposition", "POINT 0 0 10")
                                              .set("textureframes", "16")
                                              .set("textureanimation", "LIFE")
                                              .set("textureframerate", "100"));
  run(*system, 10, 0.1f);
  EXPECT_EQ("Exception", vxtest::thrownBy([&] { system->update(-0.5f); }).kind);
  draw(*system, 0.1f);
  ASSERT_GT(system->particles(), 2);
  for (const float age : ages(*system)) {
    EXPECT_GE(age, 0.f);
  }
  for (const Particle& p : system->emissions()[0].particles) {
    EXPECT_GE(p.frame, 0);
    EXPECT_LT(p.frame, 16);
  }
  ASSERT_EQ(1u, context->primitives().size());
  const vxtest::DrawnPrimitive& drawn = context->primitives()[0];
  ASSERT_EQ(size_t(6 * system->particles()), drawn.uv.size());
  for (const math::float4& uv : drawn.uv) {
    EXPECT_GE(uv.x, 0.f);
    EXPECT_LE(uv.x, 1.f);
    EXPECT_GE(uv.y, 0.f);
    EXPECT_LE(uv.y, 1.f);
  }
}

TEST_F(ParticleQuadTest, AFrameTheSharedTableNoLongerHoldsIsDrawnAsItsLastFrame) {
  lang::Ptr<ParticleSystem> system = load(centredSquare()
                                              .set("particlelifetime", "CONSTANT 2")
                                              .set("textureframes", "16")
                                              .set("textureanimation", "LIFE")
                                              .set("textureframerate", "100"));
  system->update(1.9f);
  system->update(0.01f);
  ASSERT_EQ(15, onlyParticle(*system).frame);
  // A copy on the same description is reset for four frames: the table now holds four.
  lang::Ptr<ParticleSystem> copy = static_cast<ParticleSystem*>(system->clone());
  system->description()->textureFrames = 4;
  copy->reset();
  ASSERT_EQ(8, system->description()->frameTable.size());
  draw(*system, 0.f);
  ASSERT_EQ(1u, context->primitives().size());
  const vxtest::DrawnPrimitive& drawn = context->primitives()[0];
  ASSERT_EQ(6u, drawn.uv.size());
  // Frame 3 of the two by two grid, the table's last.
  EXPECT_EQ(math::float4(0.5f, 0.5f, 0, 0), drawn.uv[0]);
  EXPECT_EQ(math::float4(1, 1, 0, 0), drawn.uv[2]);
}

// A context turned a quarter: its viewport is 240 x 320 and the halves change places.
class ParticleRotatedQuadTest : public ParticleQuadTest {
 protected:
  ParticleRotatedQuadTest()
      : ParticleQuadTest(gr::Context::PLATFORM_GLES2, gr::Context::ORIENTATION_ROT90) {
    context->setViewport(gr::Rect(240, 320));
  }
};

TEST_F(ParticleRotatedQuadTest, ARotatedContextExchangesTheHalvesOfItsViewport) {
  lang::Ptr<ParticleSystem> system = load(steadyText()
                                              .set("emissionmaxparticles", "1")
                                              .set("particlestartposition", "POINT 0 0 10")
                                              .set("particlestartsize", "CONSTANT 2")
                                              .set("particleendsize", "CONSTANT 2"));
  draw(*system, 1.f);
  ASSERT_EQ(1u, context->primitives().size());
  const vxtest::DrawnPrimitive& drawn = context->primitives()[0];
  // The half extent comes from the (turned) projection's x, in halves of 160 pixels
  // across and 120 up, as on an unturned 320 x 240 viewport.
  const math::float4 extent = context->projectionTransform().transform(math::float4(1, 1, 10, 1));
  const float halfX = extent.x / extent.w;
  ASSERT_GT(halfX, 0.01f);
  EXPECT_NEAR(-halfX, drawn.positions[0].x, 1e-5f);
  EXPECT_NEAR(halfX * 160.f / 120.f, drawn.positions[0].y, 1e-5f);
}

// The same particle in pixels of the viewport, on a dx context.
class ParticleScreenQuadTest : public ParticleQuadTest {
 protected:
  ParticleScreenQuadTest() : ParticleQuadTest(gr::Context::PLATFORM_DX) {}
};

TEST_F(ParticleScreenQuadTest, RaisedMaximaTakeEffectAtResetWithAPrimitiveOfTheirSize) {
  expectMaximaTakenAtReset(6);
}

TEST_F(ParticleScreenQuadTest, ADxContextGetsTheQuadInPixels) {
  lang::Ptr<ParticleSystem> system = load(centredSquare());
  draw(*system, 1.f);
  ASSERT_EQ(1u, context->primitives().size());
  const vxtest::DrawnPrimitive& drawn = context->primitives()[0];
  ASSERT_EQ(6u, drawn.positions.size());
  EXPECT_EQ(1u, context->callsStartingWith("createPrimitive(3,").size());
  const float s = context->projectionTransform()(0, 0) / 10.f * 160.f;
  // A (top left in pixels, y down), B, C, A, C, D.
  const math::float2 corners[6] = {{160 - s, 120 - s}, {160 + s, 120 - s}, {160 + s, 120 + s},
                                   {160 - s, 120 - s}, {160 + s, 120 + s}, {160 - s, 120 + s}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(corners[i].x, drawn.positions[i].x, 1e-3f);
    EXPECT_NEAR(corners[i].y, drawn.positions[i].y, 1e-3f);
  }
  // The projection is left as the camera set it.
  const auto* shader = static_cast<vxtest::RecordingShader*>(system->description()->shader.ptr());
  EXPECT_FALSE(shader->hasMatrix(gr::Shader::PROJTM));
}

// Indexed quads of 16-bit numbers, on an n3d context.
class ParticleIndexedQuadTest : public ParticleQuadTest {
 protected:
  ParticleIndexedQuadTest() : ParticleQuadTest(gr::Context::PLATFORM_N3D) {}
};

TEST_F(ParticleIndexedQuadTest, RaisedMaximaTakeEffectAtResetWithAPrimitiveOfTheirSize) {
  expectMaximaTakenAtReset(4);
}

TEST_F(ParticleIndexedQuadTest, AnN3dContextGetsFourVerticesAndSixIndicesAParticle) {
  lang::Ptr<ParticleSystem> system = load(centredSquare().set("systemmaxemissions", "2"));
  draw(*system, 1.f);
  system->update(1.f);
  context->clearRecords();
  camera->render(context.ptr());
  ASSERT_EQ(1u, context->primitives().size());
  const vxtest::DrawnPrimitive& drawn = context->primitives()[0];
  ASSERT_EQ(8u, drawn.positions.size());
  EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), drawn.indices);
  EXPECT_TRUE(drawn.colours.empty());
  const float s = std::round(context->projectionTransform()(0, 0) / 10.f * 160.f);
  EXPECT_NEAR(160 - s, drawn.positions[0].x, 1.f);
  EXPECT_NEAR(120 - s, drawn.positions[0].y, 1.f);
  EXPECT_NEAR(160 + s, drawn.positions[2].x, 1.f);
  EXPECT_NEAR(120 + s, drawn.positions[2].y, 1.f);
  // Texture coordinates in 4096ths of the texture: frame 0 of a 2 x 2 grid.
  EXPECT_EQ(math::float4(0, 0, 0, 0), drawn.uv[0]);
  EXPECT_EQ(math::float4(2048, 2048, 0, 0), drawn.uv[2]);
}

}  // namespace
