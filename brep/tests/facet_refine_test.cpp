// Faces facetted again on a grid with lines added where their triangles lie off the surface:
// measured against the fixture solids' closed-form surfaces at triangle centroids and side
// middles.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/facet/edge_processing.h"
#include "brep/facet/face_grid_facet.h"
#include "brep/facet/facet_data.h"
#include "brep/facet/facet_refine.h"
#include "brep/facet/surface_mesh.h"
#include "brep/tests/support/grid_face_fixtures.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

class FacetRefinement : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override {
    reset_edge_processing_state();
    reset_progress_log();
  }
};

// Centroids and side middles of every triangle, 3 doubles each.
std::vector<double> probe_points(const face_facet_data& d) {
  std::vector<double> out;
  for (int f = 0; f < d.nfacets; ++f) {
    const std::vector<int>& l = d.facets[static_cast<std::size_t>(f)].loops;
    if (l.size() < 4 || l[0] != 3) continue;
    const double* p[3];
    for (int k = 0; k < 3; ++k) p[k] = &d.points[3 * static_cast<std::size_t>(l[static_cast<std::size_t>(1 + k)])];
    for (int c = 0; c < 3; ++c) out.push_back((p[0][c] + p[1][c] + p[2][c]) / 3.0);
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) out.push_back(0.5 * (p[k][c] + p[(k + 1) % 3][c]));
  }
  return out;
}

void thin(int* n, std::vector<double>* v) {
  if (*n <= 3) return;
  *v = {(*v)[0], (*v)[static_cast<std::size_t>(*n / 2)], (*v)[static_cast<std::size_t>(*n - 1)]};
  *n = 3;
}

// A curved face on a grid thinned to three lines each way lies off its surface; refined,
// every centroid and side middle is within the tolerance of the exact surface, while the
// mesh's border points stay those of the unrefined mesh's border (the edge points).
TEST_F(FacetRefinement, ThinnedGridsAreRefinedToTheTolerance) {
  const double tol = 0.01;
  int off_before = 0;
  for (const char* name : {"cylinder", "sphere_srev", "torus_psurface", "cone"}) {
    brep_options.surface_facet_tol = tol;
    const solidfix::named_solid* named = gridfix::fixture_named(name);
    ASSERT_NE(named, nullptr);
    const gridfix::fixture_geometry g = gridfix::geometry_of(name);
    facefix::fixture_block src;
    const solidfix::solid_fixture sf = named->build(&src.b, named->form);
    for (int face : sf.faces) {
      SCOPED_TRACE(std::string(name) + " face " + std::to_string(face));
      gridfix::staged_face st;
      ASSERT_EQ(gridfix::stage_face(&src.b, face, &st), "");
      ogl_face_data f = st.faces[0];
      ASSERT_EQ(make_face_grid(&st.work->b, 0, &f, tol), 0);
      thin(&f.nuvals, &f.u_values);
      thin(&f.nvvals, &f.v_values);
      face_facet_data plain, refined;
      ogl_face_data a = f, b = f;
      ASSERT_EQ(facet_face_on_grid(&st.work->b, &a, 0, st.edges, &plain, 0), 0);
      ASSERT_EQ(facet_face_on_grid(&st.work->b, &b, 0, st.edges, &refined), 0);
      std::vector<double> off;
      const int n = find_off_surface_points(plain, &st.work->b, f.surface, tol, &off);
      ASSERT_GE(n, 0);
      double worst_plain = 0.0, worst = 0.0;
      gridfix::nearest_surface(g, probe_points(plain), &worst_plain);
      ASSERT_GE(gridfix::nearest_surface(g, probe_points(refined), &worst), 0);
      if (worst_plain > tol) {
        ++off_before;
        EXPECT_GT(n, 0) << "the search misses a mesh " << worst_plain << " off";
      }
      EXPECT_LE(worst, tol);
      EXPECT_EQ(find_off_surface_points(refined, &st.work->b, f.surface, tol, &off), 0);
      EXPECT_EQ(a.nuvals, f.nuvals);  // the caller's grid comes back as the first pass left it
      EXPECT_EQ(b.nuvals, f.nuvals);
    }
  }
  EXPECT_GT(off_before, 3);
}

