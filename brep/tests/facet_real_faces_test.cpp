// Faces shaped like those of imported models that once facetted with faults, each facetted
// alone and its mesh sampled against the face's closed form.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "brep/facet/edge_processing.h"
#include "brep/facet/facet_data.h"
#include "brep/facet/solid_facet.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/mesh_borders.h"

namespace {

using meshfix::mesh_point;
using meshfix::point3;
using meshfix::segment_distance;

class FacetRealFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_facet_run();
  }
  void TearDown() override {
    reset_edge_processing_state();
    reset_options();
    reset_progress_log();
  }
};

double distance(const point3& a, const point3& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The mesh's border: facet sides used once, points that share a position taken as one.
std::vector<std::pair<point3, point3>> mesh_border(const face_facet_data& d) {
  std::vector<int> weld(static_cast<std::size_t>(d.npts));
  for (int i = 0; i < d.npts; ++i) {
    weld[static_cast<std::size_t>(i)] = i;
    for (int j = 0; j < i; ++j)
      if (distance(mesh_point(d, i), mesh_point(d, j)) <= 1e-9) {
        weld[static_cast<std::size_t>(i)] = weld[static_cast<std::size_t>(j)];
        break;
      }
  }
  std::map<std::pair<int, int>, int> uses;
  for (int f = 0; f < d.nfacets; ++f) {
    const std::vector<int>& l = d.facets[static_cast<std::size_t>(f)].loops;
    const int c = l.empty() ? 0 : l[0];
    for (int k = 0; k < c; ++k) {
      const int a = weld[static_cast<std::size_t>(l[static_cast<std::size_t>(1 + k)])];
      const int b = weld[static_cast<std::size_t>(l[static_cast<std::size_t>(1 + (k + 1) % c)])];
      if (a != b) ++uses[{std::min(a, b), std::max(a, b)}];
    }
  }
  std::vector<std::pair<point3, point3>> border;
  for (const auto& [ends, n] : uses)
    if (n == 1) border.push_back({mesh_point(d, ends.first), mesh_point(d, ends.second)});
  return border;
}

// A lune of a sphere from pole to pole between two meridians (facefix::add_sphere_lune:
// centre (0.5, 0.5, 0.5), radius 1.5, axis z, meridians at x and y). At a coarse tolerance
// the grid column next to each pole is one row of triangles fanned to the pole: none may be
// a sliver with two corners at the pole, whose doubled side would hide the mesh's border
// along the meridian there, and the border follows both meridians from pole to pole.
TEST_F(FacetRealFaces, SphereLuneMeshBorderFollowsBothMeridiansToThePoles) {
  const point3 C{0.5, 0.5, 0.5};
  const double r = 1.5;
  for (double tol : {0.09, 0.05, 0.02}) {
    brep_options.surface_facet_tol = tol;
    facefix::fixture_block fb;
    const facefix::fixture fx = facefix::add_sphere_lune(&fb.b);
    face_facet_data d;
    int unfacetted = 0;
    ASSERT_EQ(facet_brep_face(&fb.b, fx.faces[0], &d, &unfacetted), 0) << tol;
    ASSERT_EQ(unfacetted, 0) << tol;
    ASSERT_GT(d.nfacets, 0) << tol;
    for (int i = 0; i < d.npts; ++i)
      EXPECT_NEAR(distance(mesh_point(d, i), C), r, 1e-6) << tol << " point " << i;
    for (int f = 0; f < d.nfacets; ++f) {
      const std::vector<int>& l = d.facets[static_cast<std::size_t>(f)].loops;
      ASSERT_FALSE(l.empty());
      const int c = l[0];
      for (int k = 0; k < c; ++k)
        EXPECT_GT(distance(mesh_point(d, l[static_cast<std::size_t>(1 + k)]),
                           mesh_point(d, l[static_cast<std::size_t>(1 + (k + 1) % c)])),
                  1e-9)
            << tol << " facet " << f << " has two corners at one point";
    }
    const auto border = mesh_border(d);
    for (double phi : {0.0, M_PI / 2}) {
      double worst = 0.0;
      for (int j = 0; j <= 64; ++j) {
        const double th = -M_PI / 2 + M_PI * j / 64;
        const point3 q{C[0] + r * std::cos(th) * std::cos(phi),
                       C[1] + r * std::cos(th) * std::sin(phi), C[2] + r * std::sin(th)};
        double best = 1e300;
        for (const auto& s : border) best = std::min(best, segment_distance(q, s.first, s.second));
        worst = std::max(worst, best);
      }
      EXPECT_LE(worst, tol) << tol << " meridian at " << phi;
    }
  }
}

}  // namespace
