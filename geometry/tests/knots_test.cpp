// Knot vectors, knot insertion, cutting, psurface knot changes and the Bezier
// point-and-derivative by subdivision.
#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <random>
#include <vector>

#include "framework/run_log.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/psurface_eval.h"
#include "support/occt_oracle.h"
#include "testsupport/param_names.h"

namespace {

// A curve as the raw arrays of the knot routines, with room to grow.
struct raw_curve {
  int p = 0, n = 0;
  bool rational = false;
  std::vector<double> pts;      // 3 per point
  std::vector<double> weights;  // n
  std::vector<double> knots;    // n + p - 1
  void reserve(int extra) {
    pts.resize(3 * (n + extra));
    weights.resize(n + extra);
    knots.resize(n + p - 1 + extra);
  }
  Handle(Geom_BSplineCurve) occt() const {
    std::vector<double> xyzw(4 * n);
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < 3; ++c) xyzw[4 * i + c] = pts[3 * i + c];
      xyzw[4 * i + 3] = rational ? weights[i] : 1.0;
    }
    std::vector<double> k(knots.begin(), knots.begin() + n + p - 1);
    gco::pcurve* pc = oracle::make_nurbs_pcurve(p, xyzw, k, nullptr, rational ? 1 : 0);
    Handle(Geom_BSplineCurve) c = oracle::to_occt_curve(*pc);
    free_pcurve(&pc);
    return c;
  }
};

raw_curve random_raw(std::mt19937& rng, int p, int n, double a, double b, bool rational,
                     bool repeats) {
  raw_curve c;
  c.p = p;
  c.n = n;
  c.rational = rational;
  std::vector<double> xyzw = oracle::random_points(rng, n, 10.0, rational);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) c.pts.push_back(xyzw[4 * i + k]);
    c.weights.push_back(xyzw[4 * i + 3]);
  }
  c.knots = oracle::random_stored_knots(rng, p, n, a, b, repeats);
  return c;
}

double gap(const gp_Pnt& a, const gp_Pnt& b) { return a.Distance(b); }

// --- Knot vector tables -------------------------------------------------------------

struct UniformCase {
  int p, m;
  std::vector<double> knots;
};
class UniformKnots : public ::testing::TestWithParam<UniformCase> {};
TEST_P(UniformKnots, Values) {
  const UniformCase& c = GetParam();
  std::vector<double> k(c.m, -1.0);
  util_uniform_knots(c.p, c.m, k.data());
  EXPECT_EQ(k, c.knots);
}
INSTANTIATE_TEST_SUITE_P(Knots, UniformKnots,
                         ::testing::Values(UniformCase{1, 2, {0, 1}},
                                           UniformCase{3, 6, {0, 0, 0, 1, 1, 1}},
                                           UniformCase{3, 7, {0, 0, 0, 1, 2, 2, 2}},
                                           UniformCase{2, 5, {0, 0, 1, 2, 2}}),
                         [](const ::testing::TestParamInfo<UniformCase>& info) {
                           return "p" + std::to_string(info.param.p) + "_m" +
                                  std::to_string(info.param.m);
                         });

TEST(Knots, UniformMultiplicities) {
  int count = 0;
  double* v = nullptr;
  int* k = nullptr;
  util_uniform_knot_mults(3, 5, &count, &v, &k);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(std::vector<int>(k, k + 3), (std::vector<int>{3, 1, 3}));
  delete[] v;
  delete[] k;
  util_uniform_knot_mults(3, 3, &count, &v, &k);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(v[0], 0.0);
  EXPECT_EQ(k[0], 3);
  delete[] v;
  delete[] k;
}

