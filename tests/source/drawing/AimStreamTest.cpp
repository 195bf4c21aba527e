// The aiming stream: its curve, the particles' movement, spawning, filling and removal,
// the ribbon, and where the particles are drawn.

#include <cmath>
#include <string>
#include <vector>

#include "DrawingSupport.h"
#include "drawing/AimStream.h"
#include "drawing/GameView.h"
#include "support/Failures.h"

namespace vxtest {

namespace {

lang::Array<math::float2> path(int count, float spacing = 1) {
  lang::Array<math::float2> points;
  for (int i = 0; i < count; ++i) {
    points.add(math::float2(float(i) * spacing, float(i % 2)));
  }
  return points;
}

// The stream keeps its particles oldest first; these read them newest first.
const AimStream::StreamParticle& newest(const AimStream& stream, int i) {
  return stream.particles()[stream.particles().size() - 1 - i];
}

std::vector<float> parameters(const AimStream& stream) {
  std::vector<float> t;
  for (int i = 0; i < stream.particles().size(); ++i) {
    t.push_back(newest(stream, i).t);
  }
  return t;
}

// A stream of a 10-point path (12 control points, curve end c = 9) with spawning off.
struct StreamOfTenPoints {
  StreamOfTenPoints() {
    lang::Array<math::float2> points = path(10);
    stream->setStream(points, AimStream::STREAMTYPE_PARTICLES);
  }
  lang::Ptr<AimStream> stream = new AimStream(nullptr, nullptr);
};

}  // namespace

TEST(AimStream, PadsThePathAndRefusesShortOnes) {
  lang::Ptr<AimStream> stream = new AimStream(nullptr, nullptr);
  EXPECT_FALSE(stream->isStreamReady());
  lang::Array<math::float2> ten = path(10);
  stream->setStream(ten, AimStream::STREAMTYPE_PARTICLES);
  ASSERT_EQ(12, stream->points().size());
  EXPECT_EQ(ten[0], stream->points()[0]);
  EXPECT_EQ(ten[0], stream->points()[1]);
  EXPECT_EQ(ten[5], stream->points()[6]);
  EXPECT_EQ(ten[9], stream->points()[10]);
  EXPECT_EQ(ten[9], stream->points()[11]);
  EXPECT_TRUE(stream->isStreamReady());

  // Three points change nothing; four are taken.
  lang::Array<math::float2> three = path(3, 5);
  stream->setStream(three, AimStream::STREAMTYPE_PARTICLES);
  EXPECT_EQ(12, stream->points().size());
  EXPECT_EQ(ten[9], stream->points()[11]);
  lang::Array<math::float2> four = path(4, 5);
  stream->setStream(four, AimStream::STREAMTYPE_PARTICLES);
  EXPECT_EQ(6, stream->points().size());
}

TEST(AimStream, TurningSpawningOnFillsTheStream) {
  StreamOfTenPoints s;
  s.stream->setSpawningEnabled(true);
  // trunc(9 / 2.4) = 3 particles, 2.4 parameter units apart.
  const std::vector<float> expected = {0, 2.4f, 4.8f};
  const std::vector<float> actual = parameters(*s.stream);
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_FLOAT_EQ(expected[i], actual[i]);
    EXPECT_FLOAT_EQ(1 - expected[i] / 9 + 0.2f, newest(*s.stream, int(i)).scale);
  }
  EXPECT_FLOAT_EQ(0.6f, s.stream->spawnTimer());
  // Already on: no refill.
  s.stream->update(0.1f);
  s.stream->setSpawningEnabled(true);
  EXPECT_FLOAT_EQ(0.4f, newest(*s.stream, 0).t);
}

TEST(AimStream, ALongFrameSpawnsSeveralParticles) {
  StreamOfTenPoints s;
  s.stream->setSpawningEnabled(true);
  // The timer falls from 0.6 to -0.7: two particles at the start; the three running ones
  // move by 5.2 and the last passes the end (10 >= 9).
  s.stream->update(1.3f);
  const std::vector<float> actual = parameters(*s.stream);
  ASSERT_EQ(4u, actual.size());
  EXPECT_EQ(0, actual[0]);
  EXPECT_EQ(0, actual[1]);
  EXPECT_FLOAT_EQ(5.2f, actual[2]);
  EXPECT_FLOAT_EQ(7.6f, actual[3]);
  EXPECT_FLOAT_EQ(0.5f, s.stream->spawnTimer());
  EXPECT_FLOAT_EQ(1.2f, newest(*s.stream, 0).scale);
  // Spawning off: the timer still runs, nothing is added.
  s.stream->setSpawningEnabled(false);
  s.stream->update(1);
  EXPECT_EQ(2, s.stream->particles().size());
}

