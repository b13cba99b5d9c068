// Matrix table searches on tables of 10^2 to 6 x 10^4 distinct arc orientations: the
// indexed search beside the record-by-record scan of the file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/matrix_table.h"

namespace {

using namespace rezur_write;

// Orientation of arc i of n: a turn about z followed by a tilt of the plane, all distinct
// well beyond the tolerance.
std::vector<double> arc_orientation(int i, int n) {
  const double a = 2 * M_PI * i / n, t = 0.3 + 0.5 * (i % 7) / 7.0;
  const double ca = std::cos(a), sa = std::sin(a), ct = std::cos(t), st = std::sin(t);
  return {ca, -sa * ct, sa * st, sa, ca * ct, -ca * st, 0, st, ct};
}

struct bench_part {
  explicit bench_part(int precision, int n) {
    char tmpl[] = "/tmp/rezur_matrix_benchXXXXXX";
    folder = mkdtemp(tmpl) ? tmpl : "";
    lf3 = folder + "/_TMP41_LF3";
    part.handles[kLfMatrices] = ::open(lf3.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    c4x_precision = precision;
    c4x_current_part = &part;
    c4x_init_lf3(&part);
    for (int i = 0; i < n; ++i) add_matrix_record_4x(arc_orientation(i, n).data());
  }
  ~bench_part() {
    ::close(part.handles[kLfMatrices]);
    ::unlink(lf3.c_str());
    ::rmdir(folder.c_str());
    c4x_current_part = nullptr;
  }
  std::string folder, lf3;
  c4x_part part;
};

template <int (*find)(const double*, int*)>
void BM_find(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  bench_part p(static_cast<int>(state.range(1)), n);
  std::mt19937 rng(82);
  std::uniform_int_distribution<int> pick(0, n - 1);
  // Queries made beforehand, so only the search is timed; the first one builds the index.
  std::vector<std::vector<double>> queries;
  for (int i = 0; i < 4096; ++i) queries.push_back(arc_orientation(pick(rng), n));
  int found = 0, number = 0;
  find(queries[0].data(), &number);
  size_t q = 0;
  for (auto _ : state) {
    found += find(queries[q].data(), &number) == 0;
    q = (q + 1) % queries.size();
    benchmark::DoNotOptimize(number);
  }
  if (found != static_cast<int>(state.iterations())) state.SkipWithError("a stored matrix was not found");
  state.counters["records"] = n;
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int precision : {1, 2})
    for (int n : {100, 1000, 10000, 60000}) b->Args({n, precision});
}

BENCHMARK(BM_find<find_matrix_record_4x>)->Apply(sizes)->Name("indexed");
BENCHMARK(BM_find<find_matrix_record_scan_4x>)->Apply(sizes)->Name("file_scan");

}  // namespace

BENCHMARK_MAIN();
