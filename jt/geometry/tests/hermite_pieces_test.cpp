// Cubic Hermite pieces and the curve degree reduction, against Open CASCADE's evaluation of
// the input curves (built and degree-elevated by Open CASCADE).

#include "jt/geometry/hermite_pieces.h"

#include <gtest/gtest.h>

#include <GC_MakeArcOfCircle.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_BSplineCurveToBezierCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <cmath>
#include <gp_Circ.hxx>
#include <random>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "geometry/curves/knots.h"
#include "platform/parasolid/occt/records.h"
#include "support/occt_reduction.h"
#include "testsupport/run_log_capture.h"

namespace {

using reduction::curve_record;
using reduction::occt_curve;
using reduction::sided_d1;

// Builds input curves with Open CASCADE, turns them into pcurve records, runs the Hermite
// conversion or the whole degree reduction on each record in place, and turns the result back into
// an Open CASCADE curve to compare with the input. Results are judged by distance at equal
// parameters and by the point and one-sided derivatives at the breakpoints. The Hermite stage is
// also tested alone, while its breakpoints can still be read off as triple knots. Failing inputs
// must return -1, log their message and leave the record as it was. The origin here is not zero,
// so a result that loses it shows up as a shifted curve.
const double kOrigin[3] = {0.25, -0.5, 2.0};

// Owns one record and frees it on leaving the scope, also when a failing ASSERT returns early from
// the test. Copying is deleted because two holders of one record would free it twice.
struct pcurve_holder {
  gco::pcurve* pc;
  explicit pcurve_holder(gco::pcurve* p) : pc(p) {}
  ~pcurve_holder() {
    if (pc) free_pcurve(&pc);
  }
  pcurve_holder(const pcurve_holder&) = delete;
  pcurve_holder& operator=(const pcurve_holder&) = delete;
};

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Largest distance between the two curves at count parameters spread over [a, b].
double max_deviation(const Handle(Geom_BSplineCurve) & x, const Handle(Geom_BSplineCurve) & y,
                     double a, double b, int count) {
  double worst = 0.0;
  for (int i = 0; i < count; ++i) {
    // Both ends are sampled, so count must be at least 2. Points are compared at the same
    // parameter, so a curve of the same shape but another parametrization also counts as
    // deviating.
    const double u = a + (b - a) * i / (count - 1);
    const gp_Pnt p = x->Value(u), q = y->Value(u);
    worst = std::fmax(worst, p.Distance(q));
  }
  return worst;
}

// A cubic with three spans on [0, 2] (knots 0.5 and 1.2 simple).
Handle(Geom_BSplineCurve) three_span_cubic() {
  // Six poles of degree 3 need multiplicities that sum to 6 + 3 + 1 = 10, here 4 + 1 + 1 + 4.
  return occt_curve(3, {0, 0, 0, 1, 2, 0, 2, -1, 1, 3, 1, 0, 4, 0, 2, 5, 1, 1}, {},
                    {0, 0.5, 1.2, 2}, {4, 1, 1, 4});
}

// A curve of degree 17 with two spans (interior knot 0.4) in a unit box: poles on a wave,
// moved by random amounts up to `jitter`.
Handle(Geom_BSplineCurve) degree17(unsigned seed, int interior_mult, double jitter = 0.5) {
  // The seed is fixed by the caller, so a test gets the same poles again on each run.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> d(-jitter, jitter);
  // The multiplicities sum to 36 + interior_mult; less degree + 1 = 18, that leaves 18 +
  // interior_mult poles, so 19 for a simple interior knot.
  const int n = 18 + interior_mult;
  std::vector<double> poles(3 * (size_t)n);
  for (int i = 0; i < n; ++i) {
    const double x = (double)i / (n - 1);
    poles[3 * i] = x + 0.4 * d(rng);
    poles[3 * i + 1] = 0.4 * std::sin(5 * x) + d(rng);
    poles[3 * i + 2] = 0.3 * std::cos(3 * x) + 0.5 * d(rng);
  }
  // The curve is C^(17 - interior_mult) at 0.4: multiplicity 1 keeps it very smooth, 17 leaves it
  // only continuous.
  return occt_curve(17, poles, {}, {0, 0.4, 1}, {18, interior_mult, 18});
}

// The input's point and first derivative reproduced on both sides of every refined value of
// a piecewise cubic result (every stored knot three times).
void expect_hermite_at_knots(const Handle(Geom_BSplineCurve) & in, gco::pcurve* out, double tol) {
  // A failing ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(out->degree, 3);
  // Stored knots number npoints + degree - 1. Three pieces have 10 poles and so 12 stored knots,
  // which are 4 values three times each, and 3 * (4 - 1) + 1 gives the 10 poles back.
  const int m = pcurve_knot_count(3, out->npoints);
  ASSERT_EQ(m % 3, 0);
  const int n = m / 3;
  EXPECT_EQ(out->npoints, 3 * (n - 1) + 1);
  for (int k = 0; k < n; ++k) {
    ASSERT_EQ(out->knots[3 * k], out->knots[3 * k + 1]);
    ASSERT_EQ(out->knots[3 * k], out->knots[3 * k + 2]);
  }
  Handle(Geom_BSplineCurve) r = psk_occt_bspline_curve(*out);
  for (int k = 0; k < n; ++k) {
    const double t = out->knots[3 * k];
    for (int side : {-1, 1}) {
      // The first knot has no left side and the last no right side to evaluate.
      if ((k == 0 && side < 0) || (k == n - 1 && side > 0)) continue;
      double p0[3], d0[3], p1[3], d1[3];
      sided_d1(in, t, side, p0, d0);
      sided_d1(r, t, side, p1, d1);
      EXPECT_LT(dist(p0, p1), tol) << "t " << t;
      // Degree-17 evaluation rounds at about 1e-8 of the derivative's size.
      EXPECT_LT(dist(d0, d1),
                100 * tol * (1.0 + std::sqrt(d0[0] * d0[0] + d0[1] * d0[1] + d0[2] * d0[2])))
          << "t " << t << " side " << side;
    }
  }
}

// A cubic is fully fixed on a span by the points and derivatives at its two ends, so cutting it at
// its own knots must give back its exact Bezier poles.
TEST(HermiteCubicPoles, CubicOnItsBreakpointsIsItsBezierForm) {
  Handle(Geom_BSplineCurve) c = three_span_cubic();
  pcurve_holder h(curve_record(c, kOrigin));
  gco::pcurve* pc = h.pc;
  const double t[4] = {0, 0.5, 1.2, 2};
  // The places in t of the interior breakpoints 0.5 and 1.2; no parameters are added between
  // breakpoints here.
  const int pos[2] = {1, 2};
  int count = 0;
  double* values = nullptr;
  int* mults = nullptr;
  // Allocates values and mults with new[], which this test has to release. The knots are far more
  // than 1e-8 apart, so the four distinct values stay separate.
  merge_close_knots(pc->knots, pcurve_knot_count(3, pc->npoints), 1e-8, &count, &values, &mults);
  ASSERT_EQ(count, 4);
  std::vector<double> abs(3 * (size_t)pc->npoints), w(pc->npoints);
  for (int i = 0; i < pc->npoints; ++i) {
    // A record's pole is four doubles, the position relative to the origin and then the weight.
    // The derivative data is asked for with absolute positions and separate weights.
    for (int k = 0; k < 3; ++k) abs[3 * i + k] = pc->points[4 * i + k] + pc->origin[k];
    w[i] = pc->points[4 * i + 3];
  }
  // Room for the 4 parameters plus one more entry for each of the 2 interior breakpoints, 6 in
  // all.
  std::vector<double> entries((4 + 3 - 1) * HERMITE_ENTRY_DOUBLES);
  ASSERT_EQ(pcurve_hermite_data(pc, abs.data(), w.data(), t, 4, pos, 3, mults, 1, entries.data()),
            0);
  delete[] values;
  delete[] mults;
  // Three cubic pieces sharing their end poles: 3 * 3 + 1 = 10 poles of three coordinates.
  std::vector<double> Q(10 * 3);
  hermite_cubic_poles(entries.data(), t, 4, pos, 3, Q.data());
  GeomConvert_BSplineCurveToBezierCurve conv(c);
  ASSERT_EQ(conv.NbArcs(), 3);
  for (int j = 1; j <= 3; ++j) {
    Handle(Geom_BezierCurve) b = conv.Arc(j);
    for (int i = 1; i <= 4; ++i) {
      const gp_Pnt P = b->Pole(i);
      const double want[3] = {P.X(), P.Y(), P.Z()};
      // Open CASCADE counts arcs and poles from 1. Pole 1 of piece 2 is Q's pole 3, the same as
      // pole 4 of piece 1, so each shared pole is checked against both neighbours.
      EXPECT_LT(dist(&Q[3 * (3 * (j - 1) + i - 1)], want), 1e-12) << "piece " << j << " pole " << i;
    }
  }
}

TEST(ReducePcurveDegree, LowDegreesUnchanged) {
  // A rational quadratic arc and a cubic: result 0, record as it was.
  Handle(Geom_TrimmedCurve) arc =
      GC_MakeArcOfCircle(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0), 0.0, 2.0, true)
          .Value();
  for (Handle(Geom_BSplineCurve) c : {GeomConvert::CurveToBSplineCurve(arc), three_span_cubic()}) {
    pcurve_holder h(curve_record(c, kOrigin));
    const int n = h.pc->npoints, degree = h.pc->degree, rational = h.pc->rational;
    // Copied before the call, since the reduction works on the record itself.
    const std::vector<double> pts(h.pc->points, h.pc->points + 4 * n);
    ASSERT_EQ(reduce_pcurve_degree(h.pc, 0.01), 0);
    EXPECT_EQ(h.pc->degree, degree);
    EXPECT_EQ(h.pc->rational, rational);
    ASSERT_EQ(h.pc->npoints, n);
    EXPECT_EQ(std::vector<double>(h.pc->points, h.pc->points + 4 * n), pts);
  }
}