TEST(AimStream, AParticleReachingTheEndIsRemoved) {
  struct Case {
    float dt;
    std::vector<float> left;
  };
  // Particles at 0 .. 8 (interval 1, speed 1); the curve ends at 9.
  const Case cases[] = {
      {1, {1, 2, 3, 4, 5, 6, 7, 8}},
      {0.999f, {0.999f, 1.999f, 2.999f, 3.999f, 4.999f, 5.999f, 6.999f, 7.999f, 8.999f}},
  };
  for (const Case& c : cases) {
    StreamOfTenPoints s;
    s.stream->setSpawnInterval(1);
    s.stream->setSpeed(1);
    s.stream->populateStream();
    ASSERT_EQ(9, s.stream->particles().size());
    s.stream->update(c.dt);
    const std::vector<float> actual = parameters(*s.stream);
    ASSERT_EQ(c.left.size(), actual.size()) << c.dt;
    for (size_t i = 0; i < actual.size(); ++i) {
      EXPECT_FLOAT_EQ(c.left[i], actual[i]) << c.dt;
    }
  }
}

TEST(AimStream, ClearingRemovesTheLeadingFraction) {
  StreamOfTenPoints s;
  s.stream->setSpawnInterval(0.5f);
  s.stream->setSpeed(1);
  s.stream->populateStream();
  ASSERT_EQ(18, s.stream->particles().size());
  // 0.5 of c = 9: every particle below 4.5 goes, the one at 4.5 stays.
  s.stream->clearParticlesFromStream(0.5f);
  ASSERT_EQ(9, s.stream->particles().size());
  EXPECT_EQ(4.5f, newest(*s.stream, 0).t);
  s.stream->clearParticlesFromStream(0);
  EXPECT_EQ(9, s.stream->particles().size());
  s.stream->clearStream();
  EXPECT_EQ(0, s.stream->particles().size());
  EXPECT_TRUE(s.stream->isStreamReady());

  s.stream->setSpawningEnabled(true);
  s.stream->disableStream();
  EXPECT_EQ(0, s.stream->particles().size());
  EXPECT_EQ(0, s.stream->points().size());
  EXPECT_FALSE(s.stream->isSpawning());
  EXPECT_FALSE(s.stream->isStreamReady());
}

TEST(AimStream, ZeroTuningNeitherHangsNorDividesByZero) {
  StreamOfTenPoints s;
  s.stream->setSpawnInterval(0);
  s.stream->setSpawningEnabled(true);
  EXPECT_EQ(0, s.stream->particles().size());
  // One particle per frame instead of an endless loop.
  s.stream->update(0.1f);
  s.stream->update(0.1f);
  EXPECT_EQ(2, s.stream->particles().size());

  StreamOfTenPoints still;
  still.stream->setSpeed(0);
  still.stream->populateStream();
  EXPECT_EQ(0, still.stream->particles().size());
}

// A spawn interval far below the frame time spawns at most MAX_SPAWNS_PER_FRAME in a
// frame; the time beyond them is dropped, so the next spawn is due within an interval.
// Speed 0 keeps every particle at the start, so the count is the spawns.
TEST(AimStream, SpawnsOfOneFrameAreBounded) {
  const int most = AimStream::MAX_SPAWNS_PER_FRAME;
  struct Case {
    float interval;
    float frame;
    int spawned;
    float timerAfter;
  };
  const Case cases[] = {
      // The timer starts at the interval, 1: a frame of 65 s makes 64 due, the last taken.
      {1, float(most) + 1, most, 0},
      // One more due: the first refused; the timer is back within one interval.
      {1, float(most) + 2, most, 1},
      {1, 1e30f, most, 1},
      // Too small to move the timer at all.
      {1e-30f, 1.0f / 60, most, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.interval << " s, frame " << c.frame);
    StreamOfTenPoints s;
    s.stream->setSpeed(0);
    s.stream->setSpawnInterval(c.interval);
    s.stream->setSpawningEnabled(true);
    ASSERT_EQ(0, s.stream->particles().size());
    s.stream->update(c.frame);
    EXPECT_EQ(c.spawned, s.stream->particles().size());
    EXPECT_GE(s.stream->spawnTimer(), 0);
    EXPECT_LE(s.stream->spawnTimer(), c.interval);
    if (c.timerAfter > 0) {
      EXPECT_FLOAT_EQ(c.timerAfter, s.stream->spawnTimer());
    }
  }
}

