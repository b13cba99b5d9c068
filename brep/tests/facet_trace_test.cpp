// Facet tracing on planar faces: uv boundaries laid over a unit grid run through the grid
// intersections, node states and facet points, then traced. The facets must tile the
// snapped boundary (areas summing to its area, no two overlapping, every one inside it),
// holes included; random boundaries must end in a result without crash or leak.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "brep/facet/facet_polygons.h"
#include "brep/facet/facet_trace.h"
#include "brep/facet/grid_cells.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

class FacetTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override { reset_progress_log(); }
};

using loop_uv = std::vector<std::array<double, 2>>;

struct traced {
  int stage = 0;   // 0 traced; 1..n the pipeline step that refused the boundary
  int result = 0;  // trace_grid_facets (or add_single_facet_polygon) result
  int single = 0;
  std::vector<double> uv;     // snapped boundary
  std::vector<int> flags;
  std::vector<int> loop_len;  // points per loop
  facet_point_store store;
  face_facet_data out;
  ~traced() { free_facet_point_store(&store); }
};

// Runs the grid facetting steps for the loops on the plane z = 0 (x = u, y = v) with a
// grid of n x n lines over [0, 1] squared.
bool refuse_all(std::size_t) { return false; }

void run(const std::vector<loop_uv>& loops, int n, int sense, traced* t, int poly_capacity = 16,
         bool fail_growth = false, int drop_node_catid = -1) {
  surftest::surface_block sb;
  const double org[3] = {0, 0, 0}, ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
  ogl_face_data face;
  face.surface = surftest::add_plane(sb, org, ux, vy);
  face.surface_type = 22;
  face.sense = sense;
  face.nuvals = face.nvvals = n;
  for (int k = 0; k < n; ++k) {
    face.u_values.push_back(double(k) / (n - 1));
    face.v_values.push_back(double(k) / (n - 1));
  }
  for (const loop_uv& l : loops) {
    t->loop_len.push_back(static_cast<int>(l.size()));
    for (size_t k = 0; k < l.size(); ++k) {
      t->uv.push_back(l[k][0]);
      t->uv.push_back(l[k][1]);
      t->flags.push_back(k == 0 ? -1 : 1);
    }
  }
  const int count = static_cast<int>(t->flags.size());
  const double step = 1.0 / (n - 1);
  boundary_crossings crossings;
  std::vector<grid_intersection> records;
  int n_snapped = 0;
  if (intersect_boundary_with_grid(face, t->uv.data(), count, t->flags.data(), 1e-3 * step,
                                   1e-3 * step, &crossings, &records, &n_snapped) != 0) {
    t->stage = 1;
    return;
  }
  std::vector<int> node_state;
  if (classify_grid_nodes(face, t->uv.data(), t->flags.data(), count, records, &node_state) != 0) {
    t->stage = 2;
    return;
  }
  std::vector<double> nodes, cells;
  ASSERT_EQ(evaluate_grid_cells(&sb.b, face, &nodes, &cells), 0);
  ASSERT_EQ(init_facet_point_store(&t->store, 64, poly_capacity, 16), 0);
  ASSERT_EQ(init_face_facet_data(&t->out, 64), 0);
  if (add_grid_node_points(face, &records, &node_state, &t->store, &t->out, nodes) != 0 ||
      add_crossing_points(face, nodes, &records, &t->store, &t->out) != 0) {
    t->stage = 3;
    return;
  }
  boundary_point_lists lists;
  if (add_boundary_offset_points(face, records, n_snapped, t->uv.data(), count, cells, &lists,
                                 &t->store, &t->out) != 0) {
    t->stage = 4;
    return;
  }
  find_single_facet_face(&lists, t->flags.data(), count, n);
  t->single = lists.single_facet;
  if (lists.single_facet == 1) {
    t->result = add_single_facet_polygon(lists, t->flags.data(), count, face, sense, cells,
                                         &t->store);
    return;
  }
  if (drop_node_catid >= 0) node_state[2 * drop_node_catid + 1] = -1;
  if (fail_growth) set_facet_store_alloc_probe(refuse_all);
  t->result = trace_grid_facets(face, sense, count, t->flags.data(), lists, &records,
                                static_cast<int>(records.size()), n_snapped, node_state, cells,
                                &t->store);
  set_facet_store_alloc_probe(nullptr);
}

