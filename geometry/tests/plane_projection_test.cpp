// Curve freeing by type, profile centres and flattening of curves onto planes.
#include <gtest/gtest.h>

#include <cmath>

#include "gco/records/cont_def.h"
#include "gco/records/plane.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/pcurve_sample_cache.h"
#include "geometry/curves/plane_projection.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {
// Builds a profile with a single loop over the given curve ids. frame is nine doubles: origin, x
// axis, y axis. The dom and sol are released before returning, so the caller has only the def to
// free.
gco::cont_def* one_loop(const std::vector<int32_t>& ids, const double* frame) {
  std::vector<double> values(ids.size(), 0.0);
  std::vector<const char*> exps(ids.size(), "0.0");
  gco::cont_dom* dom = create_cont_dom(2600, (int)ids.size(), ids.data(), values.data(), exps.data());
  const gco::cont_dom* doms[1] = {dom};
  gco::cont_sol* sol = create_cont_sol(2600, 1, doms, 1);
  const gco::cont_sol* sols[1] = {sol};
  gco::cont_def* def = create_cont_def(2600, 1, sols, frame);
  free_cont_dom(&dom);
  free_cont_dom_list(&sol);
  return def;
}
}  // namespace

TEST(ProfileCentre, CircleGivesItsCentreAndRadiusAndBadCurvesAreReported) {
  surftest::surface_block sb;
  const double c[3] = {2, 3, 5}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const int circle = sb.add(GCO_CONIC, surftest::arc(c, 1.5, x, y, 0, 2 * 3.141592653589793));
  // The sketch plane z = 1: the centre is projected onto it.
  const double frame[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  gco::cont_def* prof = one_loop({circle}, frame);
  double centre[3], radius;
  // The centre (2, 3, 5) drops along z to (2, 3, 1). The radius is measured in space from there to
  // the circle, so it is sqrt(2.25 + 16), about 4.27, and not the circle's own 1.5.
  ASSERT_EQ(profile_centre_on_plane(&sb.b, prof, frame, centre, &radius), 0);
  EXPECT_NEAR(centre[0], 2, 1e-12);
  EXPECT_NEAR(centre[1], 3, 1e-12);
  EXPECT_NEAR(centre[2], 1, 1e-12);
  EXPECT_NEAR(radius, std::sqrt(1.5 * 1.5 + 16.0), 1e-12);  // from the circle 4 above the plane
  free_cont_def(&prof);

  testlog::captured_log log;
  const int plane = sb.add(GCO_PLANE, create_plane(-1));
  // A plane is no curve, so its id makes the call return -1, yet the outputs are still written: a
  // failure here does not mean an untouched centre.
  prof = one_loop({circle, plane}, frame);
  EXPECT_EQ(profile_centre_on_plane(&sb.b, prof, frame, centre, &radius), -1);
  EXPECT_NE(log.text().find("Error in curve point calc for type 22"), std::string::npos);
  EXPECT_NEAR(centre[0], 2, 1e-12);  // still computed from the circle
  // Both axes run along x, so their cross product is zero and there is no normal to project along.
  // The marker 42 shows that this failure leaves the centre alone.
  const double parallel[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
  centre[0] = 42;
  EXPECT_EQ(profile_centre_on_plane(&sb.b, prof, parallel, centre, &radius), -1);
  EXPECT_EQ(centre[0], 42);
  free_cont_def(&prof);
}

TEST(PlaneFlattening, StringsAndPcurvesLandOnThePlaneKeepingWeights) {
  const double org[3] = {0, 0, 2}, u[3] = {1, 0, 0}, v[3] = {0, 0.6, 0.8};
  // The coefficients follow from the frame: u x v = (0, -0.8, 0.6) is the unit normal and d =
  // -(0.6 * 2) = -1.2.
  gco::plane* pl = create_plane(2500, 0, -0.8, 0.6, -1.2, org, u, v);
  ASSERT_NE(pl, nullptr);
  const double n[3] = {0, -0.8, 0.6};
  auto off = [&](const double* p) {
    return (p[0] - org[0]) * n[0] + (p[1] - org[1]) * n[1] + (p[2] - org[2]) * n[2];
  };
  gco::string* s = surftest::polyline({0, 0, 0, 1, 2, 3, -4, 1, 7});
  ASSERT_EQ(project_string_to_plane(s, pl), 0);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(off(s->sections[0].points + 3 * j), 0, 1e-12);
  // (1, 2, 3) is at signed distance -1.6 + 0.6 = -1 and lands on (1, 1.2, 3.6); the normal has no
  // x part, so x stays 1.
  EXPECT_NEAR(s->sections[0].points[3], 1, 1e-12);  // moved along the normal only
  free_string(&s);

  const double origin[3] = {1, 1, 1};
  gco::pcurve* pc = surftest::nurbs(2, {0, 0, 0, 1, 1, 2, 0, 0.5, 2, 0, 3, 1}, {0, 0, 1, 1}, 1, origin);
  ASSERT_EQ(build_pcurve_sample_cache(pc), 0);
  ASSERT_EQ(project_pcurve_to_plane(pc, pl), 0);
  // Samples cached before the move describe the old shape, so the cache has to go.
  EXPECT_EQ(pc->cache, nullptr);
  EXPECT_EQ(pc->points[7], 0.5);
  for (double t : {0.0, 0.3, 0.7, 1.0}) {
    double p[3];
    ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 0, p), 0);
    EXPECT_NEAR(off(p), 0, 1e-12) << t;  // a rational curve stays on the plane
  }
  // Already in the plane: unchanged points, the cache dropped all the same.
  const double before = pc->points[4];
  ASSERT_EQ(build_pcurve_sample_cache(pc), 0);
  ASSERT_EQ(project_pcurve_to_plane(pc, pl), 0);
  EXPECT_NEAR(pc->points[4], before, 1e-12);
  EXPECT_EQ(pc->cache, nullptr);

  // Equal axes span no plane. The coefficients a to d are still good, so the refusal must come
  // from the axes.
  gco::plane bad = *pl;
  for (int k = 0; k < 3; ++k) bad.vvec[k] = bad.uvec[k];
  const double keep = pc->points[0];
  EXPECT_EQ(project_pcurve_to_plane(pc, &bad), -1);
  EXPECT_EQ(pc->points[0], keep);
  free_pcurve(&pc);
  free_plane(&pl);
}

TEST(FreeCurveByType, FreesKnownTypesAndLeavesOthers) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  void* s = surftest::line(a, b);
  free_curve_by_type(&s, GCO_STRING);
  EXPECT_EQ(s, nullptr);
  void* none = nullptr;
  free_curve_by_type(&none, GCO_CONIC);
  EXPECT_EQ(none, nullptr);
  // The pointer must survive the call, since it is freed through pl afterwards.
  gco::plane* pl = create_plane(-1);
  void* other = pl;
  free_curve_by_type(&other, GCO_PLANE);
  EXPECT_EQ(other, pl);
  free_plane(&pl);
}
