// Echo solvers of a surface of revolution: a cylinder of radius 1 about z (z from 0 to 2)
// whose further neighbours are a coaxial cylinder, a tangent plane, a circular tcylinder, a
// dome, a fillet ring; and a fillet against a tube across its axis. Each refixes its edges
// onto the surfaces as they are and leaves the surfaces bit-identical.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/srev_echo_solvers.h"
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

// The face's surface: the cylinder of radius 1 about z, z from 0 to 2 (u = z / 2).
int add_cylinder(solvertest::face_fixture& f) {
  const double a1[3] = {0, 0, 2}, g0[3] = {1, 0, 0}, g1[3] = {1, 0, 2};
  return surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, a1,
                                   surftest::gen(GCO_STRING, surftest::line(g0, g1)));
}

enum neighbour_kind { kCoaxial, kPlane, kCircularTcyl, kDome, kFilletRing };

int add_neighbour(solvertest::face_fixture& f, neighbour_kind k) {
  const double a0[3] = {0, 0, 2}, a1[3] = {0, 0, 4}, g0[3] = {1, 0, 2}, g1[3] = {1, 0, 4};
  const double p0[3] = {1, 0, 0}, d1[3] = {0, 0, 4}, top[3] = {0, 0, 2}, ring[3] = {1.2, 0, 2};
  switch (k) {
    case kCoaxial:
      return surftest::add_srevolution(f.sb, 0.0, 2 * kPi, a0, a1,
                                       surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    case kPlane:  // x = 1, touching the cylinder along its meridian at angle 0
      return surftest::add_plane(f.sb, p0, kY, kZ);
    case kCircularTcyl:
      return surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, d1,
                                     surftest::gen(GCO_CONIC, surftest::arc(kO, 1.0, kX, kY, 0, 2 * kPi)));
    case kDome:  // the half sphere of radius 1 on top
      return surftest::add_srevolution(f.sb, 0.0, 2 * kPi, a0, a1,
                                       surftest::gen(GCO_CONIC, surftest::arc(top, 1.0, kX, kZ, 0, kPi / 2)));
    case kFilletRing:  // a ring of tube radius 0.2 outside, touching the cylinder at z = 2
      return surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, a1,
                                       surftest::gen(GCO_CONIC, surftest::arc(ring, 0.2, kX, kZ, kPi / 2, kPi)));
  }
  return -1;
}

// The circle edge z = 2 of the cylinder, 1e-6 off.
int add_top_circle(solvertest::face_fixture& f, int S, int nb) {
  const double c[3] = {0, 0, 2 + e};
  return arc_edge(f, c, 1 + e, kX, kY, 0.3, 2.0, S, nb, 1.0);
}

int run_echo(int type, solvertest::face_fixture& f, int S, int item) {
  switch (type) {
    case 3:
      return srev_echo_type3(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices, kFixTol);
    case 4:
      return srev_echo_type4(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices);
    case 5:
      return srev_echo_type5(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices);
    case 6:
      return srev_echo_type6(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices);
    case 7:
      return srev_echo_type7(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices);
    default:
      return srev_echo_type10(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices);
  }
}

