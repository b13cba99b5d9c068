// Curve sampling for facets: segment counts against the chordal tolerance, checked by the
// sag of every chord, and the NURBS sampler's breaks, trims and count profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "brep/facet/curve_sampling.h"
#include "framework/options.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"

namespace {

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kOrigin[3] = {0, 0, 0};

// Run-wide tolerance and continuity switch, restored after each test.
class CurveSampling : public ::testing::Test {
 protected:
  void SetUp() override {
    tol_ = brep_options.surface_facet_tol;
    force_ = brep_options.force;
  }
  void TearDown() override {
    brep_options.surface_facet_tol = tol_;
    brep_options.force = force_;
  }
  double tol_ = 0.0;
  int force_ = 1;
};

double dist_to_segment(const double* p, const double* a, const double* b) {
  double ab[3], ap[3];
  for (int k = 0; k < 3; ++k) ab[k] = b[k] - a[k], ap[k] = p[k] - a[k];
  const double l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
  double t = l2 > 0 ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / l2 : 0.0;
  t = std::max(0.0, std::min(1.0, t));
  double d = 0;
  for (int k = 0; k < 3; ++k) d += std::pow(ap[k] - t * ab[k], 2);
  return std::sqrt(d);
}

// Largest distance of the conic between each pair of division points from their chord,
// the conic sampled densely by its evaluator.
double conic_chord_deviation(const gco::conic* c, const std::vector<double>& pts,
                             const std::vector<double>& params) {
  double worst = 0.0;
  for (size_t i = 0; i + 1 < params.size(); ++i) {
    std::vector<double> t(41), q(3 * 41);
    for (int j = 0; j <= 40; ++j) t[j] = params[i] + (params[i + 1] - params[i]) * j / 40.0;
    EXPECT_EQ(eval_conic_points(c, 41, t.data(), 1, q.data()), 0);
    for (int j = 0; j <= 40; ++j)
      worst = std::max(worst, dist_to_segment(&q[3 * j], &pts[3 * i], &pts[3 * i + 3]));
  }
  return worst;
}

// A pcurve of kind 'n' from control points (x, y, z, w) and system knots.
gco::pcurve* nurbs(int degree, const std::vector<double>& pts, const std::vector<double>& knots,
                   int rational, int trim = 0, double t0 = 0, double t1 = 0) {
  const double ext[2] = {t0, t1};
  return create_pcurve(702, degree, (int)pts.size() / 4, pts.data(), knots.data(), kOrigin, trim,
                       ext, 0, rational, 0, 0, 0);
}

// The rational quadratic full circle of radius r about the origin (nine points).
gco::pcurve* nurbs_circle(double r) {
  const double w = std::sqrt(0.5);
  const double xy[9][3] = {{1, 0, 1}, {1, 1, w}, {0, 1, 1}, {-1, 1, w}, {-1, 0, 1},
                           {-1, -1, w}, {0, -1, 1}, {1, -1, w}, {1, 0, 1}};
  std::vector<double> pts;
  for (const auto& p : xy) pts.insert(pts.end(), {r * p[0], r * p[1], 0.0, p[2]});
  return nurbs(2, pts, {0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1}, 1);
}

}  // namespace

TEST_F(CurveSampling, ArcChordsStayWithinTolerance) {
  struct row {
    double r, s, e, tol;
  };
  const row rows[] = {{10, 0, 2 * M_PI, 0.01}, {10, 0.3, 1.0, 0.001}, {250, -1, 2, 0.05},
                      {0.5, 0, 3, 0.2},        {3, 2, 2.1, 0.0001}};
  for (const row& r : rows) {
    gco::conic* c = create_conic(200, kOrigin, r.r, r.s, r.e, kIdentity);
    ASSERT_NE(c, nullptr);
    const int n = curve_segment_count(c, GCO_CONIC, r.tol);
    ASSERT_GE(n, 2);
    std::vector<double> pts(3 * (n + 1)), params(n + 1);
    ASSERT_EQ(curve_segment_points(c, GCO_CONIC, n, pts.data(), params.data()), 0);
    for (int i = 0; i < n; ++i) {
      const double chord = std::hypot(pts[3 * i + 3] - pts[3 * i], pts[3 * i + 4] - pts[3 * i + 1]);
      const double sag = r.r - std::sqrt(r.r * r.r - chord * chord / 4.0);
      EXPECT_LE(sag, r.tol * (1 + 1e-9)) << r.r << " chord " << i;
    }
    // Not needlessly fine: one segment fewer would break the tolerance or the 30 degree
    // largest step.
    const double sweep = r.e - r.s, fewer = sweep / (n - 1);
    if (n > 3) {
      EXPECT_TRUE(r.r * (1 - std::cos(fewer / 2)) > r.tol || fewer > 0.5235983333333333) << r.r;
    }
    EXPECT_DOUBLE_EQ(params[n], 1.0);
    free_conic(&c);
  }
}

