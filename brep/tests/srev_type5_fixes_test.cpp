// Type-5 fixes of a surface of revolution: a ring (arc generator) made to touch a plane and
// its edges turned into the contact circles, the line shifts of edges, and the rolling
// cylinder between a plane and a circular tabulated cylinder. Fixtures 1e-6 off, checked by
// closed forms sampled along the new edge curves.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/srev_tangent_planes.h"
#include "brep/solvers/srev_type5_fixes.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/plane.h"
#include "gco/records/tcylinder.h"
#include "support/log_capture.h"
#include "support/srev_solver_fixtures.h"

namespace {

using solvertest::kFixTol;

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

// The ring about z: circle of radius 1 about (3, 0, 1) in the xz plane, between the planes
// z = 0 (first face constraint) and z = 2 (the echo). Its axis leans 1e-6 and its circle
// sits 1e-6 high unless exact; the arc covers only the lower part, so the top contact lies
// outside its range. The contact circle edges are 1e-6 off.
// The bottom neighbour may also be a tabulated cylinder whose generator and directrix are
// straight (the plane z = 0).
TEST(SrevType5Fixes, ContactCircleAndEcho) {
  enum ring_case { off, exact, tcyl_bottom };
  for (const ring_case rc : {off, exact, tcyl_bottom}) {
    SCOPED_TRACE(rc);
    testlog::captured_log log;
    reset_options();
    const double e = rc == exact ? 0.0 : 1e-6;
    solvertest::face_fixture f(3);
    const double A1[3] = {e, 0, 1}, C[3] = {3, 0, 1 + e};
    const int S = surftest::add_srevolution(
        f.sb, 0.0, 2 * kPi, kO, A1,
        surftest::gen(GCO_CONIC, surftest::arc(C, 1.0, kX, kZ, -kPi / 2 - 1, -kPi / 2 + 1)));
    const double top[3] = {0, 0, 2};
    const int bottom_plane = surftest::add_plane(f.sb, kO, kX, kY);
    const int top_plane = surftest::add_plane(f.sb, top, kX, kY);
    int bottom = bottom_plane;
    if (rc == tcyl_bottom)
      bottom = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, kY,
                                       surftest::gen(GCO_STRING, surftest::line(kO, kX)));
    int ring_edge[2];
    const int neighbours[2] = {bottom, top_plane};
    const int planes[2] = {bottom_plane, top_plane};
    for (int j = 0; j < 2; ++j) {
      const double z = 2.0 * j + 1e-6, r = 3.0 - 1e-6, c[3] = {0, 0, z};
      const double p0[3] = {r * std::cos(0.3), r * std::sin(0.3), z};
      const double p1[3] = {r * std::cos(2.0), r * std::sin(2.0), z};
      const int v0 = f.vertex(p0), v1 = f.vertex(p1);
      ring_edge[j] = f.edge(f.sb.add(GCO_CONIC, surftest::arc(c, r, kX, kY, 0.3, 2.0)), v0, v1,
                            S, neighbours[j]);
    }
    const int item = f.entry(0, 5, bottom, 1);
    const int echo = f.entry(0, 5, top_plane, 2);
    ASSERT_EQ(srev_solver_type5(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices), 0)
        << log.text();
    const gco::srevolution* s = f.srev(S);
    const double* ax = s->axis->sections[0].points;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ax[3 + i], i == 2 ? 1.0 : 0.0, 1e-15);
    const auto* g = static_cast<const gco::conic*>(s->curve->curve);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(solvertest::dot(g->orient[i], g->vertex), C[i] - (i == 2 ? e : 0.0), 1e-14);
    EXPECT_NEAR(g->hmajor, 1.0, 0.0);
    const std::string after_first = solvertest::srev_bytes(s);
    ASSERT_EQ(fix_srev_echo_type5cp(&f.sb.b, 0, &f.table, S, echo, &f.faces, &f.edges, &f.vertices),
              0)
        << log.text();
    EXPECT_EQ(solvertest::srev_bytes(s), after_first);
    for (int j = 0; j < 2; ++j) {
      SCOPED_TRACE(j == 0 ? "bottom circle" : "top circle (echo)");
      const int ei = ring_edge[j];
      ASSERT_EQ(f.sb.b.slots[f.curve_of(ei)].header->type, GCO_CONIC);
      const auto* pl = static_cast<const gco::plane*>(f.sb.record(planes[j]));
      for (const auto& p : solvertest::curve_samples(&f.sb.b, f.curve_of(ei), 8)) {
        EXPECT_LT(solvertest::plane_residual(pl, p.data()), kFixTol);
        EXPECT_LT(solvertest::arc_srev_residual(s, p.data()), kFixTol);
        EXPECT_NEAR(std::hypot(p[0], p[1]), 3.0, kFixTol);
      }
      const double want[2] = {0.3, 2.0};
      for (int k = 0; k < 2; ++k) {
        const int v = k == 0 ? f.edges[ei].start : f.edges[ei].end;
        EXPECT_NEAR(std::atan2(f.org(v)[1], f.org(v)[0]), want[k], 1e-6);
        EXPECT_LT(solvertest::plane_residual(pl, f.org(v)), kFixTol);
        EXPECT_LT(solvertest::arc_srev_residual(s, f.org(v)), kFixTol);
        EXPECT_EQ(f.vertices[v].ctype, 1);
        EXPECT_EQ(f.vertices[v].fix_id1, f.curve_of(ei));
      }
    }
  }
}