double loop_area(const std::vector<double>& pts) {
  double a = 0.0;
  const size_t n = pts.size() / 2;
  for (size_t k = 0; k < n; ++k) {
    const size_t j = (k + 1) % n;
    a += pts[2 * k] * pts[2 * j + 1] - pts[2 * j] * pts[2 * k + 1];
  }
  return 0.5 * a;
}

// Polygon p's loops as uv point lists.
std::vector<std::vector<double>> polygon_loops(const traced& t, int p) {
  std::vector<std::vector<double>> loops;
  const facet_polygon& fp = t.store.polygons[p];
  size_t at = 0;
  for (int l = 0; l < fp.nloops; ++l) {
    std::vector<double> pts;
    for (int k = 0; k < fp.loops[at]; ++k) {
      const int c = fp.loops[at + 1 + k];
      pts.push_back(t.out.uv[2 * c]);
      pts.push_back(t.out.uv[2 * c + 1]);
    }
    at += 1 + fp.loops[at];
    loops.push_back(pts);
  }
  return loops;
}

// Winding number of q about the loops, 0 on none.
int winding(const std::vector<std::vector<double>>& loops, const double* q) {
  int w = 0;
  for (const auto& l : loops) {
    const size_t n = l.size() / 2;
    for (size_t k = 0; k < n; ++k) {
      const double* a = &l[2 * k];
      const double* b = &l[2 * ((k + 1) % n)];
      const double c = (b[0] - a[0]) * (q[1] - a[1]) - (q[0] - a[0]) * (b[1] - a[1]);
      if (a[1] <= q[1] && b[1] > q[1] && c > 0) ++w;
      if (a[1] > q[1] && b[1] <= q[1] && c < 0) --w;
    }
  }
  return w;
}

double dist_to_loops(const std::vector<std::vector<double>>& loops, const double* q) {
  double best = 1e300;
  for (const auto& l : loops) {
    const size_t n = l.size() / 2;
    for (size_t k = 0; k < n; ++k) {
      const double* a = &l[2 * k];
      const double* b = &l[2 * ((k + 1) % n)];
      const double dx = b[0] - a[0], dy = b[1] - a[1];
      const double L = dx * dx + dy * dy;
      double s = L > 0 ? ((q[0] - a[0]) * dx + (q[1] - a[1]) * dy) / L : 0.0;
      s = std::clamp(s, 0.0, 1.0);
      best = std::min(best, std::hypot(a[0] + s * dx - q[0], a[1] + s * dy - q[1]));
    }
  }
  return best;
}

// The facets tile the snapped boundary: one orientation, areas summing to the boundary's,
// every facet inside it, no two overlapping (interior sample points of each facet lie in
// no other facet).
void check_tiling(const traced& t, int sense) {
  ASSERT_EQ(t.stage, 0);
  ASSERT_EQ(t.result, 0);
  std::vector<std::vector<double>> boundary;
  size_t at = 0;
  for (int len : t.loop_len) {
    boundary.emplace_back(t.uv.begin() + at, t.uv.begin() + at + 2 * len);
    at += 2 * len;
  }
  double barea = 0.0;
  for (const auto& l : boundary) barea += loop_area(l);
  EXPECT_GT(barea, 0.0);
  ASSERT_GT(t.store.npolygons, 0);
  double sum = 0.0;
  std::vector<std::vector<std::vector<double>>> polys;
  for (int p = 0; p < t.store.npolygons; ++p) {
    polys.push_back(polygon_loops(t, p));
    double a = 0.0;
    for (const auto& l : polys.back()) a += loop_area(l);
    EXPECT_GT(a * sense, 0.0) << "polygon " << p;
    sum += a * sense;
    EXPECT_NEAR(t.store.polygons[p].normal[2], sense, 1e-12);
  }
  EXPECT_NEAR(sum, barea, 1e-12 * barea);
  // Sample points just inside each facet: near each corner, towards the next-but-one.
  for (size_t p = 0; p < polys.size(); ++p) {
    const auto& outer = polys[p][0];
    const size_t n = outer.size() / 2;
    for (size_t k = 0; k < n; ++k) {
      const double* a = &outer[2 * k];
      const double* b = &outer[2 * ((k + 1) % n)];
      const double* c = &outer[2 * ((k + 2) % n)];
      const double q[2] = {(a[0] + b[0] + c[0]) / 3.0, (a[1] + b[1] + c[1]) / 3.0};
      if (winding(polys[p], q) == 0 || dist_to_loops(polys[p], q) < 1e-9) continue;
      EXPECT_TRUE(winding(boundary, q) != 0 || dist_to_loops(boundary, q) < 1e-9)
          << "facet " << p << " outside the boundary";
      for (size_t o = 0; o < polys.size(); ++o) {
        if (o == p) continue;
        if (winding(polys[o], q) != 0 && dist_to_loops(polys[o], q) > 1e-9)
          ADD_FAILURE() << "facets " << p << " and " << o << " overlap";
      }
    }
  }
}

