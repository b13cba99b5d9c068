// Point inversion on pcurves: the sample table, the coarse search and the refinement,
// against Open CASCADE's point-on-curve projection, brute-force sampling and closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/curves/pcurve_sample_cache.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_curves.h"

namespace {

struct curve_ptr {
  gco::pcurve* pc;
  explicit curve_ptr(gco::pcurve* p) : pc(p) {}
  ~curve_ptr() {
    if (pc) free_pcurve(&pc);
  }
  gco::pcurve* operator->() const { return pc; }
};

const double kZero[3] = {0.0, 0.0, 0.0};

// Knots as stored (outermost left out) from a full clamped vector.
std::vector<double> stored(std::vector<double> full) {
  return std::vector<double>(full.begin() + 1, full.end() - 1);
}

gco::pcurve* polyline_like(const std::vector<double>& xyz, int degree,
                           const std::vector<double>& full_knots) {
  std::vector<double> xyzw;
  for (size_t i = 0; i < xyz.size(); i += 3) xyzw.insert(xyzw.end(), {xyz[i], xyz[i + 1], xyz[i + 2], 1.0});
  return oracle::make_nurbs_pcurve(degree, xyzw, stored(full_knots), kZero, 0);
}

void point_at(gco::pcurve* pc, double t, double* out) {
  ASSERT_EQ(eval_nurbs_pcurve_points(pc, 1, &t, 0, out), 0);
}

double knot_lo(const gco::pcurve* pc) { return pc->knots[0]; }
double knot_hi(const gco::pcurve* pc) { return pc->knots[pc->npoints + pc->degree - 2]; }

TEST(SampleCache, SamplesAreTheCurveAndCornersAreStraddled) {
  // Quadratic with a knot of full multiplicity at 1 (a corner) and a simple knot at 2.5.
  curve_ptr c(polyline_like({0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 1, 0, 2, 2, 1, 3, 3, 0}, 2,
                            {0, 0, 0, 1, 1, 2.5, 4, 4, 4}));
  ASSERT_EQ(build_pcurve_sample_cache(c.pc), 0);
  const gco::pcurve_cache* k = c->cache;
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(k->distinct_count, 4);
  EXPECT_EQ(k->multiplicities[1], 2);
  bool below = false, above = false;
  for (int i = 0; i < k->sample_count; ++i) {
    if (i > 0) {
      EXPECT_LT(k->sample_params[i - 1], k->sample_params[i]);
    }
    double direct[6];
    double t = k->sample_params[i];
    ASSERT_EQ(eval_nurbs_pcurve_tangents(c.pc, 1, &t, 0, direct), 0);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(k->samples[6 * i + j], direct[j], 1e-12);
    if (std::fabs(t - (1.0 - 0.001)) < 1e-12) below = true;
    if (std::fabs(t - (1.0 + 0.001)) < 1e-12) above = true;
    // No sample falls strictly between the two either side of the corner.
    EXPECT_FALSE(t > 1.0 - 0.001 + 1e-12 && t < 1.0 + 0.001 - 1e-12);
  }
  EXPECT_TRUE(below && above);
  EXPECT_DOUBLE_EQ(k->sample_params[0], 0.0);
  EXPECT_DOUBLE_EQ(k->sample_params[k->sample_count - 1], 4.0);
}

TEST(SampleCache, RefinementCounts) {
  struct row {
    int degree;
    int expected;  // samples of a single span
  } rows[] = {{3, 5}, {2, 5}, {5, 7}};
  for (const row& r : rows) {
    std::vector<double> xyz, full;
    for (int i = 0; i <= r.degree; ++i) xyz.insert(xyz.end(), {double(i), std::sin(i * 0.3), 0.0});
    for (int i = 0; i <= r.degree; ++i) full.push_back(0.0);
    for (int i = 0; i <= r.degree; ++i) full.push_back(1.0);
    curve_ptr c(polyline_like(xyz, r.degree, full));
    ASSERT_EQ(build_pcurve_sample_cache(c.pc), 0);
    EXPECT_EQ(c->cache->sample_count, r.expected) << "degree " << r.degree;
  }
  // More than 500 distinct knots: one sample per knot, no refinement.
  const int n = 603;
  std::vector<double> xyz, full = {0, 0, 0, 0};
  for (int i = 0; i < n; ++i) xyz.insert(xyz.end(), {double(i), std::cos(i * 0.7), 0.0});
  for (int i = 1; i < n - 3; ++i) full.push_back(i);
  for (int i = 0; i < 4; ++i) full.push_back(n - 3);
  curve_ptr c(polyline_like(xyz, 3, full));
  ASSERT_EQ(build_pcurve_sample_cache(c.pc), 0);
  EXPECT_EQ(c->cache->sample_count, n - 2);
}

// Table builds keep knot layouts from build to build: whatever was built before (records
// of the same degree and point count with other knots, a corner, the uniform kind, more
// layouts than are kept, knots edited in place), every table is the one a thread that never
// built a table makes for the record, bit for bit.
TEST(SampleCache, TablesDoNotDependOnEarlierBuilds) {
  struct table {
    int count = 0, distinct = 0;
    std::vector<double> params, samples, knots;
    std::vector<int> mults;
  };
  auto read = [](const gco::pcurve* pc) {
    table r;
    const gco::pcurve_cache* k = pc->cache;
    r.count = k->sample_count;
    r.distinct = k->distinct_count;
    r.params.assign(k->sample_params, k->sample_params + k->sample_count);
    r.samples.assign(k->samples, k->samples + 6 * k->sample_count);
    r.knots.assign(k->distinct_knots, k->distinct_knots + k->distinct_count);
    r.mults.assign(k->multiplicities, k->multiplicities + k->distinct_count);
    return r;
  };
  auto same = [](const table& a, const table& b) {
    return a.count == b.count && a.distinct == b.distinct && a.mults == b.mults &&
           std::memcmp(a.params.data(), b.params.data(), a.params.size() * 8) == 0 &&
           std::memcmp(a.samples.data(), b.samples.data(), a.samples.size() * 8) == 0 &&
           std::memcmp(a.knots.data(), b.knots.data(), a.knots.size() * 8) == 0;
  };
  std::vector<double> xyz;
  for (int i = 0; i < 8; ++i) xyz.insert(xyz.end(), {double(i), std::sin(1.3 * i), 0.2 * i * i});
  const std::vector<std::vector<double>> knots = {
      {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5},   {0, 0, 0, 0, 0.5, 2, 2.5, 4, 5, 5, 5, 5},
      {0, 0, 0, 0, 1, 2, 2, 2, 5, 5, 5, 5},   {0, 0, 0, 0, 1, 2, 3, 4, 6, 6, 6, 6},
      {0, 0, 0, 0, 2, 4, 6, 8, 10, 10, 10, 10}, {0, 0, 0, 0, 1, 1.5, 3, 4, 5, 5, 5, 5}};
  std::vector<gco::pcurve*> curves;
  for (const auto& k : knots) curves.push_back(polyline_like(xyz, 3, k));
  curves.push_back(polyline_like(xyz, 3, knots[0]));
  curves.back()->kind = 's';  // uniform knots, same degree and point count
  // The record whose knots are edited in place, and what it holds then.
  gco::pcurve* edited = polyline_like(xyz, 3, knots[0]);
  const std::vector<double> edit = stored(knots[1]);
  curves.push_back(polyline_like(xyz, 3, knots[1]));

  // Each reference is made on a thread of its own, the first build that thread makes.
  std::vector<table> fresh(curves.size());
  for (size_t i = 0; i < curves.size(); ++i) {
    std::thread cold([&] {
      ASSERT_EQ(build_pcurve_sample_cache(curves[i]), 0);
      fresh[i] = read(curves[i]);
    });
    cold.join();
  }
  const int order[] = {0, 1, 0, 6, 0, 2, 1, 3, 4, 5, 0, 6, 2, 2, 5, 1};
  for (int i : order) {
    ASSERT_EQ(build_pcurve_sample_cache(curves[i]), 0);
    EXPECT_TRUE(same(read(curves[i]), fresh[i])) << "curve " << i;
  }
  ASSERT_EQ(build_pcurve_sample_cache(edited), 0);
  std::copy(edit.begin(), edit.end(), edited->knots);
  ASSERT_EQ(build_pcurve_sample_cache(edited), 0);
  EXPECT_TRUE(same(read(edited), fresh.back()));
  for (gco::pcurve*& c : curves) free_pcurve(&c);
  free_pcurve(&edited);
}

// A record refilled or rebuilt hands its table's arrays to the next build on the thread:
// a table built after another record's (larger, smaller, rational, same layout with span
// polynomials in use) is the one a thread that never built a table makes, bit for bit, and
// carries none of the other record's span polynomials.
TEST(SampleCache, TablesInArraysOfAnEarlierTable) {
  auto bits = [](const gco::pcurve* pc) {
    const gco::pcurve_cache* k = pc->cache;
    std::vector<double> r = {double(k->sample_count), double(k->distinct_count)};
    r.insert(r.end(), k->sample_params, k->sample_params + k->sample_count);
    r.insert(r.end(), k->samples, k->samples + 6 * k->sample_count);
    r.insert(r.end(), k->distinct_knots, k->distinct_knots + k->distinct_count);
    r.insert(r.end(), k->multiplicities, k->multiplicities + k->distinct_count);
    return r;
  };
  auto wiggly = [](int n, double phase, bool rational) {
    std::vector<double> xyzw;
    for (int i = 0; i < n; ++i)
      xyzw.insert(xyzw.end(), {double(i), std::sin(1.7 * i + phase), 0.1 * i * i,
                               rational ? 1.0 + 0.4 * std::cos(i + phase) : 1.0});
    return xyzw;
  };
  auto clamped = [](int p, int n, bool corner) {
    std::vector<double> full(p + 1, 0.0);
    for (int i = 1; i < n - p; ++i) full.push_back(i + 0.3 * (i % 3));
    // A corner: the second interior knot repeated to full multiplicity.
    if (corner && n - p - 1 > p)
      for (int j = 1; j < p; ++j) full[p + 2 + j] = full[p + 2];
    const double end = n - p + 0.5;
    for (int i = 0; i <= p; ++i) full.push_back(end);
    return stored(full);
  };
  auto make = [&](int p, int n, double phase, bool rational, bool corner) {
    return oracle::make_nurbs_pcurve(p, wiggly(n, phase, rational), clamped(p, n, corner),
                                     kZero, rational ? 1 : 0);
  };
  struct row {
    const char* what;
    int p0, n0;  // the record built first
    double phase0;
    bool rational0;
    int p1, n1;  // the record built after it
    double phase1;
    bool rational1, corner1;
  } rows[] = {
      {"smaller after larger", 3, 60, 0.0, false, 3, 8, 0.5, false, false},
      {"larger after smaller", 2, 6, 0.0, false, 3, 45, 0.9, false, true},
      {"rational after plain", 4, 30, 0.0, false, 2, 12, 0.2, true, true},
      {"same layout, other points", 3, 12, 0.0, true, 3, 12, 1.1, true, false},
  };
  auto fill_slots = [](gco::pcurve* pc) {
    ASSERT_EQ(prepare_pcurve_span_slots(pc), 0);
    double out[6];
    for (int i = 0; i <= 20; ++i)
      ASSERT_EQ(eval_nurbs_pcurve_tangent_cached(
                    pc, knot_lo(pc) + (knot_hi(pc) - knot_lo(pc)) * i / 20, out), 0);
  };
  for (const row& r : rows) {
    // Refilled: the first record's table goes to the second's build. Rebuilt: the second
    // record, its points changed in place, takes its own old table's arrays.
    for (int rebuilt = 0; rebuilt < 2; ++rebuilt) {
      SCOPED_TRACE(std::string(r.what) + (rebuilt ? ", rebuilt in place" : ", refilled"));
      const double phase = r.phase1 + 0.25 * rebuilt;
      std::vector<double> fresh;
      std::thread cold([&] {
        curve_ptr ref(make(r.p1, r.n1, phase, r.rational1, r.corner1));
        ASSERT_EQ(build_pcurve_sample_cache(ref.pc), 0);
        fresh = bits(ref.pc);
      });
      cold.join();
      curve_ptr first(make(r.p0, r.n0, r.phase0, r.rational0, false));
      curve_ptr second(make(r.p1, r.n1, r.phase1, r.rational1, r.corner1));
      if (rebuilt) {
        ASSERT_EQ(build_pcurve_sample_cache(second.pc), 0);
        fill_slots(second.pc);
        const std::vector<double> moved = wiggly(r.n1, phase, r.rational1);
        std::copy(moved.begin(), moved.end(), second->points);
      } else {
        ASSERT_EQ(build_pcurve_sample_cache(first.pc), 0);
        fill_slots(first.pc);
        const std::vector<double> k(first->knots,
                                    first->knots + first->npoints + first->degree - 1);
        ASSERT_EQ(refill_pcurve_fields(first.pc, k.data(), kZero, 0, first->extents, 0,
                                       first->rational, 0, 0, 0), 0);
        EXPECT_EQ(first->cache, nullptr);
      }
      ASSERT_EQ(build_pcurve_sample_cache(second.pc), 0);
      const std::vector<double> again = bits(second.pc);
      ASSERT_EQ(again.size(), fresh.size());
      EXPECT_EQ(std::memcmp(again.data(), fresh.data(), 8 * fresh.size()), 0);
      // No span polynomials kept: lone evaluations take the basis route.
      for (int i = 0; i <= 20; ++i) {
        const double t =
            knot_lo(second.pc) + (knot_hi(second.pc) - knot_lo(second.pc)) * (i + 0.37) / 21;
        double cached[6], plain[6];
        ASSERT_EQ(eval_nurbs_pcurve_tangent_cached(second.pc, t, cached), 0);
        ASSERT_EQ(eval_nurbs_pcurve_tangents(second.pc, 1, &t, 0, plain), 0);
        EXPECT_EQ(std::memcmp(cached, plain, sizeof cached), 0) << "t " << t;
      }
    }
  }
}

// Free-form curves of degree 1 to 5: feet inside the range agree with brute force and are
// never farther than Open CASCADE's; feet beyond an end lie on the extension.
TEST(PointInversion, AgreesWithOracleOnRandomCurves) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  int checked = 0;
  for (int cc = 0; cc < 40; ++cc) {
    const int p = 1 + cc % 5;
    const bool rational = cc % 2 == 1;
    const bool repeats = cc % 4 >= 2;
    curve_ptr c(oracle::random_nurbs_pcurve(rng, p, p + 2 + cc % 9, -1.0, 3.0, rational, repeats));
    const double size = oracle::net_size(*c.pc);
    const double a = knot_lo(c.pc), b = knot_hi(c.pc);
    for (int i = 0; i < 12; ++i) {
      const double t0 = a + (b - a) * (0.05 + 0.9 * (i + 0.5) / 12.0);
      double q[3];
      point_at(c.pc, t0, q);
      const double P[3] = {q[0] + 0.01 * size * uni(rng), q[1] + 0.01 * size * uni(rng),
                           q[2] + 0.01 * size * uni(rng)};
      double foot[3], t, d;
      ASSERT_EQ(pcurve_point_inversion(c.pc, P, 1e-7, foot, &t, &d), 0) << cc << " " << i;
      double ot, od;
      ASSERT_TRUE(oracle::occt_nearest(*c.pc, P, &ot, &od, nullptr));
      double bt, bd;
      oracle::brute_nearest(c.pc, P, a, b, 4000, &bt, &bd);
      double at[6];
      ASSERT_EQ(eval_nurbs_pcurve_tangents(c.pc, 1, &t, 0, at), 0);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[k], foot[k], 1e-9 * size);
      // Never farther than either oracle (Open CASCADE can miss a minimum at a corner).
      EXPECT_LE(d, od + 1e-6 * size) << "curve " << cc << " point " << i;
      EXPECT_LE(d, bd + 1e-6 * size) << "curve " << cc << " point " << i;
      if (t >= a && t <= b) {
        EXPECT_NEAR(d, bd, 1e-6 * size) << "curve " << cc << " point " << i;
      } else {
        // A foot on the extension beyond an end: perpendicular there.
        const double f = (P[0] - at[0]) * at[3] + (P[1] - at[1]) * at[4] + (P[2] - at[2]) * at[5];
        EXPECT_LT(std::fabs(f) / std::sqrt(at[3] * at[3] + at[4] * at[4] + at[5] * at[5]),
                  1e-6 * size);
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 40 * 12);
}

struct fixed_case {
  const char* name;
  double P[3];
};

// A corner of full multiplicity (degree 2, interior knot twice) turning by more than a
// right angle, and a cubic cusp: feet by brute force.
TEST(PointInversion, CornersAndCuspsAgreeWithBruteForce) {
  curve_ptr corner(polyline_like({0, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0.3, 0, 0, 0.6, 0}, 2,
                                 {0, 0, 0, 1, 1, 2, 2, 2}));
  // (2,2) - (0,2) - (2,0) polygon from (0,0): cusp at t = 0.5, point (1, 1.5).
  curve_ptr cusp(polyline_like({0, 0, 0, 2, 2, 0, 0, 2, 0, 2, 0, 0}, 3, {0, 0, 0, 0, 1, 1, 1, 1}));
  const fixed_case corner_cases[] = {
      {"beyond the corner", {2.2, 0.05, 0}}, {"inside the corner", {1.5, 0.05, 0}},
      {"on the first leg", {0.5, -0.1, 0}},   {"near the second leg", {0.8, 0.5, 0.1}}};
  const fixed_case cusp_cases[] = {{"above the cusp", {1.0, 1.6, 0}},
                                   {"beside the cusp", {1.1, 1.5, 0}},
                                   {"below the cusp", {0.9, 1.45, 0.05}},
                                   {"off the first arm", {0.6, 1.0, 0}}};
  auto run = [](gco::pcurve* pc, const fixed_case* cases, int count) {
    for (int i = 0; i < count; ++i) {
      double foot[3], t, d, bt, bd;
      ASSERT_EQ(pcurve_point_inversion(pc, cases[i].P, 1e-8, foot, &t, &d), 0) << cases[i].name;
      oracle::brute_nearest(pc, cases[i].P, knot_lo(pc), knot_hi(pc), 20000, &bt, &bd);
      EXPECT_NEAR(d, bd, 1e-7) << cases[i].name;
      double ot, od;
      if (oracle::occt_nearest(*pc, cases[i].P, &ot, &od, nullptr)) {
        EXPECT_NEAR(d, od, 1e-7) << cases[i].name;
      }
    }
  };
  run(corner.pc, corner_cases, 4);
  run(cusp.pc, cusp_cases, 4);
}

// Cubics whose sample intervals turn sharply, seen from points far off (several radii of
// curvature away), where the Newton searches from both ends of the interval wander across
// more than one root of f: the bracket that follows must still hold the minimum, not the
// maximum between the searches' sides. Feet by brute force and Open CASCADE.
TEST(PointInversion, FarPointsOfSharpTurnsFindTheMinimum) {
  struct row {
    std::vector<double> xyz;
    double P[3];
  } rows[] = {
      {{-1.8, 1.3, -0.3, 1.8, 0.7, -0.2, 0.8, 1.6, -0.2, -0.1, 0.4, -0.1, 0.6, 0.0, 0.3},
       {2.9, 2.4, 0.3}},
      {{-2, -0.8, 0.2, -0.8, -0.5, 0.1, 1, -0.4, 0.1, -1.2, -0.3, 0.0, 1.7, 0.8, -0.1, -1.4, 0.5,
        -0.1},
       {1.8, -0.7, -0.4}},
      {{1, 1.1, 0, -1.9, -1.7, 0.1, 1.9, 1.8, -0.2, 1, -0.8, -0.1, 0.4, 1.5, 0.1},
       {-1.1, -1.5, 0.0}},
      {{1.4, -0.4, 0.1, 0.0, 0.9, 0, -1.4, 0.8, 0.0, 0.5, 1.8, -0.2, -1, 1.6, -0.1, 1.2, 0.7, 0},
       {-2.8, 1.5, 0}},
  };
  for (const row& r : rows) {
    const int n = int(r.xyz.size() / 3);
    std::vector<double> full = {0, 0, 0, 0};
    for (int i = 1; i < n - 3; ++i) full.push_back(i);
    for (int i = 0; i < 4; ++i) full.push_back(n - 3);
    curve_ptr c(polyline_like(r.xyz, 3, full));
    double foot[3], t, d;
    if (pcurve_point_inversion(c.pc, r.P, 1e-7, foot, &t, &d) != 0) {
      ADD_FAILURE() << "no foot, " << n << " points";
      continue;
    }
    double bt, bd, ot, od;
    oracle::brute_nearest(c.pc, r.P, knot_lo(c.pc), knot_hi(c.pc), 20000, &bt, &bd);
    ASSERT_TRUE(oracle::occt_nearest(*c.pc, r.P, &ot, &od, nullptr));
    EXPECT_NEAR(d, bd, 1e-7) << n << " points";
    EXPECT_NEAR(d, od, 1e-7) << n << " points";
    EXPECT_NEAR(t, bt, 1e-5) << n << " points";
    double at[3];
    point_at(c.pc, t, at);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[k], foot[k], 1e-9);
  }
}

