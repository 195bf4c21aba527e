// A scene particle system's update at its most particles (10,922 in one emission, none
// dying, frames looping, gravity on) against the same per-particle arithmetic over a
// plain array of structs. Items are particles updated.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "hgr/ParticleSystem.h"
#include "hgr/ParticleSystemDescription.h"

namespace {

// The benchmark targets the description's particle cap, and the fill check below compares against
// it.
const int kParticles = hgr::ParticleSystem::Description::MAX_SYSTEM_PARTICLES;
const float kStep = 1.f / 60.f;

// One emission that fills up within its first half second and then only updates.
lang::Ptr<hgr::ParticleSystem::Description> description() {
  lang::Ptr<hgr::ParticleSystem::Description> d = new hgr::ParticleSystem::Description;
  d->systemMaxEmissions = 1;
  d->systemRate.setConstant(1000);
  d->systemStopTime.setConstant(-1);
  d->systemLifeTime.setConstant(-1);
  d->emissionMaxParticles = kParticles;
  d->emissionRate.setConstant(1e6f);
  d->emissionStopTime.setConstant(0.5f);
  d->emissionLifeTime.setConstant(-1);
  d->emissionPosition.setPoint(math::float3(0, 0, 0));
  d->particleLifeTime.setConstant(-1);
  d->particleStartVelocity.setBox(math::float3(-1, 0, -1), math::float3(1, 5, 1));
  d->particleStartPosition.setSphere(math::float3(0, 0, 0), 0, 1);
  d->particleStartSize.setRange(0.5f, 1);
  d->particleEndSize.setConstant(2);
  d->particleStartAlpha.setConstant(1);
  d->particleEndAlpha.setConstant(0);
  d->particleStartColor.setPoint(math::float3(1, 1, 1));
  d->particleEndColor.setPoint(math::float3(1, 0, 0));
  d->particleSpriteElasticity.setConstant(0);
  d->particleSpriteRotation.setRange(0, 360);
  d->particleSpriteStartRotationSpeed.setConstant(90);
  d->particleSpriteEndRotationSpeed.setConstant(0);
  d->gravity = -9.8f;
  d->wind = math::float3(0.5f, 0, 0);
  d->textureFrameRate = 10;
  d->textureFrames = 16;
  d->textureAnimation = hgr::ParticleSystem::ANIMATION_LOOP;
  d->textureView = hgr::ParticleSystem::VIEW_CAMERAUP;
  // This asks for every particle to be updated on every step.
  d->particleUpdateAlways = true;
  return d;
}

void BM_ParticleSystemUpdate(benchmark::State& state) {
  lang::Ptr<hgr::ParticleSystem> system = new hgr::ParticleSystem(description());
  // The warm-up steps until an emission exists and its age reaches 0.6, which is past the 0.5
  // emission stop time set in description. The timed updates therefore come after emission has
  // ended.
  while (system->emissions().size() == 0 || system->emissions()[0].age < 0.6f) {
    system->update(kStep);
  }
  // The benchmark stops here unless the system holds exactly the cap, so that the item count
  // reported below matches the particles actually updated.
  if (system->particles() != kParticles) {
    state.SkipWithError("the system did not fill up");
    return;
  }
  for (auto _ : state) {
    system->update(kStep);
    // Reading the bound box keeps each update's result in use.
    benchmark::DoNotOptimize(system->boundBoxMax());
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_ParticleSystemUpdate);

// The peer: the same fields and steps in a plain loop, with nothing to launch or remove.
struct PlainParticle {
  // Each value that changes over a particle's life is paired with a per-second change, which is
  // added after scaling by the step.
  float age, lifetime, rotation, size, sizeChange, alpha, alphaChange, rotationSpeed,
      rotationSpeedChange;
  int frame;
  math::float3 colour, colourChange, velocity, position;
};

void BM_PlainStructLoop(benchmark::State& state) {
  std::vector<PlainParticle> particles(static_cast<size_t>(kParticles));
  for (size_t i = 0; i < particles.size(); ++i) {
    // f runs from 0 up to just under 1 and staggers each particle's age, rotation, velocity and
    // position.
    const float f = float(i) / float(kParticles);
    particles[i] = PlainParticle{f,
                                 -1,
                                 f * 6.f,
                                 0.75f,
                                 0.1f,
                                 1,
                                 -0.1f,
                                 1.5f,
                                 -0.1f,
                                 0,
                                 math::float3(1, 1, 1),
                                 math::float3(0, -0.1f, -0.1f),
                                 math::float3(f, 2, -f),
                                 math::float3(f, 0, f)};
  }
  // 16 frames and a 0.1 s period match the description's textureFrames of 16 and textureFrameRate
  // of 10 frames per second.
  const int frames = 16;
  const float framePeriod = 0.1f;
  // Each step adds -9.8 / 60, about -0.163, to the vertical velocity.
  const float gravityStep = -9.8f * kStep;
  for (auto _ : state) {
    // The box starts inverted, so the first particle sets both corners.
    math::float3 boxMin(FLT_MAX, FLT_MAX, FLT_MAX);
    math::float3 boxMax(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (PlainParticle& p : particles) {
      // The frame advances when this step crosses a multiple of the period. At age 0.09, 0.09 +
      // 0.0167 = 0.1067 ≥ 0.1, so it advances; at age 0.05 the sum is 0.0667, so it does not. The
      // modulo wraps the frame from 15 back to 0.
      if (std::fmod(p.age, framePeriod) + kStep >= framePeriod) {
        p.frame = (p.frame + 1) % frames;
      }
      p.age += kStep;
      p.rotation += p.rotationSpeed * kStep;
      p.size += p.sizeChange * kStep;
      p.rotationSpeed += p.rotationSpeedChange * kStep;
      p.colour += p.colourChange * kStep;
      p.alpha += p.alphaChange * kStep;
      p.velocity.y += gravityStep;
      p.position += p.velocity * kStep;
      // Each particle counts as a cube reaching size in every direction from its position.
      const math::float3 extent(p.size, p.size, p.size);
      const math::float3 low = p.position - extent;
      const math::float3 high = p.position + extent;
      boxMin = math::float3(std::min(boxMin.x, low.x), std::min(boxMin.y, low.y),
                            std::min(boxMin.z, low.z));
      boxMax = math::float3(std::max(boxMax.x, high.x), std::max(boxMax.y, high.y),
                            std::max(boxMax.z, high.z));
    }
    benchmark::DoNotOptimize(boxMin);
    benchmark::DoNotOptimize(boxMax);
  }
  // One item is one particle updated per step, the same unit the library benchmark reports.
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_PlainStructLoop);

}  // namespace

BENCHMARK_MAIN();
