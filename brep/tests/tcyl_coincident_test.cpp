// Coincident tcylinder solvers on closed-form fixtures 1e-6 off: a cylinder split along a
// ruling (same surface), split along a circle (other extent), an elliptic cylinder whose
// neighbour runs the other way with its generator elsewhere along the direction, a prism
// of a three-section string, and a slanted pcurve edge that lies along no iso line. Shared
// edges and vertices are sampled against the closed forms afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/layer_services.h"
#include "brep/solvers/tcyl_coincident.h"
#include "brep/check/sewing_debug.h"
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
const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0};

// Distance of X from the circular cylinder of radius r about the line (C, unit d).
double cyl_gap(const double* X, const double* C, const double* d, double r) {
  double w[3] = {X[0] - C[0], X[1] - C[1], X[2] - C[2]};
  const double s = dot(w, d);
  for (int i = 0; i < 3; ++i) w[i] -= s * d[i];
  return std::fabs(std::sqrt(dot(w, w)) - r);
}

// Ellipse of half-axes A, B centred at C with major axis x and normal z (unit, square).
gco::conic* ellipse(const double* C, double A, double B, const double* x, const double* z,
                    double a0, double a1) {
  const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2],
                       z[0] * x[1] - z[1] * x[0]};
  const double orient[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
  const double v[3] = {dot(x, C), dot(y, C), dot(z, C)};
  return create_conic(204, v, 0.0, A, B, a0, a1, orient);
}

struct tcyl_fixture : solvertest::face_fixture {
  testlog::captured_log log;
  int S = -1, O = -1;
  tcyl_fixture() : face_fixture(2) {
    reset_options();
    install_layer_services();
  }
  gco::tcylinder* tc(int id) { return static_cast<gco::tcylinder*>(sb.record(id)); }
  // A constraint edge of face 0 on curve from new vertices at p and q.
  int shared(int curve, const double* p, const double* q, int form1 = 0, double iso1 = 0.0) {
    const int v0 = vertex(p), v1 = vertex(q);
    const int E = edge(curve, v0, v1, S, O, iso1, 0.0);
    edges[E].form1 = form1;
    return E;
  }
  int solve(int type) {
    progress_log.debug = 1;
    fix_debug = 1;
    entry(0, type, O, 1);
    auto fn = type == 1 ? tcyl_solver_type1 : type == 2 ? tcyl_solver_type2 : tcyl_solver_type3;
    const int rc = fn(&sb.b, 0, &table, S, 0, &faces, &edges, &vertices, kFixTol);
    fix_debug = 0;
    return rc;
  }
};

const double* dir_points(gco::tcylinder* t) {
  return static_cast<gco::string*>(t->directrix->curve)->sections[0].points;
}

