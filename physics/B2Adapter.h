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
// The same for the body's own fixtures together with one more of this shape and density,
// as the engine sums them when the fixture is added.
bool hasValidMass(const b2Body& body, const b2Shape& shape, float density);
// The same for the body's own fixtures alone, as the engine sums them when the body
// turns dynamic.
bool hasValidMass(const b2Body& body);
// Shapes added one after the other, all at this density, to a body that has `body`'s
// fixtures (none when null): the engine sums the mass again after each, newest fixture
// first, so every step must give a valid one, summed in that order. Returns the index of the first
// shape after which it does not, or count when all do. Edges and chains carry no mass and pass; a
// body of them alone does.
int firstShapeWithoutMass(const b2Body* body, const b2Shape* const* shapes, int count,
                          float density);

// --- Worlds ---

// A new world with the given gravity, sleeping allowed or not, forces kept after each
// step (the caller clears them).
b2World* createWorld(const b2Vec2& gravity, bool allowSleep);

// A ray cast with a segment shorter than this is not passed to the engine (it aborts on
// zero-length rays).
bool isValidRay(const b2Vec2& from, const b2Vec2& to);

}  // namespace physics
