// Generator curves as polynomial pcurves: the arc accuracy table, the degree search, the
// string and rational conversions, against closed forms and Open CASCADE.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "framework/options.h"
#include "gco/records/generator.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "support/occt_oracle.h"

namespace {

// Puts the process-wide units factor back on scope exit, so an ASSERT that returns early from a
// test cannot leak its setting into later tests.
struct units_guard {
  double saved = run_options.units_factor;
  ~units_guard() { run_options.units_factor = saved; }
};

// Sets only the radius and the angles; centre, axes and conic kind stay as create_conic leaves
// them. The caller frees the result.
gco::conic* arc(double r, double s, double e) {
  gco::conic* c = create_conic(-1);
  c->hmajor = r;
  c->start_angle = s;
  c->end_angle = e;
  return c;
}

// Largest deviation from radius r over evenly spaced samples, both ends included. The curve has to
// lie on a circle about the origin, and samples must be at least 2 because of the division by
// samples - 1. The parameter is a fraction of the curve's range here, unlike the calls further
// down that pass 0 and give knot values.
double radial_error(gco::pcurve* pc, double r, int samples) {
  double worst = 0.0;
  for (int i = 0; i < samples; ++i) {
    const double t = double(i) / (samples - 1);
    double o[3];
    // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
    EXPECT_EQ(eval_pcurve_points(pc, 1, &t, 1, o), 0);
    worst = std::max(worst, std::fabs(std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]) - r));
  }
  return worst;
}

// Both the units factor and the tolerance move a radius to another row: 10 at a tolerance of 1e-4
// counts as 10 * 1e-6 / 1e-4 = 0.1, while 10 with a factor of 25.4 counts as 254.
TEST(ArcFitTable, DegreeAndSpans) {
  units_guard g;
  const struct {
    double units, radius, sweep, tol;
    int degree, spans;
  } cases[] = {
      {1.0, 10.0, M_PI / 2.0, 1e-6, 7, 1},     // row 8, column 5
      {1.0, 1.0, 2.0 * M_PI, 1e-6, 9, 2},      // two spans of 180 degrees, row 5
      {1.0, 2e7, 2.0 * M_PI, 1e-6, 10, 5},     // zero entry: five spans, column of pi / 5
      {25.4, 10.0, M_PI / 2.0, 1e-6, 8, 1},    // 254 mm: row 12
      {0.0, 10.0, M_PI / 2.0, 1e-6, 7, 1},     // no units factor: unscaled
      {1.0, 10.0, M_PI / 2.0, 1e-4, 6, 1},     // normalised radius 0.1: row 2
      {1.0, 0.001, 0.1, 1e-6, 5, 1},           // below every limit: row 0
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.units) + " " + std::to_string(k.radius));
    // The factor is read from the global options and not passed in, so it has to be set before the
    // call.
    run_options.units_factor = k.units;
    int d = 0, n = 0;
    EXPECT_EQ(arc_fit_degree_and_spans(k.radius, k.sweep, k.tol, &d, &n), 0);
    EXPECT_EQ(d, k.degree);
    EXPECT_EQ(n, k.spans);
  }
}

TEST(CurveToPcurve, ArcIgnoresTheRequestedDegree) {
  units_guard g;
  run_options.units_factor = 1.0;
  gco::conic* c = arc(10.0, 0.0, M_PI / 2.0);
  gco::generator* gen = create_generator(1200, 2, reinterpret_cast<void**>(&c));
  gco::pcurve* pc = nullptr;
  // Degree 11 is asked for, but a circular arc takes its degree from the fit table: radius 10 over
  // a quarter turn gives degree 7 in one span, hence 7 + 1 = 8 points.
  ASSERT_EQ(curve_to_pcurve(gen, 11, &pc), 0);
  EXPECT_EQ(pc->degree, 7);
  EXPECT_EQ(pc->npoints, 8);
  EXPECT_EQ(pc->rational, 0);
  EXPECT_LT(radial_error(pc, 10.0, 1001), 1e-6);
  free_pcurve(&pc);
  // Other conic kinds go to the fixed-degree approximation.
  auto* own = static_cast<gco::conic*>(gen->curve);
  own->type = 'e';
  own->hminor = 4.0;
  ASSERT_EQ(curve_to_pcurve(gen, 5, &pc), 0);
  EXPECT_EQ(pc->degree, 5);
  free_pcurve(&pc);
  free_generator(&gen);
  free_conic(&c);
}

// The loose tolerance 1.0 is already met at degree 3, where the search starts, and 1e-14 runs into
// the upper limit of 9. Success is returned there too, so a result of 0 alone does not prove that
// the tolerance was reached.
TEST(ConicToPolynomialPcurve, DegreeRisesUntilTheToleranceHolds) {
  gco::conic* c = arc(5.0, 0.0, M_PI / 2.0);
  const struct {
    double tol;
    int degree;
  } cases[] = {{1.0, 3}, {1e-3, 0}, {1e-6, 0}, {1e-14, 9}};  // 0: the lowest that fits
  for (const auto& k : cases) {
    SCOPED_TRACE(k.tol);
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(conic_to_polynomial_pcurve(c, k.tol, &pc), 0);
    EXPECT_EQ(pc->npoints, pc->degree + 1);
    if (k.degree) {
      EXPECT_EQ(pc->degree, k.degree);
    } else {
      // The result may exceed the tolerance by a factor of two at these samples, but one degree
      // lower has to miss the tolerance itself. Together the two checks show that the search
      // stopped at the first degree that fits.
      EXPECT_LT(radial_error(pc, 5.0, 301), 2.0 * k.tol);
      gco::pcurve* lower = nullptr;
      ASSERT_EQ(conic_to_pcurve(c, pc->degree - 1, &lower), 0);
      EXPECT_GT(radial_error(lower, 5.0, 301), k.tol);
      free_pcurve(&lower);
    }
    free_pcurve(&pc);
  }
  // Two spans: both come out at the degree the harder one needed.
  c->end_angle = 1.8;
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(conic_to_polynomial_pcurve(c, 1e-7, &pc), 0);
  // A sweep of 1.8 exceeds a quarter turn (1.571), which forces the second span. The spans share a
  // knot of multiplicity degree - 1, so degree 7 would give 2 * 6 + 2 = 14 points, one fewer than
  // two Bezier spans sharing an end point.
  EXPECT_EQ(pc->npoints, 2 * (pc->degree - 1) + 2);
  EXPECT_LT(radial_error(pc, 5.0, 601), 2e-7);
  free_pcurve(&pc);
  free_conic(&c);
}

