// Fillet-block solvers of surfaces of revolution on closed-form fixtures 1e-6 off: a fillet
// rolling inside or outside a tube, a ball cap on a pipe end, a ball joint of three pipes, a
// refused block left as it was, and a pipe run (pipe, bend, pipe) solved as a bend between
// two tubes. Shared edges and vertices are sampled on both their surfaces afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/srev_fillet_solvers.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "geometry/curves/curve_eval.h"
#include "support/log_capture.h"
#include "support/srev_solver_fixtures.h"

namespace {

using solvertest::dot;
using solvertest::arc_edge;
using solvertest::kFixTol;

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
const double e = 1e-6;
const double kSolidTol = 1e-5;

// A tube of radius r along a-b, its generator offset along the unit w.
int pipe(solvertest::face_fixture& f, const double* a, const double* b, const double* w,
         double r) {
  const double G0[3] = {a[0] + r * w[0], a[1] + r * w[1], a[2] + r * w[2]};
  const double G1[3] = {b[0] + r * w[0], b[1] + r * w[1], b[2] + r * w[2]};
  return surftest::add_srevolution(f.sb, 0.0, 2 * kPi, a, b,
                                   surftest::gen(GCO_STRING, surftest::line(G0, G1)));
}

int arc_srev(solvertest::face_fixture& f, const double* A0, const double* A1, const double* c,
             double r, const double* x, const double* y, double a0, double a1) {
  return surftest::add_srevolution(f.sb, 0.0, 2 * kPi, A0, A1,
                                   surftest::gen(GCO_CONIC, surftest::arc(c, r, x, y, a0, a1)));
}

void centre_of(const gco::srevolution* s, double* Z) {
  const auto* c = static_cast<const gco::conic*>(s->curve->curve);
  for (int i = 0; i < 3; ++i) Z[i] = dot(c->orient[i], c->vertex);
}

// Curve samples and vertices of edge ei lie on the fillet S and on the tube whose distance
// from a point gap() gives.
template <class Gap>
void expect_edge_on(solvertest::face_fixture& f, int ei, int S, Gap gap) {
  for (const auto& p : solvertest::curve_samples(&f.sb.b, f.curve_of(ei), 24)) {
    EXPECT_LT(gap(p.data()), kFixTol);
    EXPECT_LT(solvertest::arc_srev_residual(f.srev(S), p.data()), kFixTol);
  }
  for (const int v : {f.edges[ei].start, f.edges[ei].end}) {
    EXPECT_LT(gap(f.org(v)), kFixTol);
    EXPECT_LT(solvertest::arc_srev_residual(f.srev(S), f.org(v)), kFixTol);
  }
}

struct debug_on {
  debug_on() {
    progress_log.debug = 1;
    fix_debug = 1;
  }
  ~debug_on() { fix_debug = 0; }
};

// A fillet of radius 2 on the tube of radius 10 about z (a tcylinder), its centre 7.9 or
// 12.1 from the tube's axis and its own axis 1e-6 off: the centre moves radially to 8 or 12
// (the arc touching the tube), the axis onto the tube's axis, and the edge becomes the
// tube's circle at the centre's station, on both surfaces.
TEST(SrevFilletSolvers, FilletOnOneTube) {
  for (const double rc : {7.9, 12.1}) {
    SCOPED_TRACE(rc);
    testlog::captured_log log;
    reset_options();
    debug_on dbg;
    solvertest::face_fixture f(2);
    const double d1[3] = {0, 0, 20};
    const int T = surftest::add_tcylinder(
        f.sb, 0.0, 1.0, kO, d1, surftest::gen(GCO_CONIC, surftest::arc(kO, 10.0, kX, kY, 0, 2 * kPi)));
    const double A0[3] = {e, 0, 0}, A1[3] = {0, e, 20}, c[3] = {rc, 0, 10};
    const int S = arc_srev(f, A0, A1, c, 2.0, kX, kZ, -0.5 * kPi, 0.5 * kPi);
    const double cc[3] = {0, 0, 10 + e};
    const int E = arc_edge(f, cc, 10 + e, kX, kY, 0.2, 1.4, S, T);
    const int order[1] = {f.entry(0, 10, T, 1)};
    ASSERT_EQ(srev_solver_type10(&f.sb.b, 0, &f.table, S, 1, order, &f.faces, &f.edges,
                                 &f.vertices, kFixTol, kSolidTol),
              0)
        << log.text();
    double Z[3];
    centre_of(f.srev(S), Z);
    const double want = rc < 10 ? 8.0 : 12.0;
    EXPECT_NEAR(std::hypot(Z[0], Z[1]), want, 1e-9);
    EXPECT_NEAR(Z[1], 0.0, 1e-9);
    EXPECT_NEAR(Z[2], 10.0, 1e-9);
    // The arc touches the tube.
    EXPECT_NEAR(std::fabs(std::hypot(Z[0], Z[1]) - 10.0), 2.0, kFixTol);
    const double* A = f.srev(S)->axis->sections[0].points;
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(std::hypot(A[3 * k], A[3 * k + 1]), 0.0, 1e-12);
    expect_edge_on(f, E, S, [](const double* p) { return std::fabs(std::hypot(p[0], p[1]) - 10.0); });
    EXPECT_NE(log.text().find("Srev type 10 modded centre"), std::string::npos) << log.text();
  }
}

// A fillet of radius 2 beside the cone r = z about z (generator from z = 5 to 20), its centre
// and axis 1e-6 off: the arc comes to touch the cone line, the axis goes onto the cone's
// axis, and the edge becomes the cone's circle at the station of tangency, on both.
TEST(SrevFilletSolvers, FilletBesideCone) {
  testlog::captured_log log;
  reset_options();
  solvertest::face_fixture f(2);
  const double a1[3] = {0, 0, 30}, G0[3] = {5, 0, 5}, G1[3] = {20, 0, 20};
  const int K = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, a1,
                                          surftest::gen(GCO_STRING, surftest::line(G0, G1)));
  const double zc = 12.0 - 2.0 * std::sqrt(2.0), zt = 0.5 * (12.0 + zc);
  const double A0[3] = {e, 0, 0}, A1[3] = {0, e, 20}, c[3] = {12 + e, 0, zc - e};
  const int S = arc_srev(f, A0, A1, c, 2.0, kX, kZ, 0.5 * kPi, 1.5 * kPi);
  const double cc[3] = {0, 0, zt + e};
  const int E = arc_edge(f, cc, zt - e, kX, kY, 0.2, 1.4, S, K);
  const int order[1] = {f.entry(0, 10, K, 1)};
  ASSERT_EQ(srev_solver_type10(&f.sb.b, 0, &f.table, S, 1, order, &f.faces, &f.edges,
                               &f.vertices, kFixTol, kSolidTol),
            0)
      << log.text();
  double Z[3];
  centre_of(f.srev(S), Z);
  EXPECT_NEAR(Z[1], 0.0, 1e-12);
  EXPECT_NEAR(std::fabs(Z[0] - Z[2]) / std::sqrt(2.0), 2.0, kFixTol);
  const double* A = f.srev(S)->axis->sections[0].points;
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(std::hypot(A[3 * k], A[3 * k + 1]), 0.0, 1e-12);
  expect_edge_on(f, E, S, [&](const double* p) { return solvertest::line_srev_residual(f.srev(K), p); });
  EXPECT_NEAR(f.org(f.edges[E].start)[2], 0.5 * (Z[0] + Z[2]), 1e-9);
}

