// A surface of revolution against a circular tabulated cylinder on its axis (a dome arc on a
// cylinder of radius 10 about z), and the choice among the circle fixes by the neighbour's
// kind. Fixtures are closed forms 1e-6 off; shared edges are sampled on both surfaces.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/srev_cylinder_solvers.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "support/log_capture.h"
#include "support/srev_solver_fixtures.h"

namespace {

using solvertest::dot;
using solvertest::arc_edge;
using solvertest::kFixTol;

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
const double e = 1e-6;

// The tcylinder swept from the circle of radius 10 about z, z from 0 to 10.
int add_cylinder10(solvertest::face_fixture& f) {
  const double d1[3] = {0, 0, 10};
  return surftest::add_tcylinder(
      f.sb, 0.0, 1.0, kO, d1, surftest::gen(GCO_CONIC, surftest::arc(kO, 10.0, kX, kY, 0, 2 * kPi)));
}

// An srevolution about an axis 1e-6 off z whose generator is the arc of radius rho about
// (0, 0, 5) in the xz plane from -pi/2 to 0 (a dome meeting the cylinder at its last point).
int add_dome(solvertest::face_fixture& f, double rho) {
  const double A0[3] = {e, 0, 0}, A1[3] = {0, e, 10}, c[3] = {0, 0, 5};
  return surftest::add_srevolution(
      f.sb, 0.0, 2 * kPi, A0, A1, surftest::gen(GCO_CONIC, surftest::arc(c, rho, kX, kZ, -kPi / 2, 0.0)));
}

const gco::conic* generator_arc(gco::srevolution* s) {
  return static_cast<const gco::conic*>(s->curve->curve);
}

void arc_centre(const gco::conic* c, double* Z) {
  for (int i = 0; i < 3; ++i) Z[i] = dot(c->orient[i], c->vertex);
}

TEST(SrevCylinderSolvers, Type6ArcCircleTakesTheCylinderRadius) {
  struct radius_case {
    const char* what;
    double rho;
    double centre_x;  // the arc's centre after
  };
  const radius_case cases[] = {
      {"circle at 9.9999: the centre moves 0.0001 out", 9.9999, 1e-4},
      {"circle on the radius: only the axis moves", 10.0, 0.0},
  };
  for (const radius_case& k : cases) {
    SCOPED_TRACE(k.what);
    testlog::captured_log log;
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
    solvertest::face_fixture f(2);
    const int T = add_cylinder10(f);
    const int S = add_dome(f, k.rho);
    const gco::conic before = *generator_arc(f.srev(S));
    const double c[3] = {0, 0, 5 + e};
    const int ei = arc_edge(f, c, 10 + e, kX, kY, 0.3, 2.0, S, T);
    const int item = f.entry(0, 6, T, 1, 1, 0.0);
    const int result =
        srev_solver_type6(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices);
    fix_debug = 0;
    ASSERT_EQ(result, 0) << log.text();
    EXPECT_NE(log.text().find("srev type6 axis shift\n"), std::string::npos);
    const double* ax = f.srev(S)->axis->sections[0].points;
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(ax[3 * j], 0.0, 1e-15);
      EXPECT_NEAR(ax[3 * j + 1], 0.0, 1e-15);
    }
    const gco::conic* g = generator_arc(f.srev(S));
    double Z[3];
    arc_centre(g, Z);
    EXPECT_NEAR(Z[0], k.centre_x, 1e-12);
    EXPECT_NEAR(Z[1], 0.0, 1e-15);
    EXPECT_NEAR(Z[2], 5.0, 1e-12);
    EXPECT_EQ(g->hmajor, k.rho);
    if (k.centre_x == 0.0) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(g), sizeof *g),
                std::string(reinterpret_cast<const char*>(&before), sizeof before));
    }
    // The circle at value1 lies on the cylinder, and the arc is vertical there: tangent.
    ASSERT_EQ(f.sb.b.slots[f.curve_of(ei)].header->type, GCO_CONIC);
    for (const auto& p : solvertest::curve_samples(&f.sb.b, f.curve_of(ei), 16)) {
      EXPECT_NEAR(std::hypot(p[0], p[1]), 10.0, kFixTol);
      EXPECT_NEAR(p[2], 5.0, kFixTol);
      EXPECT_LT(solvertest::arc_srev_residual(f.srev(S), p.data()), kFixTol);
    }
    for (const int v : {f.edges[ei].start, f.edges[ei].end}) {
      EXPECT_NEAR(std::hypot(f.org(v)[0], f.org(v)[1]), 10.0, kFixTol);
      EXPECT_LT(solvertest::arc_srev_residual(f.srev(S), f.org(v)), kFixTol);
      EXPECT_EQ(f.vertices[v].ctype, 1);
    }
  }
}

