// Surface points and first derivatives through the evaluation dispatcher, beside Open
// CASCADE's D1 on the same surfaces. Built with -DBENCH=ON; run by hand, never as a test.
#include <benchmark/benchmark.h>

#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <random>
#include <vector>

#include "geometry/surfaces/surface_eval.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_surfaces.h"
#include "support/surface_fixtures.h"

namespace {

constexpr int kGrid = 32;

enum kind { kNurbs = 0, kCylinder, kTorus, kRevolution };

// One surface in a block, its Open CASCADE twin and a 32 x 32 grid, row after row.
struct bench_case {
  surftest::surface_block sb;
  int id = -1;
  Handle(Geom_Surface) ref;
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
  }
};

void BM_SurfaceDerivs(benchmark::State& state) {
  bench_case c((int)state.range(0));
  const int n = kGrid * kGrid;
  std::vector<double> out((size_t)9 * n);
  for (auto _ : state) {
    eval_surface_points_derivs(&c.sb.b, c.id, n, c.uv.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_OcctSurfaceD1(benchmark::State& state) {
  bench_case c((int)state.range(0));
  const int n = kGrid * kGrid;
  gp_Pnt P;
  gp_Vec Du, Dv;
  for (auto _ : state) {
    for (int k = 0; k < n; ++k) {
      const double u = c.uv[2 * k], v = c.uv[2 * k + 1];
      if (c.swapped)
        c.ref->D1(v, u, P, Dv, Du);
      else
        c.ref->D1(u, v, P, Du, Dv);
      benchmark::DoNotOptimize(P);
      benchmark::DoNotOptimize(Du);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Argument: 0 rational bicubic NURBS 16 x 16, 1 cylinder, 2 torus, 3 revolution of a
// rational cubic.
BENCHMARK(BM_SurfaceDerivs)->DenseRange(0, 3);
BENCHMARK(BM_OcctSurfaceD1)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
