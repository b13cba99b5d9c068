// JT curves from GCO pcurves (knots, homogeneous points, degree reduction, trimming), the JT
// line style of an entity, and the knot clean-up of NURBS surfaces.

#include "jt/geometry/jt_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/run_state.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/jt_dump_geometry.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

// Origin given to the nurbs curve and surface fixtures below. Written coordinates are pole plus
// origin, so pole (1, 2, 3) comes out as (11, -18, 33) and a dropped origin shows at once.
const double kO[3] = {10, -20, 30};

struct JtCurves : ::testing::Test {
  void SetUp() override {
    jtk_reset();
    run_status.write_status = 0;
  }
  void TearDown() override {
    jtk_reset();
    run_status.write_status = 0;
  }
};

// The writer takes the address of the curve pointer, so the guard holds the pointer itself and
// frees what it refers to at scope end, also when an ASSERT leaves the test early.
struct owned_curve {
  gco::pcurve* pc;
  explicit owned_curve(gco::pcurve* p) : pc(p) {}
  ~owned_curve() {
    if (pc) free_pcurve(&pc);
  }
};

TEST_F(JtCurves, KnotsGainTheirEndRepeatsAndPointsTheOrigin) {
  // Clamped cubic of 4 poles, weights (1, 0.5, 1, 1): rational gives (x w, y w, z w, w) of the
  // point with the origin added; rational flag 0 the plain points.
  const std::vector<double> xyzw = {1, 2, 3, 1, 4, 6, 8, 0.5, -2, 0, 1, 1, 5, 5, 5, 1};
  for (int rational : {1, 0}) {
    SCOPED_TRACE(rational);
    jtk_reset();
    owned_curve c(surftest::nurbs(3, xyzw, {0, 0, 0, 1, 1, 1}, rational, kO));
    ASSERT_NE(WR_Curve_to_JT(&c.pc), nullptr);
    const jtdump::nurbs n = jtdump::only("XYZCurve");
    EXPECT_EQ(n.create, (std::vector<int>{3, 4}));
    // A GCO knot vector holds poles + degree - 1 knots, here 4 + 3 - 1 = 6. JT takes poles +
    // degree + 1 = 8, hence one more repeat at either end.
    EXPECT_EQ(n.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    if (rational) {
      EXPECT_EQ(n.dimension, 4);
      // The origin goes in before the weight: pole (4, 6, 8) becomes (14, -14, 38), and times 0.5
      // that is (7, -7, 19).
      EXPECT_EQ(n.points, (std::vector<double>{11, -18, 33, 1, 7, -7, 19, 0.5, 8, -20, 31, 1, 15, -15, 35, 1}));
    } else {
      EXPECT_EQ(n.dimension, 3);
      EXPECT_EQ(n.points, (std::vector<double>{11, -18, 33, 14, -14, 38, 8, -20, 31, 15, -15, 35}));
    }
  }
}

TEST_F(JtCurves, BsplineKindGetsItsUniformKnots) {
  // Kind 's' evaluates on uniform knots; the JT curve is given them explicitly.
  owned_curve c(create_pcurve(700, 2, 4, std::vector<double>(16, 1.0).data()));
  ASSERT_NE(WR_Curve_to_JT(&c.pc), nullptr);
  // The record itself is converted, not a copy, so a caller sees the new kind after the write.
  EXPECT_EQ(c.pc->kind, 'n');
  // Four poles of degree 2 make two spans, each one unit long: range 0 to 2 with threefold ends.
  EXPECT_EQ(jtdump::only("XYZCurve").knots, (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
}

TEST_F(JtCurves, DegreeAboveTheLimitIsReducedBeforeTheCurveIsMade) {
  // A degree-17 Bezier arc-like curve: written at degree 3 or less and within 0.01.
  const int p = 17;
  std::vector<double> xyzw, knots;
  for (int i = 0; i <= p; ++i) {
    const double t = static_cast<double>(i) / p;
    xyzw.insert(xyzw.end(), {5 * std::cos(2 * t), 5 * std::sin(2 * t), t * t, 1});
  }
  // 17 zeros and 17 ones are the 18 + 17 - 1 = 34 knots of a single span in the GCO convention.
  for (int i = 0; i < p; ++i) knots.push_back(0);
  for (int i = 0; i < p; ++i) knots.push_back(1);
  owned_curve c(surftest::nurbs(p, xyzw, knots, 0, kO));
  // Copied before the write, because the writer changes the record it is given.
  owned_curve src(copy_pcurve(&c.pc));
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  ASSERT_NE(WR_Curve_to_JT(&c.pc), nullptr);
  const jtdump::nurbs n = jtdump::only("XYZCurve");
  EXPECT_LE(n.create[0], 3);
  EXPECT_FALSE(n.over_limit);
  EXPECT_TRUE(log.has("WR_Curve_to_JT curve degree  [17] > 15 exceeds JT limit \n"));
  EXPECT_TRUE(log.has("WR_Curve_to_JT curve degree reduced to [" + std::to_string(n.create[0]) + "]\n"));
  const Handle(Geom_BSplineCurve) jt = jtdump::occt_curve(n);
  const Handle(Geom_BSplineCurve) ref = oracle::to_occt_curve(*src.pc);
  // Compared at equal parameters, so the reduction must keep the parametrisation as well as the
  // shape.
  for (int i = 0; i <= 200; ++i) EXPECT_LE(jt->Value(i / 200.0).Distance(ref->Value(i / 200.0)), 0.01);
}

TEST_F(JtCurves, FailedTrimIsReportedAndTheCurveWrittenWhole) {
  owned_curve c(surftest::nurbs(2, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1}, {0, 0, 1, 1}, 0, kO));
  c.pc->trim_flag = 1;
  c.pc->extents[0] = 5;  // wholly past the end
  c.pc->extents[1] = 6;
  testsupport::run_log_capture log;
  ASSERT_NE(WR_Curve_to_JT(&c.pc), nullptr);
  EXPECT_TRUE(log.has("Error trimming gco curve \n"));
  // The failure is recorded in the run status, although a curve is still returned.
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_EQ(jtdump::only("XYZCurve").knots, (std::vector<double>{0, 0, 0, 1, 1, 1}));
}

TEST_F(JtCurves, NoCurveOrNoPointsGivesNoJtCurve) {
  EXPECT_EQ(WR_Curve_to_JT(nullptr), nullptr);
  owned_curve empty(create_pcurve(0));
  EXPECT_EQ(WR_Curve_to_JT(&empty.pc), nullptr);
  // Neither refusal may leave an entity behind in the toolkit.
  EXPECT_EQ(jtk_live_entities(), 0);
}

TEST_F(JtCurves, RefusedKnotsLeaveNoLooseCurve) {
  owned_curve c(surftest::nurbs(2, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1}, {0, 0, 1, 1}, 0, kO));
  // The fault strikes when the curve object already exists, so the writer has to delete it before
  // returning null; the live count checks that.
  jtk_fault("JtkXYZCurve::setKnotVector", 1, 0, 0);
  testsupport::run_log_capture log;
  EXPECT_EQ(WR_Curve_to_JT(&c.pc), nullptr);
  EXPECT_EQ(jtk_live_entities(), 0);
}

// ---- line styles ----

struct style_case {
  int type, width;  // -1: attribute absent
  int pattern, width_class;
  float w;
};

TEST_F(JtCurves, LineStyleFromTheLineAttributes) {
  // Widths 0 and 1 share class 2, width 2 is class 0 and equals the default for an absent width, 3
  // is class 1 and 5 is class 4. Types 7 and 8 share pattern 3.
  const style_case cases[] = {
      {7, 3, 3, 1, 3.0f}, {-1, -1, 0, 0, 2.0f}, {2, 0, 1, 2, 0.0f}, {3, 1, 4, 2, 1.0f},
      {4, 2, 6, 0, 2.0f}, {5, 5, 2, 4, 5.0f},   {6, -1, 5, 0, 2.0f}, {8, -1, 3, 0, 2.0f},
      {1, -1, 0, 0, 2.0f}, {-1, 3, 0, 1, 3.0f},
  };
  surftest::surface_block sb;
  for (const style_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.width);
    const double p[3] = {0, 0, 0};
    const int id = sb.add(GCO_POINT, create_point(101, p));
    if (c.type >= 0) add_int_attribute_u(&sb.b, id, JT_LINE_TYPE_ATTR_CODE, "LINE_TYPE", c.type);
    if (c.width >= 0) add_int_attribute_u(&sb.b, id, JT_LINE_WIDTH_ATTR_CODE, "LINE_WIDTH", c.width);
    // No case expects -9, so an output the call leaves unset is noticed.
    int pattern = -9, cls = -9;
    float w = -9;
    EXPECT_EQ(get_jt_line_style(&sb.b, id, &pattern, &cls, &w), 0);
    EXPECT_EQ(pattern, c.pattern);
    EXPECT_EQ(cls, c.width_class);
    EXPECT_EQ(w, c.w);
  }
}