loop_uv reversed(loop_uv l) {
  std::reverse(l.begin(), l.end());
  return l;
}

TEST_F(FacetTrace, FacetsTileTheBoundary) {
  struct cse {
    const char* name;
    std::vector<loop_uv> loops;
  };
  const loop_uv square = {{0.13, 0.11}, {0.87, 0.14}, {0.84, 0.9}, {0.1, 0.86}};
  const loop_uv lshape = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.4}, {0.4, 0.4}, {0.4, 0.9}, {0.1, 0.9}};
  const loop_uv hole = reversed({{0.3, 0.35}, {0.7, 0.3}, {0.65, 0.7}, {0.35, 0.62}});
  // Inside the lower-right triangle of cell (1, 1) of a 5 x 5 grid.
  const loop_uv tiny = reversed({{0.33, 0.27}, {0.45, 0.27}, {0.45, 0.36}});
  // On grid nodes and along grid lines of a 5 x 5 grid.
  const loop_uv on_grid = {{0.25, 0.25}, {0.5, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}};
  const loop_uv diag = {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.5, 0.75}};
  // A corner on grid node (1, 1) of a 5 x 5 grid whose wedge lies inside the lower-right
  // triangle of cell (1, 1): the boundary leaves that triangle's path and comes back to it
  // at the path's first node.
  const loop_uv wedge = {{0.625, 0.316}, {0.625, 0.4375}, {0.25, 0.25}};
  const std::vector<cse> cases = {
      {"square", {square}},
      {"L-shape", {lshape}},
      {"annulus", {square, hole}},
      {"hole in one triangle", {square, tiny}},
      {"on nodes and lines", {on_grid}},
      {"along the border and a diagonal", {diag}},
      {"corner on the first node of a path", {wedge}},
  };
  for (const cse& c : cases)
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " +" : " -"));
      traced t;
      run(c.loops, 5, sense, &t);
      check_tiling(t, sense);
    }
}

// Two boundary runs a hair apart (the two sides of a slit left where a cutting tool only
// touched the face), across grid lines and diagonals of a 5 x 5 grid at right angles: each
// line's two crossings lie 5.7e-7 apart in its fraction, nearer than the 1e-6 the walk
// steps past a crossing, which skipped the second and then met the boundary coming back
// behind the path ("Tracing error 205"). A slit hole across the diagonal and the lower
// v-line of cell (1, 1), and a notch from the outer loop's top over two cells' diagonals
// and their lines; each must tile as its wider form does.
TEST_F(FacetTrace, SlitsAHairWideTile) {
  const double n[2] = {M_SQRT1_2, M_SQRT1_2};
  const loop_uv square = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
  for (const double w : {1e-7, 1e-3}) {
    SCOPED_TRACE(w);
    const loop_uv slit = reversed({{0.3, 0.44},
                                   {0.52, 0.22},
                                   {0.52 + w * n[0], 0.22 + w * n[1]},
                                   {0.3 + w * n[0], 0.44 + w * n[1]}});
    // Down the notch's far side from the top, across its tip and back up its near side.
    const double tip[2] = {0.46, 0.64};
    const loop_uv notched = {{0.1, 0.1},
                             {0.9, 0.1},
                             {0.9, 0.9},
                             {0.2 + w * M_SQRT2, 0.9},
                             {tip[0] + w * n[0], tip[1] + w * n[1]},
                             {tip[0], tip[1]},
                             {0.2, 0.9},
                             {0.1, 0.9}};
    const struct {
      const char* name;
      std::vector<loop_uv> loops;
    } cases[] = {{"slit hole", {square, slit}}, {"notch", {notched}}};
    for (const auto& c : cases)
      for (int sense : {1, -1}) {
        SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " +" : " -"));
        testlog::captured_log log;
        traced t;
        run(c.loops, 5, sense, &t);
        check_tiling(t, sense);
        EXPECT_EQ(log.text().find("Tracing"), std::string::npos) << log.text();
      }
  }
}

