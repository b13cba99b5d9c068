// Point projection onto a NURBS surface beside Open CASCADE's point-on-surface projection
// with its two extrema searches (tree with minima only, and gradient), per point, on the
// same surfaces and points. Each side's distance is checked against a brute-force minimum
// (300 x 300 samples, then a local descent in the box): misses and failures are reported
// as counters beside the time; BM_ours_beside_tree times ours and the tree search in turn
// in one loop for their ratio. Built with -DBENCH=ON; run by hand only. --dump=FILE writes
// every projection for a comparison of two builds (--dump-plain=FILE the same with every
// inversion refinement run); --profile=KIND:PASSES runs ours alone, for callgrind.
#include <benchmark/benchmark.h>

#include <Extrema_ExtAlgo.hxx>
#include <Extrema_ExtFlag.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "geometry/bench/alternate_timing.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/surfaces/psurface_eval.h"
#include "support/brute_nearest.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_projection.h"

namespace {
constexpr int kPoints = 500;
constexpr int kGrid = 300;
constexpr double kMissTol = 1e-9;
// Set by --profile: the cases skip their brute-force reference (only ours is run then).
bool skip_brute = false;

// 0: height field, 1: rational height field, 2: folded random net, 3: steep height field.
struct projection_case {
  gco::psurface* s = nullptr;
  Handle(Geom_BSplineSurface) ref;
  double box[4] = {0, 0, 0, 0};
  std::vector<double> points;
  std::vector<double> brute;         // brute-force nearest distance per point
  std::vector<char> brute_inside;    // its foot strictly inside the parameter box
  std::vector<double> brute_uv;      // its foot's parameters
  explicit projection_case(int kind) {
    std::mt19937 rng(30 + kind);
    double lo_u = 0.05, hi_u = 0.95, lo_v = 0.1, hi_v = 1.9, reach = 0.2;
    if (kind == 2) {
      s = oracle::random_nurbs_psurface(rng, 3, 3, 10, 10, false, false);
      reach = 2.0;
    } else {
      s = oracle::height_field_psurface(rng, 3, 3, 10, 10, kind == 3 ? 6.0 : 0.5, kind == 1,
                                        false);
      if (kind == 3) reach = 1.0;
    }
    ref = oracle::to_occt_surface(*s);
    ref->Bounds(box[0], box[1], box[2], box[3]);
    if (kind == 2) {
      lo_u = box[0] + 0.05 * (box[1] - box[0]);
      hi_u = box[1] - 0.05 * (box[1] - box[0]);
      lo_v = box[2] + 0.05 * (box[3] - box[2]);
      hi_v = box[3] - 0.05 * (box[3] - box[2]);
    }
    std::uniform_real_distribution<double> fu(lo_u, hi_u), fv(lo_v, hi_v), off(-reach, reach);
    for (int k = 0; k < kPoints; ++k) {
      const double uv[2] = {fu(rng), fv(rng)};
      double q[3];
      eval_psurface_points(s, 1, uv, q);
      for (int c = 0; c < 3; ++c) points.push_back(q[c] + off(rng));
    }
    if (!skip_brute) brute_force();
    double r[9], uv[2];
    project_point_psurface(points.data(), s, 1e-8, 0, 1, r, uv);  // iso-curve cache, once
  }
  ~projection_case() {
    free_psurface_iso_cache(&s->cache);
    oracle::free_test_psurface(&s);
  }

