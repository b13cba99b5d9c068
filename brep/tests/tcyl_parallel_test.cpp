// Parallel tcylinder solvers on closed-form fixtures 1e-6 off: two cylinders whose profiles
// meet at right angles along a ruling (type 4), two half cylinders sharing both boundary
// rulings (type 4b, arc and five-point pcurve generators), and a planar strip against a
// cylinder (type 12, both ways round). Shared edges and vertices are sampled against the
// surfaces afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/layer_services.h"
#include "brep/solvers/tcyl_line_shift.h"
#include "brep/solvers/tcyl_parallel.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "support/log_capture.h"
#include "support/srev_solver_fixtures.h"
#include "support/surface_fixtures.h"

namespace {

using solvertest::dot;
using solvertest::kFixTol;

const double kPi = 3.14159265358979323846;
const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

double cyl_gap(const double* X, const double* C, const double* d, double r) {
  double w[3] = {X[0] - C[0], X[1] - C[1], X[2] - C[2]};
  const double s = dot(w, d);
  for (int i = 0; i < 3; ++i) w[i] -= s * d[i];
  return std::fabs(std::sqrt(dot(w, w)) - r);
}

struct tcyl_fixture : solvertest::face_fixture {
  testlog::captured_log log;
  int S = -1, O = -1;
  tcyl_fixture() : face_fixture(2) {
    reset_options();
    install_layer_services();
    progress_log.debug = 1;
  }
  gco::tcylinder* tc(int id) { return static_cast<gco::tcylinder*>(sb.record(id)); }
  int shared(const double* p, const double* q, int form1, int form2) {
    const int v0 = vertex(p), v1 = vertex(q);
    const int E = edge(sb.add(GCO_STRING, surftest::line(p, q)), v0, v1, S, O);
    edges[E].form1 = form1;
    edges[E].form2 = form2;
    return E;
  }
  // The direction of a tcylinder record.
  void direction(int id, double* d) {
    const double* P = static_cast<gco::string*>(tc(id)->directrix->curve)->sections[0].points;
    for (int i = 0; i < 3; ++i) d[i] = P[3 + i] - P[i];
    const double l = std::sqrt(dot(d, d));
    for (int i = 0; i < 3; ++i) d[i] /= l;
  }
  // Centre, radius and direction of a circular tcylinder record (for its gap).
  double circle_gap(int id, const double* X) {
    const auto* c = static_cast<gco::conic*>(tc(id)->curve->curve);
    double C[3], d[3];
    for (int i = 0; i < 3; ++i) C[i] = dot(c->orient[i], c->vertex);
    direction(id, d);
    return cyl_gap(X, C, d, c->hmajor);
  }
};

// Cylinder S (radius 1 about z, its quarter ending at (1, 0)) meets cylinder O (radius 1
// about (1, 1)) at right angles along the ruling through (1, 0). S is tilted and shifted
// 1e-6: its direction becomes O's, its generator moves so that the meeting ruling lies on
// both, and every shared edge (one, or three with the multi-match line) goes onto it; a
// vertex held by another curve moves too and is held by this edge afterwards.
TEST(TcylParallel, Type4ProfilesMeetAlongRuling) {
  for (const int nedges : {1, 3}) {
    SCOPED_TRACE(nedges);
    tcyl_fixture f;
    const double Co[3] = {1, 1, 0}, D0[3] = {0, 0, 0}, D1[3] = {0, 0, 2};
    f.O = surftest::add_tcylinder(
        f.sb, 0.0, 2.0, D0, D1, surftest::gen(GCO_CONIC, surftest::arc(Co, 1.0, kX, kY, kPi, 1.5 * kPi)));
    const double Cs[3] = {1e-6, -1e-6, 0}, E1[3] = {1e-6, 1e-6, 2};
    f.S = surftest::add_tcylinder(
        f.sb, 0.0, 2.0, D0, E1, surftest::gen(GCO_CONIC, surftest::arc(Cs, 1.0, kX, kY, -0.5 * kPi, 0)));
    std::vector<int> E;
    for (int k = 0; k < nedges; ++k) {
      const double p[3] = {1 + 1e-6, 0, 2.0 * k / nedges}, q[3] = {1, 1e-6, 2.0 * (k + 1) / nedges};
      E.push_back(f.shared(p, q, 2, 2));
    }
    f.vertices[f.edges[E[0]].start].ctype = 1;
    f.vertices[f.edges[E[0]].start].fix_id1 = 999;
    const int k = f.entry(0, 4, f.O, 1);
    const double org[3] = {1 + 1e-6, 1e-6, 1};
    for (int i = 0; i < 3; ++i) f.table[0].constraints[k].org[i] = org[i];
    fix_debug = 1;
    const int rc = tcyl_solver_type4(&f.sb.b, 0, &f.table, f.S, k, &f.faces, &f.edges, &f.vertices);
    fix_debug = 0;
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(f.log.text().find("multi match") != std::string::npos, nedges == 3);
    double d[3];
    f.direction(f.S, d);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], kZ[i], 1e-15);
    for (const int e : E) {
      for (const auto& X : solvertest::curve_samples(&f.sb.b, f.curve_of(e), 8)) {
        EXPECT_LT(cyl_gap(X.data(), Co, kZ, 1.0), kFixTol);
        EXPECT_LT(f.circle_gap(f.S, X.data()), kFixTol);
      }
      for (const int v : {f.edges[e].start, f.edges[e].end}) {
        EXPECT_LT(cyl_gap(f.org(v), Co, kZ, 1.0), kFixTol);
        EXPECT_LT(f.circle_gap(f.S, f.org(v)), kFixTol);
        EXPECT_NEAR(f.org(v)[0], 1.0, 2e-6);
        EXPECT_NEAR(f.org(v)[1], 0.0, 2e-6);
        EXPECT_EQ(f.vertices[v].ctype, 1);
        EXPECT_EQ(f.vertices[v].fix_id1, f.curve_of(e));
      }
    }
  }
}

