// Tcylinder solvers against surfaces of revolution on closed-form fixtures: a circular
// tcylinder tilted 0.5 degrees against a cone about z sharing the circle z = 0 (type 5), and
// one 1e-6 off a cylinder-like srevolution of radius 1.5 (type 7). Generators, shared edges
// and vertices are checked against the srevolution's closed form afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/layer_services.h"
#include "brep/solvers/tcyl_srev_solvers.h"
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
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

double radius_about_z(const double* X) { return std::hypot(X[0], X[1]); }

struct srev_fixture : solvertest::face_fixture {
  testlog::captured_log log;
  int S = -1, O = -1;
  srev_fixture() : face_fixture(2) {
    reset_options();
    install_layer_services();
    progress_log.debug = 1;
    progress_log.info = 1;
  }
  gco::tcylinder* tc() { return static_cast<gco::tcylinder*>(sb.record(S)); }
  gco::conic* gen() { return static_cast<gco::conic*>(tc()->curve->curve); }
  int shared(int curve, const double* p, const double* q) {
    return edge(curve, vertex(p), vertex(q), S, O);
  }
  void direction(double* d) {
    const double* P = static_cast<gco::string*>(tc()->directrix->curve)->sections[0].points;
    for (int i = 0; i < 3; ++i) d[i] = P[3 + i] - P[i];
    const double l = std::sqrt(dot(d, d));
    for (int i = 0; i < 3; ++i) d[i] /= l;
  }
  // The tcylinder is now the cylinder of radius r about z: direction and normal +z, centre
  // on the axis, and every generator point at r.
  void expect_coaxial(double r) {
    double d[3];
    direction(d);
    const gco::conic* c = gen();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(d[i], kZ[i], 1e-15);
      EXPECT_NEAR(c->orient[i][2], kZ[i], 1e-15);
    }
    double C[3];
    for (int i = 0; i < 3; ++i) C[i] = dot(c->orient[i], c->vertex);
    EXPECT_NEAR(C[0], 0.0, 1e-15);
    EXPECT_NEAR(C[1], 0.0, 1e-15);
    EXPECT_EQ(c->hmajor, r);
    for (int i = 0; i <= 8; ++i) {
      const double s = i / 8.0;
      double X[3];
      ASSERT_EQ(eval_generator_curve(tc()->curve, 1, &s, 1, X), 0);
      EXPECT_NEAR(radius_about_z(X), r, 1e-12);
    }
  }
};

const double kTilt = 0.5 * kPi / 180.0;