// The stream holds at most MAX_STREAM_PARTICLES, filled or spawned.
TEST(AimStream, TheStreamIsBounded) {
  const int most = AimStream::MAX_STREAM_PARTICLES;
  ASSERT_EQ(4096, most);
  struct Case {
    int pathPoints;  // the curve ends at pathPoints - 1
    int filled;
  };
  // Particles 2^-9 apart: a curve of 8 takes exactly 4096, one of 9 would take 4608.
  const Case cases[] = {{9, most}, {10, most}, {1000, most}, {8, 3584}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pathPoints);
    lang::Ptr<AimStream> stream = new AimStream(nullptr, nullptr);
    lang::Array<math::float2> points = path(c.pathPoints);
    stream->setStream(points, AimStream::STREAMTYPE_PARTICLES);
    stream->setSpeed(1);
    stream->setSpawnInterval(1.0f / 512);
    stream->populateStream();
    ASSERT_EQ(c.filled, stream->particles().size());
    // Newest first from the start, 2^-9 apart.
    EXPECT_EQ(0, newest(*stream, 0).t);
    EXPECT_EQ(float(c.filled - 1) / 512, newest(*stream, c.filled - 1).t);
  }

  // Spawned: 64 a frame (a frame of 65 s makes at least 64 due) until full, then none.
  StreamOfTenPoints s;
  s.stream->setSpeed(0);
  s.stream->setSpawnInterval(1);
  s.stream->setSpawningEnabled(true);
  const int perFrame = AimStream::MAX_SPAWNS_PER_FRAME;
  const float frame = float(perFrame + 1);
  for (int i = 0; i < most / perFrame - 1; ++i) {
    s.stream->update(frame);
  }
  ASSERT_EQ(most - perFrame, s.stream->particles().size());
  s.stream->update(frame);  // the last ones taken
  ASSERT_EQ(most, s.stream->particles().size());
  s.stream->update(frame);  // the next ones refused
  EXPECT_EQ(most, s.stream->particles().size());
  // Particles leaving at the end make room again.
  s.stream->setSpeed(100);
  s.stream->setSpawningEnabled(false);
  s.stream->update(1);
  EXPECT_EQ(0, s.stream->particles().size());
  s.stream->setSpawningEnabled(true);
  s.stream->update(2);
  EXPECT_EQ(1, s.stream->particles().size());
}

TEST(AimStream, CatmullRomRunsFromTheSecondPointToTheThird) {
  const math::float2 p0(0, 0), p1(1, 2), p2(3, 2), p3(4, 0);
  EXPECT_EQ(p1, AimStream::getPointFromCatmullRomSpline(p0, p1, p2, p3, 0));
  EXPECT_EQ(p2, AimStream::getPointFromCatmullRomSpline(p0, p1, p2, p3, 1));
  // 0.5 (2 p1 + (p2 - p0) / 2 + (2 p0 - 5 p1 + 4 p2 - p3) / 4 + (3 p1 - p0 - 3 p2 + p3) / 8)
  const math::float2 middle = AimStream::getPointFromCatmullRomSpline(p0, p1, p2, p3, 0.5f);
  EXPECT_FLOAT_EQ(2, middle.x);
  EXPECT_FLOAT_EQ(2.25f, middle.y);
  EXPECT_FLOAT_EQ(1.2f, AimStream::calculateScale(0, 9));
  EXPECT_FLOAT_EQ(0.2f, AimStream::calculateScale(9, 9));

  StreamOfTenPoints s;
  // Nine unit steps across and nine of height 1, plus the two repeated ends (length 0).
  EXPECT_FLOAT_EQ(9 * std::sqrt(2.0f), s.stream->getStreamLength());
}

TEST(AimStream, RibbonStoresAlternatingEdgePoints) {
  lang::Ptr<AimStream> stream = new AimStream(nullptr, nullptr);
  lang::Array<math::float2> straight;
  for (int i = 0; i < 4; ++i) {
    straight.add(math::float2(float(i) * 10, 0));
  }
  stream->setStream(straight, AimStream::STREAMTYPE_RIBBON);
  EXPECT_EQ(AimStream::STREAMTYPE_RIBBON, stream->streamType());
  // Three segments of 13 samples (0, 0.08 ... 0.96), a left and a right point each.
  ASSERT_EQ(3 * 13 * 2, stream->points().size());
  // Along the x axis the edges lie half the size (10) to either side.
  EXPECT_TRUE(near(stream->points()[0], math::float2(0, 10)));
  EXPECT_TRUE(near(stream->points()[1], math::float2(0, -10)));
  EXPECT_TRUE(near(stream->points()[26], math::float2(10, 10)));
  // A ribbon neither moves nor spawns particles.
  stream->setSpawningEnabled(true);
  const int filled = stream->particles().size();
  stream->update(5);
  EXPECT_EQ(filled, stream->particles().size());
}