// Faces whose first mesh meets the tolerance keep it point for point.
TEST_F(FacetRefinement, FacesWithinTheToleranceKeepTheirMesh) {
  brep_options.surface_facet_tol = 0.01;
  int kept = 0;
  for (const char* name : {"cylinder", "sphere_srev", "torus_psurface", "cone"}) {
    const solidfix::named_solid* named = gridfix::fixture_named(name);
    facefix::fixture_block src;
    const solidfix::solid_fixture sf = named->build(&src.b, named->form);
    for (int face : sf.faces) {
      gridfix::staged_face st;
      ASSERT_EQ(gridfix::stage_face(&src.b, face, &st), "");
      face_facet_data plain, refined;
      ogl_face_data a = st.faces[0], b = st.faces[0];
      ASSERT_EQ(facet_face_on_grid(&st.work->b, &a, 0, st.edges, &plain, 0), 0);
      ASSERT_EQ(facet_face_on_grid(&st.work->b, &b, 0, st.edges, &refined), 0);
      std::vector<double> off;
      if (find_off_surface_points(plain, &st.work->b, st.faces[0].surface, 0.01, &off) != 0) continue;
      ++kept;
      ASSERT_EQ(plain.npts, refined.npts) << name;
      ASSERT_EQ(plain.nfacets, refined.nfacets) << name;
      for (int i = 0; i < 3 * plain.npts; ++i)
        ASSERT_EQ(plain.points[static_cast<std::size_t>(i)], refined.points[static_cast<std::size_t>(i)]) << name;
    }
  }
  EXPECT_GT(kept, 3);
}

// The search reports a face off the surface exactly when its mesh is: on the fixture solids
// (B-spline and revolved faces among them, whose uv maps are skewed near poles and seams)
// at two tolerances and on grids thinned to three lines, a mesh within the tolerance of the
// closed-form surface gives no points, one beyond it some.
TEST_F(FacetRefinement, SearchAgreesWithTheExactSurfaces) {
  int within = 0, beyond = 0;
  for (const auto& s : solidfix::all_solid_fixtures()) {
    const gridfix::fixture_geometry g = gridfix::geometry_of(s.name);
    if (g.surfaces.empty()) continue;
    for (const double tol : {0.1, 0.01})
      for (const bool thinned : {false, true}) {
        brep_options.surface_facet_tol = tol;
        facefix::fixture_block src;
        const solidfix::solid_fixture sf = s.build(&src.b, s.form);
        for (int face : sf.faces) {
          SCOPED_TRACE(std::string(s.name) + " face " + std::to_string(face) + " tol " +
                       std::to_string(tol) + (thinned ? " thinned" : ""));
          gridfix::staged_face st;
          ASSERT_EQ(gridfix::stage_face(&src.b, face, &st), "");
          ogl_face_data f = st.faces[0];
          ASSERT_EQ(make_face_grid(&st.work->b, 0, &f, tol), 0);
          if (thinned) thin(&f.nuvals, &f.u_values), thin(&f.nvvals, &f.v_values);
          face_facet_data plain;
          if (facet_face_on_grid(&st.work->b, &f, 0, st.edges, &plain, 0) != 0) continue;
          double worst = 0.0;
          if (gridfix::nearest_surface(g, probe_points(plain), &worst) < 0) continue;
          std::vector<double> off;
          const int n = find_off_surface_points(plain, &st.work->b, f.surface, tol, &off);
          ASSERT_GE(n, 0);
          if (worst <= tol) {
            ++within;
            EXPECT_EQ(n, 0) << "a mesh " << worst << " off reported off";
          } else {
            ++beyond;
            EXPECT_GT(n, 0) << "a mesh " << worst << " off missed";
          }
        }
      }
  }
  EXPECT_GT(within, 10);
  EXPECT_GT(beyond, 3);
}