TEST_F(CurveSampling, ShortArcsOfSmallRadius) {
  const double d = M_PI / 180.0;
  gco::conic* c20 = create_conic(200, kOrigin, 0.001, 0.0, 20 * d, kIdentity);
  gco::conic* c10 = create_conic(200, kOrigin, 0.001, 0.0, 10 * d, kIdentity);
  EXPECT_EQ(curve_segment_count(c20, GCO_CONIC, 0.01), 3);
  EXPECT_EQ(curve_segment_count(c10, GCO_CONIC, 0.01), 2);
  free_conic(&c20);
  free_conic(&c10);
}

TEST_F(CurveSampling, OtherConicChordsStayWithinTolerance) {
  struct row {
    int mode;
    double a, b, s, e, tol;
  };
  const row rows[] = {
      {204, 10, 4, 0, 2 * M_PI, 0.01},   // full ellipse
      {204, 10, 4, 0.3, 1.2, 0.01},      // clear of the major vertices: radius at 0.3
      {204, 6, 5, -0.5, 0.5, 0.002},     // across the major vertex
      {204, 8, 1, 3.5, 5.0, 0.01},       // beyond pi
      {208, 4, 0, -3, 5, 0.01},          // parabola
  };
  for (const row& r : rows) {
    gco::conic* c = r.mode == 208
                        ? create_conic(208, kOrigin, 0.0, r.a, r.s, r.e, kIdentity)
                        : create_conic(r.mode, kOrigin, 0.0, r.a, r.b, r.s, r.e, kIdentity);
    ASSERT_NE(c, nullptr);
    const int n = curve_segment_count(c, GCO_CONIC, r.tol);
    ASSERT_GE(n, 2);
    std::vector<double> pts(3 * (n + 1)), params(n + 1);
    ASSERT_EQ(curve_segment_points(c, GCO_CONIC, n, pts.data(), params.data()), 0);
    EXPECT_LE(conic_chord_deviation(c, pts, params), r.tol * (1 + 1e-6)) << r.mode << " " << r.s;
    free_conic(&c);
  }
}

TEST_F(CurveSampling, NurbsCircleChordsStayWithinTolerance) {
  gco::pcurve* pc = nurbs_circle(10.0);
  ASSERT_NE(pc, nullptr);
  for (double tol : {0.1, 0.01, 0.001}) {
    brep_options.surface_facet_tol = tol;
    const int n = curve_segment_count(pc, GCO_PCURVE, 123.0);  // tol argument not used
    ASSERT_GE(n, 4) << tol;
    // About as many as the exact circle needs. The sampler's sums of 2v / (s0 + s1) fall
    // a little short of the integral of 1/s, so the count may be one below it.
    const double exact = 2 * M_PI / (2 * std::acos(1 - tol / 10.0));
    EXPECT_GE(n, 0.98 * exact) << tol;
    EXPECT_LE(n, 1.6 * exact + 4) << tol;
    std::vector<double> pts(3 * (n + 1)), params(n + 1);
    ASSERT_EQ(curve_segment_points(pc, GCO_PCURVE, n, pts.data(), params.data()), 0);
    EXPECT_EQ(params[0], 0.0);
    EXPECT_DOUBLE_EQ(params[n], 1.0);
    for (int i = 0; i <= n; ++i) {
      EXPECT_NEAR(std::hypot(pts[3 * i], pts[3 * i + 1]), 10.0, 1e-9);
      if (i == n) break;
      EXPECT_GT(params[i + 1], params[i]);
      const double chord = std::hypot(pts[3 * i + 3] - pts[3 * i], pts[3 * i + 4] - pts[3 * i + 1]);
      // The counts are inverted linearly within quarter spans, where the rational circle's
      // speed is not constant: chords reach about 1.12 tol (0.96 tol at 0.1).
      EXPECT_LE(10.0 - std::sqrt(100.0 - chord * chord / 4.0), 1.15 * tol) << tol << " " << i;
    }
  }
  free_pcurve(&pc);
}

