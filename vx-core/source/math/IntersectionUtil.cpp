/*
 * Answers hit and overlap queries against planes, spheres, triangles, oriented boxes and capped
 * cylinders. Ray forms report t along dir, so the hit lies at origin + dir * t. Line forms pass
 * the segment's delta as the direction and go through segmentHit. Boxes are a float4x4 whose first
 * three columns are the axes and whose translation is the centre. The line-box hit is built from
 * ray-triangle tests on the faces.
 */
#include "math/IntersectionUtil.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "math/float3x3.h"

namespace math {

namespace {

// Column i of the upper 3x3 block; every box test reads its axes this way.
float3 boxAxis(const float4x4& box, int i) {
  return float3(box.m[0][i], box.m[1][i], box.m[2][i]);
}

float component(const float3& v, int i) {
  return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// The segment forms run the ray form and keep only hits before the end point.
template <typename RayQuery>
bool segmentHit(float* t, RayQuery rayQuery) {
  float rayT = 1.f;
  // t is measured in units of delta, so t = 1 is the end point, and a hit exactly there is
  // dropped. t is written only on success.
  if (rayQuery(&rayT) && rayT < 1.f) {
    if (t != nullptr) {
      *t = rayT;
    }
    return true;
  }
  return false;
}

}  // namespace

bool IntersectionUtil::findRayPlaneIntersection(const float3& origin, const float3& dir,
                                                const float4& plane, float* t) {
  const float3& n = plane.xyz();
  // s is the origin's signed distance scaled by the normal's length. An origin on or behind the
  // plane is a miss, so only the front side can be hit.
  const float s = dot(n, origin) + plane.w;
  if (s <= 0.f) {
    return false;
  }
  const float k = dot(n, dir);
  // The ray must head into the plane; parallel or outward directions fail. Example: plane
  // (0,1,0,0), origin (0,2,0) and dir (0,-1,0) give s = 2, k = -1 and t = 2.
  if (k > -FLT_MIN) {
    return false;
  }
  *t = -s / k;
  return true;
}

bool IntersectionUtil::findLinePlaneIntersection(const float3& start, const float3& delta,
                                                 const float4& plane, float* t) {
  return segmentHit(
      t, [&](float* rayT) { return findRayPlaneIntersection(start, delta, plane, rayT); });
}

bool IntersectionUtil::findRaySphereIntersection(const float3& origin, const float3& dir,
                                                 const float3& centre, float radius, float* t) {
  const float3 m = origin - centre;
  const float mm = dot(m, m);
  const float rr = radius * radius;
  float hit;
  // An origin inside or on the sphere counts as a hit at t = 0.
  if (rr >= mm) {
    hit = 0.f;
  } else {
    const float qa = dot(dir, dir);
    // A zero-length direction cannot reach a sphere when the origin is outside it.
    if (qa < FLT_MIN) {
      return false;
    }
    const float qb = 2.f * dot(m, dir);
    const float disc = qb * qb - 4.f * qa * (mm - rr);
    if (disc < 0.f) {
      return false;
    }
    // The smaller root is the entry point. With the origin outside, both roots share a sign, so a
    // negative one means the sphere is behind. Example: origin (0,0,-5), dir (0,0,1) and a unit
    // sphere at the origin give qb = -10, disc = 4 and t = 4.
    hit = (-qb - std::sqrt(disc)) * (0.5f / qa);
    if (hit < 0.f) {
      return false;
    }
  }
  if (t != nullptr) {
    *t = hit;
  }
  return true;
}

bool IntersectionUtil::findLineSphereIntersection(const float3& start, const float3& delta,
                                                  const float3& centre, float radius, float* t) {
  return segmentHit(t, [&](float* rayT) {
    return findRaySphereIntersection(start, delta, centre, radius, rayT);
  });
}

bool IntersectionUtil::findRayTriangleIntersection(const float3& origin, const float3& dir,
                                                   const float3& a, const float3& b,
                                                   const float3& c, float* t) {
  const float3 e1 = b - a;
  const float3 e2 = c - a;
  const float3 p = cross(dir, e2);
  const float det = dot(e1, p);
  // Möller–Trumbore test: det near zero means the ray runs parallel to the triangle. Only det's
  // magnitude is checked, so both windings hit.
  if (std::fabs(det) <= FLT_MIN) {
    return false;
  }
  const float inv = 1.f / det;
  const float3 s = origin - a;
  const float u = dot(s, p) * inv;
  // u and v are the barycentric weights of b and c; either one negative, or u + v above 1, lies
  // outside.
  if (u < 0.f || u > 1.f) {
    return false;
  }
  const float3 q = cross(s, e1);
  const float v = dot(dir, q) * inv;
  if (v < 0.f || u + v > 1.f) {
    return false;
  }
  const float hit = dot(e2, q) * inv;
  if (hit < 0.f) {
    return false;
  }
  *t = hit;
  return true;
}

bool IntersectionUtil::findLineTriangleIntersection(const float3& start, const float3& delta,
                                                    const float3& a, const float3& b,
                                                    const float3& c, float* t) {
  return segmentHit(
      t, [&](float* rayT) { return findRayTriangleIntersection(start, delta, a, b, c, rayT); });
}

bool IntersectionUtil::testPointBox(const float3& point, const float4x4& box,
                                    const float3& halfExtents) {
  // d is projected on each column axis and compared with that half-extent; a point exactly on a
  // face counts as inside.
  const float3 d = point - box.translation();
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(dot(d, boxAxis(box, i))) > component(halfExtents, i)) {
      return false;
    }
  }
  return true;
}

