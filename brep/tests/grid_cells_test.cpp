#include "brep/facet/grid_cells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/cylinder.h"
#include "gco/records/plane.h"
#include "support/face_fixtures.h"

namespace {

const double kOrg[3] = {1.0, 2.0, 3.0};
const double kU[3] = {0.6, 0.8, 0.0};
const double kV[3] = {0.0, 0.0, 1.0};

void plane_at(double u, double v, double* p) {
  for (int k = 0; k < 3; ++k) p[k] = kOrg[k] + u * kU[k] + v * kV[k];
}

struct GridCellsTest : ::testing::Test {
  facefix::fixture_block fb;
  int plane = -1;
  ogl_face_data face;
  std::vector<double> nodes, cells;
  facet_point_store store;
  face_facet_data out;

  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    const double n[3] = {0.8, -0.6, 0.0};
    const double d = -(n[0] * kOrg[0] + n[1] * kOrg[1] + n[2] * kOrg[2]);
    plane = facefix::add_entity(&fb.b, GCO_PLANE, 'g',
                                create_plane(2500, n[0], n[1], n[2], d, kOrg, kU, kV));
    face.surface = plane;
    face.nloops = 1;
    face.nuvals = face.nvvals = 5;
    for (int k = 0; k < 5; ++k) {
      face.u_values.push_back(k);
      face.v_values.push_back(k);
    }
    ASSERT_EQ(evaluate_grid_cells(&fb.b, face, &nodes, &cells), 0);
    ASSERT_EQ(init_facet_point_store(&store, 10, 10, 4), 0);
    ASSERT_EQ(init_face_facet_data(&out, 10), 0);
  }
  void TearDown() override {
    free_facet_point_store(&store);
    free_facet_data(&out);
  }
  // The store and the output hold one point per catid.
  void expect_point(int catid, const double* xyz, double u, double v) {
    ASSERT_GE(catid, 0);
    ASSERT_LT(catid, out.npts);
    EXPECT_EQ(store.npoints, out.npts);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(out.points[(std::size_t)(3 * catid + k)], xyz[k], 1e-12);
      EXPECT_EQ(store.points[(std::size_t)(3 * catid + k)], out.points[(std::size_t)(3 * catid + k)]);
    }
    EXPECT_NEAR(out.uv[(std::size_t)(2 * catid)], u, 1e-12);
    EXPECT_NEAR(out.uv[(std::size_t)(2 * catid + 1)], v, 1e-12);
  }
};

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Each cell record agrees with its nodes; both triangle normals are unit and at right
// angles to the triangle's sides.
void check_cells(const ogl_face_data& f, const std::vector<double>& nodes,
                 const std::vector<double>& cells) {
  const int nu = f.nuvals, nv = f.nvvals;
  ASSERT_EQ(cells.size(), (std::size_t)(25 * (nu - 1) * (nv - 1)));
  for (int i = 0; i + 1 < nu; ++i)
    for (int j = 0; j + 1 < nv; ++j) {
      const double* c = &cells[(std::size_t)(25 * (i * (nv - 1) + j))];
      auto P = [&](int a, int b) { return &nodes[(std::size_t)(5 * ((i + a) * nv + j + b) + 2)]; };
      EXPECT_EQ(c[0], f.u_values[(std::size_t)i]);
      EXPECT_EQ(c[1], f.u_values[(std::size_t)i + 1] - f.u_values[(std::size_t)i]);
      EXPECT_EQ(c[2], f.v_values[(std::size_t)j]);
      EXPECT_EQ(c[3], f.v_values[(std::size_t)j + 1] - f.v_values[(std::size_t)j]);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(c[4 + k], P(0, 0)[k]);
        EXPECT_NEAR(c[7 + k], P(1, 0)[k] - P(0, 0)[k], 1e-12);
        EXPECT_NEAR(c[10 + k], P(1, 1)[k] - P(1, 0)[k], 1e-12);
        EXPECT_NEAR(c[16 + k], P(1, 1)[k] - P(0, 1)[k], 1e-12);
        EXPECT_NEAR(c[19 + k], P(0, 1)[k] - P(0, 0)[k], 1e-12);
      }
      EXPECT_NEAR(dot3(c + 13, c + 13), 1.0, 1e-12);
      EXPECT_NEAR(dot3(c + 22, c + 22), 1.0, 1e-12);
      EXPECT_NEAR(dot3(c + 13, c + 7), 0.0, 1e-9);
      EXPECT_NEAR(dot3(c + 13, c + 10), 0.0, 1e-9);
      EXPECT_NEAR(dot3(c + 22, c + 16), 0.0, 1e-9);
      EXPECT_NEAR(dot3(c + 22, c + 19), 0.0, 1e-9);
    }
}

}  // namespace

