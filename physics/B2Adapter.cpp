/*
 * Wraps the Box2D calls the game uses and checks its input before the engine sees it. User data is
 * kept as a pointer in the engine's integer field, and impulses and forces always wake the body.
 * checkPolygon and MassSum repeat the engine's own weld, hull, area and mass steps, so a shape or
 * body that would fail inside Box2D is turned down first. They return a reason string or nullptr,
 * or a bool. The range checks bound coordinates and shape sizes, and createWorld leaves forces for
 * the caller to clear.
 */
#include "physics/B2Adapter.h"

#include <climits>
#include <cmath>

namespace physics {

bool isFinite(float value) {
  return std::isfinite(value);
}

void setUserData(b2Body* body, void* data) {
  // The pointer is stored as a uintptr_t in Box2D's user data, and getUserData casts it back
  // unchanged.
  body->GetUserData().pointer = reinterpret_cast<uintptr_t>(data);
}

void setUserData(b2Fixture* fixture, void* data) {
  fixture->GetUserData().pointer = reinterpret_cast<uintptr_t>(data);
}

void* getUserData(const b2Body* body) {
  return reinterpret_cast<void*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

void* getUserData(const b2Fixture* fixture) {
  return reinterpret_cast<void*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

void setActive(b2Body* body, bool active) {
  body->SetEnabled(active);
}

bool isActive(const b2Body* body) {
  return body->IsEnabled();
}

void applyLinearImpulse(b2Body* body, const b2Vec2& impulse, const b2Vec2& point) {
  // The true argument wakes a sleeping body, so the impulse is never dropped.
  body->ApplyLinearImpulse(impulse, point, true);
}

void applyForce(b2Body* body, const b2Vec2& force, const b2Vec2& point) {
  body->ApplyForce(force, point, true);
}

void setTwoSidedEdge(b2EdgeShape* edge, const b2Vec2& a, const b2Vec2& b) {
  edge->SetTwoSided(a, b);
}

// Returns nullptr when the points make a polygon the engine accepts, otherwise a short reason for
// the first check that fails.
const char* checkPolygon(const b2Vec2* points, int count) {
  if (count < 3) {
    return "fewer than 3 points";
  }
  if (count > b2_maxPolygonVertices) {
    return "more than 8 points";
  }
  for (int i = 0; i < count; ++i) {
    if (!isFinite(points[i].x) || !isFinite(points[i].y)) {
      return "a point that is not a finite number";
    }
  }

  // The engine welds points closer than half its linear slop.
  b2Vec2 ps[b2_maxPolygonVertices];
  int n = 0;
  // Squared, because the loop below compares squared distances and takes no square root.
  const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
  for (int i = 0; i < count; ++i) {
    bool unique = true;
    for (int j = 0; j < n; ++j) {
      if (b2DistanceSquared(points[i], ps[j]) < weld) {
        unique = false;
        break;
      }
    }
    if (unique) {
      ps[n++] = points[i];
    }
  }
  if (n < 3) {
    return "fewer than 3 distinct points";
  }

  // The same gift-wrapping hull as the engine's, so that the outcome is the same.
  int i0 = 0;
  float x0 = ps[0].x;
  // The hull starts at the rightmost point, taking the lowest y on a tie: of (1,0), (1,-2) and
  // (0,5) it starts at (1,-2).
  for (int i = 1; i < n; ++i) {
    const float x = ps[i].x;
    if (x > x0 || (x == x0 && ps[i].y < ps[i0].y)) {
      i0 = i;
      x0 = x;
    }
  }
  int hull[b2_maxPolygonVertices];
  int m = 0;
  int ih = i0;
  for (;;) {
    // A hull that has not closed within the vertex limit is turned down rather than overrunning
    // hull.
    if (m >= b2_maxPolygonVertices) {
      return "no convex outline";
    }
    hull[m] = ih;
    int ie = 0;
    for (int j = 1; j < n; ++j) {
      if (ie == ih) {
        ie = j;
        continue;
      }
      const b2Vec2 r = ps[ie] - ps[hull[m]];
      const b2Vec2 v = ps[j] - ps[hull[m]];
      const float c = b2Cross(r, v);
      // When c is below zero, point j lies right of the edge to ie, so j becomes the next
      // candidate. On a collinear tie the farther point wins, which drops middle points from the
      // outline.
      if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared())) {
        ie = j;
      }
    }
    ++m;
    ih = ie;
    if (ie == i0) {
      break;
    }
  }
  if (m < 3) {
    return "all points on one line";
  }

  b2Vec2 vs[b2_maxPolygonVertices];
  for (int i = 0; i < m; ++i) {
    vs[i] = ps[hull[i]];
  }
  for (int i = 0; i < m; ++i) {
    const b2Vec2 edge = vs[i + 1 < m ? i + 1 : 0] - vs[i];
    // The negated test also rejects a NaN length.
    if (!(edge.LengthSquared() > b2_epsilon * b2_epsilon)) {
      return "an edge of zero length";
    }
  }

  // The centroid and the mass need an area above the engine's epsilon, computed as it
  // does: triangles fanned from the first point.
  float area = 0;
  // Worked: the square (0,0), (1,0), (1,1), (0,1) fans into two triangles of 0.5 each, giving area
  // 1.
  for (int i = 1; i + 1 < m; ++i) {
    area += 0.5f * b2Cross(vs[i] - vs[0], vs[i + 1] - vs[0]);
  }
  if (!(area > 4 * b2_epsilon)) {
    return "an area too small";
  }
  return nullptr;
}

namespace {

// The sums b2Body::ResetMassData makes over the fixtures with a density.
struct MassSum {
  float mass = 0;
  b2Vec2 center = b2Vec2_zero;  // weighted by mass
  float inertia = 0;
  int solids = 0;  // shapes with an area, which must bring a mass of their own

