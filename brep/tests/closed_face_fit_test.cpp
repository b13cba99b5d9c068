// Faces on closed surfaces: the surface trimmed to the part of the period a face occupies
// (widened by 0.1 % of the period in u and 1 % in v, kept at an end the face comes within 5 %
// of, held inside the period when the widened range would nearly fill it), the surface
// sampled to be the same where it is kept; a face filling the period losing its seam edge
// unless the seam is its only edge (a ball's); and the alignment of uv loops to the period
// (whole loops moved by one period, a loop inside the box stopping the search, a backward
// wrapping loop brought to the forward one).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/prep/closed_face_fit.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/solid_fixtures.h"

namespace {

// A square tube of degree 1 closed in u (dir 1: columns round the square, u 0..4, v 0..1) or
// in v (dir 2: rows round it, v 0..4, u 0..1).
gco::psurface* square_tube(int dir) {
  const double ring[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  std::vector<double> net;
  const int nc = dir == 1 ? 5 : 2, nr = dir == 1 ? 2 : 5;
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) {
      const int k = dir == 1 ? c : r, h = dir == 1 ? r : c;
      net.insert(net.end(), {ring[k][0], ring[k][1], 1.5 * h, 1.0});
    }
  const std::vector<double> around = {0, 1, 2, 3, 4}, along = {0, 1};
  const std::vector<double>& uk = dir == 1 ? around : along;
  const std::vector<double>& vk = dir == 1 ? along : around;
  const double o[3] = {0, 0, 0};
  return create_psurface(802, 1, 1, nc, nr, net.data(), 0.0, uk.data(), vk.data(), o, 0, 0, 0, 0, 0,
                         0, 0);
}

// A face of one loop: the rectangle (u0, v0) - (u1, v1) as four uv lines of uses without edges.
int add_rect_face(gco_block* b, int surface, double u0, double v0, double u1, double v1) {
  gco::face* f = create_face(2100, 0, surface, 1, 4, 1);
  f->nedges[0] = 4;
  const double c[5][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
  for (int i = 0; i < 4; ++i) {
    f->edgeptr[i] = 0;
    create_uv_line(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1], &f->edgecurve[i]);
  }
  return facefix::add_entity(b, GCO_FACE, 'g', f);
}

bool has_uv_curve(const gco::face* f) {
  for (int i = 0; i < face_edge_use_count(f); ++i)
    if (f->edgecurve[i]) return true;
  return false;
}

class ClosedFaceFit : public ::testing::Test {
 protected:
  void SetUp() override { freshrun::reset_run(); }
  void TearDown() override { freshrun::reset_run(); }
};

// The range a psurface face's closed direction is trimmed to, by case (period 4).
TEST_F(ClosedFaceFit, TrimRangesOfClosedDirections) {
  struct trim_case {
    const char* name;
    int dir;
    double f0, f1, low, high;
  };
  const std::vector<trim_case> cases = {
      {"u: the middle half widened by 0.1 %", 1, 1.0, 3.0, 0.996, 3.004},
      {"v: the middle half widened by 1 %", 2, 1.0, 3.0, 0.96, 3.04},
      {"u: within 5 % of the low end keeps it", 1, 0.1, 3.0, 0.0, 3.004},
      {"v: within 5 % of the low end keeps it", 2, 0.1, 3.0, 0.0, 3.04},
      {"u: nearly the whole period stays inside it", 1, 0.1, 3.95, 0.096, 3.954},
  };
  for (const trim_case& c : cases) {
    SCOPED_TRACE(c.name);
    facefix::fixture_block fb;
    gco::psurface* s = square_tube(c.dir);
    gco::psurface* original = copy_psurface(&s);
    const int sid = facefix::add_entity(&fb.b, GCO_PSURFACE, 'g', s);
    const int face = c.dir == 1 ? add_rect_face(&fb.b, sid, c.f0, 0.2, c.f1, 0.8)
                                : add_rect_face(&fb.b, sid, 0.2, c.f0, 0.8, c.f1);
    // A psurface face is not for the other form: nothing changes.
    EXPECT_EQ(fit_closed_face_surface(&fb.b, face), 0);
    EXPECT_TRUE(has_uv_curve(static_cast<gco::face*>(fb.b.slots[face].record)));
    ASSERT_EQ(fit_closed_psurface_face(&fb.b, face), 0);
    EXPECT_FALSE(has_uv_curve(static_cast<gco::face*>(fb.b.slots[face].record)));
    auto* now = static_cast<gco::psurface*>(fb.b.slots[sid].record);
    double box[4];
    psurface_param_box(now, box);
    // The trimmed surface starts its range at its own value: it is the original over
    // [low, high] shifted there.
    const double start = box[c.dir - 1];
    EXPECT_NEAR(box[c.dir + 1] - start, c.high - c.low, 1e-12);
    for (int i = 0; i <= 10; ++i)
      for (int j = 0; j <= 4; ++j) {
        double uv[2] = {0.25 * j, 0.25 * j}, at[2] = {0.25 * j, 0.25 * j};
        uv[c.dir - 1] = c.low + (c.high - c.low) * i / 10;
        at[c.dir - 1] = start + (c.high - c.low) * i / 10;
        double p[3], q[3];
        ASSERT_EQ(eval_psurface_points(now, 1, at, p), 0);
        ASSERT_EQ(eval_psurface_points(original, 1, uv, q), 0);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1e-12);
      }
    free_psurface(&original);
  }
}

