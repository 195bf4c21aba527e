#pragma once

// The few places where the game world meets the physics engine's interface, in one spot:
// user data, enabling bodies, two-sided edges, waking pushes, world creation; and the
// checks that keep values the engine would abort on (its assertions are on) away from it.

#include <box2d/box2d.h>

namespace physics {

// --- Values ---

// False for NaN and the infinities.
bool isFinite(float value);

// --- The range of the game's worlds ---
//
// Box2D is tuned for bodies of 0.1 to 10 units in a world of a few hundred; far beyond
// that its products overflow and it aborts (a box side of 1e20 in its time of impact).
// Our worlds therefore keep every body's position within kMaxCoordinate of the origin
// (a float there still resolves a tenth of the engine's linear slop) and every shape
// within kMaxSize of its body's origin: no width, height or radius above it, no vertex
// or offset coordinate beyond it. A real level stays well inside (tens of units).
const float kMaxCoordinate = 10000;
const float kMaxSize = 1000;

// -kMaxCoordinate <= value <= kMaxCoordinate (false for NaN).
bool isWorldCoordinate(float value);
// -kMaxSize <= value <= kMaxSize (false for NaN): a size or a coordinate on a body.
bool isBodySize(float value);
// Null when every point of the shape lies within kMaxSize (per coordinate) of its body's
// origin, else what is out of range.
const char* checkShapeRange(const b2Shape& shape);

// --- User data: the game keeps one pointer on each body and fixture ---

void setUserData(b2Body* body, void* data);
void setUserData(b2Fixture* fixture, void* data);
void* getUserData(const b2Body* body);
void* getUserData(const b2Fixture* fixture);

// --- Bodies ---

// Takes the body out of the simulation (no contacts, no broad-phase entries) or back in.
void setActive(b2Body* body, bool active);
bool isActive(const b2Body* body);
// Pushes that always wake the body (static and kinematic bodies ignore them).
void applyLinearImpulse(b2Body* body, const b2Vec2& impulse, const b2Vec2& point);
void applyForce(b2Body* body, const b2Vec2& force, const b2Vec2& point);

// --- Shapes ---

// One edge from a to b that collides from both sides, with no neighbour vertices.
void setTwoSidedEdge(b2EdgeShape* edge, const b2Vec2& a, const b2Vec2& b);

// Why the engine would refuse the polygon (by aborting), or null when it makes a valid
// convex polygon of the points: outside 3 to b2_maxPolygonVertices points, a point that
// is not finite, fewer than three distinct points, all points on one line, or an area too
// small. Follows the engine's own welding and hull steps, so an accepted list never
// reaches one of its assertions; the hull of a non-convex list is accepted.
const char* checkPolygon(const b2Vec2* points, int count);

// True when a dynamic body made of this shape alone at this density gets a mass whose
// inverse is finite and a positive rotational inertia about a finite centre of mass (the
// engine aborts or computes with NaN otherwise; a denormal density is one such case).
bool hasValidMass(const b2Shape& shape, float density);
// The same for the body's own fixtures, at their densities, as the engine sums them when
// the body turns dynamic or b2Body::ResetMassData is called.
bool hasValidMass(const b2Body& body);
// The same for a body that has `body`'s fixtures (none when null) and these shapes added
// after them, all at this density, summed once after the last one. The engine's fixture
// list starts with the newest and it sums in that order: the shapes from the last back to
// the first, then the body's own. Far from the body's origin the inertia about the centre
// is a small difference of large sums, which another order can round to a different sign.
// Edges and chains carry no mass and pass; a body of them alone does.
bool hasValidMass(const b2Body* body, const b2Shape* const* shapes, int count, float density);

// --- Bodies of many fixtures ---
//
// The engine sums a body's mass again after every fixture with a density, over all the
// body's fixtures: a body of n parts costs n * n steps, and any of those sums without a
// usable mass aborts it. A builder of many fixtures adds them with addFixtureUnsummed,
// checks the one sum with hasValidMass, and then has the engine make it
// (b2Body::ResetMassData).

// Adds a fixture with the definition's density but leaves the body's mass as it was.
b2Fixture* addFixtureUnsummed(b2Body* body, const b2FixtureDef& def);

// --- Worlds ---

// A new world with the given gravity, sleeping allowed or not, forces kept after each
// step (the caller clears them).
b2World* createWorld(const b2Vec2& gravity, bool allowSleep);

// A ray cast with a segment shorter than this is not passed to the engine (it aborts on
// zero-length rays).
bool isValidRay(const b2Vec2& from, const b2Vec2& to);

}  // namespace physics
