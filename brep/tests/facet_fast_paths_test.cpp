// The facetting's searches through cells and its kept evaluations beside their plain forms:
// the grid step windows (partners from cells), the crossings between two loops (segments
// from cells), the grid node states (records read once into tables), the trace's next
// intersection along the boundary (through the records in boundary order), the point
// inversion onto edge curves (evaluations inside the sample intervals kept per curve) and
// the projection start search's kept answers (the solid facetter's two uv-curve runs) and
// the exact measures a sampled uv-curve run keeps from pass to pass (and its first pass
// without a snapping that would move nothing).
// Each solid fixture and each sample part that comes with Open CASCADE (occt-misc) is
// facetted with every one of them on (from the smallest input) and with every one off; the
// facets, points, uv and normals must agree bit for bit, and so must the run log. Both runs
// start from a fresh block.
#include <gtest/gtest.h>

#include <TopoDS_Shape.hxx>

#include <cctype>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "brep/faces/edge_uv_sampling.h"
#include "brep/faces/uv_hermite_fit.h"
#include "brep/facet/facet_trace.h"
#include "brep/facet/facet_triangulation.h"
#include "brep/facet/facet_work.h"
#include "brep/facet/grid_intersections.h"
#include "brep/facet/overlapping_boundaries.h"
#include "brep/facet/solid_facet.h"
#include "brep/layer_services.h"
#include "brep/tests/support/face_fixtures.h"
#include "brep/tests/support/solid_fixtures.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/facet_services.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/surfaces/projection_start_memo.h"
#include "support/block_builders.h"
#include "support/fresh_run.h"
#include "support/sample_parts.h"
#include "testsupport/occt_import.h"

namespace {

void put(std::string* s, double x) {
  char b[40];
  std::snprintf(b, sizeof b, "%a ", x);
  *s += b;
}

// Everything a facetting gave, in hex floats.
void put_facets(std::string* s, int rc, const face_facet_data& d) {
  *s += "\nrc " + std::to_string(rc) + " " + std::to_string(d.npts) + " " +
        std::to_string(d.nfacets) + "\n";
  for (int i = 0; i < 3 * d.npts; ++i) put(s, d.points[(std::size_t)i]);
  for (int i = 0; i < 2 * d.npts; ++i) put(s, d.uv[(std::size_t)i]);
  for (int f = 0; f < d.nfacets; ++f) {
    const facet& x = d.facets[(std::size_t)f];
    *s += "\n" + std::to_string(x.nloops) + " " + std::to_string(x.owner) + " : ";
    for (double c : x.normal) put(s, c);
    for (int k : x.loops) *s += std::to_string(k) + " ";
    for (double c : x.vertex_normals) put(s, c);
  }
}

// The run log of one facetting pass, read back.
std::string read_log(FILE* f) {
  std::string out;
  std::rewind(f);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  return out;
}

// Every search through cells and the inversion memo from the smallest input on (fast), or
// never.
void fast_paths(bool on) {
  const int n = on ? 0 : INT_MAX;
  set_window_cells_min_points(n);
  set_crossing_grid_min_points(n);
  set_inversion_memo_min_samples(n);
  set_inversion_arc_bounds(on);
  set_node_table_min_records(n);
  set_boundary_order_min_records(n);
  set_bridge_heap_min_points(n);
  set_projection_start_memo(on ? 1 : 0);
  reproj_error_memo_on = on ? 1 : 0;
  sampled_skip_resnap = on ? 1 : 0;
}

class FacetFastPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_facet_run();
    install_layer_services();
  }
  void TearDown() override {
    set_window_cells_min_points(kWindows);
    set_crossing_grid_min_points(kCrossings);
    set_inversion_memo_min_samples(kMemo);
    set_inversion_arc_bounds(kArcs);
    set_node_table_min_records(kNodes);
    set_boundary_order_min_records(kBoundary);
    set_bridge_heap_min_points(kBridge);
    set_projection_start_memo(kStarts);
    reproj_error_memo_on = 1;
    sampled_skip_resnap = 1;
    freshrun::reset_facet_run();
  }
  const int kWindows = set_window_cells_min_points(INT_MAX);
  const int kCrossings = set_crossing_grid_min_points(INT_MAX);
  const int kMemo = set_inversion_memo_min_samples(INT_MAX);
  const bool kArcs = set_inversion_arc_bounds(false);
  const int kNodes = set_node_table_min_records(INT_MAX);
  const int kBoundary = set_boundary_order_min_records(INT_MAX);
  const int kBridge = set_bridge_heap_min_points(INT_MAX);
  const int kStarts = set_projection_start_memo(0);
};

// Solid by solid, face by face where a solid fails (as the benchmark facets), with its log.
std::string facet_all(gco_block* b, const std::vector<int>& solids, const std::vector<int>& faces) {
  std::string out;
  FILE* log = std::tmpfile();
  progress_log.file = log;
  for (int s : solids) {
    face_facet_data d;
    const int rc = facet_brep_solid(b, s, &d);
    put_facets(&out, rc, d);
    if (rc == 0) continue;
    for (int f : faces) {
      face_facet_data fd;
      put_facets(&out, facet_brep_face(b, f, &fd), fd);
    }
  }
  progress_log.file = nullptr;
  out += "\nlog\n" + read_log(log);
  std::fclose(log);
  return out;
}

}  // namespace

