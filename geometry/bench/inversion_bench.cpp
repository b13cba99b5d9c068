// pcurve point inversion beside Open CASCADE's point-on-curve searches on the same curves
// and points. Each peer is set up once per curve, as a user projecting many points would
// (the adaptor and its span cache built once); each case first checks that the peer finds
// the same nearest distance as ours on every point, and fails instead of timing when it
// does not; then ours and the peer are timed in turn in one loop (alternate_timing.h).
// Built with -DBENCH=ON; run by hand, never as a test.
#include <benchmark/benchmark.h>

#include <Extrema_ExtPC.hxx>
#include <Extrema_LocateExtPC.hxx>
#include <Extrema_POnCurv.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "geometry/bench/alternate_timing.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/curves/pcurve_sample_cache.h"
#include "support/occt_oracle.h"

namespace {

constexpr int kPoints = 1000;
constexpr double kTol = 1e-7;
constexpr double kAgree = 1e-9;  // of the net size, on the nearest distance
constexpr int kSamplesPerSpan = 16;  // the local search's start table

struct inversion_case {
  gco::pcurve* pc = nullptr;
  Handle(Geom_BSplineCurve) ref;
  GeomAdaptor_Curve adaptor;
  double u0 = 0.0, u1 = 0.0, size = 1.0;
  std::vector<double> points;  // near the curve, feet inside its range
  std::vector<double> sample_t, sample_xyz;  // the local search's start table
  GeomAPI_ProjectPointOnCurve projector;  // Init once, Perform per point
  Extrema_ExtPC all_extrema;  // Initialize once, Perform per point
  Extrema_LocateExtPC local;  // Initialize once, Perform per point from a start
  explicit inversion_case(bool rational) {
    std::mt19937 rng(rational ? 77 : 76);
    pc = oracle::random_nurbs_pcurve(rng, 3, 40, 0.0, 10.0, rational, false);
    ref = oracle::to_occt_curve(*pc);
    u0 = ref->FirstParameter();
    u1 = ref->LastParameter();
    adaptor.Load(ref);
    std::uniform_real_distribution<double> off(-0.02, 0.02);
    size = std::max(1.0, oracle::net_size(*pc));
    for (int k = 0; k < kPoints; ++k) {
      const double t = 0.2 + 9.6 * k / (kPoints - 1);
      double q[3];
      eval_nurbs_pcurve_points(pc, 1, &t, 0, q);
      for (int c = 0; c < 3; ++c) points.push_back(q[c] + size * off(rng));
    }
    build_pcurve_sample_cache(pc);  // the cache is built once and reused, as in use
    projector.Init(ref, u0, u1);
    all_extrema.Initialize(adaptor, u0, u1, kTol);
    local.Initialize(adaptor, u0, u1, kTol);
    const int n = kSamplesPerSpan * (ref->NbKnots() - 1);
    for (int i = 0; i <= n; ++i) {
      const double t = u0 + (u1 - u0) * i / n;
      const gp_Pnt P = adaptor.Value(t);
      sample_t.push_back(t);
      sample_xyz.insert(sample_xyz.end(), {P.X(), P.Y(), P.Z()});
    }
  }
  ~inversion_case() { free_pcurve(&pc); }
  inversion_case(const inversion_case&) = delete;
  inversion_case& operator=(const inversion_case&) = delete;

  gp_Pnt point(int k) const { return gp_Pnt(points[3 * k], points[3 * k + 1], points[3 * k + 2]); }

