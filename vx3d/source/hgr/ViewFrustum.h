#pragma once

// The projection parameters of a camera (aspect, front and back distances, one field
// of view angle and the axis it belongs to) with the six frustum planes and the box and
// sphere tests against them. Planes are (n, d) with normals pointing out of the
// frustum: a point p is outside a plane when n.p + d > 0.

#include "math/float3.h"
#include "math/float4.h"
#include "math/std/float3x4.h"

namespace hgr {

class ViewFrustum {
 public:
  enum { PLANE_COUNT = 6 };

  // Aspect 1.33, front 1, back 10000, a vertical angle of getVerticalFov(1.57, 1, 1.33).
  ViewFrustum();

  // Angles in radians, above 0 and below pi; distances and the aspect finite and above
  // 0. Anything else throws lang::Exception and keeps the old value.
  void setVerticalFov(float angle);
  void setHorizontalFov(float angle);
  void setFront(float front);
  void setBack(float back);
  void setAspect(float aspect);

  float horizontalFov() const;
  float verticalFov() const;
  float front() const { return m_front; }
  float back() const { return m_back; }
  float aspect() const { return m_aspect; }
  // The stored angle and whether it is the vertical one.
  float fov() const { return m_fov; }
  bool fovIsVertical() const { return m_fovVertical != 0; }
  // Sets the stored angle as it is, on the given axis, without the range checks (a
  // camera applies the context's scale and bias for one frame this way).
  void setFov(float angle, bool vertical);

  // The size of the view at the front plane; the third output is the front distance.
  void getViewDimensions(float* width, float* height, float* front) const;
  // The six planes (left, right, near, far, top, bottom) of a camera with this world
  // transform.
  void getPlanes(const math::float3x4& cameraWorld, math::float4* planes) const;

  // The tests visit the plane of the hint first and set the hint to the plane that
  // rejects; a box that straddles a plane is accepted (the tests are conservative).
  static bool testOBox(const math::float3x4& world, const math::float3& min,
                       const math::float3& max, const math::float4* planes, int& planeHint);
  static bool testAABox(const math::float3& min, const math::float3& max,
                        const math::float4* planes, int& planeHint);
  static bool testSphere(const math::float3x4& world, float radius, const math::float4* planes,
                         int& planeHint);

  // The vertical angle of a horizontal one for the aspect, and back. The front
  // distance does not change the result.
  static float getVerticalFov(float horizontal, float front, float aspect);
  static float getHorizontalFov(float vertical, float front, float aspect);

 private:
  float m_aspect;
  float m_front;
  float m_back;
  float m_fov;
  int m_fovVertical;
};

}  // namespace hgr
