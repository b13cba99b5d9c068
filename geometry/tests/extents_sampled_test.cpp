// Block extents that follow pcurves by samples: checked against Open CASCADE's tight box of
// the same curve, and against the control points where the curve cannot be evaluated.
#include <gtest/gtest.h>

#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "geometry/blocks/extents.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {

// A cubic whose middle control points lie far off the curve in y and z, moved by an origin.
const std::vector<double> kBulge = {0, 0, 0, 1,   1, 6, -4, 2,   2, -6, 4, 0.5,   3, 0, 1, 1};
const std::vector<double> kCubicKnots = {0, 0, 0, 1, 1, 1};
const double kOrigin[3] = {5, -2, 1};

// Open CASCADE's optimal box of the record's curve over [a, b].
void occt_box(const gco::pcurve& pc, double a, double b, double out[6]) {
  Handle(Geom_BSplineCurve) g = oracle::to_occt_curve(pc);
  Bnd_Box bb;
  BndLib_Add3dCurve::AddOptimal(GeomAdaptor_Curve(g, a, b), 0.0, bb);
  bb.Get(out[0], out[1], out[2], out[3], out[4], out[5]);
}

void net_box(const gco::pcurve& pc, double out[6]) {
  extents_set_empty(out);
  for (int i = 0; i < pc.npoints; ++i)
    extents_add_point(pc.points[4 * i] + pc.origin[0], pc.points[4 * i + 1] + pc.origin[1],
                      pc.points[4 * i + 2] + pc.origin[2], out);
  extents_add_point_v(pc.origin, out);
}

// Samples lie on the curve: inside the true box, and with 251 of them within a small part
// of the curve's size of each face; the control polygon's box is far wider.
TEST(SampledExtents, PcurveBoxFollowsTheCurveNotItsNet) {
  struct bulge_case {
    const char* what;
    int rational;
    int trimmed;
  } cases[] = {{"polynomial", 0, 0}, {"rational", 1, 0}, {"trimmed", 1, 1}};
  for (const bulge_case& c : cases) {
    SCOPED_TRACE(c.what);
    surftest::surface_block m;
    gco::pcurve* pc = oracle::make_nurbs_pcurve(3, kBulge, kCubicKnots, kOrigin, c.rational);
    ASSERT_NE(pc, nullptr);
    double a = 0, b = 1;
    if (c.trimmed) {
      pc->trim_flag = 1;
      pc->extents[0] = a = 0.15;
      pc->extents[1] = b = 0.6;
    }
    const int id = m.put(GCO_PCURVE, pc);
    double got[6], want[6], net[6];
    extents_set_empty(got);
    extent_pcurve_sampled(&m.b.slots[id], got);
    occt_box(*pc, a, b, want);
    net_box(*pc, net);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(got[i], want[i] - 1e-9) << i;
      EXPECT_LE(got[3 + i], want[3 + i] + 1e-9) << i;
      EXPECT_NEAR(got[i], want[i], 1e-3) << i;
      EXPECT_NEAR(got[3 + i], want[3 + i], 1e-3) << i;
    }
    // The fault the samples mend: the net reaches well past the curve in y and z.
    EXPECT_LT(net[1], want[1] - 1.0);
    EXPECT_GT(net[4], want[4] + 1.0);
    EXPECT_GT(net[5], want[5] + 1.0);
  }
}

