// Check points of a face along its grid lines: on every fixture solid face the points lie
// on the exact surface, inside the face and on a grid line; on hand-made plane faces the
// grid replacement, the nudging off grid lines and the end rules of each inside stretch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/facet/boundary_polygon.h"
#include "brep/facet/edge_processing.h"
#include "brep/facet/face_check_points.h"
#include "brep/facet/facet_data.h"
#include "brep/facet/surface_mesh.h"
#include "brep/tests/support/boundary_fixtures.h"
#include "brep/tests/support/grid_face_fixtures.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/log_capture.h"
#include "support/polygon_winding.h"
#include "support/surface_fixtures.h"

namespace {

using namespace boundary_fixtures;

class FaceCheckPoints : public ::testing::Test {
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

bool on_a_line(const std::vector<double>& values, int n, double x) {
  for (int k = 0; k < n; ++k)
    if (std::fabs(values[(std::size_t)k] - x) < 1e-12) return true;
  return false;
}

// Every face of the fixture solids, with a grid made before the call (kept, so the points
// can be checked against its lines) and without one (released again).
TEST_F(FaceCheckPoints, FixtureFacesOnSurfaceInsideAndOnGridLines) {
  brep_options.surface_facet_tol = 0.05;
  int checked = 0;
  for (const auto& named : solidfix::all_solid_fixtures()) {
    const gridfix::fixture_geometry g = gridfix::geometry_of(named.name);
    facefix::fixture_block src;
    const solidfix::solid_fixture sf = named.build(&src.b, named.form);
    ASSERT_GE(sf.solid, 0) << named.name;
    for (int face : sf.faces) {
      gridfix::staged_face st;
      ASSERT_EQ(gridfix::stage_face(&src.b, face, &st), "") << named.name;
      for (int fi = 0; fi < (int)st.faces.size(); ++fi) {
        const std::string what = std::string(named.name) + " face " + std::to_string(face);
        gco_block* b = &st.work->b;
        ogl_face_data f = st.faces[(std::size_t)fi];
        ASSERT_EQ(make_face_grid(b, 0, &f, 0.05), 0) << what;
        boundary_polygon poly;
        ASSERT_EQ(build_boundary_polygon(f, fi, st.edges, &poly), 0) << what;
        const int sign = orient_boundary_polygon(&poly);
        const int sense = f.sense;
        face_facet_data d;
        ASSERT_EQ(face_check_points(b, &f, fi, st.edges, &d), 0) << what;
        EXPECT_EQ(f.sense, sense * sign) << what;
        ASSERT_GE(f.nuvals, 4) << what;
        ASSERT_GE(f.nvvals, 4) << what;
        EXPECT_GT(d.npts, 0) << what;
        double worst = 0.0;
        std::vector<double> xyz(d.points.begin(), d.points.begin() + 3 * d.npts);
        if (d.npts > 0) gridfix::nearest_surface(g, xyz, &worst);
        EXPECT_LT(worst, 1e-6) << what << ": a check point off the exact surface";
        for (int k = 0; k < d.npts; ++k) {
          const double* uv = &d.uv[(std::size_t)(2 * k)];
          double s[3];
          ASSERT_EQ(eval_surface_points(b, f.surface, 1, uv, s), 0) << what;
          for (int c = 0; c < 3; ++c) EXPECT_NEAR(s[c], d.points[(std::size_t)(3 * k + c)], 1e-12);
          EXPECT_NE(polyfix::winding_number(poly, uv), 0) << what << ": outside at " << uv[0] << " " << uv[1];
          EXPECT_TRUE(on_a_line(f.u_values, f.nuvals, uv[0]) ||
                      on_a_line(f.v_values, f.nvvals, uv[1]))
              << what << ": off the grid lines";
        }
        free_facet_data(&d);
        // Without a grid: one is made and released again.
        ogl_face_data bare = st.faces[(std::size_t)fi];
        ASSERT_EQ(face_check_points(b, &bare, fi, st.edges, &d), 0) << what;
        EXPECT_EQ(bare.nuvals, 0) << what;
        EXPECT_TRUE(bare.u_values.empty() && bare.v_values.empty()) << what;
        EXPECT_GT(d.npts, 0) << what;
        free_facet_data(&d);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 40);
}

// A square on the plane z = 0 (x = u, y = v) from (u0, v0) to (u1, v1), counter-clockwise.
struct plane_face {
  surftest::surface_block sb;
  std::vector<ogl_edge_data> edges;
  ogl_face_data face;
  plane_face(double u0, double v0, double u1, double v1, const std::vector<double>& uvals,
             const std::vector<double>& vvals) {
    const double org[3] = {0, 0, 0}, ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
    const int plane = surftest::add_plane(sb, org, ux, vy);
    edges = {uv_edge({{u0, v0}, {u1, v0}}, {0, 1}, 999), uv_edge({{u1, v0}, {u1, v1}}, {1, 2}, 999),
             uv_edge({{u1, v1}, {u0, v1}}, {2, 3}, 999), uv_edge({{u0, v1}, {u0, v0}}, {3, 0}, 999)};
    face = face_of({{0, 1, 2, 3}}, 22, uvals, vvals);
    face.surface = plane;
    face.sense = 1;
  }
};

// A grid of two values each way is replaced by four lines at 10, 40, 60 and 90 percent of
// the outer loop's extent; every point lies on one of them.
TEST_F(FaceCheckPoints, TwoValueGridBecomesFourLines) {
  brep_options.surface_facet_tol = 0.01;
  plane_face p(1.0, 2.0, 3.0, 6.0, {0.5, 3.5}, {1.5, 6.5});
  face_facet_data d;
  ASSERT_EQ(face_check_points(&p.sb.b, &p.face, 0, p.edges, &d), 0);
  ASSERT_EQ(p.face.nuvals, 4);
  ASSERT_EQ(p.face.nvvals, 4);
  const double fr[4] = {0.1, 0.4, 0.6, 0.9};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(p.face.u_values[k], 1.0 + 2.0 * fr[k], 1e-12);
    EXPECT_NEAR(p.face.v_values[k], 2.0 + 4.0 * fr[k], 1e-12);
  }
  // 16 nodes; every u-line stretch ends 2.5 percent of the way to its first node.
  int nodes = 0;
  for (int k = 0; k < d.npts; ++k) {
    const double u = d.uv[2 * k], v = d.uv[2 * k + 1];
    EXPECT_TRUE(on_a_line(p.face.u_values, 4, u) || on_a_line(p.face.v_values, 4, v));
    if (on_a_line(p.face.u_values, 4, u) && on_a_line(p.face.v_values, 4, v)) ++nodes;
    EXPECT_TRUE(u > 1.0 && u < 3.0 && v > 2.0 && v < 6.0) << u << " " << v;
  }
  EXPECT_EQ(nodes, 16);
  EXPECT_EQ(d.npts, 16 + 8 + 8);
  free_facet_data(&d);
}

// The points of one u-line: grid nodes inside the stretch and, where no node lies within 5
// percent of a step of an end, one point beside that end.
TEST_F(FaceCheckPoints, StretchEndsOnAULine) {
  brep_options.surface_facet_tol = 0.01;
  const std::vector<double> grid = {0.0, 0.25, 0.5, 0.75, 1.0};
  struct row {
    const char* name;
    double v0, v1;
    std::vector<double> expect;  // on the u-line at 0.5
  };
  const row rows[] = {
      {"nodes near both ends cover them", 0.24, 0.76, {0.25, 0.5, 0.75}},
      {"ends beside the first and last node", 0.2, 0.8,
       {0.2 + 0.025 * 0.05, 0.25, 0.5, 0.75, 0.8 - 0.025 * 0.05}},
      {"no node inside: 5 percent of the stretch", 0.3, 0.45, {0.3 + 0.0075, 0.45 - 0.0075}},
      {"shorter than a quarter step: the near end only", 0.3, 0.34, {0.302}},
  };
  for (const row& r : rows) {
    plane_face p(0.1, r.v0, 0.9, r.v1, grid, grid);
    std::vector<double> uv;
    std::vector<int> curves(4, -1), counts = {4};
    for (double q : {0.1, r.v0, 0.9, r.v0, 0.9, r.v1, 0.1, r.v1}) uv.push_back(q);
    face_facet_data d;
    ASSERT_EQ(grid_line_check_points(&p.sb.b, p.face, uv.data(), curves.data(), 1, counts.data(), &d),
              0)
        << r.name;
    std::vector<double> got;
    for (int k = 0; k < d.npts; ++k)
      if (d.uv[2 * k] == 0.5) got.push_back(d.uv[2 * k + 1]);
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), r.expect.size()) << r.name;
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], r.expect[k], 1e-12) << r.name;
    // The v-lines add no nodes, only their ends.
    for (int k = 0; k < d.npts; ++k) {
      const double u = d.uv[2 * k], v = d.uv[2 * k + 1];
      EXPECT_TRUE(on_a_line(grid, 5, u) || on_a_line(grid, 5, v)) << r.name;
      for (int c = 0; c < 2; ++c)
        EXPECT_DOUBLE_EQ(d.points[3 * k + c], d.uv[2 * k + c]) << r.name;
    }
    free_facet_data(&d);
  }
}

