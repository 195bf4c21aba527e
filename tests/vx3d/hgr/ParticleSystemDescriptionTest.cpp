// Particle description files: reading every setting from real files, the messages of bad
// lines, the checks with both sides of each limit, and a round trip through write.

#include "hgr/ParticleSystemDescription.h"

#include <gtest/gtest.h>

#include <string>

#include "ParticleText.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

namespace {

using Description = hgr::ParticleSystem::Description;
using hgr::ParticleSystem;

// Checks the kind and then only the parameters listed, in order, so slots past the list go
// unchecked. The index in the failure message is i - 1 because the streamed text is built only
// after the comparison has run. For example, the first parameter leaves i at 1 and is reported as
// "parameter 0".
void expectDomain(const math::Domain& domain, math::Domain::DomainType type,
                  std::initializer_list<float> parameters) {
  EXPECT_EQ(type, domain.getType());
  int i = 0;
  for (float p : parameters) {
    EXPECT_FLOAT_EQ(p, domain.getParameter(i++)) << "parameter " << i - 1;
  }
}

// Settings compared one by one, domains with every parameter their kind has.
void expectSameSettings(const Description& a, const Description& b) {
  // Pointers to every Domain member of Description, so the loop below can read the same field from
  // a and b through a.*member. A Domain field left out of this list is never compared by the round
  // trip.
  const math::Domain Description::*domains[] = {
      &Description::systemRate,
      &Description::systemStopTime,
      &Description::systemLifeTime,
      &Description::emissionRate,
      &Description::emissionStopTime,
      &Description::emissionLifeTime,
      &Description::emissionPosition,
      &Description::particleLifeTime,
      &Description::particleStartVelocity,
      &Description::particleStartPosition,
      &Description::particleStartSize,
      &Description::particleEndSize,
      &Description::particleStartAlpha,
      &Description::particleEndAlpha,
      &Description::particleStartColor,
      &Description::particleEndColor,
      &Description::particleSpriteElasticity,
      &Description::particleSpriteRotation,
      &Description::particleSpriteStartRotationSpeed,
      &Description::particleSpriteEndRotationSpeed,
  };
  int index = 0;
  for (auto member : domains) {
    // The trace names a field by its place in the array above. For example, "domain 6" is
    // emissionPosition.
    SCOPED_TRACE("domain " + std::to_string(index++));
    const math::Domain& x = a.*member;
    const math::Domain& y = b.*member;
    // ASSERT returns from this helper on a kind mismatch, which skips the remaining domains and
    // every scalar below. This is needed because the parameter count, and so what can be compared,
    // depends on the kind.
    ASSERT_EQ(x.getType(), y.getType());
    // Only the slots the kind uses are compared, so values left in unused slots cannot make two
    // equal settings differ.
    for (int i = 0; i < math::Domain::getParameterCount(x.getType()); ++i) {
      EXPECT_FLOAT_EQ(x.getParameter(i), y.getParameter(i)) << "parameter " << i;
    }
  }
  // The scalar settings follow. The two names go through c_str() and EXPECT_STREQ, so they are
  // compared as text.
  EXPECT_EQ(a.systemMaxEmissions, b.systemMaxEmissions);
  EXPECT_EQ(a.emissionMaxParticles, b.emissionMaxParticles);
  EXPECT_FLOAT_EQ(a.gravity, b.gravity);
  EXPECT_EQ(a.wind, b.wind);
  EXPECT_FLOAT_EQ(a.textureFrameRate, b.textureFrameRate);
  EXPECT_EQ(a.textureFrames, b.textureFrames);
  EXPECT_STREQ(a.textureName.c_str(), b.textureName.c_str());
  EXPECT_STREQ(a.shaderName.c_str(), b.shaderName.c_str());
  EXPECT_EQ(a.textureAnimation, b.textureAnimation);
  EXPECT_EQ(a.textureView, b.textureView);
  EXPECT_EQ(a.emissionLimitKill, b.emissionLimitKill);
  EXPECT_EQ(a.systemLimitKill, b.systemLimitKill);
  EXPECT_EQ(a.particleUpdateAlways, b.particleUpdateAlways);
  EXPECT_EQ(a.particleAlignedToUserNormal, b.particleAlignedToUserNormal);
  EXPECT_EQ(a.particleUserNormal, b.particleUserNormal);
}

// Each test gets its own TempFolder. file() writes text into it, read() streams a path into a
// Description, and parsed() does both, with no call to check().
class ParticleSystemDescriptionTest : public ::testing::Test {
 protected:
  // The file's path.
  std::string file(const vxtest::ParticleText& text, const std::string& name = "effect.prs") {
    // With the default name every call rewrites the same effect.prs. The bad-line cases rely on
    // this when they reuse one path across iterations.
    return folder.write(name, text.text());
  }

