/*
 * Runs the scripted particle effects: the constructor publishes three spawning functions to Lua,
 * and these read a type's script table once into a cached ParticleSystemData, limit the requested
 * count and append randomised ParticleData records. update ages each particle, applies its type's
 * gravity and then every sensor in turn, moves, scales and animates it, and drops expired or
 * absorbed ones in place. draw renders what remains, through a view in world units in game or in
 * scaled screen pixels in menus. Every call shares the type cache, the particle list and the
 * sensor list; clearAll and clearParticleCache reset them separately.
 */
#include "drawing/Particles.h"

#include <cmath>
#include <utility>

#include "drawing/GameDrawing.h"
#include "drawing/GameView.h"
#include "game/Anchor.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "gr/Context.h"
#include "gr/RenderState2D.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/Math.h"
#include "lang/throwError.h"
#include "lua/LuaFunctor.h"
#include "lua/LuaRawMethodDispatcher.h"
#include "math/RandomUtil.h"
#include "world/ScriptFields.h"

namespace {

const float DEGREES_TO_RADIANS = lang::Math::PI / 180.0f;
// Menu particles move in pixels of a screen this high.
const float MENU_REFERENCE_HEIGHT = 768.0f;
// The shortest distance a radial sensor's pull is normalised over.
const float MIN_PULL_DISTANCE = 1.1920929e-07f;

template <class Method>
void registerMethod(Particles* particles, const char* name, Method method) {
  lua::LuaFunctor functor(particles, method);
  particles->registerClosure(name, &functor,
                             &lua::LuaRawMethodDispatcher<Particles, Method>::dispatch);
}

float randomIn(float low, float high) {
  // With r from random(), gives low + r * (high - low); low 2, high 6 and r 0.25 give 3. A range
  // written high to low still works and simply runs backwards.
  return low + math::RandomUtil::random() * (high - low);
}

}  // namespace

Particles::Particles(lua::LuaState* state, const lua::LuaTable& scripts, game::Resources* resources,
                     const lang::String& globalName, ViewSource viewSource)
    : lua::LuaObject(state),
      m_types(16, 0.75f, lang::Ptr<ParticleSystemData>()),
      m_scripts(scripts),
      m_resources(resources),
      m_viewSource(std::move(viewSource)) {
  registerMethod(this, "addParticles", &Particles::addParticles);
  registerMethod(this, "addParticlesWithProperties", &Particles::addParticlesWithProperties);
  registerMethod(this, "addGravitySensor", &Particles::addGravitySensor);
  // The global is set only after the three methods are registered, so scripts never see a table
  // without them.
  state->globals()->setTable(globalName, this);
}

Particles::~Particles() = default;

float Particles::limitedCount(float count, int live) {
  // Two cuts in turn: live 50 and count 20 give 70 > 60, so 10 is granted. Live 220 and count 20
  // halve to 10, then 230 > 225 cuts it to 5. Live 230 and count 4 halve to 2, then become 225 -
  // 230 = -5, which spawn treats as nothing.
  const float alive = float(live);
  if (alive + count > HALVING_LIMIT) {
    count *= 0.5f;
  }
  if (alive + count > MAX_PARTICLES) {
    count = MAX_PARTICLES - alive;
  }
  return count;
}

ParticleSystemData* Particles::cachedType(const lang::String& key) const {
  return m_types.get(key);
}

