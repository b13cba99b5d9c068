// Face loops on surfaces with pole lines: pole uses inserted where a loop runs through a
// pole, gaps of one period accepted, vertex loops laid along the nearest pole side, loop
// areas against closed forms, and a face bounded only by a seam closed along its poles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/faces/face_domains.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

using uv_path = std::vector<double>;  // u0, v0, u1, v1 of a straight uv curve

// A face of the loops given (edge ids 1, 2, ... in order), each use a straight uv line.
gco::face* lines_face(const std::vector<std::vector<uv_path>>& loops) {
  int uses = 0;
  for (const auto& l : loops) uses += (int)l.size();
  gco::face* f = create_face(2100, 0, 7, (int)loops.size(), uses, 1);
  int k = 0;
  for (size_t d = 0; d < loops.size(); ++d) {
    f->nedges[d] = (int)loops[d].size();
    for (const uv_path& s : loops[d]) {
      f->edgeptr[k] = k + 1;
      create_uv_line(s[0], s[1], s[2], s[3], &f->edgecurve[k]);
      ++k;
    }
  }
  return f;
}

std::vector<double> ends_of(const gco::pcurve* pc) {
  const int n = pc->npoints;
  return {pc->origin[0] + pc->points[0], pc->origin[1] + pc->points[1],
          pc->origin[0] + pc->points[4 * (n - 1)], pc->origin[1] + pc->points[4 * (n - 1) + 1]};
}

// uv loop ends join up: each curve starts where the one before ends, or one period away in v.
void expect_joined(const gco::face* f, double period) {
  int first = 0;
  for (int d = 0; d < f->ndom; first += f->nedges[d], ++d)
    for (int k = 0; k < f->nedges[d]; ++k) {
      const auto a = ends_of(f->edgecurve[first + (k + f->nedges[d] - 1) % f->nedges[d]]);
      const auto b = ends_of(f->edgecurve[first + k]);
      EXPECT_NEAR(a[2], b[0], 1e-12) << d << " " << k;
      const double gap = std::fabs(a[3] - b[1]);
      EXPECT_TRUE(gap < 1e-12 || std::fabs(gap - period) < 1e-9) << d << " " << k << " " << gap;
    }
}

const double kHalf = M_PI / 2;
// The sphere's box: u the latitude (both ends collapse), v the longitude, closed.
const double kSphereBox[4] = {-kHalf, 0.0, kHalf, 2 * M_PI};

// A lune from the equator to a pole and back: up (or down) the meridian v0, down (up) the
// meridian v1, back along the equator; the pole itself is missing from the loop.
TEST(ProcessSurfaceDomainU, PoleCrossingGetsOnePoleUse) {
  reset_progress_log();
  struct lune_case {
    const char* what;
    double pole, v0, v1;  // the meridians' v (the ends at the pole may lie off it by eps)
    double eps;
    double seg_v1;        // expected end v of the pole segment
  };
  const double tp = 2 * M_PI;
  const lune_case cases[] = {
      {"north pole, upwards along u = umax", kHalf, 1.0, 2.0, 0.0, 2.0},
      {"north pole, ends 5e-5 below the pole are snapped", kHalf, 1.0, 2.0, 5e-5, 2.0},
      {"north pole across the seam: the next start goes one period on", kHalf, 6.0, 0.5, 0.0,
       0.5 + tp},
      {"south pole, downwards along u = umin", -kHalf, 2.0, 1.0, 0.0, 1.0},
      {"south pole across the seam: the next start goes one period back", -kHalf, 0.5, 6.0, 0.0,
       6.0 - tp},
  };
  for (const auto& c : cases) {
    const double p = c.pole - (c.pole > 0 ? c.eps : -c.eps);
    gco::face* f = lines_face({{{0, c.v0, p, c.v0}, {p, c.v1, 0, c.v1}, {0, c.v1, 0, c.v0}}});
    int count = -1;
    ASSERT_EQ(process_surface_domain_u(f, kSphereBox, 3, 1, &count), 0) << c.what;
    EXPECT_EQ(count, 1) << c.what;
    ASSERT_EQ(f->nedges[0], 4) << c.what;
    EXPECT_EQ(f->edgeptr[1], 0);
    EXPECT_EQ(f->direction[1], 1);
    EXPECT_EQ(f->edgeptr[2], 2);
    const auto s = ends_of(f->edgecurve[1]);
    EXPECT_DOUBLE_EQ(s[0], c.pole) << c.what;
    EXPECT_DOUBLE_EQ(s[2], c.pole) << c.what;
    EXPECT_NEAR(s[1], c.v0, 1e-12) << c.what;
    EXPECT_NEAR(s[3], c.seg_v1, 1e-12) << c.what;
    // The meridians' ends now lie on the pole line exactly.
    EXPECT_DOUBLE_EQ(ends_of(f->edgecurve[0])[2], c.pole) << c.what;
    EXPECT_DOUBLE_EQ(ends_of(f->edgecurve[2])[0], c.pole) << c.what;
    expect_joined(f, tp);
    // Once the loop is whole, another call finds nothing more to add.
    ASSERT_EQ(process_surface_domain_u(f, kSphereBox, 3, 1, &count), 0) << c.what;
    EXPECT_EQ(f->nedges[0], 4) << c.what;
    free_face(&f);
  }
}