  // Only the stream read runs here, with no check(), so any IOException thrown while reading
  // reaches the test.
  void read(Description& description, const std::string& path) {
    io::FileInputStream in(path.c_str());
    description.read(in);
  }

  // A description read from the text, not checked.
  lang::Ptr<Description> parsed(const vxtest::ParticleText& text) {
    // A fresh Description for every text, so values read earlier never leak into a later case.
    lang::Ptr<Description> description = new Description;
    read(*description, file(text));
    return description;
  }

  vxtest::TempFolder folder;
};

// A default Description holds the COUNT values, which lie one past the valid kinds, for animation
// and view. So check() must throw even though emissionLimitKill already holds a real kind,
// KILL_NONE.
TEST_F(ParticleSystemDescriptionTest, ANewDescriptionHoldsNoValidKindsAndFailsItsCheck) {
  const Description description;
  EXPECT_EQ(ParticleSystem::ANIMATION_COUNT, description.textureAnimation);
  EXPECT_EQ(ParticleSystem::VIEW_COUNT, description.textureView);
  EXPECT_EQ(ParticleSystem::KILL_NONE, description.emissionLimitKill);
  EXPECT_EQ(math::Domain::NONE, description.systemRate.getType());
  EXPECT_EQ(nullptr, description.texture.ptr());
  EXPECT_THROW(description.check("new"), io::IOException);
}

// Keys match whatever their case, so the lower-case default lines are removed first to leave a
// single line per key. Domain kind words also match in any case ("Sphere", "BOX"). "yes" and
// "Enabled" are read as true, wind skips leading spaces and ignores words after its three numbers,
// and a texture name keeps its inner space.
TEST_F(ParticleSystemDescriptionTest, ReadsEverySettingWhateverTheCaseOfItsKey) {
  vxtest::ParticleText text;
  text.remove("systemrate").set("SystemRate", "range 1 2");
  text.remove("systemmaxemissions").set("SYSTEMMAXEMISSIONS", "12");
  text.set("emissionposition", "Sphere 1 2 3 0.5 4");
  text.set("particlestartvelocity", "BOX -1 -2 -3 1 2 3");
  text.set("particlestartcolor", "POINT 0.25 0.5 0.75");
  text.set("particlealignedtousernormal", "yes").set("particleusernormal", "0 0 1");
  text.set("gravity", "-9.8").set("wind", "  1 2.5 -3 trailing words");
  text.set("textureframerate", "12.5").set("textureframes", "16");
  text.set("textureanimation", "RANDOM").set("textureview", "WORLDUP");
  text.set("emissionlimitkill", "OLDEST").set("systemlimitkill", "RANDOM");
  text.set("particleupdatealways", "Enabled");
  text.set("texturename", "fx/spark 2.tga").set("shadername", "fx/add.fx");
  const lang::Ptr<Description> d = parsed(text);

  EXPECT_EQ(12, d->systemMaxEmissions);
  expectDomain(d->systemRate, math::Domain::RANGE, {1, 2});
  // Keys the test does not change keep the defaults of ParticleText's text: systemStopTime
  // CONSTANT -1 and 8 emission particles.
  expectDomain(d->systemStopTime, math::Domain::CONSTANT, {-1});
  EXPECT_EQ(8, d->emissionMaxParticles);
  expectDomain(d->emissionPosition, math::Domain::SPHERE, {1, 2, 3, 0.5f, 4});
  expectDomain(d->particleStartVelocity, math::Domain::BOX, {-1, -2, -3, 1, 2, 3});
  expectDomain(d->particleStartColor, math::Domain::POINT, {0.25f, 0.5f, 0.75f});
  EXPECT_TRUE(d->particleAlignedToUserNormal);
  EXPECT_EQ(math::float3(0, 0, 1), d->particleUserNormal);
  EXPECT_FLOAT_EQ(-9.8f, d->gravity);
  EXPECT_EQ(math::float3(1, 2.5f, -3), d->wind);
  EXPECT_FLOAT_EQ(12.5f, d->textureFrameRate);
  EXPECT_EQ(16, d->textureFrames);
  EXPECT_EQ(ParticleSystem::ANIMATION_RANDOM, d->textureAnimation);
  EXPECT_EQ(ParticleSystem::VIEW_WORLDUP, d->textureView);
  EXPECT_EQ(ParticleSystem::KILL_OLDEST, d->emissionLimitKill);
  EXPECT_EQ(ParticleSystem::KILL_RANDOM, d->systemLimitKill);
  EXPECT_TRUE(d->particleUpdateAlways);
  EXPECT_STREQ("fx/spark 2.tga", d->textureName.c_str());
  EXPECT_STREQ("fx/add.fx", d->shaderName.c_str());
}

// With both keys gone, the read still succeeds and falls back to false and the up vector (0, 1,
// 0).
TEST_F(ParticleSystemDescriptionTest, OptionalSettingsTakeTheirDefaults) {
  vxtest::ParticleText text;
  text.remove("particlealignedtousernormal").remove("particleusernormal");
  const lang::Ptr<Description> d = parsed(text);
  EXPECT_FALSE(d->particleAlignedToUserNormal);
  EXPECT_EQ(math::float3(0, 1, 0), d->particleUserNormal);
}

// CONSTANT takes one number, so 4 and 5 are dropped and slot 1 keeps 0 rather than receiving 4.
TEST_F(ParticleSystemDescriptionTest, ADomainWithMoreNumbersThanItsKindTakesIgnoresTheRest) {
  const lang::Ptr<Description> d =
      parsed(vxtest::ParticleText().set("systemrate", "CONSTANT 3 4 5"));
  expectDomain(d->systemRate, math::Domain::CONSTANT, {3});
  EXPECT_EQ(0.f, d->systemRate.getParameter(1));
}

// Each kind of setting has its own message wording: kinds say "from path", domains and 3-vectors
// say "in file path", and numbers and booleans quote the path. The texts are matched exactly. A
// missing key and a malformed value give the same message for kinds, domains and 3-vectors.
TEST_F(ParticleSystemDescriptionTest, BadLinesFailWithTheirMessages) {
  // read() opens this path directly, so it must name the same file that file() writes under its
  // default name.
  const std::string path = folder / "effect.prs";
  struct Case {
    const char* label;
    vxtest::ParticleText text;
    std::string message;
  };
  // Both helpers start from the default text and change one key. Calling set after without adds
  // the key again, at the end of the text.
  const auto with = [](const char* key, const char* value) {
    return vxtest::ParticleText().set(key, value);
  };
  const auto without = [](const char* key) { return vxtest::ParticleText().remove(key); };
  const Case cases[] = {
      {"animation kind in lower case", with("textureanimation", "loop"),
       "Failed to read AnimationType textureanimation from " + path},
      {"view kind unknown", with("textureview", "SIDEWAYS"),
       "Failed to read ViewType textureview from " + path},
      {"kill kind in mixed case", with("systemlimitkill", "Oldest"),
       "Failed to read KillType systemlimitkill from " + path},
      {"kill kind missing", without("emissionlimitkill"),
       "Failed to read KillType emissionlimitkill from " + path},
      {"domain with a number missing", with("emissionposition", "POINT 1 2"),
       "Failed to parse value domain emissionposition in file " + path},
      {"domain with a word for a number", with("particlelifetime", "RANGE 1 x"),
       "Failed to parse value domain particlelifetime in file " + path},
      {"domain number beyond a float", with("particlelifetime", "CONSTANT 1e39"),
       "Failed to parse value domain particlelifetime in file " + path},
      {"domain kind unknown", with("systemrate", "GAUSSIAN 1 2"),
       "Invalid value domain type string in variable systemrate in file " + path},
      {"domain kind 2D name cut short", with("systemrate", "POINT_ 1 2"),
       "Invalid value domain type string in variable systemrate in file " + path},
      // The parser's value skips line feeds after "=": only the last line can be empty.
      {"domain empty", without("systemrate").set("systemrate", ""),
       "Failed to value domain type string from variable systemrate in file " + path},
      {"domain missing", without("particleendsize"),
       "Failed to value domain type string from variable particleendsize in file " + path},
      {"3-vector short", with("wind", "1 2"), "Failed to parse 3-vector wind in file " + path},
      {"3-vector missing", without("wind"), "Failed to parse 3-vector wind in file " + path},
      {"optional 3-vector bad", with("particleusernormal", "0 one 0"),
       "Failed to parse 3-vector particleusernormal in file " + path},
      {"int missing", without("systemmaxemissions"),
       "Failed to parse number, no key systemmaxemissions in \"" + path + "\""},
      {"int not whole", with("textureframes", "2.5"),
       "Failed to parse integer textureframes from \"" + path + "\" (number is not integer)"},
      {"float malformed", with("gravity", "down"),
       "Failed to parse number gravity from \"" + path + "\""},
      {"boolean malformed", with("particleupdatealways", "maybe"),
       "Failed to parse boolean particleupdatealways from \"" + path + "\""},
      {"optional boolean malformed", with("particlealignedtousernormal", "2"),
       "Failed to parse boolean particlealignedtousernormal from \"" + path + "\""},
      {"name missing", without("shadername"), "Failed to read string shadername from " + path},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Rewrites effect.prs with this case's text, replacing the previous case's file.
    file(c.text);
    Description description;
    // thrownBy reports the exception's kind name and message. A fresh Description per case keeps
    // earlier partial reads out.
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { read(description, path); });
    EXPECT_EQ("IOException", thrown.kind);
    EXPECT_EQ(c.message, thrown.message);
  }
}

