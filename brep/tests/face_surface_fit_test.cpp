// Face surface fitting before the grid: the trim table (a narrow face, a wide one, a face
// at the range's start, a face one period below a closed range), the period extension of
// a closed psurface after and before its range, a B-spline psurface without knots, and a
// ruled surface's uv curves carried onto its trimmed range. The surface is sampled before
// and after: a trim or an extension must not move it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/facet/face_surface_fit.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/surface_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class FaceSurfaceFit : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

// A wavy open psurface over u 0..1 (cubic, 8 columns), v 0..1 (linear).
gco::psurface* open_patch() {
  std::vector<double> p;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 8; ++c) {
      p.insert(p.end(), {c / 7.0 * 4.0, r * 2.0, std::sin(c * 0.9) + 0.3 * r, 1.0});
    }
  const std::vector<double> uk = {0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1};
  const std::vector<double> vk = {0, 1};
  const double o[3] = {0, 0, 0};
  return create_psurface(802, 3, 1, 8, 2, p.data(), 0.0, uk.data(), vk.data(), o, 0, 0, 0, 0, 0,
                         0, 0);
}

// A degree-1 ring closed in u (period 1: 9 columns, the last repeating the first), v 0..1.
gco::psurface* closed_ring() {
  std::vector<double> p;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 9; ++c) {
      const double a = 2.0 * kPi * (c % 8) / 8.0;
      p.insert(p.end(), {3.0 * std::cos(a), 3.0 * std::sin(a), 2.0 * r, 1.0});
    }
  std::vector<double> uk;
  for (int i = 0; i < 9; ++i) uk.push_back(i / 8.0);
  const std::vector<double> vk = {0, 1};
  const double o[3] = {0, 0, 0};
  return create_psurface(802, 1, 1, 9, 2, p.data(), 0.0, uk.data(), vk.data(), o, 0, 0, 0, 1, 0,
                         0, 0);
}

gco::pcurve* uv_line(double u0, double v0, double u1, double v1) {
  const double pts[8] = {u0, v0, 0, 1, u1, v1, 0, 1};
  const double k[2] = {0, 1};
  const double o[3] = {0, 0, 0};
  const double ext[2] = {0, 1};
  return create_pcurve(702, 1, 2, pts, k, o, 0, ext, 0, 0, 0, 0, 1);
}

// A face on surface sid with one loop of four uses without edges along the uv box.
int add_face(surftest::surface_block& sb, int sid, double u0, double v0, double u1, double v1) {
  gco::face* f = create_face(2100, 0, sid, 1, 4, 1);
  f->nedges[0] = 4;
  f->edgecurve[0] = uv_line(u0, v0, u1, v0);
  f->edgecurve[1] = uv_line(u1, v0, u1, v1);
  f->edgecurve[2] = uv_line(u1, v1, u0, v1);
  f->edgecurve[3] = uv_line(u0, v1, u0, v0);
  return sb.add(GCO_FACE, f);
}

void point_at(gco_block* b, int sid, double u, double v, double* p) {
  const double uv[2] = {u, v};
  ASSERT_EQ(eval_surface_points(b, sid, 1, uv, p), 0);
}

// Points of the surface at the given u values (v 0.3 and 0.7), for comparing shapes.
std::vector<double> samples(gco_block* b, int sid, const std::vector<double>& us) {
  std::vector<double> out;
  for (double u : us)
    for (double v : {0.3, 0.7}) {
      double p[3];
      point_at(b, sid, u, v, p);
      out.insert(out.end(), p, p + 3);
    }
  return out;
}

TEST_F(FaceSurfaceFit, TrimTable) {
  struct row {
    bool closed;
    double f0, f1;        // face box in u (v spans the whole range)
    int flag;
    double lo, hi;        // surface u range afterwards
  };
  const row rows[] = {
      {false, 0.4, 0.5, 1, 0.39, 0.51},   // narrow face: trimmed with a margin of 0.01
      {false, 0.02, 0.97, 0, 0.0, 1.0},   // 95 % of the range: no trim
      {false, 0.0, 0.5, 1, 0.0, 0.51},    // at the start: only the end moves
      {false, 0.5, 0.98, 1, 0.49, 1.0},   // near the end: only the start moves
      {true, 0.3, 0.6, 1, 0.29, 0.61},    // closed, inside the range
      {true, -0.9, -0.8, 1, 0.09, 0.21},  // one period below: shifted up before deciding
      {true, 0.8, 1.2, 0, 0.0, 1.0},      // across the seam: skipped
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.f0 << " .. " << r.f1);
    surftest::surface_block sb;
    const int sid = surftest::add_psurface(sb, r.closed ? closed_ring() : open_patch());
    const int fid = add_face(sb, sid, r.f0, 0.0, r.f1, 1.0);
    const std::vector<double> us = {0.4, 0.45, 0.5};
    const auto before = samples(&sb.b, sid, us);
    surface_trimmed_flag = 7;
    ASSERT_EQ(trim_face_surface(&sb.b, fid), 0);
    EXPECT_EQ(surface_trimmed_flag, r.flag);
    double box[4];
    get_surface_param_box(&sb.b, sid, box);
    EXPECT_NEAR(box[0], r.lo, 1e-12);
    EXPECT_NEAR(box[2], r.hi, 1e-12);
    EXPECT_NEAR(box[1], 0.0, 1e-12);
    EXPECT_NEAR(box[3], 1.0, 1e-12);
    // The trimmed surface is the same surface at the same parameters.
    for (size_t k = 0; k < us.size(); ++k) {
      if (!(us[k] > box[0] && us[k] < box[2])) continue;
      const auto after = samples(&sb.b, sid, {us[k]});
      for (int c = 0; c < 6; ++c) EXPECT_NEAR(after[c], before[6 * k + c], 1e-9);
    }
  }
}