struct UniqueCase {
  const char* name;
  std::vector<double> knots;
  double fraction;  // 0: unique_knots
  std::vector<double> values;
  std::vector<int> mults;
};
class UniqueKnots : public ::testing::TestWithParam<UniqueCase> {};
TEST_P(UniqueKnots, Groups) {
  const UniqueCase& c = GetParam();
  int count = -1;
  double* v = nullptr;
  int* k = nullptr;
  if (c.fraction == 0.0)
    unique_knots(c.knots.data(), (int)c.knots.size(), &count, &v, &k);
  else
    merge_close_knots(c.knots.data(), (int)c.knots.size(), c.fraction, &count, &v, &k);
  ASSERT_EQ(count, (int)c.values.size());
  EXPECT_EQ(std::vector<double>(v, v + count), c.values);
  EXPECT_EQ(std::vector<int>(k, k + count), c.mults);
  delete[] v;
  delete[] k;
}
INSTANTIATE_TEST_SUITE_P(
    Knots, UniqueKnots,
    ::testing::Values(
        UniqueCase{"repeated_ends", {0, 0, 0, 1, 2, 2, 2}, 0.0, {0, 1, 2}, {3, 1, 3}},
        // 1e-8 of the range apart: one value.
        UniqueCase{"within_1em8", {0, 0, 1, 1 + 1e-8, 2, 2}, 0.0, {0, 1, 2}, {2, 2, 2}},
        // A creep of 0.6e-7 per step splits once it is 1e-7 from the group's first value.
        UniqueCase{"creep", {0, 0.6e-7, 1.2e-7, 1.8e-7, 1}, 0.0, {0, 1.2e-7, 1}, {2, 2, 1}},
        // The caller's fraction.
        UniqueCase{"fraction_0_01", {0, 0.001, 0.5, 1}, 0.01, {0, 0.5, 1}, {2, 1, 1}},
        UniqueCase{"fraction_1em8", {0, 0.001, 0.5, 1}, 1e-8, {0, 0.001, 0.5, 1}, {1, 1, 1, 1}}),
    [](const ::testing::TestParamInfo<UniqueCase>& info) { return std::string(info.param.name); });

TEST(Knots, DistinctKnotsScanTheDomain) {
  // p 3: the first knot, then positions 3 .. m - 3 (the domain's breaks).
  const std::vector<double> k = {0, 0, 0, 1, 1, 2.5, 4, 4, 4};
  int count = 0;
  double* v = nullptr;
  get_distinct_knots(k.data(), (int)k.size(), 3, &count, &v);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{0, 1, 2.5, 4}));
  delete[] v;
}

// --- Knot insertion -------------------------------------------------------------------

// Inserting a knot leaves the curve where it was and gives Open CASCADE's control points.
TEST(InsertKnot, KeepsTheShapeAndMatchesOpenCascade) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> times(1, 3);
  for (int round = 0; round < 40; ++round) {
    const int p = 1 + round % 7;
    const bool rational = round % 2 == 1;
    raw_curve c = random_raw(rng, p, p + 5, -1.0, 3.0, rational, round % 3 == 0);
    Handle(Geom_BSplineCurve) before = c.occt();
    std::uniform_real_distribution<double> where(-1.0, 3.0);
    double u = where(rng);
    int r = std::min(times(rng), p);
    // Insert an existing interior knot now and then (raising its multiplicity).
    if (round % 5 == 0) {
      u = c.knots[p];
      r = 1;
      int mult = 0;
      for (double k : c.knots) mult += k == u;
      if (mult >= p) continue;
    }
    c.reserve(r);
    int n = c.n;
    ASSERT_EQ(insert_knot(c.pts.data(), &n, p, c.knots.data(), rational ? 1 : 0,
                          c.weights.data(), 3, u, r),
              0);
    ASSERT_EQ(n, c.n + r);
    c.n = n;
    Handle(Geom_BSplineCurve) after = c.occt();
    Handle(Geom_BSplineCurve) ref = Handle(Geom_BSplineCurve)::DownCast(before->Copy());
    ref->InsertKnot(u, r, 0.0, Standard_True);
    ASSERT_EQ(ref->NbPoles(), n) << "round " << round;
    for (int i = 1; i <= n; ++i) {
      EXPECT_LE(gap(after->Pole(i), ref->Pole(i)), 1e-11 * 10.0) << "round " << round;
      EXPECT_NEAR(after->Weight(i), ref->Weight(i), 1e-12);
    }
    for (int s = 0; s <= 50; ++s) {
      const double t = -1.0 + 4.0 * s / 50.0;
      EXPECT_LE(gap(after->Value(t), before->Value(t)), 1e-11 * 10.0);
    }
  }
}

