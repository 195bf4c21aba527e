/*
 * Adds the body of each crossed fixture, unless the body is static or the fixture is a sensor.
 */
#include "world/RayCastCallback.h"

float RayCastCallback::ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) {
  b2Body* body = fixture->GetBody();
  if (body->GetType() != b2_staticBody && !fixture->IsSensor()) {
    m_bodies->add(body);
  }
  return 1;
}