TEST_F(CurveSampling, StraightPcurvesNeedOneSegment) {
  brep_options.surface_facet_tol = 0.001;
  gco::pcurve* quad = nurbs(2, {0, 0, 0, 1, 1, 1, 0, 1, 3, 3, 0, 1, 4, 4, 0, 1}, {0, 0, 1, 2, 2}, 0);
  gco::pcurve* cubic = create_pcurve(700, 3, 5, std::vector<double>{0, 0, 0, 1, 1, 0, 2, 1, 2, 0, 4, 1,
                                                                    5, 0, 10, 1, 6, 0, 12, 1}
                                                    .data());
  ASSERT_NE(quad, nullptr);
  ASSERT_NE(cubic, nullptr);
  EXPECT_EQ(pcurve_segment_count(quad), 1);
  EXPECT_EQ(pcurve_segment_count(cubic), 1);
  free_pcurve(&quad);
  free_pcurve(&cubic);
}

TEST_F(CurveSampling, DegreeOneGetsWholeCountsAtEveryKnot) {
  brep_options.surface_facet_tol = 0.01;
  gco::pcurve* pc = nurbs(1, {0, 0, 0, 1, 3, 0, 0, 1, 3, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 1.5, 4}, 0);
  std::vector<double> V, P;
  std::vector<int> F;
  int m = 0;
  ASSERT_EQ(sample_nurbs_curve(pc, &V, &P, &F, &m), 0);
  ASSERT_EQ(m, 12);
  for (int k : {4, 8, 12}) {
    EXPECT_EQ(F[k], 0);
    EXPECT_EQ(V[k], std::round(V[k])) << k;
  }
  EXPECT_EQ(P[4], 1.0);
  EXPECT_EQ(P[8], 1.5);
  EXPECT_EQ(V[12], 3.0);
  EXPECT_EQ(pcurve_segment_count(pc), 3);
  free_pcurve(&pc);
}

TEST_F(CurveSampling, RepeatedKnotBreaksOnlyAfterNoforce) {
  brep_options.surface_facet_tol = 0.01;
  // A cubic with a double knot at 1 (a kink is allowed there).
  gco::pcurve* pc = nurbs(3, {0, 0, 0, 1, 1, 2, 0, 1, 2, 2, 0, 1, 3, 0, 0, 1, 4, 3, 0, 1, 6, 1, 0, 1},
                          {0, 0, 0, 1, 1, 2, 2, 2}, 0);
  ASSERT_NE(pc, nullptr);
  std::vector<double> V, P;
  std::vector<int> F;
  int m = 0;
  brep_options.force = 1;
  ASSERT_EQ(sample_nurbs_curve(pc, &V, &P, &F, &m), 0);
  ASSERT_EQ(m, 8);  // the degenerate span is skipped
  EXPECT_EQ(P[4], 1.0);
  EXPECT_EQ(F[4], 1);
  const double v_force = V[4];
  brep_options.force = 0;
  ASSERT_EQ(sample_nurbs_curve(pc, &V, &P, &F, &m), 0);
  ASSERT_EQ(m, 8);
  EXPECT_EQ(F[4], 0);
  EXPECT_EQ(V[4], std::round(V[4]));
  EXPECT_GE(V[4], std::floor(v_force));
  EXPECT_GT(V[8], V[4]);
  free_pcurve(&pc);
}

