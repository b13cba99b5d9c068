// Analytic surface points from a frame axis the caller built once against the plain
// evaluation: the same bits on every analytic type, for a square frame and a skewed one; a
// frame that does not build is refused by both.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "gco/entity_header.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/surface_fixtures.h"

using namespace surftest;

TEST(AnalyticFrameEval, SamePointsAsThePlainEvaluation) {
  surface_block sb;
  const double c[3] = {0.4, -1.1, 2.5}, z[3] = {0.0, 0.0, 1.0};
  const double square[3] = {0.6, 0.8, 0.0}, skew[3] = {0.6, 0.8, 0.05};
  std::vector<double> uv;
  for (double u : {-1.5707963267948966, -0.0, 0.3, 1.2, 6.283185307179586})
    for (double v : {0.0, 1.5707963267948966, 2.7, -4.0, 6.283185307179586})
      uv.insert(uv.end(), {u, v});
  const int n = (int)uv.size() / 2;
  for (const double* x : {square, skew}) {
    const int ids[4] = {add_cylinder(sb, 2.0, c, x, z), add_cone(sb, 1.5, 0.3, c, x, z),
                        add_sphere(sb, 3.0, c, x, z), add_torus(sb, 5.0, 1.0, c, x, z)};
    for (int id : ids) {
      const int type = sb.b.slots[id].header->type;
      const void* rec = sb.record(id);
      double Y[3];
      ASSERT_EQ(analytic_frame_axis(type, rec, Y), 0) << type;
      std::vector<double> plain(3 * (size_t)n), framed(3 * (size_t)n);
      ASSERT_EQ(eval_surface_points(&sb.b, id, n, uv.data(), plain.data()), 0);
      ASSERT_EQ(eval_analytic_points_in_frame(type, rec, Y, n, uv.data(), framed.data()), 0);
      for (size_t k = 0; k < plain.size(); ++k)
        EXPECT_EQ(std::bit_cast<uint64_t>(plain[k]), std::bit_cast<uint64_t>(framed[k]))
            << "type " << type << " value " << k;
    }
  }
  // A reference axis along the axis: no frame, and no plain evaluation either.
  const int bad = add_sphere(sb, 3.0, c, z, z);
  double Y[3], P[3];
  EXPECT_NE(analytic_frame_axis(GCO_SPHERE, sb.record(bad), Y), 0);
  EXPECT_NE(eval_surface_points(&sb.b, bad, 1, uv.data(), P), 0);
  // Not an analytic type.
  EXPECT_NE(analytic_frame_axis(GCO_PLANE, sb.record(bad), Y), 0);
}