// The stray line is added after the default text. The line number in the message therefore depends
// on how many lines ParticleText holds, and changing that text moves it.
TEST_F(ParticleSystemDescriptionTest, ALineWithoutAnEqualsSignFailsWithTheParsersMessage) {
  const std::string path =
      folder.write("effect.prs", vxtest::ParticleText().text() + "stray value\n");
  Description description;
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { read(description, path); });
  EXPECT_EQ("IOException", thrown.kind);
  // Only the message's beginning is compared, since find must return 0. The key shown is the first
  // word of the line.
  EXPECT_EQ(0u, thrown.message.find("Missing \"stray=<value>\" on line 34 of property set \"" +
                                    path + "\":\n"))
      << thrown.message;
}

// A stream that announces more bytes than it has, or cannot tell.
class ShortStream : public io::InputStream {
 public:
  // available() reports the announced count, while read() delivers at most the held count, all
  // spaces. seek() always fails, so the reader cannot find the length any other way.
  ShortStream(int announced, int held) : m_announced(announced), m_held(held) {}
  int read(void* buffer, int count) override {
    // Each read gives min(count, held) bytes and then returns 0 once nothing is held. For example,
    // with 100 announced and 99 held, a 100-byte request gets 99 bytes, and any later read gets 0.
    const int n = count < m_held ? count : m_held;
    std::fill_n(static_cast<char*>(buffer), n, ' ');
    m_held -= n;
    return n;
  }
  bool seek(int, SeekMode) override { return false; }
  int available() const override { return m_announced; }
  lang::String toString() const override { return "short.prs"; }

