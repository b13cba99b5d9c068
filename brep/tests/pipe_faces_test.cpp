// Pipe, cylinder and cone pieces: start frames on their circles, pipe surfaces sampled
// against the cylinder and torus they sweep, disc and annulus faces with their signs and
// half circles, cone and cylinder sides against their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/shapes/pipe_faces.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

// Builds pipe, cylinder and cone pieces through their creation calls and checks them by evaluating
// points on the results, so most expected values are closed forms. The creation calls write their
// plane, surface, face and arcs into pointers held by the fixture, and return 0 on success or -1
// when the input is refused. Sampling goes through the curve, plane and surface evaluators, or
// through a uv curve and then its plane. Tests that loop over cases free the results at the end of
// each pass, because the next pass writes to the same pointers.
constexpr double kPi = 3.14159265358979323846;

// Results live in the fixture and not in the test bodies, so that a failing ASSERT, which returns
// from the test at once, still leaves them to TearDown.
class PipeFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
  }
  void TearDown() override {
    // The null tests matter for builders that made nothing. They also rely on the free calls
    // clearing the pointer they are given, since several tests free these members themselves.
    if (sr) free_srevolution(&sr);
    if (f) free_face(&f);
    if (pl) free_plane(&pl);
    for (gco::conic*& a : arcs)
      if (a) free_conic(&a);
  }
  gco::srevolution* sr = nullptr;
  gco::face* f = nullptr;
  gco::plane* pl = nullptr;
  gco::conic* arcs[2] = {nullptr, nullptr};
};