// Every echo solver brings its edge onto the cylinder (at z = 2 for the circles, onto the
// meridian x = 1 for the plane) without moving the cylinder or the neighbour.
TEST(SrevEchoSolvers, RefixEdgesLeavingSurfacesAsTheyAre) {
  struct echo_case {
    const char* what;
    int type;
    neighbour_kind nb;
    int iso_type;
    double value1;
  };
  const echo_case cases[] = {
      {"type 3, coaxial cylinder", 3, kCoaxial, 0, 0.0},
      {"type 4, coaxial cylinder, iso u", 4, kCoaxial, 1, 1.0},
      {"type 5, tangent plane", 5, kPlane, 0, 0.0},
      {"type 6, circular tcylinder", 6, kCircularTcyl, 1, 1.0},
      {"type 7, circular tcylinder", 7, kCircularTcyl, 1, 0.0},
      {"type 7, dome", 7, kDome, 1, 0.0},
      {"type 10, fillet ring as the neighbour", 10, kFilletRing, 1, 0.0},
  };
  for (const echo_case& k : cases) {
    SCOPED_TRACE(k.what);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(2);
    const int S = add_cylinder(f);
    const int N = add_neighbour(f, k.nb);
    int ei;
    if (k.nb == kPlane) {
      const double q0[3] = {1 + e, e, 0.2}, q1[3] = {1, -e, 1.8};
      const int v0 = f.vertex(q0), v1 = f.vertex(q1);
      ei = f.edge(f.sb.add(GCO_STRING, surftest::line(q0, q1)), v0, v1, S, N);
    } else {
      ei = add_top_circle(f, S, N);
    }
    const std::string before = solvertest::srev_bytes(f.srev(S));
    const bool nb_srev = f.sb.b.slots[N].header->type == GCO_SREVOLUTION;
    const std::string nb_before = nb_srev ? solvertest::srev_bytes(f.srev(N)) : "";
    const int item = f.entry(0, k.type, N, 1, k.iso_type, k.value1);
    ASSERT_EQ(run_echo(k.type, f, S, item), 0) << log.text();
    EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
    if (nb_srev) {
      EXPECT_EQ(solvertest::srev_bytes(f.srev(N)), nb_before);
    }
    const auto samples = solvertest::curve_samples(&f.sb.b, f.curve_of(ei), 16);
    ASSERT_EQ(samples.size(), 17u);
    for (const auto& p : samples) {
      EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, kFixTol);
      if (k.nb == kPlane) {
        EXPECT_NEAR(p[0], 1.0, kFixTol);
        EXPECT_NEAR(p[1], 0.0, kFixTol);
      } else {
        EXPECT_NEAR(p[2], 2.0, 2e-6);  // the circle where the vertices settle
      }
    }
    for (const int v : {f.edges[ei].start, f.edges[ei].end}) {
      EXPECT_NEAR(std::hypot(f.org(v)[0], f.org(v)[1]), 1.0, kFixTol);
      if (k.nb == kPlane) {
        EXPECT_NEAR(f.org(v)[0], 1.0, kFixTol);
      } else {
        EXPECT_NEAR(f.org(v)[2], 2.0, 2e-6);
      }
    }
  }
}

// An item without an iso direction leaves its edges alone; without edges the no-edge line
// goes to the debug stream even while the fixer's debugging is off.
TEST(SrevEchoSolvers, Type4CountsOnlyWithoutIsoDirection) {
  for (const bool with_edge : {true, false}) {
    SCOPED_TRACE(with_edge ? "one edge, iso_type 0" : "no edge");
    testlog::captured_log log;
    reset_options();
    progress_log.debug = 1;
    solvertest::face_fixture f(3);
    const int S = add_cylinder(f);
    const int N = add_neighbour(f, kCoaxial);
    const int ei = add_top_circle(f, S, with_edge ? N : add_neighbour(f, kCoaxial));
    const gco::conic edge_before = *static_cast<const gco::conic*>(f.sb.record(f.curve_of(ei)));
    const double v_before = f.org(f.edges[ei].start)[2];
    const int item = f.entry(0, 4, N, 1, 0, 1.0);
    EXPECT_EQ(run_echo(4, f, S, item), with_edge ? 0 : -1);
    const auto* after = static_cast<const gco::conic*>(f.sb.record(f.curve_of(ei)));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after), sizeof *after),
              std::string(reinterpret_cast<const char*>(&edge_before), sizeof edge_before));
    EXPECT_EQ(f.org(f.edges[ei].start)[2], v_before);
    const bool line = log.text().find("Error in location of srev echo type4 constraint edge\n") !=
                      std::string::npos;
    EXPECT_EQ(line, !with_edge) << log.text();
  }
}

