// REZUR clean-up: rational surfaces and curves with a collapsed end span lose it and keep
// their shape (sampled against the surface or curve without it and the closed form of the
// cylinder or circle they hold), nets of other sizes and real spans are left alone, knots
// repeated beyond the degree are found, and a flagged degenerate edge use on a surface that
// is not degenerate is dropped from its loop only where the loop stays closed without it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_cleanup.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/psurface_eval.h"
#include "testsupport/test_support.h"

namespace {

constexpr double kR = 2.5;
// The cosine of 45 degrees, the middle weight that makes a rational quadratic an exact quarter
// circle. With weight 1 the curve would be a parabola and the radius checks would fail.
const double kW = std::sqrt(0.5);

// Gives each test a new log file and a reset run state. The tests call the clean-up functions
// directly and compare records before and after, using the log where a message is part of the
// result.
class RezurCleanup : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_progress_log();
    progress_log.name = dir_.file("progress.log");
    ASSERT_EQ(open_progress_file(), 0);
  }
  void TearDown() override { reset_progress_log(); }
  std::string log() {
    std::fflush(progress_log.file);
    return testsupport::read_file(dir_.file("progress.log"));
  }
  testsupport::scratch_dir dir_;
};

// The quarter circle of radius kR in x, y as a rational quadratic: point i, weight.
void arc_point(int i, double* p) {
  // The middle point is the corner where the tangents at the two ends meet.
  const double xy[3][2] = {{kR, 0}, {kR, kR}, {0, kR}};
  // Coordinates are stored as they are, not multiplied by the weight. p[2] is left untouched, so
  // the caller has to set the height itself.
  p[0] = xy[i][0];
  p[1] = xy[i][1];
  p[3] = i == 1 ? kW : 1.0;
}

// A quarter cylinder of radius kR about z: the arc across (u when arc_in_u), straight lines
// through the heights z along the other direction, quadratic both ways.
gco::psurface* cylinder_patch(bool arc_in_u, const std::vector<double>& z,
                              const std::vector<double>& knots_along) {
  // The arc direction has three points, the other as many as there are heights; knots_along must
  // therefore hold z.size() + 1 knots for degree 2.
  const int nz = (int)z.size();
  const int nc = arc_in_u ? 3 : nz, nr = arc_in_u ? nz : 3;
  std::vector<double> pts(4 * (size_t)nc * nr);
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) {
      // Row by row with the columns fastest, four numbers to a point.
      double* p = &pts[4 * ((size_t)r * nc + c)];
      arc_point(arc_in_u ? c : r, p);
      p[2] = z[arc_in_u ? r : c];
    }
  const std::vector<double> arc_knots = {0, 0, 1, 1};
  const std::vector<double>& U = arc_in_u ? arc_knots : knots_along;
  const std::vector<double>& V = arc_in_u ? knots_along : arc_knots;
  const double origin[3] = {0, 0, 0};
  return create_psurface(802, 2, 2, nc, nr, pts.data(), 0.0, U.data(), V.data(), origin, 0, 0,
                         1, 0, 0, 0, 0);
}

std::vector<double> surface_grid(const gco::psurface* s, int n) {
  std::vector<double> uv;
  // The last knot has index points + degree - 2, because a direction has points + degree - 1
  // knots.
  const double u0 = s->uknots[0], u1 = s->uknots[s->ncols + s->degree_u - 2];
  const double v0 = s->vknots[0], v1 = s->vknots[s->nrows + s->degree_v - 2];
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      // The samples run from 0.1 to 99.9 percent of the range, so they come close to the trimmed
      // ends without sitting on the end knots. n = 12 gives 13 * 13 = 169 pairs.
      uv.push_back(u0 + (u1 - u0) * (0.001 + 0.998 * i / n));
      uv.push_back(v0 + (v1 - v0) * (0.001 + 0.998 * j / n));
    }
  return uv;
}

std::vector<double> surface_points(const gco::psurface* s, const std::vector<double>& uv) {
  // Two numbers go in for each sample and three come out.
  std::vector<double> out(uv.size() / 2 * 3);
  EXPECT_EQ(eval_psurface_points(s, (int)uv.size() / 2, uv.data(), out.data()), 0);
  return out;
}

// Largest distance between points of the same index in two lists of x, y, z triples.
double max_gap(const std::vector<double>& a, const std::vector<double>& b) {
  EXPECT_EQ(a.size(), b.size());
  double g = 0;
  // Both sizes are tested, so lists of different length fail the check above without reading past
  // the shorter one.
  for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
    g = std::max(g, std::hypot(a[i] - b[i], a[i + 1] - b[i + 1], a[i + 2] - b[i + 2]));
  return g;
}