void expect_vec(const double* a, const double* b, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

// Points of an arc conic at n normalised parameters.
std::vector<double> arc_points(const gco::conic* c, int n) {
  // Parameters are i / (n - 1), so both ends of the arc are included and n must be at least 2.
  // Points are packed as x, y, z, with point i at out[3 * i].
  std::vector<double> t(n), out(3 * n);
  for (int i = 0; i < n; ++i) t[i] = i / double(n - 1);
  EXPECT_EQ(eval_conic_points(c, n, t.data(), 1, out.data()), 0);
  return out;
}

TEST_F(PipeFaces, StartFrameOfAStraightPiece) {
  // D is a unit vector in each case; an all-zero Q2 means that it is not compared. For D along x
  // the formula (0, D.z, -D.y) gives a zero vector, so that case expects (0, 0, -1) instead.
  struct frame_case {
    double D[3];
    double Q1[3];
    double Q2[3];
  } cases[] = {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
               {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
               {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},  // k = x: Q1 = (0, D.z, -D.y) normalised
               {{0.48, 0.6, 0.64}, {0, 0.64 / std::sqrt(0.7696), -0.6 / std::sqrt(0.7696)}, {0, 0, 0}}};
  const double S[3] = {1.0, -2.0, 3.0}, r = 1.5;
  for (const frame_case& k : cases) {
    SCOPED_TRACE(std::to_string(k.D[0]) + " " + std::to_string(k.D[1]) + " " + std::to_string(k.D[2]));
    // The 9s lie outside the range of a unit vector's components, so an output left unwritten
    // cannot pass.
    double Q1[3] = {9, 9, 9};
    ASSERT_EQ(pipe_start_frame_line(S, k.D, r, Q1, &pl, arcs), 0);
    expect_vec(Q1, k.Q1, 1e-12);
    double Q2[3];
    vec_cross(k.D, Q1, Q2);
    if (vec_norm(k.Q2) > 0) expect_vec(Q2, k.Q2, 1e-12);
    // The plane is square to D through S.
    const double n[3] = {pl->a, pl->b, pl->c};
    expect_vec(n, k.D, 1e-12);
    // S satisfies n.p + d = 0, so d is -D.S; for D = (0, 0, 1) and S.z = 3 it is -3.
    EXPECT_NEAR(pl->d, -vec_dot(k.D, S), 1e-12);
    expect_vec(pl->uvec, Q1, 1e-12);
    // Two half circles of radius r about S in that plane, starting at S + r Q1.
    for (int h = 0; h < 2; ++h) {
      const std::vector<double> p = arc_points(arcs[h], 25);
      for (int i = 0; i < 25; ++i) {
        double rel[3], d;
        vec_sub(&p[3 * i], S, rel);
        d = vec_norm(rel);
        EXPECT_NEAR(d, r, 1e-12);
        EXPECT_NEAR(vec_dot(rel, k.D), 0.0, 1e-12);
      }
      double start[3], mid[3];
      for (int c = 0; c < 3; ++c) {
        // The second half starts at S - r Q1, where the first ends, and passes through S - r Q2,
        // so both halves turn the same way from Q1 towards Q2.
        start[c] = S[c] + (h == 0 ? r : -r) * Q1[c];
        mid[c] = S[c] + (h == 0 ? r : -r) * Q2[c];
      }
      expect_vec(&p[0], start, 1e-12);
      // Offset 36 is sample 12 of 25, at parameter 12 / 24 = 0.5.
      expect_vec(&p[36], mid, 1e-12);
    }
    free_plane(&pl);
    for (gco::conic*& a : arcs) free_conic(&a);
  }
}

TEST_F(PipeFaces, DegenerateStartFrameMakesNothing) {
  const double S[3] = {0, 0, 0}, zero[3] = {0, 0, 0};
  double Q1[3] = {7, 7, 7};
  // A zero direction gives no plane normal. The 7 in Q1 shows that a refused call leaves the
  // caller's vector alone.
  EXPECT_EQ(pipe_start_frame_line(S, zero, 1.0, Q1, &pl, arcs), -1);
  EXPECT_EQ(Q1[0], 7.0);
  // Y is twice X, so the two span no plane. The null checks below come after both refused calls
  // and so cover both.
  const double X[3] = {1, 0, 0}, Y[3] = {2, 0, 0};
  EXPECT_EQ(pipe_start_plane_and_circle(S, 1.0, X, Y, &pl, arcs), -1);
  EXPECT_EQ(pl, nullptr);
  EXPECT_EQ(arcs[0], nullptr);
}

TEST_F(PipeFaces, StraightPieceSweepsACylinder) {
  // The centre line is 10 long, parallel to z through (1, 1). It is kept off the origin so that a
  // sweep about the z axis itself would fail the distance check.
  const double pts[6] = {1, 1, 0, 1, 1, 10};
  gco::string* line = create_string({{302, 2, pts}});
  const double R[3] = {0, 1, 0};
  ASSERT_EQ(create_pipe_line_surface(line, R, 2.0, 0.0, 2 * kPi, &sr), 0);
  for (double u : {0.0, 0.4, 1.0})
    for (double v : {0.0, 2.0, 5.0}) {
      const double uv[2] = {u, v};
      double p[3];
      ASSERT_EQ(eval_srev_points(sr, 1, uv, p), 0);
      EXPECT_NEAR(std::hypot(p[0] - 1, p[1] - 1), 2.0, 1e-12);
      EXPECT_NEAR(p[2], 10 * u, 1e-12);
    }
  // The centre line is left as it was.
  EXPECT_EQ(line->sections[0].points[1], 1.0);
  free_string(&line);
  // With no sections there is no line to sweep, and the call must return -1.
  gco::string* empty = create_string({{0, 0, nullptr}});
  EXPECT_EQ(create_pipe_line_surface(empty, R, 2.0, 0.0, 1.0, &sr), -1);
  free_string(&empty);
}

TEST_F(PipeFaces, BendSweepsATorus) {
  // Centre line: radius 10 about the z axis from 0.3 to 1.8; cross-section: radius 2 in the
  // plane through the axis at angle 0.3.
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, O[3] = {0, 0, 0};
  gco::conic* bend = create_conic(200, O, 10.0, 0.3, 1.8, I);
  const double c = std::cos(0.3), s = std::sin(0.3);
  // Columns: radial (c, s, 0), z (0, 0, 1), normal (s, -c, 0).
  const double orient[9] = {c, 0, s, s, 0, -c, 0, 1, 0};
  const double centre[3] = {10 * c, 10 * s, 0};
  double local[3];
  // The conic takes its centre in its own frame, so the world centre is dotted with each column of
  // orient. Here that gives (10, 0, 0): 10c * c + 10s * s = 10, and 10c * s - 10s * c = 0.
  for (int i = 0; i < 3; ++i)
    local[i] = orient[i] * centre[0] + orient[3 + i] * centre[1] + orient[6 + i] * centre[2];
  gco::conic* section = create_conic(200, local, 2.0, 0.0, kPi, orient);
  ASSERT_EQ(create_pipe_arc_surface(bend, section, &sr), 0);
  // The sweep angles are counted from the start of the bend, so 0.3 to 1.8 becomes 0 to 1.5.
  EXPECT_EQ(sr->start_angle, 0.0);
  EXPECT_NEAR(sr->end_angle, 1.5, 1e-15);
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 6; ++j) {
      // u is the angle round the half circle of the cross-section and v the angle swept along the
      // bend.
      const double uv[2] = {kPi * i / 6.0, 1.5 * j / 6.0};
      double p[3];
      ASSERT_EQ(eval_srev_points(sr, 1, uv, p), 0);
      const double rho = std::hypot(p[0], p[1]);
      // This is the torus equation with radii 10 and 2; the outermost point has rho = 12 and z =
      // 0, giving 4.
      EXPECT_NEAR((rho - 10) * (rho - 10) + p[2] * p[2], 4.0, 1e-11);
      // The bend covers angles 0.3 to 1.8 about the axis.
      const double ang = std::atan2(p[1], p[0]);
      // The 0.3 comes back here because v starts at zero. The angles stay below pi, so atan2 does
      // not wrap.
      EXPECT_NEAR(ang, 0.3 + 1.5 * j / 6.0, 1e-12);
    }
  // The end plane of the bend is the plane of its circle.
  ASSERT_EQ(plane_of_conic(bend, &pl), 0);
  EXPECT_NEAR(pl->c, 1.0, 1e-15);
  EXPECT_NEAR(pl->d, 0.0, 1e-15);
  free_conic(&bend);
  free_conic(&section);
}

TEST_F(PipeFaces, PlaneOfATiltedConic) {
  // X and Y are neither unit nor square to each other. They are passed as writable arrays, so the
  // later comparison with uvec uses X as the call leaves it.
  double X[3] = {1, 1, 0}, Y[3] = {0, 1, 1}, local[3], m[9];
  const double C[3] = {3, -1, 2};
  ASSERT_EQ(build_axis_system(C, X, Y, local, m), 0);
  gco::conic* c = create_conic(200, local, 4.0, 0.0, 2.0, m);
  ASSERT_EQ(plane_of_conic(c, &pl), 0);
  // The conic was given the local centre, yet the plane's origin must be the world centre C.
  expect_vec(pl->org, C, 1e-12);
  expect_vec(pl->uvec, X, 1e-12);
  const double n[3] = {pl->a, pl->b, pl->c};
  const std::vector<double> p = arc_points(c, 9);
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(vec_dot(n, &p[3 * i]) + pl->d, 0.0, 1e-12);
  }
  free_conic(&c);
}