TEST_F(FacetFastPaths, FixtureSolidsFacetTheSameEitherWay) {
  int compared = 0;
  for (const auto& s : solidfix::all_solid_fixtures())
    for (const double tol : {0.05, 0.01, 0.002}) {
      std::string out[2];
      for (int pass = 0; pass < 2; ++pass) {
        reset_options();
        brep_options.surface_facet_tol = tol;
        fast_paths(pass == 1);
        facefix::fixture_block fb;
        const solidfix::solid_fixture f = s.build(&fb.b, s.form);
        ASSERT_GE(f.solid, 0) << s.name;
        out[pass] = facet_all(&fb.b, {f.solid}, f.faces);
      }
      EXPECT_TRUE(out[0] == out[1]) << s.name << " at " << tol;
      EXPECT_NE(out[0].find("\nrc 0 "), std::string::npos) << s.name << " at " << tol;
      ++compared;
    }
  EXPECT_GT(compared, 10);
}

namespace {

class FacetFastPathsOnModels : public FacetFastPaths,
                               public ::testing::WithParamInterface<const char*> {};

using blocks::owned_block;

}  // namespace

TEST_P(FacetFastPathsOnModels, ModelFacetsTheSameEitherWay) {
  TopoDS_Shape shape;
  std::string why;
  const int read = sampleparts::read_sample_part(GetParam(), &shape, &why);
  if (read == 1) GTEST_SKIP() << why;
  ASSERT_EQ(read, 0) << why;
  const double size = sampleparts::vertex_box_size(shape);
  for (const double rel : {1e-2, 3e-3, 1e-3, 3e-4}) {
    std::string out[2];
    std::size_t facets = 0;
    for (int pass = 0; pass < 2; ++pass) {
      reset_options();
      brep_options.surface_facet_tol = rel * size;
      fast_paths(pass == 1);
      owned_block ob;
      occtimport::imported_model m;
      ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
      std::vector<int> faces;
      for (const occtimport::imported_face& F : m.faces) faces.push_back(F.gco_id);
      out[pass] = facet_all(&ob.b, m.solids, faces);
      facets = out[pass].size();
    }
    std::printf("  %s at %g of size: %zu bytes of facets and log compared\n", GetParam(), rel,
                facets);
    EXPECT_TRUE(out[0] == out[1]) << GetParam() << " at " << rel << " of size";
  }
}

INSTANTIATE_TEST_SUITE_P(SampleParts, FacetFastPathsOnModels,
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

// Many small loops on a grid, some crossing their neighbours, some a hair apart (within
// and beyond the grown boxes), some with a coordinate that is not finite: for every pair
// the search with the loops' boxes gives the plain scan's answer and segments, through the
// crossing grid and through the pair scan that passes over segments whose boxes stay apart.
TEST_F(FacetFastPaths, LoopPairsWithBoxesAgreeWithThePlainScan) {
  for (const int min_points : {0, INT_MAX}) {
    SCOPED_TRACE(min_points);
    set_crossing_grid_min_points(min_points);
    const int kPoints = 24;
    std::vector<std::vector<double>> loops;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 7; ++x) {
        const int k = 7 * y + x;
        // Radii: apart, just touching the next, crossing it, or within 1e-7 of the gap.
        const double gaps[4] = {0.3, 0.5, 0.62, 0.5 - 3e-7};
        const double r = gaps[k % 4];
        std::vector<double> uv;
        for (int i = 0; i < kPoints; ++i) {
          const double a = 2.0 * M_PI * i / kPoints + 0.01 * k;
          uv.push_back(x + r * std::cos(a));
          uv.push_back(y + r * std::sin(a));
        }
        if (k == 30) uv[5] = std::nan("");
        loops.push_back(uv);
      }
    // A square loop around all of them, crossed by none.
    loops.push_back({-1.0, -1.0, 7.0, -1.0, 7.0, 7.0, -1.0, 7.0});
    std::vector<double> boxes(4 * loops.size());
    std::vector<int> boxed(loops.size());
    for (std::size_t i = 0; i < loops.size(); ++i)
      boxed[i] = loop_uv_box(loops[i].data(), (int)loops[i].size() / 2, &boxes[4 * i]) == 0;
    EXPECT_FALSE(boxed[30]);
    int crossings = 0;
    for (std::size_t i = 0; i < loops.size(); ++i)
      for (std::size_t j = 0; j < loops.size(); ++j) {
        if (i == j) continue;
        const int n1 = (int)loops[i].size() / 2, n2 = (int)loops[j].size() / 2;
        int a0 = -7, b0 = -7, a1 = -7, b1 = -7;
        const int plain = find_loops_crossing(loops[i].data(), n1, loops[j].data(), n2, &a0, &b0);
        const int boxed_rc = find_loops_crossing_indexed(
            loops[i].data(), n1, loops[j].data(), n2, &a1, &b1, boxed[i] ? &boxes[4 * i] : nullptr,
            boxed[j] ? &boxes[4 * j] : nullptr);
        ASSERT_EQ(plain, boxed_rc) << i << " " << j;
        EXPECT_EQ(a0, a1) << i << " " << j;
        EXPECT_EQ(b0, b1) << i << " " << j;
        crossings += plain != 0;
      }
    EXPECT_GT(crossings, 20);
  }
}