// A string generator cannot be moved by type 4: the solve is refused and the surface is left
// bit for bit, its direction too.
TEST(TcylParallel, Type4StringGeneratorRefused) {
  tcyl_fixture f;
  const double Co[3] = {1, 1, 0}, D0[3] = {0, 0, 0}, D1[3] = {0, 0, 2}, E1[3] = {1e-6, 0, 2};
  f.O = surftest::add_tcylinder(f.sb, 0.0, 2.0, D0, D1,
                                surftest::gen(GCO_CONIC, surftest::arc(Co, 1.0, kX, kY, kPi, 1.5 * kPi)));
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  f.S = surftest::add_tcylinder(f.sb, 0.0, 2.0, D0, E1, surftest::gen(GCO_STRING, surftest::line(a, b)));
  const double p[3] = {1, 0, 0}, q[3] = {1, 0, 2};
  f.shared(p, q, 2, 2);
  const int k = f.entry(0, 4, f.O, 1);
  f.table[0].constraints[k].org[0] = 1;
  const std::string before = solvertest::tcyl_bytes(f.tc(f.S));
  EXPECT_EQ(tcyl_solver_type4(&f.sb.b, 0, &f.table, f.S, k, &f.faces, &f.edges, &f.vertices), -1);
  EXPECT_EQ(solvertest::tcyl_bytes(f.tc(f.S)), before);
}

