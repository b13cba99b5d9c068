// Sewing preparation of bodies read face by face, beside Open CASCADE's sewing of the same
// faces: the closed solid fixtures taken apart into one-face bodies (exact, and each face
// moved by 0.3 tol), and an n x n grid of unit squares, each its own one-face body with its
// own corner vertices and edges, in z = 0 (a flat sheet: its vertices take the linear
// search, as every cell is flat along z) and in a plane turned off every axis (the vertex
// grid). Each run times both sides on the same input and checks that they agree (one body,
// closed or not alike, the same face, edge and vertex counts); the counters give each
// side's milliseconds, their ratio and each side's time per face. Besides, the vertex
// matching alone over a lattice of n^3 points each given twice (the grid search beside the
// linear search, which takes cells from 256 vertices on; both grow near-linearly). A
// measurement, not a test.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_Sewing.hxx>
#include <TopoDS_Shape.hxx>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "brep/check/sewing_prep.h"
#include "brep/check/topo_records.h"
#include "brep/check/vertex_match.h"
#include "brep/faces/face_boundary.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "support/body_counts.h"
#include "support/check_fixtures.h"
#include "support/face_fixtures.h"
#include "support/loose_faces.h"
#include "support/occt_brep.h"
#include "support/sew_fixtures.h"
#include "support/solid_fixtures.h"

namespace {

constexpr double kSewTol = 0.1;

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

// ---- Both sides on the same loose faces ----

// Loose one-face bodies in a block of their own, and the same faces as Open CASCADE shapes.
struct loose_input {
  facefix::fixture_block fb;
  std::vector<int> bodies;
  std::vector<TopoDS_Shape> shapes;
  bool ok = false;
};

// The bodies' shapes, converted before any sewing.
bool convert_bodies(loose_input* in) {
  for (int body : in->bodies) {
    TopoDS_Shape s;
    if (occtbrep::to_occt_shape(&in->fb.b, body, solidfix::kUvTol, &s) != 0) return false;
    in->shapes.push_back(s);
  }
  return true;
}

void fixture_input(const solidfix::named_solid& ns, double jitter, loose_input* in) {
  facefix::fixture_block src;
  const solidfix::solid_fixture fx = ns.build(&src.b, ns.form);
  facefix::add_entity(&in->fb.b, GCO_VERTEX, 'n', create_vertex(0));
  in->ok = fx.solid >= 0 &&
           loosefix::add_loose_faces(&src.b, fx.solid, jitter, &in->fb.b, &in->bodies) == 0 &&
           convert_bodies(in);
}

// Room for a grid's slots up front: the fixtures add slots one at a time.
void reserve_grid(gco_block* b, int n) {
  const int want = 16 * n * n + 64;
  if (b->capacity < want) grow_gco_block(b, (want - b->capacity + 1) / 2);
}

void grid_input(int n, loose_input* in) {
  reserve_grid(&in->fb.b, n);
  facefix::add_entity(&in->fb.b, GCO_VERTEX, 'n', create_vertex(0));
  const grid_sheet g = add_grid(&in->fb.b, n);
  in->bodies = g.bodies;
  in->ok = true;
  for (int body : in->bodies) {
    const gco::bsolid* s = topo::solid_at(&in->fb.b, body);
    in->ok = in->ok && s && generate_face_edge_data_unit(&in->fb.b, s->faceid[0]) == 0;
  }
  in->ok = in->ok && convert_bodies(in);
}

// The grid in the plane through the origin with axes u = (c, 0.6 s, 0.8 s) and v (unit,
// normal to u in the plane of u and (-s, 0.6 c, 0.8 c)), c, s = cos, sin 0.5.
void tilted_grid_input(int n, loose_input* in) {
  const double c = std::cos(0.5), s = std::sin(0.5);
  const double u[3] = {c, 0.6 * s, 0.8 * s}, w[3] = {-s, 0.6 * c, 0.8 * c};
  const double d = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
  double v[3] = {w[0] - d * u[0], w[1] - d * u[1], w[2] - d * u[2]};
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (double& x : v) x /= len;
  reserve_grid(&in->fb.b, n);
  in->bodies = sewfix::add_square_grid(&in->fb.b, n, u, v, -1, 0.0, true);
  in->ok = !in->bodies.empty() && convert_bodies(in);
}

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t0) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