// Close records of one feature spread to the gap in their order, centred where they were,
// kept a gap from the feature's other records and never pushed nearer a node; a run with
// no room, one of snapped records alone, and records of other features stay.
TEST_F(FacetTrace, CloseCrossingsSpreadInTheirOrder) {
  const double g = kCrossingGap;
  const struct row {
    const char* name;
    std::vector<std::pair<int, double>> in;  // (num, line fraction); the first two snapped
    std::vector<double> out;
  } rows[] = {
      {"a pair", {{5, 0.1}, {5, 0.9}, {2, 0.5 + 5e-7}, {2, 0.5}},
       {0.1, 0.9, 0.50000025 + g / 2, 0.50000025 - g / 2}},
      {"three, other features apart",
       {{8, 0.5}, {9, 0.5}, {2, 0.3}, {2, 0.3 + 1e-6}, {2, 0.3 + 2e-6}, {11, 0.3}},
       {0.5, 0.5, 0.3 + 1e-6 - g, 0.3 + 1e-6, 0.3 + 1e-6 + g, 0.3}},
      {"next to a node", {{5, 0.1}, {5, 0.9}, {2, 1e-7}, {2, 5e-7}}, {0.1, 0.9, 1e-7, 1e-7 + g}},
      {"kept from a neighbour",
       {{5, 0.1}, {5, 0.9}, {2, 0.5}, {2, 0.5 + 5e-7}, {2, 0.5 + 4e-6}},
       {0.1, 0.9, 0.5 - 2e-6, 0.5 + 1e-6, 0.5 + 4e-6}},
      {"no room between neighbours",
       {{5, 0.1}, {5, 0.9}, {2, 0.5}, {2, 0.5 + 3.1e-6}, {2, 0.5 + 3.5e-6}, {2, 0.5 + 6.6e-6}},
       {0.1, 0.9, 0.5, 0.5 + 3.1e-6, 0.5 + 3.5e-6, 0.5 + 6.6e-6}},
      {"snapped alone", {{2, 0.5}, {2, 0.5 + 1.5e-6}, {5, 0.3}}, {0.5, 0.5 + 1.5e-6, 0.3}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<grid_intersection> recs(r.in.size());
    for (std::size_t k = 0; k < recs.size(); ++k) {
      recs[k].num = r.in[k].first;
      recs[k].line_frac = r.in[k].second;
    }
    std::vector<int> index;
    sort_intersection_index(recs.data(), (int)recs.size(), &index);
    separate_close_crossings(recs.data(), 2, index, g);
    for (std::size_t k = 0; k < recs.size(); ++k) EXPECT_NEAR(recs[k].line_frac, r.out[k], 1e-15) << k;
  }
}

TEST_F(FacetTrace, TriangleInsideFaceGivesItsCorners) {
  // The whole grid cell (1, 1) of a 4 x 4 grid inside the face: its two triangles come out
  // as the three corner catids, reversed for sense -1.
  const loop_uv big = {{0.05, 0.05}, {0.95, 0.05}, {0.95, 0.95}, {0.05, 0.95}};
  for (int sense : {1, -1}) {
    traced t;
    run({big}, 4, sense, &t);
    ASSERT_EQ(t.result, 0);
    int found = 0;
    for (int p = 0; p < t.store.npolygons; ++p) {
      const auto l = polygon_loops(t, p)[0];
      if (l.size() != 6) continue;
      bool all_nodes = true;
      for (double x : l) all_nodes &= std::fabs(x * 3 - std::round(x * 3)) < 1e-12;
      if (!all_nodes) continue;
      ++found;
      EXPECT_NEAR(loop_area(l) * sense, 1.0 / 18.0, 1e-12);
    }
    EXPECT_EQ(found, 2);  // the middle cell's two triangles
  }
}

TEST_F(FacetTrace, FaceInsideOneTriangleIsOnePolygon) {
  const loop_uv inner = {{0.3, 0.27}, {0.45, 0.28}, {0.46, 0.4}};
  for (int sense : {1, -1}) {
    traced t;
    run({inner}, 5, sense, &t);
    ASSERT_EQ(t.single, 1);
    ASSERT_EQ(t.result, 0);
    ASSERT_EQ(t.store.npolygons, 1);
    const auto loops = polygon_loops(t, 0);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_NEAR(loop_area(loops[0]) * sense,
                loop_area({0.3, 0.27, 0.45, 0.28, 0.46, 0.4}), 1e-12);
  }
}

TEST_F(FacetTrace, PolygonsThatCannotBeStoredFailTheTrace) {
  const loop_uv square = {{0.13, 0.11}, {0.87, 0.14}, {0.84, 0.9}, {0.1, 0.86}};
  const loop_uv hole = reversed({{0.3, 0.35}, {0.7, 0.3}, {0.65, 0.7}, {0.35, 0.62}});
  {  // No room up front: nothing is traced.
    traced t;
    run({square}, 5, 1, &t, 16, true);
    EXPECT_EQ(t.result, -1);
    EXPECT_EQ(t.store.npolygons, 0);
  }
  {  // Room for the 32 grid triangles, but the annulus needs 33 polygons.
    traced t;
    run({square, hole}, 5, 1, &t, 32, true);
    EXPECT_EQ(t.result, -2);
    EXPECT_EQ(t.store.npolygons, 32);
    for (int p = 0; p < t.store.npolygons; ++p) EXPECT_GE(t.store.polygons[p].nloops, 1);
  }
}

TEST_F(FacetTrace, InsideNodeWithoutCatidFailsItsTriangles) {
  testlog::captured_log log;
  const loop_uv square = {{0.13, 0.11}, {0.87, 0.14}, {0.84, 0.9}, {0.1, 0.86}};
  traced whole, broken;
  run({square}, 5, 1, &whole);
  run({square}, 5, 1, &broken, 16, false, 2 * 5 + 2);  // node (2, 2)
  EXPECT_EQ(whole.result, 0);
  EXPECT_EQ(broken.result, -1);
  EXPECT_NE(log.text().find("Tracing error 208"), std::string::npos);
  // The six triangles round the node lose their facets; the others stay.
  EXPECT_EQ(broken.store.npolygons, whole.store.npolygons - 6);
}

// One grid cell, every node inside, and one boundary loop of four points met once, on the
// diagonal: the lower-right path passes its three corners, leaves at the meeting and walks
// the whole loop back to it. The outline then holds 3 corners + 1 + 4 points + 1 catids, its
// whole room (nbpts + n_isect + 4): full once the boundary points are added.
TEST_F(FacetTrace, OutlineFilledByTheBoundaryWalkFails) {
  testlog::captured_log log;
  ogl_face_data face;
  face.nuvals = face.nvvals = 2;
  std::vector<double> cells(25, 0.0);
  cells[1] = cells[3] = 1.0;  // du, dv
  const std::vector<int> node_state = {-1, 0, -1, 1, -1, 2, -1, 3};
  std::vector<grid_intersection> records(1);
  grid_intersection& x = records[0];
  x.num = 2;  // the diagonal of cell (0, 0)
  x.seg = 0;
  x.catid = 10;
  x.seg_frac = x.line_frac = 0.5;
  x.to_next[0] = x.from_prev[0] = 1.0;  // along +u: the face lies above
  const int flags[4] = {-1, 1, 1, 1};
  boundary_point_lists lists;
  lists.catid = {20, 21, 22, 23, -1, -1, -1, -1, 0};
  lists.facet = {-1, -1, -1, -1};
  facet_point_store store;
  ASSERT_EQ(init_facet_point_store(&store, 32, 4, 4), 0);
  EXPECT_EQ(trace_grid_facets(face, 1, 4, flags, lists, &records, 1, 0, node_state, cells, &store),
            -1);
  EXPECT_NE(log.text().find("Tracing error 207\n"), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find("Tracing error 206"), std::string::npos) << log.text();
  free_facet_point_store(&store);
}

TEST_F(FacetTrace, PolygonStoreRules) {
  facet_point_store s;
  ASSERT_EQ(init_facet_point_store(&s, 8, 1, 2), 0);
  const double n[3] = {0, 0, 1};
  const int two[2] = {0, 1};
  EXPECT_EQ(add_facet_polygon(two, 2, n, 1, &s), 0);
  EXPECT_EQ(s.npolygons, 0);
  const int list[] = {3, 0, 1, 2, 3, 4, 5, 6};
  ASSERT_EQ(add_holed_facet_polygon(2, list, 8, n, -1, &s), 0);
  ASSERT_EQ(s.npolygons, 1);
  EXPECT_EQ(s.polygons[0].loops, (std::vector<int>{3, 2, 1, 0, 3, 6, 5, 4}));
  EXPECT_EQ(s.polygons[0].normal[2], -1.0);
  EXPECT_EQ(add_holed_facet_polygon(2, list, 6, n, 1, &s), -1);  // list cut short
  EXPECT_EQ(s.npolygons, 1);
  // A one-loop polygon after a longer one keeps only its own catids.
  const int five[5] = {7, 8, 9, 10, 11}, three[3] = {4, 5, 6};
  ASSERT_EQ(add_facet_polygon(five, 5, n, 1, &s), 0);
  ASSERT_EQ(add_facet_polygon(three, 3, n, -1, &s), 0);
  ASSERT_EQ(s.npolygons, 3);
  EXPECT_EQ(s.polygons[1].loops, (std::vector<int>{5, 7, 8, 9, 10, 11}));
  EXPECT_EQ(s.polygons[2].loops, (std::vector<int>{3, 6, 5, 4}));
  free_facet_point_store(&s);
}

TEST_F(FacetTrace, PointInOutlineCountsRunsOnceAndBothSides) {
  facet_point_store s;
  ASSERT_EQ(init_facet_point_store(&s, 16, 1, 4), 0);
  // A square with a vertex run at the test height on its left side; test points.
  const double pts[][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}, {1, 1}, {3, 1}, {-1, 1}};
  for (int k = 0; k < 8; ++k) {
    s.points[3 * k] = pts[k][0];
    s.points[3 * k + 1] = pts[k][1];
    s.points[3 * k + 2] = 0.0;
  }
  s.npoints = 8;
  const int outline[] = {4, 0, 1, 2, 3};  // starts on the test height
  const double o[3] = {0, 0, 0}, a1[3] = {1, 0, 0}, a2[3] = {0, 1, 0};
  std::vector<double> proj;
  ASSERT_EQ(project_facet_outline(s, outline, 5, o, a1, a2, &proj), 0);
  EXPECT_EQ(proj.size(), 12u);
  EXPECT_EQ(point_in_facet_outline(proj, 5, s, o, a1, a2, 5), 1);
  EXPECT_EQ(point_in_facet_outline(proj, 5, s, o, a1, a2, 6), 0);
  EXPECT_EQ(point_in_facet_outline(proj, 5, s, o, a1, a2, 7), 0);
  free_facet_point_store(&s);
}

