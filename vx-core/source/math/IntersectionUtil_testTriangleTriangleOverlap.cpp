#include "math/IntersectionUtil.h"

// Triangle-triangle overlap after Guigue and Devillers, "Faster
// Triangle-Triangle Intersection Tests" (Journal of Graphics Tools, 2003). It
// decides by the signs of orientation determinants alone, compared with
// exactly 0, and never constructs the intersection. Vertices are passed as
// separate arrays under the publication's names and argument orders.

namespace math {

namespace {

void sub(float* out, const float* a, const float* b) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}

void crossProduct(float* out, const float* a, const float* b) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float dotProduct(const float* a, const float* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The normal (a - base) x (b - base) of the plane through base, a and b.
void planeNormal(float* n, const float* a, const float* b, const float* base) {
  float u[3];
  float v[3];
  sub(u, a, base);
  sub(v, b, base);
  crossProduct(n, u, v);
}

// The distance of x from the plane with normal n through origin, times the normal's length.
float planeDistance(const float* n, const float* origin, const float* x) {
  float d[3];
  sub(d, x, origin);
  return dotProduct(d, n);
}

float orient2d(const float* a, const float* b, const float* c) {
  return (a[0] - c[0]) * (b[1] - c[1]) - (a[1] - c[1]) * (b[0] - c[0]);
}

int tri_tri_overlap_test_2d(const float p1[2], const float q1[2], const float r1[2],
                            const float p2[2], const float q2[2], const float r2[2]);

// With p1 alone against the vertex region of p2 (both triangles counter-clockwise).
int intersectionTestVertex(const float* P1, const float* Q1, const float* R1, const float* P2,
                           const float* Q2, const float* R2) {
  if (orient2d(R2, P2, Q1) >= 0.f) {
    if (orient2d(R2, Q2, Q1) <= 0.f) {
      if (orient2d(P1, P2, Q1) > 0.f) {
        return orient2d(P1, Q2, Q1) <= 0.f ? 1 : 0;
      }
      if (orient2d(P1, P2, R1) >= 0.f) {
        return orient2d(Q1, R1, P2) >= 0.f ? 1 : 0;
      }
      return 0;
    }
    if (orient2d(P1, Q2, Q1) <= 0.f) {
      if (orient2d(R2, Q2, R1) <= 0.f) {
        return orient2d(Q1, R1, Q2) >= 0.f ? 1 : 0;
      }
      return 0;
    }
    return 0;
  }
  if (orient2d(R2, P2, R1) >= 0.f) {
    if (orient2d(Q1, R1, R2) >= 0.f) {
      return orient2d(P1, P2, R1) >= 0.f ? 1 : 0;
    }
    if (orient2d(Q1, R1, Q2) >= 0.f) {
      return orient2d(R2, R1, Q2) >= 0.f ? 1 : 0;
    }
    return 0;
  }
  return 0;
}

// With p1 in the edge region of the edge r2-p2.
int intersectionTestEdge(const float* P1, const float* Q1, const float* R1, const float* P2,
                         const float* /*Q2*/, const float* R2) {
  if (orient2d(R2, P2, Q1) >= 0.f) {
    if (orient2d(P1, P2, Q1) >= 0.f) {
      return orient2d(P1, Q1, R2) >= 0.f ? 1 : 0;
    }
    if (orient2d(Q1, R1, P2) >= 0.f) {
      return orient2d(R1, P1, P2) >= 0.f ? 1 : 0;
    }
    return 0;
  }
  if (orient2d(R2, P2, R1) >= 0.f) {
    if (orient2d(P1, P2, R1) >= 0.f) {
      if (orient2d(P1, R1, R2) >= 0.f) {
        return 1;
      }
      return orient2d(Q1, R1, R2) >= 0.f ? 1 : 0;
    }
    return 0;
  }
  return 0;
}

// The interval check on the line where the two planes meet, for triangles
// in canonical form.
int checkMinMax(const float* p1, const float* q1, const float* r1, const float* p2, const float* q2,
                const float* r2) {
  float n[3];
  planeNormal(n, p2, p1, q1);
  if (planeDistance(n, q1, q2) > 0.f) {
    return 0;
  }
  planeNormal(n, p2, r1, p1);
  return planeDistance(n, p1, r2) > 0.f ? 0 : 1;
}

int coplanar_tri_tri3d(const float p1[3], const float q1[3], const float r1[3], const float p2[3],
                       const float q2[3], const float r2[3], const float normal_1[3]) {
  float P1[2], Q1[2], R1[2];
  float P2[2], Q2[2], R2[2];
  const float n_x = normal_1[0] < 0.f ? -normal_1[0] : normal_1[0];
  const float n_y = normal_1[1] < 0.f ? -normal_1[1] : normal_1[1];
  const float n_z = normal_1[2] < 0.f ? -normal_1[2] : normal_1[2];
  // Project onto the coordinate plane that keeps the first triangle largest;
  // exchanging p and q keeps the two projections' orientations consistent.
  int u;
  int v;
  bool exchange;
  if (n_x > n_z && n_x >= n_y) {
    u = 2;
    v = 1;
    exchange = true;
  } else if (n_y > n_z && n_y >= n_x) {
    u = 0;
    v = 2;
    exchange = true;
  } else {
    u = 0;
    v = 1;
    exchange = false;
  }
  const float* a1 = exchange ? q1 : p1;
  const float* b1 = exchange ? p1 : q1;
  const float* a2 = exchange ? q2 : p2;
  const float* b2 = exchange ? p2 : q2;
  P1[0] = a1[u];
  P1[1] = a1[v];
  Q1[0] = b1[u];
  Q1[1] = b1[v];
  R1[0] = r1[u];
  R1[1] = r1[v];
  P2[0] = a2[u];
  P2[1] = a2[v];
  Q2[0] = b2[u];
  Q2[1] = b2[v];
  R2[0] = r2[u];
  R2[1] = r2[v];
  return tri_tri_overlap_test_2d(P1, Q1, R1, P2, Q2, R2);
}

// How to arrange a triangle, from the signed distances dp, dq, dr of its vertices p, q,
// r to the other triangle's plane, so that its first vertex lies alone on its side:
// rotation 0 keeps p q r, 1 gives q r p and 2 gives r p q. exchange tells that the
// other triangle's last two vertices are to be swapped, which the lone vertex lying on
// the negative side asks for. False when all three vertices lie on the plane.
bool arrangeAgainstPlane(float dp, float dq, float dr, int* rotation, bool* exchange) {
  if (dp > 0.f) {
    *rotation = dq > 0.f ? 2 : (dr > 0.f ? 1 : 0);
    *exchange = *rotation != 0;
  } else if (dp < 0.f) {
    *rotation = dq < 0.f ? 2 : (dr < 0.f ? 1 : 0);
    *exchange = *rotation == 0;
  } else if (dq < 0.f) {
    *rotation = dr >= 0.f ? 1 : 0;
    *exchange = *rotation == 1;
  } else if (dq > 0.f) {
    *rotation = dr > 0.f ? 0 : 1;
    *exchange = *rotation == 0;
  } else if (dr > 0.f || dr < 0.f) {
    *rotation = 2;
    *exchange = dr < 0.f;
  } else {
    return false;
  }
  return true;
}

// The second triangle arranged against the first triangle's plane, then the interval
// check; the first triangle is already arranged against the second's plane.
int triTri3d(const float* p1, const float* q1, const float* r1, const float* p2, const float* q2,
             const float* r2, float dp2, float dq2, float dr2, const float* n1) {
  int rotation;
  bool exchange;
  if (!arrangeAgainstPlane(dp2, dq2, dr2, &rotation, &exchange)) {
    return coplanar_tri_tri3d(p1, q1, r1, p2, q2, r2, n1);
  }
  const float* second[3] = {p2, q2, r2};
  return checkMinMax(p1, exchange ? r1 : q1, exchange ? q1 : r1, second[rotation],
                     second[(rotation + 1) % 3], second[(rotation + 2) % 3]);
}

int tri_tri_overlap_test_3d(const float p1[3], const float q1[3], const float r1[3],
                            const float p2[3], const float q2[3], const float r2[3]) {
  // Signed distances of the first triangle's vertices from the second's plane.
  float n2[3];
  planeNormal(n2, p2, q2, r2);
  const float dp1 = planeDistance(n2, r2, p1);
  const float dq1 = planeDistance(n2, r2, q1);
  const float dr1 = planeDistance(n2, r2, r1);
  if (dp1 * dq1 > 0.f && dp1 * dr1 > 0.f) {
    return 0;
  }

  // And of the second triangle's vertices from the first's plane.
  float n1[3];
  planeNormal(n1, q1, r1, p1);
  const float dp2 = planeDistance(n1, r1, p2);
  const float dq2 = planeDistance(n1, r1, q2);
  const float dr2 = planeDistance(n1, r1, r2);
  if (dp2 * dq2 > 0.f && dp2 * dr2 > 0.f) {
    return 0;
  }

  int rotation;
  bool exchange;
  if (!arrangeAgainstPlane(dp1, dq1, dr1, &rotation, &exchange)) {
    return coplanar_tri_tri3d(p1, q1, r1, p2, q2, r2, n1);
  }
  const float* first[3] = {p1, q1, r1};
  return triTri3d(first[rotation], first[(rotation + 1) % 3], first[(rotation + 2) % 3], p2,
                  exchange ? r2 : q2, exchange ? q2 : r2, dp2, exchange ? dr2 : dq2,
                  exchange ? dq2 : dr2, n1);
}

// Both triangles counter-clockwise; locates p1 against the edges of the second.
int ccw_tri_tri_intersection_2d(const float p1[2], const float q1[2], const float r1[2],
                                const float p2[2], const float q2[2], const float r2[2]) {
  if (orient2d(p2, q2, p1) >= 0.f) {
    if (orient2d(q2, r2, p1) >= 0.f) {
      if (orient2d(r2, p2, p1) >= 0.f) {
        return 1;
      }
      return intersectionTestEdge(p1, q1, r1, p2, q2, r2);
    }
    if (orient2d(r2, p2, p1) >= 0.f) {
      return intersectionTestEdge(p1, q1, r1, r2, p2, q2);
    }
    return intersectionTestVertex(p1, q1, r1, p2, q2, r2);
  }
  if (orient2d(q2, r2, p1) >= 0.f) {
    if (orient2d(r2, p2, p1) >= 0.f) {
      return intersectionTestEdge(p1, q1, r1, q2, r2, p2);
    }
    return intersectionTestVertex(p1, q1, r1, q2, r2, p2);
  }
  return intersectionTestVertex(p1, q1, r1, r2, p2, q2);
}

int tri_tri_overlap_test_2d(const float p1[2], const float q1[2], const float r1[2],
                            const float p2[2], const float q2[2], const float r2[2]) {
  if (orient2d(p1, q1, r1) < 0.f) {
    if (orient2d(p2, q2, r2) < 0.f) {
      return ccw_tri_tri_intersection_2d(p1, r1, q1, p2, r2, q2);
    }
    return ccw_tri_tri_intersection_2d(p1, r1, q1, p2, q2, r2);
  }
  if (orient2d(p2, q2, r2) < 0.f) {
    return ccw_tri_tri_intersection_2d(p1, q1, r1, p2, r2, q2);
  }
  return ccw_tri_tri_intersection_2d(p1, q1, r1, p2, q2, r2);
}

}  // namespace

bool IntersectionUtil::testTriangleTriangleOverlap(const float2* a, const float2* b) {
  const float p1[2] = {a[0].x, a[0].y};
  const float q1[2] = {a[1].x, a[1].y};
  const float r1[2] = {a[2].x, a[2].y};
  const float p2[2] = {b[0].x, b[0].y};
  const float q2[2] = {b[1].x, b[1].y};
  const float r2[2] = {b[2].x, b[2].y};
  return tri_tri_overlap_test_2d(p1, q1, r1, p2, q2, r2) != 0;
}

bool IntersectionUtil::testTriangleTriangleOverlap(const float3* a, const float3* b) {
  const float p1[3] = {a[0].x, a[0].y, a[0].z};
  const float q1[3] = {a[1].x, a[1].y, a[1].z};
  const float r1[3] = {a[2].x, a[2].y, a[2].z};
  const float p2[3] = {b[0].x, b[0].y, b[0].z};
  const float q2[3] = {b[1].x, b[1].y, b[1].z};
  const float r2[3] = {b[2].x, b[2].y, b[2].z};
  return tri_tri_overlap_test_3d(p1, q1, r1, p2, q2, r2) != 0;
}

}  // namespace math
