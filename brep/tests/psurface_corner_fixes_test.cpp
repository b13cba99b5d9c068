// A psurface face's corners and sides made to follow its neighbours: corners onto where
// side surfaces meet, the net blend, vertices onto side curves, corner snaps, and the whole
// corner fix on a face between planes, each checked by sampling against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "brep/solvers/psurface_corner_fixes.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/plane_projection.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

using surftest::surface_block;
const double kTol = 2.5e-7;

// Net over [0, 4] x [0, 2] (z = 0) with nc x nr points on uniform clamped knots, every
// point but the corners lifted by lift.
gco::psurface* grid_ps(int du, int dv, int nc, int nr, double lift = 0.0) {
  auto knots = [](int p, int n) {
    std::vector<double> k;
    for (int i = 0; i < p; ++i) k.push_back(0.0);
    for (int i = 1; i < n - p; ++i) k.push_back((double)i / (n - p));
    for (int i = 0; i < p; ++i) k.push_back(1.0);
    return k;
  };
  std::vector<double> uk = knots(du, nc), vk = knots(dv, nr), pts(4 * nc * nr);
  for (int j = 0; j < nr; ++j)
    for (int i = 0; i < nc; ++i) {
      double* p = &pts[4 * (j * nc + i)];
      p[0] = 4.0 * i / (nc - 1);
      p[1] = 2.0 * j / (nr - 1);
      const bool corner = (i == 0 || i == nc - 1) && (j == 0 || j == nr - 1);
      p[2] = corner ? 0.0 : lift * (((i + j) % 2) ? 1 : -1);
      p[3] = 1.0;
    }
  const double org[3] = {0.0, 0.0, 0.0};
  return create_psurface(802, du, dv, nc, nr, pts.data(), 0.0, uk.data(), vk.data(), org, 0, 0,
                         0, 0, 0, 0, 0);
}

struct ps_face {
  surface_block sb;
  std::vector<face_data> faces{1};
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  constraint_table table{1};
  int ps_id = 0;
  ps_face() {
    for (int i = 0; i < 3; ++i) sb.add(GCO_POINT, create_point(0));
  }
  gco::psurface* ps() { return static_cast<gco::psurface*>(sb.record(ps_id)); }
  int vertex(const double* p, int ctype = 0) {
    vertex_data vd;
    vd.vertex = sb.add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
    vd.ctype = ctype;
    vertices.push_back(vd);
    return (int)vertices.size() - 1;
  }
  int edge(int curve, int v0, int v1, int s1, int s2, int form1) {
    const int32_t ids[2] = {vertices[v0].vertex, vertices[v1].vertex};
    edge_data ed;
    ed.edge = sb.add(GCO_EDGE, create_edge(2200, curve, 0, nullptr, ids));
    ed.start = v0;
    ed.end = v1;
    ed.surf1 = s1;
    ed.surf2 = s2;
    ed.form1 = form1;
    edges.push_back(ed);
    faces[0].list.push_back((int)edges.size() - 1);
    faces[0].nreal = (int)faces[0].list.size();
    return (int)edges.size() - 1;
  }
  const double* org(int vi) { return static_cast<gco::vertex*>(sb.record(vertices[vi].vertex))->org; }
};

