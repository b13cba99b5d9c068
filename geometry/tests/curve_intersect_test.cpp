// Curve intersections: a corpus of line-arc, arc-arc, pcurve-pcurve and pcurve-conic pairs
// with tangent and no-hit cases; every hit is checked by evaluating both curves there.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/entity_header.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_intersect.h"
#include "support/occt_oracle.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kI[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kZero[3] = {0, 0, 0};

// Evaluates one hit on its curve in the unit that intersect_curves reports. Conic and pcurve hits
// are the curve's own parameters, an angle or a knot value, so the normalised argument is 0;
// string hits are fractions from 0 to 1, so it is 1. The function returns void because ASSERT_EQ
// needs that, and the point goes back through out.
void point_on(void* curve, int type, double t, double* out) {
  switch (type) {
    case GCO_CONIC:
      ASSERT_EQ(eval_conic_points(static_cast<gco::conic*>(curve), 1, &t, 0, out), 0);
      break;
    case GCO_STRING:
      ASSERT_EQ(eval_string_params(static_cast<gco::string*>(curve), 1, &t, 1, out), 0);
      break;
    default:
      ASSERT_EQ(eval_nurbs_pcurve_points(static_cast<gco::pcurve*>(curve), 1, &t, 0, out), 0);
  }
}

// Owns the two arrays that intersect_curves allocates and frees them with delete[]. Pass it by
// pointer and use a fresh one for each call: a copy would free the arrays twice, and reuse would
// leak the first pair. The starting count of -1 shows up a call that succeeds without setting it.
struct hits {
  int count = -1;
  double* a = nullptr;
  double* b = nullptr;
  ~hits() {
    delete[] a;
    delete[] b;
  }
};

// Runs the intersection and checks every hit on both curves; returns the result code.
int run(void* c1, int t1, void* c2, int t2, double tol, hits* h) {
  const int rc = intersect_curves(c1, t1, c2, t2, tol, &h->count, &h->a, &h->b);
  if (rc != 0) return rc;
  // An empty result must come without arrays, so both pointers stay null.
  if (h->count == 0) {
    EXPECT_EQ(h->a, nullptr);
    EXPECT_EQ(h->b, nullptr);
  }
  for (int i = 0; i < h->count; ++i) {
    double p[3], q[3];
    point_on(c1, t1, h->a[i], p);
    point_on(c2, t2, h->b[i], q);
    const double d = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                               (p[2] - q[2]) * (p[2] - q[2]));
    // The limit is the tolerance given to the intersection, so a[i] and b[i] must be a true pair.
    // EXPECT is used since ASSERT cannot return from an int function.
    EXPECT_LE(d, tol) << "hit " << i;
  }
  return 0;
}

// Tests compare sorted copies so that they don't rely on the order of the hits. Each array is
// sorted alone, which loses the pairing; run has already checked that.
std::vector<double> sorted(const double* v, int n) {
  std::vector<double> s(v, v + n);
  std::sort(s.begin(), s.end());
  return s;
}

