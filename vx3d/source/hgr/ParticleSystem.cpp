/*
 * Runs a particle system node from a description that copies can share. Emissions spawn at a
 * system rate, each emission spawns particles at its own rate, and update moves the particles in
 * world space and sets a world bound box. render works only for its shader's priority: it builds a
 * View from the camera and viewport, projects each particle to a quad, writes the quads into one
 * cached primitive in the platform's vertex layout, then draws every shader pass.
 * refreshCachedValues must run after the description changes and before update or render, since it
 * checks the description, sizes the lists and builds the frame table; restart then clears the
 * simulation.
 */
#include "hgr/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gr/Context.h"
#include "gr/ContextObject.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/ShaderPasses.h"
#include "gr/VertexFormat.h"
#include "hgr/Camera.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/ParticleSystemDescription.h"
#include "hgr/TimeStep.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "io/RootedPath.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Float.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "math/float4.h"
#include "math/std/float4x4.h"

namespace hgr {

namespace {

// The view, animation and kill type values index these lists; findName and nameOf convert both
// ways.
const char* const VIEW_NAMES[] = {"CAMERAUP", "WORLDUP"};
const char* const ANIMATION_NAMES[] = {"LOOP", "LIFE", "RANDOM"};
const char* const KILL_NAMES[] = {"NONE", "OLDEST", "RANDOM"};

// Degrees to radians, as a float.
const float DEGREES = 0.017453292f;
// A system frozen because nobody draws it: seconds since the last render.
const float FREEZE_AFTER = 1.0f;
// Nearest view depth drawn, beyond the camera's front distance.
const float FRONT_MARGIN = 1e-5f;
// Texture coordinates of the n3d path are 16-bit integers of this many steps per unit.
const float N3D_UV_STEPS = 4096.f;
// Depth of the n3d path in 16-bit integer steps.
const float N3D_DEPTH_STEPS = 32767.f;

// The index of the name in the list, or count when it is not there.
template <class E, int N>
E findName(const char* const (&names)[N], const char* name) {
  // E.g. KILL_NAMES with "RANDOM" gives 2; a null or unknown name gives N (3 here), one past the
  // last valid value.
  for (int i = 0; i < N; ++i) {
    if (name != nullptr && std::strcmp(names[i], name) == 0) {
      return E(i);
    }
  }
  return E(N);
}

template <int N>
const char* nameOf(const char* const (&names)[N], int value) {
  // Out-of-range values, including the N that findName returns for an unknown name, print as
  // "INVALID".
  return value >= 0 && value < N ? names[value] : "INVALID";
}

// The change per second that takes start to end over the lifetime; none for a particle
// that never dies by age.
float ratePerSecond(float start, float end, float lifetime) {
  // E.g. start 2, end 6 and lifetime 4 give 1 per second, so the value reaches 6 at death; a
  // lifetime of zero or less keeps the start value.
  return lifetime > 0 ? (end - start) * (1.f / lifetime) : 0.f;
}

math::float3 ratePerSecond(const math::float3& start, const math::float3& end, float lifetime) {
  return lifetime > 0 ? (end - start) * (1.f / lifetime) : math::float3(0, 0, 0);
}

uint8_t colourByte(float value) {
  const float scaled = value * 255.f;
  // Written as a negated comparison so that negative values and NaN both give 0; 0.5 gives 127.5
  // and then 127, and anything at or above 1 gives 255.
  if (!(scaled > 0.f)) {
    return 0;
  }
  return scaled >= 255.f ? 255 : uint8_t(scaled);
}

// The nearest 16-bit integer: a particle far off screen stays off screen rather than
// wrapping around.
float toInt16(float value) {
  // E.g. 40000.4 becomes 32767 and -12.6 becomes -13.
  return std::max(-32768.f, std::min(32767.f, std::round(value)));
}

// The folder a resource name is looked up in: the given one, or the description
// file's own.
lang::String folderOf(const lang::String& given, const lang::String& filename) {
  return given.length() > 0 ? given : io::PathName(filename).parent().toString();
}

// Six vertices a particle, the triangles A-B-C and A-C-D, in the order of these corners.
const int TRIANGLE_CORNERS[6] = {0, 1, 2, 0, 2, 3};

// Copies each float byte by byte, so the destination needs no float alignment; at moves on four
// bytes per value.
void writeFloats(uint8_t* at, std::initializer_list<float> values) {
  for (float v : values) {
    std::memcpy(at, &v, sizeof(v));
    at += sizeof(v);
  }
}

// The vertices writeTriangles fills: four floats of position, in view space or (screen)
// transformed to the screen, a byte colour and two floats of texture coordinates.
gr::VertexFormat triangleFormat(bool screen) {
  gr::VertexFormat format;
  if (screen) {
    // Pixel positions that the device takes as already transformed (DX); otherwise device
    // coordinates that an identity projection passes through (GLES2).
    format.addTransformedPosition(gr::VertexFormat::V4_32);
  } else {
    format.addPosition(gr::VertexFormat::V4_32);
  }
  format.addDiffuse(gr::VertexFormat::V4_8);
  format.addTextureCoordinate(gr::VertexFormat::V2_32);
  return format;
}

}  // namespace

struct ParticleSystem::Quad {
  // Normalised device coordinates, A B C D around the quad.
  math::float2 corners[4];
  // The centre's depth after the divide, and 1/w.
  float depth;
  float rhw;
};

struct ParticleSystem::View {
  // Normalised device coordinates to pixels of the viewport (y down).
  math::float2 toScreen(const math::float2& ndc) const {
    // E.g. left 0 and halfWidth 160 map device x -1 to 0 and +1 to 320; device y +1 maps to top,
    // so y grows downward on screen.
    return math::float2(left + (ndc.x + 1.f) * halfWidth, top + (1.f - ndc.y) * halfHeight);
  }