// Four rows of degree 2 give 4 + 2 - 1 = 5 knots, the length of K in the test below.
std::vector<double> knots_of(const gco::psurface* s, bool u) {
  const double* k = u ? s->uknots : s->vknots;
  return std::vector<double>(k, k + (u ? s->ncols + s->degree_u - 1 : s->nrows + s->degree_v - 1));
}

TEST_F(RezurCleanup, CollapsedEndSpansOfASurfaceGoAndItsShapeStays) {
  // The surface each padded case has to come back to: four heights and five knots.
  const std::vector<double> z = {0.0, 1.0, 1.5, 3.0};
  const std::vector<double> K = {0, 0, 0.5, 1, 1};
  struct trim_case {
    // Each case repeats an end height and the matching end knot. For "v start" the heights begin
    // 0, 0 and the knots 0, 0, 0, so the first span has no length and one row and one knot must
    // go.
    const char* what;
    bool arc_in_u;
    std::vector<double> z, knots;  // padded with a span of no length
  } cases[] = {
      {"v start", true, {0.0, 0.0, 1.0, 1.5, 3.0}, {0, 0, 0, 0.5, 1, 1}},
      {"v end", true, {0.0, 1.0, 1.5, 3.0, 3.0}, {0, 0, 0.5, 1, 1, 1}},
      {"v both", true, {0.0, 0.0, 1.0, 1.5, 3.0, 3.0}, {0, 0, 0, 0.5, 1, 1, 1}},
      {"u start, columns packed again", false, {0.0, 0.0, 1.0, 1.5, 3.0}, {0, 0, 0, 0.5, 1, 1}},
      {"u both", false, {0.0, 0.0, 1.0, 1.5, 3.0, 3.0}, {0, 0, 0, 0.5, 1, 1, 1}},
  };
  for (const trim_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built from the unpadded data with the arc in the same direction, so sizes and knots can be
    // compared exactly.
    gco::psurface* base = cylinder_patch(c.arc_in_u, z, K);
    gco::psurface* s = cylinder_patch(c.arc_in_u, c.z, c.knots);
    ASSERT_TRUE(base && s);
    const std::vector<double> uv = surface_grid(base, 12);
    // The grid comes from the base surface but serves both, as padding leaves the knot range at 0
    // to 1.
    const std::vector<double> before = surface_points(s, uv);
    // Three equal end knots are more than degree 2 allows, so the padded surface is rejected
    // before the trim and accepted after it.
    EXPECT_EQ(check_psurface_knot_multiplicity(s), -1);
    trim_degenerate_psurface_ends(s, 0.001);
    EXPECT_EQ(s->ncols, base->ncols);
    EXPECT_EQ(s->nrows, base->nrows);
    // The comparison is exact: the trim drops knots and must not recompute the ones it keeps.
    EXPECT_EQ(knots_of(s, true), knots_of(base, true));
    EXPECT_EQ(knots_of(s, false), knots_of(base, false));
    EXPECT_EQ(check_psurface_knot_multiplicity(s), 0);
    const std::vector<double> after = surface_points(s, uv);
    EXPECT_LT(max_gap(before, after), 1e-9);
    // The first comparison could pass if both states were wrong in the same way, so the result is
    // also held against the base surface and the cylinder itself.
    EXPECT_LT(max_gap(surface_points(base, uv), after), 1e-9);
    for (size_t i = 0; i + 2 < after.size(); i += 3)
      ASSERT_NEAR(std::hypot(after[i], after[i + 1]), kR, 1e-9);  // on the cylinder
    // Nothing else owns these surfaces, as they were never put in a block.
    free_psurface(&base);
    free_psurface(&s);
  }
}

// Compares bit for bit, without a tolerance, because a surface left alone must not change even by
// rounding. Sizes are compared first so that the loops stay inside both nets.
bool same_net(const gco::psurface* a, const gco::psurface* b) {
  if (a->ncols != b->ncols || a->nrows != b->nrows) return false;
  for (int r = 0; r < a->nrows; ++r)
    for (int k = 0; k < 4 * a->ncols; ++k)
      if (a->rows[r][k] != b->rows[r][k]) return false;
  return knots_of(a, true) == knots_of(b, true) && knots_of(a, false) == knots_of(b, false);
}

