// psurface trimming and control-net knot insertion against Open CASCADE's segment and knot
// insertion.
#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/psurface_trim.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_conversions.h"

namespace {

// A copy made through the record constructor, so the trim may re-lay its rows.
gco::psurface* owned_copy(gco::psurface* s) { return copy_psurface(&s); }

// Trimming restarts the cut direction at 0, so parameter s of the trimmed surface is compared with
// a + s on the reference, while the other direction keeps its range o0 to o1. With a = 0.3 and b =
// 2.6, the last step has s = 2.3 and is held against 2.6 on the reference. Returns the largest
// distance over a 13 by 13 grid.
double gap_after_trim(const gco::psurface* t, const Handle(Geom_BSplineSurface)& ref, int dir,
                      double a, double b, double o0, double o1) {
  double worst = 0.0;
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 12; ++j) {
      const double s = (b - a) * i / 12.0, r = o0 + (o1 - o0) * j / 12.0;
      const double uv[2] = {dir == 1 ? s : r, dir == 1 ? r : s};
      double p[3];
      // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
      // compile in a function that returns double.
      EXPECT_EQ(eval_psurface_points(t, 1, uv, p), 0);
      const gp_Pnt q = dir == 1 ? ref->Value(a + s, r) : ref->Value(r, a + s);
      worst = std::max(worst, std::hypot(p[0] - q.X(), p[1] - q.Y(), p[2] - q.Z()));
    }
  return worst;
}

TEST(TrimPsurface, KeepsTheShapeOverTheNewRange) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 8; ++trial) {
    // Even trials cut u and odd ones v; trials 0, 3 and 6 are rational, and trials 4 to 7 ask for
    // repeated knots.
    const int dir = 1 + trial % 2;
    gco::psurface* src = oracle::random_nurbs_psurface(rng, 3, 2, 6, 5, trial % 3 == 0, trial > 3);
    gco::psurface* s = owned_copy(src);
    Handle(Geom_BSplineSurface) ref = oracle::to_occt_surface(*src);
    const double* k = dir == 1 ? s->uknots : s->vknots;
    // A record stores points + degree - 1 knots: 6 columns of degree 3 give 8 and 5 rows of degree
    // 2 give 6, hence the + 2 and + 1.
    const int m = dir == 1 ? s->ncols + 2 : s->nrows + 1;
    // The end values are copied out before the trim, which changes the record in place; the knot
    // pointer and count are fetched again afterwards.
    const double k0 = k[0], k1 = k[m - 1];
    const double a = k0 + 0.25 * (k1 - k0), b = k0 + 0.75 * (k1 - k0);
    ASSERT_EQ(dir == 1 ? trim_psurface_u(s, a, b) : trim_psurface_v(s, a, b), 0);
    const double* nk = dir == 1 ? s->uknots : s->vknots;
    const int nm = dir == 1 ? s->ncols + 2 : s->nrows + 1;
    EXPECT_EQ(nk[0], 0.0);
    EXPECT_NEAR(nk[nm - 1], b - a, 1e-12);
    // Segment cuts its own object, so it works on a copy; the uncut reference is still needed for
    // the gap check.
    Handle(Geom_BSplineSurface) seg = Handle(Geom_BSplineSurface)::DownCast(ref->Copy());
    if (dir == 1) seg->Segment(a, b, ref->VKnot(1), ref->VKnot(ref->NbVKnots()));
    else seg->Segment(ref->UKnot(1), ref->UKnot(ref->NbUKnots()), a, b);
    // Equal pole counts show that the trim leaves no surplus control points behind, which the
    // shape check alone would not notice.
    EXPECT_EQ(dir == 1 ? s->ncols : s->nrows, dir == 1 ? seg->NbUPoles() : seg->NbVPoles()) << trial;
    const double* ok = dir == 1 ? s->vknots : s->uknots;
    const int om = dir == 1 ? s->nrows + 1 : s->ncols + 2;
    EXPECT_LT(gap_after_trim(s, ref, dir, a, b, ok[0], ok[om - 1]), 1e-10 * oracle::net_size(*src))
        << trial;
    // The two surfaces come from different makers, so each goes back through its own release
    // function.
    free_psurface(&s);
    oracle::free_test_psurface(&src);
  }
}

