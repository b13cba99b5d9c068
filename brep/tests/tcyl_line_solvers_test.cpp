// Tcylinder solvers for straight shared edges and point constraints on closed-form fixtures
// 1e-6 off: a cylinder whose ruling is tilted 1e-4 rad out of the plane it rests on (or out
// of a planar tcylinder), two cylinders touching along a ruling, a plane strip tangent to a
// cylinder of revolution, the echo of a further plane, and a cylinder moved through a
// vertex. Shared edges and vertices are sampled against both closed forms afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/tcyl_line_solvers.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "geometry/surfaces/surface_projection.h"
#include "support/log_capture.h"
#include "support/srev_solver_fixtures.h"
#include "support/surface_fixtures.h"

namespace {

using solvertest::dot;
using solvertest::kFixTol;

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

// Distance of X from the circular cylinder of radius r about the line (C, unit d).
double cyl_gap(const double* X, const double* C, const double* d, double r) {
  double w[3] = {X[0] - C[0], X[1] - C[1], X[2] - C[2]};
  const double s = dot(w, d);
  for (int i = 0; i < 3; ++i) w[i] -= s * d[i];
  return std::fabs(std::sqrt(dot(w, w)) - r);
}

// Distance of X from the plane through p with unit normal n.
double flat_gap(const double* X, const double* p, const double* n) {
  const double w[3] = {X[0] - p[0], X[1] - p[1], X[2] - p[2]};
  return std::fabs(dot(w, n));
}

struct line_fixture : solvertest::face_fixture {
  testlog::captured_log log;
  int S = -1, O = -1;
  line_fixture() : face_fixture(2) {
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
  }
  ~line_fixture() { fix_debug = 0; }
  gco::tcylinder* tc(int id) { return static_cast<gco::tcylinder*>(sb.record(id)); }
  // A string edge of face 0 towards O (or `to`) between new vertices at p and q.
  int shared(const double* p, const double* q, int to = -1) {
    const int v0 = vertex(p), v1 = vertex(q);
    return edge(sb.add(GCO_STRING, surftest::line(p, q)), v0, v1, S, to < 0 ? O : to);
  }
  // Every sample of the edges and their vertices within kFixTol of the closed form.
  template <typename Gap>
  void expect_on(const std::vector<int>& es, Gap gap, const char* what) {
    SCOPED_TRACE(what);
    for (const int E : es) {
      for (const auto& p : solvertest::curve_samples(&sb.b, curve_of(E), 16))
        EXPECT_LT(gap(p.data()), kFixTol);
      EXPECT_LT(gap(org(edges[E].start)), kFixTol);
      EXPECT_LT(gap(org(edges[E].end)), kFixTol);
    }
  }
};

const double* dir_points(gco::tcylinder* t) {
  return static_cast<gco::string*>(t->directrix->curve)->sections[0].points;
}

const gco::conic* gen_conic(gco::tcylinder* t) {
  return static_cast<const gco::conic*>(t->curve->curve);
}

void conic_centre(const gco::conic* c, double Z[3]) {
  for (int i = 0; i < 3; ++i) Z[i] = dot(c->orient[i], c->vertex);
}

// S: the cylinder of radius 1 about the line through (0, 0, 1 + 1e-6) along
// (cos 1e-4, 0, sin 1e-4) (its generator circle square to x, so the direction is the only
// tilt), resting on the plane z = 0 or on a planar tcylinder of that plane; the entry's
// value1 is the generator angle of the bottom ruling. Afterwards the direction is the
// tilted one's projection, x; the circle sits on the plane, moved along its normal only;
// the shared ruling lies on the plane and on the cylinder.
TEST(TcylLineSolvers, Type6RulingIntoPlane) {
  for (const bool planar_tcyl : {false, true}) {
    SCOPED_TRACE(planar_tcyl ? "planar tcylinder" : "plane");
    line_fixture f;
    const double tilt = 1e-4, c[3] = {0, 0, 1 + 1e-6};
    const double d1[3] = {2 * std::cos(tilt), 0, 2 * std::sin(tilt)};
    f.S = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, d1,
                                  surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, kY, kZ, -2.5, -0.6)));
    if (planar_tcyl) {
      const double g0[3] = {-1, -2, 0}, g1[3] = {-1, 2, 0}, e1[3] = {3, 0, 0};
      f.O = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, e1,
                                    surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    } else {
      f.O = surftest::add_plane(f.sb, kO, kX, kY);
    }
    const double p[3] = {1e-6, -1e-6, 2e-6}, q[3] = {2, 1e-6, 2e-4};
    const int E = f.shared(p, q);
    f.entry(0, 6, f.O, 1, 1, -kPi / 2);
    ASSERT_EQ(tcyl_solver_type6(&f.sb.b, 0, &f.table, f.S, 0, &f.faces, &f.edges, &f.vertices), 0)
        << f.log.text();
    gco::tcylinder* t = f.tc(f.S);
    const double* D = dir_points(t);
    EXPECT_NEAR(D[3], 2.0, 1e-15);
    EXPECT_NEAR(D[4], 0.0, 1e-15);
    EXPECT_NEAR(D[5], 0.0, 1e-15);
    double Z[3];
    conic_centre(gen_conic(t), Z);
    EXPECT_NEAR(Z[0], 0.0, 1e-15);
    EXPECT_NEAR(Z[1], 0.0, 1e-15);
    EXPECT_NEAR(Z[2], 1.0, 1e-15);
    const double axis_pt[3] = {0, 0, 1};
    f.expect_on({E}, [](const double* X) { return flat_gap(X, kO, kZ); }, "plane");
    f.expect_on({E}, [&](const double* X) { return cyl_gap(X, axis_pt, kX, 1.0); }, "cylinder");
    for (const int v : {f.edges[E].start, f.edges[E].end}) EXPECT_EQ(f.vertices[v].ctype, 1);
  }
}

