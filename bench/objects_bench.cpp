// Creating 1,000 physics objects from a script through createBox (the script loop, the
// typed native method with its argument conversion, the value checks, the body, fixture,
// record, script table and depth bucket of each) against its floor in the same run: the
// same 1,000 bodies and fixtures made by bare Box2D calls from C++. Each iteration starts
// from an empty world; making that world is not timed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchGame.h"
#include "scripting/GameLua.h"

namespace {

const int kObjects = 1000;

// A game object with a script that makes many boxes.
struct Game : BenchGame {
  Game() {
    run("function createMany(n)\n"
        "  for i = 1, n do\n"
        "    createBox('box' .. i, 'crate', i % 40, i / 40, 1, 1, 1, 0.5, 0.1, true, false, 1)\n"
        "  end\n"
        "end\n");
  }
  void emptyWorld() {
    game->world().resetPhysicsWorld(b2Vec2(0, 0), true);
    run("objects.world = {}");
  }
};

void BM_CreateBoxesFromScript(benchmark::State& st) {
  Game g;
  for (auto _ : st) {
    st.PauseTiming();
    g.emptyWorld();
    st.ResumeTiming();
    g.run("createMany(1000)");
  }
  if (g.game->world().getPhysicsWorld()->GetBodyCount() != kObjects) {
    st.SkipWithError("the script did not make every body");
  }
  st.SetItemsProcessed(st.iterations() * kObjects);
}

void BM_CreateBoxesBareBox2D(benchmark::State& st) {
  std::unique_ptr<b2World> world;
  for (auto _ : st) {
    st.PauseTiming();
    world.reset(new b2World(b2Vec2(0, 0)));
    st.ResumeTiming();
    for (int i = 1; i <= kObjects; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(float(i % 40), float(i) / 40);
      def.angularDamping = 1;
      b2Body* body = world->CreateBody(&def);
      b2PolygonShape shape;
      shape.SetAsBox(0.5f, 0.5f);
      shape.m_radius = 0.01f;
      b2FixtureDef fixture;
      fixture.shape = &shape;
      fixture.density = 1;
      fixture.friction = 0.5f;
      fixture.restitution = 0.1f;
      body->CreateFixture(&fixture);
    }
    benchmark::DoNotOptimize(world->GetBodyCount());
  }
  st.SetItemsProcessed(st.iterations() * kObjects);
}

BENCHMARK(BM_CreateBoxesFromScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateBoxesBareBox2D)->Unit(benchmark::kMicrosecond);

}  // namespace