// The derivatives the sampler keeps per curve give the samples a fresh sampler gives, bit
// for bit, over tolerances, both continuity switches, kinks (double knots) and trims, on
// curves sampled again after one of their points moved in place.
TEST_F(CurveSampling, KeptDerivativesGiveTheFreshSamples) {
  std::mt19937 rng(29);
  std::uniform_real_distribution<double> coord(-2.0, 2.0), weight(0.5, 2.0);
  std::vector<gco::pcurve*> curves;
  for (int c = 0; c < 12; ++c) {
    const int p = 1 + c % 5, n = p + 2 + c % 6;
    std::vector<double> pts;
    for (int i = 0; i < n; ++i)
      pts.insert(pts.end(), {coord(rng), coord(rng), coord(rng), c % 2 ? weight(rng) : 1.0});
    std::vector<double> knots;  // n + p - 1 stored values, a double knot inside on some
    for (int i = 0; i < p; ++i) knots.push_back(0.0);
    for (int i = 1; i < n - p; ++i) knots.push_back(c % 3 == 0 && i == 1 && n - p > 2 ? 2.0 : i);
    for (int i = 0; i < p; ++i) knots.push_back(n - p);
    const bool trim = c % 4 == 3;
    curves.push_back(nurbs(p, pts, knots, c % 2, trim ? 1 : 0, 0.3, n - p - 0.4));
    ASSERT_NE(curves.back(), nullptr) << c;
  }
  int sampled = 0;
  // once: the memo-free sampler between kept ones, which must neither answer it nor change.
  auto run = [&](bool kept, bool once = false) {
    std::vector<double> out;
    reset_curve_sampling_memo();
    for (int round = 0; round < 2; ++round) {
      if (round == 1) curves[5]->points[1] += 0.125;  // moved in place
      for (const int force : {1, 0})
        for (const double tol : {0.05, 0.01, 0.002})
          for (gco::pcurve* pc : curves) {
            brep_options.force = force;
            if (!kept) reset_curve_sampling_memo();
            std::vector<double> V, P;
            std::vector<int> F;
            int m = -1;
            const int rc = once && (sampled % 2) ? sample_nurbs_curve_once(pc, &V, &P, &F, &m, tol)
                                                  : sample_nurbs_curve(pc, &V, &P, &F, &m, tol);
            sampled += rc == 0 && m >= 4;
            out.push_back(rc);
            out.push_back(m);
            out.insert(out.end(), V.begin(), V.end());
            out.insert(out.end(), P.begin(), P.end());
            out.insert(out.end(), F.begin(), F.end());
          }
    }
    curves[5]->points[1] -= 0.125;
    return out;
  };
  const std::vector<double> fresh = run(false), kept = run(true);
  ASSERT_EQ(fresh.size(), kept.size());
  EXPECT_EQ(std::memcmp(fresh.data(), kept.data(), fresh.size() * sizeof(double)), 0);
  EXPECT_GT(sampled, 250);
  const std::vector<double> mixed = run(true, true);
  ASSERT_EQ(fresh.size(), mixed.size());
  EXPECT_EQ(std::memcmp(fresh.data(), mixed.data(), fresh.size() * sizeof(double)), 0);
  // A record moved in place between two memo-free samplings gets its own table.
  brep_options.force = 0;
  std::vector<double> V1, P1, V2, P2;
  std::vector<int> F1, F2;
  int m1 = -1, m2 = -1;
  ASSERT_EQ(sample_nurbs_curve_once(curves[4], &V1, &P1, &F1, &m1, 0.002), 0);
  curves[4]->points[1] += 0.125;
  ASSERT_EQ(sample_nurbs_curve_once(curves[4], &V1, &P1, &F1, &m1, 0.002), 0);
  reset_curve_sampling_memo();
  ASSERT_EQ(sample_nurbs_curve(curves[4], &V2, &P2, &F2, &m2, 0.002), 0);
  curves[4]->points[1] -= 0.125;
  EXPECT_EQ(m1, m2);
  EXPECT_TRUE(V1 == V2 && P1 == P2 && F1 == F2);
  reset_curve_sampling_memo();
  for (gco::pcurve* pc : curves) free_pcurve(&pc);
}

