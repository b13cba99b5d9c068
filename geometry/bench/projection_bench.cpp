// Point projection onto a NURBS surface beside Open CASCADE's point-on-surface projection,
// per point, on the same surface and points. Built with -DBENCH=ON; run by hand only.
#include <benchmark/benchmark.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <gp_Pnt.hxx>

#include <random>
#include <vector>

#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/surfaces/psurface_eval.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_projection.h"

namespace {
constexpr int kPoints = 500;

struct projection_case {
  gco::psurface* s = nullptr;
  Handle(Geom_BSplineSurface) ref;
  std::vector<double> points;  // within 0.2 of the surface, feet inside it
  explicit projection_case(bool rational) {
    std::mt19937 rng(rational ? 31 : 30);
    s = oracle::height_field_psurface(rng, 3, 3, 10, 10, 0.5, rational, false);
    ref = oracle::to_occt_surface(*s);
    std::uniform_real_distribution<double> fu(0.05, 0.95), fv(0.1, 1.9), off(-0.2, 0.2);
    for (int k = 0; k < kPoints; ++k) {
      const double uv[2] = {fu(rng), fv(rng)};
      double q[3];
      eval_psurface_points(s, 1, uv, q);
      for (int c = 0; c < 3; ++c) points.push_back(q[c] + off(rng));
    }
    double r[9], uv[2];
    project_point_psurface(points.data(), s, 1e-8, 0, 1, r, uv);  // iso-curve cache, once
  }
  ~projection_case() {
    free_psurface_iso_cache(&s->cache);
    oracle::free_test_psurface(&s);
  }
};

void BM_project_point_psurface(benchmark::State& state) {
  projection_case c(state.range(0) != 0);
  for (auto _ : state)
    for (int k = 0; k < kPoints; ++k) {
      double r[9], uv[2] = {0, 0};
      benchmark::DoNotOptimize(project_point_psurface(&c.points[3 * k], c.s, 1e-8, 0, 1, r, uv));
    }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_occt_project_point_on_surf(benchmark::State& state) {
  projection_case c(state.range(0) != 0);
  double u0, u1, v0, v1;
  c.ref->Bounds(u0, u1, v0, v1);
  GeomAPI_ProjectPointOnSurf proj;
  proj.Init(c.ref, u0, u1, v0, v1, 1e-8);  // the extrema grid is built once, as ours is
  for (auto _ : state)
    for (int k = 0; k < kPoints; ++k) {
      proj.Perform(gp_Pnt(c.points[3 * k], c.points[3 * k + 1], c.points[3 * k + 2]));
      benchmark::DoNotOptimize(proj.NbPoints());
    }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
}  // namespace

BENCHMARK(BM_project_point_psurface)->Arg(0)->Arg(1);
BENCHMARK(BM_occt_project_point_on_surf)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
