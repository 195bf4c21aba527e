#include "drawing/AimStream.h"

#include <cmath>
#include <utility>

#include "drawing/GameDrawing.h"
#include "drawing/GameView.h"
#include "game/Anchor.h"
#include "game/Resources.h"
#include "gr/Context.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

AimStream::AimStream(gr::Context* context, game::Resources* resources, ViewSource viewSource)
    : m_context(context), m_resources(resources), m_viewSource(std::move(viewSource)) {}

void AimStream::setStream(const lang::Array<math::float2>& path, STREAMTYPE type) {
  if (path.size() < 4) {
    lang::Debug::printf("Aiming stream requires at least 4 points on the trajectory. \n");
    return;
  }
  m_points.clear();
  m_streamType = type;
  if (type == STREAMTYPE_PARTICLES) {
    // The first and last points repeated: the curve then runs through every path point.
    m_points.add(path[0]);
    for (int i = 0; i < path.size(); ++i) {
      m_points.add(path[i]);
    }
    m_points.add(path[path.size() - 1]);
    update(0);
  } else if (type == STREAMTYPE_RIBBON) {
    setRibbon(path);
  }
}

void AimStream::setRibbon(const lang::Array<math::float2>& path) {
  const int n = path.size();
  lang::Array<math::float2> left;
  lang::Array<math::float2> right;
  for (int i = 0; i < n; ++i) {
    math::float2 tangent;
    if (i == 0) {
      tangent = (path[1] - path[0]) * 0.5f;
    } else if (i == n - 1) {
      tangent = (path[n - 1] - path[n - 2]) * 0.5f;
    } else {
      tangent = (path[i + 1] - path[i - 1]) * 0.5f;
    }
    // Two equal neighbours give no direction: the edges then meet at the point.
    const math::float2 normal = math::normalize0(math::float2(-tangent.y, tangent.x));
    const math::float2 offset = normal * (m_size * 0.5f);
    left.add(path[i] + offset);
    right.add(path[i] - offset);
  }
  left.add(0, left[0]);
  left.add(left[left.size() - 1]);
  right.add(0, right[0]);
  right.add(right[right.size() - 1]);
  for (int i = 1; i <= left.size() - 3; ++i) {
    // Stepped by count, so the samples do not drift from the multiples of the step.
    for (int k = 0; float(k) * m_ribbonStep <= 1.0f; ++k) {
      const float u = float(k) * m_ribbonStep;
      m_points.add(getPointFromCatmullRomSpline(left[i - 1], left[i], left[i + 1], left[i + 2], u));
      m_points.add(
          getPointFromCatmullRomSpline(right[i - 1], right[i], right[i + 1], right[i + 2], u));
    }
  }
}

void AimStream::update(float dt) {
  if (m_streamType != STREAMTYPE_PARTICLES) {
    return;
  }
  const float c = curveEnd();
  // One pass that moves every particle and closes the gaps of those past the end.
  int kept = 0;
  for (int i = 0; i < m_particles.size(); ++i) {
    StreamParticle particle = m_particles[i];
    particle.t += m_speed * dt;
    particle.angle += m_angularSpeed * dt;
    particle.scale = calculateScale(particle.t, c);
    if (!(particle.t >= c)) {
      m_particles[kept++] = particle;
    }
  }
  m_particles.resize(kept, StreamParticle());
  m_spawnTimer -= dt;
  if (!m_spawning || !(m_spawnTimer < 0)) {
    return;
  }
  if (!(m_spawnInterval > 0)) {
    // A level may give an interval of 0, which would never bring the timer back up:
    // one particle per frame then.
    m_spawnTimer = 0;
    spawnAtStart(c);
    return;
  }
  int spawned = 0;
  do {
    m_spawnTimer += m_spawnInterval;
    spawnAtStart(c);
  } while (m_spawnTimer < 0 && ++spawned < MAX_SPAWNS_PER_FRAME);
  if (m_spawnTimer < 0) {
    // An interval far below the frame time (or too small to move the timer at all): the
    // frame's spawns are used up, the rest is dropped and the next spawn is due within
    // one interval.
    lang::Debug::printf("Aiming stream: spawn interval %g s, %d particles spawned this frame\n",
                        double(m_spawnInterval), MAX_SPAWNS_PER_FRAME);
    m_spawnTimer = std::fmod(m_spawnTimer, m_spawnInterval) + m_spawnInterval;
  }
}

void AimStream::spawnAtStart(float c) {
  if (m_particles.size() >= MAX_STREAM_PARTICLES) {
    lang::Debug::printf("Aiming stream: full at %d particles\n", MAX_STREAM_PARTICLES);
    return;
  }
  StreamParticle particle;
  particle.scale = calculateScale(0, c);
  m_particles.add(particle);
}