// Two faces on one cylinder (radius 1 about z, 0 <= z <= 2) split along the ruling at
// u = pi/2; this face's copy is tilted and shifted 1e-6. The copy becomes the neighbour's
// surface and the ruling the line between its two vertices, on the cylinder.
TEST(TcylCoincident, Type1SplitAlongRuling) {
  tcyl_fixture f;
  const double c0[3] = {0, 0, 0}, D0[3] = {0, 0, 0}, D1[3] = {0, 0, 2};
  f.O = surftest::add_tcylinder(f.sb, 0.0, 2.0, D0, D1,
                                surftest::gen(GCO_CONIC, surftest::arc(c0, 1.0, kX, kY, 0, 2 * kPi)));
  const double c1[3] = {1e-6, -1e-6, 0}, E1[3] = {1e-6, 0, 2};
  f.S = surftest::add_tcylinder(
      f.sb, 0.0, 2.0, D0, E1,
      surftest::gen(GCO_CONIC, surftest::arc(c1, 1 + 1e-6, kX, kY, 0, 2 * kPi)));
  const double p[3] = {1e-6, 1 + 1e-6, 0}, q[3] = {-1e-6, 1 - 1e-6, 2};
  const int E = f.shared(f.sb.add(GCO_STRING, surftest::line(p, q)), p, q, 5);
  ASSERT_EQ(f.solve(1), 0);

  const auto* cs = static_cast<gco::conic*>(f.tc(f.S)->curve->curve);
  const auto* co = static_cast<gco::conic*>(f.tc(f.O)->curve->curve);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(cs->vertex[i], co->vertex[i], 1e-12);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(cs->orient[i][j], co->orient[i][j], 1e-12);
  }
  EXPECT_EQ(cs->hmajor, 1.0);
  EXPECT_EQ(cs->start_angle, 0.0);
  // Own extents along the new direction: v range and orientation unchanged.
  EXPECT_NEAR(dir_points(f.tc(f.S))[5], 2.0, 1e-9);
  EXPECT_NEAR(std::hypot(dir_points(f.tc(f.S))[3], dir_points(f.tc(f.S))[4]), 0.0, 1e-15);

  const double z[3] = {0, 0, 1};
  const int curve = f.curve_of(E);
  for (const auto& X : solvertest::curve_samples(&f.sb.b, curve, 16))
    EXPECT_LT(cyl_gap(X.data(), c0, z, 1.0), kFixTol);
  for (const int v : {f.edges[E].start, f.edges[E].end}) {
    EXPECT_LT(cyl_gap(f.org(v), c0, z, 1.0), kFixTol);
    EXPECT_EQ(f.vertices[v].ctype, 1);
    EXPECT_EQ(f.vertices[v].fix_id1, curve);
  }
  // The ruling: both ends at one generator angle.
  const double* a = f.org(f.edges[E].start);
  const double* b = f.org(f.edges[E].end);
  EXPECT_NEAR(std::atan2(a[1], a[0]), std::atan2(b[1], b[0]), 1e-9);
}

// A cylinder split along the circle z = 1 (type 2: same generator and direction, other
// extent), the circle edge stored from angle 5.5 round through 0 to 0.5: it becomes the
// generator's copy at the vertices' height with the end angle 0.5 + 2 pi.
TEST(TcylCoincident, Type2CircleEdgeWrapsPastFullTurn) {
  tcyl_fixture f;
  const double c0[3] = {0, 0, 0}, D0[3] = {0, 0, 1}, D1[3] = {0, 0, 2}, z[3] = {0, 0, 1};
  f.O = surftest::add_tcylinder(f.sb, 1.0, 2.0, D0, D1,
                                surftest::gen(GCO_CONIC, surftest::arc(c0, 1.0, kX, kY, 0, 2 * kPi)));
  const double c1[3] = {0, 1e-6, 0}, S0[3] = {0, 0, 0}, S1[3] = {0, 1e-6, 1};
  f.S = surftest::add_tcylinder(
      f.sb, 0.0, 1.0, S0, S1,
      surftest::gen(GCO_CONIC, surftest::arc(c1, 1 - 1e-6, kX, kY, 0, 2 * kPi)));
  const double ce[3] = {0, 0, 1 + 1e-6};
  const int curve = f.sb.add(GCO_CONIC, surftest::arc(ce, 1.0, kX, kY, 5.5, 0.5 + 2 * kPi));
  const double p[3] = {std::cos(5.5), std::sin(5.5), 1 + 1e-6},
               q[3] = {std::cos(0.5), std::sin(0.5), 1 - 1e-6};
  const int E = f.shared(curve, p, q, 4);
  ASSERT_EQ(f.solve(2), 0);

  ASSERT_EQ(f.sb.b.slots[curve].header->type, GCO_CONIC);
  const auto* n = static_cast<gco::conic*>(f.sb.record(curve));
  EXPECT_NEAR(n->start_angle, 5.5, 1e-5);
  EXPECT_NEAR(n->end_angle, 0.5 + 2 * kPi, 1e-5);
  const double h = f.org(f.edges[E].start)[2];
  EXPECT_NEAR(h, 1.0, 2e-6);
  for (const auto& X : solvertest::curve_samples(&f.sb.b, curve, 32)) {
    EXPECT_LT(cyl_gap(X.data(), c0, z, 1.0), kFixTol);
    EXPECT_NEAR(X[2], h, 1e-12);
  }
  for (const int v : {f.edges[E].start, f.edges[E].end}) {
    EXPECT_LT(cyl_gap(f.org(v), c0, z, 1.0), kFixTol);
    EXPECT_NEAR(f.org(v)[2], h, 1e-12);
  }
}

