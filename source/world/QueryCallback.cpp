/*
 * Adds the body of each reported fixture, leaving out static bodies unless the callback accepts
 * them.
 */
#include "world/QueryCallback.h"

bool QueryCallback::ReportFixture(b2Fixture* fixture) {
  b2Body* body = fixture->GetBody();
  if (body->GetType() != b2_staticBody || m_acceptStatic) {
    m_bodies->add(body);
  }
  return true;
}
