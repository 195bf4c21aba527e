#include "AimingStep.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

// Box2D keeps a body's integration state private and offers no setter that leaves the
// broad phase alone. An explicit template instantiation may name private members, so
// these tags hand out pointers to exactly the members the single-body step needs.
template <class Tag, typename Tag::Type Member>
struct Expose {
  friend typename Tag::Type memberOf(Tag) { return Member; }
};

#define VX_BODY_MEMBER(TagName, MemberType, member) \
  struct TagName {                                  \
    using Type = MemberType b2Body::*;              \
    friend Type memberOf(TagName);                  \
  };                                                \
  template struct Expose<TagName, &b2Body::member>;

VX_BODY_MEMBER(Transform, b2Transform, m_xf)
VX_BODY_MEMBER(Sweep, b2Sweep, m_sweep)
VX_BODY_MEMBER(LinearVelocity, b2Vec2, m_linearVelocity)
VX_BODY_MEMBER(AngularVelocity, float, m_angularVelocity)
VX_BODY_MEMBER(Force, b2Vec2, m_force)
VX_BODY_MEMBER(Torque, float, m_torque)
VX_BODY_MEMBER(InverseMass, float, m_invMass)
VX_BODY_MEMBER(InverseInertia, float, m_invI)

#undef VX_BODY_MEMBER

template <class Tag>
auto& member(b2Body* body) {
  return body->*memberOf(Tag());
}

template <class Tag>
const auto& member(const b2Body* body) {
  return body->*memberOf(Tag());
}

// Box2D's limits on how far a body may move in one step.
constexpr float kMaxTranslation = 2.0f;
constexpr float kMaxRotation = 0.5f * b2_pi;

}  // namespace

void StepForAiming(b2World* world, float dt, int, int, b2Body* body) {
  if (!(dt > 0)) {
    return;
  }
  b2Vec2& v = member<LinearVelocity>(body);
  float& w = member<AngularVelocity>(body);
  const float inverseMass = member<InverseMass>(body);
  const float inverseInertia = member<InverseInertia>(body);

  // Gravity applies at full strength: the body's gravity scale is not used.
  v += dt * (inverseMass * member<Force>(body) + world->GetGravity());
  v *= std::clamp(1.0f - dt * body->GetLinearDamping(), 0.0f, 1.0f);
  w = std::clamp(1.0f - dt * body->GetAngularDamping(), 0.0f, 1.0f) *
      (w + dt * inverseInertia * member<Torque>(body));

  const b2Vec2 translation = dt * v;
  if (b2Dot(translation, translation) > kMaxTranslation * kMaxTranslation) {
    v *= kMaxTranslation / translation.Length();
  }
  const float rotation = dt * w;
  if (rotation * rotation > kMaxRotation * kMaxRotation) {
    w *= kMaxRotation / std::fabs(rotation);
  }

  b2Sweep& sweep = member<Sweep>(body);
  sweep.c0 = sweep.c;
  sweep.a0 = sweep.a;
  sweep.c += dt * v;
  sweep.a += dt * w;

  b2Transform& transform = member<Transform>(body);
  transform.q.Set(sweep.a);
  transform.p = sweep.c - b2Mul(transform.q, sweep.localCenter);
}

void ClearBodyForces(b2World*, b2Body* body) {
  member<Force>(body).SetZero();
  member<Torque>(body) = 0;
}

b2Vec2 GetBodyForce(const b2Body* body) {
  return member<Force>(body);
}

float GetBodyTorque(const b2Body* body) {
  return member<Torque>(body);
}

}  // namespace physics
