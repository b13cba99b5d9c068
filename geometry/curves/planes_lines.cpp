/*
 * Intersects lines and planes, compares planes, solves small linear systems and builds plane and
 * arc records from three points. Many of the routines set up perpendicular unit axes by repeated
 * cross products and take a refused cross product as the sign of degenerate input. The three-plane
 * intersection only arranges its equations and leaves the solving to the elimination routine,
 * which relies on that row order because it never exchanges rows itself.
 */
#include "geometry/curves/planes_lines.h"

#include <cmath>

#include "framework/run_log.h"
#include "gco/vector_algebra.h"
#include "gco/vector_algebra_inline.h"

int intersect_lines_3d(const double* p1, const double* d1, const double* p2, const double* d2,
                       double* t1, double* t2, double* point) {
  double e[3];
  vec_sub_inline(p2, p1, e);
  double nrm[3], x[3], y[3];
  double s1, s2;
  // nrm is perpendicular to both lines, x lies across the first line and y along it. Dotting with
  // x and y drops the part of e along nrm, the gap between skew lines.
  if (vec_unit_cross_inline(d1, d2, nrm, 1e-6) == 0 &&
      vec_unit_cross_inline(nrm, d1, x, 1e-6) == 0 &&
      vec_unit_cross_inline(x, nrm, y, 1e-6) == 0) {
    // Both lines projected into the plane of x and y: skew lines give closest approach.
    const double b0 = vec_dot_inline(e, y), b1 = vec_dot_inline(e, x);
    const double a00 = vec_dot_inline(d1, y), a10 = vec_dot_inline(d1, x);
    const double a01 = vec_dot_inline(d2, y), a11 = vec_dot_inline(d2, x);
    // Cramer's rule for s1 d1 - s2 d2 = e. With p1 = 0, d1 = (2, 0, 0), p2 = (4, 3, 0) and d2 =
    // (0, 1, 0), det is 2, s1 is 2 and s2 is -3, which both give the point (4, 0, 0).
    const double det = a11 * a00 - a10 * a01;
    if (std::fabs(det) < 1e-8) return 0;
    s2 = (a10 * b0 - a00 * b1) / det;
    s1 = (a11 * b0 - a01 * b1) / det;
  } else {
    // Taken when one of the unit cross products is refused. The system is solved in two
    // coordinates i and j, dropping the one where the cross product is largest, so that the
    // divisor cd is as large as possible. The order of i and j matches the sign of that component.
    double c[3];
    vec_cross(d1, d2, c);
    const double ax = std::fabs(c[0]), ay = std::fabs(c[1]), az = std::fabs(c[2]);
    int i, j;
    double cd;
    if (az > ax && az > ay) {
      i = 0, j = 1, cd = c[2];
    } else if (az > ax) {
      i = 2, j = 0, cd = c[1];
    } else if (ax > ay) {
      i = 1, j = 2, cd = c[0];
    } else {
      i = 2, j = 0, cd = c[1];
    }
    const double l1 = vec_norm(d1), l2 = vec_norm(d2);
    // Dividing by both lengths makes this a test of the angle, not of how long the directions are.
    if (l1 < 1e-6 || l2 < 1e-6 || std::fabs(cd) / (l1 * l2) < 1e-8) return 0;
    s2 = (d1[j] * e[i] - d1[i] * e[j]) / cd;
    s1 = (d2[j] * e[i] - d2[i] * e[j]) / cd;
  }
  for (int k = 0; k < 3; ++k) point[k] = p1[k] + s1 * d1[k];
  *t1 = s1;
  *t2 = s2;
  return 1;
}

int intersect_line_plane(const double* p, const double* d, const double* q, const double* n,
                         double* out) {
  // The limit applies to squared lengths, so a vector shorter than 1e-4 is refused.
  if (vec_dot(d, d) < 1e-8 || vec_dot(n, n) < 1e-8) return -1;
  double du[3] = {d[0], d[1], d[2]}, nu[3] = {n[0], n[1], n[2]};
  const double ld = vec_norm(du), ln = vec_norm(nu);
  for (int k = 0; k < 3; ++k) {
    du[k] /= ld;
    nu[k] /= ln;
  }
  const double dn = vec_dot(du, nu);
  if (std::fabs(dn) < 1e-8) return -1;
  double pq[3];
  vec_sub(p, q, pq);
  // pq points from the plane to p, hence the minus sign below. From p = (0, 0, 5) along (0, 0, -2)
  // to the plane z = 0, dn is -1 and s is -5, so z becomes 5 - (-5)(-1) = 0.
  const double s = vec_dot(pq, nu) / dn;
  for (int k = 0; k < 3; ++k) out[k] = p[k] - s * du[k];
  return 0;
}