// A straight generator is refused by the contact-circle fix with the surface untouched; a
// face without an edge on the plane is refused after the surface step.
TEST(SrevType5Fixes, ContactCircleRefusals) {
  for (const bool string_generator : {true, false}) {
    SCOPED_TRACE(string_generator ? "string generator" : "no edge on the plane");
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(2);
    const double A1[3] = {1e-6, 0, 1}, C[3] = {3, 0, 1 + 1e-6}, G1[3] = {3, 0, 2};
    gco::generator* g = string_generator
                            ? surftest::gen(GCO_STRING, surftest::line(C, G1))
                            : surftest::gen(GCO_CONIC, surftest::arc(C, 1.0, kX, kZ, -2.5, -0.6));
    const int S = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, A1, g);
    const int pl = surftest::add_plane(f.sb, kO, kX, kY);
    const int item = f.entry(0, 5, pl, 1);
    const std::string before = solvertest::srev_bytes(f.srev(S));
    EXPECT_EQ(fix_srev_type5cp(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices), -1);
    if (string_generator) {
      EXPECT_NE(log.text().find("Error srev-plane type 5 cp conic not found\n"), std::string::npos);
      EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
    } else {
      EXPECT_NE(log.text().find("Error in location of srev type5cp constraint edge\n"),
                std::string::npos)
          << log.text();
    }
  }
}

// Edges put onto the line y = z = 0: a pcurve keeps its control point count (stored relative
// to an origin) and has them all on the line; a string takes the vertices as its first two
// points (type 5) or has every point moved (2xtype5); a conic edge is refused, nothing moved.
TEST(SrevType5Fixes, EdgesOntoLine) {
  enum shift_case { type5_pcurve, type5_string, twice_string, type5_conic };
  const double e = 1e-6, D[3] = {1, 0, 0};
  for (const shift_case k : {type5_pcurve, type5_string, twice_string, type5_conic}) {
    SCOPED_TRACE(k);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(1);
    const double p0[3] = {0.1, e, -e}, p1[3] = {1.9, -e, 2 * e};
    const int v0 = f.vertex(p0), v1 = f.vertex(p1);
    int curve;
    if (k == type5_pcurve) {
      const double origin[3] = {5, 5, 5};
      curve = f.sb.add(GCO_PCURVE, surftest::nurbs(2,
                                                   {0.1 - 5, e - 5, -e - 5, 1, 0.7 - 5, 2 * e - 5,
                                                    e - 5, 1, 1.3 - 5, -e - 5, -5, 1, 1.9 - 5,
                                                    -e - 5, 2 * e - 5, 1},
                                                   {0, 0, 0.5, 1, 1}, 0, origin));
    } else if (k == type5_conic) {
      const double c[3] = {1.0, e, 0};
      curve = f.sb.add(GCO_CONIC, surftest::arc(c, 0.9, kX, kZ, kPi, 2 * kPi));
    } else {
      curve = f.sb.add(GCO_STRING, surftest::polyline({0.1, e, -e, 1.0, 3 * e, e, 1.9, -e, 2 * e}));
    }
    const int ei = f.edge(curve, v0, v1, 1, 2);
    const int r = k == twice_string
                      ? shift_srev_2xtype5_vertices(&f.sb.b, 1, ei, kO, D, &f.edges, &f.vertices)
                      : shift_srev_type5_vertices(&f.sb.b, ei, kO, D, &f.edges, &f.vertices);
    if (k == type5_conic) {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(f.org(v0)[1], e);
      EXPECT_EQ(f.vertices[v0].ctype, 0);
      continue;
    }
    ASSERT_EQ(r, 0);
    for (const int v : {v0, v1}) {
      EXPECT_NEAR(f.org(v)[1], 0.0, 1e-15);
      EXPECT_NEAR(f.org(v)[2], 0.0, 1e-15);
      EXPECT_EQ(f.vertices[v].ctype, 1);
      EXPECT_EQ(f.vertices[v].fix_id1, curve);
      EXPECT_EQ(f.vertices[v].fix_end1, v == v0 ? 0.0 : 1.0);
    }
    EXPECT_NEAR(f.org(v0)[0], 0.1, 1e-15);
    if (k == type5_pcurve) {
      const auto* pc = static_cast<const gco::pcurve*>(f.sb.record(curve));
      ASSERT_EQ(pc->npoints, 4);
      for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(pc->points[4 * j + 1] + pc->origin[1], 0.0, 1e-14);
        EXPECT_NEAR(pc->points[4 * j + 2] + pc->origin[2], 0.0, 1e-14);
      }
    } else {
      const auto& sec = static_cast<const gco::string*>(f.sb.record(curve))->sections[0];
      ASSERT_EQ(sec.npoints, 3);
      for (int j = 0; j < 3; ++j) {
        const bool moved = k == twice_string || j < 2;
        EXPECT_EQ(std::fabs(sec.points[3 * j + 1]) < 1e-15, moved) << "point " << j;
      }
      if (k == type5_string) {
        EXPECT_EQ(sec.points[3], f.org(v1)[0]);
      }
    }
  }
}