// A ball cap of the pipe's radius on the end of a pipe along z: its centre, 1e-6 off, goes
// onto the pipe's axis and its own axis is shifted through it; the end circle lies on both.
TEST(SrevFilletSolvers, CapAtPipeRadius) {
  testlog::captured_log log;
  reset_options();
  solvertest::face_fixture f(2);
  const double p1[3] = {0, 0, 10};
  const int P = pipe(f, kO, p1, kX, 2.0);
  const double A0[3] = {e, 0, 10}, A1[3] = {0, e, 12}, c[3] = {e, 0, 10 + e};
  const int S = arc_srev(f, A0, A1, c, 2.0, kX, kZ, 0.0, 0.5 * kPi);
  const double cc[3] = {0, 0, 10 - e};
  const int E = arc_edge(f, cc, 2 + e, kX, kY, 0.0, 2.0, S, P);
  const int order[1] = {f.entry(0, 10, P, 1)};
  ASSERT_EQ(srev_solver_type10(&f.sb.b, 0, &f.table, S, 1, order, &f.faces, &f.edges,
                               &f.vertices, kFixTol, kSolidTol),
            0);
  double Z[3];
  centre_of(f.srev(S), Z);
  EXPECT_NEAR(Z[0], 0.0, 1e-12);
  EXPECT_NEAR(Z[1], 0.0, 1e-12);
  EXPECT_NEAR(Z[2], 10 + e, 1e-12);
  // The centre lies on the cap's axis.
  double t, r;
  solvertest::axis_station(f.srev(S), Z, &t, &r);
  EXPECT_LT(r, 1e-12);
  expect_edge_on(f, E, S, [&](const double* p) {
    return solvertest::line_srev_residual(f.srev(P), p);
  });
}