// Two half cylinders of radius 1 about z sharing the rulings through (1, 0) and (-1, 0): this
// generator's ends are 1e-6 off those rulings. An arc generator becomes the arc through the
// two moved ends; a five-point pcurve generator moves its control points by the end shifts
// a, b blended along the net (the second by 3a/4 + b/4, the middle by (a + b)/2). Both
// edges go onto the rulings.
TEST(TcylParallel, Type4bHalfCylinders) {
  for (const bool pcurve : {false, true}) {
    SCOPED_TRACE(pcurve ? "pcurve" : "arc");
    tcyl_fixture f;
    const double O0[3] = {0, 0, 0}, D0[3] = {0, 0, 0}, D1[3] = {0, 0, 2}, E1[3] = {1e-6, -1e-6, 2};
    f.O = surftest::add_tcylinder(f.sb, 0.0, 2.0, D0, D1,
                                  surftest::gen(GCO_CONIC, surftest::arc(O0, 1.0, kX, kY, kPi, 2 * kPi)));
    const double w = std::sqrt(0.5);
    // Ends (1 + 2e-6, 1e-6) and (-1 - 1e-6, -3e-6).
    const std::vector<double> net = {1 + 2e-6, 1e-6, 0, 1, 1, 1, 0, w, 0, 1, 0, 1,
                                     -1, 1, 0, w, -1 - 1e-6, -3e-6, 0, 1};
    gco::generator* g =
        pcurve ? surftest::gen(GCO_PCURVE, surftest::nurbs(2, net, {0, 0, 0.5, 0.5, 1, 1}, 1))
               : surftest::gen(GCO_CONIC, surftest::arc(D0, 1 + 1e-6, kX, kY, 1e-6, kPi - 2e-6));
    f.S = surftest::add_tcylinder(f.sb, 0.0, 2.0, D0, E1, g);
    const std::vector<double> before_net =
        pcurve ? std::vector<double>(static_cast<gco::pcurve*>(f.tc(f.S)->curve->curve)->points,
                                     static_cast<gco::pcurve*>(f.tc(f.S)->curve->curve)->points + 20)
               : std::vector<double>();
    // Edge through this end (form 2 here, 1 on O) listed first.
    const double p1[3] = {-1, 1e-6, 0}, q1[3] = {-1 + 1e-6, 0, 2};
    const double p0[3] = {1 + 1e-6, 0, 0}, q0[3] = {1, -1e-6, 2};
    const int Eb = f.shared(p1, q1, 2, 1);
    const int Ea = f.shared(p0, q0, 1, 2);
    const int k = f.entry(0, 4, f.O, 1);
    ASSERT_EQ(tcyl_solver_type4(&f.sb.b, 0, &f.table, f.S, k, &f.faces, &f.edges, &f.vertices), 0);

    const gco::generator* ng = f.tc(f.S)->curve;
    double ends[6];
    if (pcurve) {
      ASSERT_EQ(ng->curve_type, GCO_PCURVE);
      const double* P = static_cast<gco::pcurve*>(ng->curve)->points;
      const double a[2] = {-2e-6, -1e-6}, b[2] = {1e-6, 3e-6};
      for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 2; ++i)
          EXPECT_NEAR(P[4 * j + i], before_net[4 * j + i] + a[i] * (4 - j) / 4.0 + b[i] * j / 4.0, 1e-15);
      EXPECT_NEAR(P[4 * 1 + 0], before_net[4] + 0.75 * a[0] + 0.25 * b[0], 1e-15);
      EXPECT_NEAR(P[4 * 2 + 1], before_net[9] + 0.5 * (a[1] + b[1]), 1e-15);
      for (int j = 0; j < 5; ++j) EXPECT_EQ(P[4 * j + 3], before_net[4 * j + 3]);
      const double t[2] = {0.0, 1.0};
      ASSERT_EQ(eval_generator_curve(const_cast<gco::generator*>(ng), 2, t, 1, ends), 0);
    } else {
      ASSERT_EQ(ng->curve_type, GCO_CONIC);
      const double t[2] = {0.0, 1.0};
      ASSERT_EQ(eval_generator_curve(const_cast<gco::generator*>(ng), 2, t, 1, ends), 0);
      EXPECT_NEAR(static_cast<gco::conic*>(ng->curve)->hmajor, 1.0, 2e-6);
    }
    EXPECT_NEAR(ends[0], 1.0, 1e-12);
    EXPECT_NEAR(ends[1], 0.0, 1e-12);
    EXPECT_NEAR(ends[3], -1.0, 1e-12);
    EXPECT_NEAR(ends[4], 0.0, 1e-12);
    for (const int e : {Ea, Eb}) {
      for (const auto& X : solvertest::curve_samples(&f.sb.b, f.curve_of(e), 8))
        EXPECT_LT(cyl_gap(X.data(), O0, kZ, 1.0), 1e-12);
      for (const int v : {f.edges[e].start, f.edges[e].end}) {
        EXPECT_NEAR(std::fabs(f.org(v)[0]), 1.0, 1e-12);
        EXPECT_NEAR(f.org(v)[1], 0.0, 1e-12);
      }
    }
  }
}

// Distance of X from the plane of a planar tcylinder record (its generator line and
// direction).
double strip_gap(tcyl_fixture& f, int id, const double* X) {
  const double* G = static_cast<gco::string*>(f.tc(id)->curve->curve)->sections[0].points;
  double d[3];
  f.direction(id, d);
  const double g[3] = {G[3] - G[0], G[4] - G[1], G[5] - G[2]};
  double n[3] = {g[1] * d[2] - g[2] * d[1], g[2] * d[0] - g[0] * d[2], g[0] * d[1] - g[1] * d[0]};
  const double l = std::sqrt(dot(n, n));
  for (double& e : n) e /= l;
  const double w[3] = {X[0] - G[0], X[1] - G[1], X[2] - G[2]};
  return std::fabs(dot(w, n));
}

