// The GCO layer's geometry hooks reach the geometry routines once the layer installs them.
#include <gtest/gtest.h>

#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "geometry/geometry_services_install.h"

namespace {

// Runs the same projection twice on one plane, with the hooks cleared and with them installed, so
// the installation alone accounts for the change from failure to success.
TEST(GeometryServices, InstalledHooksMeasureAndProject) {
  reset_progress_log();
  gco_block block;
  ASSERT_EQ(grow_gco_block(&block, 1), 0);
  const double org[3] = {0, 0, 5}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  block.slots[0].id = 1;
  block.slots[0].header = create_entity_header(601, GCO_PLANE);
  // Coefficients (0, 0, 1, -5) and org both put the plane at z = 5, so (2, 3, 9) has its foot at
  // (2, 3, 5).
  block.slots[0].record = create_plane(2500, 0.0, 0.0, 1.0, -5.0, org, u, v);
  ASSERT_NE(block.slots[0].record, nullptr);
  block.count = 1;

  const double p[3] = {2, 3, 9};
  double foot[3] = {0, 0, 0}, uv[2] = {0, 0};
  // Cleared first, since hooks left by an earlier test in the same process would let the call
  // succeed.
  install_geometry_services(nullptr);
  EXPECT_NE(eval_surface_point_normal(p, &block, 0, 0.01, 0, foot, uv), 0);

  install_geometry_layer_services();
  ASSERT_EQ(eval_surface_point_normal(p, &block, 0, 0.01, 0, foot, uv), 0);
  EXPECT_NEAR(foot[0], 2.0, 1e-12);
  EXPECT_NEAR(foot[1], 3.0, 1e-12);
  EXPECT_NEAR(foot[2], 5.0, 1e-12);
  double ends[6];
  EXPECT_NE(get_curve_end_points(&block, 0, ends), 0);  // a plane has no ends
  install_geometry_services(nullptr);
  free_gco_block(&block);
}

}  // namespace
