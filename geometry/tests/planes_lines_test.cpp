// Lines, planes and the small solver: closed forms and the tolerance boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "geometry/curves/planes_lines.h"
#include "gco/vector_algebra.h"
#include "support/log_capture.h"
#include "testsupport/param_names.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Powers of two keep 1 + kTiny and 2 + kTiny exact in a double, so eliminating with a row of ones
// leaves exactly 2^-27 as the pivot. A decimal such as 1e-8 would bring rounding into the boundary
// cases. kTinier, about 9.1e-13, works the same way.
const double kTiny = std::ldexp(1.0, -27);
const double kTinier = std::ldexp(1.0, -40);

// One call of intersect_lines_3d. result is 1 for an intersection and 0 for none; with 0 the
// expected t1, t2 and point are not read. The parameters count in multiples of the directions as
// given, which need not be unit vectors.
struct LineCase {
  const char* name;
  double p1[3], d1[3], p2[3], d2[3];
  int result;
  double t1, t2;
  double point[3];
};

class LineLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineLine, Intersection) {
  const LineCase& c = GetParam();
  // The 99s are markers: when no intersection is reported, the outputs must keep them.
  double t1 = 99, t2 = 99, pt[3] = {99, 99, 99};
  ASSERT_EQ(intersect_lines_3d(c.p1, c.d1, c.p2, c.d2, &t1, &t2, pt), c.result) << c.name;
  if (c.result == 0) {
    EXPECT_EQ(t1, 99);
    EXPECT_EQ(pt[0], 99);
    return;
  }
  EXPECT_NEAR(t1, c.t1, 1e-9) << c.name;
  EXPECT_NEAR(t2, c.t2, 1e-9) << c.name;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(pt[k], c.point[k], 1e-9) << c.name;
}

// For skew lines the point is the one on the first line: at t1 = 2 it is (2, 0, 0), while the
// second line passes at (2, 0, 5) for t2 = -1. In the scaled case (1, 1, 1) + 1/3 * (0, 0, 3) and
// (0, 0, 2) + 0.5 * (2, 2, 0) both give (1, 1, 2), so the parameters are not rescaled to lengths.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineLine,
    ::testing::Values(
        LineCase{"crossing", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {0, 1, 0}, 1, 2, -1, {2, 0, 0}},
        LineCase{"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, 0, 0, 0, {0, 0, 0}},
        LineCase{"skew: closest approach", {0, 0, 0}, {1, 0, 0}, {2, 1, 5}, {0, 1, 0}, 1, 2, -1,
                 {2, 0, 0}},
        // Sine 1e-7: below the main path's 1e-6, above the fallback's 1e-8.
        LineCase{"nearly parallel: fallback", {0, 0, 0}, {1, 0, 0}, {0, 1e-7, 0}, {1, 1e-7, 0}, 1,
                 -1, -1, {-1, 0, 0}},
        LineCase{"sine below 1e-8", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1e-9, 0}, 0, 0, 0,
                 {0, 0, 0}},
        LineCase{"zero direction", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0, 0, 0, {0, 0, 0}},
        LineCase{"scaled directions", {1, 1, 1}, {0, 0, 3}, {0, 0, 2}, {2, 2, 0}, 1, 1.0 / 3.0, 0.5,
                 {1, 1, 2}}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, while the case
      // names hold spaces and colons.
      return testsupport::name_part(info.param.name);
    });

// Random crossing lines: the point lies on both lines.
TEST(Lines, RandomCrossingsLieOnBothLines) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(-5, 5);
  for (int i = 0; i < 200; ++i) {
    const double x[3] = {u(rng), u(rng), u(rng)};
    double d1[3] = {u(rng), u(rng), u(rng)}, d2[3] = {u(rng), u(rng), u(rng)};
    const double a = u(rng), b = u(rng);
    double p1[3], p2[3];
    for (int k = 0; k < 3; ++k) {
      // Stepping back from the common point x by a and b times the directions makes a and b the
      // expected parameters, with no need to solve for them in the test.
      p1[k] = x[k] - a * d1[k];
      p2[k] = x[k] - b * d2[k];
    }
    double t1, t2, pt[3];
    ASSERT_EQ(intersect_lines_3d(p1, d1, p2, d2, &t1, &t2, pt), 1);
    EXPECT_NEAR(t1, a, 1e-8);
    EXPECT_NEAR(t2, b, 1e-8);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pt[k], x[k], 1e-8);
  }
}