TEST_F(JtCurves, LineStyleNeedsCodeAndNameToMatch) {
  surftest::surface_block sb;
  const double p[3] = {0, 0, 0};
  const int id = sb.add(GCO_POINT, create_point(101, p));
  // Right code under another name, then the right name under another code: neither counts, and the
  // defaults must come back.
  add_int_attribute_u(&sb.b, id, JT_LINE_TYPE_ATTR_CODE, "LINE_STYLE", 7);
  add_int_attribute_u(&sb.b, id, 11113, "LINE_WIDTH", 3);
  int pattern = -9, cls = -9;
  float w = -9;
  get_jt_line_style(&sb.b, id, &pattern, &cls, &w);
  EXPECT_EQ(pattern, 0);
  EXPECT_EQ(cls, 0);
  EXPECT_EQ(w, 2.0f);
  get_jt_line_style(&sb.b, 99999, &pattern, &cls, &w);  // no such entity: the defaults
  EXPECT_EQ(pattern, 0);
}

// ---- knot clean-up ----

gco::psurface* bilinear_like(int du, int dv, const std::vector<double>& uk, const std::vector<double>& vk, char kind = 'n') {
  // The GCO knot rule turned round: poles = knots - degree + 1, so 7 knots of degree 3 give 5
  // columns. For kinds other than 'n' the knots just size the net and are not passed on.
  const int nc = static_cast<int>(uk.size()) - du + 1, nr = static_cast<int>(vk.size()) - dv + 1;
  std::vector<double> pts;
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) pts.insert(pts.end(), {1.0 * c, 1.0 * r, 0, 1});
  return oracle::make_psurface(kind, du, dv, nc, nr, pts, kind == 'n' ? uk : std::vector<double>{},
                               kind == 'n' ? vk : std::vector<double>{}, kO, 0);
}