// Curves for comparing the sampler's paths: turns of every size, gentle ones along
// many-span helices (cosines near 1) and sharp ones of random nets, degrees 1 to 4 and 9,
// a rational one, spans shorter than the knot tolerance, double knots and trims.
std::vector<gco::pcurve*> sampler_path_curves() {
  std::mt19937 rng(41);
  std::uniform_real_distribution<double> coord(-2.0, 2.0);
  std::vector<gco::pcurve*> curves;
  for (int c = 0; c < 10; ++c) {
    const int p = c == 8 ? 9 : c == 9 ? 1 : 2 + c % 3;
    const int n = c < 4 ? 40 + 7 * c : p + 3 + c;
    std::vector<double> pts;
    for (int i = 0; i < n; ++i) {
      const double a = (c + 1) * 0.05 * i;
      if (c < 4)
        pts.insert(pts.end(), {5.0 * std::cos(a), 5.0 * std::sin(a), 0.3 * i, c == 1 ? 1.5 + 0.1 * (i % 2) : 1.0});
      else
        pts.insert(pts.end(), {coord(rng), coord(rng), coord(rng), 1.0});
    }
    std::vector<double> knots;
    for (int i = 0; i < p; ++i) knots.push_back(0.0);
    for (int i = 1; i < n - p; ++i) {
      double u = i + (c == 2 ? 0.3 * (i % 3) : 0.0);
      if (c == 3 && i % 7 == 6) u = knots.back() + 1e-7;  // below the knot tolerance
      if (c == 3 && i % 7 == 3) u = knots.back();         // a double knot
      knots.push_back(u);
    }
    const double end = n - p + (c == 2 ? 1.0 : 0.0);
    for (int i = 0; i < p; ++i) knots.push_back(end);
    const bool trim = c == 0 || c == 5;
    curves.push_back(nurbs(p, pts, knots, c == 1 ? 1 : 0, trim ? 1 : 0, 2.3, end - 1.7));
  }
  return curves;
}

// Every table of the curves at tolerances coarser after finer on a kept memo (what one
// tolerance leaves out is asked at the next), with and without breaks, the switch set
// (set, its setter) for the run: rc, m, the arrays' size, then V, P, F of each.
std::vector<double> sampler_path_tables(const std::vector<gco::pcurve*>& curves,
                                        bool (*setter)(bool), bool set) {
  const bool was = setter(set);
  std::vector<double> out;
  reset_curve_sampling_memo();
  for (const int force : {1, 0})
    for (const double tol : {0.002, 0.05, 1e-4, 0.5, 0.01, 3.0})
      for (gco::pcurve* pc : curves) {
        brep_options.force = force;
        std::vector<double> V, P;
        std::vector<int> F;
        int m = -1;
        out.push_back(sample_nurbs_curve(pc, &V, &P, &F, &m, tol));
        out.push_back(m);
        out.push_back((double)V.size());
        out.insert(out.end(), V.begin(), V.end());
        out.insert(out.end(), P.begin(), P.end());
        out.insert(out.end(), F.begin(), F.end());
      }
  setter(was);
  reset_curve_sampling_memo();
  return out;
}

// The sampler's shortcuts give the plain sampler's tables (every span searched, every
// turn's angle taken), bit for bit.
TEST_F(CurveSampling, ShortcutsGiveThePlainTables) {
  std::vector<gco::pcurve*> curves = sampler_path_curves();
  for (gco::pcurve* pc : curves) ASSERT_NE(pc, nullptr);
  const std::vector<double> plain = sampler_path_tables(curves, set_curve_sampling_shortcuts, false);
  const std::vector<double> fast = sampler_path_tables(curves, set_curve_sampling_shortcuts, true);
  ASSERT_EQ(plain.size(), fast.size());
  EXPECT_EQ(std::memcmp(plain.data(), fast.data(), plain.size() * sizeof(double)), 0);
  EXPECT_GT(plain.size(), 3000u);
  for (gco::pcurve* pc : curves) free_pcurve(&pc);
}