TEST_F(RezurCleanup, SurfacesWithoutATrimmableEndAreLeftAlone) {
  // Four columns and five rows: neither count is 3, so even a span of no length stays.
  std::vector<double> grid;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c) {
      // Rows 0 and 1 both get rr = 0 and coincide, which would be a collapsed span in a net of the
      // right size.
      const int rr = r == 0 ? 0 : r - 1;
      grid.insert(grid.end(), {(double)c, (double)rr, 0.1 * c * rr, 1.0});
    }
  // V starts with three equal knots to match the doubled first row: 5 + 2 - 1 = 6 knots.
  const double U[6] = {0, 0, 0, 1, 1, 1}, V[6] = {0, 0, 0, 0.5, 1, 1}, o[3] = {0, 0, 0};
  gco::psurface* wide = create_psurface(802, 3, 2, 4, 5, grid.data(), 0.0, U, V, o, 0, 0, 0, 0, 0, 0, 0);
  // Three columns, rows apart over real spans.
  gco::psurface* real = cylinder_patch(true, {0.0, 1.0, 1.5, 3.0, 4.0}, {0, 0, 0.3, 0.6, 1, 1});
  // Linear in v: no end span to drop.
  gco::psurface* linear = nullptr;
  {
    std::vector<double> pts;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) {
        double p[4];
        arc_point(c, p);
        // The heights are 0, 0, 1, 2, so the first two rows coincide here as well and only the
        // degree of 1 keeps them from being trimmed.
        p[2] = r == 0 ? 0.0 : r - 1.0;
        pts.insert(pts.end(), p, p + 4);
      }
    const double LU[4] = {0, 0, 1, 1}, LV[4] = {0, 0, 0.5, 1};
    linear = create_psurface(802, 2, 1, 3, 4, pts.data(), 0.0, LU, LV, o, 0, 0, 1, 0, 0, 0, 0);
  }
  gco::psurface* bspline = create_psurface(-1);
  for (gco::psurface* s : {wide, real, linear, bspline}) {
    ASSERT_TRUE(s);
    // copy_psurface takes the address of a pointer; src is passed so that s itself is not exposed
    // to it.
    gco::psurface* src = s;
    // The copy is taken before the trim and is what the result is compared with.
    gco::psurface* copy = copy_psurface(&src);
    trim_degenerate_psurface_ends(s, 0.001);
    // Only kind 'n' has its net and knots compared; for another kind the column count has to do.
    if (s->kind == 'n')
      EXPECT_TRUE(same_net(s, copy)) << s->ncols << " x " << s->nrows;
    else
      EXPECT_EQ(s->ncols, copy->ncols);
    free_psurface(&copy);
  }
  // A null surface has to be accepted quietly.
  trim_degenerate_psurface_ends(nullptr, 0.001);
  for (gco::psurface* s : {wide, real, linear, bspline}) free_psurface(&s);
}

// Rows 1 and 2 in one place make the first span count as degenerate, whatever the span's length.
TEST_F(RezurCleanup, CoincidentRowsBesideAnEndCountAsADegenerateSpan) {
  // Heights 0, 1, 1, 2, 3: rows 1 and 2 coincide although the first span runs from 0 to 0.4, well
  // over the tolerance.
  gco::psurface* s = cylinder_patch(true, {0.0, 1.0, 1.0, 2.0, 3.0}, {0, 0, 0.4, 0.7, 1, 1});
  ASSERT_TRUE(s);
  trim_degenerate_psurface_ends(s, 0.001);
  EXPECT_EQ(s->nrows, 4);
  // Knot 0.4 goes together with one of the two equal rows, so the heights left are 0, 1, 2, 3.
  EXPECT_EQ(knots_of(s, false), (std::vector<double>{0, 0, 0.7, 1, 1}));
  EXPECT_DOUBLE_EQ(s->rows[1][2], 1.0);
  EXPECT_DOUBLE_EQ(s->rows[2][2], 2.0);
  free_psurface(&s);
  // Mirrored at the end: rows n - 3 and n - 2 together, row n - 2 goes, the last stays.
  s = cylinder_patch(true, {0.0, 1.0, 2.0, 2.0, 3.0}, {0, 0, 0.3, 0.6, 1, 1});
  ASSERT_TRUE(s);
  trim_degenerate_psurface_ends(s, 0.001);
  EXPECT_EQ(s->nrows, 4);
  // This time the inner knot nearest the end goes, which is 0.6.
  EXPECT_EQ(knots_of(s, false), (std::vector<double>{0, 0, 0.3, 1, 1}));
  EXPECT_DOUBLE_EQ(s->rows[2][2], 2.0);
  // The end row keeps its place, so the surface still reaches its old border.
  EXPECT_DOUBLE_EQ(s->rows[3][2], 3.0);
  free_psurface(&s);
}