TEST_F(GridCellsTest, CellTableOnAPlane) {
  ASSERT_EQ(nodes.size(), 5u * 25u);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const double* nd = &nodes[(std::size_t)(5 * (i * 5 + j))];
      double p[3];
      plane_at(i, j, p);
      EXPECT_EQ(nd[0], i);
      EXPECT_EQ(nd[1], j);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(nd[2 + k], p[k], 1e-12);
    }
  check_cells(face, nodes, cells);
  // u runs along kU and v along kV: both triangles face kU x kV.
  const double n[3] = {0.8, -0.6, 0.0};
  for (int c = 0; c < 16; ++c) {
    EXPECT_NEAR(dot3(&cells[(std::size_t)(25 * c + 13)], n), 1.0, 1e-12);
    EXPECT_NEAR(dot3(&cells[(std::size_t)(25 * c + 22)], n), 1.0, 1e-12);
  }
}

TEST_F(GridCellsTest, CellTableOnACylinderAndAMissingSurface) {
  const double C[3] = {1.0, -1.0, 0.5}, X[3] = {0, 0, 1}, A[3] = {0, 1, 0};
  const int cyl = facefix::add_entity(&fb.b, GCO_CYLINDER, 'g', create_cylinder(3000, 2.0, C, X, A));
  ogl_face_data f;
  f.surface = cyl;
  f.nuvals = 4;
  f.nvvals = 7;
  f.u_values = {0.0, 0.5, 1.5, 3.0};
  for (int k = 0; k < 7; ++k) f.v_values.push_back(k * 0.9);
  std::vector<double> nd, cl;
  ASSERT_EQ(evaluate_grid_cells(&fb.b, f, &nd, &cl), 0);
  // Every node lies on the cylinder: radius 2 about the axis through C along y.
  for (int n = 0; n < 28; ++n) {
    const double* p = &nd[(std::size_t)(5 * n + 2)];
    EXPECT_NEAR(std::hypot(p[0] - C[0], p[2] - C[2]), 2.0, 1e-9);
  }
  check_cells(f, nd, cl);

  f.surface = 999;  // no such slot
  translator_identity_record.source_id_label = "Entity";
  std::vector<double> keep = {1.0};
  EXPECT_EQ(evaluate_grid_cells(&fb.b, f, &keep, &cl), -1);
  EXPECT_EQ(keep.size(), 1u);
}

TEST_F(GridCellsTest, GrowingThePointsKeepsStoreAndOutputTogether) {
  store.npoints = out.npts = 10;
  ASSERT_EQ(grow_facet_points(&store, &out, 6), 0);
  EXPECT_EQ(store.point_capacity, 20);
  EXPECT_EQ(out.point_capacity, 20);
  EXPECT_EQ(out.uv.size(), 40u);
  EXPECT_EQ(store.points.size(), 60u);
  store.npoints = out.npts = 20;
  ASSERT_EQ(grow_facet_points(&store, &out, 2), 0);
  EXPECT_EQ(store.point_capacity, 24);
  EXPECT_EQ(out.point_capacity, 24);
  EXPECT_EQ(init_face_facet_data(&out, 40), 0);
  EXPECT_EQ(out.step, 10);
  EXPECT_EQ(out.npts, 0);
  EXPECT_EQ(init_face_facet_data(&out, -1), -1);
}

TEST_F(GridCellsTest, NodeAndCrossingPoints) {
  // A square from node (1, 1) to node (3, 3) and a slanted side: boundary nodes, inside
  // nodes, line and diagonal crossings.
  std::vector<double> uv = {1, 1, 3, 1, 3.6, 2.4, 3, 3, 1, 3};
  const std::vector<int> flags = {-1, 1, 1, 1, 1};
  boundary_crossings cr;
  std::vector<grid_intersection> recs;
  int ns = 0;
  ASSERT_EQ(intersect_boundary_with_grid(face, uv.data(), 5, flags.data(), 0.01, 0.01, &cr, &recs, &ns), 0);
  std::vector<int> states;
  ASSERT_EQ(classify_grid_nodes(face, uv.data(), flags.data(), 5, recs, &states), 0);
  ASSERT_EQ(add_grid_node_points(face, &recs, &states, &store, &out, nodes), 0);
  int inside = 0;
  for (int n = 0; n < 25; ++n) {
    const int s = states[(std::size_t)(2 * n)], id = states[(std::size_t)(2 * n + 1)];
    if (s == -2) {
      EXPECT_EQ(id, -1);
      continue;
    }
    double p[3];
    plane_at(n / 5, n % 5, p);
    expect_point(id, p, n / 5, n % 5);
    if (s >= 0) {
      EXPECT_EQ(recs[(std::size_t)s].catid, id);  // one catid per boundary node
    }
    if (s == -1) ++inside;
  }
  EXPECT_EQ(inside, 2);  // nodes (2, 2) and (3, 2)
  EXPECT_EQ(out.npts, 9);
  const int nodes_end = out.npts;
  ASSERT_EQ(add_crossing_points(face, nodes, &recs, &store, &out), 0);
  EXPECT_GT(out.npts, nodes_end);
  for (const grid_intersection& g : recs) {
    double p[3];
    plane_at(g.u, g.v, p);  // on a plane the chords are the surface
    expect_point(g.catid, p, g.u, g.v);
  }
}