struct owned_surface {
  gco::psurface* s;
  explicit owned_surface(gco::psurface* p) : s(p) {}
  ~owned_surface() { oracle::free_test_psurface(&s); }
};

TEST_F(JtCurves, KnotVectorsAreBroughtToZeroOne) {
  owned_surface s(bilinear_like(3, 1, {2, 2, 2, 4, 6, 6, 6}, {-1, 3}));
  // Returns 1 when something changed. U is mapped by (k - 2) / 4, so knot 4 becomes 0.5; v by (k +
  // 1) / 4.
  EXPECT_EQ(normalise_psurface_knots(s.s), 1);
  EXPECT_EQ(std::vector<double>(s.s->uknots, s.s->uknots + 7), (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
  EXPECT_EQ(std::vector<double>(s.s->vknots, s.s->vknots + 2), (std::vector<double>{0, 1}));
  // A second pass finds nothing to do and says so with 0.
  EXPECT_EQ(normalise_psurface_knots(s.s), 0);

  // Only the scale: 0..4 becomes 0..1.
  owned_surface t(bilinear_like(2, 1, {0, 0, 1, 4, 4}, {0, 1}));
  EXPECT_EQ(normalise_psurface_knots(t.s), 1);
  EXPECT_EQ(std::vector<double>(t.s->uknots, t.s->uknots + 5), (std::vector<double>{0, 0, 0.25, 1, 1}));

  owned_surface b(bilinear_like(2, 1, {0, 0, 1, 4, 4}, {0, 1}, 's'));
  EXPECT_EQ(normalise_psurface_knots(b.s), 0);
}

TEST_F(JtCurves, EndKnotsWithinTheToleranceSnapToTheEnds) {
  owned_surface s(bilinear_like(3, 2, {0, 0, 0, 1e-9, 1, 1, 1}, {0, 0, 0.5, 1 - 1e-9, 1, 1}));
  EXPECT_EQ(snap_psurface_end_knots(s.s), 0);
  // Knots are moved, not removed: the count stays 7, and the pole count with it.
  EXPECT_EQ(std::vector<double>(s.s->uknots, s.s->uknots + 7), (std::vector<double>{0, 0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(std::vector<double>(s.s->vknots, s.s->vknots + 6), (std::vector<double>{0, 0, 0.5, 1, 1, 1}));

  // Further than 1e-7 of the range: kept.
  owned_surface far(bilinear_like(3, 1, {0, 0, 0, 1e-6, 1, 1, 1}, {0, 1}));
  snap_psurface_end_knots(far.s);
  EXPECT_EQ(far.s->uknots[3], 1e-6);

  owned_surface b(bilinear_like(1, 1, {0, 1}, {0, 1}, 'z'));
  // Here 0 means done and -1 that the surface is not of kind 'n', unlike normalise_psurface_knots,
  // which returns 0 for such a surface.
  EXPECT_EQ(snap_psurface_end_knots(b.s), -1);
}

}  // namespace
