// Surfaces, generator curves and planes read from fixture parts of both precisions,
// checked by sampling the surfaces made against closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_surfaces.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/geometry_records.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;
using testsupport::scratch_dir;

namespace {

constexpr double kPi = 3.14159265358979323846;
// In single precision 2e-5 leaves room for rounding in stored values up to about 10, the largest
// compared with it; doubles must come back to 1e-9.
double tol(int precision) { return precision == 2 ? 1e-9 : 2e-5; }
using subs_t = std::vector<sub_record>;
using frame_t = std::array<double, 9>;
// Frames are nine numbers, row by row. In the list make() passes by default this is frame 1 and
// kTurnZ is frame 2, which is how the last argument of generator_head picks one of them.
const frame_t kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// 90 degrees about z: F (x, y, z) = (-y, x, z).
const frame_t kTurnZ = {0, -1, 0, 1, 0, 0, 0, 0, 1};

// Joins the lists in the order given. The order matters, because a curve reader starts at a
// position in the record and takes the sub-records that follow, so a generator's head must stay
// directly before its curve.
subs_t cat(std::initializer_list<subs_t> lists) {
  subs_t all;
  for (const subs_t& l : lists) all.insert(all.end(), l.begin(), l.end());
  return all;
}

// Builds sub-record lists in the precision of the running parameter, so that one test body serves
// both. Each test wraps its list in a one-entity part with make(), opens entity 2 and hands it to
// a reader.
class RezurSurfaces : public rezur_test::rezur_record_test {
 protected:
  sub_record r(int type, const std::vector<double>& v) const { return reals_sub(type, v, prec()); }
  // Generator sub-records by REZUR curve type.
  subs_t line(double x0, double y0, double z0, double x1, double y1, double z1) const {
    // Both ends go into one sub-record of six reals; a 1056 holding only one point is what the
    // tabulated cylinder test uses as a bad directrix.
    return {r(1056, {x0, y0, z0, x1, y1, z1})};
  }
  // Three sub-records, which a reader's position must move past together. The centre is put at z =
  // 0 and the angles are in radians.
  subs_t circle(double cx, double cy, double radius, double a0, double a1) const {
    return {r(1056, {cx, cy, 0}), r(2400, {radius}), r(2432, {a0, a1})};
  }
  subs_t parabola(double a0, double a1) const {
    return {words_sub(2496, {4}), r(2432, {a0, a1}), r(1056, {0, 0, 0}), r(2528, {2, 1}),
            r(2560, {0})};
  }
  // The frames default to the identity and the quarter turn, so a test can name frame 1 or 2
  // without listing them; a number such as 9 is then a frame the part lacks.
  part make(int type, const subs_t& subs, std::vector<frame_t> frames = {kIdentity, kTurnZ}) const {
    return one_entity_part(prec(), type, subs, frames);
  }
};

// Distance from the z axis. It ignores z, so the tests check the height of each point separately.
double norm_xy(const double* p) { return std::sqrt(p[0] * p[0] + p[1] * p[1]); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurSurfaces, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Bilinear net of the corners of z = x y over the unit square: every point is on it.
TEST_P(RezurSurfaces, BsplineAndBezierNetsFromRows) {
  const int p = prec();
  for (int type : {19, 20}) {
    SCOPED_TRACE(type);
    // Each 1120 is one row of poles as x, y, z, weight: (0, 0, 0) and (1, 0, 0), then (0, 1, 0)
    // and (1, 1, 1). Only the last corner is raised, which makes the bilinear patch z = x y.
    open_entity e(make(type, {words_sub(2368, {1, 1, 2, 2}), r(1120, {0, 0, 0, 1, 1, 0, 0, 1}),
                              r(1120, {0, 1, 0, 1, 1, 1, 1, 1}), r(1184, {0.75})}),
                  folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::psurface* s = nullptr;
    ASSERT_EQ(rd_psurface_pd_4x(type, &s), 0);
    EXPECT_EQ(s->kind, type == 19 ? 's' : 'z');
    EXPECT_EQ(s->ncols, 2);
    EXPECT_EQ(s->nrows, 2);
    EXPECT_NEAR(s->spare_value, 0.75, tol(p));
    const double uv[8] = {0.1, 0.2, 0.5, 0.5, 0.9, 0.3, 0.25, 0.8};
    double out[12];
    ASSERT_EQ(eval_psurface_points(s, 4, uv, out), 0);
    // Comparing z with x y of the same point holds whichever parameter runs along the rows; at the
    // middle, x = y = 0.5 and z must be 0.25.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[3 * k + 2], out[3 * k] * out[3 * k + 1], 1e-5);
    free_psurface(&s);
  }
  // A row of fewer poles than the columns, or a missing row, is refused.
  for (const subs_t& subs :
       {subs_t{words_sub(2368, {1, 1, 2, 2}), r(1120, {0, 0, 0, 1}), r(1120, {0, 1, 0, 1, 1, 1, 1, 1})},
        subs_t{words_sub(2368, {1, 1, 2, 2}), r(1120, {0, 0, 0, 1, 1, 0, 0, 1})},
        subs_t{r(1120, {0, 0, 0, 1, 1, 0, 0, 1}), r(1120, {0, 1, 0, 1, 1, 1, 1, 1})}}) {
    // The third list has both rows but no 2368, so nothing states the size of the net.
    open_entity e(make(19, subs), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::psurface* s = nullptr;
    EXPECT_EQ(rd_psurface_pd_4x(19, &s), -1);
    // A refused read leaves the pointer null, so there is nothing to free on this path.
    EXPECT_EQ(s, nullptr);
  }
}

// A rational quarter cylinder of radius 2 and height 3 about the z axis.
TEST_P(RezurSurfaces, RationalSurfaceIsACylinder) {
  // The cosine of 45 degrees, the weight the middle pole needs for a quadratic to trace an exact
  // quarter circle.
  const double w = std::sqrt(0.5);
  auto subs = [&](std::vector<double> uknots) {
    // The u direction has degree 2 and 3 poles and is given 3 + 2 - 1 = 4 knots; v has degree 1
    // and 2 poles, hence 2 knots. The u knots are a parameter so that the refusal at the end can
    // pass a list of the wrong length. The 128 is what comes back as iges_type.
    subs_t s = {words_sub(2816, {2, 1, 3, 2, 0, 0, 0, 0, 1, 0, 0, 128, 0, 0}), r(1056, {0, 0, 0}),
                r(3104, uknots), r(3104, {0, 1})};
    // One row of poles for each height, with coordinates already multiplied by the weight: (2w,
    // 2w, z w, w) stands for the point (2, 2, z). At u = 0.5, x = (0.5 + w) / (0.5 + 0.5 w) =
    // 1.414 and y is the same, so the radius is 2.
    for (double z : {0.0, 3.0})
      s.push_back(r(1120, {2, 0, z, 1, 2 * w, 2 * w, z * w, w, 0, 2, z, 1}));
    return s;
  };
  {
    open_entity e(make(14, subs({0, 0, 1, 1})), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::psurface* s = nullptr;
    ASSERT_EQ(rd_nsurface_pd_4x(&s), 0);
    EXPECT_EQ(s->kind, 'n');
    EXPECT_EQ(s->rational, 1);
    EXPECT_EQ(s->iges_type, 128);
    // Both rows carry the same weights, so height is linear in v and z must be 3 v; v = 0.1 gives
    // 0.3.
    const double uv[10] = {0, 0, 0.3, 0.5, 0.5, 1, 0.8, 0.1, 1, 1};
    double out[15];
    ASSERT_EQ(eval_psurface_points(s, 5, uv, out), 0);
    for (int k = 0; k < 5; ++k) {
      EXPECT_NEAR(norm_xy(&out[3 * k]), 2.0, 1e-5);
      EXPECT_NEAR(out[3 * k + 2], 3.0 * uv[2 * k + 1], 1e-5);
    }
    free_psurface(&s);
  }
  // Three u knots where the 3 poles of degree 2 need four: the surface is refused.
  open_entity e(make(14, subs({0, 0, 1})), folder(), 2);
  ASSERT_TRUE(e.ok);
  gco::psurface* s = nullptr;
  EXPECT_EQ(rd_nsurface_pd_4x(&s), -1);
}

// Directrix P0 (0, 0, 0), P1 (0, 0, 10): a circle of radius 2 swept from 10 lo to 10 hi.
TEST_P(RezurSurfaces, TabulatedCylinderSweepsFromLoToHi) {
  const int p = prec();
  for (double lo : {0.0, 0.5}) {
    SCOPED_TRACE(lo);
    const double hi = 1.0;
    // The directrix comes first and the generator second, each behind its own head; the reader
    // tells them apart by this order. The 1504 range cuts the directrix and does not touch the
    // circle.
    const subs_t subs = cat({{line_width_sub(0, 0), words_sub(4640, {0}), r(1504, {lo, hi})},
                             generator_head(1, 3, 1), line(0, 0, 0, 0, 0, 10),
                             generator_head(1, 5, 1), circle(0, 0, 2, 0, 2 * kPi),
                             {r(1184, {0})}});
    open_entity e(make(16, subs), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::tcylinder* t = nullptr;
    ASSERT_EQ(rd_tcyl_pd_4x(&t), 0);
    EXPECT_NEAR(t->low_bound, lo, tol(p));
    const gco::string* d = static_cast<const gco::string*>(t->directrix->curve);
    ASSERT_EQ(d->nsections, 1);
    // The stored directrix is already cut to the range. With lo = 0.5 its two points lie at z = 5
    // and z = 10, not at the 0 and 10 of the line in the record.
    EXPECT_NEAR(d->sections[0].points[2], 10 * lo, tol(p));
    EXPECT_NEAR(d->sections[0].points[5], 10 * hi, tol(p));
    // v keeps the scale of the whole directrix and is not rescaled to the cut piece: for lo = 0.5
    // the last pair has v = 0.75 and must give z = 7.5.
    const double uv[8] = {0.0, lo, 1.0, lo, 2.0, hi, 4.0, (lo + hi) / 2};
    double out[12];
    ASSERT_EQ(eval_tcyl_points(t, 4, uv, out), 0);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(norm_xy(&out[3 * k]), 2.0, 1e-4);
      EXPECT_NEAR(out[3 * k + 2], 10 * uv[2 * k + 1], 1e-4);
    }
    free_tcylinder(&t);
  }
}

// The lists reuse the same line and circle, so the item noted beside each one is what sets it
// apart. For curve types 7 and 13 the circle's sub-records stay as they were and only the type
// number in the head changes.
TEST_P(RezurSurfaces, TabulatedCylinderRefusals) {
  const subs_t good_generator = cat({generator_head(1, 5, 1), circle(0, 0, 2, 0, 1)});
  const subs_t cases[] = {
      // first 4672 is 2
      cat({{r(1504, {0, 1})}, generator_head(2, 3, 1), line(0, 0, 0, 0, 0, 1), good_generator}),
      // no range
      cat({generator_head(1, 3, 1), line(0, 0, 0, 0, 0, 1), good_generator}),
      // one directrix point
      cat({{r(1504, {0, 1})}, generator_head(1, 3, 1), {r(1056, {0, 0, 0})}, good_generator}),
      // generator in a frame the part does not hold
      cat({{r(1504, {0, 1})}, generator_head(1, 3, 1), line(0, 0, 0, 0, 0, 1),
           generator_head(1, 5, 9), circle(0, 0, 2, 0, 1)}),
      // generator curve types 7 and 13
      cat({{r(1504, {0, 1})}, generator_head(1, 3, 1), line(0, 0, 0, 0, 0, 1),
           generator_head(1, 7, 1), circle(0, 0, 2, 0, 1)}),
      cat({{r(1504, {0, 1})}, generator_head(1, 3, 1), line(0, 0, 0, 0, 0, 1),
           generator_head(1, 13, 1), circle(0, 0, 2, 0, 1)}),
      // circle without its angles
      cat({{r(1504, {0, 1})}, generator_head(1, 3, 1), line(0, 0, 0, 0, 0, 1),
           generator_head(1, 5, 1), {r(1056, {0, 0, 0}), r(2400, {2})}}),
  };
  for (const subs_t& subs : cases) {
    open_entity e(make(16, subs), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::tcylinder* t = nullptr;
    EXPECT_EQ(rd_tcyl_pd_4x(&t), -1);
    EXPECT_EQ(t, nullptr);
  }
}

// A line at x = 3 parallel to the z axis, revolved about it: a cylinder of radius 3. The
// generator is defined in the turned frame, the axis as stored.
TEST_P(RezurSurfaces, SurfaceOfRevolutionOfALine) {
  // The first word of the first head must be 3 for the axis of a revolution. The same list with 1,
  // the value a tabulated cylinder's directrix uses, is refused.
  for (int kind : {3, 1}) {
    SCOPED_TRACE(kind);
    const subs_t subs = cat({{r(2432, {0, kPi})}, generator_head(kind, 3, 1),
                             line(0, 0, -1, 0, 0, 1), generator_head(1, 3, 2),
                             line(0, -3, 0, 0, -3, 5), {r(1184, {0})}});
    open_entity e(make(17, subs), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::srevolution* s = nullptr;
    if (kind != 3) {
      EXPECT_EQ(rd_srev_pd_4x(&s), -1);
      continue;
    }
    ASSERT_EQ(rd_srev_pd_4x(&s), 0);
    EXPECT_NEAR(s->end_angle, kPi, tol(prec()));
    // The generator turned: (0, -3, z) becomes (3, 0, z).
    double ends[6];
    const double u01[2] = {0, 1};
    ASSERT_EQ(eval_generator_curve(s->curve, 2, u01, 1, ends), 0);
    EXPECT_NEAR(ends[0], 3.0, 1e-5);
    EXPECT_NEAR(ends[1], 0.0, 1e-5);
    // u runs along the generator and v is the angle in radians, up to the stored end angle. The
    // line is 5 long, so u = 0.25 at v = pi must give z = 1.25.
    const double uv[8] = {0, 0, 0.5, 1.0, 1.0, 2.0, 0.25, kPi};
    double out[12];
    ASSERT_EQ(eval_srev_points(s, 4, uv, out), 0);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(norm_xy(&out[3 * k]), 3.0, 1e-4);
      EXPECT_NEAR(out[3 * k + 2], 5.0 * uv[2 * k], 1e-4);
    }
    free_srevolution(&s);
  }
}

// Curve 1 an arc of radius 2 from 270 to 360 degrees, curve 2 a line: the corners are the
// ends of the curves, those of curve 2 exchanged when jdir is 1.
TEST_P(RezurSurfaces, RuledSurfaceCornersAreTheGeneratorEnds) {
  for (int jdir : {0, 1}) {
    SCOPED_TRACE(jdir);
    const subs_t subs = cat({{words_sub(4640, {jdir}), r(3616, {0, 1})}, generator_head(1, 5, 1),
                             circle(0, 0, 2, 1.5 * kPi, 2 * kPi), generator_head(1, 3, 2),
                             line(0, 0, 4, 1, 0, 4), {r(1184, {0})}});
    open_entity e(make(18, subs), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::rsurface* rs = nullptr;
    ASSERT_EQ(rd_rsurf_pd_4x(&rs), 0);
    EXPECT_EQ(rs->jdir, jdir);
    ASSERT_EQ(rs->corners->nsections, 1);
    ASSERT_EQ(rs->corners->sections[0].npoints, 4);
    // The four corners alternate between the curves: start of curve 1, start of curve 2, end of
    // curve 1, end of curve 2. With jdir 1 the second and fourth change places, so (0, 1, 4) comes
    // before (0, 0, 4).
    const double* c = rs->corners->sections[0].points;
    // Arc ends (0, -2, 0) and (2, 0, 0); the line (0, 0, 4)-(1, 0, 4) turned: (0, 0, 4)-(0, 1, 4).
    const double expect[12] = {0, -2, 0, 0, jdir ? 1.0 : 0.0, 4, 2, 0, 0, 0, jdir ? 0.0 : 1.0, 4};
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(c[k], expect[k], 1e-5) << k;
    // The surface's v = 0 edge is curve 1.
    const double uv[6] = {0, 0, 0.5, 0, 1, 0};
    double out[9];
    ASSERT_EQ(eval_rsurface_points(rs, 3, uv, out), 0);
    // The middle sample shows that the edge follows the arc and not the corners: the chord from
    // (0, -2) to (2, 0) has its middle at (1, -1), only 1.414 from the axis.
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(norm_xy(&out[3 * k]), 2.0, 1e-5);
      EXPECT_NEAR(out[3 * k + 2], 0.0, 1e-6);
    }
    free_rsurface(&rs);
  }
  // A parabola generator whose end has tan 0 gives no corner: the surface is refused.
  const subs_t subs = cat({{r(3616, {0, 1})}, generator_head(1, 6, 1), parabola(0.0, 1.0),
                           generator_head(1, 3, 1), line(0, 0, 4, 1, 0, 4)});
  // Here the first parameter of the parabola is 0.0, whose tangent is 0; the line given as the
  // second curve is sound.
  open_entity e(make(18, subs), folder(), 2);
  ASSERT_TRUE(e.ok);
  gco::rsurface* rs = nullptr;
  EXPECT_EQ(rd_rsurf_pd_4x(&rs), -1);
  EXPECT_EQ(rs, nullptr);
}

// A null generator is refused before anything is read. A circle is then read directly, without a
// surface around it, to check both its ends and how far the reader moves the position.
TEST_P(RezurSurfaces, GeneratorEndPointsOfEachCurveKind) {
  gco::generator* g = nullptr;
  double s[3], t[3];
  EXPECT_EQ(generator_end_points(s, t, g), -1);
  open_entity e(make(18, cat({generator_head(1, 5, 1), circle(1, 1, 2, 0.0, 0.5 * kPi)})),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  // Positions count sub-records from 0, and the head takes the first two. Reading the circle's
  // three moves the position from 2 to 5.
  int pos = 2;
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(rd_generator_curve_4x(5, &pos, m, &g), 0);
  EXPECT_EQ(pos, 5);
  ASSERT_EQ(generator_end_points(s, t, g), 0);
  // The centre counts: (1, 1) + 2 (cos, sin).
  EXPECT_NEAR(s[0], 3.0, 1e-5);
  EXPECT_NEAR(s[1], 1.0, 1e-5);
  EXPECT_NEAR(t[0], 1.0, 1e-5);
  EXPECT_NEAR(t[1], 3.0, 1e-5);
  free_generator(&g);
  // The same sub-records read as type 7 are refused, and the position stays at 2, so a failed read
  // consumes nothing.
  pos = 2;
  EXPECT_EQ(rd_generator_curve_4x(7, &pos, m, &g), -1);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(g, nullptr);
}

// Generators made from each spline kind sample onto their (turned) control polygon line.
TEST_P(RezurSurfaces, SplineGeneratorsTurnedByTheirFrame) {
  const int p = prec();
  // Four poles (k, 2, 0) with weight 1, evenly spaced on a straight line. A spline stays on the
  // line of its poles, so the samples can be checked without knowing its basis.
  std::vector<double> poles;
  for (int k = 0; k < 4; ++k) poles.insert(poles.end(), {1.0 * k, 2.0, 0.0, 1.0});
  const subs_t kinds[] = {
      {words_sub(1664, {3, 4}), r(1120, poles)},
      {words_sub(1664, {3, 4}), r(1120, poles)},
      {words_sub(2784, {3, 4, 1, 0, 0, 0, 126, 0, 0, 0}), r(1056, {0, 0, 1}),
       r(3104, {0, 0, 0, 1, 1, 1}), r(1120, poles)},
  };
  // Types 8 and 9 share one layout. Type 12 brings its own knots, 4 + 3 - 1 = 6 of them, and a
  // 1056 point that is added to the poles, which is why its samples lie at z = 1.
  const int types[] = {8, 9, 12};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(types[i]);
    open_entity e(make(16, kinds[i]), folder(), 2);
    ASSERT_TRUE(e.ok);
    // These lists have no generator head, so the curve starts at position 0 and the frame is
    // passed in directly as a matrix.
    int pos = 0;
    double m[9];
    for (int k = 0; k < 9; ++k) m[k] = kTurnZ[k];
    gco::generator* g = nullptr;
    ASSERT_EQ(rd_generator_curve_4x(types[i], &pos, m, &g), 0);
    // All three spline types end up as the same kind of curve, so one evaluation serves them.
    ASSERT_EQ(g->curve_type, GCO_PCURVE);
    const double u[4] = {0, 0.3, 0.6, 1};
    double out[12];
    ASSERT_EQ(eval_generator_curve(g, 4, u, 1, out), 0);
    // (x, 2, z0) turned: (-2, x, z0).
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(out[3 * k], -2.0, 1e-4);
      EXPECT_NEAR(out[3 * k + 2], types[i] == 12 ? 1.0 : 0.0, 1e-4);
    }
    // After the turn y carries the old x: 0 at the first pole and 3 at the last.
    EXPECT_NEAR(out[1], 0.0, tol(p) * 10);
    EXPECT_NEAR(out[10], 3.0, 1e-4);
    free_generator(&g);
  }
  // An nspline generator with one knot too many is refused.
  open_entity e(make(16, {words_sub(2784, {3, 4, 1, 0, 0, 0, 126, 0, 0, 0}),
                          r(3104, {0, 0, 0, 1, 1, 1, 1}), r(1120, poles)}),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  int pos = 0;
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  gco::generator* g = nullptr;
  EXPECT_EQ(rd_generator_curve_4x(12, &pos, m, &g), -1);
}

// u stored with length 2 keeps it; the coefficients are taken as read.
TEST_P(RezurSurfaces, PlaneKeepsItsAxesAsStored) {
  const int p = prec();
  {
    // The 1472 holds an origin (1, 2, 5), then the u axis (2, 0, 0) and the v axis (0, 1, 0). The
    // 4320 gives a, b, c, d of the plane z = 5, and the two descriptions have to agree.
    open_entity e(make(88, {words_sub(4416, {0}), r(4320, {0, 0, 1, -5}),
                            r(1472, {1, 2, 5, 2, 0, 0, 0, 1, 0})}),
                  folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::plane* pl = nullptr;
    ASSERT_EQ(rd_plane_pd_4x(&pl), 0);
    EXPECT_NEAR(pl->d, -5.0, tol(p));
    EXPECT_NEAR(pl->uvec[0], 2.0, tol(p));
    // The pair (1, 1) gives (1 + 2, 2 + 1, 5) = (3, 3, 5). Had u been scaled to unit length, x
    // would be 2.
    const double uv[4] = {1.0, 1.0, -0.5, 3.0};
    double out[6];
    ASSERT_EQ(eval_plane_points(pl, 2, uv, out), 0);
    EXPECT_NEAR(out[0], 3.0, 1e-5);
    EXPECT_NEAR(out[1], 3.0, 1e-5);
    for (int k = 0; k < 2; ++k)
      EXPECT_NEAR(pl->a * out[3 * k] + pl->b * out[3 * k + 1] + pl->c * out[3 * k + 2] + pl->d, 0.0, 1e-5);
    free_plane(&pl);
  }
  // A plane needs all of its parts: the lists lack the 4416, lack the 4320, and hold a 1472 with
  // an origin but no axes.
  for (const subs_t& subs : {subs_t{r(4320, {0, 0, 1, -5}), r(1472, {1, 2, 5, 1, 0, 0, 0, 1, 0})},
                             subs_t{words_sub(4416, {0}), r(1472, {1, 2, 5, 1, 0, 0, 0, 1, 0})},
                             subs_t{words_sub(4416, {0}), r(4320, {0, 0, 1, -5}), r(1472, {1, 2, 5})}}) {
    open_entity e(make(88, subs), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::plane* pl = nullptr;
    EXPECT_EQ(rd_plane_pd_4x(&pl), -1);
  }
}