TEST(Lines, LineAndPlane) {
  const double q[3] = {0, 0, 2}, n[3] = {0, 0, 5};
  double out[3] = {9, 9, 9};
  // The line reaches z = 2 at parameter 2, hence (3, 1, 2). The normal has length 5, so the result
  // must not depend on a unit normal.
  const double p[3] = {1, 1, 0}, d[3] = {1, 0, 1};
  ASSERT_EQ(intersect_line_plane(p, d, q, n, out), 0);
  EXPECT_NEAR(out[0], 3, 1e-12);
  EXPECT_NEAR(out[1], 1, 1e-12);
  EXPECT_NEAR(out[2], 2, 1e-12);
  const double along[3] = {1, 1, 0};
  EXPECT_EQ(intersect_line_plane(p, along, q, n, out), -1);
  const double tiny[3] = {1e-5, 0, 0};  // |d|^2 = 1e-10 < 1e-8
  EXPECT_EQ(intersect_line_plane(p, tiny, q, n, out), -1);
  // A normal this short is refused too, even with a usable direction.
  const double zero_n[3] = {0, 0, 1e-5};
  EXPECT_EQ(intersect_line_plane(p, d, q, zero_n, out), -1);
}

TEST(Planes, ThroughThreePoints) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  gco::plane* pl = nullptr;
  ASSERT_EQ(plane_from_3_points(a, b, c, &pl), 0);
  ASSERT_NE(pl, nullptr);
  EXPECT_NEAR(pl->a, 0, 1e-15);
  EXPECT_NEAR(pl->b, 0, 1e-15);
  EXPECT_NEAR(pl->c, 1, 1e-15);
  EXPECT_NEAR(pl->d, 0, 1e-15);
  // The u axis runs from the first point to the second, v lies in the plane on the side of the
  // third, and the origin is the first point itself, compared exactly.
  const double ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(pl->uvec[k], ux[k], 1e-15);
    EXPECT_NEAR(pl->vvec[k], vy[k], 1e-15);
    EXPECT_EQ(pl->org[k], a[k]);
  }
  free_plane(&pl);
  // A tilted plane: all three points satisfy the equation, the axes are in the plane.
  const double p0[3] = {1, 2, 3}, p1[3] = {4, -1, 2}, p2[3] = {0, 5, -2};
  ASSERT_EQ(plane_from_3_points(p0, p1, p2, &pl), 0);
  for (const double* p : {p0, p1, p2})
    EXPECT_NEAR(pl->a * p[0] + pl->b * p[1] + pl->c * p[2] + pl->d, 0, 1e-12);
  const double nrm[3] = {pl->a, pl->b, pl->c};
  EXPECT_NEAR(vec_dot(nrm, pl->uvec), 0, 1e-12);
  EXPECT_NEAR(vec_dot(nrm, pl->vvec), 0, 1e-12);
  // The edges from p0 are (3, -3, -1) and (-1, 3, -5), whose dot product is -7, so v cannot simply
  // be the second edge: it has to be made perpendicular to u.
  EXPECT_NEAR(vec_dot(pl->uvec, pl->vvec), 0, 1e-12);
  free_plane(&pl);
  // Three points on a line, or a repeated point, fix no plane; the output pointer then stays null
  // and there is nothing to free.
  const double col[3] = {2, 0, 0};
  pl = nullptr;
  EXPECT_EQ(plane_from_3_points(a, b, col, &pl), -1);
  EXPECT_EQ(pl, nullptr);
  EXPECT_EQ(plane_from_3_points(a, a, c, &pl), -1);
  EXPECT_EQ(pl, nullptr);
}