 private:
  int m_announced;
  int m_held;
};

TEST_F(ParticleSystemDescriptionTest, AStreamThatCannotDeliverWhatItAnnouncesFails) {
  const vxtest::FailureCase cases[] = {
      {"fewer bytes",
       [] {
         ShortStream in(100, 99);
         Description().read(in);
       },
       "IOException", "Failed to read particle system short.prs"},
      {"unknown length",
       [] {
         // A negative announcement stands for a length the stream cannot tell, and the read fails
         // as it does for a short stream.
         ShortStream in(-1, 10);
         Description().read(in);
       },
       "IOException", "Failed to read particle system short.prs"},
      {"larger than a description may be",
       [] {
         // Nothing is held, so this fails on the announced size alone, before any byte is read.
         // The message gives the limit as 1048576 bytes.
         ShortStream in(Description::MAX_FILE_BYTES + 1, 0);
         Description().read(in);
       },
       "IOException", "Particle system short.prs is larger than 1048576 bytes"},
  };
  vxtest::expectFailures(cases);
  // The largest size allowed is read (and then fails for its missing settings).
  ShortStream largest(Description::MAX_FILE_BYTES, Description::MAX_FILE_BYTES);
  EXPECT_EQ("Failed to parse number, no key systemmaxemissions in \"short.prs\"",
            vxtest::thrownBy([&] { Description().read(largest); }).message);
}

