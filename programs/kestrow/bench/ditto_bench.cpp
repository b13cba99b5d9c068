// Time per ditto of kestrow's detail writer and ditto instancing: n dittos of one detail
// holding a cube, each at its own translation, built (the detail once, then from the
// cache) and copied into a root assembly in a fresh kernel session per iteration. Then the
// time per body of the whole part writer on a run of n boxes, and of n dittos of one box
// detail: block preparation, bodies, instancing, filing the transmit file. The run ends
// with tables of the time per ditto and per body, which should stay flat from 10 to 10000,
// and their ratios to the time at 10 (medians with --benchmark_repetitions; on a shared
// machine add --benchmark_enable_random_interleaving=true). A measurement, not a test.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_files.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/solid_summary.h"
#include "geometry/geometry_services_install.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "programs/kestrow/details_dittos.h"
#include "programs/kestrow/ps_part_writer.h"
#include "support/bench_table_reporter.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/solid_fixtures.h"
#include "testsupport/test_support.h"

namespace {

void BM_Dittos(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  install_geometry_layer_services();
  progress_log.info = progress_log.errors = 0;
  gco_block b;
  const int cube = solidfix::add_cube(&b, 2.0).solid;
  b.slots[cube].header->subordinate = 'g';
  const int32_t members[1] = {cube};
  const int det = facefix::add_entity(&b, GCO_DETAIL, 'n', create_detail(2700, 1, members));
  std::vector<int> dittos;
  for (int k = 0; k < n; ++k) {
    const double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5.0 * (k % 100), 5.0 * (k / 100), 0};
    dittos.push_back(facefix::add_entity(&b, GCO_DITTO, 'n', create_ditto(2710, det, 1.0, m)));
  }
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (auto _ : state) {
    psk_start_session(PSK_ENV_PS);
    ps_detail_cache cache;
    ps_ditto_table table;
    for (int d : dittos) {
      int list = 0, tf = 0;
      double size = 0;
      if (wr_detail_ps(&b, d, 1.0, identity, &list, &tf, &cache, &size, &table) == 0 && list > 0)
        add_ps_ditto(&table, list, d, tf, 0);
    }
    int assembly = 0, err = 0, instances = 0;
    const int type = PSK_ASSEMBLY_TYPE;
    CREASS(&type, &assembly, &err);
    copy_ditto_instances_ps(&table, &instances, assembly);
    if (instances != n) state.SkipWithError("not every ditto was instanced");
    psk_stop_session();
  }
  state.counters["dittos"] = n;
  free_gco_block(&b);
}
BENCHMARK(BM_Dittos)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The part writer on n boxes (kind 0) or on n dittos of one detail holding a box (kind 1),
// each at its own translation, into one transmit file.
void BM_PartWriter(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  install_geometry_layer_services();
  testsupport::scratch_dir tmp;
  const std::string out = tmp.file("bench");
  // Minor page faults inside the timed region: memory the writer touches for the first time
  // (with one iteration per run, the first run at the largest size pays for growing the heap;
  // take medians over repetitions).
  auto minor_faults = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_minflt);
  };
  double faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    freshrun::reset_run();
    reset_masks();
    reset_solid_results();
    progress_log.info = progress_log.errors = 0;
    gco_block b;
    grow_gco_block(&b, 64 * n + 64);  // room at once: the fixtures grow a block by little
    if (kind == 0) {
      for (int k = 0; k < n; ++k) solidfix::add_cube(&b, 1.0 + (k % 7) * 0.25);
    } else {
      const int cube = solidfix::add_cube(&b, 2.0).solid;
      b.slots[cube].header->subordinate = 'g';
      const int32_t members[1] = {cube};
      const int det = facefix::add_entity(&b, GCO_DETAIL, 'n', create_detail(2700, 1, members));
      for (int k = 0; k < n; ++k) {
        const double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5.0 * (k % 100), 5.0 * (k / 100), 0};
        facefix::add_entity(&b, GCO_DITTO, 'n', create_ditto(2710, det, 1.0, m));
      }
    }
    // The reader's slot arrays have room for 5 x count slots; the writer relies on it.
    gco_slot* slots = new gco_slot[5 * b.count];
    for (int i = 0; i < b.count; ++i) slots[i] = b.slots[i];
    int count = b.count;
    delete[] b.slots;
    b.slots = nullptr;
    b.count = b.capacity = 0;
    const double faults_before = minor_faults();
    state.ResumeTiming();
    if (put_ps_gco_block(out.c_str(), &slots, &count) != 0) state.SkipWithError("writer failed");
    state.PauseTiming();
    faults += minor_faults() - faults_before;
    if (psk_session_running()) psk_stop_session();
    b.slots = slots;
    b.count = count;
    b.capacity = count;
    free_gco_block(&b);
    state.ResumeTiming();
  }
  state.counters["bodies"] = n;
  state.counters["faults/body"] = faults / (static_cast<double>(state.iterations()) * n);
}
BENCHMARK(BM_PartWriter)
    ->ArgsProduct({{0, 1}, {10, 100, 1000, 10000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchfix::table_reporter reporter(1e3);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Time per unit of a run at n, and its ratio to the run at 10 ("-" when not run).
  auto column = [&](const std::string& name, int n) {
    const auto it = reporter.times.find(name + std::to_string(n));
    const auto at10 = reporter.times.find(name + "10");
    if (it == reporter.times.end()) {
      std::printf(" %12s %8s", "-", "-");
    } else if (at10 == reporter.times.end()) {
      std::printf(" %12.4f %8s", it->second / n, "-");
    } else {
      std::printf(" %12.4f %8.2f", it->second / n, it->second / n / (at10->second / 10));
    }
  };
  std::printf("\n%10s %12s %8s\n", "dittos", "ms/ditto", "vs 10");
  for (int n : {10, 100, 1000, 10000}) {
    std::printf("%10d", n);
    column("BM_Dittos/", n);
    std::printf("\n");
  }
  std::printf("\n%10s %12s %8s %12s %8s   (whole part writer)\n", "bodies", "ms/box", "vs 10",
              "ms/ditto", "vs 10");
  for (int n : {10, 100, 1000, 10000}) {
    std::printf("%10d", n);
    column("BM_PartWriter/0/", n);
    column("BM_PartWriter/1/", n);
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
