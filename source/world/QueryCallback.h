#pragma once

// Collects the bodies whose fixtures' bounding boxes overlap an area of the world.

#include <box2d/box2d.h>

#include "lang/Array.h"

class QueryCallback : public b2QueryCallback {
 public:
  // Appends to bodies (not owned); static bodies too when acceptStatic is set.
  QueryCallback(const b2Vec2& point, lang::Array<b2Body*>* bodies, bool acceptStatic)
      : m_point(point), m_bodies(bodies), m_acceptStatic(acceptStatic) {}
  ~QueryCallback() override {}

  // Keeps the fixture's body (once per reported fixture) and goes on.
  bool ReportFixture(b2Fixture* fixture) override;

 private:
  b2Vec2 m_point;  // kept with the query; the overlap test does not need it
  lang::Array<b2Body*>* m_bodies;
  bool m_acceptStatic;
};
