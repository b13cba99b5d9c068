// Solids of 10^2 to 10^4 planar faces written as REZUR records: a B-rep solid (one shell),
// the same solid face by face, a facetted solid of one grid, and a facetted solid of as
// many separate triangles as faces (one shell each). The time per face should stay flat.
// The part is a double-precision one.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entities/brep_solids_4x.h"
#include "dbio/src/rezur/write/entities/fsol_solids_4x.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "gco/entity_header.h"
#include "gco/records/fsol.h"

namespace {

using namespace rezur_write;

struct bench_part {
  explicit bench_part(int precision) {
    char tmpl[] = "/tmp/rezur_solid_benchXXXXXX";
    folder = mkdtemp(tmpl) ? tmpl : "";
    c4x_precision = precision;
    c4x_index_limit = 262140;
    wrc4x_sol = 1;
    for (int slot = 1; slot <= 3; ++slot) {
      files.push_back(folder + "/_TMP41_LF" + std::to_string(slot));
      part.handles[slot] = ::open(files.back().c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    }
    c4x_buffer_create(&part.subrecord_buffer);
    c4x_buffer_create(&part.record_buffer);
    const unsigned char zeros[16] = {};
    c4x_write_at(&part, kLfIndex, 0, zeros, 16);
    part.index_count = 2;
    c4x_init_lf2(&part);
    c4x_init_lf3(&part);
    c4x_current_part = &part;
    save_write_position_4x(&index_count, &record_words, &matrix_count);
  }
  ~bench_part() {
    for (int slot = 1; slot <= 3; ++slot) ::close(part.handles[slot]);
    for (const std::string& f : files) ::unlink(f.c_str());
    ::rmdir(folder.c_str());
    c4x_buffer_free(&part.subrecord_buffer);
    c4x_buffer_free(&part.record_buffer);
    c4x_current_part = nullptr;
  }
  // Back to the empty part, so that every iteration writes the same records.
  void rewind() { restore_write_position_4x(index_count, record_words, matrix_count); }
  std::string folder;
  std::vector<std::string> files;
  c4x_part part;
  int index_count = 0, record_words = 0, matrix_count = 0;
};

// An fsol of an n x m grid of unit squares, or (separate) of n x m triangles apart.
gco::fsol* grid_fsol(int n, int m, bool separate) {
  const int F = n * m;
  gco::fsol* f = create_fsol(2851, separate ? 3 * F : (n + 1) * (m + 1), F);
  if (separate) {
    for (int k = 0; k < F; ++k) {
      const double x = 2.0 * (k % n), y = 2.0 * (k / n);
      const double p[9] = {x, y, 0, x + 1, y, 0, x, y + 1, 0};
      for (int i = 0; i < 9; ++i) f->points[9 * k + i] = p[i];
      const int32_t loop[4] = {3, 3 * k, 3 * k + 1, 3 * k + 2};
      set_facet_loops(&f->facets[k].loops, &f->facets[k].loops_len, 4, loop);
      f->facets[k].nloops = 1;
      f->facets[k].normal[2] = 1.0;
    }
    return f;
  }
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= n; ++i) {
      double* p = f->points + 3 * (j * (n + 1) + i);
      p[0] = i;
      p[1] = j;
      p[2] = 0.01 * std::sin(0.3 * i + 0.2 * j);  // facets off one plane
    }
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, k = j * n + i;
      const int32_t loop[5] = {4, a, a + 1, a + n + 2, a + n + 1};
      set_facet_loops(&f->facets[k].loops, &f->facets[k].loops_len, 5, loop);
      f->facets[k].nloops = 1;
      f->facets[k].normal[2] = 1.0;
    }
  return f;
}

struct fsol_slot {
  explicit fsol_slot(gco::fsol* f) {
    slot.id = 0;
    slot.header = create_entity_header(600, GCO_FSOL, 1, 'm', 'y', 'y', 'n');
    slot.record = f;
    block = fixed_block_view(&slot, 1, 1);
  }
  ~fsol_slot() {
    auto* f = static_cast<gco::fsol*>(slot.record);
    free_fsol(&f);
    free_entity_header(&slot.header);
  }
  gco_slot slot;
  gco_block block;
};

void grid_of(int faces, int* n, int* m) {
  *n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(faces))));
  *m = (faces + *n - 1) / *n;
}

enum class mode { brep, by_face, fsol, fsol_shells };

template <mode M>
void BM_solid(benchmark::State& state) {
  int n = 0, m = 0;
  grid_of(static_cast<int>(state.range(0)), &n, &m);
  bench_part p(static_cast<int>(state.range(1)));
  fsol_slot fs(grid_fsol(n, m, M == mode::fsol_shells));
  gco_block brep;  // the B-rep solid of the grid, for the B-rep modes
  if (M == mode::brep || M == mode::by_face) {
    if (fsol_to_brep_4x(&fs.slot, &brep) != 0) return state.SkipWithError("no B-rep");
    // Face by face writes only faces whose slots are in use.
    for (int i = 0; i < brep.count; ++i) brep.slots[i].id = i;
  }
  for (auto _ : state) {
    p.rewind();
    int id = 0, rc = 0;
    switch (M) {
      case mode::brep: rc = WR_brep_4x(0, &brep, brep.count, &id); break;
      case mode::by_face: rc = WR_brep_faces_4x(&brep, brep.count, 0, &id); break;
      case mode::fsol:
      case mode::fsol_shells: rc = WR_fsolid_4x(0, &fs.block, 1, 262000, &id); break;
    }
    if (rc != 0) return state.SkipWithError("write failed");
    benchmark::DoNotOptimize(id);
  }
  if (M == mode::brep || M == mode::by_face) release_scratch_block(&brep);
  state.counters["faces"] = n * m;
  state.counters["per_face"] = benchmark::Counter(n * m, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}

// Face by face a square takes 15 entries, so 4000 faces stay below the 63000 stop; a solid
// of separate triangles names 4 entities per face in its geometry list, which one link
// sub-record holds up to about 8000 faces in a double-precision part.
template <int Largest>
void sizes(benchmark::internal::Benchmark* b) {
  for (int n : {100, 1000, Largest}) b->Args({n, 2});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_solid<mode::brep>)->Apply(sizes<10000>)->Name("brep");
BENCHMARK(BM_solid<mode::by_face>)->Apply(sizes<4000>)->Name("face_by_face");
BENCHMARK(BM_solid<mode::fsol>)->Apply(sizes<10000>)->Name("fsol_grid");
BENCHMARK(BM_solid<mode::fsol_shells>)->Apply(sizes<5000>)->Name("fsol_shells");

}  // namespace

BENCHMARK_MAIN();