// The cone about z through (2, 0, 0) and (1, 0, 2) and a tcylinder of radius 1.9 whose
// direction and generator normal are tilted 0.5 degrees about x, its centre 1e-6 off: it
// becomes the cylinder of radius 2 about z. The shared circle z = 0, stored as a pcurve or
// as an arc from angle 6.0 round to 0.3, becomes the cone's circle at value2 between its
// vertices (end angle 0.3 + 2 pi). A generator stored as an ellipse of equal half-axes stays
// a circle.
TEST(TcylSrevSolvers, Type5TiltedCircle) {
  enum { pcurve_edge, wrapping_arc, ellipse_circle };
  for (const int variant : {pcurve_edge, wrapping_arc, ellipse_circle}) {
    SCOPED_TRACE(variant);
    srev_fixture f;
    const double A1[3] = {0, 0, 1}, g0[3] = {2, 0, 0}, g1[3] = {1, 0, 2};
    f.O = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, A1,
                                    surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    const double d[3] = {0, std::sin(kTilt), std::cos(kTilt)}, D1[3] = {0, 2 * d[1], 2 * d[2]};
    const double y[3] = {0, std::cos(kTilt), -std::sin(kTilt)}, C[3] = {1e-6, -1e-6, 0};
    gco::conic* g = surftest::arc(C, 1.9, kX, y, 0, 2 * kPi);
    if (variant == ellipse_circle) {
      g->type = 'e';
      g->hminor = 1.9;
    }
    f.S = surftest::add_tcylinder(f.sb, 0.0, 2.0, kO, D1, surftest::gen(GCO_CONIC, g));
    int curve = -1;
    double p[3], q[3];
    if (variant == wrapping_arc) {
      const double c[3] = {0, 0, 1e-6};
      curve = f.sb.add(GCO_CONIC, surftest::arc(c, 2.0, kX, kY, 6.0, 0.3 + 2 * kPi));
      const double a[3] = {2 * std::cos(6.0), 2 * std::sin(6.0), 1e-6}, b[3] = {2 * std::cos(0.3), 2 * std::sin(0.3), -1e-6};
      for (int i = 0; i < 3; ++i) {
        p[i] = a[i];
        q[i] = b[i];
      }
    } else {
      const double w = std::sqrt(0.5);
      curve = f.sb.add(GCO_PCURVE, surftest::nurbs(2, {2 + 1e-6, 0, 0, 1, 2, 2, 0, w, 0, 2, 1e-6, 1},
                                                   {0, 0, 1, 1}, 1));
      const double a[3] = {2 + 1e-6, 0, 0}, b[3] = {0, 2, 1e-6};
      for (int i = 0; i < 3; ++i) {
        p[i] = a[i];
        q[i] = b[i];
      }
    }
    const int E = f.shared(curve, p, q);
    const int k = f.entry(0, 5, f.O, 1, 1, 0.0, 0.0);
    fix_debug = 1;
    const int rc = tcyl_solver_type5(&f.sb.b, 0, &f.table, f.S, k, &f.faces, &f.edges, &f.vertices);
    fix_debug = 0;
    ASSERT_EQ(rc, 0);
    f.expect_coaxial(2.0);
    EXPECT_NE(f.log.text().find("tcyl type5 generator radius change from 1.9000000000 to 2.0000000000"),
              std::string::npos);

    ASSERT_EQ(f.sb.b.slots[curve].header->type, GCO_CONIC);
    const auto* n = static_cast<gco::conic*>(f.sb.record(curve));
    if (variant == wrapping_arc) {
      EXPECT_NEAR(n->start_angle, 6.0, 1e-6);
      EXPECT_NEAR(n->end_angle, 0.3 + 2 * kPi, 1e-6);
    } else {
      EXPECT_NEAR(n->end_angle - n->start_angle, 0.5 * kPi, 1e-6);
    }
    const gco::srevolution* cone = f.srev(f.O);
    for (const auto& X : solvertest::curve_samples(&f.sb.b, curve, 32)) {
      EXPECT_NEAR(radius_about_z(X.data()), 2.0, 1e-12);
      EXPECT_NEAR(X[2], 0.0, 1e-12);
      EXPECT_LT(solvertest::line_srev_residual(cone, X.data()), kFixTol);
    }
    for (const int v : {f.edges[E].start, f.edges[E].end}) {
      EXPECT_NEAR(radius_about_z(f.org(v)), 2.0, 1e-12);
      EXPECT_NEAR(f.org(v)[2], 0.0, 1e-12);
      EXPECT_EQ(f.vertices[v].ctype, 1);
      EXPECT_EQ(f.vertices[v].fix_id1, curve);
    }
    // The circle runs from the start vertex to the end vertex.
    const auto s = solvertest::curve_samples(&f.sb.b, curve, 1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(s[0][i], f.org(f.edges[E].start)[i], 1e-9);
      EXPECT_NEAR(s[1][i], f.org(f.edges[E].end)[i], 1e-9);
    }
  }
}

// Refused type 5 and type 7 solves leave the tcylinder bit for bit: a string generator, and
// for type 7 an srevolution whose generator is an arc.
TEST(TcylSrevSolvers, RefusedSolvesLeaveSurface) {
  for (const int type : {5, 7}) {
    SCOPED_TRACE(type);
    srev_fixture f;
    const double A1[3] = {0, 0, 1}, g0[3] = {2, 0, 0}, g1[3] = {2, 0, 2}, D1[3] = {1e-6, 0, 2};
    const double c[3] = {3, 0, 0};
    f.O = surftest::add_srevolution(
        f.sb, 0.0, 2 * kPi, kO, A1,
        type == 5 ? surftest::gen(GCO_STRING, surftest::line(g0, g1))
                  : surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, kX, kZ, 0.5 * kPi, 1.5 * kPi)));
    f.S = surftest::add_tcylinder(f.sb, 0.0, 2.0, kO, D1,
                                  type == 5 ? surftest::gen(GCO_STRING, surftest::line(g0, g1))
                                            : surftest::gen(GCO_CONIC, surftest::arc(kO, 2.0, kX, kY, 0, kPi)));
    f.shared(f.sb.add(GCO_STRING, surftest::line(g0, g1)), g0, g1);
    const int k = f.entry(0, type, f.O, 1);
    const std::string before = solvertest::tcyl_bytes(f.tc());
    const int rc = type == 5 ? tcyl_solver_type5(&f.sb.b, 0, &f.table, f.S, k, &f.faces, &f.edges, &f.vertices)
                             : tcyl_solver_type7(&f.sb.b, 0, &f.table, f.S, k, &f.faces, &f.edges, &f.vertices);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(solvertest::tcyl_bytes(f.tc()), before);
  }
}

