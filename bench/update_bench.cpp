// The game's world update per frame (fixed physics step, script hooks, gravity sensors,
// interpolation, object reports) with 100, 500 and 2,000 bodies around a planet whose
// radial field reaches all of them, against its floor in the same run: the same bodies in
// a bare Box2D world, stepped with the same step and iterations after a C++ loop that
// applies the same force law. The bare bodies are made as the game object makes its own
// (angular damping 1, the core's friction 0.5) and pulled with the game object's default
// force multiplier (4), and both run the same number of frames from the same start, so
// the piles they build are alike. The game object takes script positions and sizes as
// physics units, so the script uses the same numbers as the bare world. Each frame is one
// physics step of 1/35 s.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "world/GravityForce.h"
#include "world/RenderObjectData.h"

namespace {

const float kStep = 1.0f / 35.0f;
const int kFrames = 300;
const float kFieldRadius = 60;  // physics units
const float kCoreRadius = 8;
const float kMinForce = 2;
const float kMaxForce = 20;
// What the game object gives every body it makes, and its default field multiplier.
const float kAngularDamping = 1;
const float kForceMultiplier = 4;

// Where body i of n starts: rings around the planet inside its field.
b2Vec2 startOf(int i, int n) {
  const float angle = 6.2831853f * float(i) / float(n) * 7.0f;
  const float distance = kCoreRadius + 4 + 40.0f * float(i) / float(n);
  return b2Vec2(distance * std::cos(angle), distance * std::sin(angle));
}

void BM_GameUpdate(benchmark::State& st) {
  const int n = int(st.range(0));
  BenchGame g;
  g.run(
      "function applyForcesAtPhysicsStep() end\n"
      "function removeBlocks() end\n"
      "function clearLuaForceFunctions() end\n"
      "function update() end\n"
      "function enterCollision() end\n"
      "function exitCollision() end\n"
      "function blockCollision() end\n"
      "function quibCollision() end\n"
      "scoreTable = {blocks = {}}\n"
      "objects.currentTimeStep = " +
      std::to_string(kStep) +
      "\n"
      "createCircle('core', '', 0, 0, " +
      std::to_string(kCoreRadius) +
      ", 0, 0.5, 0, true, false, 1)\n"
      "createCircle('planet', '', 0, 0, " +
      std::to_string(kFieldRadius) +
      ", 0, 0, 0, true, false, 1)\n"
      "setAsSensor('planet', true)\n"
      "setObjectParameter('planet', 21, 2)\n"
      "setObjectParameter('planet', 25, " +
      std::to_string(kMinForce) +
      ")\n"
      "setObjectParameter('planet', 26, " +
      std::to_string(kMaxForce) +
      ")\n"
      "setObjectParameter('planet', 27, " +
      std::to_string(kFieldRadius) +
      ")\n"
      "setPhysicsEnabled(true)\n");
  for (int i = 0; i < n; ++i) {
    const b2Vec2 p = startOf(i, n);
    g.run("createCircle('b" + std::to_string(i) + "', '', " + std::to_string(p.x) + ", " +
          std::to_string(p.y) + ", 0.5, 1, 0.5, 0.1, true, false, 1)");
  }
  try {
    for (auto _ : st)
      g.game->update(kStep);
  } catch (const lang::Throwable& e) {
    st.SkipWithError(e.getMessage().format().c_str());
  }
  st.SetItemsProcessed(st.iterations());
  st.counters["bodies"] = float(g.game->world().getPhysicsWorld()->GetBodyCount());
}

void BM_BareStepWithForceLoop(benchmark::State& st) {
  const int n = int(st.range(0));
  b2World world(b2Vec2(0, 0));
  b2BodyDef staticDef;
  b2Body* core = world.CreateBody(&staticDef);
  b2CircleShape coreShape;
  coreShape.m_radius = kCoreRadius;
  b2FixtureDef coreDef;
  coreDef.shape = &coreShape;
  coreDef.friction = 0.5f;
  core->CreateFixture(&coreDef);
  b2Body* planet = world.CreateBody(&staticDef);
  b2CircleShape fieldShape;
  fieldShape.m_radius = kFieldRadius;
  b2FixtureDef sensorDef;
  sensorDef.shape = &fieldShape;
  sensorDef.isSensor = true;
  planet->CreateFixture(&sensorDef);

  std::vector<b2Body*> bodies;
  for (int i = 0; i < n; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = startOf(i, n);
    def.angularDamping = kAngularDamping;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = 0.5f;
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1;
    fixture.friction = 0.5f;
    fixture.restitution = 0.1f;
    body->CreateFixture(&fixture);
    bodies.push_back(body);
  }
  GravityField field;
  field.sensorType = 2;
  field.minForce = kMinForce;
  field.maxForce = kMaxForce;
  field.sensorRadius = kFieldRadius;
  field.position = planet->GetPosition();
  for (auto _ : st) {
    for (b2Body* body : bodies) {
      if (!body->IsAwake())
        continue;
      GravityTarget target;
      target.mass = body->GetMass();
      target.position = body->GetPosition();
      b2Vec2 force;
      if (gravityForce(field, target, kForceMultiplier, &force))
        body->ApplyForce(force, body->GetPosition(), true);
    }
    world.Step(kStep, 10, 10);
    world.ClearForces();
  }
  st.SetItemsProcessed(st.iterations());
  st.counters["bodies"] = float(world.GetBodyCount());
}

}  // namespace

BENCHMARK(BM_GameUpdate)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareStepWithForceLoop)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond);