TEST(StringToPcurve, FirstSectionAsDegreeOne) {
  const double a[6] = {0, 0, 0, 1, 2, 3};
  const double b[9] = {5, 5, 5, 6, 6, 6, 7, 7, 7};
  // The second section has three points and other coordinates, so a conversion that joined the
  // sections or picked the wrong one would change the point count checked below.
  gco::string* s = create_string({{300, 2, a}, {300, 3, b}, {304, 0, nullptr}});
  gco::generator* gen = create_generator(1200, 3, reinterpret_cast<void**>(&s));
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(curve_to_polynomial_pcurve(gen, 1e-3, &pc), 0);
  EXPECT_EQ(pc->degree, 1);
  EXPECT_EQ(pc->npoints, 2);
  EXPECT_EQ(pc->knots[0], 0.0);
  EXPECT_EQ(pc->knots[1], 1.0);
  EXPECT_EQ(pc->extents[1], 1.0);
  // Points are stored four doubles apart, x, y, z and weight, so indices 4 and 6 are the x and z
  // of the second point.
  EXPECT_EQ(pc->points[4], 1.0);
  EXPECT_EQ(pc->points[6], 3.0);
  free_pcurve(&pc);
  free_generator(&gen);
  free_string(&s);
}

TEST(RationalToPolynomialPcurve, FollowsTheCurveOverItsWholeKnotRange) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 4; ++trial) {
    gco::pcurve* src = oracle::random_nurbs_pcurve(rng, 2 + trial % 2, 6, 0.5, 3.0, true, false);
    // A trim to 1..2 is set on the source to show that the conversion disregards it: the result is
    // untrimmed and runs over the full knot range 0.5 to 3.0.
    src->trim_flag = 1;
    src->extents[0] = 1.0;
    src->extents[1] = 2.0;
    const double size = oracle::net_size(*src);
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(rational_to_polynomial_pcurve(src, 1e-6 * size, &pc), 0);
    EXPECT_EQ(pc->trim_flag, 0);
    EXPECT_EQ(pc->extents[0], 0.5);
    EXPECT_DOUBLE_EQ(pc->extents[1], 3.0);
    EXPECT_EQ(pc->rational, 0);
    Handle(Geom_BSplineCurve) ref = oracle::to_occt_curve(*src);
    double worst = 0.0;
    for (int i = 0; i <= 400; ++i) {
      // Both curves are evaluated at the same knot value u, so this compares the parametrisation
      // as well as the shape.
      const double u = 0.5 + 2.5 * i / 400.0;
      double o[3];
      ASSERT_EQ(eval_pcurve_points(pc, 1, &u, 0, o), 0);
      const gp_Pnt P = ref->Value(u);
      worst = std::max(worst, std::hypot(o[0] - P.X(), o[1] - P.Y(), o[2] - P.Z()));
    }
    // The degree stops at 9: random rational spans may stay a little above the tolerance.
    EXPECT_LT(worst, 1e-4 * size) << trial;
    free_pcurve(&pc);
    // This variant takes a fixed degree in place of a tolerance and does no search.
    ASSERT_EQ(rational_to_polynomial_pcurve_degree(src, 6, &pc), 0);
    EXPECT_EQ(pc->degree, 6);
    free_pcurve(&pc);
    free_pcurve(&src);
  }
}

// Pass 0 goes through the tolerance conversion and pass 1 through the fixed degree one. The
// requested degree 5 has no effect, since the quadratic comes back with its kind and its five
// knots: 4 points + degree 2 - 1, with the end knots held twice.
TEST(CurveToPcurve, NonRationalPcurvesAreCopied) {
  const double pts[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1};
  gco::pcurve* s = create_pcurve(700, 2, 4, pts);
  ASSERT_NE(s, nullptr);
  gco::generator* gen = create_generator(1200, 6, reinterpret_cast<void**>(&s));
  for (int pass = 0; pass < 2; ++pass) {
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(pass ? curve_to_pcurve(gen, 5, &pc) : curve_to_polynomial_pcurve(gen, 1e-3, &pc), 0);
    EXPECT_EQ(pc->kind, 's');
    ASSERT_NE(pc->knots, nullptr);
    EXPECT_EQ(std::vector<double>(pc->knots, pc->knots + 5), (std::vector<double>{0, 0, 1, 2, 2}));
    free_pcurve(&pc);
  }
  gen->curve_type = 7;
  gco::pcurve* none = nullptr;
  EXPECT_EQ(curve_to_pcurve(gen, 5, &none), -1);
  EXPECT_EQ(curve_to_polynomial_pcurve(gen, 1e-3, &none), -1);
  // The type goes back to 6 before the generator is freed, so that its curve is released under the
  // type it was created with.
  gen->curve_type = 6;
  free_generator(&gen);
  free_pcurve(&s);
}

}  // namespace
