// pcurve and psurface evaluation beside Open CASCADE's adaptors (GeomAdaptor_Curve and
// GeomAdaptor_Surface, which cache the current span) on the same curves and surfaces.
// Each case first checks that both sides agree within 5e-12 of the net size, and fails
// instead of timing when they do not; then both are timed in turn in one loop
// (alternate_timing.h). Three repetitions per case; read the medians.
// Built with -DBENCH=ON; run by hand, never as a test.
#include <benchmark/benchmark.h>

#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/bench/alternate_timing.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "support/occt_oracle.h"

namespace {

constexpr int kParams = 1000;
constexpr int kGrid = 32;
constexpr double kAgree = 5e-12;

struct curve_case {
  gco::pcurve* pc = nullptr;
  Handle(Geom_BSplineCurve) ref;
  GeomAdaptor_Curve adaptor;
  std::vector<double> t;
  explicit curve_case(int degree, bool rational) {
    std::mt19937 rng(1000 + degree);
    pc = oracle::random_nurbs_pcurve(rng, degree, 60, 0.0, 10.0, rational, true);
    ref = oracle::to_occt_curve(*pc);
    adaptor.Load(ref);
    for (int k = 0; k < kParams; ++k) t.push_back(10.0 * k / (kParams - 1));
  }
  ~curve_case() { free_pcurve(&pc); }
  curve_case(const curve_case&) = delete;
  curve_case& operator=(const curve_case&) = delete;