// A ball cap of radius 2 on the lower end of a pipe along z, touching the plane z = 0, as a
// three-edged face: the circle towards the pipe and two quarter meridians towards the planes
// x = 0 and y = 0 meeting at the apex on z = 0 (1e-6 off; the apex on four surfaces). The
// cap's centre slides down the pipe's axis to height 2, the apex goes to the touching point,
// the circle onto the pipe and the two meridians become arcs about the centre through their
// vertices; the apex's fix fields name them.
TEST(SrevFilletSolvers, CapTouchingPlaneApex) {
  testlog::captured_log log;
  reset_options();
  debug_on dbg;
  solvertest::face_fixture f(4);
  const double p0[3] = {0, 0, 2}, p1[3] = {0, 0, 12};
  const int P = pipe(f, p0, p1, kX, 2.0);
  const int Px = surftest::add_plane(f.sb, kO, kY, kZ), Py = surftest::add_plane(f.sb, kO, kZ, kX);
  const int C = surftest::add_plane(f.sb, kO, kX, kY);
  const double A0[3] = {e, 0, -2}, A1[3] = {0, e, 4}, c[3] = {e, 0, 2 + e};
  const int S = arc_srev(f, A0, A1, c, 2.0, kX, kZ, -0.5 * kPi, 0.0);
  const double cz[3] = {0, 0, 2 + e}, mz[3] = {0, 0, -1};
  const double h[3] = {2 + e, 0, 2 + e}, fv[3] = {0, 2 + e, 2 + e}, tv[3] = {2e-7, 1e-7, e};
  const int vh = f.vertex(h), vf = f.vertex(fv), vt = f.vertex(tv);
  const int E0 = f.edge(f.sb.add(GCO_CONIC, surftest::arc(cz, 2 + e, kX, kY, 0, 0.5 * kPi)), vh,
                        vf, S, P);
  const int E1 = f.edge(f.sb.add(GCO_CONIC, surftest::arc(cz, 2 + e, kY, mz, 0, 0.5 * kPi)), vf,
                        vt, S, Px);
  const int E2 = f.edge(f.sb.add(GCO_CONIC, surftest::arc(cz, 2 + e, mz, kX, 0, 0.5 * kPi)), vt,
                        vh, Py, S);
  vertex_data& t = f.vertices[vt];
  t.nsurf = 4;
  t.surfaces = {S, Px, Py, C};
  t.gaps = {1e-6, 0.0, 0.0, 1e-6};
  const int order[1] = {f.entry(0, 10, P, 1)};
  ASSERT_EQ(srev_solver_type10(&f.sb.b, 0, &f.table, S, 1, order, &f.faces, &f.edges,
                               &f.vertices, kFixTol, kSolidTol),
            0)
      << log.text();
  EXPECT_NE(log.text().find("Single type10 constraint srev processing successful\n"),
            std::string::npos);
  double Z[3];
  centre_of(f.srev(S), Z);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(Z[i], p0[i], 1e-9);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.org(vt)[i], 0.0, 1e-9);
  expect_edge_on(f, E0, S, [&](const double* p) { return solvertest::line_srev_residual(f.srev(P), p); });
  expect_edge_on(f, E1, S, [](const double* p) { return std::fabs(p[0]); });
  expect_edge_on(f, E2, S, [](const double* p) { return std::fabs(p[1]); });
  EXPECT_EQ(t.ctype, 2);
  EXPECT_EQ(t.fix_id1, f.curve_of(E1));
  EXPECT_EQ(t.fix_id2, f.curve_of(E2));
  double q[3];
  ASSERT_EQ(eval_gco_curve(&f.sb.b, t.fix_id1, 1, &t.fix_end1, 0, q), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i], 0.0, 1e-9);
  ASSERT_EQ(eval_gco_curve(&f.sb.b, t.fix_id2, 1, &t.fix_end2, 0, q), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i], 0.0, 1e-9);
}

