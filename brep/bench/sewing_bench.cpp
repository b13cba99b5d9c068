// Sewing preparation of a many-face sheet read face by face: an n x n grid of unit squares
// in z = 0, each its own one-face body with its own corner vertices and edges, and the vertex
// matching alone over a lattice of n^3 points each given twice (the grid search beside the
// linear search, to show the near-linear growth; a flat sheet's vertices always take the
// linear search, as every cell is flat along z). A measurement,
// not a test. (No Open CASCADE side: there is no GCO to Open CASCADE body converter yet.)
#include <benchmark/benchmark.h>

#include <vector>

#include "brep/check/sewing_prep.h"
#include "brep/check/topo_records.h"
#include "brep/check/vertex_match.h"
#include "framework/run_log.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"
#include "support/check_fixtures.h"
#include "support/face_fixtures.h"

namespace {

struct grid_sheet {
  std::vector<int> bodies;
  std::vector<int> verts;
};

grid_sheet add_grid(gco_block* b, int n) {
  grid_sheet g;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = i, y = j;
      auto s = checkfix::add_polygon_sheet(b, {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}});
      g.bodies.push_back(s.solid);
      g.verts.insert(g.verts.end(), s.verts.begin(), s.verts.end());
    }
  return g;
}

// n^3 lattice points 1 apart, each as two vertices 1e-4 apart.
grid_sheet add_lattice(gco_block* b, int n) {
  grid_sheet g;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k)
        for (int c = 0; c < 2; ++c) {
          const double p[3] = {i + c * 1e-4, j + 0.0, k + 0.0};
          g.verts.push_back(facefix::add_entity(b, GCO_VERTEX, 'n',
                                                create_vertex(2300, p, 0, 0, nullptr)));
        }
  return g;
}

void match_run(benchmark::State& state, vertex_search_mode mode) {
  facefix::fixture_block fb;
  const grid_sheet g = add_lattice(&fb.b, (int)state.range(0));
  vertex_groups groups;
  for (auto _ : state) {
    const int ng = match_vertices(&fb.b, g.verts, 1e-3, &groups, mode);
    benchmark::DoNotOptimize(ng);
  }
  state.counters["vertices"] = (double)g.verts.size();
  state.SetComplexityN((int64_t)g.verts.size());
}

void BM_MatchVerticesGrid(benchmark::State& state) { match_run(state, VERTEX_SEARCH_AUTO); }
void BM_MatchVerticesLinear(benchmark::State& state) { match_run(state, VERTEX_SEARCH_LINEAR); }

void BM_PrepareSolidsForSewing(benchmark::State& state) {
  const int n = (int)state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    facefix::fixture_block fb;
    grid_sheet g = add_grid(&fb.b, n);
    int count = (int)g.bodies.size();
    state.ResumeTiming();
    const int rc = prepare_solids_for_sewing(&fb.b, g.bodies.data(), &count, 1e-3);
    benchmark::DoNotOptimize(rc);
    state.PauseTiming();
    if (rc != 0 || count != 1) state.SkipWithError("sewing did not give one body");
    state.ResumeTiming();
  }
  state.counters["faces"] = (double)n * n;
  state.SetComplexityN((int64_t)n * n);
}

}  // namespace

BENCHMARK(BM_MatchVerticesGrid)->RangeMultiplier(2)->Range(4, 32)->Complexity();
BENCHMARK(BM_MatchVerticesLinear)->RangeMultiplier(2)->Range(4, 16)->Complexity();
BENCHMARK(BM_PrepareSolidsForSewing)->RangeMultiplier(2)->Range(4, 32)->Complexity();

BENCHMARK_MAIN();