bool IntersectionUtil::testPointBox(const float3& point, const float4x4& box, const float3& min,
                                    const float3& max) {
  const float3 d = point - box.translation();
  for (int i = 0; i < 3; ++i) {
    const float projection = dot(d, boxAxis(box, i));
    if (projection < component(min, i) || projection > component(max, i)) {
      return false;
    }
  }
  return true;
}

bool IntersectionUtil::testLineBox(const float3& start, const float3& delta, const float4x4& box,
                                   const float3& halfExtents) {
  // A segment that starts inside the box overlaps it whatever its direction.
  if (testPointBox(start, box, halfExtents)) {
    return true;
  }
  const float3 h = delta * 0.5f;
  const float3 d = start + h - box.translation();
  const float3 axes[3] = {boxAxis(box, 0), boxAxis(box, 1), boxAxis(box, 2)};
  const float e[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
  float a[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = std::fabs(dot(h, axes[i]));
    // The segment is its midpoint d, relative to the centre, plus its half-vector h. On a box
    // axis, a centre distance larger than |h . axis| plus the half-extent separates them.
    if (std::fabs(dot(d, axes[i])) > a[i] + e[i]) {
      return false;
    }
  }
  // The axes across the segment: box axis i crossed with the segment direction.
  const float3 w = cross(h, d);
  // For box axis i crossed with h, projecting d gives axes[i] . (h x d). The box radius weights
  // each of the other two extents by the segment's projection on the remaining axis.
  const float radii[3] = {e[1] * a[2] + e[2] * a[1], e[0] * a[2] + e[2] * a[0],
                          e[0] * a[1] + e[1] * a[0]};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(dot(axes[i], w)) > radii[i]) {
      return false;
    }
  }
  return true;
}

bool IntersectionUtil::testBoxBox(const float3& halfExtentsA, const float4x4& boxB,
                                  const float3& halfExtentsB) {
  const float a[3] = {halfExtentsA.x, halfExtentsA.y, halfExtentsA.z};
  const float b[3] = {halfExtentsB.x, halfExtentsB.y, halfExtentsB.z};
  // Box A sits at the origin, aligned to the coordinate axes. boxB's columns are B's axes, and its
  // translation is B's centre, both in A's frame.
  const float t[3] = {boxB.m[0][3], boxB.m[1][3], boxB.m[2][3]};
  float r[3][3];
  float absR[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = boxB.m[i][j];
      absR[i][j] = std::fabs(r[i][j]);
    }
  }
  // A distance equal to the sum of the radii is no separation: touching boxes overlap.
  const auto separatedOnAxisOfA = [&](int i) {
    const float rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
    // On A's axis i, B's radius is the sum of its half-extents times the absolute axis components.
    return std::fabs(t[i]) > a[i] + rb;
  };
  const auto separatedOnAxisOfB = [&](int j) {
    const float ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
    const float distance = std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]);
    return distance > ra + b[j];
  };
  // A's axis i crossed with B's axis j; p < q are the other two indices.
  const auto separatedOnCross = [&](int i, int j) {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    const int ip = i1 < i2 ? i1 : i2;
    const int iq = i1 < i2 ? i2 : i1;
    const int j1 = (j + 1) % 3;
    const int j2 = (j + 2) % 3;
    const int jp = j1 < j2 ? j1 : j2;
    const int jq = j1 < j2 ? j2 : j1;
    const float ra = a[ip] * absR[iq][j] + a[iq] * absR[ip][j];
    const float rb = b[jp] * absR[i][jq] + b[jq] * absR[i][jp];
    const float distance = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
    return distance > ra + rb;
  };
  // These are the six box axes, then the nine cross products. Any separating axis gives false; the
  // order only decides how soon the test returns.
  if (separatedOnAxisOfA(0) || separatedOnAxisOfB(0) || separatedOnAxisOfA(1) ||
      separatedOnAxisOfA(2) || separatedOnAxisOfB(1) || separatedOnAxisOfB(2)) {
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (separatedOnCross(i, j)) {
        return false;
      }
    }
  }
  return true;
}