// One input per iteration, made while the timer is paused; both sides timed on it.
template <class Make>
void both_sides(benchmark::State& state, Make make) {
  reset_run_state();
  reset_options();
  reset_progress_log();
  install_layer_services();
  double ours_ms = 0.0, occt_ms = 0.0;
  int faces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    loose_input in;
    make(&in);
    if (!in.ok) {
      state.SkipWithError("input could not be made or converted");
      break;
    }
    std::vector<int> list = in.bodies;
    int count = (int)list.size();
    faces = count;
    state.ResumeTiming();

    const auto t0 = clock_type::now();
    const int rc = prepare_solids_for_sewing(&in.fb.b, list.data(), &count, kSewTol);
    ours_ms += ms_since(t0);

    const auto t1 = clock_type::now();
    BRepBuilderAPI_Sewing sewing(kSewTol);
    for (const TopoDS_Shape& s : in.shapes) sewing.Add(s);
    sewing.Perform();
    const TopoDS_Shape theirs = sewing.SewedShape();
    occt_ms += ms_since(t1);

    state.PauseTiming();
    const bodyfix::body_counts oc = rc == 0 && count == 1 ? bodyfix::count_body(&in.fb.b, list[0]) : bodyfix::body_counts{};
    const occtbrep::occt_counts tc = occtbrep::occt_count_topology(theirs);
    if (rc != 0 || count != 1 || oc.faces != tc.faces || oc.edges != tc.edges ||
        oc.vertices != tc.vertices || oc.open_edges != tc.free_edges) {
      state.SkipWithError(("the two sides disagree: ours rc " + std::to_string(rc) + " bodies " +
                           std::to_string(count) + " f/e/v/open " + std::to_string(oc.faces) +
                           "/" + std::to_string(oc.edges) + "/" + std::to_string(oc.vertices) +
                           "/" + std::to_string(oc.open_edges) + ", theirs " +
                           std::to_string(tc.faces) + "/" + std::to_string(tc.edges) + "/" +
                           std::to_string(tc.vertices) + "/" + std::to_string(tc.free_edges))
                              .c_str());
      break;
    }
    state.ResumeTiming();
  }
  const double n = (double)state.iterations();
  if (n > 0) {
    state.counters["faces"] = faces;
    state.counters["ours_ms"] = ours_ms / n;
    state.counters["occt_ms"] = occt_ms / n;
    state.counters["ratio"] = occt_ms > 0.0 ? ours_ms / occt_ms : 0.0;
    state.counters["ours_us_face"] = faces > 0 ? 1000.0 * ours_ms / n / faces : 0.0;
    state.counters["occt_us_face"] = faces > 0 ? 1000.0 * occt_ms / n / faces : 0.0;
  }
  reset_progress_log();
}

void register_both_sides() {
  for (const solidfix::named_solid& ns : solidfix::all_solid_fixtures()) {
    // A closed surface in one face needs no sewing: ours refuses it at once.
    const std::string name = ns.name;
    if (name.rfind("sphere", 0) == 0 || name.rfind("torus", 0) == 0) continue;
    for (double j : {0.0, 0.3 * kSewTol}) {
      const std::string bench = "BM_SewLooseFaces/" + name + (j > 0 ? "_jittered" : "_exact");
      const solidfix::named_solid* p = &ns;
      benchmark::RegisterBenchmark(bench.c_str(), [p, j](benchmark::State& st) {
        both_sides(st, [p, j](loose_input* in) { fixture_input(*p, j, in); });
      })->Unit(benchmark::kMillisecond);
    }
  }
  for (int n : {4, 8, 16, 32, 48, 64, 128}) {
    const std::string bench = "BM_SewFlatGrid/" + std::to_string(n);
    benchmark::RegisterBenchmark(bench.c_str(), [n](benchmark::State& st) {
      both_sides(st, [n](loose_input* in) { grid_input(n, in); });
    })->Unit(benchmark::kMillisecond);
  }
  for (int n : {8, 16, 32, 48, 64, 128}) {
    const std::string bench = "BM_SewTiltedGrid/" + std::to_string(n);
    benchmark::RegisterBenchmark(bench.c_str(), [n](benchmark::State& st) {
      both_sides(st, [n](loose_input* in) { tilted_grid_input(n, in); });
    })->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

BENCHMARK(BM_MatchVerticesGrid)->RangeMultiplier(2)->Range(4, 32)->Complexity();
BENCHMARK(BM_MatchVerticesLinear)->RangeMultiplier(2)->Range(4, 16)->Complexity();
BENCHMARK(BM_PrepareSolidsForSewing)->RangeMultiplier(2)->Range(4, 32)->Complexity();

int main(int argc, char** argv) {
  register_both_sides();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
