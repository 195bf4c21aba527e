/*
 * Draws random points on lines, rectangles, triangles, boxes, disks, spheres and cylinders from
 * the C library's rand(), through random(). Every shape builds its point from a few uniform values
 * in turn. The disk-based shapes take their planar offset from getPointOnDisk and turn it into a
 * vector through diskOffset. Each call uses a fixed number of draws, so the results depend on the
 * srand seed and on the order of calls.
 */
#include "math/RandomUtil.h"

#include <cmath>
#include <cstdlib>

#include "math/float3x3.h"

namespace math {

namespace {

const float TWO_PI = 6.2831855f;

// The plane basis across a direction; a zero direction gets the x and y axes.
float3x3 basisAcross(const float3& direction) {
  float3x3 basis;
  basis.generateOrthonormalBasisFromZ(normalize0(direction));
  return basis;
}

// The annulus point of getPointOnDisk as a vector.
float2 diskOffset(float inner, float outer) {
  float2 d;
  RandomUtil::getPointOnDisk(inner, outer, &d.x, &d.y);
  return d;
}

// The 2D and 3D shapes below share their draws; only the vector type differs.
template <typename Vector>
Vector pointOnLine(const Vector& a, const Vector& b) {
  return a + (b - a) * RandomUtil::random();
}

template <typename Vector>
Vector pointOnRectangle(const Vector& origin, const Vector& u, const Vector& v) {
  const float s = RandomUtil::random();
  const float t = RandomUtil::random();
  return origin + u * s + v * t;
}

// s and t are folded from the upper half of the unit square onto the lower.
template <typename Vector>
Vector pointOnTriangle(const Vector& origin, const Vector& e1, const Vector& e2) {
  float s = RandomUtil::random();
  float t = RandomUtil::random();
  // Folding maps s = 0.7, t = 0.6 to 0.3, 0.4, whose sum is below 1, so the point stays inside the
  // triangle with corners origin, origin + e1 and origin + e2.
  if (s + t >= 1.f) {
    s = 1.f - s;
    t = 1.f - t;
  }
  return origin + e1 * s + e2 * t;
}

}  // namespace

float RandomUtil::random() {
  // Scales rand() by 2^-31, computed in double before narrowing to float; for example, rand() =
  // 2^30 gives 0.5.
  return static_cast<float>(static_cast<double>(rand()) * 0x1p-31);
}

float RandomUtil::getRandom(float a, float b) {
  // Maps the unit draw linearly from a to b; with a = 2, b = 6 and a draw of 0.25 the result is 3.
  return random() * (b - a) + a;
}

void RandomUtil::getPointOnDisk(float inner, float outer, float* x, float* y) {
  const float ur = random();
  const float ua = random();
  const float angle = ua * TWO_PI;
  // The squared draw blends the two radii: ur = 0 gives outer and ur = 1 gives inner. With inner
  // 1, outer 3 and ur = 0.5, the radius is 0.25 * -2 + 3 = 2.5.
  const float radius = ur * ur * (inner - outer) + outer;
  *x = std::cos(angle) * radius;
  *y = std::sin(angle) * radius;
}

float3 RandomUtil::getPointOnDisk(float inner, float outer) {
  return float3(diskOffset(inner, outer), 0.f);
}

float2 RandomUtil::getPointOnDisk(const float2& centre, float inner, float outer) {
  return centre + diskOffset(inner, outer);
}

float3 RandomUtil::getPointOnDisk(const float3& centre, const float3& normal, float inner,
                                  float outer) {
  const float3x3 basis = basisAcross(normal);
  const float2 d = diskOffset(inner, outer);
  // The 2D offset is laid along the basis' first two columns, so the point stays in the plane
  // through centre that the basis spans.
  return centre + basis.getColumn(0) * d.x + basis.getColumn(1) * d.y;
}

float3 RandomUtil::getPointInSphere(float inner, float outer) {
  const float uz = random();
  const float ua = random();
  const float ur = random();
  const float z = (uz - 0.5f) * 2.f;
  // With z in [-1, 1), s is the radius of the circle at height z, which makes (cos * s, sin * s,
  // z) a unit vector before scaling.
  const float s = std::sqrt(1.f - z * z);
  const float angle = ua * TWO_PI;
  // Cubing the draw blends the radii as on the disk; with inner 0, outer 2 and ur = 0.5, the
  // radius is 0.125 * -2 + 2 = 1.75.
  const float radius = ur * ur * ur * (inner - outer) + outer;
  return float3(std::cos(angle) * s * radius, s * std::sin(angle) * radius, z * radius);
}

float2 RandomUtil::getPointOnLine(const float2& a, const float2& b) {
  return pointOnLine(a, b);
}

float3 RandomUtil::getPointOnLine(const float3& a, const float3& b) {
  return pointOnLine(a, b);
}

float2 RandomUtil::getPointInBox(const float2& min, const float2& max) {
  const float ux = random();
  const float uy = random();
  return float2(min.x + ux * (max.x - min.x), min.y + uy * (max.y - min.y));
}

float3 RandomUtil::getPointInBox(const float3& min, const float3& max) {
  const float ux = random();
  const float uy = random();
  const float uz = random();
  return float3(min.x + ux * (max.x - min.x), min.y + uy * (max.y - min.y),
                min.z + uz * (max.z - min.z));
}

float3 RandomUtil::getPointInCylinder(float height, float inner, float outer) {
  const float2 d = diskOffset(inner, outer);
  // The height coordinate goes into z, from 0 up to height.
  return float3(d, random() * height);
}

float3 RandomUtil::getPointInCylinder(const float3& start, const float3& end, float inner,
                                      float outer) {
  const float3 axis = end - start;
  const float3x3 basis = basisAcross(axis);
  const float2 d = diskOffset(inner, outer);
  const float u = random();
  // u places the point along the axis from start to end, and the disk offset moves it across the
  // axis.
  return start + axis * u + basis.getColumn(0) * d.x + basis.getColumn(1) * d.y;
}

float2 RandomUtil::getPointOnRectangle(const float2& origin, const float2& u, const float2& v) {
  return pointOnRectangle(origin, u, v);
}

float3 RandomUtil::getPointOnRectangle(const float3& origin, const float3& u, const float3& v) {
  return pointOnRectangle(origin, u, v);
}

float2 RandomUtil::getPointOnTriangle(const float2& origin, const float2& e1, const float2& e2) {
  return pointOnTriangle(origin, e1, e2);
}

float3 RandomUtil::getPointOnTriangle(const float3& origin, const float3& e1, const float3& e2) {
  return pointOnTriangle(origin, e1, e2);
}

}  // namespace math