void AimStream::draw(const GameView& view) {
  drawThrough(&view);
}

void AimStream::draw() {
  if (!m_viewSource) {
    drawThrough(nullptr);
    return;
  }
  const GameView view = m_viewSource();
  drawThrough(&view);
}

void AimStream::drawThrough(const GameView* view) {
  if (m_spriteName.length() == 0) {
    lang::Debug::printf("NO AIMSTREAMSPRITE SET!\n");
    return;
  }
  if (m_streamType != STREAMTYPE_PARTICLES) {
    return;
  }
  const int pointCount = m_points.size();
  // Newest first, from the start of the curve to its end.
  for (int i = m_particles.size() - 1; i >= 0; --i) {
    const StreamParticle& particle = m_particles[i];
    const float s = particle.scale;
    // A zero scale would put infinities into the batcher; a parameter off the curve
    // would read outside the points. A level's negative or NaN speed takes the
    // parameter there, so it is checked before it becomes an index.
    if (s == 0 || !std::isfinite(s) || !(particle.t >= 0 && particle.t < float(pointCount))) {
      continue;
    }
    const int k = int(std::floor(particle.t));
    if (k + 3 >= pointCount) {
      continue;
    }
    if (!view) {
      lang::throwError(lang::Exception(
          lang::Format("Cannot draw the aiming stream without a view to draw through")));
    }
    gr::RenderState2D& state = m_context->getRenderState2D();
    state.translation = math::float2(-view->topLeft.x / s, -view->topLeft.y / s);
    state.scale = math::float2(view->worldScale * s, view->worldScale * s);
    setRotation2D(state, particle.angle);
    state.pivot = math::float2(m_size * 0.5f, m_size * 0.5f);
    const math::float2 q =
        getPointFromCatmullRomSpline(m_points[k], m_points[k + 1], m_points[k + 2], m_points[k + 3],
                                     std::fmod(particle.t, 1.0f));
    const float physicsScale = view->physicsScale;
    m_resources->drawSprite(m_spriteName, q.x * physicsScale / s, q.y * physicsScale / s,
                            game::Anchor());
  }
}

bool AimStream::isStreamReady() const {
  return m_points.size() > 3;
}

void AimStream::setSpawningEnabled(bool enabled) {
  if (enabled && !m_spawning) {
    populateStream();
  }
  m_spawning = enabled;
}

void AimStream::populateStream() {
  m_particles.clear();
  const float c = curveEnd();
  const double spacing = double(m_spawnInterval) * double(m_speed);
  const double quotient = double(c) / spacing;
  // A zero spacing (a level's tuning) or an empty curve fills nothing.
  if (!(quotient >= 0) || std::isinf(quotient)) {
    m_spawnTimer = m_spawnInterval;
    return;
  }
  int count = MAX_STREAM_PARTICLES;
  if (quotient < double(MAX_STREAM_PARTICLES + 1)) {
    count = int(quotient);
  } else {
    lang::Debug::printf("Aiming stream: %g particles to fill, %d kept\n", quotient,
                        MAX_STREAM_PARTICLES);
  }
  // The farthest first: the stream is kept oldest first.
  for (int i = count - 1; i >= 0; --i) {
    StreamParticle particle;
    particle.t = m_speed * float(i) * m_spawnInterval;
    particle.angle = float(i) * m_angularSpeed * m_spawnInterval;
    particle.scale = calculateScale(particle.t, c);
    m_particles.add(particle);
  }
  m_spawnTimer = m_spawnInterval;
}

void AimStream::setStreamSprite(const lang::String& name) {
  m_spriteName = name;
}

void AimStream::clearParticlesFromStream(float fraction) {
  const float c = curveEnd();
  int left = m_particles.size();
  while (left > 0 && fraction > m_particles[left - 1].t / c) {
    --left;
  }
  m_particles.resize(left, StreamParticle());
}

void AimStream::clearStream() {
  m_particles.clear();
}

void AimStream::disableStream() {
  m_particles.clear();
  m_points.clear();
  m_spawning = false;
}

float AimStream::getStreamLength() const {
  float length = 0;
  for (int i = 1; i < m_points.size(); ++i) {
    length += math::length(m_points[i] - m_points[i - 1]);
  }
  return length;
}

float AimStream::calculateScale(float t, float c) {
  return 1 - t / c + 0.2f;
}

math::float2 AimStream::getPointFromCatmullRomSpline(const math::float2& p0, const math::float2& p1,
                                                     const math::float2& p2, const math::float2& p3,
                                                     float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}