// The results tell four situations apart: 1 for the same plane with the same frame, 2 for the same
// plane with another origin or other axes, 3 for parallel planes further apart than the tolerance,
// 0 for planes that are not parallel. The tolerance decides between them: planes 1 apart give 3 at
// 0.01 but 1 at 1.5.
TEST(Planes, Coincidence) {
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  gco::plane* A = create_plane(2500, 0, 0, 1, 0, o, x, y);
  gco::plane* copy = create_plane(2500, 0, 0, 1, 0, o, x, y);
  gco::plane* swapped = create_plane(2500, 0, 0, -1, 0, o, y, x);
  const double up[3] = {0, 0, 1};
  gco::plane* moved = create_plane(2500, 0, 0, 1, -1, up, x, y);
  const double z[3] = {0, 0, 1};
  gco::plane* perpendicular = create_plane(2500, 0, 1, 0, 0, o, x, z);
  const double shifted[3] = {5, -3, 0};
  gco::plane* other_org = create_plane(2500, 0, 0, 1, 0, shifted, x, y);
  EXPECT_EQ(planes_coincide(A, copy, 0.01), 1);
  EXPECT_EQ(planes_coincide(A, swapped, 0.01), 2);
  EXPECT_EQ(planes_coincide(A, moved, 0.01), 3);
  EXPECT_EQ(planes_coincide(A, moved, 1.5), 1);  // everything within 1.5
  EXPECT_EQ(planes_coincide(A, perpendicular, 0.01), 0);
  EXPECT_EQ(planes_coincide(A, other_org, 0.01), 2);
  for (gco::plane* p : {A, copy, swapped, moved, perpendicular, other_org}) free_plane(&p);
}

TEST(Planes, ThreePlanes) {
  const double P1[3] = {1, 0, 0}, N1[3] = {1, 0, 0};
  const double P2[3] = {0, 2, 0}, N2[3] = {0, 1, 0};
  const double P3[3] = {0, 0, 3}, N3[3] = {0, 0, 1};
  double out[3];
  // Every order of the same three planes (the row order rule picks the pivots).
  const double* Ps[3] = {P1, P2, P3};
  const double* Ns[3] = {N1, N2, N3};
  // All six orders are needed because each axis-aligned normal has a single nonzero component, so
  // most orders put a zero on the diagonal.
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& pm : perms) {
    ASSERT_EQ(intersect_3_planes(Ps[pm[0]], Ns[pm[0]], Ps[pm[1]], Ns[pm[1]], Ps[pm[2]], Ns[pm[2]],
                                 out),
              0);
    EXPECT_NEAR(out[0], 1, 1e-12);
    EXPECT_NEAR(out[1], 2, 1e-12);
    EXPECT_NEAR(out[2], 3, 1e-12);
  }
  // Oblique planes through a known point.
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> u(-1, 1);
  const double X[3] = {0.5, -2, 7};
  for (int i = 0; i < 100; ++i) {
    double n[3][3], p[3][3];
    for (auto& v : n) {
      for (double& c : v) c = u(rng);
      vec_normalize(v);
    }
    // All three planes pass through X, so X is the solution whatever the normals are.
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) p[k][c] = X[c];
    double det;
    const double m[9] = {n[0][0], n[0][1], n[0][2], n[1][0], n[1][1], n[1][2],
                         n[2][0], n[2][1], n[2][2]};
    matrix_determinant3(m, &det);
    // For unit normals the determinant is at most 1 in size and nears 0 as they become coplanar.
    // Below 0.1 rounding is magnified too much for the 1e-8 check, so such draws are skipped.
    if (std::fabs(det) < 0.1) continue;
    if (intersect_3_planes(p[0], n[0], p[1], n[1], p[2], n[2], out) != 0) continue;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], X[c], 1e-8);
  }
  // Two normals within 5e-5 of parallel.
  double N2b[3] = {std::sqrt(1 - 4e-5), 0, std::sqrt(4e-5)};
  // The dot product of N1 and N2b is sqrt(1 - 4e-5), about 0.99998 and so 2e-5 short of 1,
  // although the planes still meet at about 0.36 degrees.
  EXPECT_EQ(intersect_3_planes(P1, N1, P2, N2b, P3, N3, out), -1);
  // No normal with an x component: the system is singular.
  const double Ny[3] = {0, 0.6, 0.8};
  EXPECT_EQ(intersect_3_planes(P2, N2, P3, N3, P1, Ny, out), -1);
}