class AimStreamDrawTest : public DrawingTest {};

TEST_F(AimStreamDrawTest, ParticlesLandOnTheCurveInScreenPixels) {
  lang::Ptr<AimStream> drawn = new AimStream(&context(), &fixture.resources());
  AimStream& stream = *drawn;
  GameView view;
  view.topLeft = math::float2(-100, -200);
  view.worldScale = 0.5f;
  view.physicsScale = 20;
  lang::Array<math::float2> points = path(10);
  stream.setStream(points, AimStream::STREAMTYPE_PARTICLES);
  stream.setSpawningEnabled(true);

  context().clearRecords();
  stream.draw(view);
  EXPECT_EQ(0u, context().drawings().size()) << "no sprite name, nothing drawn";

  stream.setStreamSprite("aim");
  context().clearRecords();
  stream.draw(view);
  ASSERT_EQ(3u, context().drawings().size());
  for (int i = 0; i < 3; ++i) {
    const AimStream::StreamParticle& particle = newest(stream, i);
    const int k = int(std::floor(particle.t));
    const math::float2 q = AimStream::getPointFromCatmullRomSpline(
        stream.points()[k], stream.points()[k + 1], stream.points()[k + 2], stream.points()[k + 3],
        std::fmod(particle.t, 1.0f));
    const Drawing2D& quad = context().drawings()[i];
    EXPECT_TRUE(near(pointInQuad(quad, 0.5f, 0.5f),
                     math::float2((q.x * 20 + 100) * 0.5f, (q.y * 20 + 200) * 0.5f), 0.02f))
        << i;
    const math::float2 c0 = toScreen(quad.positions[0]);
    const math::float2 c1 = toScreen(quad.positions[1]);
    EXPECT_NEAR(20 * particle.scale * 0.5f, c1.x - c0.x, 0.02f) << i;
  }
}

TEST_F(AimStreamDrawTest, ParticlesALevelsSpeedTookOffTheCurveAreNotDrawn) {
  const float speeds[] = {-1e30f, std::nanf(""), 1e30f};
  for (const float speed : speeds) {
    SCOPED_TRACE(speed);
    lang::Ptr<AimStream> stream = new AimStream(&context(), &fixture.resources());
    lang::Array<math::float2> points = path(10);
    stream->setStream(points, AimStream::STREAMTYPE_PARTICLES);
    stream->setSpawningEnabled(true);
    stream->setStreamSprite("aim");
    ASSERT_EQ(3, stream->particles().size());
    stream->setSpeed(speed);
    stream->update(0.1f);
    int onTheCurve = 0;
    for (const AimStream::StreamParticle& particle : stream->particles()) {
      onTheCurve += particle.t >= 0 && particle.t < 9 ? 1 : 0;
    }
    context().clearRecords();
    stream->draw(GameView());
    EXPECT_EQ(size_t(onTheCurve), context().drawings().size());
  }
}

// The renderer's stream draws without a view through the renderer's view; a stream made
// without a view source refuses to.
TEST_F(AimStreamDrawTest, DrawingWithoutAViewTakesTheRenderersView) {
  AimStream& stream = *renderer().getAimStream();
  stream.setStreamSprite("aim");
  lang::Array<math::float2> points = path(10);
  stream.setStream(points, AimStream::STREAMTYPE_PARTICLES);
  stream.setSpawningEnabled(true);
  run("setTopLeft(-100, -200) setWorldScale(0.5) setPhysicsSimulationScale(20)");
  // The centres of the sprites drawn since the last call.
  auto centres = [this] {
    std::vector<math::float2> points;
    for (const Drawing2D& quad : context().drawings()) {
      points.push_back(pointInQuad(quad, 0.5f, 0.5f));
    }
    context().clearRecords();
    return points;
  };
  context().clearRecords();
  stream.draw(renderer().view());
  const std::vector<math::float2> withView = centres();
  stream.draw();
  const std::vector<math::float2> withoutView = centres();
  ASSERT_EQ(3u, withView.size());
  ASSERT_EQ(3u, withoutView.size());
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(near(withView[i], withoutView[i], 0)) << i;
  }

  // A stream made on the game object draws into its context, with its resources, through
  // its renderer's view: the same sprites at the same places.
  lang::Ptr<AimStream> own = new AimStream(&game());
  own->setStreamSprite("aim");
  own->setStream(points, AimStream::STREAMTYPE_PARTICLES);
  own->setSpawningEnabled(true);
  context().clearRecords();
  own->draw();
  EXPECT_EQ((std::vector<std::string>{"aim", "aim", "aim"}), drawnSprites(context()));
  const std::vector<math::float2> ownCentres = centres();
  ASSERT_EQ(3u, ownCentres.size());
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(near(withView[i], ownCentres[i], 0)) << i;
  }
  // It follows the view as it changes.
  run("setTopLeft(0, 0) setWorldScale(1) setPhysicsSimulationScale(20)");
  own->draw();
  const std::vector<math::float2> moved = centres();
  ASSERT_EQ(3u, moved.size());
  EXPECT_FALSE(near(withView[0], moved[0]));
}

