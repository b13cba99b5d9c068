// Surfaces of revolution met along a circle by a neighbour whose generator is of the other
// kind: a cone beside a circular tabulated cylinder, a pipe run (pipe, bend, pipe) solved
// bend first, a pipe beside a sphere-like surface, and the re-fit of such an edge alone.
// Fixtures are closed forms 1e-6 off; shared edges and vertices are sampled afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/srev_type7_fixes.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "support/log_capture.h"
#include "support/srev_solver_fixtures.h"

namespace {

using solvertest::dot;
using solvertest::arc_edge;
using solvertest::line_srev;
using solvertest::kFixTol;

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
const double e = 1e-6;

int arc_srev(solvertest::face_fixture& f, const double* A0, const double* A1, const double* c,
             double r, const double* x, const double* y, double a0, double a1) {
  return surftest::add_srevolution(f.sb, 0.0, 2 * kPi, A0, A1,
                                   surftest::gen(GCO_CONIC, surftest::arc(c, r, x, y, a0, a1)));
}

double srev_residual(const gco::srevolution* s, const double* p) {
  return s->curve->curve_type == GCO_CONIC ? solvertest::arc_srev_residual(s, p)
                                           : solvertest::line_srev_residual(s, p);
}

void unit(double* v) {
  const double l = std::sqrt(dot(v, v));
  for (int i = 0; i < 3; ++i) v[i] /= l;
}

// Axis point and unit direction of an srevolution.
void axis_of(const gco::srevolution* s, double* A, double* d) {
  const double* P = s->axis->sections[0].points;
  for (int i = 0; i < 3; ++i) {
    A[i] = P[i];
    d[i] = P[3 + i] - P[i];
  }
  unit(d);
}

// Unit normal at X of an srevolution with a straight generator parallel to its axis (the
// radial way) or with an arc generator (from the arc centre's circle to X).
void srev_normal(const gco::srevolution* s, const double* X, double* n) {
  double A[3], d[3];
  axis_of(s, A, d);
  const double v[3] = {X[0] - A[0], X[1] - A[1], X[2] - A[2]};
  const double t = dot(v, d);
  double w[3];
  for (int i = 0; i < 3; ++i) w[i] = v[i] - t * d[i];
  if (s->curve->curve_type != GCO_CONIC) {
    for (int i = 0; i < 3; ++i) n[i] = w[i];
    unit(n);
    return;
  }
  const auto* c = static_cast<const gco::conic*>(s->curve->curve);
  double Z[3], tz, rz;
  for (int i = 0; i < 3; ++i) Z[i] = dot(c->orient[i], c->vertex);
  solvertest::axis_station(s, Z, &tz, &rz);
  unit(w);
  for (int i = 0; i < 3; ++i) n[i] = X[i] - (A[i] + tz * d[i] + rz * w[i]);
  unit(n);
}

// The sine between the two surfaces' normals at X.
double normal_gap(const gco::srevolution* a, const gco::srevolution* b, const double* X) {
  double n1[3], n2[3];
  srev_normal(a, X, n1);
  srev_normal(b, X, n2);
  const double c[3] = {n1[1] * n2[2] - n1[2] * n2[1], n1[2] * n2[0] - n1[0] * n2[2],
                       n1[0] * n2[1] - n1[1] * n2[0]};
  return std::sqrt(dot(c, c));
}

// Curve samples and vertices of edge ei lie on both srevolutions, which are tangent there.
void expect_shared_tangent(solvertest::face_fixture& f, int ei, int a, int b) {
  for (const auto& p : solvertest::curve_samples(&f.sb.b, f.curve_of(ei), 16)) {
    EXPECT_LT(srev_residual(f.srev(a), p.data()), kFixTol);
    EXPECT_LT(srev_residual(f.srev(b), p.data()), kFixTol);
    EXPECT_LT(normal_gap(f.srev(a), f.srev(b), p.data()), kFixTol);
  }
  for (const int v : {f.edges[ei].start, f.edges[ei].end}) {
    EXPECT_LT(srev_residual(f.srev(a), f.org(v)), kFixTol);
    EXPECT_LT(srev_residual(f.srev(b), f.org(v)), kFixTol);
  }
}

const double* gen_points(gco::srevolution* s) {
  return static_cast<gco::string*>(s->curve->curve)->sections[0].points;
}

// A cone beside the circular cylinder of radius 2 about z (a tcylinder): the cone becomes
// that cylinder, both generator ends at radius 2 in one radial direction, and the circle edge
// at z = 5 lies on both.
TEST(SrevType7Fixes, ConeBesideCircularTcylinder) {
  testlog::captured_log log;
  reset_options();
  progress_log.debug = 1;
  fix_debug = 1;
  solvertest::face_fixture f(2);
  const double d1[3] = {0, 0, 5};
  const int T = surftest::add_tcylinder(
      f.sb, 0.0, 1.0, kO, d1, surftest::gen(GCO_CONIC, surftest::arc(kO, 2.0, kX, kY, 0, 2 * kPi)));
  const double A0[3] = {e, 0, 5}, A1[3] = {0, e, 8}, G0[3] = {2 + e, 0, 5}, G1[3] = {2.3, 0, 8};
  const int S = line_srev(f, A0, A1, G0, G1);
  const double c[3] = {0, 0, 5 + e};
  const int ei = arc_edge(f, c, 2 + e, kX, kY, 0.3, 2.0, S, T);
  const int item = f.entry(0, 7, T, 1);
  const int result = fix_srev_type7t(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices);
  fix_debug = 0;
  ASSERT_EQ(result, 0) << log.text();
  const double* ax = f.srev(S)->axis->sections[0].points;
  const double* g = gen_points(f.srev(S));
  for (int j = 0; j < 2; ++j) {
    EXPECT_NEAR(ax[3 * j], 0.0, 1e-15);
    EXPECT_NEAR(ax[3 * j + 1], 0.0, 1e-15);
    EXPECT_NEAR(std::hypot(g[3 * j], g[3 * j + 1]), 2.0, 1e-12);
  }
  EXPECT_NEAR(std::atan2(g[1], g[0]), std::atan2(g[4], g[3]), 1e-12);
  EXPECT_NE(log.text().find("srev type7t modded generator \n"), std::string::npos);
  for (const auto& p : solvertest::curve_samples(&f.sb.b, f.curve_of(ei), 16)) {
    EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, kFixTol);
    EXPECT_NEAR(p[2], 5.0, 2e-6);
    EXPECT_LT(solvertest::line_srev_residual(f.srev(S), p.data()), kFixTol);
  }
  for (const int v : {f.edges[ei].start, f.edges[ei].end}) {
    EXPECT_NEAR(std::hypot(f.org(v)[0], f.org(v)[1]), 2.0, kFixTol);
    EXPECT_LT(solvertest::line_srev_residual(f.srev(S), f.org(v)), kFixTol);
    EXPECT_EQ(f.vertices[v].ctype, 1);
  }
}

