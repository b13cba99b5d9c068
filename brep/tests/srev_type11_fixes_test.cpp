// Pipe bends (surfaces of revolution of a circle) shifted against tube neighbours: one pipe,
// two pipes whose axes cross at the corner, two parallel pipes (a U-bend), and a bend put on
// a tabulated cylinder's axis. Fixtures are closed forms 1e-6 off; the bend's generator
// circle and its turned copies are sampled on the pipes afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/srev_type11_fixes.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "geometry/curves/curve_eval.h"
#include "support/log_capture.h"
#include "support/srev_solver_fixtures.h"

namespace {

using solvertest::dot;
using solvertest::kFixTol;

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
const double e = 1e-6;

// A pipe of radius 1 along the segment a-b, its generator offset by w (unit, square to it).
int pipe(solvertest::face_fixture& f, const double* a, const double* b, const double* w) {
  const double G0[3] = {a[0] + w[0], a[1] + w[1], a[2] + w[2]};
  const double G1[3] = {b[0] + w[0], b[1] + w[1], b[2] + w[2]};
  return surftest::add_srevolution(f.sb, 0.0, 2 * kPi, a, b,
                                   surftest::gen(GCO_STRING, surftest::line(G0, G1)));
}

// The bend: axis A0-A1, generator the unit circle about c in the plane of x and y.
int bend(solvertest::face_fixture& f, const double* A0, const double* A1, const double* c,
         const double* x, const double* y) {
  return surftest::add_srevolution(f.sb, 0.0, 0.5 * kPi, A0, A1,
                                   surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, x, y, 0, 2 * kPi)));
}

const gco::conic* generator(solvertest::face_fixture& f, int S) {
  return static_cast<const gco::conic*>(f.srev(S)->curve->curve);
}

void centre_of(const gco::conic* c, double* Z) {
  for (int i = 0; i < 3; ++i) Z[i] = dot(c->orient[i], c->vertex);
}

// p turned by angle about the line (A, unit d).
void turn(const double* p, const double* A, const double* d, double angle, double* out) {
  const double v[3] = {p[0] - A[0], p[1] - A[1], p[2] - A[2]};
  const double t = dot(v, d);
  const double r[3] = {v[0] - t * d[0], v[1] - t * d[1], v[2] - t * d[2]};
  const double q[3] = {d[1] * r[2] - d[2] * r[1], d[2] * r[0] - d[0] * r[2],
                       d[0] * r[1] - d[1] * r[0]};
  for (int i = 0; i < 3; ++i)
    out[i] = A[i] + t * d[i] + std::cos(angle) * r[i] + std::sin(angle) * q[i];
}

void expect_point(const double* p, const double* want, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], want[i], tol) << i;
}

// The bend's generator centre lies on the pipe along x (its place about the bend's axis kept
// within 2e-6 of x = 10), at distance R from the bend's axis about (10, 5).
void expect_centre_on_pipe(solvertest::face_fixture& f, int S, double R) {
  double Z[3];
  centre_of(generator(f, S), Z);
  EXPECT_NEAR(Z[1], 0.0, 1e-9);
  EXPECT_NEAR(Z[2], 0.0, 1e-9);
  EXPECT_NEAR(Z[0], 10.0, 2e-6);
  EXPECT_NEAR(std::hypot(Z[0] - 10.0, Z[1] - 5.0), R, 1e-9);
}

// The bend's generator circle, turned by angle about its axis, lies on pipe P; the axis ends
// lie in the circle's plane.
void expect_circle_on_pipe(solvertest::face_fixture& f, int S, int P, double angle) {
  const gco::srevolution* s = f.srev(S);
  const double* A = s->axis->sections[0].points;
  double d[3] = {A[3] - A[0], A[4] - A[1], A[5] - A[2]};
  const double l = std::sqrt(dot(d, d));
  for (double& x : d) x /= l;
  const gco::conic* g = generator(f, S);
  for (int k = 0; k <= 24; ++k) {
    double p[3], q[3];
    ASSERT_EQ(surftest::curve_point(GCO_CONIC, const_cast<gco::conic*>(g), k / 24.0, 1, p), 0);
    turn(p, A, d, angle, q);
    EXPECT_LT(solvertest::line_srev_residual(f.srev(P), q), kFixTol) << k;
  }
  double Z[3];
  centre_of(g, Z);
  const double n[3] = {g->orient[0][2], g->orient[1][2], g->orient[2][2]};
  for (int k = 0; k < 2; ++k) {
    const double v[3] = {A[3 * k] - Z[0], A[3 * k + 1] - Z[1], A[3 * k + 2] - Z[2]};
    EXPECT_LT(std::fabs(dot(v, n)), kFixTol);
  }
}