// Each text sits exactly on a limit. The emission and particle counts each range from 1 to 10922
// and their product may not exceed 10922 (2 × 5461 = 10922). Frames must be a perfect square from
// 1 to 65536, which is 256². The frame rate runs from 0 to 100, both ends included.
TEST_F(ParticleSystemDescriptionTest, CheckAcceptsTheLastValueOfEachLimit) {
  const vxtest::ParticleText accepted[] = {
      vxtest::ParticleText().set("systemmaxemissions", "10922").set("emissionmaxparticles", "1"),
      vxtest::ParticleText().set("systemmaxemissions", "1").set("emissionmaxparticles", "10922"),
      vxtest::ParticleText().set("systemmaxemissions", "2").set("emissionmaxparticles", "5461"),
      vxtest::ParticleText().set("textureframes", "1"),
      vxtest::ParticleText().set("textureframes", "4"),
      vxtest::ParticleText().set("textureframes", "9"),
      vxtest::ParticleText().set("textureframes", "16"),
      vxtest::ParticleText().set("textureframes", "65536"),
      vxtest::ParticleText().set("textureframerate", "100"),
      vxtest::ParticleText().set("textureframerate", "0"),
      // Elasticity with no rotation; rotation with no elasticity; the end rotation speed
      // does not count as rotation.
      vxtest::ParticleText().set("particlespriteelasticity", "CONSTANT 0.1"),
      vxtest::ParticleText().set("particlespriterotation", "RANGE 0 360"),
      vxtest::ParticleText()
          .set("particlespriteelasticity", "CONSTANT 0.1")
          .set("particlespriteendrotationspeed", "CONSTANT 90"),
      vxtest::ParticleText().set("particlealignedtousernormal", "true"),
  };
  for (const vxtest::ParticleText& text : accepted) {
    SCOPED_TRACE(text.text());
    const lang::Ptr<Description> d = parsed(text);
    // The name passed to check() is the one its messages quote, as the refusal cases show.
    EXPECT_NO_THROW(d->check("fire.prs"));
  }
}

// Each case goes one step past a limit accepted above. The product case 2 × 5462 = 10924 is
// refused though both counts are valid on their own. 10922 × 10922 = 119290084 is reported whole,
// so the product does not wrap at that size.
TEST_F(ParticleSystemDescriptionTest, CheckRefusesTheFirstValueOutsideEachLimit) {
  struct Case {
    const char* label;
    vxtest::ParticleText text;
    std::string message;
  };
  const auto with = [](const char* key, const char* value) {
    return vxtest::ParticleText().set(key, value);
  };
  const auto rotationWith = [](const char* elasticity, const char* key, const char* value) {
    return vxtest::ParticleText().set("particlespriteelasticity", elasticity).set(key, value);
  };
  // A RANGE 0 0 elasticity or rotation still conflicts with the other, even though both its bounds
  // are zero. 2147395600 is 46340², a perfect square, so it is refused by the 65536 maximum. -4
  // and 0 are reported as not squares rather than out of range.
  const Case cases[] = {
      {"emissions above the maximum",
       with("systemmaxemissions", "10923").set("emissionmaxparticles", "1"),
       "Invalid value in \"fire.prs\": SystemMaxEmissions=10923 (out-of-range, max is 10922)"},
      {"no emissions", with("systemmaxemissions", "0"),
       "Invalid value in \"fire.prs\": SystemMaxEmissions=0 (out-of-range, max is 10922)"},
      {"particles above the maximum",
       with("emissionmaxparticles", "10923").set("systemmaxemissions", "1"),
       "Invalid value in \"fire.prs\": MaxParticles=10923 (out-of-range, max is 10922)"},
      {"no particles", with("emissionmaxparticles", "0"),
       "Invalid value in \"fire.prs\": MaxParticles=0 (out-of-range, max is 10922)"},
      {"more particles in all than a system may hold",
       with("systemmaxemissions", "2").set("emissionmaxparticles", "5462"),
       "Invalid combination in \"fire.prs\": SystemMaxEmissions x MaxParticles=10924 "
       "(out-of-range, max is 10922)"},
      {"both counts at their maximum",
       with("systemmaxemissions", "10922").set("emissionmaxparticles", "10922"),
       "Invalid combination in \"fire.prs\": SystemMaxEmissions x MaxParticles=119290084 "
       "(out-of-range, max is 10922)"},
      {"elasticity RANGE 0 0 with a rotation",
       rotationWith("RANGE 0 0", "particlespriterotation", "CONSTANT 45"),
       "Invalid combination in \"fire.prs\": Sprite rotation and elasticity are mutually "
       "exclusive"},
      {"elasticity with a start rotation speed",
       rotationWith("CONSTANT 0.1", "particlespritestartrotationspeed", "CONSTANT 10"),
       "Invalid combination in \"fire.prs\": Sprite rotation and elasticity are mutually "
       "exclusive"},
      {"elasticity with a rotation of RANGE 0 0",
       rotationWith("CONSTANT 0.1", "particlespriterotation", "RANGE 0 0"),
       "Invalid combination in \"fire.prs\": Sprite rotation and elasticity are mutually "
       "exclusive"},
      {"elasticity aligned to the user normal",
       rotationWith("CONSTANT 0.5", "particlealignedtousernormal", "true"),
       "Invalid combination in \"fire.prs\": particleAlignedToUserNormal and elasticity are "
       "mutually exclusive"},
      {"frame rate above 100", with("textureframerate", "100.5"),
       "Invalid value in \"fire.prs\": textureFrameRate=100.5 (out-of-range 0-100)"},
      {"negative frame rate", with("textureframerate", "-0.5"),
       "Invalid value in \"fire.prs\": textureFrameRate=-0.5 (out-of-range 0-100)"},
      {"2 frames", with("textureframes", "2"),
       "Invalid value in \"fire.prs\": TextureFrames=2 (not square of integer)"},
      {"8 frames", with("textureframes", "8"),
       "Invalid value in \"fire.prs\": TextureFrames=8 (not square of integer)"},
      {"0 frames", with("textureframes", "0"),
       "Invalid value in \"fire.prs\": TextureFrames=0 (not square of integer)"},
      {"more frames than a 256 x 256 grid", with("textureframes", "66049"),
       "Invalid value in \"fire.prs\": TextureFrames=66049 (out-of-range, max is 65536)"},
      {"a square beyond the int range", with("textureframes", "2147395600"),
       "Invalid value in \"fire.prs\": TextureFrames=2147395600 (out-of-range, max is 65536)"},
      {"negative frames", with("textureframes", "-4"),
       "Invalid value in \"fire.prs\": TextureFrames=-4 (not square of integer)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // These texts all read without error, so only check() can refuse them.
    const lang::Ptr<Description> d = parsed(c.text);
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { d->check("fire.prs"); });
    EXPECT_EQ("IOException", thrown.kind);
    EXPECT_EQ(c.message, thrown.message);
  }
}

