// A plane face moved onto what its settled neighbours or its constraint vertices require:
// closed-form fixtures 1e-6 off, the plane checked by its points and kept an orthonormal,
// right-handed frame with matching coefficients after every change.

#include "brep/solvers/plane_solvers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/string.h"
#include "support/log_capture.h"
#include "support/srev_solver_fixtures.h"

namespace {

using solvertest::dot;

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

struct debug_on {
  debug_on() {
    fix_debug = 1;
    progress_log.debug = 1;
  }
  ~debug_on() { fix_debug = 0; }
};

gco::plane* plane_of(solvertest::face_fixture& f, int id) {
  return static_cast<gco::plane*>(f.sb.record(id));
}

// (a, b, c) = unit(uvec x vvec), d = -(n . org), uvec and vvec unit and square.
void expect_plane_invariant(const gco::plane* p) {
  const double* u = p->uvec;
  const double* v = p->vvec;
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  EXPECT_NEAR(dot(u, u), 1.0, 1e-14);
  EXPECT_NEAR(dot(v, v), 1.0, 1e-14);
  EXPECT_NEAR(dot(u, v), 0.0, 1e-14);
  EXPECT_NEAR(p->a, n[0], 1e-14);
  EXPECT_NEAR(p->b, n[1], 1e-14);
  EXPECT_NEAR(p->c, n[2], 1e-14);
  EXPECT_NEAR(p->d, -(n[0] * p->org[0] + n[1] * p->org[1] + n[2] * p->org[2]), 1e-14);
}

std::string plane_bytes(const gco::plane* p) {
  return std::string(reinterpret_cast<const char*>(p), sizeof(gco::plane));
}

int add_point_entry(solvertest::face_fixture& f, int face, int vi) {
  constraint_set& set = f.table[face];
  const int k = add_point_constraint(&set);
  set.constraints[k].type = 8;
  set.constraints[k].surf_gco_id = f.vertices[vi].vertex;
  set.constraints[k].face_id = vi;
  return k;
}

int add_line(solvertest::face_fixture& f, const double* a, const double* b) {
  return f.sb.add(GCO_STRING, surftest::line(a, b));
}

double normal_dot(const gco::plane* p, const double* w) {
  const double n[3] = {p->a, p->b, p->c};
  return dot(n, w);
}

// The other plane faces the opposite way: this plane keeps its side, lies in the other one
// and keeps its uvec as far as it can; its edge towards the other plane goes into it.
TEST(PlaneSolvers, Type2FacingTheOtherWay) {
  testlog::captured_log log;
  reset_options();
  debug_on dbg;
  solvertest::face_fixture f(2);
  const double tilt[3] = {0, 1, 1e-6}, oo[3] = {3, 4, 0.5};
  const int pl = surftest::add_plane(f.sb, kO, kX, tilt);
  const int other = surftest::add_plane(f.sb, oo, kY, kX);  // normal -z
  const double a[3] = {1, 2, 1e-6}, b[3] = {3, 2, -1e-6};
  const int v0 = f.vertex(a), v1 = f.vertex(b);
  const int curve = add_line(f, a, b);
  f.edge(curve, v0, v1, pl, other);
  const int item = f.entry(0, 2, other, 1);
  ASSERT_EQ(plane_solver_type2(&f.sb.b, 0, &f.table, pl, item, &f.faces, &f.edges, &f.vertices), 0)
      << log.text();
  const gco::plane* p = plane_of(f, pl);
  expect_plane_invariant(p);
  EXPECT_NEAR(p->c, 1.0, 1e-15);
  EXPECT_NEAR(p->d, -0.5, 1e-15);
  EXPECT_NEAR(p->uvec[0], 1.0, 1e-15);
  for (const int v : {v0, v1}) EXPECT_NEAR(f.org(v)[2], 0.5, 1e-15);
  for (const auto& s : solvertest::curve_samples(&f.sb.b, curve, 8))
    EXPECT_NEAR(solvertest::plane_residual(p, s.data()), 0.0, 1e-15);
  EXPECT_NE(log.text().find("Plane type2 modded org  "), std::string::npos);
  // A neighbour that is no plane: refused, nothing changed.
  const std::string before = plane_bytes(p);
  f.table[0].constraints[item].surf_gco_id = curve;
  EXPECT_EQ(plane_solver_type2(&f.sb.b, 0, &f.table, pl, item, &f.faces, &f.edges, &f.vertices),
            -1);
  EXPECT_EQ(plane_bytes(p), before);
}

// The cone x^2 + y^2 = z^2 whose axis starts at its apex: the search point moves one unit up
// the axis, and the plane y - z = 0 (off by 1e-6) becomes tangent along the ruling (0, t, t),
// its edge on that ruling, on the plane and on the cone.
TEST(PlaneSolvers, Type5ConeFromItsApex) {
  testlog::captured_log log;
  reset_options();
  solvertest::face_fixture f(2);
  const double top[3] = {0, 0, 10}, rim[3] = {5, 0, 5};
  const int cone = surftest::add_srevolution(f.sb, 0.0, 6.283185307179586, kO, top,
                                             surftest::gen(GCO_STRING, surftest::line(kO, rim)));
  const double org[3] = {0, 1e-6, 0}, vv[3] = {0, -std::sqrt(0.5), -std::sqrt(0.5) - 1e-6};
  double vvn[3] = {vv[0], vv[1], vv[2]};
  const double len = std::sqrt(dot(vvn, vvn));
  for (double& x : vvn) x /= len;
  const int pl = surftest::add_plane(f.sb, org, kX, vvn);
  const double a[3] = {1e-6, 2, 2 + 1e-6}, b[3] = {-1e-6, 5, 5 - 1e-6};
  const int v0 = f.vertex(a), v1 = f.vertex(b);
  const int curve = add_line(f, a, b);
  f.edge(curve, v0, v1, pl, cone);
  const int item = f.entry(0, 5, cone, 1);
  ASSERT_EQ(plane_solver_type5(&f.sb.b, 0, &f.table, pl, item, &f.faces, &f.edges, &f.vertices), 0)
      << log.text();
  const gco::plane* p = plane_of(f, pl);
  expect_plane_invariant(p);
  const double N[3] = {0, std::sqrt(0.5), -std::sqrt(0.5)};
  EXPECT_NEAR(normal_dot(p, N), 1.0, 1e-14);
  EXPECT_NEAR(p->d, 0.0, 1e-14);
  const gco::srevolution* s = f.srev(cone);
  for (const auto& x : solvertest::curve_samples(&f.sb.b, curve, 8)) {
    EXPECT_NEAR(solvertest::plane_residual(p, x.data()), 0.0, 1e-14);
    EXPECT_NEAR(solvertest::line_srev_residual(s, x.data()), 0.0, 1e-14);
    EXPECT_NEAR(x[0], 0.0, 1e-14);
  }
}

// Types 12 and 13 go through the mean of the ends of every positive edge: the vertex shared
// by two edges counts twice (z 0.275, where the mean of the three vertices is 0.3). A face
// without such an edge is refused with the plane unchanged.
TEST(PlaneSolvers, Type12And13ThroughEdgeEnds) {
  for (const int type : {12, 13}) {
    for (const bool positive : {true, false}) {
      SCOPED_TRACE(type * 10 + positive);
      testlog::captured_log log;
      reset_options();
      solvertest::face_fixture f(2);
      const double tip[3] = {0.1, 0, 1};
      double vt[3];
      for (int i = 0; i < 3; ++i) vt[i] = tip[i] / std::sqrt(1.01);
      const double yneg[3] = {0, -1, 0};
      const int pl = surftest::add_plane(f.sb, kO, vt, yneg);  // normal near +z... tilted
      const double far[3] = {0, 0, 5};
      const int other = type == 12 ? surftest::add_plane(f.sb, far, kY, kX)  // normal -z
                                   : surftest::add_plane(f.sb, kO, kY, kZ);  // normal +x
      const double p0[3] = {0, 0, 0.1}, p1[3] = {2, 0, 0.2}, p2[3] = {2, 2, 0.6};
      const int v0 = f.vertex(p0), v1 = f.vertex(p1), v2 = f.vertex(p2);
      const int e0 = f.edge(add_line(f, p0, p1), v0, v1, pl, other);
      const int e1 = f.edge(add_line(f, p1, p2), v1, v2, pl, other);
      if (!positive) f.edges[e0].edge = f.edges[e1].edge = 0;
      const int item = f.entry(0, type, other, 1);
      const gco::plane* p = plane_of(f, pl);
      const double n0[3] = {p->a, p->b, p->c};
      const std::string before = plane_bytes(p);
      const int rc = type == 12
                         ? plane_solver_type12(&f.sb.b, 0, &f.table, pl, item, &f.faces, &f.edges)
                         : plane_solver_type13(&f.sb.b, 0, &f.table, pl, item, &f.faces, &f.edges);
      if (!positive) {
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(plane_bytes(p), before);
        continue;
      }
      ASSERT_EQ(rc, 0) << log.text();
      expect_plane_invariant(p);
      EXPECT_GT(dot(n0, &p->a), 0.0);
      if (type == 12) {
        EXPECT_NEAR(std::fabs(p->c), 1.0, 1e-15);
      } else {
        EXPECT_NEAR(p->a, 0.0, 1e-15);  // square to the plane x = 0
      }
      const double C[3] = {1.5, 0.5, 0.275};
      EXPECT_NEAR(solvertest::plane_residual(p, C), 0.0, 1e-15);
    }
  }
}

// Two type 13 entries: square to both neighbour planes (x = 0 and y = 0: normal +z), or,
// with the neighbours parallel (x = 0 and x = 1), square to the first keeping the rest of the
// normal (0.1, 0.2, 1): (0, 0.2, 1) / |.|; either way through the mean of the positive edges'
// ends. Without a positive edge -1 and the plane unchanged.
TEST(PlaneSolvers, TwoType13SquareToBothThroughEdgeEnds) {
  const double n0[3] = {0.1 / std::sqrt(1.05), 0.2 / std::sqrt(1.05), 1 / std::sqrt(1.05)};
  const double u[3] = {1 / std::sqrt(1.01), 0, -0.1 / std::sqrt(1.01)};  // square to n0
  const double v[3] = {n0[1] * u[2] - n0[2] * u[1], n0[2] * u[0] - n0[0] * u[2],
                       n0[0] * u[1] - n0[1] * u[0]};
  const double kept[3] = {0, 0.2 / std::sqrt(1.04), 1 / std::sqrt(1.04)};
  const struct {
    const char* name;
    bool parallel, positive;
    const double* normal;
  } rows[] = {{"square to both", false, true, kZ},
              {"parallel neighbours", true, true, kept},
              {"no positive edge", false, false, nullptr}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(3);
    const int pl = surftest::add_plane(f.sb, kO, u, v);
    const int x0 = surftest::add_plane(f.sb, kO, kY, kZ);  // normal +x
    const int y0 = r.parallel ? surftest::add_plane(f.sb, kX, kY, kZ)   // x = 1, parallel
                              : surftest::add_plane(f.sb, kO, kZ, kX);  // normal +y
    const double p0[3] = {0, 0, 0.1}, p1[3] = {2, 0, 0.2}, p2[3] = {2, 2, 0.6};
    const int v0 = f.vertex(p0), v1 = f.vertex(p1), v2 = f.vertex(p2);
    const int e0 = f.edge(add_line(f, p0, p1), v0, v1, pl, x0);
    const int e1 = f.edge(add_line(f, p1, p2), v1, v2, pl, y0);
    if (!r.positive) f.edges[e0].edge = f.edges[e1].edge = 0;
    // y = 0 first: the cross product of the normals points down and is turned to this side.
    const std::vector<int> order = {f.entry(0, 13, y0, 2), f.entry(0, 13, x0, 1)};
    const gco::plane* p = plane_of(f, pl);
    const std::string before = plane_bytes(p);
    const int rc = plane_solver_2xtype13(&f.sb.b, 0, &f.table, pl, order, &f.faces, &f.edges);
    if (!r.normal) {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(plane_bytes(p), before);
      continue;
    }
    ASSERT_EQ(rc, 0) << log.text();
    expect_plane_invariant(p);
    const double n[3] = {p->a, p->b, p->c};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(n[i], r.normal[i], 1e-15) << i;
    const double C[3] = {1.5, 0.5, 0.275};  // the shared vertex counts twice
    EXPECT_NEAR(solvertest::plane_residual(p, C), 0.0, 1e-15);
  }
}

// Point constraints: two vertices equally far translate the plane; at different distances it
// tilts about their line (keeping what it can of its normal); three at different distances
// leave it and succeed; a third on the first is refused.
TEST(PlaneSolvers, PointConstraints) {
  enum pcase { two_equal, two_tilt, three_apart, three_coincident };
  for (const pcase pc : {two_equal, two_tilt, three_apart, three_coincident}) {
    SCOPED_TRACE(pc);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(1);
    const int pl = surftest::add_plane(f.sb, kO, kX, kY);
    std::vector<std::vector<double>> pts;
    if (pc == two_equal) pts = {{0, 0, 0.3 + 1e-6}, {1, 1, 0.3 + 1e-6}};
    if (pc == two_tilt) pts = {{0, 0, 1e-6}, {1, 2, 0.001}};
    if (pc == three_apart) pts = {{0, 0, 1e-6}, {1, 0, 2e-6}, {0, 1, -1e-6}};
    if (pc == three_coincident) pts = {{0, 0, 1e-6}, {0, 0, 1e-6}, {0, 1, 0}};
    std::vector<int> order;
    for (const auto& q : pts) order.push_back(add_point_entry(f, 0, f.vertex(q.data())));
    const gco::plane* p = plane_of(f, pl);
    const std::string before = plane_bytes(p);
    const int rc = pts.size() == 2 ? plane_solver_2points(&f.sb.b, 0, &f.table, pl, order)
                                   : plane_solver_ptype3(&f.sb.b, 0, &f.table, pl, order);
    if (pc == three_apart || pc == three_coincident) {
      EXPECT_EQ(rc, pc == three_apart ? 0 : -1);
      EXPECT_EQ(plane_bytes(p), before);
      continue;
    }
    ASSERT_EQ(rc, 0) << log.text();
    expect_plane_invariant(p);
    for (const auto& q : pts) EXPECT_NEAR(solvertest::plane_residual(p, q.data()), 0.0, 1e-15);
    if (pc == two_equal) {
      EXPECT_EQ(p->c, 1.0);
      EXPECT_EQ(p->uvec[0], 1.0);
    } else {
      // Tilted about the line only: the normal is square to it and its x, y part points
      // across the line.
      const double E[3] = {1, 2, 0.001 - 1e-6};
      EXPECT_NEAR(normal_dot(p, E), 0.0, 1e-15);
      EXPECT_NEAR(2 * p->a - p->b, 0.0, 1e-15);
      EXPECT_GT(p->c, 0.99999);
    }
  }
}

// A type 3 edge whose ends are within 0.1 mm: its mid-point with the plane's origin, and a
// listed vertex as the third point, define the plane; with the origin near the mid-point and
// nothing listed the plane only translates through it.
TEST(PlaneSolvers, Type3DegenerateEdge) {
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(2);
    const int pl = surftest::add_plane(f.sb, kO, kX, kY);
    const int other = surftest::add_plane(f.sb, kO, kX, kZ);
    const double a[3] = {listed ? 1.0 : 0.05, 1e-6, 0.01}, b[3] = {a[0] + 1e-5, 1e-6, 0.01};
    const int v0 = f.vertex(a), v1 = f.vertex(b);
    f.edge(add_line(f, a, b), v0, v1, pl, other);
    std::vector<int> order = {f.entry(0, 3, other, 1)};
    const double far[3] = {0, 5, 0.02};
    if (listed) {
      order.push_back(add_point_entry(f, 0, v0));  // an end of the edge: passed over
      order.push_back(add_point_entry(f, 0, f.vertex(far)));
    }
    ASSERT_EQ(
        plane_solver_type3(&f.sb.b, 0, &f.table, pl, order, (int)order.size(), &f.faces, &f.edges),
        0)
        << log.text();
    const gco::plane* p = plane_of(f, pl);
    expect_plane_invariant(p);
    EXPECT_GT(p->c, 0.999);
    const double mid[3] = {a[0] + 0.5e-5, 1e-6, 0.01};
    EXPECT_NEAR(solvertest::plane_residual(p, mid), 0.0, 1e-15);
    if (listed) {
      EXPECT_NEAR(solvertest::plane_residual(p, kO), 0.0, 1e-15);
      EXPECT_NEAR(solvertest::plane_residual(p, far), 0.0, 1e-15);
    } else {
      EXPECT_EQ(p->c, 1.0);
    }
  }
}