TEST(TrimPsurface, WholeRangeShortRangeAndFlags) {
  std::mt19937 rng(9);
  gco::psurface* src = oracle::random_nurbs_psurface(rng, 3, 3, 5, 5, false, false);
  gco::psurface* s = owned_copy(src);
  const double k0 = s->uknots[0], k1 = s->uknots[s->ncols + 1];
  // Planted marks: they must survive a call that does nothing or fails, and be reset by a real
  // cut.
  s->closure_cache = 7;
  s->uclosed = 1;
  ASSERT_EQ(trim_psurface_u(s, k0 + 1e-9 * (k1 - k0), k1), 0);  // the whole range: untouched
  EXPECT_EQ(s->closure_cache, 7);
  EXPECT_EQ(s->uclosed, 1);
  EXPECT_EQ(s->uknots[0], k0);
  EXPECT_EQ(trim_psurface_u(s, k0, k0 + 1e-5 * (k1 - k0)), -1);  // below 1e-4 of the range
  EXPECT_EQ(trim_psurface_u(s, k1, k0), -1);
  EXPECT_EQ(s->ncols, 5);
  {
    // A cut outside the knot range fails with the message and changes nothing.
    testlog::captured_log log;
    std::vector<double> knots(s->uknots, s->uknots + 7);
    // The upper limit lies half a range past the last knot, so the cut fails even though its lower
    // limit is inside. All 7 knots (5 columns of degree 3) are compared exactly with the copy
    // taken before.
    EXPECT_EQ(trim_psurface_u(s, k0 + 0.2 * (k1 - k0), k1 + 0.5 * (k1 - k0)), -1);
    EXPECT_NE(log.text().find("Error in parametric trimming of surface"), std::string::npos);
    EXPECT_EQ(s->ncols, 5);
    EXPECT_EQ(std::vector<double>(s->uknots, s->uknots + 7), knots);
    EXPECT_EQ(s->closure_cache, 7);
  }
  // A real cut to the first half resets both marks, since they described the sides of the old
  // range.
  ASSERT_EQ(trim_psurface_u(s, k0, k0 + 0.5 * (k1 - k0)), 0);
  EXPECT_EQ(s->closure_cache, 0);
  EXPECT_EQ(s->uclosed, 0);
  free_psurface(&s);
  oracle::free_test_psurface(&src);
}

TEST(TrimPsurface, UniformKindsKeepTheirShape) {
  // A Bspline cut at its own knots stays 's'; cut elsewhere it becomes 'n' with the cut
  // knots, so it keeps its shape; a Bezier cut anywhere likewise.
  std::mt19937 rng(21);
  // With degree 3 the six-column Bspline runs over 0 to 3 with knots at whole numbers, so 1 to 2
  // is a cut at knots and 0.3 to 2.6 is not. The four-column Bezier runs over 0 to 1.
  const struct {
    char kind;
    int ncols;
    double a, b;
    char after;
  } cases[] = {{'s', 6, 1.0, 2.0, 's'}, {'s', 6, 0.3, 2.6, 'n'}, {'z', 4, 0.2, 0.7, 'n'}};
  for (const auto& k : cases) {
    std::vector<double> pts = oracle::random_points(rng, k.ncols * 3, 4.0, false);
    gco::psurface* s = create_psurface(k.kind == 's' ? 800 : 801, 3, 2, k.ncols, 3, pts.data(), 0.0);
    ASSERT_NE(s, nullptr);
    Handle(Geom_BSplineSurface) ref = oracle::to_occt_surface(*s);
    ASSERT_EQ(trim_psurface_u(s, k.a, k.b), 0);
    EXPECT_EQ(s->kind, k.after);
    // Three rows of degree 2 in v make one uniform span, so the uncut direction runs from 0 to 1.
    EXPECT_LT(gap_after_trim(s, ref, 1, k.a, k.b, 0.0, 1.0), 1e-10 * oracle::net_size(*s));
    free_psurface(&s);
  }
}

