// Creating 1,000 physics objects from a script through createBox (the script loop, the
// typed native method with its argument conversion, the value checks, the body, fixture,
// record, script table and depth bucket of each) against its floor in the same run: the
// same 1,000 bodies and fixtures made by bare Box2D calls from C++. Each iteration starts
// from an empty world; making that world is not timed.
//
// One body of many parts, at 64 to 4,096 parts: a compound from a description table, a
// compound from the shape list and a chain of lines, against the same body's fixtures
// added by bare Box2D calls, once each with its density (Box2D sums the body's mass again
// after each) and once summed after the last. The time per part should stay flat as the
// parts grow (the fitted complexity is printed after each family).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "scripting/GameLua.h"
#include "world/RenderObjectData.h"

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

// Parts on a grid of 64 columns within the size range of a body, in turn a turned box, a
// circle, an L of two convex pieces and a line of two segments.
const char* const kPartsScript =
    "function compoundDescription(n)\n"
    "  local children = {}\n"
    "  for i = 0, n - 1 do\n"
    "    local x, y, kind = i % 64 - 32, (i - i % 64) / 64 - 32, i % 4\n"
    "    local child = {x = x, y = y, angle = 0.3, blockData = {}}\n"
    "    if kind == 0 then\n"
    "      child.blockData = {type = 'box', width = 0.8, height = 0.5}\n"
    "    elseif kind == 1 then\n"
    "      child.blockData = {type = 'circle', radius = 0.4}\n"
    "    elseif kind == 2 then\n"
    "      child.blockData = {type = 'polygon'}\n"
    "      child.worldVertices = {{0, 0}, {0.8, 0}, {0.8, 0.4}, {0.4, 0.4}, {0.4, 0.8}, {0, 0.8}}\n"
    "    else\n"
    "      child.blockData = {type = 'line', vertices = {{0, 0}, {0.8, 0}, {0.8, 0.8}}}\n"
    "    end\n"
    "    children[i + 1] = child\n"
    "  end\n"
    "  return {name = 'c', x = 0, y = 0, angle = 0, children = children,\n"
    "          material = {density = 1, friction = 0.5, restitution = 0.1}}\n"
    "end\n"
    "function fillShapeList(n)\n"
    "  clearShapesArray()\n"
    "  clearVertices(); addVertex(0, 0); addVertex(0.8, 0); addVertex(0.8, 0.4); addVertex(0, "
    "0.8)\n"
    "  for i = 0, n do\n"
    "    local x, y, kind = i % 64 - 32, (i - i % 64) / 64 - 32, i % 3\n"
    "    if kind == 0 then addBoxToCompoundList('b', x, y, 0.3, 0.8, 0.5)\n"
    "    elseif kind == 1 then addCircleToCompoundList('c', x, y, 0, 0.4)\n"
    "    else addPolygonToCompoundList('p', x, y, 0, 0, 0) end\n"
    "  end\n"
    "end\n"
    "function fillLineVertices(n)\n"
    "  clearVertices()\n"
    "  for i = 0, n do\n"
    "    local column, row = i % 64, (i - i % 64) / 64\n"
    "    if row % 2 == 1 then column = 63 - column end\n"
    "    addVertex(column - 32, row - 32)\n"
    "  end\n"
    "end\n";

struct PartsGame : Game {
  PartsGame() { run(kPartsScript); }
  int fixtureCount(const char* name) {
    int count = 0;
    for (const b2Fixture* f = game->world().findObject(name)->body->GetFixtureList(); f;
         f = f->GetNext()) {
      ++count;
    }
    return count;
  }
};