TEST_F(FacetTrace, LineInoutAtBoundaryPoints) {
  const double along[2] = {1, 0};
  // Boundary running along +u: the face is above.
  const double d_up[2] = {0, 1}, d_down[2] = {0, -1};
  EXPECT_EQ(line_inout(d_up, along, along), 1);
  EXPECT_EQ(line_inout(d_down, along, along), -1);
  // A reflex corner: in along +u, out along +v (the face to the left of both).
  const double in[2] = {1, 0}, out[2] = {0, 1};
  const double d_between[2] = {1, -1};
  EXPECT_EQ(line_inout(d_between, in, out), -1);
  const double d_left[2] = {-1, 1};
  EXPECT_EQ(line_inout(d_left, in, out), 1);
}

// The next intersection on a grid side through the index by num (searched, or through each
// num's range of the index made by counting, which is the stable sort's): the record and
// fraction a walk over the whole index gives (the nearest record of the side past f, else
// the first in index order snapped onto the end node, num -node or -node - 1), on random
// records with repeated nums and fractions; the scan without the index agrees where a side
// record answers.
TEST_F(FacetTrace, NextPathIntersectionThroughTheIndexIsTheWalk) {
  std::mt19937 rng(41);
  std::uniform_int_distribution<int> num(-12, 12), node(0, 12);
  std::uniform_real_distribution<double> frac(0.0, 1.0);
  int by_side = 0, by_node = 0, none = 0;
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<grid_intersection> rec(1 + trial % 40);
    for (grid_intersection& r : rec) {
      r.num = num(rng);
      r.line_frac = trial % 5 == 0 ? 0.5 : frac(rng);  // ties among fractions too
    }
    std::vector<int> index, counted;
    sort_intersection_index(rec.data(), (int)rec.size(), &index);
    // The index by counting nums is the stable sort's, and its ranges answer as the search.
    num_ranges ranges;
    sort_intersection_index(rec.data(), (int)rec.size(), &counted, &ranges);
    ASSERT_FALSE(ranges.first.empty());
    ASSERT_EQ(counted, index);
    for (int q = 0; q < 20; ++q) {
      const int feature = num(rng), sign = q % 2 ? 1 : -1, end = node(rng);
      const double f = frac(rng);
      double t = -7.0, t_plain = -7.0, t_ranged = -7.0;
      const int got = next_path_intersection(feature, sign, f, end, rec.data(), (int)rec.size(), index, 1, &t);
      EXPECT_EQ(next_path_intersection(feature, sign, f, end, rec.data(), (int)rec.size(), index, 1,
                                       &t_ranged, &ranges),
                got) << trial << " " << q;
      EXPECT_EQ(t_ranged, t) << trial << " " << q;
      const int plain = next_path_intersection(feature, sign, f, end, rec.data(), (int)rec.size(), index, 0, &t_plain);
      int want = -1;
      double want_t = -7.0;
      const double x = sign > 0 ? f + 1e-6 : 1.0 - f - 1e-6;
      for (int k : index) {
        const grid_intersection& r = rec[(std::size_t)k];
        if (r.num == feature && (sign > 0 ? r.line_frac > x && (want < 0 || r.line_frac < rec[(std::size_t)want].line_frac)
                                          : r.line_frac < x && (want < 0 || r.line_frac > rec[(std::size_t)want].line_frac)))
          want = k;
      }
      if (want >= 0) {
        want_t = sign > 0 ? rec[(std::size_t)want].line_frac : 1.0 - rec[(std::size_t)want].line_frac;
        EXPECT_EQ(plain, want) << trial << " " << q;
        ++by_side;
      } else {
        for (int k : index)
          if (rec[(std::size_t)k].num == -end || rec[(std::size_t)k].num == -end - 1) {
            want = k;
            want_t = 1.0;
            break;
          }
        ++(want >= 0 ? by_node : none);
      }
      ASSERT_EQ(got, want) << trial << " " << q;
      ASSERT_EQ(t, want_t) << trial << " " << q;
    }
  }
  EXPECT_GT(by_side, 300);
  EXPECT_GT(by_node, 300);
  EXPECT_GT(none, 300);
}