// A holds n rows of n + 1 values, each row ending with its right-hand side: {2, 1, 5, 1, 3, 10}
// means 2x + y = 5 and x + 3y = 10, solved by (1, 3). x stays empty where result is -1, as it is
// then not read.
struct SolveCase {
  const char* name;
  int n;
  std::vector<double> A;
  int result;
  std::vector<double> x;
};
class GaussSolve : public ::testing::TestWithParam<SolveCase> {};
TEST_P(GaussSolve, Solves) {
  // A copy, because the parameter is const and the solver is handed a writable pointer to the
  // matrix.
  SolveCase c = GetParam();
  std::vector<double> x(c.n, 77.0);
  EXPECT_EQ(util_gauss_solve(c.A.data(), c.n, x.data()), c.result) << c.name;
  // On failure each unknown must still hold its marker 77, so no partly solved vector gets out.
  for (int k = 0; k < c.n; ++k) {
    if (c.result == 0)
      EXPECT_NEAR(x[k], c.x[k], 1e-12) << c.name;
    else
      EXPECT_EQ(x[k], 77.0) << c.name;
  }
}
// In the small pivot cases the second row becomes (0, 2^-27) after elimination. With right-hand
// side 2 + kTiny the remainder is 2^-27 as well and y = 1; with 5 it is 3, the neighbour above 1
// that causes the refusal. In the singular case the second row is twice the first and vanishes
// entirely.
INSTANTIATE_TEST_SUITE_P(
    Solver, GaussSolve,
    ::testing::Values(
        SolveCase{"2x2", 2, {2, 1, 5, 1, 3, 10}, 0, {1, 3}},
        SolveCase{"1x1", 1, {4, 2}, 0, {0.5}},
        // Solvable only after exchanging rows, which the solver does not do.
        SolveCase{"zero first pivot", 2, {0, 1, 1, 1, 0, 1}, -1, {}},
        SolveCase{"singular", 2, {1, 2, 3, 2, 4, 6}, -1, {}},
        // Small pivot (2^-27, about 7.5e-9, after elimination) with a small neighbour: the
        // remaining rows are scaled by 10000 and the system solved.
        SolveCase{"small pivot rescaled", 2, {1, 1, 2, 1, 1 + kTiny, 2 + kTiny}, 0, {1, 1}},
        // Small pivot with a neighbour above 1: refused.
        SolveCase{"small pivot, large neighbour", 2, {1, 1, 2, 1, 1 + kTiny, 5}, -1, {}},
        // Pivot below 1e-11: refused.
        SolveCase{"pivot below 1e-11", 2, {1, 1, 2, 1, 1 + kTinier, 2 + kTinier}, -1, {}},
        SolveCase{"3x3", 3, {2, 1, 1, 5, 1, 3, 2, 9, 1, 0, 0, 1}, 0, {1, 2, 1}}),
    [](const ::testing::TestParamInfo<SolveCase>& info) {
      return testsupport::name_part(info.param.name);
    });

TEST(Solver, RandomWellConditionedSystems) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n = 1; n <= 8; ++n) {
    for (int rep = 0; rep < 20; ++rep) {
      // Diagonally dominant: no row exchange needed.
      std::vector<double> x(n), A(n * (n + 1));
      for (double& v : x) v = u(rng);
      for (int r = 0; r < n; ++r) {
        double rhs = 0;
        for (int c = 0; c < n; ++c) {
          // The diagonal n + 1 exceeds the sum of the n - 1 other entries, each at most 1 in size.
          // Elimination keeps this dominance, so no pivot comes near the solver's limits.
          const double a = r == c ? n + 1.0 : u(rng);
          A[r * (n + 1) + c] = a;
          rhs += a * x[c];
        }
        A[r * (n + 1) + n] = rhs;
      }
      std::vector<double> got(n);
      ASSERT_EQ(util_gauss_solve(A.data(), n, got.data()), 0);
      for (int k = 0; k < n; ++k) EXPECT_NEAR(got[k], x[k], 1e-12);
    }
  }
}