// Points on a grid line end up 5e-12 beside it, on the side that makes the line cross the
// boundary inside a segment; a run along the line keeps one value.
TEST_F(FaceCheckPoints, BoundaryNudgedOffGridLines) {
  ogl_face_data f;
  f.nuvals = 1;
  f.u_values = {1.0};
  f.nvvals = 1;
  f.v_values = {10.0};  // met by no point
  struct row {
    const char* name;
    std::vector<double> u;  // one loop; v is the point index
    std::vector<double> expect;
  };
  const double L = 1.0, e = 5e-12;
  const row rows[] = {
      {"neighbours both below", {0.0, L, 0.5, 0.2}, {0.0, L + e, 0.5, 0.2}},
      {"neighbours both above", {2.0, L, 1.5, 3.0}, {2.0, L - e, 1.5, 3.0}},
      {"neighbours either side", {0.0, L, 2.0, 0.5}, {0.0, L - e, 2.0, 0.5}},
      {"run along the line from below", {0.0, L, L, 2.0}, {0.0, L + e, L + e, 2.0}},
      {"run along the line from above", {2.0, L, L, 0.0}, {2.0, L - e, L - e, 0.0}},
      {"run through the loop's start", {L, 2.0, 0.5, L}, {L + e, 2.0, 0.5, L + e}},
      {"within 1e-11 counts as on", {0.0, L + 4e-12, 0.5, 0.2}, {0.0, L + e, 0.5, 0.2}},
  };
  for (const row& r : rows) {
    std::vector<double> uv;
    for (std::size_t k = 0; k < r.u.size(); ++k) {
      uv.push_back(r.u[k]);
      uv.push_back((double)k);
    }
    const int counts[1] = {(int)r.u.size()};
    nudge_boundary_off_grid_lines(f, uv.data(), 1, counts);
    for (std::size_t k = 0; k < r.u.size(); ++k) {
      EXPECT_DOUBLE_EQ(uv[2 * k], r.expect[k]) << r.name << " point " << k;
      EXPECT_EQ(uv[2 * k + 1], (double)k) << r.name;
    }
  }
}