// A straight cubic x = 3t: feet beyond the ends lie on the extended line (closed form),
// points on the curve come back at once.
TEST(PointInversion, StraightCurveBeyondEndsAndOnSamples) {
  curve_ptr line(polyline_like({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}, 3, {0, 0, 0, 0, 1, 1, 1, 1}));
  struct row {
    double x, y;
    double t;
  } rows[] = {{3.5, 0.2, 3.5 / 3.0}, {-0.5, 0.1, -0.5 / 3.0}, {1.2, 0.3, 0.4}, {0.0, 0.0, 0.0},
              {3.0, 0.0, 1.0}};
  for (const row& r : rows) {
    const double P[3] = {r.x, r.y, 0.0};
    double foot[3], t, d;
    ASSERT_EQ(pcurve_point_inversion(line.pc, P, 1e-8, foot, &t, &d), 0) << r.x;
    EXPECT_NEAR(t, r.t, 1e-8) << r.x;
    EXPECT_NEAR(foot[0], r.x, 1e-8);
    EXPECT_NEAR(d, std::fabs(r.y), 1e-8);
  }
}

// A closed curve trimmed across its seam: a foot before the trim start moves on by one
// period; on an open curve it stays.
TEST(PointInversion, ClosedTrimmedCurveWrapsIntoItsRange) {
  const double r = 2.0;
  std::vector<double> xyz;
  const int n = 8;
  for (int i = 0; i < n - 1; ++i)
    xyz.insert(xyz.end(), {r * std::cos(i * 0.9), r * std::sin(i * 0.9), 0.1 * i});
  xyz.insert(xyz.end(), {xyz[0], xyz[1], xyz[2]});
  std::vector<double> full = {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5};
  curve_ptr closed(polyline_like(xyz, 3, full));
  closed->trim_flag = 1;
  closed->extents[0] = 2.0;
  closed->extents[1] = 5.5;
  double q[3];
  point_at(closed.pc, 0.4, q);
  const double P[3] = {q[0], q[1], q[2] + 0.01};
  double foot[3], t, d;
  ASSERT_EQ(pcurve_point_inversion(closed.pc, P, 1e-8, foot, &t, &d), 0);
  double bt, bd;
  oracle::brute_nearest(closed.pc, P, 0.0, 5.0, 20000, &bt, &bd);
  ASSERT_LT(bt, 2.0);  // the nearest point lies before the trim start
  EXPECT_NEAR(t, bt + 5.0, 1e-6);
  EXPECT_NEAR(d, bd, 1e-9);
  EXPECT_EQ(closed->trim_flag, 1);

  xyz[3 * (n - 1)] += 1.0;  // open it
  curve_ptr open(polyline_like(xyz, 3, full));
  open->trim_flag = 1;
  open->extents[0] = 2.0;
  open->extents[1] = 5.5;
  point_at(open.pc, 0.4, q);
  const double P2[3] = {q[0], q[1], q[2] + 0.01};
  ASSERT_EQ(pcurve_point_inversion(open.pc, P2, 1e-8, foot, &t, &d), 0);
  oracle::brute_nearest(open.pc, P2, 0.0, 5.0, 20000, &bt, &bd);
  EXPECT_NEAR(t, bt, 1e-6);
}