// Each grid interval holding a point off the surface is cut once, in the directions its
// failing sides run (both for a centroid or a diagonal), into parts by the square root of
// the worst ratio (at least 2); points beyond the ends count in the end intervals.
TEST(FacetRefinementGrid, IntervalsHoldingOffPointsAreHalved) {
  struct row {
    std::vector<double> off;
    std::vector<double> u, v;
  } rows[] = {
      {{1.5, 0.5, 0, 0, 1.5}, {0, 1, 1.5, 2, 3}, {0, 0.5, 1, 2}},  // a centroid
      {{1.2, 0.1, 0.5, 0, 1.1, 1.7, 0.9, 0, 0, 2}, {0, 1, 1.5, 2, 3}, {0, 1, 2}},  // u wins
      {{-4.0, 9.0, 1, 1, 16}, {0, 0.25, 0.5, 0.75, 1, 2, 3}, {0, 1, 1.25, 1.5, 1.75, 2}},
      {{2.5, 1.5, 0, 0.5, 3, 0.5, 0.5, 1, 0.01, 1.2}, {0, 0.5, 1, 2, 3}, {0, 1, 1.5, 2}},
      {{2.5, 1.5, 0, 0.5, 2, 2.5, 1.5, 1, 0, 1.5}, {0, 1, 2, 2.5, 3}, {0, 1, 1.5, 2}},
  };
  for (const row& r : rows) {
    ogl_face_data f;
    f.nuvals = 4, f.u_values = {0, 1, 2, 3};
    f.nvvals = 3, f.v_values = {0, 1, 2};
    const int added = split_grid_at_points(&f, r.off);
    EXPECT_EQ(f.u_values, r.u);
    EXPECT_EQ(f.v_values, r.v);
    EXPECT_EQ(f.nuvals, static_cast<int>(r.u.size()));
    EXPECT_EQ(added, static_cast<int>(r.u.size() + r.v.size()) - 7);
  }
  ogl_face_data f;
  f.nuvals = 4, f.u_values = {0, 1, 2, 3};
  f.nvvals = 3, f.v_values = {0, 1, 2};
  EXPECT_EQ(split_grid_at_points(&f, {}), 0);
  EXPECT_EQ(split_grid_at_points(&f, {0.5, 0.5, 0, 0, 1000}), 2 * 7);  // at most 8 parts
}

// The squares screen passes a distance only where the distance itself is within the
// tolerance: lengths a few units in the last place around tol, along skewed and axis
// directions and with tiny or huge components, never pass beyond it, while lengths clearly
// inside pass; a tolerance whose square would lose digits passes nothing.
TEST(FacetRefinementScreen, SquaresPassOnlyDistancesWithinTheTolerance) {
  const double dirs[][3] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {3, -4, 12}, {1e-9, 1, -1e-9},
                            {0.577, 0.5771, -0.5773}};
  int passed = 0;
  for (const double tol : {1e-99, 1e-12, 1e-6, 3e-4, 0.01, 1.0, 7.3, 1e5, 1e99}) {
    const double near2 = surely_within_square(tol);
    ASSERT_GT(near2, 0.0) << tol;
    for (const auto& d : dirs) {
      const double n = std::hypot(d[0], d[1], d[2]);
      for (const double rel : {-1e-9, -1e-11, -2e-12, -1e-12, -5e-13, -1e-13, -1e-15, 0.0, 1e-15,
                               1e-13, 1e-12}) {
        const double len = tol * (1.0 + rel);
        const double x = d[0] / n * len, y = d[1] / n * len, z = d[2] / n * len;
        for (int ulp = -8; ulp <= 8; ++ulp) {  // x moved by |ulp| units, ulp > 0 outwards
          double xs = x;
          for (int i = 0; i < std::abs(ulp); ++i) xs = std::nextafter(xs, ulp < 0 ? 0.0 : 2.0 * xs);
          if (!surely_within(xs, y, z, near2)) continue;
          ++passed;
          EXPECT_LE(std::hypot(xs, y, z), tol) << tol << " " << rel << " " << ulp;
        }
        if (rel <= -1e-11) {
          EXPECT_TRUE(surely_within(x, y, z, near2)) << tol << " " << rel;
        }
      }
    }
  }
  EXPECT_GT(passed, 100);
  for (const double tol : {1e-101, 1e101, 0.0, -1.0, std::nan("")})
    EXPECT_FALSE(surely_within(0.0, 0.0, 0.0, surely_within_square(tol))) << tol;
  EXPECT_FALSE(surely_within(std::nan(""), 0.0, 0.0, surely_within_square(1.0)));
}

}  // namespace