TEST_F(FaceCheckPoints, EmptyAndFailingFaces) {
  brep_options.surface_facet_tol = 0.01;
  {
    // Two boundary points: no check points, the grid's u count cleared.
    plane_face p(0.0, 0.0, 1.0, 1.0, {0.0, 1.0}, {0.0, 1.0});
    p.edges = {uv_edge({{0.2, 0.2}, {0.8, 0.7}}, {0, 1}, 999)};
    p.face = face_of({{0}}, 22, {0.0, 1.0}, {0.0, 1.0});
    face_facet_data d;
    EXPECT_EQ(face_check_points(&p.sb.b, &p.face, 0, p.edges, &d), 0);
    EXPECT_EQ(d.npts, 0);
    EXPECT_EQ(p.face.nuvals, 0);
  }
  struct fault {
    const char* name;
    void (*spoil)(ogl_face_data* f, int* index);
    const char* message;
  };
  const fault faults[] = {
      {"face index of no edge's face", [](ogl_face_data*, int* index) { *index = 3; },
       "Sorting error - face data 3 incorrectly"},
      {"no grid and no surface",
       [](ogl_face_data* f, int*) {
         f->surface = 100000;
         f->nuvals = f->nvvals = 0;
         f->u_values.clear();
         f->v_values.clear();
       },
       "Failure to create facet definition for base surface\n"},
  };
  for (const fault& x : faults) {
    testlog::captured_log log;
    plane_face p(0.0, 0.0, 1.0, 1.0, {-0.1, 0.5, 1.1}, {-0.1, 0.5, 1.1});
    int index = 0;
    x.spoil(&p.face, &index);
    face_facet_data d;
    EXPECT_EQ(face_check_points(&p.sb.b, &p.face, index, p.edges, &d), -1) << x.name;
    EXPECT_NE(log.text().find(x.message), std::string::npos) << x.name << ": " << log.text();
    free_facet_data(&d);
  }
  plane_face p(0.0, 0.0, 1.0, 1.0, {0.0, 1.0}, {0.0, 1.0});
  EXPECT_EQ(face_check_points(nullptr, &p.face, 0, p.edges, nullptr), -1);
  std::vector<double> uv(8, 0.0);
  std::vector<int> curves(4, -1), counts = {4};
  EXPECT_EQ(grid_line_check_points(&p.sb.b, p.face, uv.data(), curves.data(), 1, counts.data(),
                                   nullptr),
            -1);
}

}  // namespace
