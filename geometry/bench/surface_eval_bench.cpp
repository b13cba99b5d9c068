// Surface points and first derivatives through the evaluation dispatcher, beside Open
// CASCADE's on the same surfaces: its adaptor (GeomAdaptor_Surface, set up once per
// surface, which caches the current B-spline patch and evaluates a surface of revolution
// through a cached adaptor of its generator) and, for the earlier table, the surface's own
// D1. Each case first checks that all three agree within 5e-12 (of the size of the values
// compared) and fails instead of timing when they do not; then they are timed in turn in
// one loop (alternate_timing.h). Built with -DBENCH=ON; run by hand, never as a test.
#include <benchmark/benchmark.h>

#include <GeomAdaptor_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/bench/alternate_timing.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_surfaces.h"
#include "support/surface_fixtures.h"

namespace {

constexpr int kGrid = 32;
constexpr double kAgree = 5e-12;

enum kind { kNurbs = 0, kCylinder, kTorus, kRevolution };

// One surface in a block, its Open CASCADE twin and a 32 x 32 grid, row after row.
struct bench_case {
  surftest::surface_block sb;
  int id = -1;
  Handle(Geom_Surface) ref;
  GeomAdaptor_Surface adaptor;
  std::vector<double> uv;
  bool swapped = true;  // Open CASCADE takes (v, u)
  explicit bench_case(int k) {
    const double c[3] = {1, -2, 0.5}, x[3] = {0.6, 0.8, 0}, z[3] = {0, 0, 1};
    double u0 = 0, u1 = 1, v0 = 0, v1 = 6;
    if (k == kNurbs) {
      std::mt19937 rng(2000);
      gco::psurface* s = oracle::random_nurbs_psurface(rng, 3, 3, 16, 16, true, true);
      ref = oracle::to_occt_surface(*s);
      u0 = s->uknots[0], u1 = s->uknots[s->ncols + 1];
      v0 = s->vknots[0], v1 = s->vknots[s->nrows + 1];
      id = surftest::add_psurface(sb, s);
      swapped = false;
    } else if (k == kCylinder) {
      id = surftest::add_cylinder(sb, 2.0, c, x, z);
      ref = oracle::to_occt_cylinder(*static_cast<gco::cylinder*>(sb.record(id)));
      u0 = -3, u1 = 3;
    } else if (k == kTorus) {
      id = surftest::add_torus(sb, 4.0, 1.0, c, x, z);
      ref = oracle::to_occt_torus(*static_cast<gco::torus*>(sb.record(id)));
      u1 = 6;
    } else {
      const double A[3] = {0, 0, 0}, B[3] = {0.3, 0.2, 2};
      const std::vector<double> cubic = {0, 0, 0, 1, 1, 2, 0, 0.7, 3, 1, 1, 1.6, 4, -1, 0, 1,
                                         6, 0, 2, 1};
      id = surftest::add_srevolution(
          sb, 0.0, 6.0, A, B,
          surftest::gen(GCO_PCURVE, surftest::nurbs(3, cubic, {0, 0, 0, 2, 5, 5, 5}, 1)));
      ref = oracle::to_occt_revolution(*static_cast<gco::srevolution*>(sb.record(id)));
      u1 = 5;
    }
    for (int j = 0; j < kGrid; ++j)
      for (int i = 0; i < kGrid; ++i) {
        uv.push_back(u0 + (u1 - u0) * i / (kGrid - 1));
        uv.push_back(v0 + (v1 - v0) * j / (kGrid - 1));
      }
    adaptor.Load(ref);
  }

  // Point and partials at pair k, in our order: through the adaptor or the surface.
  void lib_d1(bool through_adaptor, int k, double* out) const {
    const double u = uv[2 * k], v = uv[2 * k + 1];
    gp_Pnt P;
    gp_Vec Du, Dv;
    if (through_adaptor) {
      if (swapped)
        adaptor.D1(v, u, P, Dv, Du);
      else
        adaptor.D1(u, v, P, Du, Dv);
    } else {
      if (swapped)
        ref->D1(v, u, P, Dv, Du);
      else
        ref->D1(u, v, P, Du, Dv);
    }
    const double r[9] = {P.X(), P.Y(), P.Z(), Du.X(), Du.Y(), Du.Z(), Dv.X(), Dv.Y(), Dv.Z()};
    std::copy(r, r + 9, out);
  }

  // Largest difference between ours and the library's, over the largest value compared.
  double disagreement(bool through_adaptor) {
    const int n = kGrid * kGrid;
    std::vector<double> out((size_t)9 * n);
    if (eval_surface_points_derivs(&sb.b, id, n, uv.data(), out.data()) != 0) return 1e300;
    double worst = 0.0, size = 1.0;
    for (int k = 0; k < n; ++k) {
      double r[9];
      lib_d1(through_adaptor, k, r);
      for (int c = 0; c < 9; ++c) {
        worst = std::max(worst, std::fabs(out[(size_t)9 * k + c] - r[c]));
        size = std::max(size, std::fabs(r[c]));
      }
    }
    return worst / size;
  }
};

void BM_SurfaceDerivs(benchmark::State& state) {
  bench_case c((int)state.range(0));
  const double d_adaptor = c.disagreement(true), d_surface = c.disagreement(false);
  state.counters["max_diff_adaptor"] = d_adaptor;
  state.counters["max_diff_geom"] = d_surface;
  if (!(d_adaptor <= kAgree && d_surface <= kAgree)) {
    state.SkipWithError("results differ from the library's by more than 5e-12");
    return;
  }
  const int n = kGrid * kGrid;
  std::vector<double> out((size_t)9 * n);
  gp_Pnt P;
  gp_Vec Du, Dv;
  // The library's parameters in its own order; its partials are left in that order too.
  const int s = c.swapped ? 1 : 0;
  benchalt::time_alternately(
      state, {{"ours",
               [&] {
                 eval_surface_points_derivs(&c.sb.b, c.id, n, c.uv.data(), out.data());
                 benchmark::DoNotOptimize(out.data());
               }},
              {"adaptor",
               [&] {
                 for (int k = 0; k < n; ++k) {
                   c.adaptor.D1(c.uv[2 * k + s], c.uv[2 * k + 1 - s], P, Du, Dv);
                   benchmark::DoNotOptimize(P);
                   benchmark::DoNotOptimize(Du);
                 }
               }},
              {"geom", [&] {
                 for (int k = 0; k < n; ++k) {
                   c.ref->D1(c.uv[2 * k + s], c.uv[2 * k + 1 - s], P, Du, Dv);
                   benchmark::DoNotOptimize(P);
                   benchmark::DoNotOptimize(Du);
                 }
               }}});
}

// Argument: 0 rational bicubic NURBS 16 x 16, 1 cylinder, 2 torus, 3 revolution of a
// rational cubic. Read the medians of ours_us, adaptor_us, geom_us (µs per grid) and
// ratio_adaptor, ratio_geom (ours over the library's, within one loop).
BENCHMARK(BM_SurfaceDerivs)->DenseRange(0, 3)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