  void add(const b2Shape& shape, float density) {
    // Zero-density shapes add nothing, so a body with only such fixtures has solids 0 and counts
    // as valid.
    if (density == 0) {
      return;
    }
    b2MassData data;
    shape.ComputeMass(&data, density);
    mass += data.mass;
    center += data.mass * data.center;
    inertia += data.I;
    const b2Shape::Type type = shape.GetType();
    solids += type == b2Shape::e_circle || type == b2Shape::e_polygon;
  }

  // The engine's own steps with their checks: the inverse mass, the centre, the inertia
  // about the centre and its inverse must all be finite and the inertia positive.
  bool valid() const {
    if (solids == 0) {
      // Edges and chains have no mass; the engine leaves such a body with none and no
      // inertia, which it does not check.
      return true;
    }
    if (!(mass > 0) || !isFinite(mass) || !isFinite(1.0f / mass)) {
      return false;
    }
    const b2Vec2 local = (1.0f / mass) * center;
    if (!isFinite(local.x) || !isFinite(local.y) || !isFinite(inertia)) {
      return false;
    }
    // Moves the inertia from the body origin to the centre of mass by subtracting mass times the
    // squared distance of the centre.
    const float centred = inertia - mass * b2Dot(local, local);
    return centred > 0 && isFinite(centred) && isFinite(1.0f / centred);
  }

  void addFixtures(const b2Body& body) {
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
      add(*f->GetShape(), f->GetDensity());
    }
  }
};

}  // namespace

bool hasValidMass(const b2Shape& shape, float density) {
  MassSum sum;
  sum.add(shape, density);
  return sum.valid();
}

bool hasValidMass(const b2Body& body) {
  MassSum sum;
  sum.addFixtures(body);
  return sum.valid();
}

bool hasValidMass(const b2Body* body, const b2Shape* const* shapes, int count, float density) {
  MassSum sum;
  // The new shapes are summed last to first, then the body's own fixtures. This is the order
  // Box2D's fixture list holds them in once created in order, because it prepends each new
  // fixture, so the float sums match.
  for (int i = count - 1; i >= 0; --i) {
    sum.add(*shapes[i], density);
  }
  if (body) {
    sum.addFixtures(*body);
  }
  return sum.valid();
}

b2Fixture* addFixtureUnsummed(b2Body* body, const b2FixtureDef& def) {
  // The engine sums only after a fixture made with a density.
  b2FixtureDef withoutDensity = def;
  withoutDensity.density = 0;
  b2Fixture* fixture = body->CreateFixture(&withoutDensity);
  fixture->SetDensity(def.density);
  return fixture;
}

bool isWorldCoordinate(float value) {
  // Both bounds are inclusive, and a NaN fails both comparisons.
  return value >= -kMaxCoordinate && value <= kMaxCoordinate;
}

bool isBodySize(float value) {
  return value >= -kMaxSize && value <= kMaxSize;
}

const char* checkShapeRange(const b2Shape& shape) {
  const auto pointInRange = [](const b2Vec2& p) { return isBodySize(p.x) && isBodySize(p.y); };
  switch (shape.GetType()) {
    case b2Shape::e_circle: {
      const b2CircleShape& circle = static_cast<const b2CircleShape&>(shape);
      if (!isBodySize(circle.m_radius)) {
        return "a radius beyond the size range";
      }
      return pointInRange(circle.m_p) ? nullptr : "a centre beyond the size range";
    }
    case b2Shape::e_edge: {
      const b2EdgeShape& edge = static_cast<const b2EdgeShape&>(shape);
      return pointInRange(edge.m_vertex1) && pointInRange(edge.m_vertex2)
                 ? nullptr
                 : "a vertex beyond the size range";
    }
    case b2Shape::e_polygon: {
      const b2PolygonShape& polygon = static_cast<const b2PolygonShape&>(shape);
      for (int i = 0; i < polygon.m_count; ++i) {
        if (!pointInRange(polygon.m_vertices[i])) {
          return "a vertex beyond the size range";
        }
      }
      return nullptr;
    }
    case b2Shape::e_chain: {
      const b2ChainShape& chain = static_cast<const b2ChainShape&>(shape);
      for (int i = 0; i < chain.m_count; ++i) {
        if (!pointInRange(chain.m_vertices[i])) {
          return "a vertex beyond the size range";
        }
      }
      return nullptr;
    }
    // Any other shape type is rejected.
    default:
      return "a shape of an unknown kind";
  }
}

b2World* createWorld(const b2Vec2& gravity, bool allowSleep) {
  b2World* world = new b2World(gravity);
  world->SetAllowSleeping(allowSleep);
  // Forces then stay on bodies across Step until something clears them.
  world->SetAutoClearForces(false);
  return world;
}

bool isValidRay(const b2Vec2& from, const b2Vec2& to) {
  if (!isFinite(from.x) || !isFinite(from.y) || !isFinite(to.x) || !isFinite(to.y)) {
    return false;
  }
  const b2Vec2 d = to - from;
  // This rejects a zero-length ray and also one whose squared length overflows. For example, from
  // (0,0) to (2e19,0) squares to infinity, so it fails.
  return d.LengthSquared() > 0.0f && isFinite(d.LengthSquared());
}

}  // namespace physics