// Refused solves leave the surface bit-identical; the one refused after the axis was placed
// (the circle's point lies on the axis, so it has no radial way) refixes no edge either.
TEST(SrevCylinderSolvers, Type6Refusals) {
  struct refusal {
    const char* what;
    int neighbour;  // 0 plane, 1 tcylinder of a line, 2 the cylinder of radius 10
    double value1;
    std::string line;
  };
  const refusal cases[] = {
      {"plane neighbour", 0, 0.0, "Error - srev type6 surface type " + std::to_string(GCO_PLANE) + "\n"},
      {"tcylinder of a line", 1, 0.0, "Error - srev-tcyl type 6 curve type " + std::to_string(GCO_STRING) + "\n"},
      {"circle point on the axis", 2, -kPi / 2, ""},
  };
  for (const refusal& k : cases) {
    SCOPED_TRACE(k.what);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(2);
    const double l0[3] = {10, 0, 0}, l1[3] = {0, 10, 0}, d1[3] = {0, 0, 10};
    const int T = k.neighbour == 0   ? surftest::add_plane(f.sb, kO, kX, kY)
                  : k.neighbour == 1 ? surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, d1,
                                                               surftest::gen(GCO_STRING, surftest::line(l0, l1)))
                                     : add_cylinder10(f);
    const int S = add_dome(f, 9.9999);
    const double c[3] = {0, 0, 5 + e};
    const int ei = arc_edge(f, c, 10 + e, kX, kY, 0.3, 2.0, S, T);
    const std::string before = solvertest::srev_bytes(f.srev(S));
    const gco::conic edge_before = *static_cast<const gco::conic*>(f.sb.record(f.curve_of(ei)));
    const int item = f.entry(0, 6, T, 1, 1, k.value1);
    EXPECT_EQ(srev_solver_type6(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices), -1);
    EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
    const auto* edge_after = static_cast<const gco::conic*>(f.sb.record(f.curve_of(ei)));
    EXPECT_EQ(edge_after->hmajor, edge_before.hmajor);
    EXPECT_EQ(edge_after->vertex[2], edge_before.vertex[2]);
    EXPECT_EQ(f.vertices[f.edges[ei].start].ctype, 0);
    if (!k.line.empty()) {
      EXPECT_NE(log.text().find(k.line), std::string::npos) << log.text();
    }
  }
}

TEST(SrevCylinderSolvers, Type6WithoutEdgeOnTheCylinder) {
  testlog::captured_log log;
  reset_options();
  solvertest::face_fixture f(3);
  const int T = add_cylinder10(f);
  const int S = add_dome(f, 9.9999);
  const int other = add_cylinder10(f);
  const double c[3] = {0, 0, 5 + e};
  arc_edge(f, c, 10 + e, kX, kY, 0.3, 2.0, S, other);
  const int item = f.entry(0, 6, T, 1, 1, 0.0);
  EXPECT_EQ(srev_solver_type6(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices), -1);
  EXPECT_NE(log.text().find("Error in location of srev type6 constraint edge\n"), std::string::npos)
      << log.text();
}

// The type-7 solver picks the fix by the neighbour's kind and the two generators; the fix's
// own first line shows which ran.
TEST(SrevCylinderSolvers, Type7ChoosesByNeighbourAndGenerators) {
  struct choice {
    const char* what;
    int neighbour;     // 0 plane, 1 circular tcylinder, 2 srevolution
    bool mine_arc, theirs_arc;
    const char* line;  // written by the chosen fix (or the refusal)
    int result;
  };
  const choice cases[] = {
      {"tcylinder: cylinder fix", 1, false, false, "srev type7t original axis \n", 0},
      {"bend against a pipe", 2, true, false, "srev type7c original axis \n", 0},
      {"pipe against a bend", 2, false, true, "srev type7s constraint - ", 0},
      {"plane", 0, false, false, "Error in srev type7 surfaces or generator curves\n", -1},
      {"two pipes", 2, false, false, "Error in srev type7 surfaces or generator curves\n", -1},
  };
  for (const choice& k : cases) {
    SCOPED_TRACE(k.what);
    testlog::captured_log log;
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
    solvertest::face_fixture f(2);
    // Neighbours about z at radius 1, or a ring bend about the line (3, t, 0) ending at z = 0.
    const double z1[3] = {0, 0, -5}, g0[3] = {1, 0, 0}, g1[3] = {1, 0, -5}, d1[3] = {0, 0, -5};
    const double b0[3] = {3, -2, 0}, b1[3] = {3, 2, 0};
    int N;
    if (k.neighbour == 0)
      N = surftest::add_plane(f.sb, kO, kX, kY);
    else if (k.neighbour == 1)
      N = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, d1,
                                  surftest::gen(GCO_CONIC, surftest::arc(kO, 1.0, kX, kY, 0, 2 * kPi)));
    else if (k.theirs_arc)
      N = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, b0, b1,
                                    surftest::gen(GCO_CONIC, surftest::arc(kO, 1.0, kX, kY, 0, 2 * kPi)));
    else
      N = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, z1,
                                    surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    // This face: a pipe up the z axis from z = 0, or the ring bend.
    const double a0[3] = {e, 0, 0}, a1[3] = {0, e, 5}, h0[3] = {1 + e, 0, 0}, h1[3] = {1, 0, 5};
    const double c0[3] = {e, 0, -e};
    const int S = k.mine_arc
                      ? surftest::add_srevolution(f.sb, 0.0, 2 * kPi, b0, b1,
                                                  surftest::gen(GCO_CONIC, surftest::arc(c0, 1 + e, kX, kY, 0, 2 * kPi)))
                      : surftest::add_srevolution(f.sb, 0.0, 2 * kPi, a0, a1,
                                                  surftest::gen(GCO_STRING, surftest::line(h0, h1)));
    const double c[3] = {0, 0, e};
    const int ei = arc_edge(f, c, 1 + e, kX, kY, 0.3, 2.0, S, N);
    const int item = f.entry(0, 7, N, 1);
    const int result =
        srev_solver_type7(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices);
    fix_debug = 0;
    EXPECT_EQ(result, k.result) << log.text();
    EXPECT_NE(log.text().find(k.line), std::string::npos) << log.text();
    if (k.result != 0) continue;
    // The circle z = 0 of radius 1 is shared in every chosen case.
    for (const auto& p : solvertest::curve_samples(&f.sb.b, f.curve_of(ei), 8)) {
      EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, kFixTol);
      EXPECT_NEAR(p[2], 0.0, 2e-6);  // where the vertices settle
    }
  }
}

}  // namespace
