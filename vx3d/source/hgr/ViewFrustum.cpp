/*
 * Validates and stores a camera's projection parameters, derives the field of view on the other
 * axis from the one stored angle, builds six world-space frustum planes from a camera transform,
 * and tests boxes and spheres against them. Each test tries the plane in the caller's hint first
 * and stores the rejecting plane there, so one hint kept per object makes repeated rejections
 * cheap.
 */
#include "hgr/ViewFrustum.h"

#include <cmath>

#include "lang/Exception.h"
#include "lang/Math.h"
#include "lang/throwError.h"

namespace hgr {

namespace {

void requireAngle(float angle, const char* what) {
  // Written as a negated range test so that NaN fails it too and throws.
  if (!(angle > 0.f && angle < lang::Math::PI)) {
    lang::throwError(lang::Exception(lang::Format(
        "Invalid camera {0} {1}: it must be an angle above 0 and below pi radians", what, angle)));
  }
}

void requirePositive(float value, const char* what) {
  // NaN fails the comparison and infinities fail isfinite, so both throw.
  if (!(value > 0.f && std::isfinite(value))) {
    lang::throwError(lang::Exception(
        lang::Format("Invalid camera {0} {1}: it must be a finite number above 0", what, value)));
  }
}

// -1 when the sign bit is set (-0 included), else +1.
float sign(float x) {
  return std::signbit(x) ? -1.f : 1.f;
}

// The planes in the order 0..5 with the hint's plane swapped to the front.
template <class Outside>
bool testPlanes(const math::float4* planes, int& planeHint, Outside outside) {
  int order[ViewFrustum::PLANE_COUNT] = {0, 1, 2, 3, 4, 5};
  // An out-of-range hint counts as 0; the swap keeps every plane, e.g. hint 3 gives the order 3,
  // 1, 2, 0, 4, 5.
  const int hint = planeHint >= 0 && planeHint < ViewFrustum::PLANE_COUNT ? planeHint : 0;
  order[0] = hint;
  order[hint] = 0;
  for (int plane : order) {
    if (outside(planes[plane])) {
      planeHint = plane;
      return false;
    }
  }
  return true;
}

}  // namespace

// The stored vertical angle is 2*atan(tan(0.785)/1.33), about 1.29 radians.
ViewFrustum::ViewFrustum()
    : m_aspect(1.33f),
      m_front(1.f),
      m_back(10000.f),
      m_fov(getVerticalFov(1.57f, 10000.f, 1.33f)),
      m_fovVertical(1) {}

void ViewFrustum::setVerticalFov(float angle) {
  requireAngle(angle, "vertical field of view");
  setFov(angle, true);
}

void ViewFrustum::setHorizontalFov(float angle) {
  requireAngle(angle, "horizontal field of view");
  setFov(angle, false);
}

void ViewFrustum::setFov(float angle, bool vertical) {
  m_fov = angle;
  m_fovVertical = vertical ? 1 : 0;
}

void ViewFrustum::setFront(float front) {
  requirePositive(front, "front distance");
  m_front = front;
}

void ViewFrustum::setBack(float back) {
  requirePositive(back, "back distance");
  m_back = back;
}

void ViewFrustum::setAspect(float aspect) {
  requirePositive(aspect, "aspect");
  m_aspect = aspect;
}

float ViewFrustum::horizontalFov() const {
  return m_fovVertical ? getHorizontalFov(m_fov, m_front, m_aspect) : m_fov;
}

float ViewFrustum::verticalFov() const {
  return m_fovVertical ? m_fov : getVerticalFov(m_fov, m_front, m_aspect);
}

float ViewFrustum::getVerticalFov(float horizontal, float, float aspect) {
  // fabs keeps the result positive; with aspect 1.33, a horizontal 1.57 gives about 1.29.
  return 2.f * std::atan(std::fabs(std::tan(horizontal * 0.5f)) / aspect);
}

float ViewFrustum::getHorizontalFov(float vertical, float, float aspect) {
  return 2.f * std::atan(std::fabs(std::tan(vertical * 0.5f)) * aspect);
}

void ViewFrustum::getViewDimensions(float* width, float* height, float* front) const {
  // With front 1 and a horizontal angle of 1.57 the width is about 2 and the height about 2/1.33,
  // or 1.5.
  const float w = 2.f * m_front * std::fabs(std::tan(horizontalFov() * 0.5f));
  *width = w;
  *height = w / m_aspect;
  *front = m_front;
}

void ViewFrustum::getPlanes(const math::float3x4& cameraWorld, math::float4* planes) const {
  const math::float3x3 rotation = cameraWorld.rotation();
  const math::float3 origin = cameraWorld.translation();
  const math::float3 z = cameraWorld.getColumn(2);
  const float h = horizontalFov() * 0.5f;
  const float v = verticalFov() * 0.5f;
  const math::float3 yAxis(0.f, 1.f, 0.f);
  const math::float3 xAxis(1.f, 0.f, 0.f);
  // Side planes pass through the camera position; their normals are local side axes tilted by half
  // the horizontal angle about y, or by half the vertical angle about x for top and bottom, then
  // rotated to world.
  planes[0].setPlane(rotation * math::float3(-1.f, 0.f, 0.f).rotate(yAxis, -h), origin);
  planes[1].setPlane(rotation * math::float3(1.f, 0.f, 0.f).rotate(yAxis, h), origin);
  // Column 2 is the view direction: the near plane faces back toward the camera, the far plane
  // faces forward.
  planes[2].setPlane(-z, origin + z * m_front);
  planes[3].setPlane(z, origin + z * m_back);
  planes[4].setPlane(rotation * math::float3(0.f, 1.f, 0.f).rotate(xAxis, -v), origin);
  planes[5].setPlane(rotation * math::float3(0.f, -1.f, 0.f).rotate(xAxis, v), origin);
}

bool ViewFrustum::testAABox(const math::float3& min, const math::float3& max,
                            const math::float4* planes, int& planeHint) {
  const math::float3 centre = (min + max) * 0.5f;
  const math::float3 extent = (max - min) * 0.5f;
  return testPlanes(planes, planeHint, [&](const math::float4& plane) {
    // Each coordinate steps against the sign of the normal, giving the corner with the smallest
    // n.p; if even that corner is outside, so is the whole box.
    const math::float3 p(centre.x - sign(plane.x) * extent.x, centre.y - sign(plane.y) * extent.y,
                         centre.z - sign(plane.z) * extent.z);
    return math::dot(plane.xyz(), p) + plane.w > 0.f;
  });
}

bool ViewFrustum::testOBox(const math::float3x4& world, const math::float3& min,
                           const math::float3& max, const math::float4* planes, int& planeHint) {
  const math::float3 centre = (min + max) * 0.5f;
  const math::float3 extent = (max - min) * 0.5f;
  const math::float3 boxCentre = world.transform(centre);
  const math::float3 axes[3] = {world.getColumn(0) * extent.x, world.getColumn(1) * extent.y,
                                world.getColumn(2) * extent.z};
  return testPlanes(planes, planeHint, [&](const math::float4& plane) {
    math::float3 p = boxCentre;
    for (const math::float3& axis : axes) {
      // The same extreme corner for a rotated box: each scaled world axis is stepped against the
      // plane normal.
      p -= axis * sign(math::dot(plane.xyz(), axis));
    }
    return math::dot(plane.xyz(), p) + plane.w > 0.f;
  });
}

bool ViewFrustum::testSphere(const math::float3x4& world, float radius, const math::float4* planes,
                             int& planeHint) {
  float largest = 0.f;
  bool scaled = false;
  for (int j = 0; j < 3; ++j) {
    const math::float3 column = world.getColumn(j);
    const float lengthSquared = math::dot(column, column);
    // A column whose squared length is off 1 by more than 1e-5 marks scaling; the radius then
    // grows by the longest column's length, e.g. it doubles for length 2.
    if (std::fabs(lengthSquared - 1.f) > 1e-5f) {
      scaled = true;
    }
    largest = std::fmax(largest, lengthSquared);
  }
  if (scaled) {
    radius *= std::sqrt(largest);
  }
  const math::float3 centre = world.translation();
  const int hint = planeHint >= 0 && planeHint < PLANE_COUNT ? planeHint : 0;
  for (int i = 0; i < PLANE_COUNT; ++i) {
    // Planes are visited cyclically from the hint: a hint of 4 gives 4, 5, 0, 1, 2, 3.
    const int plane = (hint + i) % PLANE_COUNT;
    if (radius < math::dot(planes[plane].xyz(), centre) + planes[plane].w) {
      planeHint = plane;
      return false;
    }
  }
  return true;
}

}  // namespace hgr