  // Descent from (u, v) kept in the box: Newton where it lowers the distance, else a
  // halved gradient step. Returns the square distance reached.
  double refine(const double* p, double u, double v, double* fu, double* fv) const {
    gp_Pnt S;
    gp_Vec Su, Sv, Suu, Svv, Suv;
    ref->D0(u, v, S);
    double f = brutefix::square_distance(S, p);
    for (int it = 0; it < 100; ++it) {
      ref->D2(u, v, S, Su, Sv, Suu, Svv, Suv);
      const gp_Vec r(gp_Pnt(p[0], p[1], p[2]), S);  // S - p
      const double gu = r.Dot(Su), gv = r.Dot(Sv);
      const double a = Su.Dot(Su) + r.Dot(Suu), b = Su.Dot(Sv) + r.Dot(Suv),
                   c = Sv.Dot(Sv) + r.Dot(Svv);
      const double det = a * c - b * b;
      double du = -gu, dv = -gv;
      bool newton = false;
      if (a > 0 && det > 1e-14 * (a * c + 1e-300)) {
        du = -(c * gu - b * gv) / det;
        dv = -(a * gv - b * gu) / det;
        newton = true;
      } else {
        const double g2 = gu * gu + gv * gv;
        const double curv = gu * gu * a + 2 * gu * gv * b + gv * gv * c;
        const double t = curv > 0 ? g2 / curv : 0.1 * (box[1] - box[0]) / std::sqrt(g2 + 1e-300);
        du *= t;
        dv *= t;
      }
      bool moved = false;
      for (int h = 0; h < 40; ++h) {
        const double nu = std::clamp(u + du, box[0], box[1]);
        const double nv = std::clamp(v + dv, box[2], box[3]);
        gp_Pnt T;
        ref->D0(nu, nv, T);
        const double g = brutefix::square_distance(T, p);
        if (g < f) {
          const double moved_by = std::fabs(nu - u) + std::fabs(nv - v);
          u = nu;
          v = nv;
          moved = f - g > 1e-30 && moved_by > 1e-15;
          f = g;
          break;
        }
        du *= 0.5;
        dv *= 0.5;
      }
      if (!moved && !newton) break;
      if (!moved) {
        // Newton failed to lower it: one gradient try before giving up.
        const double g2 = gu * gu + gv * gv;
        if (g2 < 1e-30) break;
        double t = 1e-3 * (box[1] - box[0]) / std::sqrt(g2);
        bool any = false;
        for (int h = 0; h < 40 && !any; ++h, t *= 0.5) {
          const double nu = std::clamp(u - t * gu, box[0], box[1]);
          const double nv = std::clamp(v - t * gv, box[2], box[3]);
          gp_Pnt T;
          ref->D0(nu, nv, T);
          const double g = brutefix::square_distance(T, p);
          if (g < f) {
            u = nu;
            v = nv;
            f = g;
            any = true;
          }
        }
        if (!any) break;
      }
    }
    *fu = u;
    *fv = v;
    return f;
  }