// Pcurve edges along iso lines become S's iso curve between their vertices: a quarter circle
// at the boundary z = 1 (form 4, type 2 against the band above) and a straight ruling
// (form 5, type 1), each 1e-6 off. Both stay pcurves, lie on the settled cylinder and run
// from the start vertex to the end vertex.
TEST(TcylCoincident, IsoPcurveEdgesBecomeIsoCurves) {
  for (const bool ruling : {false, true}) {
    SCOPED_TRACE(ruling ? "ruling" : "circle");
    tcyl_fixture f;
    const double c0[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    const double D0[3] = {0, 0, ruling ? 0.0 : 1.0}, D1[3] = {0, 0, 2};
    f.O = surftest::add_tcylinder(f.sb, ruling ? 0.0 : 1.0, 2.0, D0, D1,
                                  surftest::gen(GCO_CONIC, surftest::arc(c0, 1.0, kX, kY, 0, 2 * kPi)));
    const double c1[3] = {1e-6, 0, 0}, S0[3] = {0, 0, 0}, S1[3] = {0, 1e-6, ruling ? 2.0 : 1.0};
    f.S = surftest::add_tcylinder(f.sb, 0.0, ruling ? 2.0 : 1.0, S0, S1,
                                  surftest::gen(GCO_CONIC, surftest::arc(c1, 1.0, kX, kY, 0, 2 * kPi)));
    const double w = std::sqrt(0.5), h = 1 + 1e-6;
    int curve = -1;
    double p[3], q[3];
    if (ruling) {
      const double a[3] = {1e-6, 1 + 1e-6, 0}, b[3] = {-1e-6, 1 - 1e-6, 2};
      curve = f.sb.add(GCO_PCURVE, surftest::nurbs(1, {a[0], a[1], a[2], 1, b[0], b[1], b[2], 1}, {0, 1}, 0));
      for (int i = 0; i < 3; ++i) {
        p[i] = a[i];
        q[i] = b[i];
      }
    } else {
      curve = f.sb.add(GCO_PCURVE, surftest::nurbs(2, {1, 0, h, 1, 1, 1, h, w, 0, 1, h, 1}, {0, 0, 1, 1}, 1));
      const double a[3] = {1, 0, h}, b[3] = {0, 1, 1 - 1e-6};
      for (int i = 0; i < 3; ++i) {
        p[i] = a[i];
        q[i] = b[i];
      }
    }
    const int E = f.shared(curve, p, q, ruling ? 5 : 4, ruling ? 0.5 * kPi : 1.0);
    ASSERT_EQ(f.solve(ruling ? 1 : 2), 0);
    ASSERT_EQ(f.sb.b.slots[curve].header->type, GCO_PCURVE);
    const double* a = f.org(f.edges[E].start);
    const double* b = f.org(f.edges[E].end);
    const auto samples = solvertest::curve_samples(&f.sb.b, curve, 32);
    ASSERT_EQ(samples.size(), 33u);
    for (const auto& X : samples) {
      EXPECT_LT(cyl_gap(X.data(), c0, z, 1.0), 1e-9);
      if (ruling)
        EXPECT_NEAR(std::atan2(X[1], X[0]), std::atan2(a[1], a[0]), 1e-9);
      else
        EXPECT_NEAR(X[2], a[2], 1e-9);
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(samples.front()[i], a[i], 1e-9);
      EXPECT_NEAR(samples.back()[i], b[i], 1e-9);
    }
    EXPECT_NEAR(ruling ? std::atan2(a[1], a[0]) : a[2], ruling ? 0.5 * kPi : 1.0, 2e-6);
  }
}

// An elliptic cylinder whose neighbour runs along -z with its generator 5 higher: the
// direction becomes the neighbour's negated with this surface's own extents, the normal and
// the major axis come from the neighbour with the signs nearer this conic's own, the centre
// is the neighbour's; an arc keeps its own major axis. The shared ruling lies on the
// neighbour's cylinder.
TEST(TcylCoincident, Type3OppositeDirection) {
  for (const bool arcs : {false, true}) {
    SCOPED_TRACE(arcs ? "arcs" : "ellipses");
    tcyl_fixture f;
    const double Co[3] = {0, 0, 5}, xo[3] = {-1, 0, 0}, zo[3] = {0, 0, -1};
    const double D0[3] = {0, 0, 0}, D1[3] = {0, 0, -2};
    const double A = 2.0, B = arcs ? 2.0 : 1.0;
    gco::conic* og = arcs ? surftest::arc(Co, A, xo, kY, 0, 2 * kPi) : ellipse(Co, A, B, xo, zo, 0, 2 * kPi);
    f.O = surftest::add_tcylinder(f.sb, 0.0, 2.0, D0, D1, surftest::gen(GCO_CONIC, og));
    const double C[3] = {1e-6, 0, 0}, x[3] = {1, 1e-6, 0}, zt[3] = {1e-6, 0, 1};
    double xs[3] = {x[0], x[1], x[2]};
    const double xl = std::sqrt(dot(xs, xs));
    for (double& e : xs) e /= xl;
    double zz[3] = {zt[0], zt[1], zt[2]};
    const double s = dot(zz, xs);
    for (int i = 0; i < 3; ++i) zz[i] -= s * xs[i];
    const double zl = std::sqrt(dot(zz, zz));
    for (double& e : zz) e /= zl;
    const double yz[3] = {zz[1] * xs[2] - zz[2] * xs[1], zz[2] * xs[0] - zz[0] * xs[2],
                          zz[0] * xs[1] - zz[1] * xs[0]};
    gco::conic* sg = arcs ? surftest::arc(C, A + 1e-6, xs, yz, 0, 2 * kPi)
                          : ellipse(C, A + 1e-6, B - 1e-6, xs, zz, 0, 2 * kPi);
    const double E1[3] = {1e-6, 0, 3};
    f.S = surftest::add_tcylinder(f.sb, 1.0, 3.0, D0, E1, surftest::gen(GCO_CONIC, sg));
    const double p[3] = {1e-6, B + 1e-6, 0.5}, q[3] = {0, B - 1e-6, 2.5};
    const int E = f.shared(f.sb.add(GCO_STRING, surftest::line(p, q)), p, q, 5);
    ASSERT_EQ(f.solve(3), 0);

    const double* P = dir_points(f.tc(f.S));
    EXPECT_NEAR(P[0], 0.0, 1e-15);
    EXPECT_NEAR(P[2], 0.0, 1e-12);
    EXPECT_NEAR(P[5], std::sqrt(9 + 1e-12), 1e-12);  // own extent 3 along +z
    const auto* c = static_cast<gco::conic*>(f.tc(f.S)->curve->curve);
    double Z[3], cx[3], cz[3];
    for (int i = 0; i < 3; ++i) {
      Z[i] = dot(c->orient[i], c->vertex);
      cx[i] = c->orient[i][0];
      cz[i] = c->orient[i][2];
    }
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Z[i], Co[i], 1e-12);
    EXPECT_NEAR(cz[2], 1.0, 1e-12);
    if (arcs) {
      EXPECT_NEAR(cx[1], 1e-6, 1e-9);  // own x, made square to the new normal
    } else {
      EXPECT_NEAR(cx[0], 1.0, 1e-12);
      EXPECT_NEAR(cx[1], 0.0, 1e-12);
    }
    EXPECT_EQ(c->hmajor, A);
    EXPECT_EQ(c->hminor, static_cast<gco::conic*>(f.tc(f.O)->curve->curve)->hminor);
    // On the elliptic cylinder (x/A)^2 + (y/B)^2 = 1: the gap is the residual scaled by the
    // gradient's length at the nearby point (0, B).
    auto gap = [&](const double* X) {
      return std::fabs(X[0] * X[0] / (A * A) + X[1] * X[1] / (B * B) - 1.0) * B / 2.0;
    };
    for (const auto& X : solvertest::curve_samples(&f.sb.b, f.curve_of(E), 16))
      EXPECT_LT(gap(X.data()), kFixTol);
    for (const int v : {f.edges[E].start, f.edges[E].end}) EXPECT_LT(gap(f.org(v)), kFixTol);
  }
}