double len(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(PsurfCornerIntersect, SharpSurfacesMeetParallelOnesTakeTheMidFoot) {
  ps_face f;
  const double o[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
  // Side 3 follows the plane y = 0 along the x axis; side 1 the plane x = 0 along y; side 4
  // the plane y = 2.001 (parallel to side 3's, so corner 2's surfaces (sides 4, 1) are not).
  const int py = surftest::add_plane(f.sb, o, X, Z);
  const int px = surftest::add_plane(f.sb, o, Y, Z);
  const double o4[3] = {0, 2.001, 0};
  const int p4 = surftest::add_plane(f.sb, o4, X, Z);
  psurf_side_table t;
  const double a3[3] = {-1, 0, 0.01}, b3[3] = {5, 0, 0.01};
  const double a1[3] = {0, -1, -0.02}, b1[3] = {0, 3, -0.02};
  const double a4[3] = {-1, 2.001, 0.0}, b4[3] = {5, 2.001, 0.0};
  t.fixed[2] = t.fixed[0] = t.fixed[3] = 1;
  t.curve_type[2] = t.curve_type[0] = t.curve_type[3] = GCO_STRING;
  t.curve[2] = surftest::line(a3, b3);
  t.curve[0] = surftest::line(a1, b1);
  t.curve[3] = surftest::line(a4, b4);
  t.surf[2] = py;
  t.surf[0] = px;
  t.surf[3] = p4;
  double c[4][3] = {{0.003, 0.004, 0.0}, {4.0, 0.002, 0.0}, {0.001, 1.998, 0.0}, {4, 2, 0}};
  ASSERT_EQ(psurf_corner_intersect(&f.sb.b, &t, c, kTol), 0);
  // Corner 0: on both planes (x = 0, y = 0), z from the mid-point of the feet.
  EXPECT_NEAR(c[0][0], 0.0, 1e-9);
  EXPECT_NEAR(c[0][1], 0.0, 1e-9);
  EXPECT_NEAR(c[0][2], -0.005, 1e-9);
  // Corner 1: only side 3 is fixed there (side 2 free): its foot on the line.
  EXPECT_LT(len(c[1], std::vector<double>{4.0, 0.0, 0.01}.data()), 1e-12);
  // Corner 2: sides 4 and 1 meet sharply as well: on x = 0 and y = 2.001.
  EXPECT_NEAR(c[2][0], 0.0, 1e-9);
  EXPECT_NEAR(c[2][1], 2.001, 1e-9);
  // Corner 3: side 4 alone.
  EXPECT_LT(len(c[3], std::vector<double>{4.0, 2.001, 0.0}.data()), 1e-12);

  // Parallel side surfaces at a corner (side 1 on a plane parallel to side 3's): the corner
  // is the mid-point of its two feet.
  const double o1[3] = {0, 0.0005, 0};
  t.surf[0] = surftest::add_plane(f.sb, o1, X, Z);
  double d[4][3] = {{0.003, 0.004, 0.0}, {4, 0, 0}, {0, 2, 0}, {4, 2, 0}};
  ASSERT_EQ(psurf_corner_intersect(&f.sb.b, &t, d, kTol), 0);
  const double feet_mid[3] = {0.5 * (0.003 + 0.0), 0.5 * (0.0 + 0.004), 0.5 * (0.01 - 0.02)};
  EXPECT_LT(len(d[0], feet_mid), 1e-12);
  free_psurf_side_table(&t);
}

TEST(PsurfShiftCorners, CornersExactInteriorBilinear) {
  for (bool collapsed : {false, true}) {
    gco::psurface* ps = grid_ps(2, 2, 5, 4);
    if (collapsed)  // row 0 shrunk to one point: its chords come from the last row
      for (int i = 0; i < 5; ++i) ps->rows[0][4 * i] = 0.0;
    const double D[4][3] = {{0.1, 0.0, 0.2}, {0.0, -0.1, 0.3}, {0.05, 0.05, -0.1}, {0.2, 0.1, 0.0}};
    double cp[4][3];
    const int cell[4][2] = {{0, 0}, {0, 4}, {3, 0}, {3, 4}};
    for (int k = 0; k < 4; ++k)
      for (int q = 0; q < 3; ++q) cp[k][q] = ps->rows[cell[k][0]][4 * cell[k][1] + q] + D[k][q];
    std::vector<double> before(ps->rows[0], ps->rows[0] + 4 * 20);
    const int flags[4] = {1, 1, 1, 1};
    psurf_shift_corners(ps, cp, flags);
    for (int k = 0; k < 4; ++k)
      for (int q = 0; q < 3; ++q)
        EXPECT_EQ(ps->rows[cell[k][0]][4 * cell[k][1] + q], cp[k][q]) << collapsed;
    // Interior point (row 2, column 1). Chord parameters along the rows are 1/4 (row 0,
    // when collapsed, takes the last row's); along the columns 2/3 on the grid, and on the
    // collapsed net the last column's own chords from (0, 0) up to (4, 2/3), (4, 4/3), (4, 2).
    const double l0 = std::sqrt(16.0 + 4.0 / 9.0), l1 = 2.0 / 3.0;
    const double vb = collapsed ? (l0 + l1) / (l0 + 2 * l1) : 2.0 / 3.0, va = 2.0 / 3.0;
    const double ua = 0.25, ub = 0.25, h = 0.5 * (ua + ub);
    const double v = (1 - h) * va + h * vb, u = v * ub + (1 - v) * ua;
    for (int q = 0; q < 3; ++q) {
      const double want = before[4 * (2 * 5 + 1) + q] + (1 - u) * (1 - v) * D[0][q] +
                          u * (1 - v) * D[1][q] + (1 - u) * v * D[2][q] + u * v * D[3][q];
      EXPECT_NEAR(ps->rows[2][4 * 1 + q], want, 1e-14) << collapsed;
    }
    free_psurface(&ps);
  }
}

TEST(PsurfVertexFix, FreeVerticesGoOntoTheCurveUnlessFarOff) {
  ps_face f;
  const double o[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Z[3] = {0, 0, 1};
  const int py = surftest::add_plane(f.sb, o, X, Z);
  const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0};
  const double p0[3] = {1e-6, 2e-6, -1e-6}, p1[3] = {4.0, 0.1 + 1e-4, 0.0};
  const int v0 = f.vertex(p0), v1 = f.vertex(p1);
  const int K = f.sb.add(GCO_STRING, surftest::line(p0, p1));
  const int E = f.edge(K, v0, v1, 0, py, 3);
  void* C = surftest::line(a, b);
  int type = GCO_STRING;
  psurf_vertex_fix(&f.sb.b, f.edges[E], &f.vertices, &C, &type, py, kTol);
  EXPECT_NEAR(f.org(v0)[1], 0.0, 1e-15);
  EXPECT_NEAR(f.org(v0)[2], 0.0, 1e-15);
  EXPECT_EQ(f.vertices[v0].ctype, 1);
  EXPECT_EQ(f.vertices[v0].fix_id1, K);
  // 0.1 off the side curve: left where it was, unmarked.
  EXPECT_EQ(f.org(v1)[1], 0.1 + 1e-4);
  EXPECT_EQ(f.vertices[v1].ctype, 0);
  free_curve_by_type(&C, type);
}

TEST(PsurfVertexFix, VertexOnAnotherCurveGoesWhereItCrossesTheSideSurface) {
  ps_face f;
  const double o[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Z[3] = {0, 0, 1};
  const int py = surftest::add_plane(f.sb, o, X, Z);
  // The vertex is held by a line J that crosses the plane y = 0 at (1, 0, 0.5).
  const double j0[3] = {1, -1, 0.5 - 0.3}, j1[3] = {1, 1, 0.5 + 0.3};
  const int J = f.sb.add(GCO_STRING, surftest::line(j0, j1));
  const double p0[3] = {1.0, 0.001, 0.5003}, p1[3] = {4.0, 0.0, 0.0};
  const int v0 = f.vertex(p0, 1), v1 = f.vertex(p1);
  f.vertices[v0].fix_id1 = J;
  const int K = f.sb.add(GCO_STRING, surftest::line(p0, p1));
  const int E = f.edge(K, v0, v1, 0, py, 3);
  // The side curve runs in the plane, through the crossing, across J's direction.
  const double a[3] = {0, 0, 0.5}, b[3] = {4, 0, 0.5};
  void* C = surftest::line(a, b);
  int type = GCO_STRING;
  psurf_vertex_fix(&f.sb.b, f.edges[E], &f.vertices, &C, &type, py, kTol);
  EXPECT_LT(len(f.org(v0), std::vector<double>{1.0, 0.0, 0.5}.data()), 1e-9);
  EXPECT_EQ(f.vertices[v0].ctype, 3);
  EXPECT_EQ(f.vertices[v0].fix_id2, K);
  free_curve_by_type(&C, type);
}

// The same vertex when the holding curve's point cannot be projected onto the side surface
// (a slot no projection handles): it stays where it is with its mark, the line says why, and
// the other vertex is still fixed.
TEST(PsurfVertexFix, VertexStaysWhenItsCurvesPointCannotBeProjected) {
  testlog::captured_log log;
  ps_face f;
  const int S = f.sb.add(GCO_POINT, create_point(0));
  const double j0[3] = {1, -1, 0.5 - 0.3}, j1[3] = {1, 1, 0.5 + 0.3};
  const int J = f.sb.add(GCO_STRING, surftest::line(j0, j1));
  const double p0[3] = {1.0, 0.001, 0.5003}, p1[3] = {4.0, 0.0, 0.5};
  const int v0 = f.vertex(p0, 1), v1 = f.vertex(p1);
  f.vertices[v0].fix_id1 = J;
  const int K = f.sb.add(GCO_STRING, surftest::line(p0, p1));
  const int E = f.edge(K, v0, v1, 0, S, 3);
  const double a[3] = {0, 0, 0.5}, b[3] = {4, 0, 0.5};
  void* C = surftest::line(a, b);
  int type = GCO_STRING;
  EXPECT_EQ(psurf_vertex_fix(&f.sb.b, f.edges[E], &f.vertices, &C, &type, S, kTol), 0);
  for (int q = 0; q < 3; ++q) EXPECT_EQ(f.org(v0)[q], p0[q]) << q;
  EXPECT_EQ(f.vertices[v0].ctype, 1);
  EXPECT_EQ(f.vertices[v0].fix_id1, J);
  EXPECT_NE(log.text().find("not moved: curve " + std::to_string(J)), std::string::npos)
      << log.text();
  EXPECT_EQ(f.vertices[v1].ctype, 1);
  EXPECT_EQ(f.vertices[v1].fix_id1, K);
  free_curve_by_type(&C, type);
}

TEST(PsurfVertexCornerFix, FreeCornerSnapsOntoANearVertex) {
  run_options.units_factor = 1.0;
  for (double off : {0.024, 0.0246}) {
    ps_face f;
    f.ps_id = surftest::add_psurface(f.sb, grid_ps(2, 2, 3, 3));
    const double p0[3] = {off, 0.0, 0.0}, p1[3] = {4.0, 0.0, 0.0};
    const int v0 = f.vertex(p0), v1 = f.vertex(p1);
    const int K = f.sb.add(GCO_STRING, surftest::line(p0, p1));
    psurf_side_table t;
    t.edge[2] = f.edge(K, v0, v1, f.ps_id, 0, 3);
    ASSERT_EQ(psurf_vertex_corner_fix(&f.sb.b, f.ps_id, &f.edges, &f.vertices, &t), 0);
    EXPECT_EQ(f.ps()->rows[0][0], off < 0.0245 ? off : 0.0) << off;
    // Corner 1 sat on the end vertex already.
    EXPECT_EQ(f.ps()->rows[0][4 * 2], 4.0);
  }
  ps_face g;
  const int pl = surftest::add_plane(g.sb, std::vector<double>{0, 0, 0}.data(),
                                     std::vector<double>{1, 0, 0}.data(),
                                     std::vector<double>{0, 1, 0}.data());
  psurf_side_table t;
  EXPECT_EQ(psurf_vertex_corner_fix(&g.sb.b, pl, &g.edges, &g.vertices, &t), -1);
}

// A psurface face over [0, 4] x [0, 2] whose v-min side must follow the plane y = 0 along the
// line z = 0.001 (its neighbour's edge curve): net, edge and vertices perturbed by 1e-6.
TEST(PsurfCornerFix, SideFollowsItsNeighbourLine) {
  ps_face f;
  f.ps_id = surftest::add_psurface(f.sb, grid_ps(3, 2, 5, 3, 1e-6));
  f.table[0].surf_gco_id = f.ps_id;
  const double o[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Z[3] = {0, 0, 1};
  const int py = surftest::add_plane(f.sb, o, X, Z);
  const double p0[3] = {1e-6, -1e-6, 0.001 + 1e-6}, p1[3] = {4.0 - 1e-6, 1e-6, 0.001 - 1e-6};
  const int v0 = f.vertex(p0), v1 = f.vertex(p1);
  const int K = f.sb.add(GCO_STRING, surftest::line(p0, p1));
  const int E = f.edge(K, v0, v1, f.ps_id, py, 3);
  psurf_side_table t;
  const double a[3] = {-1, 0, 0.001}, b[3] = {5, 0, 0.001};
  t.fixed[2] = 1;
  t.edge[2] = E;
  t.curve_type[2] = GCO_STRING;
  t.curve[2] = surftest::line(a, b);
  t.surf[2] = py;
  ASSERT_EQ(psurf_corner_fix(&f.sb.b, 0, &f.table, &f.faces, &f.edges, &f.vertices, &t, kTol), 0);
  // The surface along v = 0 lies on the line y = 0, z = 0.001 from x = 0 to 4.
  for (int i = 0; i <= 20; ++i) {
    const double uv[2] = {i / 20.0, 0.0};
    double P[3];
    ASSERT_EQ(eval_surface_points(&f.sb.b, f.ps_id, 1, uv, P), 0);
    EXPECT_NEAR(P[1], 0.0, 1e-12);
    EXPECT_NEAR(P[2], 0.001, 1e-12);
  }
  // The vertices sit on the line, at the net's corners; the edge's curve runs between them.
  for (int vi : {v0, v1}) {
    EXPECT_NEAR(f.org(vi)[1], 0.0, 1e-12);
    EXPECT_NEAR(f.org(vi)[2], 0.001, 1e-12);
  }
  EXPECT_LT(len(f.org(v0), f.ps()->rows[0]), 1e-12);
  EXPECT_LT(len(f.org(v1), f.ps()->rows[0] + 4 * 4), 1e-12);
  for (int i = 0; i <= 4; ++i) {
    const double s = i / 4.0;
    double P[3];
    ASSERT_EQ(eval_gco_curve(&f.sb.b, K, 1, &s, 1, P), 0);
    const double want[3] = {f.org(v0)[0] + s * (f.org(v1)[0] - f.org(v0)[0]), 0.0, 0.001};
    EXPECT_LT(len(P, want), 1e-12);
  }
  free_psurf_side_table(&t);
}

}  // namespace