// One pipe along x ending at (10, 0, 0), a bend about the line x = 10, y = 5: an axis tilted
// 1e-6 off square to the pipe and a circle 1e-6 off go square to the pipe through the foot,
// the circle's centre onto the pipe's axis, so that the circle lies on the pipe and its
// plane holds the bend's axis (a pipe as srevolution or as tcylinder). A bend in place writes
// no shift line. A plane neighbour is refused with the bend untouched.
TEST(SrevType11Fixes, BendSquareToOnePipe) {
  struct row {
    const char* name;
    double off;
    bool tcyl;
  };
  const row rows[] = {{"pipe 1e-6 off", e, false}, {"tcylinder 1e-6 off", e, true},
                      {"in place", 0.0, false}};
  for (const row& rw : rows) {
    SCOPED_TRACE(rw.name);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(2);
    const double p1[3] = {10, 0, 0};
    int N;
    if (rw.tcyl) {
      N = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, p1,
                                  surftest::gen(GCO_CONIC, surftest::arc(kO, 1.0, kY, kZ, 0, 2 * kPi)));
    } else {
      N = pipe(f, kO, p1, kY);
    }
    const double A0[3] = {10 - 5 * rw.off, 5, -5}, A1[3] = {10 + 5 * rw.off, 5, 5};
    const double c[3] = {10 + rw.off, rw.off, 0};
    const int S = bend(f, A0, A1, c, kY, kZ);
    double pts[9];
    ASSERT_EQ(shift_srev_type11_axis(&f.sb.b, S, N, pts), 0);
    const double* A = f.srev(S)->axis->sections[0].points;
    const double W0[3] = {10, 5, -5}, W1[3] = {10, 5, 5};
    expect_point(A, W0, 1e-9);
    expect_point(A + 3, W1, 1e-9);
    expect_centre_on_pipe(f, S, 5.0);
    expect_point(pts, p1, 1e-9);
    EXPECT_NEAR(generator(f, S)->hmajor, 1.0, 0.0);
    if (!rw.tcyl) expect_circle_on_pipe(f, S, N, 0.0);
    const bool shift_lines = log.text().find("Srev type 11 string pt") != std::string::npos;
    const bool conic_line = log.text().find("Srev type 11 conic shift") != std::string::npos;
    EXPECT_EQ(shift_lines, rw.off != 0.0) << log.text();
    EXPECT_EQ(conic_line, rw.off != 0.0) << log.text();
    if (rw.off == 0.0) {
      const int P = surftest::add_plane(f.sb, kO, kX, kY);
      const std::string before = solvertest::srev_bytes(f.srev(S));
      EXPECT_EQ(shift_srev_type11_axis(&f.sb.b, S, P, pts), -1);
      EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
    }
  }
}