// A file cannot produce these values, because reading already refuses unknown kind names. This
// test therefore sets the fields in code to show that check() still catches them. The messages are
// matched exactly, spacing included, and the view field is reported as particleView.
TEST_F(ParticleSystemDescriptionTest, CheckRefusesKindsThatOnlyCodeCanSet) {
  const lang::Ptr<Description> valid = parsed(vxtest::ParticleText());
  struct Case {
    const char* label;
    void (*spoil)(Description&);
    const char* message;
  };
  const Case cases[] = {
      {"system kill", [](Description& d) { d.systemLimitKill = ParticleSystem::KILL_COUNT; },
       "Invalid value  in \"x\": systemLimitKill invalid"},
      {"emission kill", [](Description& d) { d.emissionLimitKill = ParticleSystem::KillType(-1); },
       "Invalid value  in \"x\": emissionLimitKill invalid"},
      {"animation", [](Description& d) { d.textureAnimation = ParticleSystem::ANIMATION_COUNT; },
       "Invalid value  in \"x\": textureAnimation invalid"},
      {"view", [](Description& d) { d.textureView = ParticleSystem::VIEW_COUNT; },
       "Invalid value  in \"x\": particleView invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case spoils its own copy of the valid description, so one case's change never reaches
    // the next.
    Description d = *valid;
    c.spoil(d);
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { d.check("x"); });
    EXPECT_EQ("IOException", thrown.kind);
    EXPECT_EQ(c.message, thrown.message);
  }
}