// Refusals leave the surface bit-identical and refix nothing, also where the axis had
// already been placed.
TEST(SrevType7Fixes, Type7tRefusals) {
  struct refusal {
    const char* what;
    bool plane_neighbour, arc_generator, three_points, string_tcyl, apex;
    const char* line;  // expected in the log, or null for none
  };
  const refusal cases[] = {
      {"plane neighbour", true, false, false, false, false, nullptr},
      {"arc generator", false, true, false, false, false, "Error in srev type7t generator curves\n"},
      {"tcylinder of a line", false, false, false, true, false, "Error in srev type7t generator curves\n"},
      {"three-point generator", false, false, true, false, false, "Error in srev type7t generator curve\n"},
      // The axis could be moved, but the generator has no radial direction there.
      {"cone apex on the cylinder's axis", false, false, false, false, true, nullptr},
  };
  for (const refusal& k : cases) {
    SCOPED_TRACE(k.what);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(2);
    const double d1[3] = {0, 0, 5}, l0[3] = {2, 0, 0}, l1[3] = {0, 2, 0};
    int T;
    if (k.plane_neighbour)
      T = surftest::add_plane(f.sb, kO, kX, kY);
    else
      T = surftest::add_tcylinder(
          f.sb, 0.0, 1.0, kO, d1,
          k.string_tcyl ? surftest::gen(GCO_STRING, surftest::line(l0, l1))
                        : surftest::gen(GCO_CONIC, surftest::arc(kO, 2.0, kX, kY, 0, 2 * kPi)));
    const double A0[3] = {e, 0, 5}, A1[3] = {0, e, 8};
    gco::generator* g;
    if (k.arc_generator) {
      const double c[3] = {0, 0, 6};
      g = surftest::gen(GCO_CONIC, surftest::arc(c, 2.0, kX, kZ, -1.0, 0.0));
    } else if (k.three_points) {
      g = surftest::gen(GCO_STRING, surftest::polyline({2, 0, 5, 2, 0, 6, 2, 0, 8}));
    } else {
      const double G0[3] = {k.apex ? 0.0 : 2 + e, 0, 5}, G1[3] = {2, 0, 8};
      g = surftest::gen(GCO_STRING, surftest::line(G0, G1));
    }
    const int S = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, A0, A1, g);
    const double c[3] = {0, 0, 5 + e};
    const int ei = arc_edge(f, c, 2 + e, kX, kY, 0.3, 2.0, S, T);
    const std::string before = solvertest::srev_bytes(f.srev(S));
    const double v0[3] = {f.org(f.edges[ei].start)[0], f.org(f.edges[ei].start)[1],
                          f.org(f.edges[ei].start)[2]};
    const int item = f.entry(0, 7, T, 1);
    EXPECT_EQ(fix_srev_type7t(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices), -1);
    EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.org(f.edges[ei].start)[i], v0[i]);
    if (k.line != nullptr)
      EXPECT_NE(log.text().find(k.line), std::string::npos) << log.text();
    else
      EXPECT_EQ(log.text().find("Error"), std::string::npos) << log.text();
  }
}