// A face on a plane: nothing changes, its uv curves stay.
TEST_F(ClosedFaceFit, OpenSurfaceUntouched) {
  facefix::fixture_block fb;
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const int pl = facefix::add_entity(&fb.b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, o, x, y));
  const int face = add_rect_face(&fb.b, pl, 0, 0, 1, 1);
  EXPECT_EQ(fit_closed_face_surface(&fb.b, face), 0);
  EXPECT_EQ(fit_closed_psurface_face(&fb.b, face), 0);
  EXPECT_TRUE(has_uv_curve(static_cast<gco::face*>(fb.b.slots[face].record)));
}

// A face over its whole turn whose loop uses a seam edge both ways. A cylinder's loop is
// split at the seam into the two circles and the seam edge leaves the face. A ball's seam
// (a meridian from pole to pole, the face's only edge) stays: the loop keeps both its uses
// and the null uses at the poles.
TEST_F(ClosedFaceFit, SeamEdgeTakenOutUnlessItIsTheFacesOnlyEdge) {
  {
    SCOPED_TRACE("cylinder");
    facefix::fixture_block fb;
    const facefix::fixture fx = facefix::add_cylinder_seam(&fb.b);
    const int face = fx.faces[0];
    const int seam = static_cast<gco::face*>(fb.b.slots[face].record)->edgeptr[0];
    ASSERT_EQ(fit_closed_face_surface(&fb.b, face), 0);
    const auto* f = static_cast<gco::face*>(fb.b.slots[face].record);
    ASSERT_EQ(f->ndom, 2);
    EXPECT_EQ(f->nedges[0], 1);
    EXPECT_EQ(f->nedges[1], 1);
    for (int i = 0; i < face_edge_use_count(f); ++i) EXPECT_NE(f->edgeptr[i], seam);
    EXPECT_FALSE(has_uv_curve(f));
    EXPECT_TRUE(fb.b.slots[seam].record == nullptr || fb.b.slots[seam].id < 0);
  }
  {
    SCOPED_TRACE("ball");
    facefix::fixture_block fb;
    const solidfix::solid_fixture fx = solidfix::add_sphere_solid(&fb.b, solidfix::surface_form::analytic);
    ASSERT_GE(fx.solid, 0);
    const int face = fx.faces[0];
    const auto* f = static_cast<gco::face*>(fb.b.slots[face].record);
    const int seam = f->edgeptr[0];
    ASSERT_GT(seam, 0);
    const std::vector<int> uses(f->edgeptr, f->edgeptr + face_edge_use_count(f));
    ASSERT_EQ(uses, (std::vector<int>{seam, 0, seam, 0}));
    int uc = 0, vc = 0;
    double box[4];
    ASSERT_EQ(check_surface_closed(&fb.b, f->surfid, &uc, &vc, box), 0);
    ASSERT_TRUE(uc || vc);
    ASSERT_EQ(fit_closed_face_surface(&fb.b, face), 0);
    f = static_cast<gco::face*>(fb.b.slots[face].record);
    ASSERT_EQ(f->ndom, 1);
    EXPECT_EQ(std::vector<int>(f->edgeptr, f->edgeptr + face_edge_use_count(f)), uses);
    EXPECT_EQ(f->direction[0], -f->direction[2]);
    EXPECT_FALSE(has_uv_curve(f));
    ASSERT_NE(fb.b.slots[seam].record, nullptr);
    EXPECT_GE(fb.b.slots[seam].id, 0);
  }
}

