/*
 * Stores a random-value source as a type plus up to nine floats and draws samples from it.
 * Builders fill the leading parameters through assign in text-form order. Name lookups use two
 * tables indexed by the type value. Sampling switches on the type, reads points from consecutive
 * parameters and passes them to RandomUtil.
 */
#include "math/Domain.h"

#include <algorithm>
#include <cstring>

#include "math/RandomUtil.h"

namespace math {

namespace {

// The number of named types; INVALID, which equals this count, lies outside every table.
const int TYPE_COUNT = 17;

const char* const DOMAIN_NAMES[TYPE_COUNT] = {
    "NONE",      "CONSTANT", "RANGE",  "POINT",        "SPHERE",     "LINE",
    "BOX",       "CYLINDER", "DISK",   "RECTANGLE",    "TRIANGLE",   "POINT_2D",
    "CIRCLE_2D", "LINE_2D",  "BOX_2D", "RECTANGLE_2D", "TRIANGLE_2D"};

// How many leading parameters each type's builder writes, indexed by type value. For example,
// SPHERE uses five: centre x, y and z, then inner and outer.
const int PARAMETER_COUNTS[TYPE_COUNT] = {0, 1, 2, 3, 5, 6, 6, 8, 8, 9, 9, 2, 4, 4, 4, 6, 6};

// The unsigned cast makes negative values, which can come from text, fail this check along with 17
// and above.
bool isType(Domain::DomainType type) {
  return static_cast<uint32_t>(type) < TYPE_COUNT;
}

}  // namespace

Domain::Domain() : m_params{}, m_type(NONE) {}

int Domain::getParameterCount(DomainType type) {
  return isType(type) ? PARAMETER_COUNTS[type] : 0;
}

const char* Domain::toString() const {
  return isType(m_type) ? DOMAIN_NAMES[m_type] : "INVALID";
}

Domain::DomainType Domain::toDomainType(const char* name) {
  // A null name, or any name not in the table, gives INVALID after a linear strcmp scan over the
  // 17 names.
  if (name != nullptr) {
    for (int i = 0; i < TYPE_COUNT; ++i) {
      if (std::strcmp(name, DOMAIN_NAMES[i]) == 0) {
        return static_cast<DomainType>(i);
      }
    }
  }
  return INVALID;
}

void Domain::assign(DomainType type, std::initializer_list<float> values) {
  m_type = type;
  // Copies into m_params from index 0. Every builder passes at most nine values, the array size,
  // and parameters past the list keep their old values.
  std::copy(values.begin(), values.end(), m_params);
}

float3 Domain::point3(int first) const {
  // Reads three consecutive parameters starting at first; callers pass 0, 3 or 6, so the highest
  // index read is 8.
  return float3(m_params[first], m_params[first + 1], m_params[first + 2]);
}

float2 Domain::point2(int first) const {
  return float2(m_params[first], m_params[first + 1]);
}

void Domain::setConstant(float value) {
  assign(CONSTANT, {value});
}

void Domain::setRange(float begin, float end) {
  assign(RANGE, {begin, end});
}

void Domain::setPoint(const float3& point) {
  assign(POINT, {point.x, point.y, point.z});
}

void Domain::setSphere(const float3& centre, float inner, float outer) {
  assign(SPHERE, {centre.x, centre.y, centre.z, inner, outer});
}

void Domain::setLine(const float3& start, const float3& end) {
  assign(LINE, {start.x, start.y, start.z, end.x, end.y, end.z});
}

void Domain::setBox(const float3& min, const float3& max) {
  assign(BOX, {min.x, min.y, min.z, max.x, max.y, max.z});
}

void Domain::setCylinder(const float3& start, const float3& end, float inner, float outer) {
  assign(CYLINDER, {start.x, start.y, start.z, end.x, end.y, end.z, inner, outer});
}

void Domain::setDisk(const float3& centre, const float3& normal, float inner, float outer) {
  assign(DISK, {centre.x, centre.y, centre.z, normal.x, normal.y, normal.z, inner, outer});
}

void Domain::setRectangle(const float3& origin, const float3& u, const float3& v) {
  assign(RECTANGLE, {origin.x, origin.y, origin.z, u.x, u.y, u.z, v.x, v.y, v.z});
}

void Domain::setTriangle(const float3& a, const float3& b, const float3& c) {
  const float3 e1 = b - a;
  const float3 e2 = c - a;
  // Example: a = (1,0,0), b = (3,0,0) and c = (1,2,0) store (1,0,0), (2,0,0) and (0,2,0).
  assign(TRIANGLE, {a.x, a.y, a.z, e1.x, e1.y, e1.z, e2.x, e2.y, e2.z});
}

void Domain::setPoint2D(const float2& point) {
  assign(POINT_2D, {point.x, point.y});
}

void Domain::setCircle2D(const float2& centre, float inner, float outer) {
  assign(CIRCLE_2D, {centre.x, centre.y, inner, outer});
}

void Domain::setLine2D(const float2& start, const float2& end) {
  assign(LINE_2D, {start.x, start.y, end.x, end.y});
}

void Domain::setBox2D(const float2& min, const float2& max) {
  assign(BOX_2D, {min.x, min.y, max.x, max.y});
}

void Domain::setRectangle2D(const float2& origin, const float2& u, const float2& v) {
  assign(RECTANGLE_2D, {origin.x, origin.y, u.x, u.y, v.x, v.y});
}

void Domain::setTriangle2D(const float2& a, const float2& b, const float2& c) {
  const float2 e1 = b - a;
  const float2 e2 = c - a;
  assign(TRIANGLE_2D, {a.x, a.y, e1.x, e1.y, e2.x, e2.y});
}

float3 Domain::getRandomFloat3() const {
  const float* p = m_params;
  switch (m_type) {
    // One-dimensional types put their value in x and leave y and z at zero.
    case CONSTANT:
      return float3(p[0], 0.f, 0.f);
    case RANGE:
      return float3(RandomUtil::getRandom(p[0], p[1]), 0.f, 0.f);
    case POINT:
      return point3(0);
    case SPHERE:
      return point3(0) + RandomUtil::getPointInSphere(p[3], p[4]);
    case LINE:
      return RandomUtil::getPointOnLine(point3(0), point3(3));
    case BOX:
      return RandomUtil::getPointInBox(point3(0), point3(3));
    case CYLINDER:
      return RandomUtil::getPointInCylinder(point3(0), point3(3), p[6], p[7]);
    case DISK:
      return RandomUtil::getPointOnDisk(point3(0), point3(3), p[6], p[7]);
    case RECTANGLE:
      return RandomUtil::getPointOnRectangle(point3(0), point3(3), point3(6));
    case TRIANGLE:
      return RandomUtil::getPointOnTriangle(point3(0), point3(3), point3(6));
    // The 2D types sample in the plane and return z = 0.
    case POINT_2D:
      return float3(point2(0), 0.f);
    case CIRCLE_2D:
      return float3(RandomUtil::getPointOnDisk(point2(0), p[2], p[3]), 0.f);
    case LINE_2D:
      return float3(RandomUtil::getPointOnLine(point2(0), point2(2)), 0.f);
    case BOX_2D:
      return float3(RandomUtil::getPointInBox(point2(0), point2(2)), 0.f);
    case RECTANGLE_2D:
      return float3(RandomUtil::getPointOnRectangle(point2(0), point2(2), point2(4)), 0.f);
    case TRIANGLE_2D:
      return float3(RandomUtil::getPointOnTriangle(point2(0), point2(2), point2(4)), 0.f);
    // NONE, INVALID and any value outside the types give the zero vector.
    default:
      return float3(0.f, 0.f, 0.f);
  }
}

float2 Domain::getRandomFloat2() const {
  // A 3D shape still takes its full sample, so this consumes the same random draws as
  // getRandomFloat3.
  const float3 v = getRandomFloat3();
  return float2(v.x, v.y);
}

float Domain::getRandomFloat() const {
  return getRandomFloat2().x;
}

}  // namespace math