// Pipe P1 along z (radius 1, ending at z = 5), a ring bend about an axis near the line
// (3, t, 5) turning the run to pipe P2 along x at z = 8. The bend is solved against P1 (its
// axis made square to P1's, its circle centred on P1's axis with P1's radius), then P2
// against the bend (its axis a tangent of the bend's centre circle). Afterwards both shared
// circles lie on their two surfaces, which are tangent there.
TEST(SrevType7Fixes, PipeRunBendThenPipe) {
  for (const bool square : {false, true}) {
    SCOPED_TRACE(square ? "bend axis already square to the pipe" : "bend axis 1e-6 off");
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(3);
    const double p0[3] = {0, 0, 0}, p1[3] = {0, 0, 5}, q0[3] = {1, 0, 0}, q1[3] = {1, 0, 5};
    const int P1 = line_srev(f, p0, p1, q0, q1);
    const double B0[3] = {3 + (square ? 0 : e), -2, 5}, B1[3] = {3, 2, 5 + (square ? 0 : e)};
    const double bc[3] = {e, 0, 5 - e};
    const int B = arc_srev(f, B0, B1, bc, 1 + e, kX, kY, 0.0, 2 * kPi);
    const double r0[3] = {3, e, 8}, r1[3] = {8, 0, 8 + e}, s0[3] = {3, 1 + e, 8}, s1[3] = {8, 1, 8};
    const int P2 = line_srev(f, r0, r1, s0, s1);
    const double c1[3] = {0, 0, 5 + e}, c2[3] = {3 - e, 0, 8};
    const int E1 = arc_edge(f, c1, 1 - e, kX, kY, 0.3, 2.0, B, P1);
    const int E2 = arc_edge(f, c2, 1 + e, kY, kZ, 0.3, 2.0, B, P2);
    f.faces[2].list.push_back(E2);
    f.faces[2].nreal = 1;
    const int item = f.entry(0, 7, P1, 1);
    const double* old_axis = f.srev(B)->axis->sections[0].points;
    const double B0c[3] = {old_axis[0], old_axis[1], old_axis[2]};
    ASSERT_EQ(fix_srev_type7c(&f.sb.b, 0, &f.table, B, item, &f.faces, &f.edges, &f.vertices), 0)
        << log.text();
    double Ab[3], nb[3];
    axis_of(f.srev(B), Ab, nb);
    EXPECT_NEAR(nb[2], 0.0, 1e-12);  // square to P1's axis
    const auto* bend = static_cast<const gco::conic*>(f.srev(B)->curve->curve);
    double Z[3];
    for (int i = 0; i < 3; ++i) Z[i] = dot(bend->orient[i], bend->vertex);
    EXPECT_NEAR(std::hypot(Z[0], Z[1]), 0.0, 1e-12);  // centred on P1's axis
    EXPECT_NEAR(bend->hmajor, 1.0, 1e-12);
    if (square) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.srev(B)->axis->sections[0].points[i], B0c[i], 1e-12);
    }
    ASSERT_EQ(f.sb.b.slots[f.curve_of(E1)].header->type, GCO_CONIC);
    expect_shared_tangent(f, E1, B, P1);

    const int item2 = f.entry(2, 7, B, 0);
    ASSERT_EQ(fix_srev_type7s(&f.sb.b, 2, &f.table, P2, item2, &f.faces, &f.edges, &f.vertices), 0)
        << log.text();
    // P2's axis: square to the bend's axis, in the plane of its centre circle, and as far from
    // that circle's centre as the circle's radius, so a tangent of it.
    double A2[3], d2[3], tz, K;
    axis_of(f.srev(P2), A2, d2);
    EXPECT_NEAR(dot(d2, nb), 0.0, 1e-12);
    solvertest::axis_station(f.srev(B), Z, &tz, &K);
    double Cc[3];
    for (int i = 0; i < 3; ++i) Cc[i] = Ab[i] + tz * nb[i];
    const double w[3] = {A2[0] - Cc[0], A2[1] - Cc[1], A2[2] - Cc[2]};
    EXPECT_NEAR(dot(w, nb), 0.0, 1e-12);
    const double along = dot(w, d2);
    EXPECT_NEAR(std::sqrt(dot(w, w) - along * along), K, 1e-12);
    const double* g2 = gen_points(f.srev(P2));
    double t0, rr0, t1, rr1;
    solvertest::axis_station(f.srev(P2), g2, &t0, &rr0);
    solvertest::axis_station(f.srev(P2), g2 + 3, &t1, &rr1);
    EXPECT_NEAR(rr0, 1.0, 1e-12);
    EXPECT_NEAR(rr1, 1.0, 1e-12);
    ASSERT_EQ(f.sb.b.slots[f.curve_of(E2)].header->type, GCO_CONIC);
    expect_shared_tangent(f, E2, B, P2);
    expect_shared_tangent(f, E1, B, P1);
  }
}