  math::float3x4 viewTransform;
  math::float4x4 projection;
  float front;
  float halfWidth;
  float halfHeight;
  // The extra turn in radians added to every unstretched quad; 0 unless the texture view is
  // WORLDUP.
  float roll;
  float left;
  float top;
};

ParticleSystem::ParticleSystem(gr::Context* context, const lang::String& filename,
                               ResourceManager* manager, const lang::String& textureFolder,
                               const lang::String& shaderFolder)
    : m_description(new Description),
      m_age(0),
      m_timeSinceRender(-lang::Float::MAX_VALUE),
      m_accumulator(0),
      m_stopTime(0),
      m_delay(0),
      m_parentVelocity(0, 0, 0),
      m_userNormalBasis(1.f) {
  setClassId(NODE_PARTICLESYSTEM);
  load(context, filename, manager, textureFolder, shaderFolder);
}

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Visual(other),
      m_description(other.m_description),
      m_emissions(other.m_emissions),
      m_age(other.m_age),
      m_timeSinceRender(other.m_timeSinceRender),
      m_accumulator(other.m_accumulator),
      m_stopTime(other.m_stopTime),
      m_delay(other.m_delay),
      m_parentVelocity(other.m_parentVelocity),
      m_userNormalBasis(other.m_userNormalBasis) {
  // refreshCachedValues re-checks the shared description and sets this copy's limits and frame
  // table, and restart discards the copied emissions and times, so the copy starts empty. restart
  // also rebuilds the user-normal basis from the description, which is why the copied basis is put
  // back after it.
  refreshCachedValues();
  restart();
  m_userNormalBasis = other.m_userNormalBasis;
}

ParticleSystem::ParticleSystem(Description* description)
    : m_description(description),
      m_age(0),
      m_timeSinceRender(-lang::Float::MAX_VALUE),
      m_accumulator(0),
      m_stopTime(0),
      m_delay(0),
      m_parentVelocity(0, 0, 0),
      m_userNormalBasis(1.f) {
  // The null check comes before anything reads the description.
  if (!description) {
    lang::throwError(
        lang::Exception(lang::Format("Cannot make a particle system without a description")));
  }
  setClassId(NODE_PARTICLESYSTEM);
  // Checks the description first: it guards what the simulation divides by and how
  // much it may allocate.
  refreshCachedValues();
  restart();
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::load(gr::Context* context, const lang::String& filename,
                          ResourceManager* manager, const lang::String& textureFolder,
                          const lang::String& shaderFolder) {
  // Folders are used whole: io::PathName refuses one it cannot hold.
  const lang::String textures = folderOf(textureFolder, filename);
  const lang::String shaders = folderOf(shaderFolder, filename);
  // Copies of this system share its description: a file that cannot be read or checked,
  // or whose texture or shader cannot be had, must leave it as it was for them. The new
  // one is made apart and taken over only once it is whole.
  Description loaded;
  {
    // The stream closes at the end of this block, before the check and the resource loads.
    io::FileInputStream in(filename);
    loaded.read(in);
  }
  // The check names the file in its errors.
  loaded.check(filename);
  if (manager == nullptr) {
    // With no manager given, the context's default one is used.
    manager = DefaultResourceManager::get(context);
  }
  // The names come from the file: they must stay inside their folders.
  loaded.texture = manager->getTexture(io::pathUnderRoot(textures, loaded.textureName));
  loaded.shader = manager->getShader(io::pathUnderRoot(shaders, loaded.shaderName), 0);
  // The shader samples the particle texture as BASEMAP.
  loaded.shader->setTexture("BASEMAP", loaded.texture);
  // Naming the node after the file makes descriptionName report the file in later checks.
  setName(filename);
  *m_description = loaded;
  refreshCachedValues();
  restart();
}

Node* ParticleSystem::clone() const {
  return new ParticleSystem(*this);
}

void ParticleSystem::reset() {
  refreshCachedValues();
  restart();
}

void ParticleSystem::restart() {
  const Description& d = *m_description;
  m_age = 0;
  // Starting far below zero means a system that has never been drawn never reaches the freeze
  // limit; only a render, which sets this to 0, starts the count toward it.
  m_timeSinceRender = -lang::Float::MAX_VALUE;
  m_accumulator = 0;
  // A negative stop time means the system emits forever (see update).
  m_stopTime = d.systemStopTime.getRandomFloat();
  // Every new particle copies this basis as its orientation.
  m_userNormalBasis.generateOrthonormalBasisFromZ(d.particleUserNormal);
  m_emissions.clear();
}

lang::String ParticleSystem::descriptionName() const {
  // A system read from a file is named after it in errors; an unnamed one gets a generic label.
  return name().length() > 0 ? name() : lang::String("particle system description");
}

void ParticleSystem::refreshCachedValues() {
  Description& d = *m_description;
  // The maxima size the lists and the render primitive, and the frame count bounds the
  // frame table: they are taken only after the check has bounded them.
  d.check(descriptionName());
  // The primitive is sized by capacity(), so a change to either maximum drops it and the next
  // render makes one of the new size.
  if (d.systemMaxEmissions != m_maxEmissions || d.emissionMaxParticles != m_maxParticles) {
    m_primitive = nullptr;
  }
  m_maxEmissions = d.systemMaxEmissions;
  m_maxParticles = d.emissionMaxParticles;
  m_frames = d.textureFrames;
  // Only the emission list is sized ahead: each emission's particles grow as they are
  // emitted, up to the maximum the description's check bounds.
  if (m_emissions.capacity() < m_maxEmissions) {
    m_emissions.setNewCapacity(m_maxEmissions);
  }
  // Emissions made under the old limits are dropped.
  m_emissions.clear();

  const int frames = std::max(m_frames, 1);
  int side = 1;
  // side becomes the largest integer whose square does not exceed frames: 9 frames give 3, and so
  // do 10.
  while ((side + 1) * (side + 1) <= frames) {
    ++side;
  }
  // Each frame cell is 1/side of the texture on both axes.
  d.frameCellSize = 1.f / float(side);
  d.frameTable.resize(frames * 2, 0.f);
  for (int k = 0; k < frames; ++k) {
    // Row-major cells: with side 3, frame 5 is column 2, row 1, at u = 2/3 and v = 1/3.
    d.frameTable[2 * k] = float(k % side) / float(side);
    d.frameTable[2 * k + 1] = float(k / side) / float(side);
  }
}

void ParticleSystem::setUserNormal(const math::float3& normal) {
  // Replaces the basis that restart took from the description, for particles emitted from now on;
  // restart and reset put the description's basis back.
  m_userNormalBasis.generateOrthonormalBasisFromZ(normal);
}

int ParticleSystem::particles() const {
  int count = 0;
  for (const Emission& emission : m_emissions) {
    count += emission.particles.size();
  }
  return count;
}

void ParticleSystem::getShaders(lang::Array<gr::Shader*>& shaders) {
  if (m_description->shader) {
    shaders.add(m_description->shader);
  }
}

void ParticleSystem::update(float dt) {
  // Walks the ancestors for the world transform on every call; update(dt, world) takes a transform
  // the caller already has.
  update(dt, worldTransform());
}

void ParticleSystem::update(float dt, const math::float3x4& world) {
  // dt is checked before any state changes, with this system named in any complaint.
  checkTimeStep(dt, "particle system", descriptionName());
  const Description& d = *m_description;
  m_age += dt;
  // During the start delay only the age advances.
  if (m_delay > m_age) {
    return;
  }
  // A system nobody draws freezes while it has particles.
  if (!d.particleUpdateAlways && m_emissions.size() > 0 && m_timeSinceRender > FREEZE_AFTER &&
      particles() > 0) {
    return;
  }
  m_timeSinceRender += dt;

  // Old emissions are culled first, then the old particles of each survivor, before any new ones
  // are made.
  killOld(m_emissions);
  for (Emission& emission : m_emissions) {
    killOld(emission.particles);
  }

  // Emissions start while the age past the delay is below the stop time, or always when the stop
  // time is negative.
  if (m_stopTime < 0 || m_stopTime > m_age - m_delay) {
    // Fractional emissions carry over: a rate of 3 with dt 0.5 adds 1.5, one emission is made and
    // 0.5 waits for the next step.
    m_accumulator += d.systemRate.getRandomFloat() * dt;
    if (m_accumulator < 0) {
      m_accumulator = 0;
    } else {
      // Clamping to the maximum bounds this loop after a long dt; a negative random rate resets
      // the carry to zero instead.
      m_accumulator = std::min(m_accumulator, float(m_maxEmissions));
      for (; m_accumulator >= 1; m_accumulator -= 1) {
        // When getNew gives null, the unit is still spent, so no emission is owed later.
        Emission* emission = getNew(m_emissions, m_maxEmissions, d.systemLimitKill);
        if (emission != nullptr) {
          emission->age = 0;
          emission->stopTime = d.emissionStopTime.getRandomFloat();
          emission->lifetime = d.emissionLifeTime.getRandomFloat();
          emission->accumulator = 0;
          emission->position = d.emissionPosition.getRandomFloat3();
          // A reused emission slot drops its old particles.
          emission->particles.clear();
        }
      }
    }
  }

  const float gravityStep = d.gravity * dt;
  // A frame rate at or below the smallest float never advances frames by time, because the period
  // becomes the largest float.
  const float framePeriod = d.textureFrameRate > lang::Float::MIN_VALUE ? 1.f / d.textureFrameRate
                                                                        : lang::Float::MAX_VALUE;
  // Inverted start: with no particles the box stays inverted, and each particle widens it by its
  // size on every axis.
  math::float3 boxMin(Visual::UNBOUNDED, Visual::UNBOUNDED, Visual::UNBOUNDED);
  math::float3 boxMax(-Visual::UNBOUNDED, -Visual::UNBOUNDED, -Visual::UNBOUNDED);

  for (Emission& emission : m_emissions) {
    emission.age += dt;
    // The same carry pattern as the system rate, bounded by the particle maximum.
    if (emission.stopTime < 0 || emission.stopTime > emission.age) {
      emission.accumulator += d.emissionRate.getRandomFloat() * dt;
      if (emission.accumulator < 0) {
        emission.accumulator = 0;
      } else {
        emission.accumulator = std::min(emission.accumulator, float(m_maxParticles));
        for (; emission.accumulator >= 1; emission.accumulator -= 1) {
          Particle* particle = getNew(emission.particles, m_maxParticles, d.emissionLimitKill);
          if (particle != nullptr) {
            // New particles are placed by the world transform given here, so later moves of the
            // node do not drag them.
            initParticle(*particle, emission, world);
          }
        }
      }
    }

    for (Particle& p : emission.particles) {
      // Runs before the age grows, so it sees the age at the start of the step.
      nextFrame(p, dt, framePeriod);
      p.age += dt;
      p.rotation += p.rotationSpeed * dt;
      p.size += p.sizeChange * dt;
      p.rotationSpeed += p.rotationSpeedChange * dt;
      p.colour += p.colourChange * dt;
      p.alpha += p.alphaChange * dt;
      // Gravity acts along world y only.
      p.velocity.y += gravityStep;
      p.position += p.velocity * dt;
      const math::float3 extent(p.size, p.size, p.size);
      const math::float3 low = p.position - extent;
      const math::float3 high = p.position + extent;
      boxMin = math::float3(std::min(boxMin.x, low.x), std::min(boxMin.y, low.y),
                            std::min(boxMin.z, low.z));
      boxMax = math::float3(std::max(boxMax.x, high.x), std::max(boxMax.y, high.y),
                            std::max(boxMax.z, high.z));
    }
  }
  // The box is in world space, as the particle positions are.
  setBoundBoxWorld(boxMin, boxMax);
}

void ParticleSystem::nextFrame(Particle& p, float dt, float framePeriod) const {
  const Description& d = *m_description;
  // The frame moves on only when the step crosses a multiple of the period: with period 0.1, age
  // 0.25 and dt 0.06, 0.05 + 0.06 reaches 0.1, but dt 0.04 would not.
  if (std::fmod(p.age, framePeriod) + dt < framePeriod) {
    return;
  }
  const int frames = m_frames;
  switch (d.textureAnimation) {
    case ANIMATION_LOOP:
      // Wraps back to frame 0 after the last frame.
      p.frame = (p.frame + 1) % frames;
      break;
    case ANIMATION_LIFE:
      // A particle that never dies by age stays on its frame; the share of the life in
      // frames is bounded to the table before it becomes an integer.
      if (p.lifetime > 0) {
        // E.g. age 1.5 of a 3 s life with 4 frames gives 2.0, so frame 2; ages past the lifetime
        // stay on the last frame.
        const float at = p.age / p.lifetime * float(frames);
        p.frame = at > 0.f ? int(std::min(at, float(frames - 1))) : 0;
      }
      break;
    default:
      // RANDOM picks any frame at each period.
      p.frame = std::rand() % frames;
      break;
  }
}

void ParticleSystem::initParticle(Particle& p, const Emission& emission,
                                  const math::float3x4& world) const {
  const Description& d = *m_description;
  p.lifetime = d.particleLifeTime.getRandomFloat();
  p.age = 0;
  p.elasticity = d.particleSpriteElasticity.getRandomFloat();
  // The description gives angles in degrees; particles keep radians.
  p.rotation = d.particleSpriteRotation.getRandomFloat() * DEGREES;
  p.size = d.particleStartSize.getRandomFloat();
  p.sizeChange = ratePerSecond(p.size, d.particleEndSize.getRandomFloat(), p.lifetime);
  const float startSpeed = d.particleSpriteStartRotationSpeed.getRandomFloat();
  const float endSpeed = d.particleSpriteEndRotationSpeed.getRandomFloat();
  p.rotationSpeed = startSpeed * DEGREES;
  // The change is worked out in degrees, then converted like the speed.
  p.rotationSpeedChange = ratePerSecond(startSpeed, endSpeed, p.lifetime) * DEGREES;
  p.colour = d.particleStartColor.getRandomFloat3();
  p.colourChange = ratePerSecond(p.colour, d.particleEndColor.getRandomFloat3(), p.lifetime);
  p.alpha = d.particleStartAlpha.getRandomFloat();
  p.alphaChange = ratePerSecond(p.alpha, d.particleEndAlpha.getRandomFloat(), p.lifetime);
  // Only RANDOM animation starts on a random frame.
  p.frame = d.textureAnimation == ANIMATION_RANDOM ? std::rand() % m_frames : 0;
  // Start velocity and wind are turned by the world rotation without translation; the parent
  // velocity is added as a world vector.
  p.velocity = world.rotate(d.particleStartVelocity.getRandomFloat3() + d.wind) + m_parentVelocity;
  // The emission's offset and the particle's start position both move with the node's world
  // transform.
  p.position = world.transform(d.particleStartPosition.getRandomFloat3() + emission.position);
  p.orientation = m_userNormalBasis;
}

void ParticleSystem::render(gr::Context* context, Camera* camera, int priority) {
  const Description& d = *m_description;
  // Draws only in the pass for its shader's priority; with no emissions it draws nothing and
  // leaves the freeze counter alone.
  if (!d.shader || priority != d.shader->priority() || m_emissions.size() == 0) {
    return;
  }
  // Marks the system as seen, which lifts the freeze in update.
  m_timeSinceRender = 0;
  switch (context->platform()) {
    case gr::Context::PLATFORM_GLES2:
      renderGLES2(context, camera);
      break;
    case gr::Context::PLATFORM_N3D:
      renderN3D(context, camera);
      break;
    case gr::Context::PLATFORM_DX:
      renderDX(context, camera);
      break;
    default:
      // Other platforms print this notice on every render and draw nothing.
      lang::Debug::printf(
          "Particle systems used but ParticleSystem::render() not implemented on this "
          "platform!\n");
      break;
  }
}

ParticleSystem::View ParticleSystem::makeView(gr::Context* context, Camera* camera) const {
  View view;
  const gr::Rect& viewport = context->viewport();
  view.left = float(viewport.left());
  view.top = float(viewport.top());
  // Integer halving: an odd width of 321 gives 160.
  view.halfWidth = float(viewport.width() / 2);
  view.halfHeight = float(viewport.height() / 2);
  const gr::Context::OrientationType orientation = context->orientation();
  if (orientation == gr::Context::ORIENTATION_ROT90 ||
      orientation == gr::Context::ORIENTATION_ROT270) {
    // A turned device swaps the axes that the pixel sizes apply to.
    std::swap(view.halfWidth, view.halfHeight);
  }
  view.projection = context->projectionTransform();
  view.front = camera->front();
  view.viewTransform = camera->cachedViewTransform();
  view.roll = 0;
  if (m_description->textureView == VIEW_WORLDUP) {
    const math::float3x4& cameraWorld = camera->cachedWorldTransform();
    const math::float3 x = cameraWorld.getColumn(0);
    const math::float3 y = cameraWorld.getColumn(1);
    const math::float3 z = cameraWorld.getColumn(2);
    const math::float3 worldY(0, 1, 0);
    // World up is projected onto the plane facing the camera; looking straight up or down leaves
    // nothing, so camera y is used and the roll is 0.
    math::float3 up = math::normalize0(worldY - z * math::dot(worldY, z));
    if (up == math::float3(0, 0, 0)) {
      up = y;
    }
    // Clamped so that rounding past ±1 cannot make acos return NaN.
    view.roll = std::acos(std::max(-1.f, std::min(1.f, math::dot(up, y))));
    // Quads turn counterclockwise in device coordinates (y up): world up on the right
    // of the screen takes a clockwise turn.
    if (math::dot(up, x) > 0) {
      view.roll = -view.roll;
    }
  }
  return view;
}

bool ParticleSystem::project(const Particle& p, const View& view, Quad* quad) const {
  const math::float3 position = view.viewTransform.transform(p.position);
  // A particle centre behind the front plane or within the margin past it is skipped whole.
  const float nearest = view.front + FRONT_MARGIN;
  if (position.z < nearest) {
    return false;
  }
  const float h = p.size * 0.5f;
  // Projecting a point h to the right at the particle's depth gives its half-size in device units
  // after the divide; times halfWidth, that is pixels.
  const math::float4 extent = view.projection.transform(math::float4(h, h, position.z, 1.f));
  const float w = extent.w;
  // Written so that NaN is refused along with zero or negative w.
  if (!(w > 1e-9f)) {
    return false;
  }
  const float s = extent.x / w * view.halfWidth;
  // The centre is divided by the extent point's w; its z after the divide is the depth written
  // with each vertex.
  const math::float4 centre = view.projection.transform(math::float4(position, 1.f)) * (1.f / w);
  quad->depth = centre.z;
  quad->rhw = 1.f / w;

  // Elastic particles are stretched: the long axis is the view-space velocity times elasticity,
  // and the short axis lies across it in the screen plane with length h. Each corner is projected
  // alone, and one corner past the near limit drops the whole particle.
  if (p.elasticity != 0) {
    const math::float3 longAxis = view.viewTransform.rotate(p.velocity) * p.elasticity;
    // A velocity straight along the view axis gives a zero short axis.
    const math::float3 shortAxis = math::normalize0(math::float3(-longAxis.y, longAxis.x, 0)) * h;
    const math::float3 corners[4] = {
        position - longAxis + shortAxis, position + longAxis + shortAxis,
        position + longAxis - shortAxis, position - longAxis - shortAxis};
    for (int i = 0; i < 4; ++i) {
      if (corners[i].z < nearest) {
        return false;
      }
      const math::float4 c = view.projection.transform(math::float4(corners[i], 1.f));
      if (!(c.w > lang::Float::MIN_VALUE)) {
        return false;
      }
      quad->corners[i] = math::float2(c.x / c.w, c.y / c.w);
    }
    return true;
  }

  // An unstretched quad is a square of half-side s pixels, turned by the particle's rotation plus
  // the view roll.
  const float angle = p.rotation + view.roll;
  math::float2 a(s, 0);
  math::float2 b(0, s);
  if (angle != 0) {
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    a = math::float2(s * cosine, s * sine);
    b = math::float2(-s * sine, s * cosine);
  }
  // Dividing by the pixel half-sizes turns pixel offsets back into device units, so the square
  // stays square on a non-square viewport: s 10 with half-sizes 160 and 240 gives a = (0.0625, 0)
  // and b = (0, 0.0417).
  a = math::float2(a.x / view.halfWidth, a.y / view.halfHeight);
  b = math::float2(b.x / view.halfWidth, b.y / view.halfHeight);
  const math::float2 c(centre.x, centre.y);
  // A is the top left corner, so the frame shows upright.
  quad->corners[0] = c - a + b;
  quad->corners[1] = c + a + b;
  quad->corners[2] = c + a - b;
  quad->corners[3] = c - a - b;
  return true;
}

template <class Write>
int ParticleSystem::forEachQuad(const View& view, Write write) const {
  int written = 0;
  Quad quad;
  for (const Emission& emission : m_emissions) {
    for (const Particle& particle : emission.particles) {
      if (project(particle, view, &quad)) {
        // Only quads that project take an index, so the written quads are packed with no gaps.
        write(quad, particle, written++);
      }
    }
  }
  return written;
}

void ParticleSystem::draw(gr::Primitive* primitive) const {
  gr::Shader* shader = m_description->shader;
  primitive->setShader(shader);
  // Each pass draws the whole primitive again.
  gr::drawPasses(shader, [primitive] { primitive->render(); });
}

int ParticleSystem::writeTriangles(gr::Primitive* primitive,
                                   gr::VertexFormat::DataType positionType, const View& view,
                                   bool screen) const {
  // The lock covers every write and range setting below.
  gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
  uint8_t* positions = nullptr;
  uint8_t* colours = nullptr;
  uint8_t* uv = nullptr;
  int positionPitch = 0;
  int colourPitch = 0;
  int uvPitch = 0;
  // Each stream gives a base pointer and its pitch in bytes between vertices.
  primitive->getVertexDataPtr(positionType, &positions, &positionPitch);
  primitive->getVertexDataPtr(gr::VertexFormat::DT_DIFFUSE, &colours, &colourPitch);
  primitive->getVertexDataPtr(gr::VertexFormat::DT_TEX0, &uv, &uvPitch);
  const int particles = forEachQuad(view, [&](const Quad& quad, const Particle& p, int index) {
    math::float2 cornerUV[4];
    frameCorners(p.frame, cornerUV);
    const uint8_t rgba[4] = {colourByte(p.colour.x), colourByte(p.colour.y), colourByte(p.colour.z),
                             colourByte(p.alpha)};
    for (int i = 0; i < 6; ++i) {
      const int corner = TRIANGLE_CORNERS[i];
      // Quad index 3 fills vertices 18 to 23 with corners 0, 1, 2, 0, 2, 3.
      const int vertex = index * 6 + i;
      // Pixel x and y on the screen path (DX); device x and y otherwise.
      const math::float2 at = screen ? view.toScreen(quad.corners[corner]) : quad.corners[corner];
      writeFloats(positions + vertex * positionPitch, {at.x, at.y, quad.depth, quad.rhw});
      std::memcpy(colours + vertex * colourPitch, rgba, 4);
      writeFloats(uv + vertex * uvPitch, {cornerUV[corner].x, cornerUV[corner].y});
    }
  });
  primitive->setVertexRangeBegin(0);
  // The draw covers only the vertices written this frame.
  primitive->setVertexRangeEnd(particles * 6);
  return particles * 6;
}

void ParticleSystem::frameCorners(int frame, math::float2 (&corners)[4]) const {
  const Description& d = *m_description;
  // Another system on the shared description may have rebuilt the table for fewer
  // frames than this one's particles show: they take its last frame.
  const int frames = d.frameTable.size() / 2;
  // E.g. a table of 4 frames shows frame 7 as frame 3 and frame -1 as frame 0; an empty table
  // gives the corner (0, 0).
  frame = std::max(0, std::min(frame, frames - 1));
  const float u = frames > 0 ? d.frameTable[2 * frame] : 0.f;
  const float v = frames > 0 ? d.frameTable[2 * frame + 1] : 0.f;
  const float c = d.frameCellSize;
  // Corners in the A-to-D order of Quad, so each texture corner lands on its quad corner.
  corners[0] = math::float2(u, v);
  corners[1] = math::float2(u + c, v);
  corners[2] = math::float2(u + c, v + c);
  corners[3] = math::float2(u, v + c);
}

int ParticleSystem::capacity() const {
  // The most particles the primitive holds: the emission maximum times the particle maximum.
  return m_maxEmissions * m_maxParticles;
}

void ParticleSystem::renderGLES2(gr::Context* context, Camera* camera) {
  if (!m_primitive) {
    // Six unindexed vertices per particle; made once and kept until refreshCachedValues drops it.
    m_primitive = context->getDynamicPrimitive(gr::Primitive::PRIM_TRI, triangleFormat(false),
                                               capacity() * 6, 0);
  }
  const View view = makeView(context, camera);
  if (writeTriangles(m_primitive, gr::VertexFormat::DT_POSITION, view, false) < 1) {
    return;
  }
  // Positions are written already projected, so the shader's projection is the identity.
  m_description->shader->setMatrix(gr::Shader::PROJTM, math::float4x4(1.f));
  draw(m_primitive);
}

void ParticleSystem::renderDX(gr::Context* context, Camera* camera) {
  if (!m_primitive) {
    // Pixel positions, with six unindexed vertices per particle.
    m_primitive = context->createPrimitive(gr::Primitive::PRIM_TRI, triangleFormat(true),
                                           capacity() * 6, 0, gr::Context::USAGE_STATIC);
  }
  const View view = makeView(context, camera);
  if (writeTriangles(m_primitive, gr::VertexFormat::DT_POSITIONT, view, true) < 1) {
    return;
  }
  draw(m_primitive);
}

void ParticleSystem::renderN3D(gr::Context* context, Camera* camera) {
  if (!m_primitive) {
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_16);
    format.addTextureCoordinate(gr::VertexFormat::V2_16);
    // Indexed: four vertices and six indices per particle.
    m_primitive = context->createPrimitive(gr::Primitive::PRIM_TRI, format, capacity() * 4,
                                           capacity() * 6, gr::Context::USAGE_STATIC);
    // Texture coordinates are stored as whole steps of 1/4096 and this scale brings them back, so
    // u 0.5 is stored as 2048.
    m_primitive->setVertexTextureCoordinateScaleBias(math::float4(1.f / N3D_UV_STEPS, 0, 0, 0));
  }
  const View view = makeView(context, camera);
  int vertices = 0;
  int indices = 0;
  {
    gr::ContextObject::Lock lock(m_primitive, gr::ContextObject::LOCK_WRITE);
    lang::Array<math::float4> positions;
    lang::Array<math::float4> uv;
    lang::Array<int> triangles;
    forEachQuad(view, [&](const Quad& quad, const Particle& p, int index) {
      math::float2 cornerUV[4];
      frameCorners(p.frame, cornerUV);
      for (int i = 0; i < 4; ++i) {
        const math::float2 at = view.toScreen(quad.corners[i]);
        positions.add(
            math::float4(toInt16(at.x), toInt16(at.y), toInt16(quad.depth * N3D_DEPTH_STEPS), 0));
        uv.add(math::float4(std::round(cornerUV[i].x * N3D_UV_STEPS),
                            std::round(cornerUV[i].y * N3D_UV_STEPS), 0, 0));
      }
      for (int corner : TRIANGLE_CORNERS) {
        // Quad index 2 uses vertices 8 to 11, through indices 8, 9, 10, 8, 10, 11.
        triangles.add(index * 4 + corner);
      }
    });
    vertices = positions.size();
    indices = triangles.size();
    // With nothing projected, no data is sent; only the empty ranges are set.
    if (vertices > 0) {
      m_primitive->setVertexPositions(0, positions.data(), vertices);
      m_primitive->setVertexTextureCoordinates(0, 0, uv.data(), vertices);
      m_primitive->setIndices(0, triangles.data(), indices);
    }
    m_primitive->setVertexRangeBegin(0);
    m_primitive->setVertexRangeEnd(vertices);
    m_primitive->setIndexRangeBegin(0);
    m_primitive->setIndexRangeEnd(indices);
  }
  if (vertices < 1) {
    return;
  }
  draw(m_primitive);
}

ParticleSystem::ViewType ParticleSystem::toViewType(const char* name) {
  return findName<ViewType>(VIEW_NAMES, name);
}

ParticleSystem::AnimationType ParticleSystem::toAnimationType(const char* name) {
  return findName<AnimationType>(ANIMATION_NAMES, name);
}

ParticleSystem::KillType ParticleSystem::toKillType(const char* name) {
  return findName<KillType>(KILL_NAMES, name);
}

const char* ParticleSystem::toString(ViewType type) {
  return nameOf(VIEW_NAMES, type);
}

const char* ParticleSystem::toString(AnimationType type) {
  return nameOf(ANIMATION_NAMES, type);
}

const char* ParticleSystem::toString(KillType type) {
  return nameOf(KILL_NAMES, type);
}

int ParticleSystem::log2i(int n) {
  // The floor of log2 for n above 1: 10 goes to 5, 2, 1 and gives 3; 1, 0 and negatives give 0.
  int halvings = 0;
  while (n > 1) {
    n /= 2;
    ++halvings;
  }
  return halvings;
}

}  // namespace hgr