TEST_F(GridCellsTest, CrossingPointsLieOnChords) {
  const double C[3] = {0.0, 0.0, 0.0}, X[3] = {1, 0, 0}, A[3] = {0, 0, 1};
  const int cyl = facefix::add_entity(&fb.b, GCO_CYLINDER, 'g', create_cylinder(3000, 2.0, C, X, A));
  face.surface = cyl;
  ASSERT_EQ(evaluate_grid_cells(&fb.b, face, &nodes, &cells), 0);
  const int nv = 5;
  grid_intersection on_u;  // u-line 1 halfway between v-lines 1 and 2
  on_u.num = (1 * nv + 1) * 3;
  on_u.u = 1.0;
  on_u.v = 1.5;
  grid_intersection diag;  // a quarter along the diagonal of cell (2, 0)
  diag.num = (2 * nv + 0) * 3 + 2;
  diag.u = 2.25;
  diag.v = 0.25;
  std::vector<grid_intersection> recs = {on_u, diag};
  ASSERT_EQ(add_crossing_points(face, nodes, &recs, &store, &out), 0);
  auto node = [&](int i, int j) { return &nodes[(std::size_t)(5 * (i * nv + j) + 2)]; };
  double m[3], q[3];
  for (int k = 0; k < 3; ++k) {
    m[k] = 0.5 * (node(1, 1)[k] + node(1, 2)[k]);
    q[k] = node(2, 0)[k] + 0.25 * (node(3, 1)[k] - node(2, 0)[k]);
  }
  expect_point(recs[0].catid, m, 1.0, 1.5);
  expect_point(recs[1].catid, q, 2.25, 0.25);
  EXPECT_LT(std::hypot(m[0], m[1]), 2.0 - 1e-3);  // inside the cylinder, off the surface

  // A node record that no node point was given is refused.
  grid_intersection lone;
  lone.num = -(2 * nv + 2) * 3;
  recs = {lone};
  EXPECT_EQ(add_crossing_points(face, nodes, &recs, &store, &out), -1);
}

TEST_F(GridCellsTest, BoundaryOffsetPoints) {
  // Point 0 is snapped (its record has catid 7); point 1 lies on the diagonal of cell
  // (1, 1); point 2 in the upper-left triangle of cell (2, 0); point 3 beyond the grid's
  // last u and v values.
  const std::vector<double> uv = {2.0, 1.5, 1.25, 1.25, 2.2, 0.9, 4.5, 4.2};
  grid_intersection s;
  s.num = (2 * 5 + 1) * 3;
  s.seg = 0;
  s.catid = 7;
  const std::vector<grid_intersection> recs = {s};
  boundary_point_lists lists;
  ASSERT_EQ(add_boundary_offset_points(face, recs, 1, uv.data(), 4, cells, &lists, &store, &out), 0);
  ASSERT_EQ(lists.catid.size(), 4u);
  EXPECT_EQ(lists.catid[0], 7);
  EXPECT_EQ(lists.facet[0], -(2 * 5 + 1) * 3 - 1);
  EXPECT_EQ(lists.facet[1], 2 * (1 * 5 + 1) + 0);
  EXPECT_EQ(lists.facet[2], 2 * (2 * 5 + 0) + 1);
  EXPECT_EQ(lists.facet[3], 2 * (3 * 5 + 3) + 0);  // s 1.2 <= r 1.5
  EXPECT_EQ(out.npts, 3);
  for (int p = 1; p < 4; ++p) {
    double x[3];
    plane_at(uv[(std::size_t)(2 * p)], uv[(std::size_t)(2 * p + 1)], x);  // planar cells
    expect_point(lists.catid[(std::size_t)p], x, uv[(std::size_t)(2 * p)], uv[(std::size_t)(2 * p + 1)]);
  }
}