  void brute_force() {
    const brutefix::sample_grid grid = brutefix::make_sample_grid(ref, box, kGrid);
    for (int k = 0; k < kPoints; ++k) {
      const brutefix::nearest_foot best = brutefix::nearest_by_samples(
          grid, &points[3 * k], [this](const double* p, double u, double v, double* fu, double* fv) {
            return refine(p, u, v, fu, fv);
          });
      const double bu = best.u, bv = best.v;
      brute.push_back(std::sqrt(best.d2));
      brute_uv.push_back(bu);
      brute_uv.push_back(bv);
      const double eu = 1e-6 * (box[1] - box[0]), ev = 1e-6 * (box[3] - box[2]);
      brute_inside.push_back(bu > box[0] + eu && bu < box[1] - eu && bv > box[2] + ev &&
                             bv < box[3] - ev);
    }
  }
};

projection_case& get_case(int kind) {
  static std::unique_ptr<projection_case> cases[4];
  if (!cases[kind]) cases[kind] = std::make_unique<projection_case>(kind);
  return *cases[kind];
}

// Distances of one side per point (negative: failed) into misses and failures. A foot
// outside the parameter box lies on the surface's extension: a miss, also counted apart.
void report(benchmark::State& state, const projection_case& c, const std::vector<double>& d,
            const std::vector<char>& off) {
  int miss = 0, fail = 0, fail_inside = 0, outside = 0;
  for (int k = 0; k < kPoints; ++k) {
    if (d[k] < 0) {
      ++fail;
      fail_inside += c.brute_inside[k];
    } else if (off[k] || d[k] > c.brute[k] + kMissTol) {
      ++miss;
      outside += off[k];
    }
  }
  state.counters["miss"] = miss;
  state.counters["off"] = outside;
  state.counters["fail"] = fail;
  state.counters["fail_in"] = fail_inside;
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// One timed pass of ours over the point set.
[[gnu::noinline]] void ours_pass(projection_case& c) {
  for (int k = 0; k < kPoints; ++k) {
    double r[9], uv[2] = {0, 0};
    benchmark::DoNotOptimize(project_point_psurface(&c.points[3 * k], c.s, 1e-8, 0, 1, r, uv));
  }
}

void BM_ours(benchmark::State& state) {
  projection_case& c = get_case((int)state.range(0));
  std::vector<double> d(kPoints);
  std::vector<char> off(kPoints, 0);
  const double eu = 1e-9 * (c.box[1] - c.box[0]), ev = 1e-9 * (c.box[3] - c.box[2]);
  for (int k = 0; k < kPoints; ++k) {
    double r[9], uv[2] = {0, 0};
    const double* p = &c.points[3 * k];
    d[k] = project_point_psurface(p, c.s, 1e-8, 0, 1, r, uv) != 0
               ? -1
               : std::sqrt((r[0] - p[0]) * (r[0] - p[0]) + (r[1] - p[1]) * (r[1] - p[1]) +
                           (r[2] - p[2]) * (r[2] - p[2]));
    off[k] = uv[0] < c.box[0] - eu || uv[0] > c.box[1] + eu || uv[1] < c.box[2] - ev ||
             uv[1] > c.box[3] + ev;
  }
  for (auto _ : state) ours_pass(c);
  report(state, c, d, off);
}

// The library's projector for the case's surface, built once as ours keeps its iso-curves.
void init_projector(GeomAPI_ProjectPointOnSurf& proj, const projection_case& c,
                    Extrema_ExtAlgo algo) {
  proj.SetExtremaFlag(Extrema_ExtFlag_MIN);
  proj.Init(c.ref, c.box[0], c.box[1], c.box[2], c.box[3], 1e-8, algo);
  proj.SetExtremaFlag(Extrema_ExtFlag_MIN);
}

// One timed pass of the library over the point set.
void library_pass(GeomAPI_ProjectPointOnSurf& proj, const projection_case& c) {
  for (int k = 0; k < kPoints; ++k) {
    proj.Perform(gp_Pnt(c.points[3 * k], c.points[3 * k + 1], c.points[3 * k + 2]));
    benchmark::DoNotOptimize(proj.NbPoints());
  }
}

void library(benchmark::State& state, Extrema_ExtAlgo algo) {
  projection_case& c = get_case((int)state.range(0));
  GeomAPI_ProjectPointOnSurf proj;
  init_projector(proj, c, algo);
  std::vector<double> d(kPoints);
  std::vector<char> off(kPoints, 0);  // the library keeps to the bounds it was given
  for (int k = 0; k < kPoints; ++k) {
    proj.Perform(gp_Pnt(c.points[3 * k], c.points[3 * k + 1], c.points[3 * k + 2]));
    d[k] = proj.NbPoints() > 0 ? proj.LowerDistance() : -1;
  }
  for (auto _ : state) library_pass(proj, c);
  report(state, c, d, off);
}

void BM_occt_tree_min(benchmark::State& state) { library(state, Extrema_ExtAlgo_Tree); }
void BM_occt_grad(benchmark::State& state) { library(state, Extrema_ExtAlgo_Grad); }

// Ours and the tree search over the whole point set in turn, one loop: ratio_tree is our
// time over the library's on the same machine state.
void BM_ours_beside_tree(benchmark::State& state) {
  projection_case& c = get_case((int)state.range(0));
  GeomAPI_ProjectPointOnSurf proj;
  init_projector(proj, c, Extrema_ExtAlgo_Tree);
  benchalt::time_alternately(
      state, {{"ours", [&] { ours_pass(c); }}, {"tree", [&] { library_pass(proj, c); }}});
}

// Every projection of every case (status, result and uv as hex floats), from the cache's
// first use on, at two tolerances and with a given start, so two builds can be compared bit
// for bit.
int dump_ours(const char* path) {
  FILE* f = std::fopen(path, "w");
  if (!f) return 1;
  for (int kind = 0; kind < 4; ++kind) {
    projection_case& c = get_case(kind);
    for (double tol : {1e-8, 1e-4})
      for (int given : {0, 1})
        for (int k = 0; k < kPoints; ++k) {
          double r[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
          double uv[2] = {c.brute_uv[2 * k], c.brute_uv[2 * k + 1]};
          const int rc = project_point_psurface(&c.points[3 * k], c.s, tol, given, 1, r, uv);
          std::fprintf(f, "%d %g %d %d rc %d uv %a %a r", kind, tol, given, k, rc, uv[0], uv[1]);
          for (double v : r) std::fprintf(f, " %a", v);
          std::fprintf(f, "\n");
        }
  }
  std::fclose(f);
  return 0;
}

// Ours alone, `passes` times over one case's points, for instruction counts under callgrind
// (the brute-force reference is skipped: it would swamp the count).
int profile_ours(const char* arg) {
  int kind = 0, passes = 1;
  if (std::sscanf(arg, "%d:%d", &kind, &passes) < 1 || kind < 0 || kind > 3) return 1;
  skip_brute = true;
  projection_case& c = get_case(kind);
  for (int i = 0; i < passes; ++i) ours_pass(c);
  return 0;
}
}  // namespace

// Arg: 0 height field, 1 rational height field, 2 folded random net, 3 steep height field.
BENCHMARK(BM_ours)->DenseRange(0, 3)->Repetitions(3)->DisplayAggregatesOnly(true);
BENCHMARK(BM_occt_tree_min)->DenseRange(0, 3)->Repetitions(3)->DisplayAggregatesOnly(true);
BENCHMARK(BM_occt_grad)->DenseRange(0, 3)->Repetitions(3)->DisplayAggregatesOnly(true);
BENCHMARK(BM_ours_beside_tree)->DenseRange(0, 3)->Repetitions(3)->DisplayAggregatesOnly(true);

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], "--dump=", 7) == 0) return dump_ours(argv[1] + 7);
  if (argc == 2 && std::strncmp(argv[1], "--dump-plain=", 13) == 0) {
    set_inversion_arc_bounds(false);  // every refinement run, for a comparison in one build
    return dump_ours(argv[1] + 13);
  }
  if (argc == 2 && std::strncmp(argv[1], "--profile=", 10) == 0)
    return profile_ours(argv[1] + 10);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
