#pragma once

// The few places where the game world meets the physics engine's interface, in one spot:
// user data, enabling bodies, two-sided edges, waking pushes, world creation; and the
// checks that keep values the engine would abort on (its assertions are on) away from it.

#include <box2d/box2d.h>

namespace physics {

// --- Values ---

// False for NaN and the infinities.
bool isFinite(float value);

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

// True when a dynamic body made of this shape alone at this density gets a positive
// rotational inertia about its centre of mass (the engine aborts otherwise).
bool hasValidMass(const b2Shape& shape, float density);

// --- Worlds ---

// A new world with the given gravity, sleeping allowed or not, forces kept after each
// step (the caller clears them).
b2World* createWorld(const b2Vec2& gravity, bool allowSleep);

// A ray cast with a segment shorter than this is not passed to the engine (it aborts on
// zero-length rays).
bool isValidRay(const b2Vec2& from, const b2Vec2& to);

}  // namespace physics
