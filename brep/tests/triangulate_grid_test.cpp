// Ear clipping through grids against the plain scan of every edge: the same triangles, in
// the same order, the same result and the same run log, on polygons built to be awkward
// (long collinear runs, repeated and nearly repeated points, holes bridged into the
// outline, slivers, zero-width spikes, combs, a polygon that gets stuck) and on the faces of
// the sample parts that come with Open CASCADE (occt-misc), facetted whole: the planar ones
// (large polygons of densely sampled boundaries) at four tolerances, the others at two.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "brep/facet/facet_triangulation.h"
#include "brep/facet/solid_facet.h"
#include "brep/facet/triangulate.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "support/block_builders.h"
#include "support/fresh_run.h"
#include "support/log_capture.h"
#include "support/sample_parts.h"
#include "testsupport/occt_import.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr int kAlwaysGrid = 5;
constexpr int kNeverGrid = INT_MAX;

class TriangulateGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_run();
    saved_ = set_triangulation_grid_threshold(kAlwaysGrid);
  }
  void TearDown() override {
    set_triangulation_grid_threshold(saved_);
    reset_progress_log();
  }
  int saved_ = 0;
};

struct polygon {
  std::string name;
  std::vector<double> p;  // x, y per vertex
  std::vector<int> ids;
};

void add(polygon* g, double x, double y, int id) {
  g->p.push_back(x);
  g->p.push_back(y);
  g->ids.push_back(id);
}

// Point ids that are not the vertex places: 7 + 3 k.
polygon from_points(const std::string& name, const std::vector<std::array<double, 2>>& pts) {
  polygon g{name, {}, {}};
  for (std::size_t k = 0; k < pts.size(); ++k) add(&g, pts[k][0], pts[k][1], 7 + 3 * static_cast<int>(k));
  return g;
}

// A square of side 4 with n points on each side (collinear runs) and one corner rounded by
// a quarter circle of m points.
polygon collinear_square(int n, int m) {
  std::vector<std::array<double, 2>> v;
  for (int i = 0; i < n; ++i) v.push_back({4.0 * i / n, 0.0});
  for (int i = 0; i < n; ++i) v.push_back({4.0, 4.0 * i / n});
  for (int i = 0; i < m; ++i) {
    const double a = 0.25 * kTwoPi * i / m;
    v.push_back({3.0 + std::cos(a), 3.0 + std::sin(a)});
  }
  for (int i = 0; i < n; ++i) v.push_back({3.0 - 3.0 * i / n, 4.0});
  for (int i = 0; i < n; ++i) v.push_back({0.0, 4.0 - 4.0 * i / n});
  return from_points("collinear square", v);
}

// A star of n points with radii jittered, every vertex repeated and every fifth one
// followed by a copy 1e-8 away under a new id.
polygon repeated_star(std::mt19937& g, int n) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  polygon s{"repeated star", {}, {}};
  for (int k = 0; k < n; ++k) {
    const double a = kTwoPi * k / n, r = 1.0 + 0.3 * u(g);
    const double x = r * std::cos(a), y = r * std::sin(a);
    add(&s, x, y, 11 + 2 * k);
    add(&s, x, y, 11 + 2 * k);
    if (k % 5 == 0) add(&s, x + 1e-8, y - 1e-8, 100000 + k);
  }
  return s;
}

// Points closer than the snap tolerance (1e-6 here) to one another: a star whose every
// vertex comes with copies scattered over up to 1.6e-6, so that a copy's first match may
// sit in a neighbouring cell, lie after a later one, or have moved itself.
polygon snap_clusters(std::mt19937& g, int n) {
  std::uniform_real_distribution<double> u(0.0, 1.0), j(-0.8e-6, 0.8e-6);
  polygon s{"snap clusters", {}, {}};
  for (int k = 0; k < n; ++k) {
    const double a = kTwoPi * k / n, r = 1.0 + 0.3 * u(g);
    const double x = r * std::cos(a), y = r * std::sin(a);
    add(&s, x, y, 7 + 3 * k);
    for (int c = 0; c < k % 4; ++c) add(&s, x + j(g), y + j(g), 50000 + 4 * k + c);
  }
  return s;
}

