#pragma once

// Advancing one body on its own, for the aiming prediction: the game moves a dedicated
// simulation body through the gravity fields many steps ahead while everything else stands
// still. Box2D has no such step, and its transform setter would also move the body's
// fixtures in the broad phase, so these functions integrate the body's own state directly:
// no contact is made or reported, sleep is not evaluated and no other body moves.

#include <box2d/box2d.h>

namespace physics {

// Advances `body` alone by dt under the world's gravity, its accumulated force and torque
// and its damping, with Box2D's per-step limits on translation (2 units) and rotation (a
// quarter turn). The iteration counts are accepted for the caller's symmetry with
// b2World::Step and not used. Does nothing when dt is not greater than 0. Forces are left
// as they are: ClearBodyForces clears them.
void StepForAiming(b2World* world, float dt, int velocityIterations, int positionIterations,
                   b2Body* body);

// Sets the body's accumulated force to (0, 0) and its torque to 0.
void ClearBodyForces(b2World* world, b2Body* body);

// The body's accumulated force and torque (Box2D keeps them private).
b2Vec2 GetBodyForce(const b2Body* body);
float GetBodyTorque(const b2Body* body);

}  // namespace physics