// A straight pipe along x beside a sphere of radius 2 about z (its arc's centre on the axis):
// the pipe's axis goes through the centre square to the sphere's axis, its radius becomes 2,
// and the great circle x = 0 is the shared edge.
TEST(SrevType7Fixes, PipeBesideSphereLikeSurface) {
  testlog::captured_log log;
  reset_options();
  progress_log.debug = 1;
  fix_debug = 1;
  solvertest::face_fixture f(2);
  const double z0[3] = {0, 0, -3}, z1[3] = {0, 0, 3};
  const int N = arc_srev(f, z0, z1, kO, 2.0, kX, kZ, -kPi / 2, kPi / 2);
  const double A0[3] = {0, e, 0}, A1[3] = {5, 0, e}, G0[3] = {0, 0, 2 + e}, G1[3] = {5, 0, 2};
  const int S = line_srev(f, A0, A1, G0, G1);
  const double c[3] = {e, 0, 0};
  const int ei = arc_edge(f, c, 2 + e, kY, kZ, 0.3, 2.0, S, N);
  const int item = f.entry(0, 7, N, 1);
  const int result = fix_srev_type7s(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices);
  fix_debug = 0;
  ASSERT_EQ(result, 0) << log.text();
  EXPECT_NE(log.text().find("srev type7s modified axis \n"), std::string::npos);
  double A[3], d[3];
  axis_of(f.srev(S), A, d);
  EXPECT_NEAR(d[2], 0.0, 1e-12);
  const double along = dot(A, d);
  EXPECT_NEAR(std::sqrt(dot(A, A) - along * along), 0.0, 1e-12);  // through the centre
  for (const auto& p : solvertest::curve_samples(&f.sb.b, f.curve_of(ei), 16)) {
    EXPECT_NEAR(std::sqrt(dot(p.data(), p.data())), 2.0, kFixTol);
    EXPECT_LT(solvertest::line_srev_residual(f.srev(S), p.data()), kFixTol);
  }
  for (const int v : {f.edges[ei].start, f.edges[ei].end}) {
    EXPECT_NEAR(std::sqrt(dot(f.org(v), f.org(v))), 2.0, kFixTol);
    EXPECT_LT(solvertest::line_srev_residual(f.srev(S), f.org(v)), kFixTol);
  }
}

TEST(SrevType7Fixes, Type7sRefusals) {
  for (const bool cone : {true, false}) {
    SCOPED_TRACE(cone ? "generator not parallel to the axis" : "three-point generator");
    testlog::captured_log log;
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
    solvertest::face_fixture f(2);
    const double z0[3] = {0, 0, -3}, z1[3] = {0, 0, 3};
    const int N = arc_srev(f, z0, z1, kO, 2.0, kX, kZ, -kPi / 2, kPi / 2);
    const double A0[3] = {0, e, 0}, A1[3] = {5, 0, e}, G0[3] = {0, 0, 2}, G1[3] = {5, 0, 2.5};
    const int S = cone ? line_srev(f, A0, A1, G0, G1)
                       : surftest::add_srevolution(
                             f.sb, 0.0, 2 * kPi, A0, A1,
                             surftest::gen(GCO_STRING, surftest::polyline({0, 0, 2, 1, 0, 2, 5, 0, 2})));
    const double c[3] = {e, 0, 0};
    arc_edge(f, c, 2 + e, kY, kZ, 0.3, 2.0, S, N);
    const std::string before = solvertest::srev_bytes(f.srev(S));
    const int item = f.entry(0, 7, N, 1);
    EXPECT_EQ(fix_srev_type7s(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices), -1);
    fix_debug = 0;
    EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
    const char* line = cone ? "Error in srev type7ss srev definition\n"
                            : "Error in srev type7s generator curve\n";
    EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
  }
}

