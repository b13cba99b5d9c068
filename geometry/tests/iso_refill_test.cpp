// Iso-curves refilled in one record: each refill equals a freshly made curve field for field,
// whatever the record held before (other direction, other sizes, a cache, changed flags).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gco/records/pcurve.h"
#include "geometry/curves/pcurve_sample_cache.h"
#include "geometry/surfaces/iso_curves.h"
#include "support/occt_oracle.h"

namespace {

bool same_doubles(const double* a, const double* b, int n) {
  return std::memcmp(a, b, sizeof(double) * (size_t)n) == 0;
}

void expect_same_curve(const gco::pcurve* got, const gco::pcurve* want) {
  ASSERT_NE(got, nullptr);
  ASSERT_NE(want, nullptr);
  EXPECT_EQ(got->kind, want->kind);
  ASSERT_EQ(got->degree, want->degree);
  ASSERT_EQ(got->npoints, want->npoints);
  EXPECT_TRUE(same_doubles(got->points, want->points, 4 * want->npoints));
  EXPECT_TRUE(same_doubles(got->knots, want->knots, pcurve_knot_count(want->degree, want->npoints)));
  EXPECT_TRUE(same_doubles(got->origin, want->origin, 3));
  EXPECT_TRUE(same_doubles(got->extents, want->extents, 2));
  EXPECT_EQ(got->trim_flag, want->trim_flag);
  EXPECT_EQ(got->uniform, want->uniform);
  EXPECT_EQ(got->rational, want->rational);
  EXPECT_EQ(got->closed, want->closed);
  EXPECT_EQ(got->iges_type, want->iges_type);
  EXPECT_EQ(got->planar, want->planar);
  EXPECT_EQ(got->cache, nullptr);
}

// Stored-knot and uniform-knot surfaces with different degrees and counts per direction:
// the refills alternate directions (so the record changes size), hit the end knots (exact
// copies of the first and last lines) and normalised values, and start from a record whose
// cache was built and whose flags were changed the way evaluation and trimming change them.
TEST(IsoRefill, EveryRefillEqualsAFreshCurve) {
  std::mt19937 rng(4902);
  gco::psurface* nurbs = oracle::random_nurbs_psurface(rng, 3, 2, 7, 5, true, true);
  const std::vector<double> net = oracle::random_points(rng, 6 * 4, 2.0, false);
  const double origin[3] = {1.0, -2.0, 0.5};
  gco::psurface* uniform = oracle::make_psurface('s', 2, 3, 6, 4, net, {}, {}, origin, 0);
  for (gco::psurface* s : {nurbs, uniform}) {
    struct call {
      int dir;
      double value;
      int normalised;
    };
    const call calls[] = {{1, 0.3, 1}, {1, 0.7, 1}, {2, 0.25, 1}, {1, 1.0, 1},
                          {2, 0.0, 1}, {2, 1.0, 1}, {1, 0.5, 1}, {1, 0.5, 1}};
    gco::pcurve* pc = nullptr;
    for (const call& c : calls) {
      if (pc) {
        ASSERT_EQ(build_pcurve_sample_cache(pc), 0);
        pc->rational = 0;
        pc->trim_flag = 1;
        pc->extents[0] = -7.0;
      }
      ASSERT_EQ(psurface_iso_pcurve_refill(s, c.dir, c.value, c.normalised, &pc), 0);
      gco::pcurve* fresh = nullptr;
      ASSERT_EQ(psurface_iso_pcurve_by_kind(s, c.dir, c.value, c.normalised, &fresh), 0);
      SCOPED_TRACE(testing::Message() << "kind " << s->kind << " dir " << c.dir << " value "
                                      << c.value);
      expect_same_curve(pc, fresh);
      free_pcurve(&fresh);
    }
    // A surface that gives no curve frees the record and hands back nothing.
    const char kind = s->kind;
    s->kind = 'q';
    EXPECT_EQ(psurface_iso_pcurve_refill(s, 1, 0.5, 1, &pc), -1);
    EXPECT_EQ(pc, nullptr);
    s->kind = kind;
  }
  oracle::free_test_psurface(&nurbs);
  oracle::free_test_psurface(&uniform);
}

}  // namespace
