// Collapsed end spans of explicit-knot pcurves: a table of curves (a rational half circle
// with a zero-length span at either end or both, two spans at one end, a polyline with a
// repeated start, a Bezier, points either side of the tolerance), checked by the points and
// weights left and by sampling the curve before and after; records that are not touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/prep/degen_pcurve.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/bspline_eval.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

constexpr double kS = 0.70710678118654752440;  // weight of a quarter-circle's middle point

class DegenPcurve : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

struct pc_holder {
  gco::pcurve* pc = nullptr;
  explicit pc_holder(gco::pcurve* p) : pc(p) {}
  pc_holder(const pc_holder&) = delete;
  pc_holder& operator=(const pc_holder&) = delete;
  ~pc_holder() {
    if (pc) free_pcurve(&pc);
  }
};

// Points of the curve at count parameters evenly over its knot range (origin included).
std::vector<double> sample(gco::pcurve* pc, int count) {
  const int m = pc->npoints + pc->degree - 1;
  const double a = pc->knots[0], b = pc->knots[m - 1];
  std::vector<double> t(count), out(3 * count);
  for (int i = 0; i < count; ++i) t[i] = a + (b - a) * i / (count - 1);
  EXPECT_EQ(eval_pcurve_points(pc, count, t.data(), 0, out.data()), 0);
  return out;
}

double seg_dist(const double* p, const double* a, const double* b) {
  double ab[3], ap[3], l2 = 0.0, dot = 0.0;
  for (int k = 0; k < 3; ++k) {
    ab[k] = b[k] - a[k];
    ap[k] = p[k] - a[k];
    l2 += ab[k] * ab[k];
    dot += ab[k] * ap[k];
  }
  const double s = l2 > 0.0 ? std::clamp(dot / l2, 0.0, 1.0) : 0.0;
  double d2 = 0.0;
  for (int k = 0; k < 3; ++k) d2 += (ap[k] - s * ab[k]) * (ap[k] - s * ab[k]);
  return std::sqrt(d2);
}

// Largest distance from a point of `pts` to the polyline through `line`.
double one_way(const std::vector<double>& pts, const std::vector<double>& line) {
  double worst = 0.0;
  for (size_t i = 0; i < pts.size(); i += 3) {
    double best = 1e300;
    for (size_t j = 0; j + 3 < line.size(); j += 3)
      best = std::min(best, seg_dist(&pts[i], &line[j], &line[j + 3]));
    worst = std::max(worst, best);
  }
  return worst;
}

// Quarter circles of radius 2 about the origin from (2, 0) through (0, 2) to (-2, 0), one
// knot span each.
const std::vector<double> kHalfCircle = {2, 0, 0, 1,  2,  2, 0, kS, 0, 2, 0, 1,
                                         -2, 2, 0, kS, -2, 0, 0, 1};

std::vector<double> with_points(const std::vector<double>& base, int at,
                                 const std::vector<double>& extra) {
  std::vector<double> out = base;
  out.insert(out.begin() + 4 * at, extra.begin(), extra.end());
  return out;
}

struct degen_case {
  const char* what;
  int degree;
  std::vector<double> xyzw;
  std::vector<double> knots;
  double tol;
  int rc;
  std::vector<int> kept_points;  // original indices, in order
  std::vector<int> kept_knots;
  bool on_circle;     // every sample lies on the circle of radius 2 about the origin
  bool denom_line;    // "ERROR: pcurve denom is zero" written
};

std::vector<degen_case> cases() {
  const double tol = 1e-5;
  const std::vector<double> start = {2, 0, 0, 1}, end = {-2, 0, 0, 1};
  std::vector<degen_case> c;
  c.push_back({"zero-length start span", 2, with_points(kHalfCircle, 0, start),
               {0, 0, 0, 1, 1, 2, 2}, tol, 1, {0, 2, 3, 4, 5}, {0, 1, 3, 4, 5, 6}, true, false});
  c.push_back({"zero-length far span", 2, with_points(kHalfCircle, 5, end),
               {0, 0, 1, 1, 2, 2, 2}, tol, 1, {0, 1, 2, 3, 5}, {0, 1, 2, 3, 5, 6}, true, false});
  c.push_back({"both ends in one pass", 2,
               with_points(with_points(kHalfCircle, 5, end), 0, start),
               {0, 0, 0, 1, 1, 2, 2, 2}, tol, 1, {0, 2, 3, 4, 6}, {0, 1, 3, 4, 6, 7}, true,
               false});
  // Two zero-length spans at the start: the first pass meets a zero knot ratio denominator.
  c.push_back({"two spans over two passes", 2,
               with_points(kHalfCircle, 0, {2, 0, 0, 1, 2, 0, 0, 1}),
               {0, 0, 0, 0, 1, 1, 2, 2}, tol, 1, {0, 3, 4, 5, 6}, {0, 1, 4, 5, 6, 7}, true,
               true});
  // Degree 1 allows one pass: of three equal start points one goes.
  c.push_back({"polyline, one pass", 1,
               {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 0, 1, 3, 4, 0, 1},
               {0, 1, 2, 3, 4}, tol, 1, {0, 2, 3, 4}, {0, 2, 3, 4}, false, false});
  c.push_back({"polyline step just inside", 1,
               {0, 0, 0, 1, 0.9e-5, 0, 0, 1, 3, 0, 0, 1, 3, 4, 0, 1},
               {0, 1, 2, 3}, tol, 1, {0, 2, 3}, {0, 2, 3}, false, false});
  c.push_back({"polyline step just outside", 1,
               {0, 0, 0, 1, 1.1e-5, 0, 0, 1, 3, 0, 0, 1, 3, 4, 0, 1},
               {0, 1, 2, 3}, tol, 0, {0, 1, 2, 3}, {0, 1, 2, 3}, false, false});
  // degree + 1 points: nothing may go, collapsed or not.
  c.push_back({"Bezier of degree + 1 points", 2, {1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1},
               {0, 0, 1, 1}, tol, 0, {0, 1, 2}, {0, 1, 2, 3}, false, false});
  c.push_back({"half circle untouched", 2, kHalfCircle, {0, 0, 1, 1, 2, 2}, tol, 0,
               {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}, true, false});
  return c;
}