TEST_F(RezurCleanup, KnotsRepeatedBeyondTheDegreeAreFound) {
  // du and dv are the degrees and U and V the knots. A value may occur as often as the degree and
  // no more, at the ends as well as inside.
  struct mult_case {
    int du, dv;
    std::vector<double> U, V;
    int expect;
  } cases[] = {
      {2, 1, {0, 0, 0.5, 0.5, 0.5, 1, 1}, {0, 1}, -1},   // 0.5 three times in degree 2
      {2, 1, {0, 0, 0.5, 0.5, 0.75, 1, 1}, {0, 1}, 0},   // twice is allowed
      {3, 1, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, {0, 1}, 0},
      {2, 1, {0, 0, 0, 0.5, 1, 1}, {0, 1}, -1},          // an end repeated
      {2, 1, {0, 0, 0.5, 1, 1}, {0, 0.5, 0.5, 1}, -1},   // in v
  };
  for (const mult_case& c : cases) {
    // The knot count rule turned round: 7 knots in degree 2 belong to 7 - 2 + 1 = 6 columns.
    const int nc = (int)c.U.size() - c.du + 1, nr = (int)c.V.size() - c.dv + 1;
    // All points are the same, since only the knots matter to this check.
    std::vector<double> pts(4 * (size_t)nc * nr, 1.0);
    const double o[3] = {0, 0, 0};
    gco::psurface* s = create_psurface(802, c.du, c.dv, nc, nr, pts.data(), 0.0, c.U.data(),
                                       c.V.data(), o, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(check_psurface_knot_multiplicity(s), c.expect) << c.U.size() << " " << c.V.size();
    free_psurface(&s);
  }
  gco::psurface* bezier = create_psurface(-1);
  // A surface built without a net or knots, and a null one further down, count as having no fault.
  EXPECT_EQ(check_psurface_knot_multiplicity(bezier), 0);
  free_psurface(&bezier);
  EXPECT_EQ(check_psurface_knot_multiplicity(nullptr), 0);
}

// Takes four numbers per point with the weight last, and expects points + degree - 1 knots. The
// curve's range is set to the first and last knot.
gco::pcurve* nurbs_curve(int degree, const std::vector<double>& xyzw, const std::vector<double>& K,
                         int rational) {
  const double o[3] = {0, 0, 0}, ext[2] = {K.front(), K.back()};
  return create_pcurve(702, degree, (int)xyzw.size() / 4, xyzw.data(), K.data(), o, 0, ext, 0,
                       rational, 0, 0, 0);
}

// Samples at n + 1 fixed parameters from 0.001 to 0.999, which suits curves whose knots run from 0
// to 1. Equal n gives equal parameters, so two results can be passed to max_gap.
std::vector<double> curve_points(gco::pcurve* c, int n) {
  std::vector<double> t, out(3 * (size_t)(n + 1));
  for (int i = 0; i <= n; ++i) t.push_back(0.001 + 0.998 * i / n);
  EXPECT_EQ(eval_pcurve_points(c, n + 1, t.data(), 1, out.data()), 0);
  return out;
}

// The length comes from the curve's current point count, so after a trim only the knots still in
// use are returned.
std::vector<double> knots_of(const gco::pcurve* c) {
  return std::vector<double>(c->knots, c->knots + pcurve_knot_count(c->degree, c->npoints));
}

TEST_F(RezurCleanup, CollapsedEndSpansOfACircleGoAndItStaysACircle) {
  std::vector<double> P0(4), P1(4), P2(4);
  arc_point(0, P0.data());
  arc_point(1, P1.data());
  arc_point(2, P2.data());
  // arc_point leaves the height alone, so it is set here; 0.5 instead of 0 lets the z check below
  // notice a lost coordinate.
  for (auto* p : {&P0, &P1, &P2}) (*p)[2] = 0.5;
  // Joins the points of a case into the flat list that nurbs_curve expects.
  auto cat = [](std::initializer_list<std::vector<double>> l) {
    std::vector<double> all;
    for (const auto& v : l) all.insert(all.end(), v.begin(), v.end());
    return all;
  };
  struct curve_case {
    // The end points are doubled, not merely close, and the end knots tripled to match. "both" has
    // 5 points and 6 knots and must lose one of each at either end.
    const char* what;
    std::vector<double> pts, knots;
  } cases[] = {
      {"start", cat({P0, P0, P1, P2}), {0, 0, 0, 1, 1}},
      {"end", cat({P0, P1, P2, P2}), {0, 0, 1, 1, 1}},
      {"both", cat({P0, P0, P1, P2, P2}), {0, 0, 0, 1, 1, 1}},
  };
  gco::pcurve* base = nurbs_curve(2, cat({P0, P1, P2}), {0, 0, 1, 1}, 1);
  // The plain quarter circle, sampled once as the reference for every case.
  const std::vector<double> exact = curve_points(base, 40);
  for (const curve_case& c : cases) {
    SCOPED_TRACE(c.what);
    gco::pcurve* pc = nurbs_curve(2, c.pts, c.knots, 1);
    ASSERT_TRUE(pc);
    const std::vector<double> before = curve_points(pc, 40);
    trim_degenerate_pcurve_ends(pc, 0.001);
    // All three cases come down to the same three points and four knots.
    EXPECT_EQ(pc->npoints, 3);
    EXPECT_EQ(knots_of(pc), (std::vector<double>{0, 0, 1, 1}));
    const std::vector<double> after = curve_points(pc, 40);
    EXPECT_LT(max_gap(before, after), 1e-9);
    EXPECT_LT(max_gap(exact, after), 1e-9);
    for (size_t i = 0; i + 2 < after.size(); i += 3) {
      // Holds only if the weights moved along with their points; a middle weight in the wrong
      // place would leave the circle.
      EXPECT_NEAR(std::hypot(after[i], after[i + 1]), kR, 1e-9);
      EXPECT_NEAR(after[i + 2], 0.5, 1e-12);
    }
    free_pcurve(&pc);
  }
  free_pcurve(&base);
}

TEST_F(RezurCleanup, CubicLosesOnePointAtEachEndPerRound) {
  // A cubic with three tiny spans inserted at each end (the shape unchanged by insertion).
  std::vector<double> pts = {0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 1, 1, 4, 0, 0, 1};
  std::vector<double> K = {0, 0, 0, 1, 1, 1};
  gco::pcurve* base = nurbs_curve(3, pts, K, 0);
  // insert_knot raises this count with each insertion.
  int n = 4;
  // The insertions work in place, so the arrays get their final size first: 4 + 6 = 10 points and
  // 10 + 3 - 1 = 12 knots.
  pts.resize(4 * 10);
  K.resize(12);
  // Three values just inside each end, so several tiny spans lie next to each other there.
  for (double u : {1e-6, 2e-6, 3e-6, 1 - 3e-6, 1 - 2e-6, 1 - 1e-6})
    ASSERT_EQ(insert_knot(pts.data(), &n, 3, K.data(), 0, nullptr, 4, u, 1), 0);
  ASSERT_EQ(n, 10);
  gco::pcurve* pc = nurbs_curve(3, pts, K, 0);
  trim_degenerate_pcurve_ends(pc, 0.001);
  // Six points have to go, three from each end, so trimming once at each end would not be enough.
  EXPECT_EQ(pc->npoints, 4);
  const std::vector<double> k = knots_of(pc);
  ASSERT_EQ(k.size(), 6u);
  // The first three knots are held against the old first knot and the last three against the old
  // last one. The tolerance of 1e-5 covers the inserted offsets of up to 3e-6.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(k[i], K[i < 3 ? 0 : 11], 1e-5);
  // The spans were within 1e-6 of the ends: the shape moves no more than that.
  EXPECT_LT(max_gap(curve_points(base, 60), curve_points(pc, 60)), 1e-5);
  free_pcurve(&pc);
  free_pcurve(&base);
}

TEST_F(RezurCleanup, CurvesWithoutAShrunkEndAreLeftAlone) {
  // Degree 1: the second point 0.0005 from the first goes at 0.001, not at 0.0004.
  const std::vector<double> line = {0, 0, 0, 1, 0.0005, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1};
  // The same curve with one tolerance above and one below the gap of 0.0005, so 4 points become 3
  // or stay 4.
  for (double x : {0.001, 0.0004}) {
    gco::pcurve* pc = nurbs_curve(1, line, {0, 0.1, 0.5, 1}, 0);
    trim_degenerate_pcurve_ends(pc, x);
    EXPECT_EQ(pc->npoints, x > 0.0005 ? 3 : 4) << x;
    if (x > 0.0005) {
      // Knot 0.1 goes with the removed point, while the start knot 0 stays.
      EXPECT_EQ(knots_of(pc), (std::vector<double>{0, 0.5, 1}));
      // Index 4 is the x of the second point. It is now 1.0, so the point at 0.0005 went and the
      // end point at 0 was kept.
      EXPECT_DOUBLE_EQ(pc->points[4], 1.0);
    }
    free_pcurve(&pc);
  }
  // A cubic with real end spans, a B-spline of another kind: unchanged.
  const std::vector<double> cubic = {0, 0, 0, 1, 1, 2, 0, 1, 2, 2, 0, 1, 3, 1, 0, 1, 4, 0, 0, 1};
  // The first inner knot is at 0.5 and neighbouring points are more than 1 apart, so nothing here
  // is near the tolerance.
  gco::pcurve* real = nurbs_curve(3, cubic, {0, 0, 0, 0.5, 1, 1, 1}, 0);
  trim_degenerate_pcurve_ends(real, 0.001);
  EXPECT_EQ(real->npoints, 5);
  // Every stored number has to be the same as before, not just close.
  EXPECT_EQ(std::vector<double>(real->points, real->points + 20), cubic);
  free_pcurve(&real);
  // Uses the first four points of the list. The tolerance of 10 is larger than the distance
  // between any two of them, so only the curve's kind can keep it from being trimmed.
  gco::pcurve* bspline = create_pcurve(700, 2, 4, cubic.data());
  trim_degenerate_pcurve_ends(bspline, 10.0);
  EXPECT_EQ(bspline->npoints, 4);
  free_pcurve(&bspline);
  trim_degenerate_pcurve_ends(nullptr, 0.001);
}

// A block of its own, freed with the holder.
struct block_holder {
  // Filled through add, which returns the slot index. The ids are 500 plus that index, and the log
  // messages checked below rely on it.
  gco_block b{};
  block_holder() { grow_gco_block(&b, 32); }
  ~block_holder() { free_gco_block(&b); }
  int add(int type, void* record) {
    // Grows a full block before the slot is taken; the reference to the slot is formed afterwards,
    // so a move of the slots cannot leave it dangling.
    if (b.count >= b.capacity) grow_gco_block(&b, 16);
    const int id = b.count++;
    gco_slot& s = b.slots[id];
    s.id = 500 + id;
    s.second_id = -1;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'g');
    s.record = record;
    return id;
  }
};