// A circle of n points touching itself: two lobes meeting at one place under two ids.
polygon pinched(int n) {
  std::vector<std::array<double, 2>> v;
  for (int k = 0; k < n; ++k) {
    const double a = kTwoPi * k / n;
    v.push_back({1.0 + std::cos(a + 0.5 * kTwoPi), std::sin(a + 0.5 * kTwoPi)});
  }
  for (int k = 0; k < n; ++k) {
    const double a = kTwoPi * k / n;
    v.push_back({-1.0 + std::cos(a), std::sin(a)});
  }
  return from_points("pinched", v);
}

// A plate with a grid of round holes, bridged into one loop.
polygon plate_with_holes(int rows, int cols, int per_hole, int per_side) {
  std::vector<double> uv;
  std::vector<int> loops;
  int id = 0;
  loops.push_back(4 * per_side);
  const double W = 3.0 * cols, H = 3.0 * rows;
  for (int i = 0; i < per_side; ++i) uv.insert(uv.end(), {W * i / per_side, 0.0});
  for (int i = 0; i < per_side; ++i) uv.insert(uv.end(), {W, H * i / per_side});
  for (int i = 0; i < per_side; ++i) uv.insert(uv.end(), {W - W * i / per_side, H});
  for (int i = 0; i < per_side; ++i) uv.insert(uv.end(), {0.0, H - H * i / per_side});
  for (int i = 0; i < 4 * per_side; ++i) loops.push_back(5 + id++);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      loops.push_back(per_hole);
      for (int k = 0; k < per_hole; ++k) {
        const double a = -kTwoPi * k / per_hole;  // clockwise
        uv.insert(uv.end(), {1.5 + 3.0 * c + (1.0 + 0.01 * r) * std::cos(a),
                             1.5 + 3.0 * r + std::sin(a)});
        loops.push_back(5 + id++);
      }
    }
  polygon g{"plate with holes", {}, {}};
  const int nloops = 1 + rows * cols;
  EXPECT_EQ(bridge_polygon_holes(nloops, loops, &uv, &g.ids), 0);
  g.p = uv;
  return g;
}

// A strip 1e-5 high and 1 long, its long sides sampled at random places.
polygon sliver(std::mt19937& g, int n) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> xs;
  for (int k = 0; k < n; ++k) xs.push_back(u(g));
  std::sort(xs.begin(), xs.end());
  std::vector<std::array<double, 2>> v;
  v.push_back({0.0, 0.0});
  for (double x : xs) v.push_back({x, 1e-7 * u(g)});
  v.push_back({1.0, 0.0});
  v.push_back({1.0, 1e-5});
  for (auto it = xs.rbegin(); it != xs.rend(); ++it) v.push_back({*it, 1e-5 - 1e-7 * u(g)});
  v.push_back({0.0, 1e-5});
  return from_points("sliver", v);
}

// A circle with zero-width spikes: out along a ray and back through the same point id.
polygon spiky_circle(int n) {
  polygon s{"spiky circle", {}, {}};
  int id = 40;
  for (int k = 0; k < n; ++k) {
    const double a = kTwoPi * k / n;
    const double x = std::cos(a), y = std::sin(a);
    const int base = id++;
    add(&s, x, y, base);
    if (k % 7 == 3) {
      add(&s, 1.5 * x, 1.5 * y, id++);
      add(&s, x, y, base);
    }
  }
  return s;
}

// A comb: a bar with n thin teeth (most vertices reflex or straight at the roots).
polygon comb(int n) {
  std::vector<std::array<double, 2>> v;
  v.push_back({0.0, 0.0});
  v.push_back({static_cast<double>(n), 0.0});
  for (int k = n - 1; k >= 0; --k) {
    v.push_back({k + 1.0, 1.0});
    v.push_back({k + 0.9, 5.0});
    v.push_back({k + 0.6, 5.0});
    v.push_back({k + 0.5, 1.0});
  }
  return from_points("comb", v);
}