  double ours(int k) {
    double foot[3], t, d = -1.0;
    if (pcurve_point_inversion(pc, &points[3 * k], kTol, foot, &t, &d) != 0) return -1.0;
    return d;
  }
  // The projector built for each point: the earlier peer.
  double fresh_projector(int k) {
    GeomAPI_ProjectPointOnCurve proj(point(k), ref);
    return proj.NbPoints() > 0 ? proj.LowerDistance() : -1.0;
  }
  double reused_projector(int k) {
    projector.Perform(point(k));
    return projector.NbPoints() > 0 ? projector.LowerDistance() : -1.0;
  }
  // Every extremum of the distance, the least of them and of the two ends.
  double extrema(int k) {
    all_extrema.Perform(point(k));
    if (!all_extrema.IsDone()) return -1.0;
    double d2 = std::numeric_limits<double>::max();
    for (int i = 1; i <= all_extrema.NbExt(); ++i)
      d2 = std::min(d2, all_extrema.SquareDistance(i));
    double e1, e2;
    gp_Pnt P1, P2;
    all_extrema.TrimmedSquareDistances(e1, e2, P1, P2);
    return std::sqrt(std::min({d2, e1, e2}));
  }
  // A local search from the nearest sample of the start table.
  double located(int k) {
    const double* p = &points[3 * k];
    size_t best = 0;
    double b2 = std::numeric_limits<double>::max();
    for (size_t i = 0; i < sample_t.size(); ++i) {
      const double* q = &sample_xyz[3 * i];
      const double d2 = (q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                        (q[2] - p[2]) * (q[2] - p[2]);
      if (d2 < b2) {
        b2 = d2;
        best = i;
      }
    }
    local.Perform(point(k), sample_t[best]);
    return local.IsDone() ? std::sqrt(local.SquareDistance()) : -1.0;
  }
};

using peer_fn = double (inversion_case::*)(int);

// Points where the peer's nearest distance differs from ours by more than kAgree of the
// net size (or either side fails); [out] *farther, *nearer: those where the peer's is
// the larger, the smaller.
int disagreements(inversion_case& c, peer_fn peer, int* farther, int* nearer) {
  int bad = 0;
  *farther = *nearer = 0;
  for (int k = 0; k < kPoints; ++k) {
    const double a = c.ours(k), b = (c.*peer)(k);
    if (a < 0 || b < 0 || std::fabs(a - b) > kAgree * c.size) {
      ++bad;
      if (a >= 0 && b >= 0) ++(b > a ? *farther : *nearer);
    }
  }
  return bad;
}

// A peer that must give our answers fails on any disagreement; a local search (which may
// stop at a nearer-looking local minimum) is timed anyway, its disagreements counted.
void run_case(benchmark::State& state, peer_fn peer, bool must_agree) {
  inversion_case c(state.range(0) != 0);
  int farther = 0, nearer = 0;
  const int bad = disagreements(c, peer, &farther, &nearer);
  state.counters["disagreements"] = bad;
  state.counters["lib_farther"] = farther;
  state.counters["lib_nearer"] = nearer;
  if (bad != 0 && must_agree) {
    state.SkipWithError("the peer's nearest distances differ from ours");
    return;
  }
  benchalt::time_alternately(state, {{"ours",
                                      [&] {
                                        for (int k = 0; k < kPoints; ++k)
                                          benchmark::DoNotOptimize(c.ours(k));
                                      }},
                                     {"lib", [&] {
                                        for (int k = 0; k < kPoints; ++k)
                                          benchmark::DoNotOptimize((c.*peer)(k));
                                      }}});
}

void BM_FreshProjector(benchmark::State& state) {
  run_case(state, &inversion_case::fresh_projector, true);
}
void BM_ReusedProjector(benchmark::State& state) {
  run_case(state, &inversion_case::reused_projector, true);
}
void BM_ExtremaOnAdaptor(benchmark::State& state) {
  run_case(state, &inversion_case::extrema, true);
}
void BM_LocateFromSamples(benchmark::State& state) {
  run_case(state, &inversion_case::located, false);
}

// Argument: 0 polynomial, 1 rational. Read the medians of ours_us, lib_us (µs per 1000
// points) and ratio_lib (ours over the peer's, within one loop).
#define CAD_INVERSION_ARGS Arg(0)->Arg(1)->Repetitions(3)->ReportAggregatesOnly(true)
BENCHMARK(BM_FreshProjector)->CAD_INVERSION_ARGS;
BENCHMARK(BM_ReusedProjector)->CAD_INVERSION_ARGS;
BENCHMARK(BM_ExtremaOnAdaptor)->CAD_INVERSION_ARGS;
BENCHMARK(BM_LocateFromSamples)->CAD_INVERSION_ARGS;

}  // namespace

BENCHMARK_MAIN();