// No snapping: a value 0.5e-7 of the range above a knot goes in front of that knot, as
// itself (the knot vector then steps back by less than the knot tolerance, which Open
// CASCADE would refuse); its points are those of inserting the knot itself, to within the
// step.
TEST(InsertKnot, ValueNextToAKnotKeepsItsOwnValue) {
  std::mt19937 rng(1);
  raw_curve c = random_raw(rng, 3, 6, 0.0, 10.0, false, false);
  const double k = c.knots[3];
  const double u = k + 0.5e-7 * 10.0;
  Handle(Geom_BSplineCurve) ref = c.occt();
  ref->InsertKnot(k, 1, 0.0, Standard_True);
  c.reserve(1);
  int n = c.n;
  ASSERT_EQ(insert_knot(c.pts.data(), &n, 3, c.knots.data(), 0, nullptr, 3, u, 1), 0);
  ASSERT_EQ(n, 7);
  EXPECT_EQ(c.knots[3], u);
  EXPECT_EQ(c.knots[4], k);
  for (int i = 0; i < n; ++i) {
    const gp_Pnt q(c.pts[3 * i], c.pts[3 * i + 1], c.pts[3 * i + 2]);
    EXPECT_LE(gap(q, ref->Pole(i + 1)), 1e-5);
  }
}