// A star of n points with radii between 0.3 and 1.3.
polygon random_star(std::mt19937& g, int n) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::array<double, 2>> v;
  for (int k = 0; k < n; ++k) {
    const double a = kTwoPi * (k + 0.4 * u(g)) / n, r = 0.3 + u(g);
    v.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return from_points("random star " + std::to_string(n), v);
}

// A spiral band: two arms of n points each, the band 0.05 wide.
polygon spiral(int n) {
  std::vector<std::array<double, 2>> v;
  for (int k = 0; k < n; ++k) {
    const double t = 3.0 * kTwoPi * k / n, r = 0.2 + 0.1 * t;
    v.push_back({r * std::cos(t), r * std::sin(t)});
  }
  for (int k = n - 1; k >= 0; --k) {
    const double t = 3.0 * kTwoPi * k / n, r = 0.25 + 0.1 * t;
    v.push_back({r * std::cos(t), r * std::sin(t)});
  }
  std::reverse(v.begin(), v.end());  // counter-clockwise
  return from_points("spiral", v);
}

// Clockwise: no ear anywhere.
polygon clockwise_circle(int n) {
  std::vector<std::array<double, 2>> v;
  for (int k = 0; k < n; ++k) v.push_back({std::cos(-kTwoPi * k / n), std::sin(-kTwoPi * k / n)});
  return from_points("clockwise circle", v);
}

struct outcome {
  int rc = 0;
  std::vector<polygon_triangle> tris;
  std::string log;
};

outcome triangulate_with(const polygon& g, int threshold) {
  set_triangulation_grid_threshold(threshold);
  reset_progress_log();
  outcome o;
  testlog::captured_log log;
  o.rc = triangulate_polygon(g.p, g.ids, &o.tris);
  o.log = log.text();
  return o;
}

TEST_F(TriangulateGrid, SameTrianglesAsThePlainScanOnAwkwardPolygons) {
  std::mt19937 g(2027);
  std::vector<polygon> cases = {collinear_square(150, 40), repeated_star(g, 300), snap_clusters(g, 300), pinched(120),
                                plate_with_holes(3, 4, 48, 60), sliver(g, 400), spiky_circle(350),
                                comb(120), spiral(500), clockwise_circle(90)};
  for (int n : {70, 250, 1000, 3000}) cases.push_back(random_star(g, n));
  cases.push_back(snap_clusters(g, 40));  // 100 points: cells merge them from 64 on
  int stuck = 0;
  std::size_t triangles = 0;
  for (const polygon& c : cases) {
    SCOPED_TRACE(c.name);
    const outcome plain = triangulate_with(c, kNeverGrid);
    const outcome grid = triangulate_with(c, kAlwaysGrid);
    EXPECT_EQ(grid.rc, plain.rc);
    EXPECT_EQ(grid.log, plain.log);
    ASSERT_EQ(grid.tris.size(), plain.tris.size());
    for (std::size_t t = 0; t < plain.tris.size(); ++t)
      ASSERT_EQ(grid.tris[t], plain.tris[t]) << "triangle " << t;
    if (plain.rc != 0) ++stuck;
    triangles += plain.tris.size();
  }
  // The clockwise circle takes the failure path; the spiky circle gets stuck between its
  // spikes after cutting most of its ears.
  EXPECT_EQ(stuck, 2);
  EXPECT_GT(triangles, 8000u);
}

// The clipping keeps its arrays from polygon to polygon on a thread: each polygon, taken
// after larger and stuck ones (and on arrays a larger polygon used), cuts as on a fresh
// thread.
TEST_F(TriangulateGrid, KeptArraysCarryNothingFromPolygonToPolygon) {
  std::mt19937 g(2031);
  const std::vector<polygon> cases = {random_star(g, 3000), spiky_circle(350), comb(120),
                                      clockwise_circle(90), pinched(40), random_star(g, 30),
                                      snap_clusters(g, 26), collinear_square(8, 4)};
  for (const int threshold : {kAlwaysGrid, kNeverGrid}) {
    std::vector<double> pts;
    std::vector<int> ids;
    for (const polygon& c : cases) {
      SCOPED_TRACE(c.name + (threshold == kAlwaysGrid ? " through grids" : " plain"));
      outcome fresh;
      std::thread([&] {
        set_triangulation_grid_threshold(threshold);
        fresh.rc = triangulate_polygon(c.p, c.ids, &fresh.tris);
      }).join();
      const outcome kept = triangulate_with(c, threshold);
      EXPECT_EQ(kept.rc, fresh.rc);
      EXPECT_EQ(kept.tris, fresh.tris);
      // The caller's arrays hold what the polygon before left in them.
      pts.resize(c.p.size());
      ids.resize(c.ids.size());
      std::copy(c.p.begin(), c.p.end(), pts.begin());
      std::copy(c.ids.begin(), c.ids.end(), ids.begin());
      std::vector<polygon_triangle> tris;
      EXPECT_EQ(triangulate_polygon_in_place(&pts, &ids, &tris), fresh.rc);
      EXPECT_EQ(tris, fresh.tris);
    }
  }
}