TEST(PointInversion, CoarseSearchFinalResults) {
  curve_ptr line(polyline_like({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}, 3, {0, 0, 0, 0, 1, 1, 1, 1}));
  double foot[3], t, d;
  int bracket = 0;
  const double at_start[3] = {1e-9, 1e-9, 0};
  ASSERT_EQ(pcurve_point_inversion_core(line.pc, at_start, 1e-6, foot, &t, &d, &bracket), 0);
  EXPECT_EQ(bracket, 0);
  EXPECT_NEAR(t, 1e-9 / 3.0, 1e-12);
  // Farther than 0.001 behind the start of an open curve: a candidate, not a result.
  const double behind[3] = {-0.5, 0.0, 0};
  ASSERT_EQ(pcurve_point_inversion_core(line.pc, behind, 1e-6, foot, &t, &d, &bracket), 0);
  EXPECT_EQ(bracket, 1);
  EXPECT_EQ(t, 0.0);
}

}  // namespace

namespace {

struct inversion_result {
  int rc = 0;
  double foot[3] = {0, 0, 0}, t = 0, d = 0;
  bool operator==(const inversion_result& o) const {
    return rc == o.rc && std::memcmp(foot, o.foot, sizeof foot) == 0 &&
           std::memcmp(&t, &o.t, sizeof t) == 0 && std::memcmp(&d, &o.d, sizeof d) == 0;
  }
};

// Points near and far (every third, within far times the net's size) from the curve,
// inverted one after the other.
std::vector<inversion_result> invert_cloud(gco::pcurve* pc, std::mt19937& rng,
                                           double far = 0.5) {
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  const double size = oracle::net_size(*pc);
  std::vector<inversion_result> out;
  for (int i = 0; i < 60; ++i) {
    const double a = knot_lo(pc), b = knot_hi(pc);
    double q[3];
    const double t0 = a + (b - a) * (i + 0.5) / 60.0;
    eval_nurbs_pcurve_points(pc, 1, &t0, 0, q);
    const double spread = (i % 3 == 0 ? far : 0.02) * size;
    const double P[3] = {q[0] + spread * uni(rng), q[1] + spread * uni(rng), q[2] + spread * uni(rng)};
    inversion_result r;
    r.rc = pcurve_point_inversion(pc, P, 1e-7, r.foot, &r.t, &r.d);
    out.push_back(r);
  }
  return out;
}

}  // namespace

