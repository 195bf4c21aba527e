#pragma once

// The aiming stream: while the player aims, small sprites flow along the predicted shot
// path. The prediction hands over the sampled path points, which become the control
// points of a Catmull-Rom curve; stream particles move along it at constant parameter
// speed, are spawned at its start at a fixed interval, shrink toward its end and are
// drawn as the aiming-aid sprite. The renderer owns one, updates it every frame and draws
// it through the view at the end of the world pass.

#include <functional>

#include "drawing/GameView.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "math/float2.h"

class GameLua;
namespace game {
class Resources;
}
namespace gr {
class Context;
}

class AimStream : public lang::Object {
 public:
  enum STREAMTYPE : int { STREAMTYPE_PARTICLES = 0, STREAMTYPE_RIBBON = 1 };

  struct StreamParticle {
    // Curve parameter: segment k covers k .. k + 1.
    float t = 0;
    float angle = 0;
    float scale = 0;
  };

  // Bounds on the particles a level's tuning (a tiny spawn interval or speed) can ask
  // for, far above a real stream of a few dozen: the most spawned in one frame (they all
  // start at the same place) and the most in the stream.
  static constexpr int MAX_SPAWNS_PER_FRAME = 64;
  static constexpr int MAX_STREAM_PARTICLES = 4096;

  // Gives draw() without arguments the view it draws through.
  using ViewSource = std::function<GameView()>;

  // Draws into the context with the resources' sprites; neither is owned. The renderer
  // that owns the stream gives its own view as the view source, which must outlive the
  // draws that use it.
  AimStream(gr::Context* context, game::Resources* resources, ViewSource viewSource = nullptr);
  // The same on the game object: its context and resources, and its renderer's view as
  // the view source. Defined with the game object (scripting/GameLua_drawing.cpp), which
  // this layer does not see; the game object must outlive the stream's draws.
  explicit AimStream(GameLua* owner);

  // Replaces the control points; fewer than 4 path points change nothing.
  void setStream(const lang::Array<math::float2>& path, STREAMTYPE type);
  void update(float dt);
  // The path points are physics units; the view takes them to the screen. Without a
  // sprite name it only says so on the debug sink; a ribbon draws nothing.
  void draw(const GameView& view);
  // The same through the view source's current view. A stream made without a view source
  // throws lang::Exception when it comes to draw a particle, after the checks above.
  void draw();
  // More than 3 control points.
  bool isStreamReady() const;
  // Turning spawning on fills the stream first, as if it had been running for long.
  void setSpawningEnabled(bool enabled);
  void populateStream();
  void setStreamSprite(const lang::String& name);
  // Removes the particles on the leading fraction of the curve.
  void clearParticlesFromStream(float fraction);
  void clearStream();
  void disableStream();
  float getStreamLength() const;
  static float calculateScale(float t, float c);
  // Draws nothing, whatever part of the stream it is given: draw() draws the whole stream.
  template <class... Part>
  void renderStreamPart(const Part&...) const {}
  static math::float2 getPointFromCatmullRomSpline(const math::float2& p0, const math::float2& p1,
                                                   const math::float2& p2, const math::float2& p3,
                                                   float t);

  // The level's tuning ("simulationAimSpawnTime", "simulationAimSpeed").
  void setSpawnInterval(float seconds) { m_spawnInterval = seconds; }
  void setSpeed(float speed) { m_speed = speed; }

  // For the tests and the drawing.
  STREAMTYPE streamType() const { return m_streamType; }
  const lang::Array<math::float2>& points() const { return m_points; }
  // Oldest (largest t) first: new particles are appended.
  const lang::Array<StreamParticle>& particles() const { return m_particles; }
  bool isSpawning() const { return m_spawning; }
  float spawnTimer() const { return m_spawnTimer; }
  float spawnInterval() const { return m_spawnInterval; }
  float speed() const { return m_speed; }
  float size() const { return m_size; }
  const lang::String& spriteName() const { return m_spriteName; }

 private:
  // Number of points - 3: the end of the particle curve.
  float curveEnd() const { return float(m_points.size() - 3); }
  void setRibbon(const lang::Array<math::float2>& path);
  // The particles through the view; a null view (none was given) is refused at the first
  // particle that would be drawn.
  void drawThrough(const GameView* view);
  // A new particle at the start of the curve, unless the stream is full.
  void spawnAtStart(float c);

  gr::Context* m_context;
  game::Resources* m_resources;
  ViewSource m_viewSource;
  float m_size = 20;
  STREAMTYPE m_streamType = STREAMTYPE_PARTICLES;
  lang::Array<math::float2> m_points;
  float m_ribbonStep = 0.08f;
  float m_spawnInterval = 0.6f;
  float m_spawnTimer = 0;
  float m_speed = 4;
  float m_angularSpeed = 0;
  bool m_spawning = false;
  lang::String m_spriteName;
  // Oldest first, so spawning appends and the leading part is cleared from the back.
  lang::Array<StreamParticle> m_particles;
};