TEST_F(TriangulateGrid, ThresholdIsKeptAndClamped) {
  EXPECT_EQ(set_triangulation_grid_threshold(2), kAlwaysGrid);
  EXPECT_EQ(set_triangulation_grid_threshold(100), 5);
  EXPECT_EQ(set_triangulation_grid_threshold(12), 100);
}

// A facetted solid with one facet: the plate's outline and its holes as loops, tilted.
TEST_F(TriangulateGrid, FacettedSolidPassGivesTheSameFacets) {
  const int holes = 6, per_hole = 60, per_side = 100;
  std::vector<double> xyz;
  std::vector<int32_t> list = {4 * per_side};
  auto point = [&](double x, double y) {
    xyz.insert(xyz.end(), {0.6 * x + 0.8 * y * 0.5, -0.8 * x + 0.6 * y * 0.5, 0.866 * y});
  };
  const double W = 3.0 * holes;
  for (int i = 0; i < per_side; ++i) point(W * i / per_side, 0.0);
  for (int i = 0; i < per_side; ++i) point(W, 3.0 * i / per_side);
  for (int i = 0; i < per_side; ++i) point(W - W * i / per_side, 3.0);
  for (int i = 0; i < per_side; ++i) point(0.0, 3.0 - 3.0 * i / per_side);
  for (int i = 0; i < 4 * per_side; ++i) list.push_back(i);
  for (int h = 0; h < holes; ++h) {
    list.push_back(per_hole);
    for (int k = 0; k < per_hole; ++k) {
      const double a = -kTwoPi * k / per_hole;
      list.push_back(static_cast<int32_t>(xyz.size() / 3));
      point(1.5 + 3.0 * h + std::cos(a), 1.5 + std::sin(a));
    }
  }
  auto make = [&]() {
    const int np = static_cast<int>(xyz.size() / 3);
    gco::fsol* f = create_fsol(2851, np, 1);
    std::copy(xyz.begin(), xyz.end(), f->points);
    // The plane's normal: (0.6, -0.8, 0) x (0.4, 0.3, 0.866).
    const double a[3] = {0.6, -0.8, 0.0}, b[3] = {0.4, 0.3, 0.866};
    f->facets[0].normal[0] = a[1] * b[2] - a[2] * b[1];
    f->facets[0].normal[1] = a[2] * b[0] - a[0] * b[2];
    f->facets[0].normal[2] = a[0] * b[1] - a[1] * b[0];
    f->facets[0].nloops = 1 + holes;
    set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, static_cast<int>(list.size()),
                    list.data());
    return f;
  };
  gco::fsol* plain = make();
  gco::fsol* grid = make();
  set_triangulation_grid_threshold(kNeverGrid);
  ASSERT_EQ(triangulate_fsol_facets(plain), 0);
  set_triangulation_grid_threshold(kAlwaysGrid);
  ASSERT_EQ(triangulate_fsol_facets(grid), 0);
  EXPECT_EQ(plain->nfac, 4 * per_side + holes * per_hole + 2 * (1 + holes) - 4);
  ASSERT_EQ(grid->nfac, plain->nfac);
  for (int k = 0; k < plain->nfac; ++k) {
    ASSERT_EQ(grid->facets[k].loops_len, 4);
    for (int c = 0; c < 4; ++c) ASSERT_EQ(grid->facets[k].loops[c], plain->facets[k].loops[c]) << k;
  }
  free_fsol(&plain);
  free_fsol(&grid);
}