TEST_F(GridCellsTest, SingleFacetFaces) {
  // Three points inside the upper-left triangle of cell (1, 1) (facet 13).
  const std::vector<double> uv = {1.1, 1.5, 1.3, 1.6, 1.2, 1.8};
  const std::vector<int> flags = {-1, 1, 1};
  boundary_point_lists lists;
  ASSERT_EQ(add_boundary_offset_points(face, {}, 0, uv.data(), 3, cells, &lists, &store, &out), 0);
  find_single_facet_face(&lists, flags.data(), 3, 5);
  ASSERT_EQ(lists.single_facet, 1);
  for (int sign : {1, -1}) {
    ASSERT_EQ(add_single_facet_polygon(lists, flags.data(), 3, face, sign, cells, &store), 0);
    const facet_polygon& p = store.polygons[(std::size_t)store.npolygons - 1];
    const double* n = &cells[(std::size_t)(25 * (1 * 4 + 1) + 22)];
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p.normal[k], sign * n[k]);
    EXPECT_EQ(p.nloops, 1);
    const int c0 = lists.catid[0], c1 = lists.catid[1], c2 = lists.catid[2];
    EXPECT_EQ(p.loops, sign > 0 ? std::vector<int>({3, c0, c1, c2}) : std::vector<int>({3, c0, c2, c1}));
  }
  EXPECT_EQ(store.npolygons, 2);

  // Points on grid features: on a side of the triangle they still count, elsewhere not.
  // Upper-left triangle of cell (1, 1): u-line 1 (18), v-line 2 (22), diagonal (20).
  struct row {
    std::vector<int> facet;
    std::vector<int> flags;
    int answer;
  };
  const row rows[] = {
      {{13, -18 - 1, 13}, {-1, 1, 1}, 1},
      {{-22 - 1, 13, -20 - 1}, {-1, 1, 1}, 1},
      {{13, -19 - 1, 13}, {-1, 1, 1}, 0},  // the v-line below is a side of the other triangle
      {{13, 12, 13}, {-1, 1, 1}, 0},
      {{13, 12, 13, 5, 5, 5}, {-1, 1, 1, -1, 1, 1}, 2},
      {{-18 - 1, -20 - 1, -22 - 1}, {-1, 1, 1}, 0},
  };
  for (const row& w : rows) {
    boundary_point_lists l;
    l.facet = w.facet;
    l.catid.assign(w.facet.size(), 0);
    find_single_facet_face(&l, w.flags.data(), (int)w.facet.size(), 5);
    EXPECT_EQ(l.single_facet, w.answer);
    // Only the outer loop becomes the single polygon.
    const int before = store.npolygons;
    ASSERT_EQ(add_single_facet_polygon(l, w.flags.data(), (int)w.facet.size(), face, 1, cells, &store), 0);
    EXPECT_EQ(store.npolygons, before + (w.answer == 1 ? 1 : 0));
  }
}

TEST_F(GridCellsTest, NodeMetByTwoPassesGivesEveryRecordItsPoint) {
  // A hole's corner on node (2, 2) and another hole's side passing 0.003 above it, within
  // the snap distances: the side's crossing keeps its own place on u-line 2.
  std::vector<double> uv = {0.3, 0.3, 3.7, 0.3, 3.7, 3.7, 0.3, 3.7,  // outer loop
                            1, 1, 2, 2, 3, 1,                        // corner on the node
                            1, 1.599, 2, 3, 3, 2.407};               // side past it
  const std::vector<int> flags = {-1, 1, 1, 1, -1, 1, 1, -1, 1, 1};
  boundary_crossings cr;
  std::vector<grid_intersection> recs;
  int ns = 0;
  ASSERT_EQ(intersect_boundary_with_grid(face, uv.data(), 10, flags.data(), 0.01, 0.01, &cr, &recs, &ns), 0);
  std::vector<int> states;
  ASSERT_EQ(classify_grid_nodes(face, uv.data(), flags.data(), 10, recs, &states), 0);
  ASSERT_EQ(add_grid_node_points(face, &recs, &states, &store, &out, nodes), 0);
  ASSERT_EQ(add_crossing_points(face, nodes, &recs, &store, &out), 0);
  const int node = 2 * 5 + 2;
  int at_node = 0, past = 0;
  for (const grid_intersection& g : recs) {
    double p[3];
    plane_at(g.u, g.v, p);
    expect_point(g.catid, p, g.u, g.v);
    if (g.num == -3 * node) {
      ++at_node;
      EXPECT_EQ(g.catid, states[(std::size_t)(2 * node + 1)]);
    }
    if (g.seg == 9 && g.u == 2.0) {
      ++past;
      EXPECT_NEAR(g.v, 2.003, 1e-12);
      EXPECT_EQ(g.num, (2 * 5 + 2) * 3);  // u-line 2 in cell row 2
    }
  }
  EXPECT_EQ(at_node, 1);
  EXPECT_EQ(past, 1);
}