// A ball joint of radius 2 between three pipes: the first two on the z axis (parallel, never
// meeting), the third along x. The centre goes where the first and third axes meet (the
// origin); every edge becomes its pipe's circle there, on both surfaces.
TEST(SrevFilletSolvers, ThreeSupportsFirstTwoParallel) {
  testlog::captured_log log;
  reset_options();
  debug_on dbg;
  solvertest::face_fixture f(4);
  const double a0[3] = {0, 0, -20}, a1[3] = {0, 0, -5}, b0[3] = {0, 0, 5}, b1[3] = {0, 0, 20};
  const double c0[3] = {5, 0, 0}, c1[3] = {20, 0, 0};
  const int N1 = pipe(f, a0, a1, kX, 2.0), N2 = pipe(f, b0, b1, kX, 2.0), N3 = pipe(f, c0, c1, kY, 2.0);
  const double A0[3] = {e, e, -2}, A1[3] = {e, 0, 2}, c[3] = {e, e, e};
  const int S = arc_srev(f, A0, A1, c, 2.0, kX, kZ, -0.5 * kPi, 0.5 * kPi);
  const double z0[3] = {0, 0, e};
  const int E1 = arc_edge(f, z0, 2 + e, kX, kY, 0.0, 1.0, S, N1);
  const int E2 = arc_edge(f, z0, 2 - e, kX, kY, 2.0, 3.0, S, N2);
  const double x0[3] = {e, 0, 0};
  const int E3 = arc_edge(f, x0, 2 + e, kY, kZ, 0.0, 1.0, S, N3);
  const int order[3] = {f.entry(0, 10, N1, 1), f.entry(0, 10, N2, 2), f.entry(0, 10, N3, 3)};
  ASSERT_EQ(srev_solver_type10(&f.sb.b, 0, &f.table, S, 3, order, &f.faces, &f.edges,
                               &f.vertices, kFixTol, kSolidTol),
            0)
      << log.text();
  double Z[3];
  centre_of(f.srev(S), Z);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(Z[i], 0.0, 1e-12);
  EXPECT_EQ(log.text().find("Error"), std::string::npos) << log.text();
  const int pipes[3] = {N1, N2, N3}, es[3] = {E1, E2, E3};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    expect_edge_on(f, es[k], S, [&](const double* p) {
      return solvertest::line_srev_residual(f.srev(pipes[k]), p);
    });
  }
}