// Loop alignment by case on the box 0..4 by 0..4: each loop a polyline of uv lines (edge uses
// 1, 2, ...), and the shift every curve of each loop gets.
TEST_F(ClosedFaceFit, LoopsAlignedToThePeriod) {
  using loop = std::vector<double>;  // u, v pairs; each leg one use
  struct align_case {
    const char* name;
    int uclosed, vclosed;
    std::vector<loop> loops;
    std::vector<std::pair<double, double>> shift;
  };
  const std::vector<align_case> cases = {
      {"a loop one period above comes down", 1, 0, {{5, 1, 7, 1, 7, 2, 5, 1}}, {{-4, 0}}},
      {"a loop one period below comes up", 1, 0, {{-3, 1, -1, 1, -1, 2, -3, 1}}, {{4, 0}}},
      {"v: a loop above comes down", 0, 1, {{1, 5, 2, 5, 2, 7, 1, 5}}, {{0, -4}}},
      {"a loop inside the box stops both passes",
       1,
       1,
       {{1, 1, 2, 1, 2, 2, 1, 1}, {5, 5, 6, 5, 6, 6, 5, 5}},
       {{0, 0}, {0, 0}}},
      {"a curve one period off its neighbour is chained to it",
       1,
       0,
       {{1, 1, 2, 1}, {6, 1, 6, 2}, {2, 2, 1, 1}},
       {{0, 0}}},
      {"a backward wrapping loop below the forward one goes up a period",
       1,
       1,
       {{0, 3, 2, 3, 4, 3}, {4, 1, 2, 1, 0, 1}},
       {{0, 0}, {0, 4}}},
  };
  for (const align_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The chaining case is one loop of three uses given as three legs.
    const bool legs = c.shift.size() != c.loops.size();
    std::vector<loop> loops = c.loops;
    if (legs) loops = {{}};
    int nuses = 0;
    for (const loop& l : c.loops) nuses += legs ? 1 : static_cast<int>(l.size() / 2 - 1);
    gco::face* f = create_face(2100, 0, 0, legs ? 1 : static_cast<int>(c.loops.size()), nuses, 1);
    int at = 0;
    for (size_t d = 0; d < c.loops.size(); ++d) {
      const loop& l = c.loops[d];
      const int n = static_cast<int>(l.size() / 2 - 1);
      f->nedges[legs ? 0 : d] += n;
      for (int i = 0; i < n; ++i, ++at) {
        f->edgeptr[at] = at + 1;
        create_uv_line(l[2 * i], l[2 * i + 1], l[2 * i + 2], l[2 * i + 3], &f->edgecurve[at]);
      }
    }
    std::vector<double> before;
    for (int i = 0; i < nuses; ++i)
      before.insert(before.end(), {f->edgecurve[i]->origin[0], f->edgecurve[i]->origin[1]});
    const double box[4] = {0, 0, 4, 4};
    EXPECT_EQ(align_face_uv_loops_to_period(f, c.uclosed, c.vclosed, box), 0);
    at = 0;
    for (size_t d = 0; d < c.loops.size(); ++d) {
      const int n = static_cast<int>(c.loops[d].size() / 2 - 1);
      for (int i = 0; i < n; ++i, ++at) {
        // The chained curve (second leg) moves by the period back to its neighbour.
        const double du = legs ? (at == 1 ? -4.0 : 0.0) : c.shift[d].first;
        const double dv = legs ? 0.0 : c.shift[d].second;
        EXPECT_NEAR(f->edgecurve[at]->origin[0] - before[2 * at], du, 1e-12) << at;
        EXPECT_NEAR(f->edgecurve[at]->origin[1] - before[2 * at + 1], dv, 1e-12) << at;
      }
    }
    free_face(&f);
  }
}

}  // namespace