// A prism of a string of three sections (2, 3 and 2 points) under type 1: every point is
// copied section by section, the counts stay, and the shared ruling lands on the prism's
// face it lies on, whichever section holds that face.
TEST(TcylCoincident, Type1ThreeSectionString) {
  auto prism = [](double e) {
    gco::string* s = surftest::polyline({0, 0, 0, 1 + e, 0, 0});
    const double b[9] = {1, 0, 0, 1, 1 + e, 0, 0, 1, 0};
    const double c[6] = {0, 1, 0, 0, e, 0};
    modify_string(&s, 1, 3, b);
    modify_string(&s, 1, 2, c);
    return s;
  };
  // Ruling ends 1e-6 off the face, and the face's fixed coordinate and value.
  struct face_row {
    const char* name;
    double p[3], q[3];
    int axis;
    double value;
  };
  const face_row rows[] = {
      {"y = 0 (first section)", {0.5, 1e-6, 0}, {0.5, -1e-6, 1}, 1, 0.0},
      {"x = 1 (second section)", {1 + 1e-6, 0.5, 0}, {1 - 1e-6, 0.5, 1}, 0, 1.0},
      {"y = 1 (second section, second segment)", {0.4, 1 + 1e-6, 0}, {0.4, 1 - 1e-6, 1}, 1, 1.0},
      {"x = 0 (third section)", {1e-6, 0.3, 0}, {-1e-6, 0.3, 1}, 0, 0.0},
  };
  for (const face_row& r : rows) {
    SCOPED_TRACE(r.name);
    tcyl_fixture f;
    const double D0[3] = {0, 0, 0}, D1[3] = {0, 0, 1}, E1[3] = {0, 1e-6, 1};
    f.O = surftest::add_tcylinder(f.sb, 0.0, 1.0, D0, D1, surftest::gen(GCO_STRING, prism(0.0)));
    f.S = surftest::add_tcylinder(f.sb, 0.0, 1.0, D0, E1, surftest::gen(GCO_STRING, prism(1e-6)));
    const int E = f.shared(f.sb.add(GCO_STRING, surftest::line(r.p, r.q)), r.p, r.q, 5);
    ASSERT_EQ(f.solve(1), 0);
    const auto* s = static_cast<gco::string*>(f.tc(f.S)->curve->curve);
    const auto* o = static_cast<gco::string*>(f.tc(f.O)->curve->curve);
    ASSERT_EQ(s->nsections, 3);
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(s->sections[k].npoints, k == 1 ? 3 : 2);
      for (int i = 0; i < 3 * s->sections[k].npoints; ++i)
        EXPECT_EQ(s->sections[k].points[i], o->sections[k].points[i]);
    }
    const int a = r.axis, b = 1 - r.axis;
    for (const int v : {f.edges[E].start, f.edges[E].end}) {
      EXPECT_LT(std::fabs(f.org(v)[a] - r.value), kFixTol);
      EXPECT_NEAR(f.org(v)[b], r.p[b], 1e-5);  // stays on its ruling, not moved along the face
    }
    for (const auto& X : solvertest::curve_samples(&f.sb.b, f.curve_of(E), 8))
      EXPECT_LT(std::fabs(X[a] - r.value), kFixTol);
  }
}