// The edge's station on the pipe P (axis along x at z = 8, radius 1, u = (x - 3) / 5) from
// its vertices' marks: fixed vertices or ones held by a curve across the circle give it.
TEST(SrevType7Fixes, EchoEdgeStationFromVertexMarks) {
  struct mark_case {
    const char* what;
    int ctype0, ctype1;
    bool meridian_hold1;  // the second vertex held by P's meridian line through it
    double expect_u;
    bool over_constrained;
  };
  const mark_case cases[] = {
      {"both fixed, 1e-3 apart", 2, 2, false, 0.1005, true},
      {"first fixed", 2, 0, false, 0.1, false},
      {"second held across the circle", 0, 1, true, 0.101, false},
      {"both free", 0, 0, false, 0.1005, false},
  };
  for (const mark_case& k : cases) {
    SCOPED_TRACE(k.what);
    testlog::captured_log log;
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
    solvertest::face_fixture f(2);
    const double r0[3] = {3, 0, 8}, r1[3] = {8, 0, 8}, s0[3] = {3, 1, 8}, s1[3] = {8, 1, 8};
    const int P = line_srev(f, r0, r1, s0, s1);
    const double b0[3] = {3, -2, 5}, b1[3] = {3, 2, 5}, bc[3] = {3, 0, 8};
    const int B = arc_srev(f, b0, b1, bc, 1.0, kY, kZ, 0.0, 2 * kPi);
    const double x0 = 3.5, x1 = 3.505, a0 = 0.3, a1 = 2.0;
    const double p0[3] = {x0, std::cos(a0), 8 + std::sin(a0)};
    const double p1[3] = {x1, std::cos(a1), 8 + std::sin(a1)};
    const int v0 = f.vertex(p0), v1 = f.vertex(p1);
    const double c[3] = {0.5 * (x0 + x1), 0, 8};
    const int ei =
        f.edge(f.sb.add(GCO_CONIC, surftest::arc(c, 1.0, kY, kZ, a0, a1)), v0, v1, B, P);
    f.vertices[v0].ctype = k.ctype0;
    f.vertices[v1].ctype = k.ctype1;
    if (k.meridian_hold1) {
      const double m0[3] = {2, p1[1], p1[2]}, m1[3] = {9, p1[1], p1[2]};
      f.vertices[v1].fix_id1 = f.sb.add(GCO_STRING, surftest::line(m0, m1));
    }
    const int result = fix_srev_echo_type7s_edge(&f.sb.b, B, P, ei, &f.edges, &f.vertices);
    fix_debug = 0;
    ASSERT_EQ(result, 0) << log.text();
    const double x = 3 + 5 * k.expect_u;
    for (const auto& p : solvertest::curve_samples(&f.sb.b, f.curve_of(ei), 8)) {
      EXPECT_NEAR(p[0], x, 1e-9);
      EXPECT_NEAR(std::hypot(p[1], p[2] - 8), 1.0, 1e-9);
    }
    const bool line = log.text().find("Edge ype 7s vertex Error - over constrained vertices\n") !=
                      std::string::npos;
    EXPECT_EQ(line, k.over_constrained) << log.text();
    if (k.ctype0 == 2) {
      EXPECT_EQ(f.org(v0)[0], x0);  // a fixed vertex stays
    }
  }
}

TEST(SrevType7Fixes, EchoEdgeNeedsAStraightGenerator) {
  testlog::captured_log log;
  reset_options();
  solvertest::face_fixture f(2);
  const double b0[3] = {3, -2, 5}, b1[3] = {3, 2, 5}, bc[3] = {3, 0, 8};
  const int B = arc_srev(f, b0, b1, bc, 1.0, kY, kZ, 0.0, 2 * kPi);
  const double c[3] = {3, 0, 8};
  const int ei = arc_edge(f, c, 1.0, kY, kZ, 0.3, 2.0, B, B);
  EXPECT_EQ(fix_srev_echo_type7s_edge(&f.sb.b, B, B, ei, &f.edges, &f.vertices), -1);
}

}  // namespace