TEST(ReducePcurveDegree, ElevatedCubicReducesToItself) {
  Handle(Geom_BSplineCurve) cubic = three_span_cubic();
  // IncreaseDegree changes the curve it is called on, so a copy is raised and the cubic stays as
  // the reference.
  Handle(Geom_BSplineCurve) high = Handle(Geom_BSplineCurve)::DownCast(cubic->Copy());
  high->IncreaseDegree(17);
  pcurve_holder h(curve_record(high, kOrigin));
  ASSERT_EQ(reduce_pcurve_degree(h.pc, 0.01), 0);
  EXPECT_EQ(h.pc->degree, 3);
  EXPECT_EQ(h.pc->rational, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(h.pc->origin[i], kOrigin[i]);
  // The bound is far below the 0.01 passed in: a cubic can be met exactly, so only rounding may
  // remain.
  EXPECT_LT(max_deviation(cubic, psk_occt_bspline_curve(*h.pc), 0, 2, 4001), 1e-9);
}

// A named input that no cubic with the same knots reproduces exactly, so the reduction has to
// approximate it.
struct genuine_case {
  const char* name;
  Handle(Geom_BSplineCurve) curve;
};

std::vector<genuine_case> genuine_curves() {
  Handle(Geom_TrimmedCurve) arc =
      GC_MakeArcOfCircle(gp_Circ(gp_Ax2(gp_Pnt(0.3, 0.1, 0), gp_Dir(0, 0, 1)), 1.0), 0.2, 2.9, true)
          .Value();
  Handle(Geom_BSplineCurve) rarc = GeomConvert::CurveToBSplineCurve(arc);
  rarc->IncreaseDegree(17);
  // The order matters: the test after knot removal takes the arc as element 2. The arc is still
  // rational after its elevation, so it also checks that the result comes out without weights.
  return {{"degree 17, two spans", degree17(7, 1)},
          {"degree 17, double interior knot", degree17(11, 2, 0.1)},
          {"rational arc elevated to 17", rarc}};
}

TEST(ReducePcurveDegree, GenuineCurvesBeforeKnotRemoval) {
  for (const genuine_case& c : genuine_curves()) {
    SCOPED_TRACE(c.name);
    pcurve_holder h(curve_record(c.curve, kOrigin));
    ASSERT_EQ(pcurve_to_hermite_cubic(h.pc, 0.01), 0);
    EXPECT_EQ(h.pc->rational, 0);
    // More than four poles means more than one cubic piece.
    EXPECT_GT(h.pc->npoints, 4);
    // At the breakpoints the match is to 1e-9, because the 0.01 concerns only what lies between
    // them.
    expect_hermite_at_knots(c.curve, h.pc, 1e-9);
  }
}

// Knot removal breaks up the triple knots that expect_hermite_at_knots relies on, so the result is
// compared by sampled distance instead.
TEST(ReducePcurveDegree, GenuineCurvesAfterKnotRemoval) {
  for (const genuine_case& c : genuine_curves()) {
    SCOPED_TRACE(c.name);
    pcurve_holder h(curve_record(c.curve, kOrigin));
    const double a = c.curve->FirstParameter(), b = c.curve->LastParameter();
    ASSERT_EQ(reduce_pcurve_degree(h.pc, 0.01), 0);
    EXPECT_EQ(h.pc->degree, 3);
    EXPECT_EQ(h.pc->rational, 0);
    const int m = pcurve_knot_count(3, h.pc->npoints);
    // Compared exactly: the end knots must be carried over, not recomputed, so that the parameter
    // range stays the input's.
    EXPECT_EQ(h.pc->knots[0], a);
    EXPECT_EQ(h.pc->knots[m - 1], b);
    EXPECT_LT(max_deviation(c.curve, psk_occt_bspline_curve(*h.pc), a, b, 2000), 0.01);
  }
  // The arc stays on its circle.
  Handle(Geom_BSplineCurve) arc = genuine_curves()[2].curve;
  pcurve_holder h(curve_record(arc, kOrigin));
  ASSERT_EQ(reduce_pcurve_degree(h.pc, 0.01), 0);
  Handle(Geom_BSplineCurve) r = psk_occt_bspline_curve(*h.pc);
  for (int i = 0; i < 2000; ++i) {
    const gp_Pnt p =
        r->Value(r->FirstParameter() + (r->LastParameter() - r->FirstParameter()) * i / 1999);
    // The distance from the arc's centre (0.3, 0.1) has to stay at its radius 1, whatever the
    // parametrization.
    EXPECT_NEAR(std::hypot(p.X() - 0.3, p.Y() - 0.1), 1.0, 0.01);
    // The arc lies in z = 0 while the record's origin has z = 2, so the poles must cancel that
    // offset exactly.
    EXPECT_NEAR(p.Z(), 0.0, 1e-9);
  }
}

TEST(ReducePcurveDegree, CornerKeepsEachSidesDerivative) {
  // Interior knot of multiplicity 17: only C0 there, the two sides' tangents differ.
  Handle(Geom_BSplineCurve) c = degree17(5, 17);
  double p[3], dl[3], dr[3];
  sided_d1(c, 0.4, -1, p, dl);
  sided_d1(c, 0.4, 1, p, dr);
  const double cosang = (dl[0] * dr[0] + dl[1] * dr[1] + dl[2] * dr[2]) /
                        std::sqrt((dl[0] * dl[0] + dl[1] * dl[1] + dl[2] * dl[2]) *
                                  (dr[0] * dr[0] + dr[1] * dr[1] + dr[2] * dr[2]));
  // Makes sure the input really has a corner, of more than about 8 degrees; without one the checks
  // below would prove nothing.
  ASSERT_LT(cosang, 0.99);
  // Each stage gets its own record made from c, because both change the record they are given.
  pcurve_holder pieces(curve_record(c, kOrigin));
  ASSERT_EQ(pcurve_to_hermite_cubic(pieces.pc, 0.01), 0);
  expect_hermite_at_knots(c, pieces.pc, 1e-9);
  // After knot removal the corner is still there, with the same side tangents.
  pcurve_holder h(curve_record(c, kOrigin));
  ASSERT_EQ(reduce_pcurve_degree(h.pc, 0.01), 0);
  Handle(Geom_BSplineCurve) r = psk_occt_bspline_curve(*h.pc);
  double q[3], el[3], er[3];
  sided_d1(r, 0.4, -1, q, el);
  sided_d1(r, 0.4, 1, q, er);
  // The bound grows with the derivative's length, since rounding does too.
  EXPECT_LT(dist(el, dl), 1e-6 * (1 + std::sqrt(dl[0] * dl[0] + dl[1] * dl[1] + dl[2] * dl[2])));
  EXPECT_LT(dist(er, dr), 1e-6 * (1 + std::sqrt(dr[0] * dr[0] + dr[1] * dr[1] + dr[2] * dr[2])));
}

TEST(ReducePcurveDegree, Failures) {
  struct failure_case {
    const char* what;
    const char* message;
  };
  // Knots 5e-8 of the range apart: one breakpoint when cutting into segments (1e-7), two
  // for the knot merge (1e-8). A zero last weight: the curve cannot be evaluated at its end.
  const std::vector<failure_case> cases = {
      {"segments and knot breakpoints disagree",
       "Error: Number of Bezier segments does not agree with pcurve knot vector\n"},
      {"derivative data not obtained", "Error obtaining derivative data\n"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    gco::pcurve* pc = nullptr;
    if (i == 0) {
      // Eight poles of degree 5 need 8 + 5 - 1 = 12 stored knots. The gap of 5e-8 lies between the
      // two tolerances, so one step sees one breakpoint and the other sees two.
      std::vector<double> xyzw, k = {0, 0, 0, 0, 0, 0.5, 0.5 + 5e-8, 1, 1, 1, 1, 1};
      for (int j = 0; j < 8; ++j) xyzw.insert(xyzw.end(), {j / 7.0, std::sin(j), 0.1 * j, 1.0});
      const double ext[2] = {0, 1};
      pc = create_pcurve(702, 5, 8, xyzw.data(), k.data(), kOrigin, 0, ext, 0, 0, 0, 0, 0);
    } else {
      std::vector<double> xyzw;
      // A clamped curve's end depends on its last pole alone, so with weight 0 there the
      // denominator at u = 1 is 0.
      for (int j = 0; j < 6; ++j)
        xyzw.insert(xyzw.end(), {j / 5.0, 0.3 * j * j, 0.0, j == 5 ? 0.0 : 1.0});
      const std::vector<double> k = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
      const double ext[2] = {0, 1};
      pc = create_pcurve(702, 5, 6, xyzw.data(), k.data(), kOrigin, 0, ext, 0, 1, 0, 0, 0);
    }
    ASSERT_NE(pc, nullptr);
    pcurve_holder h(pc);
    // Poles and knots are copied before the call, to show that a failure leaves no half-changed
    // record.
    const std::vector<double> pts(pc->points, pc->points + 4 * pc->npoints);
    const std::vector<double> kn(pc->knots, pc->knots + pcurve_knot_count(pc->degree, pc->npoints));
    // Made anew for each case, so the first case's message cannot satisfy the second.
    testsupport::run_log_capture log;
    EXPECT_EQ(reduce_pcurve_degree(pc, 0.01), -1);
    EXPECT_TRUE(log.has(cases[i].message)) << log.str();
    EXPECT_EQ(pc->degree, 5);
    EXPECT_EQ(std::vector<double>(pc->points, pc->points + 4 * pc->npoints), pts);
    EXPECT_EQ(std::vector<double>(pc->knots, pc->knots + kn.size()), kn);
  }
}

}  // namespace