// A -5 vertex whose two other surfaces are square to the plane: no surface within 0.1 of
// parallel, so the solver fails with its debug line and changes nothing.
TEST(PlaneSolvers, V5WithoutNearParallelSurface) {
  testlog::captured_log log;
  reset_options();
  debug_on dbg;
  solvertest::face_fixture f(3);
  const int pl = surftest::add_plane(f.sb, kO, kX, kY);
  const int s1 = surftest::add_plane(f.sb, kO, kY, kZ);
  const int s2 = surftest::add_plane(f.sb, kO, kZ, kX);
  f.table[0].surf_gco_id = pl;
  f.table[1].surf_gco_id = s1;
  f.table[2].surf_gco_id = s2;
  const double at[3] = {1e-6, -1e-6, 1e-6};
  const int vi = f.vertex(at);
  f.vertices[vi].ctype = -5;
  f.vertices[vi].fix_id1 = 1;
  f.vertices[vi].fix_id2 = 2;
  f.vertices[vi].fix_id3 = 0;
  const int item = add_point_entry(f, 0, vi);
  const std::string before = plane_bytes(plane_of(f, pl));
  EXPECT_EQ(plane_solver_v5(&f.sb.b, 0, &f.table, pl, item, &f.faces, &f.edges, &f.vertices), -1);
  EXPECT_EQ(plane_bytes(plane_of(f, pl)), before);
  EXPECT_EQ(std::memcmp(f.org(vi), at, sizeof at), 0);
  EXPECT_EQ(f.vertices[vi].ctype, -5);
  EXPECT_NE(log.text().find("require ptype v-5 escape to -4 option\n"), std::string::npos);
}

}  // namespace