// A square face [0, 10]^2 at z = 0 on a bilinear psurface (or a plane); edges e0..e3 round
// it, each with a uv curve that names its use by its first x. `gap` starts the third edge
// at a vertex of its own, so the flagged use then bridges a real gap.
struct square_face {
  // Slot indices in the holder's block, -1 until add_square has filled them in.
  int surface = -1, face = -1;
  std::vector<int> edges;
};

// flagged_at is the position of the flagged use in the loop, or -1 for none. With plane set,
// corners is not read and may be empty.
square_face add_square(block_holder& h, const std::vector<double>& corners, bool plane,
                       int flagged_at, bool gap) {
  square_face sq;
  const double o[3] = {0, 0, 0};
  if (plane) {
    const double u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    // The surface goes in first. That keeps the edges out of slot 0, which matters because an edge
    // entry of 0 means a degenerate use.
    sq.surface = h.add(GCO_PLANE, create_plane(2500, 0, 0, 1, 0, o, u, v));
  } else {
    const double K[2] = {0, 1};
    sq.surface = h.add(GCO_PSURFACE, create_psurface(802, 1, 1, 2, 2, corners.data(), 0.0, K,
                                                      K, o, 0, 0, 0, 0, 0, 0, 0));
  }
  // The fifth point lies 0.5 above the corner (10, 10) and is used only when a gap is asked for.
  const double xy[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {10, 10.5}};
  std::vector<int> v;
  for (const auto& p : xy) {
    const double q[3] = {p[0], p[1], 0};
    v.push_back(h.add(GCO_VERTEX, create_vertex(2300, q, 0, 0, nullptr)));
  }
  // Each edge starts at the vertex where the one before it ends, and the fourth returns to vertex
  // 0. With a gap the third starts at vertex 4 instead of 2 and breaks that chain.
  const int ends[4][2] = {{0, 1}, {1, 2}, {gap ? 4 : 2, 3}, {3, 0}};
  for (const auto& e : ends) {
    const double* a = xy[e[0]];
    const double* b = xy[e[1]];
    const double line[6] = {a[0], a[1], 0, b[0], b[1], 0};
    const int c = h.add(GCO_STRING, create_string({gco::string_item{301, 2, line},
                                                   gco::string_item{304, 0, nullptr}}));
    // The vertices are given as slot indices; v translates the corner numbers into them.
    const int32_t faces[2] = {0, 0}, verts[2] = {v[e[0]], v[e[1]]};
    sq.edges.push_back(h.add(GCO_EDGE, create_edge(2200, c, 1, faces, verts)));
  }
  const int nuses = flagged_at >= 0 ? 5 : 4;
  gco::face* f = create_face(2100, 0, sq.surface, 1, nuses, 1);
  f->nedges[0] = nuses;
  // k counts real edges and u counts uses, so k stands still at the flagged use. With flagged_at =
  // 2 the uses get edges 0, 1, none, 2, 3.
  int k = 0;
  for (int u = 0; u < nuses; ++u) {
    const bool flag = u == flagged_at;
    f->edgeptr[u] = flag ? 0 : sq.edges[k];
    // A line from (k, 0) to (1, 1) whose first x is just a label, -1 for the flagged use. It does
    // not follow the edge on the surface.
    const double uv[8] = {flag ? -1.0 : (double)k, 0, 0, 1, 1, 1, 0, 1};
    f->edgecurve[u] = nurbs_curve(1, std::vector<double>(uv, uv + 8), {0, 1}, 0);
    if (!flag) ++k;
  }
  sq.face = h.add(GCO_FACE, f);
  return sq;
}