  // Largest difference between our points (and first derivatives) and the adaptor's,
  // over the net size.
  double disagreement(bool derivs) {
    std::vector<double> out(6 * kParams);
    if (derivs)
      eval_nurbs_pcurve_tangents(pc, kParams, t.data(), 0, out.data());
    else
      eval_pcurve_points(pc, kParams, t.data(), 0, out.data());
    const int stride = derivs ? 6 : 3;
    double worst = 0.0;
    for (int k = 0; k < kParams; ++k) {
      gp_Pnt P;
      gp_Vec V;
      adaptor.D1(t[k], P, V);
      const double* o = out.data() + (size_t)stride * k;
      const double ref_v[6] = {P.X(), P.Y(), P.Z(), V.X(), V.Y(), V.Z()};
      for (int c = 0; c < stride; ++c) worst = std::max(worst, std::fabs(o[c] - ref_v[c]));
    }
    return worst / std::max(1.0, oracle::net_size(*pc));
  }
};

struct surface_case {
  gco::psurface* s = nullptr;
  Handle(Geom_BSplineSurface) ref;
  GeomAdaptor_Surface adaptor;
  std::vector<double> uv;
  explicit surface_case(int degree, bool rational) {
    std::mt19937 rng(2000 + degree);
    s = oracle::random_nurbs_psurface(rng, degree, degree, 16, 16, rational, true);
    ref = oracle::to_occt_surface(*s);
    adaptor.Load(ref);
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
  surface_case(const surface_case&) = delete;
  surface_case& operator=(const surface_case&) = delete;

  double disagreement() {
    const int n = kGrid * kGrid;
    std::vector<double> out(3 * n);
    eval_psurface_points(s, n, uv.data(), out.data());
    double worst = 0.0;
    for (int k = 0; k < n; ++k) {
      const gp_Pnt P = adaptor.Value(uv[2 * k], uv[2 * k + 1]);
      const double ref_v[3] = {P.X(), P.Y(), P.Z()};
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(out[3 * k + c] - ref_v[c]));
    }
    return worst / std::max(1.0, oracle::net_size(*s));
  }
};

bool agree(benchmark::State& state, double d) {
  state.counters["max_diff"] = d;
  if (d <= kAgree) return true;
  state.SkipWithError("results differ from the adaptor's by more than 5e-12");
  return false;
}

// Ours and the adaptor's, each a whole list per call, timed in turn in one loop.
void BM_PcurveTangents(benchmark::State& state) {
  curve_case c((int)state.range(0), state.range(1) != 0);
  if (!agree(state, c.disagreement(true))) return;
  std::vector<double> out(6 * kParams);
  gp_Pnt P;
  gp_Vec V;
  benchalt::time_alternately(
      state, {{"ours",
               [&] {
                 eval_nurbs_pcurve_tangents(c.pc, kParams, c.t.data(), 0, out.data());
                 benchmark::DoNotOptimize(out.data());
               }},
              {"adaptor", [&] {
                 for (double t : c.t) {
                   c.adaptor.D1(t, P, V);
                   benchmark::DoNotOptimize(P);
                   benchmark::DoNotOptimize(V);
                 }
               }}});
}

void BM_PcurvePoints(benchmark::State& state) {
  curve_case c((int)state.range(0), state.range(1) != 0);
  if (!agree(state, c.disagreement(false))) return;
  std::vector<double> out(3 * kParams);
  gp_Pnt P;
  benchalt::time_alternately(
      state, {{"ours",
               [&] {
                 eval_pcurve_points(c.pc, kParams, c.t.data(), 0, out.data());
                 benchmark::DoNotOptimize(out.data());
               }},
              {"adaptor", [&] {
                 for (double t : c.t) {
                   c.adaptor.D0(t, P);
                   benchmark::DoNotOptimize(P);
                 }
               }}});
}

// One parameter per call, as point inversion and edge facetting ask for them.
void BM_PcurveLoneTangents(benchmark::State& state) {
  curve_case c((int)state.range(0), state.range(1) != 0);
  if (!agree(state, c.disagreement(true))) return;
  double out[6];
  gp_Pnt P;
  gp_Vec V;
  benchalt::time_alternately(
      state, {{"ours",
               [&] {
                 for (double t : c.t) {
                   eval_nurbs_pcurve_tangents(c.pc, 1, &t, 0, out);
                   benchmark::DoNotOptimize(out);
                 }
               }},
              {"adaptor", [&] {
                 for (double t : c.t) {
                   c.adaptor.D1(t, P, V);
                   benchmark::DoNotOptimize(P);
                   benchmark::DoNotOptimize(V);
                 }
               }}});
}

void BM_PsurfacePoints(benchmark::State& state) {
  surface_case c((int)state.range(0), state.range(1) != 0);
  if (!agree(state, c.disagreement())) return;
  const int n = kGrid * kGrid;
  std::vector<double> out(3 * n);
  gp_Pnt P;
  benchalt::time_alternately(
      state, {{"ours",
               [&] {
                 eval_psurface_points(c.s, n, c.uv.data(), out.data());
                 benchmark::DoNotOptimize(out.data());
               }},
              {"adaptor", [&] {
                 for (int k = 0; k < n; ++k) {
                   c.adaptor.D0(c.uv[2 * k], c.uv[2 * k + 1], P);
                   benchmark::DoNotOptimize(P);
                 }
               }}});
}

// Arguments: degree, rational. Three repetitions per case; read the medians of
// ours_us, adaptor_us and ratio_adaptor (ours over the adaptor's, within one loop).
#define CAD_EVAL_ARGS \
  Args({3, 0})->Args({3, 1})->Args({5, 1})->Repetitions(3)->ReportAggregatesOnly(true)
BENCHMARK(BM_PcurveTangents)->CAD_EVAL_ARGS;
BENCHMARK(BM_PcurvePoints)->CAD_EVAL_ARGS;
BENCHMARK(BM_PsurfacePoints)->CAD_EVAL_ARGS;
// High degrees (lists above degree 8 and lone parameters take the basis at each parameter).
#define CAD_EVAL_HIGH_ARGS \
  Args({6, 1})->Args({9, 0})->Args({9, 1})->Args({11, 0})->Repetitions(3)->ReportAggregatesOnly(true)
BENCHMARK(BM_PcurveTangents)->CAD_EVAL_HIGH_ARGS;
BENCHMARK(BM_PcurveLoneTangents)->Args({3, 1})->CAD_EVAL_HIGH_ARGS;

}  // namespace

BENCHMARK_MAIN();