// The span polynomials' derivatives give the basis route's tables within rounding: the same
// counts, parameters and flags, the cumulative counts within 1e-10.
TEST_F(CurveSampling, SpanPolynomialsGiveTheBasisTables) {
  std::vector<gco::pcurve*> curves = sampler_path_curves();
  for (gco::pcurve* pc : curves) ASSERT_NE(pc, nullptr);
  const std::vector<double> basis = sampler_path_tables(curves, set_curve_sampling_span_polys, false);
  const std::vector<double> polys = sampler_path_tables(curves, set_curve_sampling_span_polys, true);
  ASSERT_EQ(basis.size(), polys.size());
  std::size_t i = 0, moved = 0;
  while (i < basis.size()) {
    ASSERT_EQ(basis[i], 0.0) << i;  // every curve sampled
    ASSERT_EQ(polys[i], 0.0) << i;
    ASSERT_EQ(polys[i + 1], basis[i + 1]) << i;
    const std::size_t size = (std::size_t)basis[i + 2];
    ASSERT_EQ(polys[i + 2], basis[i + 2]) << i;
    i += 3;
    for (std::size_t k = 0; k < size; ++k, ++i) {
      EXPECT_NEAR(polys[i], basis[i], 1e-10 * (1.0 + std::fabs(basis[i]))) << i;
      moved += polys[i] != basis[i];
    }
    for (std::size_t k = 0; k < 2 * size; ++k, ++i) ASSERT_EQ(polys[i], basis[i]) << i;
  }
  EXPECT_GT(moved, 0u);  // the polynomials were taken
  for (gco::pcurve* pc : curves) free_pcurve(&pc);
}

// More curves than the memo holds: it starts afresh once it is full, and every curve, kept
// or made again, gives the table it gave first; records alike where the memo's hash reads
// them (their second point apart) keep tables of their own.
TEST_F(CurveSampling, FullMemoStartsAfresh) {
  std::vector<gco::pcurve*> curves;
  for (int c = 0; c < 4300; ++c) {
    const double x = 0.001 * (c / 2), y = c % 2 ? 0.7 : 0.2;
    curves.push_back(nurbs(2, {x, 0, 0, 1, 1, y, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1},
                           {0, 0, 0.5, 1, 1}, 0));
    ASSERT_NE(curves.back(), nullptr);
  }
  auto sample = [&](gco::pcurve* pc) {
    std::vector<double> V, P;
    std::vector<int> F;
    int m = -1;
    EXPECT_EQ(sample_nurbs_curve(pc, &V, &P, &F, &m, 0.01), 0);
    V.insert(V.end(), P.begin(), P.end());
    return V;
  };
  reset_curve_sampling_memo();
  const unsigned long resets = curve_sampling_memo_resets();
  std::vector<std::vector<double>> first;
  for (gco::pcurve* pc : curves) first.push_back(sample(pc));
  EXPECT_EQ(curve_sampling_memo_resets(), resets + 1);
  EXPECT_NE(first[0], first[1]);  // the pair apart in their second point only
  for (std::size_t c = 0; c < curves.size(); ++c) {  // the last ones kept, the rest anew
    const std::vector<double> again = sample(curves[c]);
    ASSERT_EQ(again.size(), first[c].size()) << c;
    EXPECT_EQ(std::memcmp(again.data(), first[c].data(), again.size() * sizeof(double)), 0) << c;
  }
  EXPECT_EQ(curve_sampling_memo_resets(), resets + 2);
  reset_curve_sampling_memo();
  for (gco::pcurve* pc : curves) free_pcurve(&pc);
}

TEST_F(CurveSampling, TrimmedRangeIsSampledAlone) {
  brep_options.surface_facet_tol = 0.01;
  gco::pcurve* whole = nurbs(2, {0, 0, 0, 1, 1, 2, 0, 1, 2, -1, 0, 1, 3, 2, 0, 1, 4, 0, 0, 1, 5, 1, 0, 1},
                             {0, 0, 0.25, 0.5, 0.75, 1, 1}, 0);
  gco::pcurve* trimmed = nurbs(2, {0, 0, 0, 1, 1, 2, 0, 1, 2, -1, 0, 1, 3, 2, 0, 1, 4, 0, 0, 1, 5, 1, 0, 1},
                               {0, 0, 0.25, 0.5, 0.75, 1, 1}, 0, 1, 0.3, 0.7);
  std::vector<double> V, P;
  std::vector<int> F;
  int m = 0;
  ASSERT_EQ(sample_nurbs_curve(trimmed, &V, &P, &F, &m), 0);
  ASSERT_EQ(m, 8);  // two spans overlap [0.3, 0.7]
  EXPECT_EQ(P[0], 0.3);
  EXPECT_DOUBLE_EQ(P[4], 0.5);
  EXPECT_DOUBLE_EQ(P[8], 0.7);
  double s = 0, e = 0;
  curve_param_range(trimmed, GCO_PCURVE, &s, &e);
  EXPECT_EQ(s, 0.3);
  EXPECT_EQ(e, 0.7);
  const int nt = pcurve_segment_count(trimmed), nw = pcurve_segment_count(whole);
  EXPECT_GT(nt, 0);
  EXPECT_LT(nt, nw);
  std::vector<double> pts(3 * (nt + 1)), params(nt + 1), ends(6);
  ASSERT_EQ(curve_segment_points(trimmed, GCO_PCURVE, nt, pts.data(), params.data()), 0);
  const double t[2] = {0.3, 0.7};
  ASSERT_EQ(eval_pcurve_points(whole, 2, t, 0, ends.data()), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(pts[k], ends[k], 1e-12);
    EXPECT_NEAR(pts[3 * nt + k], ends[3 + k], 1e-12);
  }
  free_pcurve(&whole);
  free_pcurve(&trimmed);
}