// The bottom row is 10 wide and the top row only dx_top, so a small value makes a side that is
// almost a point.
std::vector<double> flat(double dx_top) {
  // Rows v = 0 and v = 1; the top row's two points dx_top apart about x = 5.
  return {0, 0, 0, 1, 10, 0, 0, 1, 5 - dx_top / 2, 10, 0, 1, 5 + dx_top / 2, 10, 0, 1};
}

// The uv-curve tags of the face's uses in order (-1 the flagged use).
std::vector<int> use_tags(const gco::face* f) {
  std::vector<int> t;
  // Reads the first loop only, the one loop these faces have.
  for (int u = 0; u < f->nedges[0]; ++u) t.push_back((int)f->edgecurve[u]->points[0]);
  return t;
}

TEST_F(RezurCleanup, FlaggedDegenerateUseOnAFlatSurfaceGoesWhereTheLoopCloses) {
  // All four sides are 10 long, so no tolerance used by the check can turn one into a point.
  const std::vector<double> corners = {0, 0, 0, 1, 10, 0, 0, 1, 0, 10, 0, 1, 10, 10, 0, 1};
  struct flag_case {
    const char* what;
    // At position 0 the use before the flagged one is the last in the loop, so this case tests
    // that the search for neighbours wraps round.
    int at;
    bool gap;
    // Tags expected afterwards. In the gap case -1 stays: edge 1 ends at (10, 10) and edge 2
    // starts at (10, 10.5), so the loop would be open without the flagged use.
    std::vector<int> tags;
  } cases[] = {
      {"between two edges", 2, false, {0, 1, 2, 3}},
      {"first in its loop", 0, false, {0, 1, 2, 3}},
      {"bridging a gap", 2, true, {0, 1, -1, 2, 3}},
  };
  for (const flag_case& c : cases) {
    SCOPED_TRACE(c.what);
    block_holder h;
    const square_face sq = add_square(h, corners, false, c.at, c.gap);
    auto* s = static_cast<gco::psurface*>(h.b.slots[sq.surface].record);
    const std::vector<double> uv = surface_grid(s, 6);
    const std::vector<double> before = surface_points(s, uv);
    check_face_degenerate_edges(&h.b, sq.face);
    auto* f = static_cast<gco::face*>(h.b.slots[sq.face].record);
    // The uv curves must move up together with the edge entries; a tag out of order would mean
    // they had come apart.
    EXPECT_EQ(use_tags(f), c.tags);
    // The total kept for the face has to agree with the shortened loop.
    EXPECT_EQ(face_edge_use_count(f), (int)c.tags.size());
    EXPECT_LT(max_gap(before, surface_points(s, uv)), 1e-12);  // the surface is untouched
    const std::string text = log();
    // The text is searched as one block, so the order of the lines counts too. Only the last line
    // depends on whether the flag could be removed.
    const std::string expect =
        "Error in face id " + std::to_string(sq.face) + " miptr " +
        std::to_string(500 + sq.face) + " definition\n" +
        " - degenerate edge flagged but its surface (gco id " + std::to_string(sq.surface) +
        ") is not degenerate ...\n" +
        "   attempting to reset surface using slacker tolerance ...\n" +
        "   Error: Unable to reset surface gco id " + std::to_string(sq.surface) + "\n" +
        (c.gap ? "" : " - degenerate edge flag removed\n");
    EXPECT_NE(text.find(expect), std::string::npos) << text;
    // The next face starts a fresh log.
    reset_progress_log();
    progress_log.name = dir_.file("progress.log");
    ASSERT_EQ(open_progress_file(), 0);
  }
}