// Refusals leave the fillet bit-identical and touch no edge: two tubes on parallel axes
// 1e-3 apart (no crossing, not on one axis: the arc's centre and this axis were moved before
// the refusal in the old form); a single item towards a plane (no support, the conversion to
// type 4 does not apply); a tube whose generator is not a conic (no support line).
TEST(SrevFilletSolvers, RefusedLeavesFilletAsItWas) {
  enum kind { parallel_apart, plane_only, no_line };
  for (const kind k : {parallel_apart, plane_only, no_line}) {
    SCOPED_TRACE(k);
    testlog::captured_log log;
    reset_options();
    debug_on dbg;
    solvertest::face_fixture f(3);
    const double d1[3] = {0, 0, 10};
    const int T = surftest::add_tcylinder(
        f.sb, 0.0, 1.0, kO, d1, surftest::gen(GCO_CONIC, surftest::arc(kO, 10.0, kX, kY, 0, 2 * kPi)));
    const double q0[3] = {1e-3, 0, 10}, q1[3] = {1e-3, 0, 30};
    const int N2 = pipe(f, q0, q1, kX, 10.0);
    const double po[3] = {0, 0, 20};
    const int P = surftest::add_plane(f.sb, po, kX, kY);
    const double s0[3] = {0, 0, 10}, s1[3] = {0, 0, 20};
    const int L = surftest::add_tcylinder(f.sb, 0.0, 1.0, s0, s1,
                                          surftest::gen(GCO_STRING, surftest::line(kX, kY)));
    const double A0[3] = {e, 0, 0}, A1[3] = {0, e, 20}, c[3] = {12 + e, 0, 10};
    const int S = arc_srev(f, A0, A1, c, 2.0, kX, kZ, 0.5 * kPi, 1.5 * kPi);
    const double cc[3] = {0, 0, 10 + e};
    const int nb = k == parallel_apart ? T : k == plane_only ? P : L;
    arc_edge(f, cc, 10 + e, kX, kY, 0.2, 1.4, S, nb);
    std::vector<int> order = {f.entry(0, 10, nb, 1)};
    if (k == parallel_apart) {
      const double c2[3] = {0, 0, 15};
      arc_edge(f, c2, 10, kX, kY, 0.2, 1.4, S, N2);
      order.push_back(f.entry(0, 10, N2, 2));
    }
    const std::string before = solvertest::srev_bytes(f.srev(S));
    const double v0[3] = {f.org(0)[0], f.org(0)[1], f.org(0)[2]};
    const int c0 = f.curve_of(0);
    const double r0 = static_cast<const gco::conic*>(f.sb.record(c0))->hmajor;
    EXPECT_EQ(srev_solver_type10(&f.sb.b, 0, &f.table, S, (int)order.size(), order.data(),
                                 &f.faces, &f.edges, &f.vertices, kFixTol, kSolidTol),
              -1);
    EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.org(0)[i], v0[i]);
    EXPECT_EQ(static_cast<const gco::conic*>(f.sb.record(c0))->hmajor, r0);
    const char* line = k == parallel_apart ? "Error in fillet block centre calcs for type 10 constraint\n"
                       : k == plane_only   ? "Error 0 in fillet block set for type 10 constraint\n"
                                           : "Error in fillet block set for type 10 constraint\n";
    EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
  }
}