// Refusals leave S bit-identical and the edges as they were: a string generator against a
// plane (its direction would have been turned first), a tcylinder neighbour whose generator
// is a pcurve (no line), a circular neighbour whose axis is 1e-3 rad off S's direction, an
// srevolution entry whose edge is not a generator copy, and a neighbour of another kind.
TEST(TcylLineSolvers, Type6Refusals) {
  enum refusal { string_on_plane, pcurve_neighbour, tilted_circle, srev_not_copy, cylinder };
  for (const refusal rf : {string_on_plane, pcurve_neighbour, tilted_circle, srev_not_copy, cylinder}) {
    SCOPED_TRACE(rf);
    line_fixture f;
    const double tilt = rf == tilted_circle ? 1e-3 : 1e-4;
    const double d1[3] = {std::sin(tilt), 0, std::cos(tilt)}, c[3] = {3, 0, 0};
    if (rf == string_on_plane || rf == srev_not_copy) {
      const double g0[3] = {0, 2, 0}, g1[3] = {0, 2, 3}, e0[3] = {-3, 0, 0};
      f.S = surftest::add_tcylinder(f.sb, 0.0, 1.0, e0, kO,
                                    surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    } else {
      f.S = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, d1,
                                    surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, kX, kY, 2, 4)));
    }
    if (rf == string_on_plane) {
      f.O = surftest::add_plane(f.sb, kO, kX, kZ);
    } else if (rf == pcurve_neighbour) {
      f.O = surftest::add_tcylinder(
          f.sb, 0.0, 1.0, kO, kZ,
          surftest::gen(GCO_PCURVE, surftest::nurbs(1, {2, -1, 0, 1, 2, 1, 0, 1}, {0, 1}, 0)));
    } else if (rf == tilted_circle) {
      f.O = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, kZ,
                                    surftest::gen(GCO_CONIC, surftest::arc(kO, 2.0, kX, kY, -1, 1)));
    } else if (rf == srev_not_copy) {
      const double top[3] = {0, 0, 3}, g0[3] = {2, 0, 0}, g1[3] = {2, 0, 3};
      f.O = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, top,
                                      surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    } else {
      f.O = surftest::add_cylinder(f.sb, 2.0, kO, kX, kZ);
    }
    const double p[3] = {2 + 1e-6, 1e-6, 0}, q[3] = {2, -1e-6, 1};
    const int E = f.shared(p, q);
    f.entry(0, 6, f.O, 1, rf == srev_not_copy ? 1 : 2, kPi);
    const std::string before = solvertest::tcyl_bytes(f.tc(f.S));
    EXPECT_EQ(tcyl_solver_type6(&f.sb.b, 0, &f.table, f.S, 0, &f.faces, &f.edges, &f.vertices), -1);
    EXPECT_EQ(solvertest::tcyl_bytes(f.tc(f.S)), before);
    EXPECT_EQ(std::memcmp(f.org(f.edges[E].start), p, sizeof p), 0);
    EXPECT_EQ(f.vertices[f.edges[E].start].ctype, 0);
    if (rf == tilted_circle) {
      EXPECT_NE(f.log.text().find("Error in processing ot tcyl type6t conic\n"), std::string::npos);
    }
  }
}