lang::Ptr<ParticleSystemData> Particles::readType(const lang::String& type,
                                                  const lang::String& key) {
  // Builds a fresh definition named key, so a variant keeps its own name, from
  // particleTable.particles[type]. Sprite names come from the Lua indices 1..size; table angles
  // are in degrees and are stored in radians.
  const lua::LuaTable table =
      m_scripts.getTable("particleTable").getTable("particles").getTable(type);
  lang::Ptr<ParticleSystemData> system = new ParticleSystemData;
  system->name = key;
  const lua::LuaTable sprites = table.getTable("sprites");
  const int count = sprites.size();
  for (int i = 1; i <= count; ++i) {
    system->sprites.add(sprites.getString(i));
  }
  // Only the string "lifeTime" turns on life-time animation; any other value or type leaves
  // sprites picked at random at spawn.
  system->animateByLifeTime =
      scriptfields::isString(table, "animation") && table.getString("animation") == "lifeTime";
  system->minVel = table.getNumber("minVel");
  system->maxVel = table.getNumber("maxVel");
  system->minAngleVel = table.getNumber("minAngleVel");
  system->maxAngleVel = table.getNumber("maxAngleVel");
  system->minScaleBegin = table.getNumber("minScaleBegin");
  system->maxScaleBegin = table.getNumber("maxScaleBegin");
  system->minScaleEnd = table.getNumber("minScaleEnd");
  system->maxScaleEnd = table.getNumber("maxScaleEnd");
  system->lifeTime = table.getNumber("lifeTime");
  system->gravityX = table.getNumber("gravityX");
  system->gravityY = table.getNumber("gravityY");
  system->minAngleEmitter = table.getNumber("minAngleEmitter") * DEGREES_TO_RADIANS;
  system->maxAngleEmitter = table.getNumber("maxAngleEmitter") * DEGREES_TO_RADIANS;
  system->minAngle = table.getNumber("minAngle") * DEGREES_TO_RADIANS;
  system->maxAngle = table.getNumber("maxAngle") * DEGREES_TO_RADIANS;
  system->ignoreLimits = scriptfields::isTrue(table, "ignoreLimits");
  // The emit area scales keep their default of 1 unless the table holds a number.
  if (scriptfields::isNumber(table, "emitAreaScaleX")) {
    system->emitAreaScaleX = table.getNumber("emitAreaScaleX");
  }
  if (scriptfields::isNumber(table, "emitAreaScaleY")) {
    system->emitAreaScaleY = table.getNumber("emitAreaScaleY");
  }
  return system;
}

ParticleSystemData* Particles::lookUpType(const lang::String& type) {
  // The cache is keyed by the type name alone. The first call reads the table, and later calls
  // reuse that definition until clearParticleCache; the cache's Ptr keeps the returned raw pointer
  // alive.
  ParticleSystemData* system = m_types.get(type);
  if (!system) {
    lang::Ptr<ParticleSystemData> read = readType(type, type);
    if (read->ignoreLimits) {
      lang::Debug::printf("**** particles: ignoreLimits = true\n");
    }
    m_types.put(type, read);
    system = read;
  }
  return system;
}

void Particles::addParticles(const lang::String& type, float count, float x, float y,
                             float areaWidth, float areaHeight, float angle) {
  spawn(lookUpType(type), count, x, y, areaWidth, areaHeight, angle);
}

void Particles::addParticlesWithProperties(const lang::String& type, float count, float x, float y,
                                           float areaWidth, float areaHeight, float minVel,
                                           float maxVel, float minAngleEmitter,
                                           float maxAngleEmitter, float angle,
                                           const lang::String& variant) {
  // This limit holds for every type, ignoreLimits or not.
  count = limitedCount(count, m_particles.size());
  // "dust" with variant "Fast" caches under "dustFast". Only the first call for a key fixes the
  // speed and emitter ranges; later calls with that key reuse the cached ones and ignore the
  // ranges they pass. spawn still applies limitedCount again when the type does not ignore limits.
  const lang::String key = type + variant;
  ParticleSystemData* system = m_types.get(key);
  if (!system) {
    lang::Ptr<ParticleSystemData> read = readType(type, key);
    read->minVel = minVel;
    read->maxVel = maxVel;
    read->minAngleEmitter = minAngleEmitter;
    read->maxAngleEmitter = maxAngleEmitter;
    lang::Debug::printf(read->ignoreLimits ? "**** particles: ignoreLimits = true\n"
                                           : "**** particles: ignoreLimits = false\n");
    m_types.put(key, read);
    system = read;
  }
  spawn(system, count, x, y, areaWidth, areaHeight, angle);
}