// The srevolution whose straight generator runs from (1.5, 0, 0) parallel to z, and a
// tcylinder 1e-6 off it: the tcylinder becomes the cylinder of radius 1.5 about z. A ruling
// edge keeps its vertices on one generator line, a circle edge square to the axis becomes
// the srevolution's circle; a circle edge tilted 0.1 rad is refused after both its vertices
// have been put on the srevolution.
TEST(TcylSrevSolvers, Type7CylinderLike) {
  for (const bool tilted : {false, true}) {
    SCOPED_TRACE(tilted ? "tilted circle edge" : "square circle edge");
    srev_fixture f;
    const double A1[3] = {0, 0, 1}, g0[3] = {1.5, 0, 0}, g1[3] = {1.5, 0, 2};
    f.O = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, A1,
                                    surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    const double D1[3] = {1e-6, 0, 2}, C[3] = {1e-6, 0, 0}, y[3] = {0, 1, 1e-6};
    f.S = surftest::add_tcylinder(f.sb, 0.0, 2.0, kO, D1,
                                  surftest::gen(GCO_CONIC, surftest::arc(C, 1.5 + 1e-6, kX, y, 0, 2 * kPi)));
    const double p[3] = {1e-6, 1.5, 0}, q[3] = {0, 1.5 + 1e-6, 2};
    const int Er = f.shared(f.sb.add(GCO_STRING, surftest::line(p, q)), p, q);
    const double cz[3] = {0, 0, 2 + 1e-6}, yt[3] = {0, std::cos(0.1), std::sin(0.1)};
    const int circle = f.sb.add(GCO_CONIC, surftest::arc(cz, 1.5, kX, tilted ? yt : kY, 0, 0.5 * kPi));
    const double a[3] = {1.5, 0, 2 + 1e-6};
    const double b[3] = {0, 1.5 * (tilted ? yt[1] : 1.0) + 1e-6, 2 + 1e-6 + (tilted ? 1.5 * yt[2] : 0.0)};
    const int Ec = f.shared(circle, a, b);
    const int k = f.entry(0, 7, f.O, 1);
    const int rc = tcyl_solver_type7(&f.sb.b, 0, &f.table, f.S, k, &f.faces, &f.edges, &f.vertices);
    EXPECT_EQ(rc, tilted ? -1 : 0);
    f.expect_coaxial(1.5);
    EXPECT_EQ(f.log.text().find("Error in support for tcyl type7 non iso conic curve\n") != std::string::npos,
              tilted);
    for (const int e : {Er, Ec})
      for (const int v : {f.edges[e].start, f.edges[e].end}) {
        EXPECT_NEAR(radius_about_z(f.org(v)), 1.5, 1e-12);
        EXPECT_EQ(f.vertices[v].ctype, 1);
      }
    const double* r0 = f.org(f.edges[Er].start);
    const double* r1 = f.org(f.edges[Er].end);
    EXPECT_NEAR(std::atan2(r0[1], r0[0]), std::atan2(r1[1], r1[0]), 1e-12);
    for (const auto& X : solvertest::curve_samples(&f.sb.b, f.curve_of(Er), 8))
      EXPECT_NEAR(radius_about_z(X.data()), 1.5, 1e-12);
    if (tilted) {
      EXPECT_NE(f.org(f.edges[Ec].start)[2], f.org(f.edges[Ec].end)[2]);
      continue;
    }
    ASSERT_EQ(f.sb.b.slots[circle].header->type, GCO_CONIC);
    for (const auto& X : solvertest::curve_samples(&f.sb.b, circle, 16)) {
      EXPECT_NEAR(radius_about_z(X.data()), 1.5, 1e-12);
      EXPECT_NEAR(X[2], f.org(f.edges[Ec].start)[2], 1e-12);
    }
    const auto s = solvertest::curve_samples(&f.sb.b, circle, 1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(s[0][i], f.org(f.edges[Ec].start)[i], 1e-9);
      EXPECT_NEAR(s[1][i], f.org(f.edges[Ec].end)[i], 1e-9);
    }
  }
}

}  // namespace
