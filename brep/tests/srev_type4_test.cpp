// A surface of revolution moved onto a coaxial neighbour with another generator: cones and
// a ring against the cylinder of radius 1 about z (the neighbour), meeting it along the
// circle z = 1, and cylinders given the neighbour's radii along the axis. Fixtures 1e-6 off;
// the shared circle edge is sampled on both surfaces afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/srev_type4.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "support/log_capture.h"
#include "support/srev_solver_fixtures.h"

namespace {

using solvertest::kFixTol;

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

// The neighbour: cylinder of radius 1 about the z axis, z from 0 to 3 (u = z / 3).
int add_neighbour_cylinder(solvertest::face_fixture& f) {
  const double a1[3] = {0, 0, 3}, g0[3] = {1, 0, 0}, g1[3] = {1, 0, 3};
  return surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, a1,
                                   surftest::gen(GCO_STRING, surftest::line(g0, g1)));
}

// A circle edge of face 0 near z = 1, radius 1, from angle 0.3 to 2.0, 1e-6 off.
int add_circle_edge(solvertest::face_fixture& f, int S, int nb, double iso) {
  const double z = 1 + 1e-6, r = 1 - 1e-6, c[3] = {0, 0, z};
  const double p0[3] = {r * std::cos(0.3), r * std::sin(0.3), z};
  const double p1[3] = {r * std::cos(2.0), r * std::sin(2.0), z};
  const int v0 = f.vertex(p0), v1 = f.vertex(p1);
  return f.edge(f.sb.add(GCO_CONIC, surftest::arc(c, r, kX, kY, 0.3, 2.0)), v0, v1, S, nb, iso,
                1.0 / 3.0);
}

double srev_residual(const gco::srevolution* s, const double* p) {
  return s->curve->curve_type == GCO_CONIC ? solvertest::arc_srev_residual(s, p)
                                           : solvertest::line_srev_residual(s, p);
}

TEST(SrevType4, CircleOnCoaxialCylinder) {
  struct type4_case {
    const char* what;
    double A0[3], A1[3];  // this axis before (1e-6 off the z line)
    bool arc;             // arc generator about C (radius 1) instead of the line G0-G1
    double G0[3], G1[3], C[3];
    double value1;        // this generator's parameter of the shared circle
  };
  const double e = 1e-6;
  const type4_case cases[] = {
      {"cone frustum", {e, 0, 0}, {0, e, 2}, false, {0.5 + e, 0, 0.5}, {1.5, 0, 1.5 + e}, {}, 0.5},
      // The apex stays on the axis: the other end alone takes the move, scaled so that the
      // line still meets the neighbour's circle.
      {"cone apex on the axis", {0, 0, 0}, {2 * e, 0, 2}, false, {0, 0, 0}, {2 + 2 * e, 0, 2 - 2 * e}, {}, 0.5},
      {"ring", {e, 0, 0}, {0, e, 2}, true, {}, {}, {2 + e, 0, 1 - e}, kPi},
  };
  for (const type4_case& k : cases) {
    SCOPED_TRACE(k.what);
    testlog::captured_log log;
    reset_options();
    fix_debug = 1;
    solvertest::face_fixture f(2);
    const int nb = add_neighbour_cylinder(f);
    gco::generator* g = k.arc ? surftest::gen(GCO_CONIC, surftest::arc(k.C, 1.0, kX, kZ, 2.0, 4.0))
                              : surftest::gen(GCO_STRING, surftest::line(k.G0, k.G1));
    const int S = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, k.A0, k.A1, g);
    const int ei = add_circle_edge(f, S, nb, k.value1);
    const int item = f.entry(0, 4, nb, 1, 1, k.value1, 1.0 / 3.0);
    const int result =
        srev_solver_type4(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices);
    fix_debug = 0;
    ASSERT_EQ(result, 0) << log.text();
    const gco::srevolution* s = f.srev(S);
    const double* ax = s->axis->sections[0].points;
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(ax[3 * j], 0.0, 1e-15);
      EXPECT_NEAR(ax[3 * j + 1], 0.0, 1e-15);
    }
    EXPECT_GT(ax[5], ax[2]);  // its own sense kept
    if (!k.arc && k.G0[0] == 0.0) {
      const double* g0 = static_cast<const gco::string*>(s->curve->curve)->sections[0].points;
      EXPECT_EQ(g0[0], 0.0);
      EXPECT_EQ(g0[2], 0.0);
    }
    ASSERT_EQ(f.sb.b.slots[f.curve_of(ei)].header->type, GCO_CONIC);
    for (const auto& p : solvertest::curve_samples(&f.sb.b, f.curve_of(ei), 8)) {
      EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, kFixTol);
      EXPECT_NEAR(p[2], 1.0, kFixTol);
      EXPECT_LT(srev_residual(s, p.data()), kFixTol);
    }
    for (const int v : {f.edges[ei].start, f.edges[ei].end}) {
      EXPECT_NEAR(std::hypot(f.org(v)[0], f.org(v)[1]), 1.0, kFixTol);
      EXPECT_NEAR(f.org(v)[2], 1.0, kFixTol);
      EXPECT_LT(srev_residual(s, f.org(v)), kFixTol);
      EXPECT_EQ(f.vertices[v].ctype, 1);
      EXPECT_EQ(f.vertices[v].fix_id1, f.curve_of(ei));
    }
  }
}