// The uv curve's points, mapped through the plane, at distance r from its origin; the
// middle point's v tells the half.
void expect_half_circle(gco::pcurve* pc, const gco::plane* pl, double r, double mid_v) {
  for (int i = 0; i <= 30; ++i) {
    double t = i / 30.0, uv[3], p[3], d;
    // A failing ASSERT here leaves only this helper; the calling test runs on.
    ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 1, uv), 0);
    ASSERT_EQ(eval_plane_points(pl, 1, uv, p), 0);
    vec_distance(p, pl->org, &d);
    EXPECT_NEAR(d, r, 1e-12);
  }
  // Distance alone cannot tell the two halves apart, as both lie on the same circle. At the middle
  // u is 0 and v is +r or -r.
  double t = 0.5, uv[3];
  ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 1, uv), 0);
  EXPECT_NEAR(uv[0], 0.0, 1e-12);
  EXPECT_NEAR(uv[1], mid_v, 1e-12);
}

TEST_F(PipeFaces, DiscFaceTakesItsSignFromTheFirstEdge) {
  const double C[3] = {0, 0, 4}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, N[3] = {0, 0, 1};
  // Signed edge numbers go in; the face stores their absolute values, and the sign of the first
  // appears in dirn. The edge directions stay 1 in both cases.
  struct disc_case {
    int edges[2];
    int uses[2];
    int dirn;
  } cases[] = {{{5, 6}, {5, 6}, 1}, {{-5, -6}, {5, 6}, -1}};
  for (const disc_case& k : cases) {
    ASSERT_EQ(create_circle_plane_face(C, X, Y, N, 3.0, 1, 2, k.edges, &pl, &f), 0);
    EXPECT_NEAR(pl->d, -4.0, 1e-15);
    ASSERT_EQ(f->ndom, 1);
    ASSERT_EQ(f->nedges[0], 2);
    EXPECT_EQ(f->dirn, k.dirn);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(f->edgeptr[i], k.uses[i]);
      EXPECT_EQ(f->direction[i], 1);
    }
    expect_half_circle(f->edgecurve[0], pl, 3.0, 3.0);
    expect_half_circle(f->edgecurve[1], pl, 3.0, -3.0);
    free_face(&f);
    free_plane(&pl);
  }
}