TEST_F(ParticleSystemDescriptionTest, AWrittenFileReadsBackToTheSameSettings) {
  vxtest::ParticleText text;
  text.set("systemmaxemissions", "3").set("systemlimitkill", "OLDEST");
  text.set("systemrate", "RANGE 0.5 2.25").set("systemstoptime", "CONSTANT 7");
  text.set("emissionposition", "TRIANGLE 1 2 3 4 5 6 7 8 9");
  text.set("particlestartposition", "CYLINDER 0 0 0 0 1 0 0.5 1.5");
  text.set("particlestartvelocity", "DISK 0 0 0 0 1 0 1 2");
  text.set("particlestartcolor", "RECTANGLE_2D 1 2 3 4 5 6");
  text.set("particleendcolor", "CIRCLE_2D 1 2 3 4");
  text.set("particlespriteelasticity", "CONSTANT 0.123457");
  text.set("particlealignedtousernormal", "false").set("particleusernormal", "0.5 0.25 -1");
  text.set("gravity", "-9.8").set("wind", "1.5 0 -2").set("textureframerate", "24");
  text.set("textureframes", "9").set("textureanimation", "LIFE").set("textureview", "WORLDUP");
  text.set("emissionlimitkill", "RANDOM").set("particleupdatealways", "true");
  text.set("texturename", "fx/smoke.tga").set("shadername", "fx/alpha.fx");
  const lang::Ptr<Description> original = parsed(text);
  // Checking the original first means a failed round trip cannot come from an invalid description.
  ASSERT_NO_THROW(original->check("original"));

  // write() fills the byte stream, which is turned into text and saved as a second file, so that
  // the read-back goes through the same file path as every other test.
  io::ByteArrayOutputStream out(0);
  original->write(out);
  // The text takes exactly out.size() bytes of the buffer.
  const std::string written(reinterpret_cast<const char*>(out.data()), size_t(out.size()));
  const std::string copy = folder.write("copy.prs", written);
  Description back;
  read(back, copy);
  // Every field is compared, so any setting that write() leaves out or formats so that it reads
  // back differently fails here.
  expectSameSettings(*original, back);

  // The output starts with the comment block explaining domains, and keys are written in
  // camelCase, which reads back because key case is ignored. Domain lines end with a space before
  // the line feed, while 3-vector and scalar lines do not.
  EXPECT_EQ(0u, written.find("-- \n-- Particle systems are heavily based on concept of "
                             "'domains'. \n"));
  EXPECT_NE(std::string::npos, written.find("-- vx2 vy2 vz2 = third vertex of Triangle \n--\n\n"
                                            "-----------------------\n-- System properties --\n"
                                            "-----------------------\n"
                                            "\n-- Maximum number of simultaneous emissions\n"
                                            "systemMaxEmissions = 3\n"));
  EXPECT_NE(std::string::npos, written.find("systemRate = RANGE 0.5 2.25 \n"));
  EXPECT_NE(std::string::npos, written.find("emissionPosition = TRIANGLE 1 2 3 4 5 6 7 8 9 \n\n"
                                            "-------------------------\n"
                                            "-- Particle properties --\n"));
  EXPECT_NE(std::string::npos, written.find("particleUserNormal = 0.5 0.25 -1\n"));
  EXPECT_NE(std::string::npos, written.find("particleUpdateAlways = true\n"));
  EXPECT_NE(std::string::npos, written.find("textureAnimation = LIFE\n"));
  EXPECT_NE(std::string::npos, written.find("textureName = fx/smoke.tga\n"));
  EXPECT_NE(std::string::npos,
            written.find("\n-- Wind affecting particles (m/s)\nwind = 1.5 0 -2\n"));
}

// Each row gives the number that each of the three conversions returns for a name. A name that
// matches no kind yields that type's COUNT value: view 2, animation 3, kill 3. Lower case, an
// empty name and a trailing space all miss. "RANDOM" is valid both as an animation and as a kill
// kind.
TEST_F(ParticleSystemDescriptionTest, KindNamesAreExactAndCaseSensitive) {
  struct Case {
    const char* name;
    int view;
    int animation;
    int kill;
  };
  const Case cases[] = {
      {"CAMERAUP", 0, 3, 3}, {"WORLDUP", 1, 3, 3}, {"LOOP", 2, 0, 3},   {"LIFE", 2, 1, 3},
      {"RANDOM", 2, 2, 2},   {"NONE", 2, 3, 0},    {"OLDEST", 2, 3, 1}, {"oldest", 2, 3, 3},
      {"", 2, 3, 3},         {"LOOP ", 2, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.view, ParticleSystem::toViewType(c.name));
    EXPECT_EQ(c.animation, ParticleSystem::toAnimationType(c.name));
    EXPECT_EQ(c.kill, ParticleSystem::toKillType(c.name));
  }
}

}  // namespace