TEST(NetInsertKnot, EveryRowKeepsItsCurve) {
  std::mt19937 rng(4);
  for (int dir = 1; dir <= 2; ++dir) {
    for (int rational = 0; rational <= 1; ++rational) {
      gco::psurface* src = oracle::random_nurbs_psurface(rng, 3, 3, 6, 5, rational, false);
      const int nc = src->ncols, nr = src->nrows, times = 2;
      // Room for two more columns and two more rows, so that the same arrays serve either
      // direction; the insertion grows the net in place.
      const int cap = (nc + times) * (nr + times);
      std::vector<double> net(3 * cap), w(cap);
      for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c) {
          for (int i = 0; i < 3; ++i) net[3 * (r * nc + c) + i] = src->rows[r][4 * c + i];
          w[r * nc + c] = src->rows[r][4 * c + 3];
        }
      double* k = dir == 1 ? src->uknots : src->vknots;
      const int m = dir == 1 ? nc + 2 : nr + 2;
      std::vector<double> knots(k, k + m);
      knots.resize(m + times);
      // With degree 3 the first three knots are the start value, so u lies strictly inside the
      // span after knots[3] and its two copies must land at indices 4 and 5.
      const double u = knots[3] + 0.37 * (knots[4] - knots[3]);
      int ncols = nc, nrows = nr;
      Handle(Geom_BSplineSurface) ref = oracle::to_occt_surface(*src);
      if (dir == 1) {
        ASSERT_EQ(net_insert_knot_dir1(net.data(), &ncols, nr, 3, knots.data(), rational, w.data(), u, times), 0);
        ref->InsertUKnot(u, times, 1e-12);
        ASSERT_EQ(ncols, ref->NbUPoles());
      } else {
        ASSERT_EQ(net_insert_knot_dir2(net.data(), nc, &nrows, 3, knots.data(), rational, w.data(), u, times), 0);
        ref->InsertVKnot(u, times, 1e-12);
        ASSERT_EQ(nrows, ref->NbVPoles());
      }
      const double size = oracle::net_size(*src);
      for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) {
          const gp_Pnt P = ref->Pole(c + 1, r + 1);
          // The row stride is the updated ncols: after inserting in direction 1 the rows are
          // packed 8 points apart, no longer 6.
          const double* q = &net[3 * (r * ncols + c)];
          // The net was copied without the record's origin, which the reference's poles include,
          // so it is added back here.
          ASSERT_NEAR(q[0] + src->origin[0], P.X(), 1e-10 * size) << dir << rational << r << c;
          ASSERT_NEAR(q[1] + src->origin[1], P.Y(), 1e-10 * size);
          ASSERT_NEAR(q[2] + src->origin[2], P.Z(), 1e-10 * size);
          if (rational) {
            ASSERT_NEAR(w[r * ncols + c], ref->Weight(c + 1, r + 1), 1e-10);
          }
        }
      EXPECT_EQ(knots[4], u);
      EXPECT_EQ(knots[5], u);
      oracle::free_test_psurface(&src);
    }
  }
}

TEST(NetInsertKnot, ExistingKnotRaisesItsMultiplicity) {
  // Five points of degree 2 need 6 knots; the net is widened to six points and the trailing 0 in
  // the knot list is a spare slot for the seventh knot.
  std::vector<double> net = {0, 0, 0, 1, 2, 0, 2, 2, 0, 3, 0, 0, 4, 1, 0};
  net.resize(3 * 6);
  std::vector<double> knots = {0, 0, 1, 1, 2, 2, 0};
  int ncols = 5;
  ASSERT_EQ(net_insert_knot_dir1(net.data(), &ncols, 1, 2, knots.data(), 0, nullptr, 1.0, 1), 0);
  EXPECT_EQ(ncols, 6);
  EXPECT_EQ(std::vector<double>(knots.begin(), knots.begin() + 7),
            (std::vector<double>{0, 0, 1, 1, 1, 2, 2}));
  // The knot is already double, so some knot differences around it are zero; a division by one of
  // them would show up here as an infinity or NaN.
  for (double x : net) EXPECT_TRUE(std::isfinite(x));
  // The curve passed through the point at the double knot; now two points sit there.
  for (int i : {2, 3}) {
    EXPECT_EQ(net[3 * i], 2.0);
    EXPECT_EQ(net[3 * i + 1], 2.0);
  }
}

}  // namespace