int plane_from_3_points(const double* p0, const double* p1, const double* p2,
                        gco::plane** plane) {
  double u[3], v[3], nrm[3], uu[3];
  vec_sub(p1, p0, u);
  if (vec_normalize(u) != 0) return -1;
  vec_sub(p2, p0, v);
  if (vec_unit_cross(u, v, nrm, 1e-8) != 0) return -1;
  // The order v x nrm makes uvec x vvec point along nrm again; swapping it would turn the plane
  // over.
  if (vec_unit_cross(v, nrm, uu, 1e-8) != 0) return -1;
  // Chosen so that nrm . p + d is zero for points of the plane.
  const double d = -vec_dot(nrm, p0);
  gco::plane* pl = create_plane(2500, nrm[0], nrm[1], nrm[2], d, p0, uu, v);
  if (!pl) return -1;
  *plane = pl;
  return 0;
}

int planes_coincide(const gco::plane* A, const gco::plane* B, double tol) {
  bool same = true;
  for (int k = 0; k < 3 && same; ++k) {
    same = std::fabs(A->org[k] - B->org[k]) <= tol && std::fabs(A->uvec[k] - B->uvec[k]) <= tol &&
           std::fabs(A->vvec[k] - B->vvec[k]) <= tol;
  }
  // Equal records return here before their axes are examined, so even degenerate ones count as the
  // same.
  if (same) return 1;
  double nA[3], nB[3];
  if (vec_unit_cross(A->uvec, A->vvec, nA, tol) != 0) return 0;
  if (vec_unit_cross(B->uvec, B->vvec, nB, tol) != 0) return 0;
  // The inner absolute value accepts opposite normals. A cosine within 1e-5 of 1 allows an angle
  // of about 0.0045 radians.
  if (std::fabs(1.0 - std::fabs(vec_dot(nA, nB))) > 1e-5) return 0;
  double e[3];
  vec_sub(A->org, B->org, e);
  // Only the offset along the normal counts: with normal z, origins 5 apart in x still give 2.
  return std::fabs(vec_dot(e, nA)) > tol ? 3 : 2;
}

int intersect_3_planes(const double* P1, const double* N1, const double* P2, const double* N2,
                       const double* P3, const double* N3, double* out) {
  // With unit normals this refuses angles below about 0.01 radians. Three planes can pass it and
  // still have no single common point, as the sides of a prism do; the solver then meets a
  // vanishing pivot.
  if (std::fabs(std::fabs(vec_dot(N1, N2)) - 1.0) < 5e-5 ||
      std::fabs(std::fabs(vec_dot(N2, N3)) - 1.0) < 5e-5 ||
      std::fabs(std::fabs(vec_dot(N3, N1)) - 1.0) < 5e-5)
    return -1;
  const double* P[3] = {P1, P2, P3};
  const double* N[3] = {N1, N2, N3};
  // The solver does not exchange rows, so the rows are ordered for large pivots.
  int a = 0;
  for (int k = 1; k < 3; ++k)
    if (std::fabs(N[k][0]) > std::fabs(N[a][0])) a = k;
  // b starts at the lowest index that is not a, and the loop skips a, so a, b and c stay distinct.
  // They add up to 3, which yields c.
  int b = a == 0 ? 1 : 0;
  for (int k = b + 1; k < 3; ++k)
    if (k != a && std::fabs(N[k][1]) > std::fabs(N[b][1])) b = k;
  int c = 3 - a - b;
  // A first pivot below the solver's threshold fails there anyway; refuse before dividing.
  if (std::fabs(N[a][0]) < 1e-7) return -1;
  // This is the second pivot as it will stand after the first elimination. With rows starting
  // (0.8, 0.6) and (0.4, 0.3) it is 0.3 - 0.4 * 0.6 / 0.8 = 0, so the third row goes second
  // instead.
  if (std::fabs(N[b][1] - N[b][0] * N[a][1] / N[a][0]) < 1e-6) {
    const int t = b;
    b = c;
    c = t;
  }
  const int order[3] = {a, b, c};
  double A[12];
  for (int r = 0; r < 3; ++r) {
    const int k = order[r];
    A[4 * r] = N[k][0];
    A[4 * r + 1] = N[k][1];
    A[4 * r + 2] = N[k][2];
    A[4 * r + 3] = vec_dot(N[k], P[k]);
  }
  return util_gauss_solve(A, 3, out);
}

int util_gauss_solve(double* A, int n, double* x) {
  if (!A || !x || n < 1) return -1;
  const int w = n + 1;
  auto at = [A, w](int r, int c) -> double& { return A[r * w + c]; };
  if (std::fabs(at(0, 0)) < 1e-7) return -1;
  {
    const double p = at(0, 0);
    for (int c = 0; c <= n; ++c) at(0, c) /= p;
  }
  for (int i = 1; i < n; ++i) {
    // Row i - 1 already has a pivot of 1, so the entry below it is itself the factor to subtract.
    for (int j = i; j < n; ++j) {
      const double c = at(j, i - 1);
      at(j, i - 1) = 0.0;
      for (int k = i; k <= n; ++k) at(j, k) -= c * at(i - 1, k);
    }
    double p = at(i, i);
    if (std::fabs(p) < 1e-7) {
      // A small pivot is rescued by scaling all remaining equations, right-hand sides included,
      // which leaves the solution unchanged: 5e-8 becomes 5e-4. In the last row the neighbour
      // tested here is the right-hand side.
      if (std::fabs(p) < 1e-11 || std::fabs(at(i, i + 1)) > 1.0) return -1;
      for (int j = i; j < n; ++j)
        for (int k = i; k <= n; ++k) at(j, k) *= 10000.0;
      p = at(i, i);
    }
    at(i, i) = 1.0;
    for (int k = i + 1; k <= n; ++k) at(i, k) /= p;
  }
  // Back substitution from the last unknown; the diagonal is 1, so nothing is divided. x is first
  // written here, after the last check that can fail.
  for (int k = n - 1; k >= 0; --k) {
    double v = at(k, n);
    for (int m = k + 1; m < n; ++m) v -= at(k, m) * x[m];
    x[k] = v;
  }
  return 0;
}