// The next intersection along the boundary through the records in boundary order (the
// stable sort's, short lists and long) is the scan's, on random records over three loops
// with repeated segments and fractions.
TEST_F(FacetTrace, NextBoundaryIntersectionThroughTheOrderIsTheScans) {
  std::mt19937 rng(43);
  const int nbpts = 30;
  std::vector<int> flags(nbpts, 0);
  flags[0] = flags[10] = flags[22] = -1;  // loops 0..9, 10..21, 22..29
  std::uniform_int_distribution<int> seg(0, nbpts - 1);
  std::uniform_real_distribution<double> frac(0.0, 1.0);
  int wrapped = 0, alone = 0;
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<grid_intersection> rec(1 + (trial % 50 == 49 ? 40 : trial % 25));
    for (grid_intersection& r : rec) {
      r.seg = seg(rng);
      r.seg_frac = trial % 4 == 0 ? 0.25 * (int)(4 * frac(rng)) : frac(rng);
    }
    std::vector<int> order;
    boundary_intersection_order(rec.data(), (int)rec.size(), &order);
    // The order is the stable sort's by (seg, seg_frac).
    std::vector<int> sorted(rec.size());
    for (std::size_t k = 0; k < rec.size(); ++k) sorted[k] = (int)k;
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
      return rec[(std::size_t)a].seg < rec[(std::size_t)b].seg ||
             (rec[(std::size_t)a].seg == rec[(std::size_t)b].seg &&
              rec[(std::size_t)a].seg_frac < rec[(std::size_t)b].seg_frac);
    });
    ASSERT_EQ(order, sorted) << trial;
    for (int hit = 0; hit < (int)rec.size(); ++hit) {
      const int s = rec[(std::size_t)hit].seg;
      int first = s, last = s;
      while (first > 0 && flags[(std::size_t)first] >= 0) --first;
      while (last + 1 < nbpts && flags[(std::size_t)last + 1] >= 0) ++last;
      const int want = next_boundary_intersection(rec.data(), (int)rec.size(), hit, flags.data(), nbpts);
      ASSERT_EQ(next_boundary_intersection_ordered(rec.data(), hit, order, first, last), want)
          << trial << " " << hit;
      wrapped += want != hit && rec[(std::size_t)want].seg < s;
      alone += want == hit;
    }
  }
  EXPECT_GT(wrapped, 100);
  EXPECT_GT(alone, 100);
  std::vector<grid_intersection> odd(3);
  odd[1].seg_frac = std::nan("");
  std::vector<int> order;
  boundary_intersection_order(odd.data(), 3, &order);
  EXPECT_TRUE(order.empty());
}

