// Reversing a straight uv line in place against the general pcurve reversal: every field the
// same bit for bit, signed zeros and non-numbers included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry/curves/curve_edit.h"
#include "geometry/surfaces/uv_lines.h"

namespace {

// Comparing the raw bits is stricter than ==, which calls 0.0 and -0.0 equal and a non-number
// unequal even to itself.
uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(UvLines, ReversedInPlaceAsTheGeneralReversal) {
  const double nan = std::nan(""), inf = INFINITY;
  // Each row is start u, start v, end u, end v. The second row differs only in zero signs; the
  // third adds a non-number, infinities and a subnormal.
  const double ends[][4] = {{0.5, -1.0, 2.5, 3.0},
                            {-0.0, 0.0, 0.0, -0.0},
                            {nan, inf, -inf, 1e-310},
                            {6.283185307179586, -1.5707963267948966, 0.0, 1.5707963267948966}};
  for (const auto& e : ends) {
    gco::pcurve* fast = nullptr;
    gco::pcurve* ref = nullptr;
    // Both reversals change their record, so each gets its own line built from the same four
    // values.
    create_uv_line(e[0], e[1], e[2], e[3], &fast);
    create_uv_line(e[0], e[1], e[2], e[3], &ref);
    ASSERT_NE(fast, nullptr);
    ASSERT_NE(ref, nullptr);
    reverse_uv_line(fast);
    reverse_pcurve_with_cache(&ref);
    // The ends did swap.
    EXPECT_EQ(bits(fast->points[0]), bits(e[2]));
    // A point takes four doubles, so index 5 is the second point's v, which must now be the start
    // v.
    EXPECT_EQ(bits(fast->points[5]), bits(e[1]));
    EXPECT_EQ(fast->kind, ref->kind);
    EXPECT_EQ(fast->degree, ref->degree);
    EXPECT_EQ(fast->npoints, ref->npoints);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(bits(fast->points[k]), bits(ref->points[k])) << k;
    for (int k = 0; k < 2; ++k) EXPECT_EQ(bits(fast->knots[k]), bits(ref->knots[k])) << k;
    for (int k = 0; k < 2; ++k) EXPECT_EQ(bits(fast->extents[k]), bits(ref->extents[k])) << k;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bits(fast->origin[k]), bits(ref->origin[k])) << k;
    EXPECT_EQ(fast->trim_flag, ref->trim_flag);
    EXPECT_EQ(fast->cache, ref->cache);
    free_pcurve(&fast);
    free_pcurve(&ref);
  }
}

}  // namespace