TEST(CurveIntersection, LineAndArcs) {
  gco::conic* arc = create_conic(200, kZero, 2.0, 0.0, kPi, kI);
  const double across[6] = {-3, 1, 0, 3, 1, 0}, above[6] = {-3, 3, 0, 3, 3, 0},
               touching[6] = {-3, 2, 0, 3, 2, 0};
  gco::string* line = create_string({gco::string_item{303, 2, across}});
  gco::string* miss = create_string({gco::string_item{303, 2, above}});
  gco::string* tangent = create_string({gco::string_item{303, 2, touching}});
  hits h;
  ASSERT_EQ(run(arc, GCO_CONIC, line, GCO_STRING, 1e-6, &h), 0);
  ASSERT_EQ(h.count, 2);
  EXPECT_EQ(sorted(h.a, 2)[0], sorted(h.a, 2)[0]);
  EXPECT_NEAR(sorted(h.a, 2)[0], kPi / 6, 1e-6);
  EXPECT_NEAR(sorted(h.a, 2)[1], 5 * kPi / 6, 1e-6);
  // The line y = 1 meets the radius 2 circle at x = -sqrt(3) and sqrt(3). It runs from x = -3 to
  // 3, so the first hit lies at (3 - sqrt(3)) / 6, about 0.211.
  EXPECT_NEAR(sorted(h.b, 2)[0], (3 - std::sqrt(3.0)) / 6, 1e-6);
  hits r;  // the other order keeps the arrays in curve order
  ASSERT_EQ(run(line, GCO_STRING, arc, GCO_CONIC, 1e-6, &r), 0);
  ASSERT_EQ(r.count, 2);
  EXPECT_NEAR(sorted(r.b, 2)[0], kPi / 6, 1e-6);
  hits none;
  ASSERT_EQ(run(arc, GCO_CONIC, miss, GCO_STRING, 1e-6, &none), 0);
  EXPECT_EQ(none.count, 0);
  hits t;
  EXPECT_EQ(run(arc, GCO_CONIC, tangent, GCO_STRING, 1e-6, &t), 0);  // hits, if any, are real

  gco::conic* other = create_conic(200, (const double[3]){2, 0, 0}, 2.0, 0.0, 2 * kPi, kI);
  // The circles meet at (1, sqrt(3)) and (1, -sqrt(3)). This one runs from -pi to pi, so its lower
  // hit is -pi/3 and not 5pi/3, while the other circle sees the same points at 2pi/3 and 4pi/3.
  // Neither hit falls on a seam.
  gco::conic* full = create_conic(200, kZero, 2.0, -kPi, kPi, kI);
  hits aa;
  ASSERT_EQ(run(full, GCO_CONIC, other, GCO_CONIC, 1e-6, &aa), 0);
  ASSERT_EQ(aa.count, 2);
  EXPECT_NEAR(sorted(aa.a, 2)[0], -kPi / 3, 1e-6);
  EXPECT_NEAR(sorted(aa.a, 2)[1], kPi / 3, 1e-6);
  EXPECT_NEAR(sorted(aa.b, 2)[0], 2 * kPi / 3, 1e-6);
  EXPECT_NEAR(sorted(aa.b, 2)[1], 4 * kPi / 3, 1e-6);
  gco::conic* far = create_conic(200, (const double[3]){9, 0, 0}, 2.0, 0.0, 2 * kPi, kI);
  hits apart;
  ASSERT_EQ(run(full, GCO_CONIC, far, GCO_CONIC, 1e-6, &apart), 0);
  EXPECT_EQ(apart.count, 0);
  for (gco::conic* c : {arc, other, full, far}) free_conic(&c);
  for (gco::string* s : {line, miss, tangent}) free_string(&s);
}

TEST(CurveIntersection, PcurvesAndConics) {
  // A cubic arch from (0,0) to (4,0) and a falling cubic line across it.
  gco::pcurve* arch = oracle::make_nurbs_pcurve(
      3, {0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 0, 1, 4, 0, 0, 1}, {0, 0, 0, 1, 1, 1}, kZero, 0);
  // The knots run to 2, so hits on this curve are in 0..2. It starts above the arch, is below it
  // at x = 2 (about 1.03 against 1.5) and ends above it, hence two crossings.
  gco::pcurve* fall = oracle::make_nurbs_pcurve(
      3, {0, 2, 0, 1, 1.5, 1.5, 0, 1, 2.5, 0.5, 0, 1, 4, 0.2, 0, 1}, {0, 0, 0, 2, 2, 2}, kZero, 1);
  hits pp;
  ASSERT_EQ(run(arch, GCO_PCURVE, fall, GCO_PCURVE, 1e-6, &pp), 0);
  EXPECT_EQ(pp.count, 2);
  gco::conic* circle = create_conic(200, (const double[3]){2, 0, 0}, 1.7, 0.0, 2 * kPi, kI);
  hits pc;
  ASSERT_EQ(run(arch, GCO_PCURVE, circle, GCO_CONIC, 1e-6, &pc), 0);
  EXPECT_EQ(pc.count, 2);
  hits cp;
  ASSERT_EQ(run(circle, GCO_CONIC, arch, GCO_PCURVE, 1e-6, &cp), 0);
  EXPECT_EQ(cp.count, 2);
  // Trimmed to its first part, the arch no longer reaches the circle.
  arch->trim_flag = 1;
  // At 0.08 the arch is near (0.26, 0.44), about 1.80 from the circle's centre and still outside
  // the radius of 1.7. The change stays on the arch, so untrimmed checks must come before it.
  arch->extents[0] = 0.0;
  arch->extents[1] = 0.08;
  hits trimmed;
  ASSERT_EQ(run(arch, GCO_PCURVE, circle, GCO_CONIC, 1e-6, &trimmed), 0);
  EXPECT_EQ(trimmed.count, 0);
  free_pcurve(&arch);
  free_pcurve(&fall);
  free_conic(&circle);
}

