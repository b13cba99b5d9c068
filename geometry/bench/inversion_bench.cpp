// pcurve point inversion beside Open CASCADE's point-on-curve projection on the same
// curves and points. Built with -DBENCH=ON; run by hand, never as a test.
#include <benchmark/benchmark.h>

#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <gp_Pnt.hxx>

#include <random>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/curves/pcurve_sample_cache.h"
#include "support/occt_oracle.h"

namespace {

constexpr int kPoints = 1000;

struct inversion_case {
  gco::pcurve* pc = nullptr;
  Handle(Geom_BSplineCurve) ref;
  std::vector<double> points;  // near the curve, feet inside its range
  explicit inversion_case(bool rational) {
    std::mt19937 rng(rational ? 77 : 76);
    pc = oracle::random_nurbs_pcurve(rng, 3, 40, 0.0, 10.0, rational, false);
    ref = oracle::to_occt_curve(*pc);
    std::uniform_real_distribution<double> off(-0.02, 0.02);
    const double size = oracle::net_size(*pc);
    for (int k = 0; k < kPoints; ++k) {
      const double t = 0.2 + 9.6 * k / (kPoints - 1);
      double q[3];
      eval_nurbs_pcurve_points(pc, 1, &t, 0, q);
      for (int c = 0; c < 3; ++c) points.push_back(q[c] + size * off(rng));
    }
    build_pcurve_sample_cache(pc);  // the cache is built once and reused, as in use
  }
  ~inversion_case() { free_pcurve(&pc); }
};

void BM_pcurve_point_inversion(benchmark::State& state) {
  inversion_case c(state.range(0) != 0);
  for (auto _ : state) {
    for (int k = 0; k < kPoints; ++k) {
      double foot[3], t, d;
      benchmark::DoNotOptimize(pcurve_point_inversion(c.pc, &c.points[3 * k], 1e-7, foot, &t, &d));
    }
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_occt_project_point_on_curve(benchmark::State& state) {
  inversion_case c(state.range(0) != 0);
  for (auto _ : state) {
    for (int k = 0; k < kPoints; ++k) {
      GeomAPI_ProjectPointOnCurve proj(
          gp_Pnt(c.points[3 * k], c.points[3 * k + 1], c.points[3 * k + 2]), c.ref);
      benchmark::DoNotOptimize(proj.LowerDistance());
    }
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_pcurve_point_inversion)->Arg(0)->Arg(1);
BENCHMARK(BM_occt_project_point_on_curve)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