// A planar strip (generator the line (0, 0)-(2, 0), 1e-6 off) against the cylinder of
// radius 1 about (3, 0) meeting it along the ruling through (2, 0): with iso_type 1 the
// direction is the cylinder's own, even against this strip's sense; otherwise the strip is
// turned so that its plane holds the cylinder's direction. Either way the strip is moved
// onto the cylinder's ruling at value2 = pi and the shared edge lies on that ruling.
TEST(TcylParallel, Type12StripAgainstCylinder) {
  for (const int iso_type : {1, 0}) {
    SCOPED_TRACE(iso_type);
    tcyl_fixture f;
    const double Co[3] = {3, 0, 0}, D0[3] = {0, 0, 0}, Dn[3] = {0, 0, -2}, E1[3] = {0, 1e-6, 2};
    f.O = surftest::add_tcylinder(f.sb, 0.0, 2.0, D0, Dn,
                                  surftest::gen(GCO_CONIC, surftest::arc(Co, 1.0, kX, kY, 0, 2 * kPi)));
    const double a[3] = {1e-6, 0, 0}, b[3] = {2, 2e-6, 1e-6};
    f.S = surftest::add_tcylinder(f.sb, 0.0, 2.0, D0, E1, surftest::gen(GCO_STRING, surftest::line(a, b)));
    const double p[3] = {2 + 1e-6, 0, 0}, q[3] = {2, 1e-6, -2};
    const int E = f.shared(p, q, 2, 5);
    const int k = f.entry(0, 12, f.O, 1, iso_type, 1.0, kPi);
    ASSERT_EQ(tcyl_solver_type12(&f.sb.b, 0, &f.table, f.S, k, &f.faces, &f.edges, &f.vertices), 0);
    double d[3];
    f.direction(f.S, d);
    if (iso_type == 1) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], -kZ[i], 1e-15);
    } else {
      // The strip's plane holds the cylinder's direction, and its line stays square to it.
      const double* G = static_cast<gco::string*>(f.tc(f.S)->curve->curve)->sections[0].points;
      const double g[3] = {G[3] - G[0], G[4] - G[1], G[5] - G[2]};
      EXPECT_NEAR(dot(g, d), 0.0, 1e-15);
      double nd[3] = {0, 0, 1};
      EXPECT_LT(strip_gap(f, f.S, G) + std::fabs(strip_gap(f, f.S, nd) - strip_gap(f, f.S, D0)), 1e-12);
    }
    for (const auto& X : solvertest::curve_samples(&f.sb.b, f.curve_of(E), 8)) {
      EXPECT_LT(cyl_gap(X.data(), Co, kZ, 1.0), kFixTol);
      EXPECT_LT(strip_gap(f, f.S, X.data()), kFixTol);
    }
    for (const int v : {f.edges[E].start, f.edges[E].end}) {
      EXPECT_NEAR(f.org(v)[0], 2.0, 1e-12);
      EXPECT_NEAR(f.org(v)[1], 0.0, 1e-12);
      EXPECT_LT(strip_gap(f, f.S, f.org(v)), kFixTol);
    }
  }
}