TEST_F(RezurCleanup, DegenerateSideIsCollapsedAndTheFlagStays) {
  struct side_case {
    const char* what;
    // Width of the top side. 5e-5 is already within 1e-4 and passes silently; 5e-3 misses that, is
    // reported, and is then closed at 1e-2.
    double apart;
    const char* line;  // "" none
  } cases[] = {
      {"within 1e-4", 5e-5, ""},
      {"at the slacker 1e-2", 5e-3, "   surface reset successfully to tolerance 0.010000\n"},
  };
  for (const side_case& c : cases) {
    SCOPED_TRACE(c.what);
    block_holder h;
    const square_face sq = add_square(h, flat(c.apart), false, 2, false);
    check_face_degenerate_edges(&h.b, sq.face);
    auto* s = static_cast<gco::psurface*>(h.b.slots[sq.surface].record);
    // The top row is one point, their mean.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s->rows[1][k], s->rows[1][4 + k]);
    // The two points lie at 5 - apart / 2 and 5 + apart / 2, so their mean is 5.
    EXPECT_NEAR(s->rows[1][0], 5.0, 1e-12);
    // Two places on the collapsed side, v = 1, which must now evaluate to the same point.
    const double uv[4] = {0.2, 1.0, 0.9, 1.0};
    double p[6];
    ASSERT_EQ(eval_psurface_points(s, 2, uv, p), 0);
    EXPECT_LT(std::hypot(p[0] - p[3], p[1] - p[4], p[2] - p[5]), 1e-12);
    auto* f = static_cast<gco::face*>(h.b.slots[sq.face].record);
    // Edges 1 and 2 share a vertex, so the flag could have been dropped, but it stays because the
    // surface now really has a degenerate side there.
    EXPECT_EQ(use_tags(f), (std::vector<int>{0, 1, -1, 2, 3}));
    const std::string text = log();
    EXPECT_EQ(text.find("degenerate edge flag removed"), std::string::npos);
    if (*c.line)
      EXPECT_NE(text.find(c.line), std::string::npos) << text;
    else
      EXPECT_EQ(text.find("Error in face id"), std::string::npos) << text;
    // A new log for each case; otherwise the error text of one case would be found again in the
    // next.
    reset_progress_log();
    progress_log.name = dir_.file("progress.log");
    ASSERT_EQ(open_progress_file(), 0);
  }
}