// A pipe run: the pipe along +x to (10, 0, 0), a quarter bend about (10, 5), the pipe along
// +y from (15, 5, 0), all 1e-6 off. The bend is solved against both pipes (type-11 items):
// both edges become the pipes' circles at the bend's ends and lie on the bend, which meets
// each pipe tangentially there (its tube centre on the pipe's axis, its tube radius the
// pipe's).
TEST(SrevFilletSolvers, BendBetweenTwoPipes) {
  testlog::captured_log log;
  reset_options();
  solvertest::face_fixture f(3);
  const double p1[3] = {10, 0, 0}, q0[3] = {15, 5, 0}, q1[3] = {15, 15, 0};
  const int N1 = pipe(f, kO, p1, kY, 1.0), N2 = pipe(f, q0, q1, kX, 1.0);
  const double A0[3] = {10 + e, 5, -5}, A1[3] = {10, 5 + e, 5}, c[3] = {10 + e, e, 0};
  const int S = surftest::add_srevolution(
      f.sb, 1.5 * kPi, 2 * kPi, A0, A1,
      surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, kY, kZ, 0, 2 * kPi)));
  const double e1c[3] = {10 + e, 0, 0}, e2c[3] = {15, 5 - e, 0};
  const int E1 = arc_edge(f, e1c, 1 + e, kY, kZ, 0.0, 2 * kPi - 0.5, S, N1);
  const int E2 = arc_edge(f, e2c, 1 - e, kX, kZ, 0.0, 2 * kPi - 0.5, N2, S);
  const int order[2] = {f.entry(0, 11, N1, 1), f.entry(0, 11, N2, 2)};
  ASSERT_EQ(srev_solver_type11a(&f.sb.b, 0, &f.table, S, 2, order, &f.faces, &f.edges,
                                &f.vertices, kFixTol),
            0)
      << log.text();
  EXPECT_NE(log.text().find("srev type11 required curve"), std::string::npos);
  expect_edge_on(f, E1, S, [&](const double* p) { return solvertest::line_srev_residual(f.srev(N1), p); });
  expect_edge_on(f, E2, S, [&](const double* p) { return solvertest::line_srev_residual(f.srev(N2), p); });
  // Each edge circle: centred on its pipe's axis at the bend's end, square to the pipe.
  for (const int ei : {E1, E2}) {
    const auto* k = static_cast<const gco::conic*>(f.sb.record(f.curve_of(ei)));
    EXPECT_NEAR(k->hmajor, 1.0, kFixTol);
    double C[3];
    for (int i = 0; i < 3; ++i) C[i] = dot(k->orient[i], k->vertex);
    const double* want = ei == E1 ? p1 : q0;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(C[i], want[i], 2e-6);
    double t, r;
    solvertest::axis_station(f.srev(ei == E1 ? N1 : N2), C, &t, &r);
    EXPECT_LT(r, 1e-9);
  }
}

// Item counts outside one or two tubes and at most one tcylinder are refused before any
// change.
TEST(SrevFilletSolvers, Type11CountsRefused) {
  for (const bool two_tcyls : {false, true}) {
    SCOPED_TRACE(two_tcyls);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(4);
    const double p1[3] = {10, 0, 0};
    const int N1 = pipe(f, kO, p1, kY, 1.0);
    const double d0[3] = {10, 5, -5}, d1[3] = {10, 5, 5};
    const int T1 = surftest::add_tcylinder(
        f.sb, 0.0, 1.0, d0, d1, surftest::gen(GCO_CONIC, surftest::arc(d0, 1.0, kX, kY, 0, 2 * kPi)));
    const int T2 = surftest::add_tcylinder(
        f.sb, 0.0, 1.0, d0, d1, surftest::gen(GCO_CONIC, surftest::arc(d0, 2.0, kX, kY, 0, 2 * kPi)));
    const double A0[3] = {10 + e, 5, -5}, A1[3] = {10, 5, 5}, c[3] = {10, 0, 0};
    const int S = surftest::add_srevolution(
        f.sb, 1.5 * kPi, 2 * kPi, A0, A1,
        surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, kY, kZ, 0, 2 * kPi)));
    std::vector<int> order;
    if (two_tcyls) {
      order = {f.entry(0, 11, N1, 1), f.entry(0, 6, T1, 2), f.entry(0, 6, T2, 3)};
    } else {
      const double po[3] = {0, 0, 3};
      order = {f.entry(0, 11, surftest::add_plane(f.sb, po, kX, kY), 1)};
    }
    const std::string before = solvertest::srev_bytes(f.srev(S));
    EXPECT_EQ(srev_solver_type11a(&f.sb.b, 0, &f.table, S, (int)order.size(), order.data(),
                                  &f.faces, &f.edges, &f.vertices, kFixTol),
              -1);
    EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
    const char* line = two_tcyls ? "Error 2 in fillet block set for type 6 constraint\n"
                                 : "Error 0 in fillet block set for type 11 constraint\n";
    EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
  }
}

}  // namespace
