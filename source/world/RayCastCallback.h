#pragma once

// Collects the bodies a segment crosses: dynamic and kinematic ones, sensors left out.

#include <box2d/box2d.h>

#include "lang/Array.h"

class RayCastCallback : public b2RayCastCallback {
 public:
  // Appends to bodies (not owned).
  explicit RayCastCallback(lang::Array<b2Body*>* bodies) : m_bodies(bodies) {}
  ~RayCastCallback() override {}

  // Keeps the fixture's body and answers 1, so the ray is never shortened and every
  // fixture along the whole segment is reported.
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                      float fraction) override;

 private:
  lang::Array<b2Body*>* m_bodies;
};