int get_line_direction(const gco::string* s, double* ends, double* dir) {
  if (!s || s->nsections != 1 || !s->sections || s->sections[0].npoints != 2 ||
      !s->sections[0].points)
    return -1;
  const double* pts = s->sections[0].points;
  for (int k = 0; k < 6; ++k) ends[k] = pts[k];
  // Normalised in a local, so that a failure leaves dir alone.
  double d[3];
  vec_sub(pts + 3, pts, d);
  if (vec_normalize(d) != 0) {
    progress_error("ERROR: string length too small (< 0. 0000000001) - not processed\n");
    return -1;
  }
  for (int k = 0; k < 3; ++k) dir[k] = d[k];
  return 0;
}

int create_arc_3points(const double* points, gco::conic** conic) {
  const double* P0 = points;
  const double* P1 = points + 3;
  const double* P2 = points + 6;
  double u[3], w1[3], w2[3], nrm[3], v[3];
  vec_sub(P1, P0, w1);
  vec_sub(P2, P0, w2);
  u[0] = w1[0], u[1] = w1[1], u[2] = w1[2];
  if (vec_normalize(u) != 0) return -1;
  if (vec_unit_cross(u, w2, nrm, 1e-7) != 0) return -1;
  if (vec_unit_cross(nrm, u, v, 1e-7) != 0) return -1;
  // In axes with P0 at zero and u towards P1, the points are (0, 0), (x1, 0) and (x2, y2). y2 is
  // the distance of P2 from the line P0 P1 and divides below.
  const double x1 = vec_dot(w1, u), x2 = vec_dot(w2, u), y2 = vec_dot(w2, v);
  if (std::fabs(y2) < 1e-7) return -1;
  const double cx = x1 / 2.0;
  // Follows from equal distances of P0 and P2 to the centre. For x1 = 2, x2 = 3 and y2 = 1 the
  // centre is (1, 2), at squared distance 5 from all three points.
  const double cy = y2 / 2.0 + (x2 - x1) * x2 / (2.0 * y2);
  double C[3];
  for (int k = 0; k < 3; ++k) C[k] = P0[k] + cx * u[k] + cy * v[k];
  double r;
  vec_distance(P0, C, &r);
  // The axes are turned so that u points from the centre to P0, which makes P0 angle 0.
  vec_sub(P0, C, u);
  if (vec_normalize(u) != 0) return -1;
  if (vec_unit_cross(nrm, u, v, 1e-7) != 0) return -1;
  double c2[3];
  vec_sub(P2, C, c2);
  double sweep = std::atan2(vec_dot(c2, v), vec_dot(c2, u));
  // atan2 gives negative angles for more than half a turn, so -pi/2 becomes 3 pi/2. P1 needs no
  // check: nrm was built from P0, P1, P2 in that order, so the counter-clockwise way meets P1
  // before P2.
  if (sweep < 0.0) sweep += 8.0 * std::atan(1.0);
  double local[3], frame[9];
  if (build_axis_system(C, u, v, local, frame) != 0) return -1;
  gco::conic* arc = create_conic(200, local, r, 0.0, sweep, frame);
  if (!arc) return -1;
  *conic = arc;
  return 0;
}

int get_perpendicular_vector(const double dir[3], double result[3]) {
  const double ax = std::fabs(dir[0]), ay = std::fabs(dir[1]), az = std::fabs(dir[2]);
  // Zero the component that is smallest in size so the result stays well away from zero.
  int zeroed = 2;
  if (ay > ax)
    zeroed = az > ax ? 0 : 2;
  else
    zeroed = az > ay ? 1 : 2;
  // Swapping the other two components and negating one makes the dot product cancel: (1, 2, 3)
  // gives (0, -3, 2), and -6 + 6 = 0.
  if (zeroed == 0) {
    result[0] = 0.0, result[1] = -dir[2], result[2] = dir[1];
  } else if (zeroed == 1) {
    result[0] = -dir[2], result[1] = 0.0, result[2] = dir[0];
  } else {
    result[0] = -dir[1], result[1] = dir[0], result[2] = 0.0;
  }
  const double len = std::sqrt(result[0] * result[0] + result[1] * result[1] +
                               result[2] * result[2]);
  if (len < 1e-10) return -1;
  for (int i = 0; i < 3; ++i) result[i] /= len;
  return 0;
}
