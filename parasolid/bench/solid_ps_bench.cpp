// Time of the B-rep solid writer per face on growing solids: the cube [0, 10]^3 with each
// side cut into k x k square plane faces (6 k^2 faces of four edges each), written along the
// default road (copy, tolerances, one topology call, attachment,
// tolerances in the kernel, repairs) into a fresh kernel session per iteration. The run
// ends with a table of the time per face, which should stay flat from 6 to 10000 faces,
// and its ratio to the smallest solid's (medians with --benchmark_repetitions; on a shared
// machine add --benchmark_enable_random_interleaving=true, so that load falls on every size).
// A measurement, not a test.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/solid_ps.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/bench_table_reporter.h"
#include "support/face_fixtures.h"
#include "support/topo_fixtures.h"

namespace {

// The cube of side 10 with every side a k x k grid of squares, faces facing out.
topofix::solid_ids add_grid_cube(gco_block* b, int k) {
  topofix::builder t(b);
  std::map<std::array<long, 3>, int> made;
  auto vertex = [&](const double p[3]) {
    const std::array<long, 3> key = {std::lround(p[0] * 1e6), std::lround(p[1] * 1e6), std::lround(p[2] * 1e6)};
    auto it = made.find(key);
    if (it != made.end()) return it->second;
    return made[key] = t.vertex(p[0], p[1], p[2]);
  };
  // Origin and two axes per side, axis a x axis b along the outward normal.
  const double sides[6][3][3] = {{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                 {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
                                 {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
  for (const auto& sd : sides)
    for (int j = 0; j < k; ++j)
      for (int i = 0; i < k; ++i) {
        std::vector<int> quad;
        const int di[4] = {0, 1, 1, 0}, dj[4] = {0, 0, 1, 1};
        for (int c = 0; c < 4; ++c) {
          double p[3];
          for (int x = 0; x < 3; ++x)
            p[x] = 10.0 * (sd[0][x] + sd[1][x] * (i + di[c]) / k + sd[2][x] * (j + dj[c]) / k);
          quad.push_back(vertex(p));
        }
        t.polygon_face(quad);
      }
  return t.build(GCO_BSOLID);
}

void BM_write_solid(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  facefix::fixture_block fb;
  const int faces = 6 * k * k;
  grow_gco_block(&fb.b, 12 * faces + 64);  // room at once: the fixtures grow a block by little
  const topofix::solid_ids s = add_grid_cube(&fb.b, k);
  progress_log.info = 0;
  progress_log.errors = 0;
  // Minor page faults inside the timed region: memory the writer touches for the first time.
  auto minor_faults = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_minflt);
  };
  // One untimed write first: the largest solid runs a single iteration per repetition, which
  // would otherwise be the first to touch the memory it needs, where the smaller ones spread
  // that over many.
  auto write_once = [&] {
    reset_ps_interface_state();
    reset_ps_attribute_state();
    psk_start_session(PSK_ENV_PS);
    int body = 0;
    const int rc = wr_brep_solid_ps(&fb.b, s.solid, &body);
    psk_stop_session();
    return rc == 0 && body > 0;
  };
  if (!write_once()) state.SkipWithError("no body");
  double faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reset_ps_interface_state();
    reset_ps_attribute_state();
    psk_start_session(PSK_ENV_PS);
    const double faults_before = minor_faults();
    state.ResumeTiming();
    int body = 0;
    if (wr_brep_solid_ps(&fb.b, s.solid, &body) != 0 || body <= 0) state.SkipWithError("no body");
    state.PauseTiming();
    faults += minor_faults() - faults_before;
    psk_stop_session();
    state.ResumeTiming();
  }
  state.counters["faces"] = faces;
  state.counters["faults/face"] = faults / (static_cast<double>(state.iterations()) * faces);
}
// Faces 6, 96, 1014, 10086.
BENCHMARK(BM_write_solid)->Arg(1)->Arg(4)->Arg(13)->Arg(41)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchfix::table_reporter reporter(1e3);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::map<int, double> by_faces;
  for (const auto& [name, ms] : reporter.times) {
    const int k = std::stoi(name.substr(name.find('/') + 1));
    by_faces[6 * k * k] = ms;
  }
  std::printf("\n%8s %12s %14s %14s\n", "faces", "ms", "us per face", "vs smallest");
  const double first = by_faces.empty() ? 0.0 : 1e3 * by_faces.begin()->second / by_faces.begin()->first;
  for (const auto& [faces, ms] : by_faces)
    std::printf("%8d %12.3f %14.3f %14.2f\n", faces, ms, 1e3 * ms / faces, 1e3 * ms / faces / first);
  benchmark::Shutdown();
  return 0;
}