// A record the evaluator refuses is measured by its control points plus origin.
TEST(SampledExtents, UnevaluablePcurveFallsBackToItsNet) {
  struct broken_case {
    const char* what;
    void (*spoil)(gco::pcurve*);
  } cases[] = {
      {"unknown kind", [](gco::pcurve* pc) { pc->kind = 'q'; }},
      {"weights summing to zero",
       [](gco::pcurve* pc) {
         for (int i = 0; i < pc->npoints; ++i) pc->points[4 * i + 3] = 0.0;
       }},
      {"knots that decrease",
       [](gco::pcurve* pc) {
         pc->knots[0] = 1, pc->knots[1] = 0.5, pc->knots[2] = 0;
         pc->knots[3] = -1, pc->knots[4] = -1, pc->knots[5] = -1;
       }},
  };
  for (const broken_case& c : cases) {
    SCOPED_TRACE(c.what);
    surftest::surface_block m;
    gco::pcurve* pc = oracle::make_nurbs_pcurve(3, kBulge, kCubicKnots, kOrigin, 1);
    ASSERT_NE(pc, nullptr);
    c.spoil(pc);
    const int id = m.put(GCO_PCURVE, pc);
    double got[6], want[6];
    extents_set_empty(got);
    extent_pcurve_sampled(&m.b.slots[id], got);
    net_box(*pc, want);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << i;
  }
}

// The block routine samples the block's own pcurves only; everything else (points, and a
// pcurve reached through a ditto) is measured as compute_block_extents measures it.
TEST(SampledExtents, BlockRoutineSamplesStandalonePcurvesOnly) {
  surftest::surface_block m;
  gco::pcurve* pc = oracle::make_nurbs_pcurve(3, kBulge, kCubicKnots, kOrigin, 0);
  const int curve = m.put(GCO_PCURVE, pc);
  m.put(GCO_POINT, create_point(100, 4.0, -1.0, 1.5));
  double want[6];
  occt_box(*pc, 0, 1, want);
  double got[6] = {0}, plain[6] = {0};
  ASSERT_EQ(compute_block_extents_sampled(m.b.slots, m.b.count, 'm', 0, got), 0);
  ASSERT_EQ(compute_block_extents(m.b.slots, m.b.count, 'm', 0, plain), 0);
  // x: the curve (5 .. 8) and the point (4); y and z: the curve's own extremes, the point
  // (-1, 1.5) lying inside them.
  EXPECT_DOUBLE_EQ(got[0], 4.0);
  EXPECT_NEAR(got[3], want[3], 1e-6);
  for (int i : {1, 2, 4, 5}) EXPECT_NEAR(got[i], want[i], 1e-3) << i;
  EXPECT_LT(plain[1], got[1] - 1.0);

  // A detail holding a copy of the curve, placed by a ditto shifted by 100 in x: its
  // member keeps the control-polygon box in both routines.
  gco::pcurve* member_curve = oracle::make_nurbs_pcurve(3, kBulge, kCubicKnots, kOrigin, 0);
  const int member = m.put(GCO_PCURVE, member_curve, 'm', 0, 'g');
  int32_t ids[1] = {member};
  const int detail = m.put(GCO_DETAIL, create_detail(2700, 1, ids), 'm', 0, 'g');
  const double tr[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0};
  m.put(GCO_DITTO, create_ditto(2710, detail, 1.0, tr));
  ASSERT_EQ(compute_block_extents_sampled(m.b.slots, m.b.count, 'm', 0, got), 0);
  ASSERT_EQ(compute_block_extents(m.b.slots, m.b.count, 'm', 0, plain), 0);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(got[i], plain[i]) << i;
  EXPECT_DOUBLE_EQ(got[3], 108.0);
  (void)curve;
}

// Nothing measured gives the unit box, as the plain routine does; a null slot array fails
// and leaves the box alone.
TEST(SampledExtents, EmptyAndNullBlocks) {
  surftest::surface_block m;
  m.put(GCO_PCURVE, oracle::make_nurbs_pcurve(3, kBulge, kCubicKnots, kOrigin, 0), 'm', 0,
        'g');
  double box[6] = {0};
  ASSERT_EQ(compute_block_extents_sampled(m.b.slots, m.b.count, 'm', 0, box), 0);
  const double unit[6] = {-1, -1, -1, 1, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(box[i], unit[i]) << i;
  double kept[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(compute_block_extents_sampled(nullptr, 3, 'm', 0, kept), -1);
  for (double v : kept) EXPECT_EQ(v, 7);
}

}  // namespace