// A stream made without a view source keeps the stream's order: without a sprite it only
// says so, a ribbon draws nothing, and only a particle that would be drawn meets the
// refusal, before the render state changes.
TEST_F(AimStreamDrawTest, AStreamWithoutAViewRefusesOnlyWhenItWouldDraw) {
  lang::Array<math::float2> points = path(10);
  const gr::RenderState2D initial;
  struct Case {
    const char* label;
    const char* sprite;
    AimStream::STREAMTYPE type;
    bool spawning;
    bool refused;
  } cases[] = {
      {"no sprite", "", AimStream::STREAMTYPE_PARTICLES, true, false},
      {"a ribbon", "aim", AimStream::STREAMTYPE_RIBBON, true, false},
      {"no particles", "aim", AimStream::STREAMTYPE_PARTICLES, false, false},
      {"particles to draw", "aim", AimStream::STREAMTYPE_PARTICLES, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    lang::Ptr<AimStream> alone = new AimStream(&context(), &fixture.resources());
    alone->setStreamSprite(c.sprite);
    alone->setStream(points, c.type);
    alone->setSpawningEnabled(c.spawning);
    context().setRenderState2D(initial);
    context().clearRecords();
    const Thrown thrown = thrownBy([&] { alone->draw(); });
    if (c.refused) {
      EXPECT_EQ("Exception", thrown.kind);
      EXPECT_EQ("Cannot draw the aiming stream without a view to draw through", thrown.message);
    } else {
      EXPECT_EQ("none", thrown.kind) << thrown.message;
    }
    EXPECT_TRUE(context().drawings().empty());
    EXPECT_EQ(initial.scale.x, context().getRenderState2D().scale.x);
    EXPECT_EQ(initial.translation.x, context().getRenderState2D().translation.x);
  }
}

// A part of the stream is never drawn on its own, whatever it is given.
TEST_F(AimStreamDrawTest, RenderingAStreamPartDrawsNothing) {
  AimStream& stream = *renderer().getAimStream();
  stream.setStreamSprite("aim");
  lang::Array<math::float2> points = path(10);
  stream.setStream(points, AimStream::STREAMTYPE_PARTICLES);
  stream.setSpawningEnabled(true);
  context().clearRecords();
  stream.renderStreamPart();
  stream.renderStreamPart(0, 3);
  stream.renderStreamPart(renderer().view(), 0.5f, std::string("part"));
  EXPECT_TRUE(context().drawings().empty());
  EXPECT_EQ(3, stream.particles().size());
}

TEST_F(AimStreamDrawTest, WorldPassDrawsTheStreamAndFollowsTheAimingAid) {
  AimStream& stream = *renderer().getAimStream();
  stream.setStreamSprite("aim");
  lang::Array<math::float2> points = path(10);

  context().clearRecords();
  run("drawGameNative()");
  EXPECT_EQ(std::vector<std::string>{}, drawnSprites(context())) << "no curve yet";

  stream.setStream(points, AimStream::STREAMTYPE_PARTICLES);
  run("enableAimingAid(true) drawGameNative()");
  EXPECT_TRUE(stream.isSpawning());
  // Drawn before spawning was switched on: the first pass found no particles.
  context().clearRecords();
  run("drawGameNative()");
  EXPECT_EQ((std::vector<std::string>{"aim", "aim", "aim"}), drawnSprites(context()));
  run("enableAimingAid(false) drawGameNative()");
  EXPECT_FALSE(stream.isSpawning());
}

}  // namespace vxtest