void BM_CompoundFromTable(benchmark::State& st) {
  PartsGame g;
  g.run("description = compoundDescription(" + std::to_string(st.range(0)) + ")");
  for (auto _ : st) {
    st.PauseTiming();
    g.emptyWorld();
    st.ResumeTiming();
    g.run("createCompoundBodyFromTable(description)");
  }
  st.counters["fixtures"] = g.fixtureCount("c");
  st.SetComplexityN(st.range(0));
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_CompoundFromShapeList(benchmark::State& st) {
  PartsGame g;
  g.run("fillShapeList(" + std::to_string(st.range(0)) + ")");
  for (auto _ : st) {
    st.PauseTiming();
    g.emptyWorld();
    st.ResumeTiming();
    benchmark::DoNotOptimize(
        g.game->world().createCompoundBody(0, 0, 0, 1, 0.5f, 0.1f, false, false, 0));
  }
  st.SetComplexityN(st.range(0));
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_LineShapeFromScript(benchmark::State& st) {
  PartsGame g;
  g.run("fillLineVertices(" + std::to_string(st.range(0)) + ")");
  for (auto _ : st) {
    st.PauseTiming();
    g.emptyWorld();
    st.ResumeTiming();
    g.run("createLineShape('l', '', 0, 0, 1, 1, 1, 0.5, 0.1, true, false, 1)");
  }
  st.counters["fixtures"] = g.fixtureCount("l");
  st.SetComplexityN(st.range(0));
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

// The fixtures of the compound the table makes, oldest first, for the bare Box2D peers.
std::vector<std::unique_ptr<b2Shape>> compoundShapes(int parts) {
  PartsGame g;
  g.emptyWorld();
  g.run("createCompoundBodyFromTable(compoundDescription(" + std::to_string(parts) + "))");
  std::vector<std::unique_ptr<b2Shape>> shapes;
  for (const b2Fixture* f = g.game->world().findObject("c")->body->GetFixtureList(); f;
       f = f->GetNext()) {
    const b2Shape* shape = f->GetShape();
    switch (shape->GetType()) {
      case b2Shape::e_polygon:
        shapes.emplace_back(new b2PolygonShape(*static_cast<const b2PolygonShape*>(shape)));
        break;
      case b2Shape::e_circle:
        shapes.emplace_back(new b2CircleShape(*static_cast<const b2CircleShape*>(shape)));
        break;
      default:
        shapes.emplace_back(new b2EdgeShape(*static_cast<const b2EdgeShape*>(shape)));
        break;
    }
  }
  return std::vector<std::unique_ptr<b2Shape>>(std::make_move_iterator(shapes.rbegin()),
                                               std::make_move_iterator(shapes.rend()));
}

// The same body by bare Box2D calls: each fixture with its density, so that Box2D sums the
// mass after each, or without one, the mass summed once after the last.
void bareCompound(benchmark::State& st, bool summedOnce) {
  const std::vector<std::unique_ptr<b2Shape>> shapes = compoundShapes(int(st.range(0)));
  std::unique_ptr<b2World> world;
  for (auto _ : st) {
    st.PauseTiming();
    world.reset(new b2World(b2Vec2(0, 0)));
    st.ResumeTiming();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.angularDamping = 1;
    b2Body* body = world->CreateBody(&def);
    for (const std::unique_ptr<b2Shape>& shape : shapes) {
      b2FixtureDef fixture;
      fixture.shape = shape.get();
      fixture.density = summedOnce ? 0 : 1;
      fixture.friction = 0.5f;
      fixture.restitution = 0.1f;
      body->CreateFixture(&fixture);
    }
    if (summedOnce) {
      for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        f->SetDensity(1);
      }
      body->ResetMassData();
    }
    benchmark::DoNotOptimize(body->GetMass());
  }
  st.counters["fixtures"] = double(shapes.size());
  st.SetComplexityN(st.range(0));
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_CompoundBareBox2DSummedPerFixture(benchmark::State& st) {
  bareCompound(st, false);
}

void BM_CompoundBareBox2DSummedOnce(benchmark::State& st) {
  bareCompound(st, true);
}

BENCHMARK(BM_CreateBoxesFromScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateBoxesBareBox2D)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompoundFromTable)
    ->RangeMultiplier(4)
    ->Range(64, 4096)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompoundFromShapeList)
    ->RangeMultiplier(4)
    ->Range(64, 4096)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineShapeFromScript)
    ->RangeMultiplier(4)
    ->Range(64, 4096)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompoundBareBox2DSummedPerFixture)
    ->RangeMultiplier(4)
    ->Range(64, 4096)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompoundBareBox2DSummedOnce)
    ->RangeMultiplier(4)
    ->Range(64, 4096)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