// A 90 degree bend about (10, 5) between the pipe along +x to (10, 0, 0) and the pipe along
// +y from (15, 5, 0): the axis goes square to the pipes' plane through the bisector, the
// circle onto the first pipe, and the circle turned a quarter about the axis lies on the
// second pipe; point 1 is the second pipe's axis point nearest the bend's axis. With the
// second pipe parallel to the first (a U-bend), the one-pipe shift against the first is
// made, and point 1 is the second pipe's station.
TEST(SrevType11Fixes, BendBetweenTwoPipes) {
  for (const bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel" : "crossing");
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(3), twin(3);
    const double p1[3] = {10, 0, 0};
    const double q0[3] = {15, 5, 0}, q1[3] = {15, 15, 0};
    const double u0[3] = {10, 10, 0}, u1[3] = {0, 10, 0};
    // A U-bend's axis can only be turned and its circle moved: the one-pipe shift keeps the
    // axis's place across the pipes.
    const double A0[3] = {10 + (parallel ? -5 * e : e), 5, -5};
    const double A1[3] = {10 + (parallel ? 5 * e : 0.0), 5 + (parallel ? 0.0 : e), 5};
    const double c[3] = {10 + e, e, 0};
    int S = -1, N1 = -1, N2 = -1, tS = -1, tN1 = -1;
    for (solvertest::face_fixture* x : {&f, &twin}) {
      const int n1 = pipe(*x, kO, p1, kY);
      const int n2 = parallel ? pipe(*x, u0, u1, kY) : pipe(*x, q0, q1, kX);
      const int s = bend(*x, A0, A1, c, kY, kZ);
      if (x == &f) {
        S = s, N1 = n1, N2 = n2;
      } else {
        tS = s, tN1 = n1;
      }
    }
    double pts[9];
    ASSERT_EQ(shift_srev_type11_axis_pair(&f.sb.b, S, N1, N2, pts), 0);
    const double* A = f.srev(S)->axis->sections[0].points;
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(A[3 * k], 10.0, 1e-9);
      EXPECT_NEAR(A[3 * k + 1], 5.0, 1e-9);
    }
    EXPECT_GT(A[5], A[2]);
    expect_centre_on_pipe(f, S, 5.0);
    expect_point(pts, p1, 1e-9);
    expect_circle_on_pipe(f, S, N1, 0.0);
    if (parallel) {
      expect_point(pts + 3, u0, 1e-9);
      expect_circle_on_pipe(f, S, N2, kPi);
      double tp[9];
      ASSERT_EQ(shift_srev_type11_axis(&twin.sb.b, tS, tN1, tp), 0);
      EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), solvertest::srev_bytes(twin.srev(tS)));
      expect_point(pts, tp, 0.0);
    } else {
      expect_point(pts + 3, q0, 1e-9);
      expect_circle_on_pipe(f, S, N2, 0.5 * kPi);
    }
  }
}

// A bend on the axis of a tabulated cylinder (the z tube about (10, 5)) against one pipe, and
// against two pipes (the second one the generator's): the axis goes onto the cylinder's axis
// and the circle onto the pipe at its station.
TEST(SrevType11Fixes, BendOnTcylinderAxis) {
  for (const bool two : {false, true}) {
    SCOPED_TRACE(two ? "11d" : "11c");
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(4);
    const double p1[3] = {10, 0, 0}, q0[3] = {15, 5, 0}, q1[3] = {15, 15, 0};
    const double tc[3] = {10, 5, -5}, td[3] = {10, 5, 5};
    const int T = surftest::add_tcylinder(
        f.sb, 0.0, 1.0, tc, td, surftest::gen(GCO_CONIC, surftest::arc(tc, 4.0, kX, kY, 0, 2 * kPi)));
    const int N1 = pipe(f, kO, p1, kY), N2 = pipe(f, q0, q1, kX);
    const double A0[3] = {10 + e, 5, -5}, A1[3] = {10, 5 + e, 5}, c[3] = {10 + e, e, 0};
    const int S = bend(f, A0, A1, c, kY, kZ);
    double pts[9];
    if (two) {
      const int N[2] = {N2, N1};
      ASSERT_EQ(shift_srev_type11d_axis(&f.sb.b, S, N, T, pts), 0);
      expect_point(pts + 3, p1, 1e-9);
      expect_point(pts, q0, 1e-9);
      const double w2[3] = {10, 5, 0};
      expect_point(pts + 6, w2, 1e-9);
    } else {
      ASSERT_EQ(shift_srev_type11c_axis(&f.sb.b, S, N1, T, pts), 0);
      expect_point(pts, p1, 1e-9);
      expect_point(pts + 3, p1, 0.0);
    }
    const double* A = f.srev(S)->axis->sections[0].points;
    expect_point(A, tc, 1e-12);
    expect_point(A + 3, td, 1e-12);
    expect_centre_on_pipe(f, S, 5.0);
    expect_circle_on_pipe(f, S, N1, 0.0);
    if (two) expect_circle_on_pipe(f, S, N2, 0.5 * kPi);
  }
}

}  // namespace