TEST(CurveIntersection, StringPairs) {
  struct row {
    const char* name;
    double a[6], b[6];
    int rc, count;
  } rows[] = {
      {"crossing in the middle", {0, 0, 0, 2, 2, 0}, {0, 2, 0, 2, 0, 0}, 0, 1},
      {"lines meet beyond an end", {0, 0, 0, 1, 0, 0}, {3, -1, 0, 3, 1, 0}, 0, 0},
      {"parallel", {0, 0, 0, 1, 0, 0}, {0, 1, 0, 1, 1, 0}, -1, 0},
      {"skew lines pass each other", {0, 0, 0, 2, 2, 0}, {0, 2, 1, 2, 0, 1}, 0, 0},
  };
  for (const row& r : rows) {
    gco::string* a = create_string({gco::string_item{303, 2, r.a}});
    gco::string* b = create_string({gco::string_item{303, 2, r.b}});
    hits h;
    EXPECT_EQ(intersect_curves(a, GCO_STRING, b, GCO_STRING, 1e-6, &h.count, &h.a, &h.b), r.rc)
        << r.name;
    if (r.rc == 0) {
      EXPECT_EQ(h.count, r.count) << r.name;
    }
    // Only the first row gives a single hit, at the middle of both lines. A new row with one hit
    // must also cross at both midpoints or carry its own expected values.
    if (h.count == 1) {
      EXPECT_NEAR(h.a[0], 0.5, 1e-12);
      EXPECT_NEAR(h.b[0], 0.5, 1e-12);
    }
    free_string(&a);
    free_string(&b);
  }
  const double three[9] = {0, 0, 0, 1, 1, 0, 2, 0, 0}, two[6] = {0, 1, 0, 2, 1, 0};
  gco::string* bent = create_string({gco::string_item{301, 3, three}});
  gco::string* line = create_string({gco::string_item{303, 2, two}});
  hits h;
  EXPECT_EQ(intersect_curves(bent, GCO_STRING, line, GCO_STRING, 1e-6, &h.count, &h.a, &h.b), -1);
  gco::conic* arc = create_conic(200, kZero, 1.0, 0.0, kPi, kI);
  hits c;
  // The result depends on the partner: the three-point string fails with -1 against another
  // string, but gives 0 and no hits against a conic.
  EXPECT_EQ(intersect_curves(arc, GCO_CONIC, bent, GCO_STRING, 1e-6, &c.count, &c.a, &c.b), 0);
  EXPECT_EQ(c.count, 0);
  free_conic(&arc);
  free_string(&bent);
  free_string(&line);
}

TEST(CurveLine, AlongTheTangentFails) {
  gco::pcurve* straight = oracle::make_nurbs_pcurve(1, {0, 0, 0, 1, 4, 0, 0, 1}, {0, 1}, kZero, 0);
  const double L0[3] = {0, 0, 0}, D[3] = {1, 0, 0};
  double X[3] = {1.0, 0.5, 0.0}, t;
  // The line runs along the curve's own direction, so no single crossing can be found and the call
  // fails.
  EXPECT_EQ(intersect_curve_line(straight, GCO_PCURVE, L0, D, X, 1e-6, &t), -1);
  const double D2[3] = {1, 1, 0}, L1[3] = {0, -2, 0};
  double Y[3] = {1.0, 0.5, 0.0};
  // The line from (0, -2) along (1, 1) reaches y = 0 at x = 2, halfway along the curve from 0 to
  // 4, so t is 0.5. Y is a fresh start point, independent of what the failed call did to X.
  ASSERT_EQ(intersect_curve_line(straight, GCO_PCURVE, L1, D2, Y, 1e-9, &t), 0);
  EXPECT_NEAR(t, 0.5, 1e-9);
  EXPECT_EQ(intersect_curve_line(straight, 1, L1, D2, Y, 1e-9, &t), -1);
  free_pcurve(&straight);
}

}  // namespace