// Boundary points crowded at places (pairs a hair apart, repeated points, a dense wavy run
// that keeps narrowing the windows so the cells are made again), with one far point or
// none: the windows from the cells come out as the plain pair loop leaves them, bit for bit.
TEST_F(FacetFastPaths, GridStepWindowsFromCellsMatchThePairLoop) {
  struct step_case {
    const char* name;
    int points;
    double far;   // 0: none, else the u of one point added far away
    double hair;  // the gap of the close pairs
    double du, dv;
  };
  const step_case cases[] = {{"crowded", 400, 0.0, 1e-4, 0.05, 0.04},
                             {"wide gaps", 400, 0.0, 0.02, 0.05, 0.04},
                             {"small steps", 300, 0.0, 1e-4, 0.001, 0.002},
                             {"far point", 400, 1e7, 1e-4, 0.05, 0.04},
                             {"few", 70, 0.0, 0.05, 0.2, 0.2}};
  for (const step_case& c : cases) {
    std::vector<double> uv;
    for (int i = 0; i < c.points; ++i) {
      const double t = static_cast<double>(i) / c.points;
      double u = 2.0 * t + 0.01 * std::sin(40.0 * t), v = std::cos(6.0 * t) * (1.0 - t);
      if (i % 37 == 5) u = uv[uv.size() - 2] + c.hair, v = uv.back();  // a hair apart
      if (i % 53 == 7) u = uv[uv.size() - 2], v = uv.back();            // the same point
      uv.push_back(u);
      uv.push_back(v);
    }
    if (c.far != 0.0) uv.insert(uv.end(), {c.far, 0.5});
    const int n = static_cast<int>(uv.size() / 2);
    std::vector<int> starts(static_cast<std::size_t>(n), 0);
    starts[0] = 1;
    starts[static_cast<std::size_t>(n / 2)] = 1;  // two loops
    double du[2] = {c.du, c.du}, dv[2] = {c.dv, c.dv};
    set_window_cells_min_points(INT_MAX);
    limit_grid_steps(uv.data(), starts.data(), n, &du[0], &dv[0]);
    set_window_cells_min_points(0);
    limit_grid_steps(uv.data(), starts.data(), n, &du[1], &dv[1]);
    EXPECT_LT(du[0], c.du) << c.name;  // the crowding narrows the windows
    EXPECT_EQ(std::memcmp(&du[0], &du[1], sizeof(double)), 0) << c.name << " " << du[0] << " " << du[1];
    EXPECT_EQ(std::memcmp(&dv[0], &dv[1], sizeof(double)), 0) << c.name << " " << dv[0] << " " << dv[1];
  }
}

// A square with a grid of holes (alternate ones clockwise, the points on a lattice so many
// bridge candidates lie equally far): the candidates off the heap bridge as the sort does.
TEST_F(FacetFastPaths, HoleBridgesOffTheHeapMatchTheSortedOnes) {
  std::vector<int> loops = {4, 0, 1, 2, 3};
  std::vector<double> uv = {0.0, 0.0, 12.0, 0.0, 12.0, 12.0, 0.0, 12.0};
  int id = 4, nloops = 1;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const int m = 4 + (x + y) % 3;
      loops.push_back(m);
      for (int i = 0; i < m; ++i) {
        const int s = (x + y) % 2 ? m - i : i;
        const double a = 2.0 * M_PI * s / m;
        uv.push_back(1.0 + 2.0 * x + 0.5 * std::round(2.0 * std::cos(a)) * 0.5);
        uv.push_back(1.0 + 2.0 * y + 0.5 * std::round(2.0 * std::sin(a)) * 0.5);
        loops.push_back(id++);
      }
      ++nloops;
    }
  std::vector<double> out[2];
  std::vector<int> ids[2];
  for (int pass = 0; pass < 2; ++pass) {
    set_bridge_heap_min_points(pass == 0 ? INT_MAX : 0);
    out[pass] = uv;
    ASSERT_EQ(bridge_polygon_holes(nloops, loops, &out[pass], &ids[pass]), 0);
  }
  EXPECT_EQ(ids[0].size(), (std::size_t)(id + 2 * (nloops - 1)));
  EXPECT_TRUE(ids[0] == ids[1]);
  ASSERT_EQ(out[0].size(), out[1].size());
  for (std::size_t i = 0; i < out[0].size(); ++i) ASSERT_EQ(out[0][i], out[1][i]) << i;
}