TEST(ProcessSurfaceDomainU, PeriodGapIsAcceptedAndTwoCrossingsTakeTwoPasses) {
  reset_progress_log();
  // A cap bounded by one latitude circle: its ends are one period apart in v.
  gco::face* cap = lines_face({{{1.0, 2 * M_PI, 1.0, 0.0}}});
  int count = -1;
  ASSERT_EQ(process_surface_domain_u(cap, kSphereBox, 3, 1, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(cap->nedges[0], 1);
  free_face(&cap);

  // Two lunes at the north pole in one loop.
  gco::face* f = lines_face({{{0, 0.5, kHalf, 0.5},
                              {kHalf, 1.0, 0, 1.0},
                              {0, 1.0, 0, 2.0},
                              {0, 2.0, kHalf, 2.0},
                              {kHalf, 3.0, 0, 3.0},
                              {0, 3.0, 0, 0.5}}});
  ASSERT_EQ(process_surface_domain_u(f, kSphereBox, 3, 1, &count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(f->nedges[0], 8);
  const int expected[8] = {1, 0, 2, 3, 4, 0, 5, 6};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(f->edgeptr[k], expected[k]) << k;
  expect_joined(f, 2 * M_PI);
  free_face(&f);
}

TEST(ProcessSurfaceDomainV, PoleLinesInVRunRightAtVminAndLeftAtVmax) {
  // A surface closed in u whose v sides collapse (latitude in v): box u 0..2pi, v -pi/2..pi/2.
  const double box[4] = {0.0, -kHalf, 2 * M_PI, kHalf};
  struct v_case {
    double pole, u0, u1, seg_u1;
  };
  for (const v_case& c : {v_case{-kHalf, 1.0, 2.0, 2.0}, v_case{kHalf, 2.0, 1.0, 1.0},
                          v_case{-kHalf, 6.0, 0.5, 0.5 + 2 * M_PI}}) {
    gco::face* f = lines_face({{{c.u0, 0, c.u0, c.pole}, {c.u1, c.pole, c.u1, 0},
                                {c.u1, 0, c.u0, 0}}});
    int count = -1;
    ASSERT_EQ(process_surface_domain_v(f, box, 3, 1, &count), 0) << c.pole;
    EXPECT_EQ(count, 1);
    ASSERT_EQ(f->nedges[0], 4);
    const auto s = ends_of(f->edgecurve[1]);
    EXPECT_NEAR(s[0], c.u0, 1e-12);
    EXPECT_NEAR(s[2], c.seg_u1, 1e-12);
    EXPECT_DOUBLE_EQ(s[1], c.pole);
    EXPECT_DOUBLE_EQ(s[3], c.pole);
    free_face(&f);
  }
}

TEST(ProcessSurfaceDomainU, UnexplainedGapWarnsAndFails) {
  reset_progress_log();
  testlog::captured_log log;
  // A gap of 0.5 in v in the middle of the sphere: neither a pole crossing nor the period.
  gco::face* f = lines_face({{{0, 0, 0.5, 0}, {0.5, 0.5, 0, 0.5}, {0, 0.5, 0, 0}}});
  f->surfid = 41;
  int count = -1;
  EXPECT_EQ(process_surface_domain_u(f, kSphereBox, 3, 1, &count), -1);
  EXPECT_EQ(f->nedges[0], 3);
  EXPECT_NE(log.text().find("WARN : Unable to process surface domain for surface id 41"),
            std::string::npos)
      << log.text();
  free_face(&f);
}

TEST(ProcessVertexLoopDomains, SideNearestTheVertex) {
  reset_progress_log();
  struct vertex_case {
    const char* what;
    double org[3];
    int direction;
    bool old_low;           // side of the old uv curve (used when equally far)
    std::vector<double> expected;
  };
  const vertex_case cases[] = {
      {"north pole, u sides", {0, 0, 5}, 1, true, {kHalf, 0, kHalf, 2 * M_PI}},
      {"south pole, u sides", {0, 0, -5}, 1, false, {-kHalf, 2 * M_PI, -kHalf, 0}},
      {"on the equator: the old curve's low side stays", {5, 0, 0}, 1, true,
       {-kHalf, 2 * M_PI, -kHalf, 0}},
      {"on the equator: the old curve's high side stays", {0, 5, 0}, 1, false,
       {kHalf, 0, kHalf, 2 * M_PI}},
      {"north pole, v sides", {0, 0, 5}, 2, true, {kHalf, 2 * M_PI, -kHalf, 2 * M_PI}},
  };
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  for (const auto& c : cases) {
    surftest::surface_block sb;
    const int sph = surftest::add_sphere(sb, 5.0, o, x, z);
    gco::vertex* v = create_vertex(0);
    for (int i = 0; i < 3; ++i) v->org[i] = c.org[i];
    const int vid = sb.add(GCO_VERTEX, v);
    const double lo = c.direction == 1 ? -kHalf : 0.0, hi = c.direction == 1 ? kHalf : 2 * M_PI;
    const double at = c.old_low ? lo + 0.01 : hi - 0.01;
    gco::face* f = lines_face({{{c.direction == 1 ? at : 0.2, c.direction == 1 ? 0.2 : at, 0.3,
                                 0.3}}});
    f->surfid = sph;
    f->edgeptr[0] = -vid;
    ASSERT_EQ(process_vertex_loop_domains(&sb.b, f, kSphereBox, c.direction), 0) << c.what;
    EXPECT_EQ(ends_of(f->edgecurve[0]), c.expected) << c.what;
    free_face(&f);
  }
  // A loop whose vertex is no vertex, on a surface that cannot be evaluated.
  testlog::captured_log log;
  surftest::surface_block sb;
  gco::face* f = lines_face({{{0, 0, 1, 1}}});
  f->surfid = 3;
  f->edgeptr[0] = -1;
  EXPECT_EQ(process_vertex_loop_domains(&sb.b, f, kSphereBox, 1), -1);
  EXPECT_NE(log.text().find("Error in processing vertex loop domain surface id 3"),
            std::string::npos);
  free_face(&f);
}

TEST(FaceLoopArea, RectangleAndParabolaAgainstClosedForms) {
  // Counter-clockwise rectangle [1, 3] x [0, 2]: 2 * integral of u dv = 2 * area.
  gco::face* f = lines_face({{{1, 0, 3, 0}, {3, 0, 3, 2}, {3, 2, 1, 2}, {1, 2, 1, 0}},
                             {{0, 0, 1, 1}}});
  double a = 0.0;
  ASSERT_EQ(face_loop_u_dv_area(f, 0, &a), 0);
  EXPECT_NEAR(a, 8.0, 1e-12);
  ASSERT_EQ(face_loop_v_du_area(f, 0, &a), 0);
  EXPECT_NEAR(a, -8.0, 1e-12);
  // One segment from (0, 0) to (1, 1): 2 * integral of u dv = 1.
  ASSERT_EQ(face_loop_u_dv_area(f, 1, &a), 0);
  EXPECT_NEAR(a, 1.0, 1e-12);
  a = 42.0;
  EXPECT_EQ(face_loop_u_dv_area(f, 2, &a), -1);
  EXPECT_EQ(face_loop_v_du_area(f, -1, &a), -1);
  EXPECT_EQ(a, 42.0);
  // The parabola v = u^2 on 0..1 (u = t) as a quadratic: 2 * integral of v du = 2/3, by the
  // trapezium rule on 3 n + 2 = 11 samples 2 (1/3 + h^2 / 6) with h = 0.1.
  const double pts[12] = {0, 0, 0, 1, 0.5, 0, 0, 1, 1, 1, 0, 1};
  const double knots[4] = {0, 0, 1, 1}, org[3] = {0, 0, 0}, ext[2] = {0, 1};
  free_pcurve(&f->edgecurve[4]);
  f->edgecurve[4] = create_pcurve(702, 2, 3, pts, knots, org, 0, ext, 0, 0, 0, 0, 0);
  ASSERT_EQ(face_loop_v_du_area(f, 1, &a), 0);
  EXPECT_NEAR(a, 2.0 * (1.0 / 3.0 + 0.01 / 6.0), 1e-12);
  free_face(&f);
}

TEST(CloseSeamOnlyLoop, SeamUsedTwiceBecomesFourUses) {
  const double box[4] = {0.0, -kHalf, 2 * M_PI, kHalf};
  const double tp = 2 * M_PI;
  gco::face* f = lines_face({{{tp, -kHalf, tp, kHalf}, {0, kHalf, 0, -kHalf}}});
  f->edgeptr[1] = f->edgeptr[0] = 9;
  ASSERT_EQ(close_seam_only_loop(f, box), 0);
  ASSERT_EQ(f->nedges[0], 4);
  const int expected[4] = {0, 9, 0, 9};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(f->edgeptr[k], expected[k]) << k;
  EXPECT_EQ(ends_of(f->edgecurve[0]), (std::vector<double>{0, -kHalf, tp, -kHalf}));
  EXPECT_EQ(ends_of(f->edgecurve[2]), (std::vector<double>{tp, kHalf, 0, kHalf}));
  expect_joined(f, 0.0);
  free_face(&f);

  // Ends off the pole lines: nothing to add.
  gco::face* g = lines_face({{{tp, -1.0, tp, 1.0}, {0, 1.0, 0, -1.0}}});
  g->edgeptr[1] = g->edgeptr[0];
  ASSERT_EQ(close_seam_only_loop(g, box), 0);
  EXPECT_EQ(g->nedges[0], 2);
  // Two different edges: not a seam-only loop.
  g->edgeptr[1] = 77;
  EXPECT_EQ(close_seam_only_loop(g, box), -1);
  EXPECT_EQ(g->nedges[0], 2);
  free_face(&g);
}

}  // namespace