TEST_F(RezurCleanup, FaceOnAPlaneOrWithoutAFlagIsLeftAlone) {
  block_holder h;
  // The flagged use sits between edges that meet, just as in the case where it is removed, so only
  // the plane makes the difference.
  const square_face on_plane = add_square(h, {}, true, 2, false);
  check_face_degenerate_edges(&h.b, on_plane.face);
  EXPECT_EQ(use_tags(static_cast<gco::face*>(h.b.slots[on_plane.face].record)),
            (std::vector<int>{0, 1, -1, 2, 3}));
  const std::vector<double> corners = {0, 0, 0, 1, 10, 0, 0, 1, 0, 10, 0, 1, 10, 10, 0, 1};
  // Goes into the same block after the first square, so its slots start higher and the check has
  // to go by the indices stored in the face.
  const square_face unflagged = add_square(h, corners, false, -1, false);
  check_face_degenerate_edges(&h.b, unflagged.face);
  EXPECT_EQ(use_tags(static_cast<gco::face*>(h.b.slots[unflagged.face].record)),
            (std::vector<int>{0, 1, 2, 3}));
  check_face_degenerate_edges(&h.b, on_plane.surface);  // not a face
  // An index past the filled slots is ignored, as is the missing block on the next line.
  check_face_degenerate_edges(&h.b, 999);
  check_face_degenerate_edges(nullptr, 0);
  // None of the calls in this test may write a message, the ones with unusable arguments included.
  EXPECT_EQ(log(), "");
}

}  // namespace