TEST(Lines, DirectionOfStraightStringsOnly) {
  testlog::captured_log log;
  const double two[6] = {1, 1, 1, 4, 5, 1};
  gco::string* s = create_string({gco::string_item{303, 2, two}});
  double ends[6], dir[3];
  // The step (3, 4, 0) has length 5, which gives (0.6, 0.8, 0).
  ASSERT_EQ(get_line_direction(s, ends, dir), 0);
  EXPECT_NEAR(dir[0], 0.6, 1e-15);
  EXPECT_NEAR(dir[1], 0.8, 1e-15);
  EXPECT_EQ(dir[2], 0.0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ends[k], two[k]);
  free_string(&s);

  // These points are collinear, but a string of three points is refused all the same: the point
  // count decides, not the shape.
  const double three[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
  s = create_string({gco::string_item{300, 3, three}});
  EXPECT_EQ(get_line_direction(s, ends, dir), -1);
  free_string(&s);
  // This has to come before the short string below, whose message would end up in the same
  // captured log.
  EXPECT_EQ(log.text().find("string length"), std::string::npos);

  // The ends are 1e-6 apart. That is above the 1e-10 quoted in the message, but its square, 1e-12,
  // is below it.
  const double same[6] = {1, 2, 3, 1, 2, 3 + 1e-6};
  s = create_string({gco::string_item{303, 2, same}});
  EXPECT_EQ(get_line_direction(s, ends, dir), -1);
  free_string(&s);
  EXPECT_NE(log.text().find("string length too small (< 0. 0000000001) - not processed"),
            std::string::npos);
}

// The arc through three points: closed form of its centre, radius and sweep.
TEST(Arcs, ThroughThreePoints) {
  // pts lists start, a point passed on the way, and end. The middle point picks the side: the
  // first two cases share their ends, and passing (0, -1, 0) instead of (0, 1, 0) flips the
  // normal, so the sweep is counter-clockwise about the normal and positive in both.
  struct arc_case {
    double pts[9];
    double centre[3];
    double radius;
    double sweep;
    double normal[3];
  } cases[] = {
      {{1, 0, 0, 0, 1, 0, -1, 0, 0}, {0, 0, 0}, 1, kPi, {0, 0, 1}},
      {{1, 0, 0, 0, -1, 0, -1, 0, 0}, {0, 0, 0}, 1, kPi, {0, 0, -1}},
      // Three quarters of a circle of radius 2 about (1, 1, 5).
      {{3, 1, 5, 1, 3, 5, 1, -1, 5}, {1, 1, 5}, 2, 1.5 * kPi, {0, 0, 1}},
  };
  for (const arc_case& c : cases) {
    gco::conic* arc = nullptr;
    ASSERT_EQ(create_arc_3points(c.pts, &arc), 0);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->type, 'a');
    EXPECT_NEAR(arc->hmajor, c.radius, 1e-12);
    EXPECT_EQ(arc->start_angle, 0.0);
    EXPECT_NEAR(arc->end_angle, c.sweep, 1e-12);
    double centre[3];
    // vertex is given in the arc's own axes, which are the columns of orient, so it must be
    // multiplied by orient to get the centre in world coordinates. Column 2 is the normal and
    // column 0 points at the start point.
    mat3_mult_vec(&arc->orient[0][0], arc->vertex, centre);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(centre[k], c.centre[k], 1e-12);
      EXPECT_NEAR(arc->orient[k][2], c.normal[k], 1e-12);
    }
    // P0 at angle 0 on the local x axis.
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(centre[k] + c.radius * arc->orient[k][0], c.pts[k], 1e-12);
    free_conic(&arc);
  }
  // Collinear points have no finite circle, and with two equal points the circle is not unique;
  // both give -1.
  const double collinear[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  gco::conic* none = nullptr;
  EXPECT_EQ(create_arc_3points(collinear, &none), -1);
  EXPECT_EQ(none, nullptr);
  const double coincident[9] = {1, 1, 1, 1, 1, 1, 2, 0, 0};
  EXPECT_EQ(create_arc_3points(coincident, &none), -1);
}

}  // namespace