// A slanted pcurve edge (form 0) cut by the plane z = 0.5 + 0.3 x from the cylinder: it is
// mapped through the surface's parameter space, so it stays a slanted curve, now on the
// settled cylinder within fix_tol, and runs between the vertices.
TEST(TcylCoincident, Type1NonIsoPcurveRefitted) {
  tcyl_fixture f;
  const double c0[3] = {0, 0, 0}, D0[3] = {0, 0, 0}, D1[3] = {0, 0, 2}, z[3] = {0, 0, 1};
  f.O = surftest::add_tcylinder(f.sb, 0.0, 2.0, D0, D1,
                                surftest::gen(GCO_CONIC, surftest::arc(c0, 1.0, kX, kY, 0, 2 * kPi)));
  const double c1[3] = {1e-6, 0, 0};
  f.S = surftest::add_tcylinder(
      f.sb, 0.0, 2.0, D0, D1, surftest::gen(GCO_CONIC, surftest::arc(c1, 1.0, kX, kY, 0, 2 * kPi)));
  const double w = std::sqrt(0.5);
  const int curve = f.sb.add(
      GCO_PCURVE, surftest::nurbs(2, {1 + 1e-6, 0, 0.8, 1, 1, 1, 0.8, w, 0, 1, 0.5, 1}, {0, 0, 1, 1}, 1));
  const double p[3] = {1 + 1e-6, 0, 0.8}, q[3] = {0, 1, 0.5};
  const int E = f.shared(curve, p, q, 0);
  ASSERT_EQ(f.solve(1), 0);
  ASSERT_EQ(f.sb.b.slots[curve].header->type, GCO_PCURVE);
  const auto samples = solvertest::curve_samples(&f.sb.b, curve, 32);
  ASSERT_EQ(samples.size(), 33u);
  for (const auto& X : samples) EXPECT_LT(cyl_gap(X.data(), c0, z, 1.0), kFixTol);
  EXPECT_NEAR(samples[16][2], 0.5 + 0.3 * samples[16][0], 1e-5);  // still slanted
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(samples.front()[i], f.org(f.edges[E].start)[i], 1e-6);
    EXPECT_NEAR(samples.back()[i], f.org(f.edges[E].end)[i], 1e-6);
  }
}