TEST(InsertKnot, RefusesWhatItCannotDo) {
  double pts[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
  double knots[4] = {0, 0, 1, 1};
  int n = 3;
  EXPECT_EQ(insert_knot(pts, &n, 3, knots, 0, nullptr, 3, 0.5, 1), -1);  // n < p + 1
  double w[3] = {1, 0, 1};
  EXPECT_EQ(insert_knot(pts, &n, 2, knots, 1, w, 3, 0.5, 1), -1);  // a zero weight
  EXPECT_EQ(n, 3);
}

// --- Cutting --------------------------------------------------------------------------

// Both sides of a cut at a random value are the curve's own pieces (Open CASCADE Segment).
TEST(CutBspline, PiecesMatchOpenCascadeSegments) {
  std::mt19937 rng(9);
  for (int round = 0; round < 42; ++round) {
    const int p = 1 + round % 7;
    const int side = 1 + round % 2;
    const bool rational = round % 3 == 0;
    raw_curve c = random_raw(rng, p, p + 4, 0.0, 5.0, rational, round % 4 == 1);
    Handle(Geom_BSplineCurve) whole = c.occt();
    std::uniform_real_distribution<double> where(0.3, 4.7);
    const double u = where(rng);
    int n = c.n;
    ASSERT_EQ(cut_bspline_at_param(c.pts.data(), &n, p, c.knots.data(), rational ? 1 : 0,
                                   c.weights.data(), 3, u, side),
              0);
    ASSERT_LE(n, c.n);
    c.n = n;
    const double a = side == 1 ? 0.0 : u, b = side == 1 ? u : 5.0;
    EXPECT_DOUBLE_EQ(c.knots[0], a);
    EXPECT_DOUBLE_EQ(c.knots[n + p - 2], b);
    Handle(Geom_BSplineCurve) piece = c.occt();
    Handle(Geom_BSplineCurve) ref = Handle(Geom_BSplineCurve)::DownCast(whole->Copy());
    ref->Segment(a, b);
    for (int s = 0; s <= 20; ++s) {
      const double t = a + (b - a) * s / 20.0;
      EXPECT_LE(gap(piece->Value(t), whole->Value(t)), 1e-10) << "round " << round;
      EXPECT_LE(gap(piece->Value(t), ref->Value(t)), 1e-10) << "round " << round;
    }
  }
}

// Side 2 at 5e-7 of the range below an interior knot: cut at the knot, then the first piece
// extended back to the requested value, so no interval shorter than 10 tol remains.
TEST(CutBspline, NearKnotSnapsThenExtends) {
  std::mt19937 rng(3);
  for (int side = 1; side <= 2; ++side) {
    raw_curve c = random_raw(rng, 3, 8, 0.0, 10.0, false, false);
    Handle(Geom_BSplineCurve) whole = c.occt();
    const double tol = 1e-7 * 10.0;
    const double k = c.knots[4];
    const double u = side == 2 ? k - 5.0 * tol : k + 5.0 * tol;
    int n = c.n;
    ASSERT_EQ(cut_bspline_at_param(c.pts.data(), &n, 3, c.knots.data(), 0, nullptr, 3, u, side),
              0);
    const int m = n + 2;
    EXPECT_EQ(side == 2 ? c.knots[0] : c.knots[m - 1], u);
    for (int i = 0; i + 1 < m; ++i) {
      const double d = c.knots[i + 1] - c.knots[i];
      EXPECT_TRUE(d == 0.0 || d >= 10.0 * tol) << "interval " << i << " of side " << side;
    }
    c.n = n;
    Handle(Geom_BSplineCurve) piece = c.occt();
    const double a = side == 2 ? u : 0.0, b = side == 2 ? 10.0 : u;
    for (int s = 0; s <= 20; ++s) {
      const double t = a + (b - a) * s / 20.0;
      EXPECT_LE(gap(piece->Value(t), whole->Value(t)), 1e-9);
    }
  }
}

// Side 1 exactly at the last knot leaves the curve as it was.
TEST(CutBspline, AtTheEndChangesNothing) {
  std::mt19937 rng(5);
  raw_curve c = random_raw(rng, 4, 9, 0.0, 3.0, true, true);
  raw_curve orig = c;
  int n = c.n;
  ASSERT_EQ(cut_bspline_at_param(c.pts.data(), &n, 4, c.knots.data(), 1, c.weights.data(), 3, 3.0,
                                 1),
            0);
  ASSERT_EQ(n, orig.n);
  for (size_t i = 0; i < orig.pts.size(); ++i) EXPECT_NEAR(c.pts[i], orig.pts[i], 1e-12);
  EXPECT_EQ(c.knots, orig.knots);
  for (int k = n - 1; k < n + 3; ++k) EXPECT_EQ(c.knots[k], 3.0);
}

// Beyond the range the end piece is extended: its polynomial continued (Open CASCADE
// evaluates the end span's polynomial outside the range).
TEST(CutBspline, OutsideTheRangeExtendsTheEndPiece) {
  std::mt19937 rng(6);
  raw_curve c = random_raw(rng, 3, 6, 0.0, 4.0, false, false);
  Handle(Geom_BSplineCurve) whole = c.occt();
  int n = c.n;
  ASSERT_EQ(cut_bspline_at_param(c.pts.data(), &n, 3, c.knots.data(), 0, nullptr, 3, -0.5, 2), 0);
  EXPECT_EQ(n, c.n);
  EXPECT_EQ(c.knots[0], -0.5);
  c.n = n;
  Handle(Geom_BSplineCurve) piece = c.occt();
  for (double t : {-0.5, -0.2, 0.5, 3.9}) EXPECT_LE(gap(piece->Value(t), whole->Value(t)), 1e-9);
}

TEST(CutBspline, RefusalsLeaveTheArraysAlone) {
  std::mt19937 rng(7);
  raw_curve c = random_raw(rng, 2, 5, 0.0, 1.0, false, false);
  const raw_curve orig = c;
  int n = c.n;
  EXPECT_EQ(cut_bspline_at_param(c.pts.data(), &n, 2, c.knots.data(), 0, nullptr, 3, 0.5, 3), -1);
  EXPECT_EQ(cut_bspline_at_param(c.pts.data(), &n, 2, c.knots.data(), 1, nullptr, 3, 0.5, 1), -1);
  n = 2;  // fewer points than degree + 1
  EXPECT_EQ(cut_bspline_at_param(c.pts.data(), &n, 2, c.knots.data(), 0, nullptr, 3, 0.5, 1), -1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(c.pts, orig.pts);
  EXPECT_EQ(c.knots, orig.knots);
}

// --- psurface knots -----------------------------------------------------------------

TEST(PsurfaceKnots, UniformKnotsBecomeExplicit) {
  std::mt19937 rng(8);
  std::vector<double> pts = oracle::random_points(rng, 5 * 4, 3.0, false);
  gco::psurface* s = oracle::make_psurface('s', 3, 2, 5, 4, pts, {}, {}, nullptr, 0);
  s->uniform_u = s->uniform_v = 1;
  const double uv[6] = {0.3, 0.2, 1.7, 1.9, 2.0, 0.0};
  double before[9], after[9];
  ASSERT_EQ(eval_psurface_points(s, 3, uv, before), 0);
  ASSERT_EQ(psurface_set_uniform_knots(s), 0);
  EXPECT_EQ(s->kind, 'n');
  EXPECT_EQ(s->uniform_u, 0);
  EXPECT_EQ(s->uniform_v, 0);
  ASSERT_NE(s->uknots, nullptr);
  EXPECT_EQ(std::vector<double>(s->uknots, s->uknots + 7), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
  EXPECT_EQ(std::vector<double>(s->vknots, s->vknots + 5), (std::vector<double>{0, 0, 1, 2, 2}));
  ASSERT_EQ(eval_psurface_points(s, 3, uv, after), 0);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(after[k], before[k], 1e-14);
  // A Nurbs surface is left alone.
  EXPECT_EQ(psurface_set_uniform_knots(s), 0);
  oracle::free_test_psurface(&s);
}

// A net whose knot of multiplicity degree + 1 duplicates a column (row) within tol loses
// the copy; the reduced arrays are exactly those of the surface without it.
struct ReduceCase {
  int dir;         // 0 u, 1 v
  bool at_end;     // the doubled knot is the last one
  double offset;   // distance of the duplicate from its twin, in units of tol
  int result;
};
class ReduceKnots : public ::testing::TestWithParam<ReduceCase> {};

TEST_P(ReduceKnots, DropsDuplicates) {
  const ReduceCase& rc = GetParam();
  const double tol = 1e-3;
  std::mt19937 rng(12);
  // Base: degrees 2 (u) and 2 (v), 5 x 5 net, interior knot of multiplicity 2 in both.
  const int p = 2, nc = 5, nr = 5;
  std::vector<double> base = oracle::random_points(rng, nc * nr, 4.0, true);
  std::vector<double> uk = {0, 0, 1, 1, 2, 2};  // ncols 5
  std::vector<double> vk = {0, 0, 1, 1, 2, 2};  // nrows 5
  const int dup = rc.at_end ? (rc.dir == 0 ? nc - 1 : nr - 1) : 2;  // position doubled
  // Build the doubled net: position dup appears twice (the copy moved by offset).
  const int nc2 = rc.dir == 0 ? nc + 1 : nc, nr2 = rc.dir == 1 ? nr + 1 : nr;
  std::vector<double> net;
  for (int r = 0; r < nr2; ++r) {
    for (int c = 0; c < nc2; ++c) {
      int sr = r, sc = c;
      bool copy = false;
      if (rc.dir == 0 && c > dup) sc = c - 1, copy = c == dup + 1;
      if (rc.dir == 1 && r > dup) sr = r - 1, copy = r == dup + 1;
      const double* q = &base[4 * (sr * nc + sc)];
      net.insert(net.end(), q, q + 4);
      if (copy) net[net.size() - 4] += rc.offset * tol;
    }
  }
  std::vector<double> uk2 = uk, vk2 = vk;
  std::vector<double>& grow = rc.dir == 0 ? uk2 : vk2;
  const double knot = rc.at_end ? grow.back() : grow[2];
  grow.insert(grow.begin() + (rc.at_end ? (long)grow.size() : 2), knot);
  if (rc.at_end) {
    // The twin of the last point is the point before it; the copy sits before the last.
    // Exchange so that the moved copy is the dropped one (positions b .. b + e - 1).
    for (int line = 0; line < (rc.dir == 0 ? nr2 : nc2); ++line) {
      const int a = rc.dir == 0 ? line * nc2 + nc2 - 2 : (nr2 - 2) * nc2 + line;
      const int b = rc.dir == 0 ? line * nc2 + nc2 - 1 : (nr2 - 1) * nc2 + line;
      for (int k = 0; k < 4; ++k) std::swap(net[4 * a + k], net[4 * b + k]);
    }
  }
  gco::psurface* s = oracle::make_psurface('n', p, p, nc2, nr2, net, uk2, vk2, nullptr, 1);
  EXPECT_EQ(psurface_reduce_knots(s, tol), rc.result);
  if (rc.result == 0) {
    ASSERT_EQ(s->ncols, nc);
    ASSERT_EQ(s->nrows, nr);
    EXPECT_EQ(std::vector<double>(s->uknots, s->uknots + nc + p - 1), uk);
    EXPECT_EQ(std::vector<double>(s->vknots, s->vknots + nr + p - 1), vk);
    for (int r = 0; r < nr; ++r)
      for (int c = 0; c < nc; ++c)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(s->rows[r][4 * c + k], base[4 * (r * nc + c) + k]);
  } else {
    EXPECT_EQ(s->ncols, nc2);
    EXPECT_EQ(s->nrows, nr2);
    EXPECT_EQ(std::vector<double>(s->uknots, s->uknots + nc2 + p - 1), uk2);
  }
  oracle::free_test_psurface(&s);
}

INSTANTIATE_TEST_SUITE_P(
    PsurfaceKnots, ReduceKnots,
    ::testing::Values(ReduceCase{0, false, 0.0, 0}, ReduceCase{1, false, 0.0, 0},
                      ReduceCase{0, false, 0.99, 0}, ReduceCase{0, false, 1.01, -1},
                      ReduceCase{1, false, 1.5, -1}, ReduceCase{0, true, 0.5, 0},
                      ReduceCase{1, true, 0.0, 0}, ReduceCase{1, true, 2.0, -1}),
    [](const ::testing::TestParamInfo<ReduceCase>& info) {
      return std::string(info.param.dir == 0 ? "u" : "v") + (info.param.at_end ? "_end" : "_start") +
             "_offset" + testsupport::number_name(info.param.offset);
    });

// The quick acceptance of a pair within 0.575 tol per coordinate never accepts a pair
// farther than tol; a pair just outside per coordinate is judged by its distance.
TEST(PsurfaceKnots, ReductionDistanceRule) {
  const double tol = 1.0;
  struct diff_case {
    double d[3];
    int result;
  } cases[] = {{{0.575, 0.575, 0.575}, 0},  // 0.996 tol: inside
               {{0.6, 0.6, 0.0}, 0},        // 0.85 tol by distance
               {{0.6, 0.6, 0.6}, -1}};      // 1.04 tol
  for (const diff_case& dc : cases) {
    std::vector<double> net;
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 4; ++c) {
        const int src = c == 2 ? 1 : (c == 3 ? 2 : c);  // column 2 doubles column 1
        double q[4] = {(double)src * 5.0, (double)r * 5.0, 0.0, 1.0};
        if (c == 2)
          for (int k = 0; k < 3; ++k) q[k] += dc.d[k];
        net.insert(net.end(), q, q + 4);
      }
    }
    // Degree 1 in u: knots 0 1 1 2 (the 1 twice: multiplicity degree + 1).
    gco::psurface* s =
        oracle::make_psurface('n', 1, 1, 4, 2, net, {0, 1, 1, 2}, {0, 1}, nullptr, 0);
    EXPECT_EQ(psurface_reduce_knots(s, tol), dc.result);
    if (dc.result == 0) {
      EXPECT_EQ(s->ncols, 3);
    }
    oracle::free_test_psurface(&s);
  }
}

// --- Bezier by subdivision -----------------------------------------------------------

TEST(BezierSubdivision, PointAndDerivativeMatchBernstein) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> coord(-5.0, 5.0);
  for (int n = 1; n <= 9; ++n) {
    std::vector<double> ctrl(2 * (n + 1));
    for (double& v : ctrl) v = coord(rng);
    for (double x : {0.0, 0.2, 0.4999, 0.5, 0.8, 1.0}) {
      double out[4];
      bezier_point_derivative(ctrl.data(), n, 2, x, out);
      for (int c = 0; c < 2; ++c) {
        double pt = 0.0, d = 0.0;
        for (int k = 0; k <= n; ++k) {
          const double bin = std::tgamma(n + 1.0) / (std::tgamma(k + 1.0) * std::tgamma(n - k + 1.0));
          pt += bin * std::pow(x, k) * std::pow(1 - x, n - k) * ctrl[2 * k + c];
          if (k < n) {
            const double b1 = std::tgamma(n * 1.0) / (std::tgamma(k + 1.0) * std::tgamma(n - k * 1.0));
            d += n * b1 * std::pow(x, k) * std::pow(1 - x, n - 1 - k) *
                 (ctrl[2 * (k + 1) + c] - ctrl[2 * k + c]);
          }
        }
        EXPECT_NEAR(out[c], pt, 1e-12) << n << " " << x;
        EXPECT_NEAR(out[2 + c], d, 1e-10) << n << " " << x;
      }
    }
  }
}

}  // namespace