TEST_F(PipeFaces, AnnulusInnerLoopRunsTheOtherWay) {
  const double C[3] = {1, 2, 3}, X[3] = {0, 1, 0}, Y[3] = {0, 0, 1}, N[3] = {1, 0, 0};
  // The first two edges bound the outer circle and the last two the inner one. All are negative,
  // so dirn is -1 while the stored numbers are 1 to 4.
  const int edges[4] = {-1, -2, -3, -4};
  ASSERT_EQ(create_annulus_plane_face(C, X, Y, N, 2.0, 5.0, 7, 8, edges, &pl, &f), 0);
  ASSERT_EQ(f->ndom, 2);
  EXPECT_EQ(f->nedges[0], 2);
  EXPECT_EQ(f->nedges[1], 2);
  EXPECT_EQ(f->dirn, -1);
  const int dirs[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f->edgeptr[i], i + 1);
    EXPECT_EQ(f->direction[i], dirs[i]);
  }
  expect_half_circle(f->edgecurve[0], pl, 5.0, 5.0);
  expect_half_circle(f->edgecurve[1], pl, 5.0, -5.0);
  // The inner halves pass through v = -2 first and then +2, the reverse of the outer loop, which
  // goes through +5 first.
  expect_half_circle(f->edgecurve[2], pl, 2.0, -2.0);
  expect_half_circle(f->edgecurve[3], pl, 2.0, 2.0);
  // Inner loop: (ri, 0) to (-ri, 0), then back to (ri, 0); knots rising.
  double t0 = 0.0, t1 = 1.0, a[3], b[3], c[3];
  ASSERT_EQ(eval_pcurve_points(f->edgecurve[2], 1, &t0, 1, a), 0);
  ASSERT_EQ(eval_pcurve_points(f->edgecurve[2], 1, &t1, 1, b), 0);
  ASSERT_EQ(eval_pcurve_points(f->edgecurve[3], 1, &t1, 1, c), 0);
  EXPECT_NEAR(a[0], 2.0, 1e-12);
  EXPECT_NEAR(b[0], -2.0, 1e-12);
  EXPECT_NEAR(c[0], 2.0, 1e-12);
  EXPECT_NEAR(f->edgecurve[2]->knots[7], kPi, 1e-14);
}