// A cylinder of radius 1 about z, 1e-6 off, against the planar strip y = 0 along its ruling
// through (1, 0) (value1 = 0): the direction is turned into the strip's plane and the
// generator point at value1 moved onto it; the edge, a conic before, becomes the straight
// ruling in the plane. Two curved tcylinders are refused and left as they were.
TEST(TcylParallel, Type12CylinderAgainstStrip) {
  for (const bool planar : {true, false}) {
    SCOPED_TRACE(planar ? "planar neighbour" : "curved neighbour");
    tcyl_fixture f;
    const double D0[3] = {0, 0, 0}, D1[3] = {0, 0, 2}, E1[3] = {0, 1e-6, 2};
    const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, Co[3] = {3, 0, 0};
    f.O = planar ? surftest::add_tcylinder(f.sb, 0.0, 2.0, D0, D1,
                                           surftest::gen(GCO_STRING, surftest::line(a, b)))
                 : surftest::add_tcylinder(f.sb, 0.0, 2.0, D0, D1,
                                           surftest::gen(GCO_CONIC, surftest::arc(Co, 1.0, kX, kY, 0, 2 * kPi)));
    const double Cs[3] = {0, 1e-6, 0};
    f.S = surftest::add_tcylinder(f.sb, 0.0, 2.0, D0, E1,
                                  surftest::gen(GCO_CONIC, surftest::arc(Cs, 1.0, kX, kY, -kPi, kPi)));
    // A stand-in conic edge between the two ends of the ruling.
    const double c[3] = {1, 1e-6, 1};
    const int curve = f.sb.add(GCO_CONIC, surftest::arc(c, 1.0, kZ, kX, -0.5 * kPi, 0.5 * kPi));
    const double p[3] = {1, 1e-6, 0}, q[3] = {1 + 1e-6, 0, 2};
    const int E = f.edge(curve, f.vertex(p), f.vertex(q), f.S, f.O);
    const int k = f.entry(0, 12, f.O, 1, 0, 0.0, 1.0);
    const std::string before = solvertest::tcyl_bytes(f.tc(f.S));
    const int rc = tcyl_solver_type12(&f.sb.b, 0, &f.table, f.S, k, &f.faces, &f.edges, &f.vertices);
    if (!planar) {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(solvertest::tcyl_bytes(f.tc(f.S)), before);
      continue;
    }
    ASSERT_EQ(rc, 0);
    double d[3];
    f.direction(f.S, d);
    EXPECT_NEAR(d[1], 0.0, 1e-15);
    ASSERT_EQ(f.sb.b.slots[curve].header->type, GCO_STRING);
    for (const auto& X : solvertest::curve_samples(&f.sb.b, curve, 8)) {
      EXPECT_LT(std::fabs(X[1]), 1e-12);
      EXPECT_LT(f.circle_gap(f.S, X.data()), kFixTol);
    }
    for (const int v : {f.edges[E].start, f.edges[E].end}) {
      EXPECT_LT(std::fabs(f.org(v)[1]), 1e-12);
      EXPECT_LT(f.circle_gap(f.S, f.org(v)), kFixTol);
    }
  }
}

}  // namespace

namespace {

// The line shift on its own: a pcurve edge whose control points sit relative to an origin
// 5 away goes onto the line, its held vertex moved and held by this curve; a conic edge is
// refused after its vertices have moved, the conic left as it was.
TEST(TcylParallel, LineShiftPcurveAndConic) {
  for (const bool conic : {false, true}) {
    SCOPED_TRACE(conic ? "conic" : "pcurve");
    tcyl_fixture f;
    const double P[3] = {1, 2, 0}, V[3] = {0, 0, 1};
    const double o[3] = {5, 0, 0};
    int curve = conic ? f.sb.add(GCO_CONIC, surftest::arc(P, 0.5, kX, kZ, 0, 1))
                      : f.sb.add(GCO_PCURVE, surftest::nurbs(2, {-4 + 1e-6, 2, 0, 1, -4, 2 + 1e-6, 1, 1,
                                                                 -4 - 1e-6, 2, 2, 1},
                                                             {0, 0, 1, 1}, 0, o));
    const double p[3] = {1 + 1e-6, 2, 0}, q[3] = {1, 2 - 1e-6, 2};
    const int E = f.shared(p, q, 5, 5);
    static_cast<gco::edge*>(f.sb.record(f.edges[E].edge))->curvid = curve;  // in place of its string
    f.vertices[f.edges[E].start].ctype = 3;
    f.vertices[f.edges[E].start].fix_id1 = 77;
    std::string before;
    if (conic) before.assign(static_cast<const char*>(f.sb.record(curve)), sizeof(gco::conic));
    const int rc = tcyl_type6_shift(&f.sb.b, E, P, V, &f.edges, &f.vertices);
    EXPECT_EQ(rc, conic ? -1 : 0);
    for (const int v : {f.edges[E].start, f.edges[E].end}) {
      EXPECT_EQ(f.org(v)[0], 1.0);
      EXPECT_EQ(f.org(v)[1], 2.0);
      EXPECT_EQ(f.vertices[v].ctype, 1);
      EXPECT_EQ(f.vertices[v].fix_id1, curve);
    }
    EXPECT_EQ(f.vertices[f.edges[E].end].fix_end1, 1.0);
    if (conic) {
      EXPECT_EQ(std::string(static_cast<const char*>(f.sb.record(curve)), sizeof(gco::conic)), before);
      continue;
    }
    for (const auto& X : solvertest::curve_samples(&f.sb.b, curve, 8)) {
      EXPECT_NEAR(X[0], 1.0, 1e-15);
      EXPECT_NEAR(X[1], 2.0, 1e-15);
    }
  }
}

}  // namespace