// Without an iso-u edge a straight generator takes the neighbour's radii: both ends of a
// cylinder 1e-6 off go to radius 1 (equal radii, slope 0); against a neighbour generator
// square to the axis nothing but the axis changes. The edge is left as it was.
TEST(SrevType4, RadiiAlongTheAxis) {
  const double e = 1e-6;
  for (const bool square : {false, true}) {
    SCOPED_TRACE(square ? "neighbour generator square to the axis" : "two cylinders");
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(2);
    const double a1[3] = {0, 0, 1}, n0[3] = {1, 0, 1}, n1[3] = {square ? 2.0 : 1.0, 0, square ? 1.0 : 2.0};
    const int nb = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, a1,
                                             surftest::gen(GCO_STRING, surftest::line(n0, n1)));
    const double A0[3] = {e, 0, 1}, A1[3] = {0, -e, 2};
    const double G0[3] = {1 + e, 0, 1}, G1[3] = {1 - e, 0, 2};
    const int S = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, A0, A1,
                                            surftest::gen(GCO_STRING, surftest::line(G0, G1)));
    const int ei = add_circle_edge(f, S, nb, 0.0);
    const int item = f.entry(0, 4, nb, 1, 0);
    const void* curve_before = f.sb.record(f.curve_of(ei));
    const double org_before = f.org(0)[0];
    ASSERT_EQ(srev_solver_type4(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices), 0);
    const gco::srevolution* s = f.srev(S);
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(s->axis->sections[0].points[3 * j], 0.0, 1e-15);
      EXPECT_NEAR(s->axis->sections[0].points[3 * j + 1], 0.0, 1e-15);
    }
    const double* g = static_cast<const gco::string*>(s->curve->curve)->sections[0].points;
    if (square) {
      EXPECT_EQ(g[0], G0[0]);
      EXPECT_EQ(g[3], G1[0]);
    } else {
      EXPECT_NEAR(std::hypot(g[0], g[1]), 1.0, 1e-15);
      EXPECT_NEAR(std::hypot(g[3], g[4]), 1.0, 1e-15);
      EXPECT_EQ(g[2], 1.0);
    }
    EXPECT_EQ(f.sb.record(f.curve_of(ei)), curve_before);
    EXPECT_EQ(f.org(0)[0], org_before);
    EXPECT_EQ(f.vertices[0].ctype, 0);
  }
}

// A neighbour that is no srevolution, and a ring whose circle point lies on the axis (no
// radial direction), are refused with the surface bit for bit; a face without an edge to
// the neighbour is refused after the surface step; a second edge that is no circle fails
// alone, the first stays whole and fixed. A meridian entry (iso type 2) is the meridian
// axis fix's alone: without its edge nothing moves, not even the axis.
TEST(SrevType4, RefusalsAndFailedSecondEdge) {
  enum refusal { plane_neighbour, point_on_axis, no_edge, string_second_edge, meridian_no_edge };
  const double e = 1e-6;
  for (const refusal r :
       {plane_neighbour, point_on_axis, no_edge, string_second_edge, meridian_no_edge}) {
    SCOPED_TRACE(r);
    testlog::captured_log log;
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
    solvertest::face_fixture f(2);
    int nb = add_neighbour_cylinder(f);
    if (r == plane_neighbour) nb = surftest::add_plane(f.sb, kO, kX, kY);
    const double A0[3] = {e, 0, 0}, A1[3] = {0, e, 2}, G0[3] = {0.5, 0, 0.5}, G1[3] = {1.5, 0, 1.5};
    const double C[3] = {1, 0, 1};
    gco::generator* g = r == point_on_axis
                            ? surftest::gen(GCO_CONIC, surftest::arc(C, 1.0, kX, kZ, 2.0, 4.0))
                            : surftest::gen(GCO_STRING, surftest::line(G0, G1));
    const int S = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, A0, A1, g);
    int first = -1, second = -1;
    if (r != no_edge && r != meridian_no_edge) first = add_circle_edge(f, S, nb, 0.5);
    if (r == string_second_edge) {
      const double p0[3] = {1, 0, 2}, p1[3] = {0, 1, 2};
      const int v0 = f.vertex(p0), v1 = f.vertex(p1);
      second = f.edge(f.sb.add(GCO_STRING, surftest::line(p0, p1)), v0, v1, nb, S, 1.0 / 3.0, 0.5);
    }
    const std::string before = solvertest::srev_bytes(f.srev(S));
    const int item = f.entry(0, 4, nb, 1, r == meridian_no_edge ? 2 : 1,
                             r == point_on_axis ? kPi : 0.5, 1.0 / 3.0);
    const int result =
        srev_solver_type4(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices);
    fix_debug = 0;
    EXPECT_EQ(result, -1);
    const std::string text = log.text();
    if (r == plane_neighbour || r == point_on_axis || r == meridian_no_edge) {
      EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
      if (r != meridian_no_edge) {
        EXPECT_EQ(f.vertices[0].ctype, 0);
      }
    } else if (r == no_edge) {
      EXPECT_NE(text.find("Error in location of srev type4 constraint edge\n"), std::string::npos)
          << text;
    } else {
      const std::string line =
          "Error in refix of srev type4 edge " + std::to_string(f.edges[second].edge) + "\n";
      EXPECT_NE(text.find(line), std::string::npos) << text;
      EXPECT_EQ(f.sb.b.slots[f.curve_of(second)].header->type, GCO_STRING);
      const gco::srevolution* s = f.srev(S);
      for (const auto& p : solvertest::curve_samples(&f.sb.b, f.curve_of(first), 8)) {
        EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, kFixTol);
        EXPECT_LT(solvertest::line_srev_residual(s, p.data()), kFixTol);
      }
      for (const int v : {f.edges[first].start, f.edges[first].end}) EXPECT_EQ(f.vertices[v].ctype, 1);
    }
  }
}

}  // namespace