TEST_F(FaceSurfaceFit, ClosedPsurfaceExtendedByOnePeriod) {
  for (int side : {1, -1}) {
    SCOPED_TRACE(side);
    surftest::surface_block sb;
    const int sid = surftest::add_psurface(sb, closed_ring());
    const int fid = side == 1 ? add_face(sb, sid, 0.8, 0.0, 1.2, 1.0)
                              : add_face(sb, sid, -0.2, 0.0, 0.2, 1.0);
    const auto base = samples(&sb.b, sid, {0.1, 0.35, 0.8});
    ASSERT_EQ(extend_closed_psurface(&sb.b, fid), 0);
    double box[4];
    get_surface_param_box(&sb.b, sid, box);
    EXPECT_NEAR(box[0], side == 1 ? 0.0 : -1.0, 1e-12);
    EXPECT_NEAR(box[2], side == 1 ? 2.0 : 1.0, 1e-12);
    // Both periods carry the original surface.
    const double shift = side == 1 ? 1.0 : -1.0;
    const auto moved = samples(&sb.b, sid, {0.1 + shift, 0.35 + shift, 0.8 + shift});
    const auto same = samples(&sb.b, sid, {0.1, 0.35, 0.8});
    for (size_t i = 0; i < base.size(); ++i) {
      EXPECT_NEAR(moved[i], base[i], 1e-9);
      EXPECT_NEAR(same[i], base[i], 1e-9);
    }
  }
}

TEST_F(FaceSurfaceFit, ExtensionRefusalsAndUniformKnots) {
  // An open direction is not extended; the record stays.
  gco::psurface* s = open_patch();
  EXPECT_EQ(extend_psurface_period(s, 1, 1), -1);
  EXPECT_EQ(s->ncols, 8);
  free_psurface(&s);
  // A B-spline ring without knot arrays gets uniform knots first (range 0..8, period 8).
  std::vector<double> p;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 9; ++c) {
      const double a = 2.0 * kPi * (c % 8) / 8.0;
      p.insert(p.end(), {3.0 * std::cos(a), 3.0 * std::sin(a), 2.0 * r, 1.0});
    }
  s = create_psurface(800, 1, 1, 9, 2, p.data(), 0.0);
  ASSERT_EQ(extend_psurface_period(s, 1, 1), 0);
  EXPECT_EQ(s->kind, 'n');
  EXPECT_EQ(s->ncols, 17);
  double box[4];
  psurface_param_box(s, box);
  EXPECT_NEAR(box[2], 16.0, 1e-12);
  double q[9], r2[9];
  const double uv1[2] = {2.5, 0.5}, uv2[2] = {10.5, 0.5};
  ASSERT_EQ(eval_psurface_points_derivs(s, 1, uv1, q), 0);
  ASSERT_EQ(eval_psurface_points_derivs(s, 1, uv2, r2), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i], r2[i], 1e-9);
  free_psurface(&s);
}

TEST_F(FaceSurfaceFit, RuledSurfaceUvCurvesFollowTheTrim) {
  surftest::surface_block sb;
  const double a0[3] = {0, 0, 0}, a1[3] = {10, 0, 0}, b0[3] = {0, 5, 1}, b1[3] = {10, 5, 3};
  const int sid = surftest::add_rsurface(sb, 0, surftest::gen(GCO_STRING, surftest::line(a0, a1)),
                                         surftest::gen(GCO_STRING, surftest::line(b0, b1)));
  const int fid = add_face(sb, sid, 0.4, 0.0, 0.6, 1.0);
  double p_before[3];
  point_at(&sb.b, sid, 0.5, 0.5, p_before);
  ASSERT_EQ(trim_face_surface(&sb.b, fid), 0);
  EXPECT_EQ(surface_trimmed_flag, 1);
  // The face's uv box now spans the trimmed 0..1 from 0.39..0.61: the same points in space.
  auto* f = static_cast<gco::face*>(sb.record(fid));
  double fb[4];
  ASSERT_EQ(get_face_uv_box(f, fb), 0);
  EXPECT_NEAR(fb[0], (0.4 - 0.39) / 0.22, 1e-9);
  EXPECT_NEAR(fb[2], (0.6 - 0.39) / 0.22, 1e-9);
  double p_after[3];
  point_at(&sb.b, sid, 0.5, 0.5, p_after);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p_after[i], p_before[i], 1e-9);
}

}  // namespace
