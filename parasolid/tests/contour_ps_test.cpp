// Contour curves for the kernel: pcurve ends with a zero-length first or last leg moved
// along the curve. Fixture slots carry ids that are not their gco ids.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/options.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "parasolid/bridge/contour_ps.h"
#include "support/face_fixtures.h"

namespace {

struct units_guard {
  double saved = run_options.units_factor;
  explicit units_guard(double u) { run_options.units_factor = u; }
  ~units_guard() { run_options.units_factor = saved; }
};

// A degree-1 pcurve through the given x, y, z points (weights 2 to see they stay).
int add_polyline(gco_block* b, const std::vector<double>& xyz) {
  const int n = (int)xyz.size() / 3;
  std::vector<double> p;
  for (int i = 0; i < n; ++i) p.insert(p.end(), {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], 2.0});
  gco::pcurve* pc = create_pcurve(700, 1, n, p.data());
  return facefix::add_entity(b, GCO_PCURVE, 0, pc);
}

const double* pts(gco_block* b, int id) {
  return static_cast<gco::pcurve*>(gco_slot_at(b, id)->record)->points;
}

double dist(const double* a, const double* c) {
  return std::sqrt((a[0] - c[0]) * (a[0] - c[0]) + (a[1] - c[1]) * (a[1] - c[1]) +
                   (a[2] - c[2]) * (a[2] - c[2]));
}

TEST(FixPcurveCoincidentEnds, SecondPointMovedAlongTheCurve) {
  struct row {
    double units, third, moved;  // third point's distance, P1's distance from P0 (mm)
  } rows[] = {{1, 0.005, 0.0005}, {1, 0.5, 0.001}, {1, 20, 0.001}, {0.001, 20000, 1}};
  for (const row& r : rows) {
    units_guard u(r.units);
    facefix::fixture_block fb;
    // Leg P0 -> P2 along (3, 4, 0) / 5, P1 almost on P0.
    const double e = 1e-7 / r.units, dx = 0.6 * r.third, dy = 0.8 * r.third;
    const int id = add_polyline(&fb.b, {1, 1, 1, 1 + e, 1 - e, 1, 1 + dx, 1 + dy, 1, 9, 9, 9});
    ASSERT_EQ(fix_pcurve_coincident_ends(1, &id, &fb.b), 0) << r.third;
    const double* p = pts(&fb.b, id);
    EXPECT_NEAR(dist(p, p + 4), r.moved, 1e-9 * r.moved) << r.third;
    EXPECT_NEAR(dist(p + 4, p + 8) + dist(p, p + 4), dist(p, p + 8), 1e-9 * r.third) << r.third;
    EXPECT_EQ(p[7], 2.0);
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[12], 9.0);
  }
}

TEST(FixPcurveCoincidentEnds, LastButOnePointMovedTowardsThirdFromEnd) {
  units_guard u(1);
  facefix::fixture_block fb;
  const int id = add_polyline(&fb.b, {0, 0, 0, 0, 10, 0, 0, 10, 0.2, 0, 10, 0.2});
  ASSERT_EQ(fix_pcurve_coincident_ends(1, &id, &fb.b), 0);
  const double* p = pts(&fb.b, id);
  const double expect[3] = {0, 10, 0.2 - 0.001};
  EXPECT_LT(dist(p + 8, expect), 1e-12);
  EXPECT_EQ(p[4 + 2], 0.0);  // start leg has length: untouched
}

TEST(FixPcurveCoincidentEnds, ShortCurvesRefusedAndLaterCurvesUntouched) {
  units_guard u(1);
  facefix::fixture_block fb;
  gco::string* s = create_string({});
  const int other = facefix::add_entity(&fb.b, GCO_STRING, 0, s);
  const int two = add_polyline(&fb.b, {1, 2, 3, 1, 2, 3});
  const int tiny = add_polyline(&fb.b, {0, 0, 0, 0.000005, 0, 0, 0.00005, 0.00005, 0, 5, 5, 0});
  const int later = add_polyline(&fb.b, {0, 0, 0, 0, 0, 0, 1, 0, 0});
  const int good = add_polyline(&fb.b, {0, 0, 0, 1, 0, 0});
  gco_slot_at(&fb.b, two)->id = 900;  // ids are not gco ids
  const int l1[] = {other, good, two};
  EXPECT_EQ(fix_pcurve_coincident_ends(3, l1, &fb.b), -1);
  const int l2[] = {tiny, later};
  EXPECT_EQ(fix_pcurve_coincident_ends(2, l2, &fb.b), -1);
  EXPECT_EQ(pts(&fb.b, later)[4], 0.0);
  const int l3[] = {other, later, good};
  EXPECT_EQ(fix_pcurve_coincident_ends(3, l3, &fb.b), 0);
  EXPECT_NEAR(pts(&fb.b, later)[4], 0.001, 1e-15);
}

}  // namespace