void Particles::spawn(ParticleSystemData* system, float count, float x, float y, float areaWidth,
                      float areaHeight, float angle) {
  if (!system->ignoreLimits) {
    count = limitedCount(count, m_particles.size());
  }
  // HARD_LIMIT caps the live count even for types that ignore the other limits.
  const int room = HARD_LIMIT - m_particles.size();
  if (count > float(room)) {
    lang::Debug::printf("**** particles: %g of '%s' asked for, room for %d\n", double(count),
                        system->name.c_str(), room);
    count = float(room);
  }
  // A type without sprites has nothing to show: it spawns nothing rather than particles
  // that would index an empty list.
  const int spriteCount = system->sprites.size();
  if (!(count > 0) || spriteCount == 0) {
    return;
  }
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // A fractional count rounds up: 2.5 runs i = 0, 1 and 2, giving three particles.
  for (int i = 0; float(i) < count; ++i) {
    ParticleData particle;
    // Each offset is uniform within half the scaled area on each side. It is then rotated by angle
    // about (x, y), so with angle pi/2 an offset along the width lands along y.
    const float dx = (math::RandomUtil::random() - 0.5f) * areaWidth * system->emitAreaScaleX;
    const float dy = system->emitAreaScaleY * (math::RandomUtil::random() - 0.5f) * areaHeight;
    particle.x = x + dx * c - dy * s;
    particle.y = y + dx * s + dy * c;
    // The emitter angle, in radians, sets the direction of the velocity, and speed sets its
    // length.
    const float emitter = randomIn(system->minAngleEmitter, system->maxAngleEmitter);
    const float speed = randomIn(system->minVel, system->maxVel);
    particle.vx = speed * std::cos(emitter);
    particle.vy = speed * std::sin(emitter);
    particle.angle = randomIn(system->minAngle, system->maxAngle);
    particle.angularVelocity = randomIn(system->minAngleVel, system->maxAngleVel);
    particle.scaleBegin = randomIn(system->minScaleBegin, system->maxScaleBegin);
    particle.scaleEnd = randomIn(system->minScaleEnd, system->maxScaleEnd);
    particle.scale = particle.scaleBegin;
    particle.typeName = system->name;
    particle.age = 0;
    particle.lifeTime = system->lifeTime;
    particle.frame = 1;
    particle.system = system;
    particle.animateByLifeTime = system->animateByLifeTime;
    // The random draw is taken even when unused. It is checked because r near 1 can round to
    // spriteCount: with 3 sprites, r 0.7 picks index 2. Life-time animation always starts on the
    // first sprite, which matches frame 1.
    const float r9 = math::RandomUtil::random();
    int index = 0;
    if (!system->animateByLifeTime) {
      index = int(r9 * float(spriteCount));
      if (index < 0 || index >= spriteCount) {
        index = 0;
      }
    }
    particle.spriteName = system->sprites[index];
    particle.sprite = m_resources->getSprite(particle.spriteName);
    m_particles.add(particle);
  }
}

// Sensors stay until clearAll. A directional sensor ignores position and radius and pushes every
// particle all the time.
void Particles::addGravitySensor(float x, float y, float strength, bool radial, float radius, float,
                                 float directionX, float directionY) {
  GravitySensorData sensor;
  sensor.x = x;
  sensor.y = y;
  sensor.strength = strength;
  sensor.radial = radial;
  sensor.radius = radius;
  sensor.directionX = directionX;
  sensor.directionY = directionY;
  m_sensors.add(sensor);
}