// Two cylinders touching along a ruling: S of radius 1 about (3 + 1e-6, 0, z) beside O of
// radius 2 about the z axis, the entry's value1 the angle pi of S's circle. S moves by -1e-6
// in x onto O and the shared ruling x = 2, y = 0 lies on both.
TEST(TcylLineSolvers, Type6TouchingCylinders) {
  line_fixture f;
  const double c[3] = {3 + 1e-6, 0, 0};
  f.S = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, kZ,
                                surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, kX, kY, 2, 4)));
  f.O = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, kZ,
                                surftest::gen(GCO_CONIC, surftest::arc(kO, 2.0, kX, kY, -1, 1)));
  const double p[3] = {2 + 1e-6, 1e-6, 0}, q[3] = {2, -1e-6, 1};
  const int E = f.shared(p, q);
  f.entry(0, 6, f.O, 1, 1, kPi);
  ASSERT_EQ(tcyl_solver_type6(&f.sb.b, 0, &f.table, f.S, 0, &f.faces, &f.edges, &f.vertices), 0)
      << f.log.text();
  double Z[3];
  conic_centre(gen_conic(f.tc(f.S)), Z);
  EXPECT_NEAR(Z[0], 3.0, 1e-14);
  EXPECT_NEAR(Z[1], 0.0, 1e-14);
  const double c3[3] = {3, 0, 0};
  f.expect_on({E}, [&](const double* X) { return cyl_gap(X, c3, kZ, 1.0); }, "S");
  f.expect_on({E}, [](const double* X) { return cyl_gap(X, kO, kZ, 2.0); }, "O");
}

// A plane strip y = 2 (straight generator along z, 1e-6 off and leaning within the strip,
// swept along x from -3 to 0) tangent to the cylinder of revolution of radius 2 about z: its
// generator copy at v = 1 (x = 0) goes onto the axis seen in the strip, x = 0, which is
// the contact line; the edge lies on the strip and on the cylinder.
TEST(TcylLineSolvers, Type6StripOnSrev) {
  line_fixture f;
  const double g0[3] = {1e-6, 2, 0}, g1[3] = {-1e-6, 2, 3}, e0[3] = {-3, 0, 0};
  f.S = surftest::add_tcylinder(f.sb, 0.0, 1.0, e0, kO,
                                surftest::gen(GCO_STRING, surftest::line(g0, g1)));
  const double top[3] = {0, 0, 3}, r0[3] = {2, 0, 0}, r1[3] = {2, 0, 3};
  f.O = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, top,
                                  surftest::gen(GCO_STRING, surftest::line(r0, r1)));
  const double p[3] = {1e-6, 2, 0.5}, q[3] = {-1e-6, 2, 2.5};
  const int E = f.shared(p, q);
  f.entry(0, 6, f.O, 1, 2, 1.0);
  ASSERT_EQ(tcyl_solver_type6(&f.sb.b, 0, &f.table, f.S, 0, &f.faces, &f.edges, &f.vertices), 0)
      << f.log.text();
  const double* G = static_cast<const gco::string*>(f.tc(f.S)->curve->curve)->sections[0].points;
  const double want[6] = {0, 2, 0, 0, 2, 3};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(G[i], want[i], 1e-15);
  const double on_strip[3] = {0, 2, 0};
  f.expect_on({E}, [&](const double* X) { return flat_gap(X, on_strip, kY); }, "strip");
  f.expect_on({E}, [&](const double* X) { return solvertest::line_srev_residual(f.srev(f.O), X); },
              "cylinder of revolution");
  EXPECT_NEAR(f.org(f.edges[E].end)[2], 2.5, 1e-15);
}