TEST(SrevEchoSolvers, RefusedNeighboursAndMissingEdges) {
  struct refusal {
    const char* what;
    int type;
    neighbour_kind nb;
    bool edge;
    std::string line;
  };
  const refusal cases[] = {
      {"type 6 without an edge on the cylinder", 6, kCircularTcyl, false,
       "Error in location of srev echo type6 constraint edge\n"},
      {"type 6 against a plane", 6, kPlane, true,
       "Error - srev echo type6 surface type " + std::to_string(GCO_PLANE) + "\n"},
      {"type 5 against a cylinder", 5, kCoaxial, true,
       "Error - missing srev echo type 5 solution for surface type " + std::to_string(GCO_SREVOLUTION) + "\n"},
      {"type 5 without an edge", 5, kPlane, false,
       "Error in location of srevecho type5 constraint edge\n"},
      {"type 7 against a plane", 7, kPlane, true, ""},
      {"type 10 between two line generators", 10, kCoaxial, true, ""},
  };
  for (const refusal& k : cases) {
    SCOPED_TRACE(k.what);
    testlog::captured_log log;
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
    solvertest::face_fixture f(3);
    const int S = add_cylinder(f);
    const int N = add_neighbour(f, k.nb);
    const int ei = add_top_circle(f, S, k.edge ? N : add_neighbour(f, kCoaxial));
    const std::string before = solvertest::srev_bytes(f.srev(S));
    const double v_before = f.org(f.edges[ei].start)[2];
    const int item = f.entry(0, k.type, N, 1, 1, 1.0);
    const int result = run_echo(k.type, f, S, item);
    fix_debug = 0;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
    EXPECT_EQ(f.org(f.edges[ei].start)[2], v_before);
    if (!k.line.empty()) {
      EXPECT_NE(log.text().find(k.line), std::string::npos) << log.text();
    }
  }
}

// A fillet ring about z (arc of radius 2 about (8, 0, 5)) against a tube of radius 10 about
// the x axis (a tcylinder, iso direction 2). The anchor vertex lies 5e-5 from the fillet's
// axis, so the arc's centre is not turned towards it: the edge becomes the tube's circle at
// x = 8, not at x = 8 cos(0.93).
TEST(SrevEchoSolvers, Type10AnchorOnTheFilletAxis) {
  testlog::captured_log log;
  reset_options();
  solvertest::face_fixture f(2);
  const double a1[3] = {0, 0, 10}, k0[3] = {8, 0, 5};
  const int S = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, a1,
                                          surftest::gen(GCO_CONIC, surftest::arc(k0, 2.0, kX, kZ, 0, kPi / 2)));
  const double d1[3] = {20, 0, 0};
  const int T = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, d1,
                                        surftest::gen(GCO_CONIC, surftest::arc(kO, 10.0, kY, kZ, 0, 2 * kPi)));
  const double p0[3] = {3e-5, 4e-5, 10}, p1[3] = {8, 6, 8};
  const int v0 = f.vertex(p0), v1 = f.vertex(p1);
  const int ei = f.edge(f.sb.add(GCO_STRING, surftest::line(p0, p1)), v0, v1, S, T);
  const std::string before = solvertest::srev_bytes(f.srev(S));
  const int item = f.entry(0, 10, T, 1);
  ASSERT_EQ(srev_echo_type10(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices), 0)
      << log.text();
  EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
  ASSERT_EQ(f.sb.b.slots[f.curve_of(ei)].header->type, GCO_CONIC);
  for (const auto& p : solvertest::curve_samples(&f.sb.b, f.curve_of(ei), 16)) {
    EXPECT_NEAR(p[0], 8.0, 1e-9);
    EXPECT_NEAR(std::hypot(p[1], p[2]), 10.0, 1e-9);
  }
  // The vertices lie on the tube (their station follows their own mean, which this
  // degenerate anchor pulls away from the circle).
  for (const int v : {v0, v1}) EXPECT_NEAR(std::hypot(f.org(v)[1], f.org(v)[2]), 10.0, kFixTol);
}

}  // namespace