TEST_F(FacetTrace, RandomStarShapedFacesTile) {
  std::mt19937 rng(777);
  std::uniform_real_distribution<double> radius(0.05, 0.45), jitter(-0.3, 0.3);
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    const int n = 3 + trial % 9;
    loop_uv loop;
    for (int k = 0; k < n; ++k) {
      const double a = 6.283185307179586 * (k + 0.5 + jitter(rng)) / n;
      const double r = radius(rng);
      loop.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
    }
    traced t;
    const int sense = trial % 2 == 0 ? 1 : -1;
    run({loop}, 3 + trial % 5, sense, &t);
    if (t.single == 1) continue;
    check_tiling(t, sense);
  }
}

TEST_F(FacetTrace, RandomBoundariesEndInAResult) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> lattice(0, 8);
  std::uniform_real_distribution<double> any(0.02, 0.98);
  int traced_ok = 0;
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<loop_uv> loops;
    const int nloops = 1 + trial % 3;
    for (int l = 0; l < nloops; ++l) {
      loop_uv loop;
      const int n = 3 + static_cast<int>(rng() % 6);
      const bool tiny = rng() % 5 == 0;
      const double cx = any(rng), cy = any(rng);
      for (int k = 0; k < n; ++k) {
        double u, v;
        if (tiny) {
          u = cx + 1e-4 * std::cos(6.2831853 * k / n);
          v = cy + 1e-4 * std::sin(6.2831853 * k / n);
        } else if (rng() % 2 == 0) {  // on grid nodes and half steps of a 5 x 5 grid
          u = lattice(rng) / 8.0;
          v = lattice(rng) / 8.0;
        } else {
          u = any(rng);
          v = any(rng);
        }
        loop.push_back({u, v});
      }
      if (rng() % 4 == 0 && loop.size() > 3) loop.push_back(loop[1]);  // touches itself
      loops.push_back(loop);
    }
    traced t;
    run(loops, 5, trial % 2 == 0 ? 1 : -1, &t);
    if (t.stage != 0) continue;
    EXPECT_TRUE(t.result == 0 || t.result == -1 || t.result == -2) << t.result;
    if (t.result == 0) ++traced_ok;
  }
  EXPECT_GT(traced_ok, 0);
}

}  // namespace