TEST_F(CurveSampling, ProfilesMergeBothWaysAndInvert) {
  brep_options.surface_facet_tol = 0.01;
  gco::conic* arc = create_conic(200, kOrigin, 10.0, 0.0, M_PI, kIdentity);
  std::vector<double> V, P;
  int m = 0;
  ASSERT_EQ(sample_generator_curve(arc, GCO_CONIC, &V, &P, &m), 0);
  ASSERT_EQ(m, 1);
  const double total = V[1];
  EXPECT_EQ(total, curve_segment_count(arc, GCO_CONIC, 0.01));
  double f[21], fwd[21] = {}, bwd[21] = {};
  for (int j = 0; j <= 20; ++j) f[j] = j * 0.05;
  merge_sample_counts(f, fwd, 20, P.data(), V.data(), m, 1);
  merge_sample_counts(f, bwd, 20, P.data(), V.data(), m, -1);
  EXPECT_EQ(fwd[0], 0.0);
  EXPECT_EQ(bwd[0], 0.0);
  EXPECT_EQ(fwd[20], total);
  EXPECT_EQ(bwd[20], total);
  EXPECT_NEAR(fwd[10], total / 2, 1e-9);
  // A point generator has no samples and leaves a profile alone.
  double pt[3] = {1, 2, 3};
  ASSERT_EQ(sample_generator_curve(pt, GCO_POINT, &V, &P, &m), 0);
  EXPECT_EQ(m, 0);
  EXPECT_TRUE(V.empty());
  double before[21];
  std::copy(fwd, fwd + 21, before);
  merge_sample_counts(f, fwd, 20, P.data(), V.data(), m, 1);
  EXPECT_TRUE(std::equal(fwd, fwd + 21, before));
  free_conic(&arc);

  const double cv[4] = {0, 1, 2, 4}, cp[4] = {0, 1, 2, 3};
  double out[5];
  invert_sample_counts(3, cv, cp, 4, out);
  const double want[5] = {0, 1, 2, 2.5, 3};
  for (int k = 0; k <= 4; ++k) EXPECT_DOUBLE_EQ(out[k], want[k]);
}

TEST_F(CurveSampling, CountsByTypeAndRefusals) {
  const double two[6] = {0, 0, 0, 3, 4, 0};
  gco::string_item items[2];
  items[0].mode = 302;
  items[0].points = two;
  items[1].mode = 304;
  gco::string* s = create_string(items, 2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(curve_segment_count(s, GCO_STRING, 0.01), 1);
  double pts[9], params[3];
  ASSERT_EQ(curve_segment_points(s, GCO_STRING, 2, pts, params), 0);
  EXPECT_EQ(pts[3], 1.5);
  EXPECT_EQ(pts[4], 2.0);
  EXPECT_EQ(params[1], 0.5);
  free_string(&s);
  double dummy[3] = {0, 0, 0};
  EXPECT_EQ(curve_segment_count(dummy, GCO_POINT, 0.01), 0);
  EXPECT_EQ(curve_segment_points(dummy, GCO_POINT, 2, pts, params), 1);
  // No count without a tolerance.
  gco::pcurve* pc = nurbs_circle(1.0);
  brep_options.surface_facet_tol = -1.0;
  EXPECT_EQ(pcurve_segment_count(pc), -1);
  free_pcurve(&pc);
}