void Particles::update(float dt, bool inGame, gr::Context* context) {
  // Only menu particles use k: a context 1536 pixels high gives k = 2, doubling the distance moved
  // per step. Velocities themselves are not scaled.
  const float k = inGame || !context ? 1.0f : float(context->height()) / MENU_REFERENCE_HEIGHT;
  // The particles that stay are moved up over those that go, in one pass.
  int kept = 0;
  for (int i = 0; i < m_particles.size(); ++i) {
    ParticleData& p = m_particles[i];
    p.age += dt;
    // A life time of 0 (or less) ends at the first update, whatever the step: a zero step
    // (every window resize) would otherwise divide 0 by 0 below.
    if (p.age > p.lifeTime || !(p.lifeTime > 0)) {
      continue;
    }
    // The particle's own Ptr keeps its type alive even after clearParticleCache.
    const ParticleSystemData& system = *p.system;
    p.vx += system.gravityX * dt;
    p.vy += system.gravityY * dt;
    bool absorbed = false;
    for (const GravitySensorData& sensor : m_sensors) {
      if (!sensor.radial) {
        p.vx += sensor.strength * sensor.directionX * dt;
        p.vy += sensor.strength * sensor.directionY * dt;
        continue;
      }
      float dx = sensor.x - p.x;
      float dy = sensor.y - p.y;
      const float distance = std::sqrt(dx * dx + dy * dy);
      if (!(distance < sensor.radius)) {
        continue;
      }
      // A radial sensor absorbs a particle closer than half its speed: at speed 100 and distance
      // 40 < 50 the particle is dropped, and the remaining sensors and the move are skipped.
      if (distance < 0.5f * std::sqrt(p.vx * p.vx + p.vy * p.vy)) {
        absorbed = true;
        break;
      }
      // Closer than MIN_PULL_DISTANCE the offset is left as it is rather than divided by a
      // near-zero length, so the pull there is tiny instead of huge.
      if (distance >= MIN_PULL_DISTANCE) {
        dx /= distance;
        dy /= distance;
      }
      // Inside the radius the pull does not weaken with distance, because the direction has unit
      // length.
      p.vx += dx * sensor.strength * dt;
      p.vy += dy * sensor.strength * dt;
    }
    if (absorbed) {
      continue;
    }
    p.x += p.vx * dt * k;
    p.y += p.vy * dt * k;
    p.angle += p.angularVelocity * dt;
    // t runs from just above 0 to 1, so the scale moves linearly: begin 1, end 0.2 and t 0.5 give
    // 0.6.
    const float t = p.age / p.lifeTime;
    p.scale = p.scaleBegin + (p.scaleEnd - p.scaleBegin) * t;
    const int spriteCount = system.sprites.size();
    if (p.animateByLifeTime && spriteCount > 0) {
      // Bounded before it becomes an integer: a step back makes the age, and so t,
      // negative without limit.
      const float at = std::ceil(float(spriteCount) * t);
      // With 4 sprites, t 0.3 gives ceil(1.2) = 2, so frame 2 uses sprite index 1; t 0 gives frame
      // 1 and t 1 gives frame 4.
      const int frame = at >= 1.f ? (at < float(spriteCount) ? int(at) : spriteCount) : 1;
      // The sprite is fetched again only when the frame changes.
      if (frame != p.frame) {
        p.spriteName = system.sprites[frame - 1];
        p.sprite = m_resources->getSprite(p.spriteName);
        p.frame = frame;
      }
    }
    // kept never passes i, so each survivor moves down into a slot already read.
    if (kept != i) {
      m_particles[kept] = std::move(p);
    }
    ++kept;
  }
  // Shrinks to the survivors, dropping the stale tail.
  m_particles.resize(kept, ParticleData());
}

void Particles::draw(gr::Context* context, bool inGame, const GameView& view) {
  drawThrough(context, inGame, &view);
}

void Particles::draw(gr::Context* context, bool inGame) {
  // Menu draws, and objects without a view source, pass a null view; in game that throws only when
  // a particle is actually drawn.
  if (!inGame || !m_viewSource) {
    drawThrough(context, inGame, nullptr);
    return;
  }
  const GameView view = m_viewSource();
  drawThrough(context, inGame, &view);
}

void Particles::drawThrough(gr::Context* context, bool inGame, const GameView* view) {
  const game::Anchor atPivot;
  for (const ParticleData& p : m_particles) {
    // A zero scale would put infinities into the batcher, and it shows nothing.
    const float s = inGame ? p.scale : p.scale * m_menuScale;
    if (!p.sprite || s == 0 || !std::isfinite(s)) {
      continue;
    }
    gr::RenderState2D& state = context->getRenderState2D();
    if (inGame) {
      if (!view) {
        lang::throwError(lang::Exception(
            lang::Format("Cannot draw in-game particles without a view to draw through")));
      }
      // In game the state's scale combines the particle's scale with the view's world scale, and
      // the view's top-left is divided by the particle scale as the position is below.
      state.translation = math::float2(-view->topLeft.x / p.scale, -view->topLeft.y / p.scale);
      state.scale = math::float2(p.scale * view->worldScale, p.scale * view->worldScale);
    } else {
      state.scale = math::float2(s, s);
    }
    setRotation2D(state, p.angle);
    state.pivot = math::float2(float(p.sprite->getPivotX()), float(p.sprite->getPivotY()));
    p.sprite->draw(context, p.x / s, p.y / s, atPivot);
  }
  // Resetting afterwards keeps the last particle's translation, scale, rotation and pivot from
  // carrying over to whatever is drawn next.
  context->setRenderState2D(gr::RenderState2D());
}

void Particles::clearAll() {
  // The type cache is kept; clearParticleCache empties it separately.
  m_particles.clear();
  m_sensors.clear();
}

void Particles::clearParticleCache() {
  // Live particles keep drawing with the definitions they hold, while new spawns read their tables
  // again.
  m_types.clear();
}