// Refused solves leave the surface bit-identical: the neighbour's generator is another
// kind, or a pcurve with fewer control points than this one, or the neighbour is no
// tcylinder. The direction, already reset on the copy, is not stored either.
TEST(TcylCoincident, RefusedSolveLeavesSurface) {
  for (const int type : {1, 3}) {
    for (const int bad : {0, 1, 2}) {
      SCOPED_TRACE(::testing::Message() << "type " << type << " case " << bad);
      tcyl_fixture f;
      const double D0[3] = {0, 0, 0}, D1[3] = {0, 0, 1}, E1[3] = {1e-6, 0, 1};
      const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
      if (bad == 0)
        f.O = surftest::add_tcylinder(f.sb, 0.0, 1.0, D0, D1, surftest::gen(GCO_STRING, surftest::line(a, b)));
      else if (bad == 1)
        f.O = surftest::add_tcylinder(
            f.sb, 0.0, 1.0, D0, D1,
            surftest::gen(GCO_PCURVE, surftest::nurbs(1, {0, 0, 0, 1, 1, 0, 0, 1}, {0, 1}, 0)));
      else
        f.O = surftest::add_plane(f.sb, a, kX, kY);
      f.S = surftest::add_tcylinder(
          f.sb, 0.0, 1.0, D0, E1,
          surftest::gen(GCO_PCURVE,
                        surftest::nurbs(1, {0, 0, 0, 1, 0.5, 0, 0, 1, 1, 0, 0, 1}, {0, 0.5, 1}, 0)));
      const int E = f.shared(f.sb.add(GCO_STRING, surftest::line(a, D1)), a, D1, 1);
      const std::string before = solvertest::tcyl_bytes(f.tc(f.S));
      EXPECT_EQ(f.solve(type), -1);
      EXPECT_EQ(solvertest::tcyl_bytes(f.tc(f.S)), before);
      EXPECT_EQ(f.vertices[f.edges[E].start].ctype, 0);
    }
  }
}

}  // namespace
