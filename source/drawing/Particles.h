#pragma once

// The particle effects of the game and its menus: short-lived sprites (dust, feathers,
// sparks, menu decorations) that the scripts spawn through the Lua global "particles" and
// the engine moves and draws. Types are read once from the script table
// "particleTable"."particles" and cached; gravity sensors pull, push or absorb particles.
// In-game particles live in world units, menu particles in screen pixels.

#include <functional>

#include "drawing/GameView.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "lua/LuaObject.h"

class GameLua;
namespace game {
class Resources;
class Sprite;
}  // namespace game
namespace gr {
class Context;
}
namespace lua {
class LuaState;
}

// One particle type, read from its script table. Live particles hold a reference to their
// type, so clearing the cache while they live leaves them with a valid definition.
struct ParticleSystemData : public lang::Object {
  lang::String name;
  lang::Array<lang::String> sprites;
  lang::String description;
  bool animateByLifeTime = false;
  float minVel = 0, maxVel = 0;
  float minAngleVel = 0, maxAngleVel = 0;
  float minScaleBegin = 0, maxScaleBegin = 0;
  float minScaleEnd = 0, maxScaleEnd = 0;
  float lifeTime = 0;
  float gravityX = 0, gravityY = 0;
  float minAngleEmitter = 0, maxAngleEmitter = 0;  // radians
  float minAngle = 0, maxAngle = 0;                // radians
  bool ignoreLimits = false;
  float emitAreaScaleX = 1, emitAreaScaleY = 1;
};

struct ParticleData {
  lang::String typeName;
  lang::String spriteName;
  float x = 0, y = 0;
  float vx = 0, vy = 0;
  float angle = 0;
  float angularVelocity = 0;
  float scaleBegin = 0, scaleEnd = 0, scale = 0;
  game::Sprite* sprite = nullptr;
  float age = 0;
  float lifeTime = 0;
  int frame = 1;  // 1-based index into the type's sprites (life-time animation)
  lang::Ptr<ParticleSystemData> system;
  bool animateByLifeTime = false;
};

struct GravitySensorData {
  float x = 0, y = 0;
  float strength = 0;
  bool radial = false;
  float radius = 0;
  float directionX = 0, directionY = 0;
};

class Particles : public lua::LuaObject {
 public:
  // Below 60 live particles requests are granted; above it they are halved.
  static constexpr float HALVING_LIMIT = 60;
  // At most this many live particles, unless a type ignores the limits.
  static constexpr float MAX_PARTICLES = 225;
  // At most this many live particles whatever the types say: ignoring the limits above
  // must not let a count from a script or a data table exhaust memory. A real game
  // keeps a few hundred.
  static constexpr int HARD_LIMIT = 10000;

  // Gives the in-game draw without a view the view it draws through.
  using ViewSource = std::function<GameView()>;

  // Publishes the object's table as the Lua global `globalName` with the functions
  // "addParticles", "addParticlesWithProperties" and "addGravitySensor". The types are
  // read from scripts."particleTable"."particles"; the table and the resources are not
  // owned. The renderer that owns the particles gives its own view as the view source,
  // which must outlive the draws that use it.
  Particles(lua::LuaState* state, const lua::LuaTable& scripts, game::Resources* resources,
            const lang::String& globalName, ViewSource viewSource = nullptr);
  // The same on the game object: its table holds "particleTable" and its renderer gives
  // the view. Defined with the game object (scripting/GameLua_drawing.cpp), which this
  // layer does not see.
  Particles(lua::LuaState* state, GameLua* owner, game::Resources* resources,
            const lang::String& globalName);
  ~Particles() override;

  void addParticles(const lang::String& type, float count, float x, float y, float areaWidth,
                    float areaHeight, float angle);
  // A variant of a type whose speed and emitter angle ranges (radians) come from the call,
  // cached under the type name followed by the variant.
  void addParticlesWithProperties(const lang::String& type, float count, float x, float y,
                                  float areaWidth, float areaHeight, float minVel, float maxVel,
                                  float minAngleEmitter, float maxAngleEmitter, float angle,
                                  const lang::String& variant);
  // The scripts pass a sixth number that nothing reads.
  void addGravitySensor(float x, float y, float strength, bool radial, float radius, float unused,
                        float directionX, float directionY);

  // Ages, accelerates and moves every particle; menu particles move in screen pixels
  // scaled by the context's height against 768.
  void update(float dt, bool inGame, gr::Context* context);
  // In-game particles are in world units and drawn through the view; menu particles are
  // in screen pixels.
  void draw(gr::Context* context, bool inGame, const GameView& view);
  // The same with the view source's current view; menu particles need none. In game,
  // particles made without a view source throw lang::Exception when they come to draw a
  // particle: with none to draw, the draw only resets the render state.
  void draw(gr::Context* context, bool inGame);
  void setMenuScale(float scale) { m_menuScale = scale; }
  float menuScale() const { return m_menuScale; }
  // Empties the particles and the sensors.
  void clearAll();
  // Forgets every cached type, so the next spawn reads its table again.
  void clearParticleCache();

  const lang::Array<ParticleData>& particles() const { return m_particles; }
  const lang::Array<GravitySensorData>& sensors() const { return m_sensors; }
  // The cached definition of a type (or variant key), or null.
  ParticleSystemData* cachedType(const lang::String& key) const;

  // The number a request of `count` is cut to with `live` particles alive.
  static float limitedCount(float count, int live);

 private:
  ParticleSystemData* lookUpType(const lang::String& type);
  // Reads a type table; the spawning calls fill in what they override.
  lang::Ptr<ParticleSystemData> readType(const lang::String& type, const lang::String& key);
  // The drawing of both draws; a null view (none was given) is refused at the first
  // in-game particle that would be drawn, before the render state changes.
  void drawThrough(gr::Context* context, bool inGame, const GameView* view);
  void spawn(ParticleSystemData* system, float count, float x, float y, float areaWidth,
             float areaHeight, float angle);

  lang::Array<ParticleData> m_particles;
  lang::Hashtable<lang::String, lang::Ptr<ParticleSystemData>, lang::Hash<lang::String> > m_types;
  lang::Array<GravitySensorData> m_sensors;
  const lua::LuaTable& m_scripts;
  game::Resources* m_resources;
  ViewSource m_viewSource;
  float m_menuScale = 1;
};