// A cylinder of radius 0.25 in the corner between the plane z = 0 and the circular tcylinder
// of radius 1 about the line y = 0, z = 1 (swept along x), touching both; its axis 1e-6 off.
// Afterwards each axis end lies as far from the plane as from the tcylinder, the generator
// that far from the axis, and the two edges on both of their surfaces. Both entry orders.
TEST(SrevType5Fixes, RollingCylinderBetweenPlaneAndTcyl) {
  const double e = 1e-6, theta = std::atan2(-0.6, 0.8);
  for (const bool cyl_first : {false, true}) {
    SCOPED_TRACE(cyl_first ? "tcylinder entry first" : "plane entry first");
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(3);
    const double A0[3] = {0, 1 + e, 0.25 - e}, A1[3] = {2, 1 - e, 0.25 + e};
    const double G0[3] = {0, 1, 0.5 + e}, G1[3] = {2, 1 + e, 0.5};
    const int S = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, A0, A1,
                                            surftest::gen(GCO_STRING, surftest::line(G0, G1)));
    const int pl = surftest::add_plane(f.sb, kO, kX, kY);
    const double cc[3] = {0, 0, 1}, d1[3] = {2, 0, 0};
    const int cyl = surftest::add_tcylinder(
        f.sb, 0.0, 1.0, kO, d1, surftest::gen(GCO_CONIC, surftest::arc(cc, 1.0, kY, kZ, -2, 0)));
    const double a1[3] = {0.2, 1 + e, e}, b1[3] = {1.8, 1 - e, 0};
    const double a2[3] = {0.2, 0.8 + e, 0.4}, b2[3] = {1.8, 0.8, 0.4 - e};
    int v0 = f.vertex(a1), v1 = f.vertex(b1);
    const int on_plane = f.edge(f.sb.add(GCO_STRING, surftest::line(a1, b1)), v0, v1, S, pl);
    v0 = f.vertex(a2);
    v1 = f.vertex(b2);
    const int on_cyl = f.edge(f.sb.add(GCO_STRING, surftest::line(a2, b2)), v0, v1, cyl, S);
    const int ip = f.entry(0, 5, pl, 1, 0, 0.0, 0.0);
    const int ic = f.entry(0, 5, cyl, 2, 0, 0.0, theta);
    const int order[2] = {cyl_first ? ic : ip, cyl_first ? ip : ic};
    ASSERT_EQ(srev_solver_2xtype5(&f.sb.b, 0, &f.table, S, order, &f.faces, &f.edges, &f.vertices),
              0)
        << log.text();
    const gco::srevolution* s = f.srev(S);
    // Distance from the tcylinder's surface: from its axis line minus the radius.
    auto off_cyl = [](const double* X) { return std::hypot(X[1], X[2] - 1.0) - 1.0; };
    for (int k = 0; k < 2; ++k) {
      const double* X = s->axis->sections[0].points + 3 * k;
      EXPECT_NEAR(X[2], off_cyl(X), kFixTol) << "axis end " << k;
      EXPECT_NEAR(X[1], 1.0, 1e-5);
      double t, r;
      solvertest::axis_station(s, static_cast<const gco::string*>(s->curve->curve)->sections[0].points + 3 * k, &t, &r);
      EXPECT_NEAR(r, X[2], kFixTol) << "generator end " << k;
    }
    for (const int ei : {on_plane, on_cyl}) {
      for (const auto& p : solvertest::curve_samples(&f.sb.b, f.curve_of(ei), 8)) {
        EXPECT_LT(solvertest::line_srev_residual(s, p.data()), kFixTol);
        const double off = ei == on_plane ? p[2] : off_cyl(p.data());
        EXPECT_LT(std::fabs(off), kFixTol);
      }
      for (const int v : {f.edges[ei].start, f.edges[ei].end}) {
        EXPECT_LT(solvertest::line_srev_residual(s, f.org(v)), kFixTol);
        EXPECT_EQ(f.vertices[v].ctype, 1);
      }
    }
  }
}

}  // namespace
