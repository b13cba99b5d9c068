// Projection onto the curve of a generator record.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/surfaces/curve_record_projection.h"
#include "support/surface_fixtures.h"

namespace {

using namespace surftest;

// The point (3, 4, 2) stands off the plane of the curves, so each expected distance combines an
// in-plane part with the height 2.
TEST(CurveRecordProjection, ByGeneratorCurveType) {
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const double p[3] = {3.0, 4.0, 2.0};
  double foot[3], t, d;
  {
    // The foot angle atan2(4, 3) = 0.927 lies within the arc's 0 to 3, so neither end limits the
    // result, and t comes back as the angle itself.
    gco::generator* g = gen(GCO_CONIC, arc(o, 2.0, x, y, 0.0, 3.0));
    ASSERT_EQ(project_point_to_generator(g, p, foot, &t, &d), 0);
    EXPECT_NEAR(t, std::atan2(4.0, 3.0), 1e-9);
    EXPECT_NEAR(d, std::hypot(3.0, 2.0), 1e-9);  // 5 - 2 in the plane, 2 above it
    free_generator(&g);
  }
  {
    // On a string t is a fraction of the length: x = 3 along a line of 10 gives 0.3.
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    gco::generator* g = gen(GCO_STRING, line(a, b));
    ASSERT_EQ(project_point_to_generator(g, p, foot, &t, &d), 0);
    EXPECT_NEAR(t, 0.3, 1e-12);
    EXPECT_NEAR(d, std::hypot(4.0, 2.0), 1e-12);
    free_generator(&g);
  }
  {
    gco::generator* g = gen(GCO_PCURVE, nurbs(1, {0, 0, 0, 1, 10, 0, 0, 1}, {0, 1}, 0));
    ASSERT_EQ(project_point_to_generator(g, p, foot, &t, &d), 0);
    EXPECT_NEAR(t, 0.3, 1e-6);
    EXPECT_NEAR(foot[0], 3.0, 1e-6);
    free_generator(&g);
  }
  // A generator created without a curve is refused just like a null one.
  gco::generator* point = create_generator(-1);
  EXPECT_EQ(project_point_to_generator(point, p, foot, &t, &d), -1);
  free_generator(&point);
  EXPECT_EQ(project_point_to_generator(nullptr, p, foot, &t, &d), -1);
}

}  // namespace