TEST_F(PipeFaces, ConeSideIsTheConeWithItsApexEdge) {
  // The radius is 3 at P0 and 0 at P1, so the apex is at (0, 0, 5).
  const double P0[3] = {0, 0, 0}, P1[3] = {0, 0, 5}, R[3] = {1, 0, 0};
  // A zero in second place means that no edge is given at the apex; its direction is then 0
  // instead of 1.
  struct cone_case {
    int edges[4];
    int second_dir;
  } cases[] = {{{1, 0, 3, 4}, 0}, {{1, 2, 3, 4}, 1}};
  for (const cone_case& k : cases) {
    ASSERT_EQ(create_cone_side_face(P0, P1, R, 3.0, 0.0, 0.5, 2.5, 1, 2, k.edges, &sr, &f), 0);
    EXPECT_EQ(f->dirn, -1);
    const int dirs[4] = {1, k.second_dir, -1, -1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f->direction[i], dirs[i]);
    EXPECT_EQ(sr->start_angle, 0.5);
    EXPECT_EQ(sr->end_angle, 2.5);
    for (double u : {0.0, 0.3, 1.0})
      for (double v : {0.5, 1.0, 2.5}) {
        const double uv[2] = {u, v};
        double p[3];
        ASSERT_EQ(eval_srev_points(sr, 1, uv, p), 0);
        EXPECT_NEAR(p[2], 5 * u, 1e-12);
        // The radius shrinks linearly: at u = 0.3 it is 2.1, at height 1.5. Unlike the bend, v is
        // the angle itself, measured from R, so it runs from 0.5 to 2.5.
        EXPECT_NEAR(p[0], 3 * (1 - u) * std::cos(v), 1e-12);
        EXPECT_NEAR(p[1], 3 * (1 - u) * std::sin(v), 1e-12);
      }
    // The uv box 0..1 by start..end, from (0, start).
    double t = 0.0, a[3];
    // The second uv curve, on the apex side u = 1, must exist and start at (1, 0.5) even when its
    // edge number is 0.
    ASSERT_EQ(eval_pcurve_points(f->edgecurve[1], 1, &t, 1, a), 0);
    EXPECT_NEAR(a[0], 1.0, 1e-15);
    EXPECT_NEAR(a[1], 0.5, 1e-15);
    free_face(&f);
    free_srevolution(&sr);
  }
}

TEST_F(PipeFaces, CylinderSideSignOfTheRadius) {
  const double P0[3] = {0, 0, 1}, P1[3] = {0, 0, 4}, R[3] = {0, 1, 0};
  const int edges[4] = {1, 2, 3, 4};
  // A negative radius changes only dirn among the values checked here: the points stay at distance
  // 2 from the axis.
  for (double radius : {2.0, -2.0}) {
    ASSERT_EQ(create_cylinder_side_face(P0, P1, R, radius, 0.0, 2 * kPi, 1, 2, edges, &sr, &f), 0);
    EXPECT_EQ(f->dirn, radius < 0 ? 1 : -1);
    const int dirs[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f->direction[i], dirs[i]);
    for (double u : {0.0, 0.5, 1.0})
      for (double v : {0.0, 1.0, 6.0}) {
        const double uv[2] = {u, v};
        double p[3];
        ASSERT_EQ(eval_srev_points(sr, 1, uv, p), 0);
        EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-12);
        EXPECT_NEAR(p[2], 1 + 3 * u, 1e-12);
        // The generator starts on the radial direction R.
        if (v == 0.0) {
          // This holds for radius -2 as well, so the generator must not move to the opposite side
          // of the axis.
          EXPECT_NEAR(p[1], 2.0, 1e-12);
        }
      }
    free_face(&f);
    free_srevolution(&sr);
  }
}

}  // namespace