// The evaluations kept inside the sample intervals give the inversions of the plain run bit
// for bit, on curves of every degree the tables meet; a curve changed in place (its sample
// table kept) is evaluated afresh.
TEST(PointInversion, KeptInteriorEvaluationsGiveThePlainResults) {
  const int before = set_inversion_memo_min_samples(INT_MAX);
  for (int cc = 0; cc < 24; ++cc) {
    const int p = 1 + cc % 12;
    std::vector<inversion_result> runs[2];
    for (int pass = 0; pass < 2; ++pass) {
      std::mt19937 rng(100 + cc);
      curve_ptr c(oracle::random_nurbs_pcurve(rng, p, p + 3 + cc % 7, -1.0, 3.0, cc % 2 == 1, cc % 4 >= 2));
      set_inversion_memo_min_samples(pass == 0 ? INT_MAX : 0);
      runs[pass] = invert_cloud(c.pc, rng);
      // A control point moved in place: the table stays, the curve is another.
      c->points[4] += 0.25;
      const std::vector<inversion_result> moved = invert_cloud(c.pc, rng);
      runs[pass].insert(runs[pass].end(), moved.begin(), moved.end());
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (std::size_t i = 0; i < runs[0].size(); ++i)
      EXPECT_TRUE(runs[0][i] == runs[1][i]) << "degree " << p << " curve " << cc << " point " << i;
  }
  set_inversion_memo_min_samples(before);
}

// Passing over the refinements that the arc bounds rule out gives the inversions of the
// full run bit for bit: wavy polynomial curves (some with repeated knots and corners), then
// rational ones of degrees 1 and 2 with few spans (bounded by their end tangents), and
// points far enough for many sign changes of the projection along them.
TEST(PointInversion, ArcBoundsGiveThePlainResults) {
  const bool before = set_inversion_arc_bounds(false);
  for (int cc = 0; cc < 56; ++cc) {
    const bool rational = cc >= 24;
    const int p = rational ? 1 + cc % 2 : 1 + cc % 8;
    std::vector<inversion_result> runs[2];
    for (int pass = 0; pass < 2; ++pass) {
      std::mt19937 rng(300 + cc);
      const int n = rational ? p + 2 + cc % 4 : p + 6 + cc % 9;
      curve_ptr c(oracle::random_nurbs_pcurve(rng, p, n, -1.0, 3.0, rational, cc % 3 == 2));
      set_inversion_arc_bounds(pass == 1);
      runs[pass] = invert_cloud(c.pc, rng);
      const std::vector<inversion_result> coarse = invert_cloud(c.pc, rng, 4.0);
      runs[pass].insert(runs[pass].end(), coarse.begin(), coarse.end());
      for (int more = 0; rational && more < 2; ++more) {
        const std::vector<inversion_result> x = invert_cloud(c.pc, rng, more == 0 ? 0.1 : 1.0);
        runs[pass].insert(runs[pass].end(), x.begin(), x.end());
      }
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (std::size_t i = 0; i < runs[0].size(); ++i)
      EXPECT_TRUE(runs[0][i] == runs[1][i]) << "degree " << p << " curve " << cc << " point " << i;
  }
  set_inversion_arc_bounds(before);
}

// Kept curves (with span slots) keep their intervals' arc bounds from call to call: two
// wavy polynomial curves (some with corners) inverted in turn, near and far points, then a
// control point moved in place and the other curve freed for a new one, give the results
// of runs that keep nothing, bit for bit.
TEST(PointInversion, KeptArcBoundsGiveThePlainResults) {
  const int before = set_inversion_memo_min_samples(INT_MAX);
  for (int cc = 0; cc < 16; ++cc) {
    const int p = 1 + cc % 8;
    std::vector<inversion_result> runs[2];
    for (int pass = 0; pass < 2; ++pass) {
      set_inversion_memo_min_samples(pass == 0 ? INT_MAX : 0);
      reset_inversion_memos();
      std::mt19937 rng(500 + cc);
      auto kept = [&](int extra) {
        gco::pcurve* pc = oracle::random_nurbs_pcurve(rng, p, p + 6 + extra, -1.0, 3.0, false,
                                                      (cc + extra) % 3 == 2);
        EXPECT_EQ(build_pcurve_sample_cache(pc), 0);
        EXPECT_EQ(prepare_pcurve_span_slots(pc), 0);
        return pc;
      };
      curve_ptr a(kept(cc % 9)), b(kept(cc % 5));
      for (int round = 0; round < 3; ++round) {
        if (round == 2) {
          a->points[4] += 0.25;  // the table and slots stay, the curve is another
          free_pcurve(&b.pc);
          b.pc = kept(cc % 7);
        }
        for (gco::pcurve* pc : {a.pc, b.pc, a.pc}) {
          const std::vector<inversion_result> near = invert_cloud(pc, rng);
          const std::vector<inversion_result> far = invert_cloud(pc, rng, 4.0);
          runs[pass].insert(runs[pass].end(), near.begin(), near.end());
          runs[pass].insert(runs[pass].end(), far.begin(), far.end());
        }
      }
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (std::size_t i = 0; i < runs[0].size(); ++i)
      EXPECT_TRUE(runs[0][i] == runs[1][i]) << "degree " << p << " curve " << cc << " point " << i;
  }
  set_inversion_memo_min_samples(before);
}