TEST_F(DegenPcurve, CollapsedEndSpans) {
  const double origin[3] = {0.25, -0.5, 1.0};
  for (const degen_case& dc : cases()) {
    SCOPED_TRACE(dc.what);
    testlog::captured_log log;
    progress_log.debug = 1;
    pc_holder before(surftest::nurbs(dc.degree, dc.xyzw, dc.knots, 1, origin));
    pc_holder after(surftest::nurbs(dc.degree, dc.xyzw, dc.knots, 1, origin));
    ASSERT_TRUE(before.pc && after.pc);
    const std::vector<double> s0 = sample(before.pc, 400);
    // A cache built before the change must not survive it.
    (void)sample(after.pc, 7);
    ASSERT_EQ(fix_degen_pcurve(after.pc, dc.tol), dc.rc);

    const gco::pcurve& a = *after.pc;
    ASSERT_EQ(a.npoints, (int)dc.kept_points.size());
    for (size_t i = 0; i < dc.kept_points.size(); ++i)
      for (int k = 0; k < 4; ++k)  // weights travel with their points
        EXPECT_EQ(a.points[4 * i + k], dc.xyzw[4 * dc.kept_points[i] + k]) << i << " " << k;
    ASSERT_EQ(a.npoints + a.degree - 1, (int)dc.kept_knots.size());
    for (size_t i = 0; i < dc.kept_knots.size(); ++i)
      EXPECT_EQ(a.knots[i], dc.knots[dc.kept_knots[i]]) << i;
    if (dc.rc == 1) {
      EXPECT_EQ(a.cache, nullptr);
    }

    const std::vector<double> s1 = sample(after.pc, 400);
    const double scale = 4.0;
    EXPECT_LT(one_way(s1, s0), 2e-6 * scale);
    EXPECT_LT(one_way(s0, s1), 2e-6 * scale + dc.tol);
    if (dc.on_circle) {
      for (size_t i = 0; i < s1.size(); i += 3) {
        const double x = s1[i] - origin[0], y = s1[i + 1] - origin[1], z = s1[i + 2] - origin[2];
        EXPECT_NEAR(std::hypot(x, y), 2.0, 1e-12);
        EXPECT_NEAR(z, 0.0, 1e-12);
      }
    }
    const bool line = log.text().find("ERROR: pcurve denom is zero\n") != std::string::npos;
    EXPECT_EQ(line, dc.denom_line);
  }
}

// The start and the far-end measures weigh the second point by the knot ratio; a flat
// span that is long in space stays.
TEST_F(DegenPcurve, LongFlatSpanStays) {
  pc_holder pc(surftest::nurbs(2, {0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 2, 1, 0, 1},
                               {0, 0, 1, 2, 2}, 0));
  EXPECT_EQ(fix_degen_pcurve(pc.pc, 1e-5), 0);
  EXPECT_EQ(pc.pc->npoints, 4);
}

TEST_F(DegenPcurve, RecordsNotTouched) {
  EXPECT_EQ(fix_degen_pcurve(nullptr, 1e-5), -1);
  pc_holder n(surftest::nurbs(1, {0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1}, {0, 1, 2}, 0));
  n.pc->rec_type = GCO_CONIC;
  EXPECT_EQ(fix_degen_pcurve(n.pc, 1e-5), -1);
  EXPECT_EQ(n.pc->npoints, 3);
  n.pc->rec_type = GCO_PCURVE;
  n.pc->kind = 's';
  EXPECT_EQ(fix_degen_pcurve(n.pc, 1e-5), 0);
  EXPECT_EQ(n.pc->npoints, 3);
  n.pc->kind = 'n';
  EXPECT_EQ(fix_degen_pcurve(n.pc, 1e-5), 1);
  EXPECT_EQ(n.pc->npoints, 2);
}

}  // namespace