bool IntersectionUtil::findLineBoxIntersection(const float3& start, const float3& delta,
                                               const float4x4& box, const float3& halfExtents,
                                               float* t, float3* normal) {
  // The half-extents become min = -halfExtents and max = halfExtents.
  return findLineBoxIntersection(start, delta, box, -halfExtents, halfExtents, t, normal);
}

bool IntersectionUtil::findLineBoxIntersection(const float3& start, const float3& delta,
                                               const float4x4& box, const float3& min,
                                               const float3& max, float* t, float3* normal) {
  // A start point inside the box reports t = 0 and a zero normal.
  if (testPointBox(start, box, min, max)) {
    if (normal != nullptr) {
      *normal = float3(0.f, 0.f, 0.f);
    }
    if (t != nullptr) {
      *t = 0.f;
    }
    return true;
  }
  const float3 centre = box.translation();
  const float3 axes[3] = {boxAxis(box, 0), boxAxis(box, 1), boxAxis(box, 2)};
  // Corner index bits: 1 = maximum along axis 0, 2 = along axis 1, 4 = along axis 2.
  float3 corners[8];
  // Example: corner 5 (bits 1 and 4) lies at max.x, min.y and max.z along the box axes.
  for (int i = 0; i < 8; ++i) {
    corners[i] = centre + axes[0] * ((i & 1) ? max.x : min.x) +
                 axes[1] * ((i & 2) ? max.y : min.y) + axes[2] * ((i & 4) ? max.z : min.z);
  }
  struct Face {
    int axis;
    float sign;
    int corners[4];
  };
  // Visiting order decides which face an edge or corner hit reports.
  static const Face FACES[6] = {{2, -1.f, {0, 1, 3, 2}}, {2, 1.f, {4, 5, 7, 6}},
                                {0, 1.f, {1, 3, 7, 5}},  {0, -1.f, {0, 2, 6, 4}},
                                {1, 1.f, {2, 3, 7, 6}},  {1, -1.f, {0, 1, 5, 4}}};
  float best = 1.f;
  // Each face is split along its diagonal from the first corner to the third. The nearest hit with
  // t below 1 wins. The normal follows each improvement, and ties keep the face visited first.
  for (const Face& face : FACES) {
    const float3& c0 = corners[face.corners[0]];
    const float3& c1 = corners[face.corners[1]];
    const float3& c2 = corners[face.corners[2]];
    const float3& c3 = corners[face.corners[3]];
    float hit;
    if ((findRayTriangleIntersection(start, delta, c0, c1, c2, &hit) && hit < best) ||
        (findRayTriangleIntersection(start, delta, c0, c2, c3, &hit) && hit < best)) {
      best = hit;
      if (normal != nullptr) {
        *normal = axes[face.axis] * face.sign;
      }
    }
  }
  // With no hit, t reports 1.
  if (t != nullptr) {
    *t = best;
  }
  return best < 1.f;
}