// Echo of a further plane y = 0 on the planar tcylinder z = 0 (a string generator along y
// whose first point lies 1e-6 off the echo plane, swept along x): the shared edges go onto
// the line through that point's foot along x and the tcylinder stays bit-identical. A
// neighbour that is no plane is skipped with 0; a face with no edge to the plane fails.
TEST(TcylLineSolvers, EchoType6) {
  enum echo_case { plane, not_plane, no_edge };
  for (const echo_case ec : {plane, not_plane, no_edge}) {
    SCOPED_TRACE(ec);
    line_fixture f;
    const double g0[3] = {0, 1e-6, 0}, g1[3] = {0, 2, 0}, e1[3] = {3, 0, 0};
    f.S = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, e1,
                                  surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    f.O = ec == not_plane ? surftest::add_cylinder(f.sb, 1.0, kO, kX, kZ)
                          : surftest::add_plane(f.sb, kO, kX, kZ);
    const int side = surftest::add_plane(f.sb, kO, kY, kZ);
    const double p[3] = {0.5, 1e-6, -1e-6}, q[3] = {2.5, -1e-6, 1e-6};
    const int E = f.shared(p, q, ec == no_edge ? side : -1);
    f.entry(0, 6, f.O, 1, 1, 0.0);
    const std::string before = solvertest::tcyl_bytes(f.tc(f.S));
    const int rc = tcyl_solver_echo_type6(&f.sb.b, 0, &f.table, f.S, 0, &f.faces, &f.edges,
                                          &f.vertices);
    EXPECT_EQ(solvertest::tcyl_bytes(f.tc(f.S)), before);
    if (ec != plane) {
      EXPECT_EQ(rc, ec == not_plane ? 0 : -1);
      EXPECT_EQ(std::memcmp(f.org(f.edges[E].start), p, sizeof p), 0);
      if (ec == no_edge) {
        EXPECT_NE(f.log.text().find("Error in location of tcyl echo type6 constraint edge\n"),
                  std::string::npos);
      }
      continue;
    }
    ASSERT_EQ(rc, 0) << f.log.text();
    f.expect_on({E}, [](const double* X) { return flat_gap(X, kO, kY); }, "echo plane");
    f.expect_on({E}, [](const double* X) { return flat_gap(X, kO, kZ); }, "tcylinder");
  }
}

// A point constraint on the cylinder of radius 1 about z (circle at the origin): a vertex
// 0.005 outside moves the cylinder by that offset (through the vertex, cache dropped); one
// 0.02 outside is refused with the cylinder bit-identical.
TEST(TcylLineSolvers, Type8ThroughVertex) {
  for (const double off : {0.005, 0.02}) {
    SCOPED_TRACE(off);
    line_fixture f;
    f.S = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, kZ,
                                  surftest::gen(GCO_CONIC, surftest::arc(kO, 1.0, kX, kY, -1, 1)));
    const double X[3] = {(1 + off) * std::cos(0.3), (1 + off) * std::sin(0.3), 0.5};
    const int v = f.vertex(X);
    const int item = add_point_constraint(&f.table[0]);
    f.table[0].constraints[item].type = 8;
    f.table[0].constraints[item].surf_gco_id = f.vertices[v].vertex;
    f.table[0].constraints[item].face_id = v;
    // A projection beforehand builds the surface's sample cache.
    double res[9], uv[2];
    ASSERT_EQ(project_point_to_surface(X, &f.sb.b, f.S, 1e-8, 0, 0, res, uv), 0);
    const std::string before = solvertest::tcyl_bytes(f.tc(f.S));
    const int rc = tcyl_solver_type8(&f.sb.b, 0, &f.table, f.S, item);
    if (off > 0.01) {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(solvertest::tcyl_bytes(f.tc(f.S)), before);
      EXPECT_NE(f.log.text().find("Tcyl type 8 shift error 0.02000\n"), std::string::npos);
      continue;
    }
    ASSERT_EQ(rc, 0) << f.log.text();
    EXPECT_EQ(f.tc(f.S)->cache, nullptr);
    double Z[3];
    conic_centre(gen_conic(f.tc(f.S)), Z);
    const double want[3] = {off * std::cos(0.3), off * std::sin(0.3), 0};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Z[i], want[i], 1e-12);
    ASSERT_EQ(project_point_to_surface(X, &f.sb.b, f.S, 1e-8, 0, 0, res, uv), 0);
    EXPECT_LT(surftest::distance(res, X), kFixTol);
  }
}

}  // namespace
