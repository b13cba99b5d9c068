// Time per ditto of kestrow's detail writer and ditto instancing: n dittos of one detail
// holding a cube, each at its own translation, built (the detail once, then from the
// cache) and copied into a root assembly in a fresh kernel session per iteration. The run
// ends with a table of the time per ditto, which should stay flat from 10 to 10000 dittos.
// A measurement, not a test.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "geometry/geometry_services_install.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "programs/kestrow/details_dittos.h"
#include "support/bench_table_reporter.h"
#include "support/face_fixtures.h"
#include "support/solid_fixtures.h"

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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchfix::table_reporter reporter(1e3);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%10s %16s\n", "dittos", "ms per ditto");
  for (int n : {10, 100, 1000, 10000}) {
    const auto it = reporter.times.find("BM_Dittos/" + std::to_string(n));
    if (it != reporter.times.end()) std::printf("%10d %16.4f\n", n, it->second / n);
  }
  benchmark::Shutdown();
  return 0;
}