namespace {

enum CylinderSurface { INSIDE, CAP, SIDE };

struct CylinderHit {
  CylinderSurface surface;
  float t;
};

// Collects at most two candidate hits of the ray o + w0 * t, in cylinder
// space, with the capped cylinder around the z axis.
int cylinderCandidates(const float3& o, const float3& w0, float radius, float halfHeight,
                       CylinderHit (&out)[2]) {
  const float rr = radius * radius;
  const float oxy = o.x * o.x + o.y * o.y;
  // A start inside or on the cylinder gives a single INSIDE candidate at 0.
  if (std::fabs(o.z) <= halfHeight && oxy <= rr) {
    out[0] = {INSIDE, 0.f};
    return 1;
  }
  const float len = length(w0);
  if (len < 1e-10f) {
    return 0;
  }
  // Parameters along the unit direction w, scaled back to the caller's units.
  const float3 w = w0 / len;
  // u along the unit direction equals t * len, so scale turns u back into t.
  const float scale = 1.f / len;
  int count = 0;
  // For a direction along the axis, a start within the radius hits both caps; either may lie
  // behind, and the caller drops negative t.
  if (std::fabs(w.z) >= 1.f) {
    if (oxy <= rr) {
      out[count++] = {CAP, (halfHeight - o.z) / w.z * scale};
      out[count++] = {CAP, (-halfHeight - o.z) / w.z * scale};
    }
  } else if (std::fabs(w.z) <= 1e-10f) {
    if (std::fabs(o.z) <= halfHeight) {
      const float b2 = 2.f * (o.x * w.x + o.y * w.y);
      const float a2 = w.x * w.x + w.y * w.y;
      const float disc = b2 * b2 - 4.f * a2 * (oxy - rr);
      if (disc > FLT_MIN) {
        const float root = std::sqrt(disc);
        out[count++] = {SIDE, (root - b2) / (2.f * a2) * scale};
        out[count++] = {SIDE, (-b2 - root) / (2.f * a2) * scale};
      }
    }
  } else {
    // In the general case, the cap planes are met at u1 and u2, each counted only where that point
    // lies within the radius.
    const float u1 = (halfHeight - o.z) / w.z;
    const float u2 = (-halfHeight - o.z) / w.z;
    for (float u : {u1, u2}) {
      const float x = o.x + w.x * u;
      const float y = o.y + w.y * u;
      if (x * x + y * y <= rr) {
        out[count++] = {CAP, u * scale};
      }
    }
    // The side is tried only while fewer than two caps were hit. Its roots count only between the
    // cap planes, with at most two candidates in all.
    if (count < 2) {
      const float h = o.x * w.x + o.y * w.y;
      const float a2 = w.x * w.x + w.y * w.y;
      const float disc = h * h - a2 * (oxy - rr);
      if (disc > FLT_MIN) {
        const float root = std::sqrt(disc);
        const float lo = u1 < u2 ? u1 : u2;
        const float hi = u1 < u2 ? u2 : u1;
        for (float u : {(-h - root) / a2, (root - h) / a2}) {
          if (count < 2 && u >= lo && u <= hi) {
            out[count++] = {SIDE, u * scale};
          }
        }
      }
    }
  }
  return count;
}

}  // namespace

bool IntersectionUtil::findRayCylinderIntersection(const float3& origin, const float3& dir,
                                                   const float3& centre, const float3& axis,
                                                   float radius, float halfHeight, float* t,
                                                   float3* normal) {
  const CylinderHit* chosen = nullptr;
  CylinderHit candidates[2];
  float3x3 basis;
  float3 o(0.f, 0.f, 0.f);
  float3 w0(0.f, 0.f, 0.f);
  // A zero (or non-finite) axis gives no frame to test in: a miss.
  if (dot(axis, axis) >= FLT_MIN && axis.finite()) {
    // The basis takes axis as its z. Inverting the cylinder's placement moves the origin and
    // direction into a frame where the cylinder is centred on z.
    basis.generateOrthonormalBasisFromZ(axis);
    const float4x4 toCylinder = float4x4(basis, centre).inverse();
    o = toCylinder.transform(origin);
    w0 = toCylinder.rotate(dir);
    const int count = cylinderCandidates(o, w0, radius, halfHeight, candidates);
    for (int i = 0; i < count; ++i) {
      if (candidates[i].t >= 0.f && (chosen == nullptr || candidates[i].t < chosen->t)) {
        chosen = &candidates[i];
      }
    }
  }
  // A miss reports t = FLT_MAX.
  if (t != nullptr) {
    *t = chosen != nullptr ? chosen->t : FLT_MAX;
  }
  if (chosen == nullptr) {
    return false;
  }
  if (normal != nullptr) {
    // Example: radius 1, half-height 2, axis z, origin (5,0,0) and dir (-2,0,0) give side
    // candidates t = 3 and t = 2. t = 2 wins with p = (1,0,0), and the normal is basis * (1,0,0).
    const float3 p = o + w0 * chosen->t;
    const float pxy = std::sqrt(p.x * p.x + p.y * p.y);
    CylinderSurface surface = chosen->surface;
    if (surface == INSIDE) {
      // The nearer surface; the side when both are equally near.
      surface = std::fabs(pxy - radius) <= std::fabs(std::fabs(p.z) - halfHeight) ? SIDE : CAP;
    }
    // A cap hit takes +axis or -axis by the sign of p.z. A side hit takes the radial direction
    // p.xy / pxy turned back by basis, or axis when p lies on the axis.
    if (surface == CAP) {
      *normal = p.z < 0.f ? -axis : axis;
    } else if (pxy < FLT_MIN) {
      *normal = axis;
    } else {
      *normal = basis * float3(p.x, p.y, 0.f) / pxy;
    }
  }
  return true;
}

bool IntersectionUtil::findLineCylinderIntersection(const float3& start, const float3& delta,
                                                    const float3& centre, const float3& axis,
                                                    float radius, float halfHeight, float* t,
                                                    float3* normal) {
  return segmentHit(t, [&](float* rayT) {
    return findRayCylinderIntersection(start, delta, centre, axis, radius, halfHeight, rayT,
                                       normal);
  });
}

}  // namespace math