// The sample parts' faces, facetted either way at 1e-2 to 3e-4 of the model's size.

using blocks::owned_block;

bool same_bits(const std::vector<double>& a, const std::vector<double>& b, std::size_t n) {
  return a.size() >= n && b.size() >= n &&
         (n == 0 || std::memcmp(a.data(), b.data(), n * sizeof(double)) == 0);
}

// Empty when a and b hold the same mesh bit for bit, else what differs.
std::string mesh_difference(const face_facet_data& a, const face_facet_data& b) {
  if (a.npts != b.npts || a.nfacets != b.nfacets)
    return "counts " + std::to_string(a.npts) + "/" + std::to_string(a.nfacets) + " and " +
           std::to_string(b.npts) + "/" + std::to_string(b.nfacets);
  const std::size_t n = static_cast<std::size_t>(a.npts);
  if (!same_bits(a.points, b.points, 3 * n) || !same_bits(a.uv, b.uv, 2 * n)) return "points";
  for (int f = 0; f < a.nfacets; ++f) {
    const facet& x = a.facets[f];
    const facet& y = b.facets[f];
    if (x.loops != y.loops || x.nloops != y.nloops || x.owner != y.owner ||
        std::memcmp(x.normal, y.normal, sizeof x.normal) != 0 ||
        !same_bits(x.vertex_normals, y.vertex_normals, x.vertex_normals.size()) ||
        x.vertex_normals.size() != y.vertex_normals.size())
      return "facet " + std::to_string(f);
  }
  return "";
}

class TriangulateGridModels : public TriangulateGrid,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(TriangulateGridModels, FacesFacetTheSameEitherWay) {
  TopoDS_Shape shape;
  std::string why;
  const int read = sampleparts::read_sample_part(GetParam(), &shape, &why);
  if (read == 1) GTEST_SKIP() << why;
  ASSERT_EQ(read, 0) << why;
  install_layer_services();
  owned_block ob;
  occtimport::imported_model m;
  ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
  const double size = sampleparts::vertex_box_size(shape);
  int planar = 0, others = 0, largest = 0;
  for (const double rel : {1e-2, 3e-3, 1e-3, 3e-4}) {
    brep_options.surface_facet_tol = rel * size;
    for (const occtimport::imported_face& F : m.faces) {
      // Planar faces at every tolerance, the others (smaller polygons) at two.
      if (F.kind != "plane" && rel > 2e-3) continue;
      SCOPED_TRACE("face " + std::to_string(F.gco_id) + " at " + std::to_string(rel));
      face_facet_data plain, grid;
      int unf_plain = 0, unf_grid = 0;
      set_triangulation_grid_threshold(kNeverGrid);
      const int rc_plain = facet_brep_face(&ob.b, F.gco_id, &plain, &unf_plain);
      set_triangulation_grid_threshold(kAlwaysGrid);
      const int rc_grid = facet_brep_face(&ob.b, F.gco_id, &grid, &unf_grid);
      EXPECT_EQ(rc_grid, rc_plain);
      EXPECT_EQ(unf_grid, unf_plain);
      EXPECT_EQ(mesh_difference(plain, grid), "");
      ++(F.kind == "plane" ? planar : others);
      largest = std::max(largest, plain.npts);
    }
  }
  std::printf("  %s: %d planar and %d other face facettings compared, largest %d points\n",
              GetParam(), planar, others, largest);
}

INSTANTIATE_TEST_SUITE_P(SampleParts, TriangulateGridModels,
                         ::testing::Values("occ/bottle.brep", "occ/CrankArm.brep",
                                           "occ/Pump_Nut.brep", "occ/wedge_ok.brep",
                                           "occ/Ball.brep", "occ/MAT.brep", "step/screw.step",
                                           "iges/hammer.iges", "iges/bearing.iges",
                                           "step/linkrods.step"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           std::string n = i.param;
                           n = n.substr(n.find('/') + 1);
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
