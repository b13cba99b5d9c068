// pcurve and psurface evaluation beside Open CASCADE's evaluation of the same curves and
// surfaces. Built with -DBENCH=ON; run by hand, never as a test.
#include <benchmark/benchmark.h>

#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <random>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "support/occt_oracle.h"

namespace {

constexpr int kParams = 1000;
constexpr int kGrid = 32;

struct curve_case {
  gco::pcurve* pc = nullptr;
  Handle(Geom_BSplineCurve) ref;
  std::vector<double> t;
  explicit curve_case(int degree, bool rational) {
    std::mt19937 rng(1000 + degree);
    pc = oracle::random_nurbs_pcurve(rng, degree, 60, 0.0, 10.0, rational, true);
    ref = oracle::to_occt_curve(*pc);
    for (int k = 0; k < kParams; ++k) t.push_back(10.0 * k / (kParams - 1));
  }
  ~curve_case() { free_pcurve(&pc); }
};

struct surface_case {
  gco::psurface* s = nullptr;
  Handle(Geom_BSplineSurface) ref;
  std::vector<double> uv;
  explicit surface_case(int degree, bool rational) {
    std::mt19937 rng(2000 + degree);
    s = oracle::random_nurbs_psurface(rng, degree, degree, 16, 16, rational, true);
    ref = oracle::to_occt_surface(*s);
    const double u0 = s->uknots[0], u1 = s->uknots[s->ncols + degree - 2];
    const double v0 = s->vknots[0], v1 = s->vknots[s->nrows + degree - 2];
    // Row after row, as callers sample grids: v changes once per row.
    for (int j = 0; j < kGrid; ++j)
      for (int i = 0; i < kGrid; ++i) {
        uv.push_back(u0 + (u1 - u0) * i / (kGrid - 1));
        uv.push_back(v0 + (v1 - v0) * j / (kGrid - 1));
      }
  }
  ~surface_case() { oracle::free_test_psurface(&s); }
};

void BM_PcurveTangents(benchmark::State& state) {
  curve_case c((int)state.range(0), state.range(1) != 0);
  std::vector<double> out(6 * kParams);
  for (auto _ : state) {
    eval_nurbs_pcurve_tangents(c.pc, kParams, c.t.data(), 0, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kParams);
}

void BM_OcctCurveD1(benchmark::State& state) {
  curve_case c((int)state.range(0), state.range(1) != 0);
  gp_Pnt P;
  gp_Vec V;
  for (auto _ : state) {
    for (double t : c.t) {
      c.ref->D1(t, P, V);
      benchmark::DoNotOptimize(P);
      benchmark::DoNotOptimize(V);
    }
  }
  state.SetItemsProcessed(state.iterations() * kParams);
}

void BM_PcurvePoints(benchmark::State& state) {
  curve_case c((int)state.range(0), state.range(1) != 0);
  std::vector<double> out(3 * kParams);
  for (auto _ : state) {
    eval_pcurve_points(c.pc, kParams, c.t.data(), 0, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kParams);
}

void BM_OcctCurveD0(benchmark::State& state) {
  curve_case c((int)state.range(0), state.range(1) != 0);
  gp_Pnt P;
  for (auto _ : state) {
    for (double t : c.t) {
      c.ref->D0(t, P);
      benchmark::DoNotOptimize(P);
    }
  }
  state.SetItemsProcessed(state.iterations() * kParams);
}

void BM_PsurfacePoints(benchmark::State& state) {
  surface_case c((int)state.range(0), state.range(1) != 0);
  const int n = kGrid * kGrid;
  std::vector<double> out(3 * n);
  for (auto _ : state) {
    eval_psurface_points(c.s, n, c.uv.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_OcctSurfaceD0(benchmark::State& state) {
  surface_case c((int)state.range(0), state.range(1) != 0);
  const int n = kGrid * kGrid;
  gp_Pnt P;
  for (auto _ : state) {
    for (int k = 0; k < n; ++k) {
      c.ref->D0(c.uv[2 * k], c.uv[2 * k + 1], P);
      benchmark::DoNotOptimize(P);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Arguments: degree, rational.
#define CAD_EVAL_ARGS Args({3, 0})->Args({3, 1})->Args({5, 1})
BENCHMARK(BM_PcurveTangents)->CAD_EVAL_ARGS;
BENCHMARK(BM_OcctCurveD1)->CAD_EVAL_ARGS;
BENCHMARK(BM_PcurvePoints)->CAD_EVAL_ARGS;
BENCHMARK(BM_OcctCurveD0)->CAD_EVAL_ARGS;
BENCHMARK(BM_PsurfacePoints)->CAD_EVAL_ARGS;
BENCHMARK(BM_OcctSurfaceD0)->CAD_EVAL_ARGS;

}  // namespace

BENCHMARK_MAIN();
