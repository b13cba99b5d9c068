// quillon and mavrin end to end on generated NX stand-in assemblies: one box part placed n
// times, and a binary lattice (each level a part placing the level below twice) of about n
// part occurrences, n about 1k, 4k, 16k and 64k; and one part placing n different box parts,
// n 256, 1k and 4k (each child part's bodies read into the kernel session on its own). The parts are written at start into a
// temporary folder (removed at the end) by the stand-in's own routines.
//
// Each program runs as a process, as a user starts it (default keywords), on the root part.
// One untimed run per case first checks completion code 0 and the output; each timed run is
// one whole translation. Reported: the wall time, and per part occurrence the wall time and
// the program's CPU time (user and system, from the children's resource use: on a shared
// machine the steadier figure), whose spread over the sizes shows whether the cost is linear
// in the tree; and that CPU time less the program's on the box part alone (start, fonts and
// logs, paid once per run whatever the tree), per part occurrence. A measurement, not a test.
//
// `--generate=DIR:placed:N`, `--generate=DIR:distinct:N` or `--generate=DIR:lattice:LEVELS` writes the parts and exits
// (for profiling a single run by hand).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/nx_assembly_parts.h"
#include "testsupport/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string g_root;  // the temporary folder

struct shape {
  const char* kind;  // "placed", "distinct" or "lattice"
  int size;          // instances of the box, different parts placed, or levels
};

long long occurrences(const shape& s) {
  return std::string(s.kind) == "lattice" ? (2LL << s.size) - 2 : s.size;
}

// The folder of a shape's parts, written on first use; its root part.
std::string root_part(const shape& s) {
  static std::map<std::string, std::string> made;
  const std::string key = std::string(s.kind) + std::to_string(s.size);
  if (auto it = made.find(key); it != made.end()) return it->second;
  const std::string dir = g_root + "/" + key;
  fs::create_directories(dir);
  const std::string kind = s.kind;
  const int st = kind == "placed"     ? nx_assembly_parts::write_placed(dir, s.size)
                 : kind == "distinct" ? nx_assembly_parts::write_distinct(dir, s.size)
                                      : nx_assembly_parts::write_lattice(dir, s.size);
  if (st) {
    std::fprintf(stderr, "writing %s failed: %d\n", key.c_str(), st);
    std::exit(2);
  }
  return made[key] = kind == "lattice" ? dir + "/level" + std::to_string(s.size) + ".prt" : dir + "/" + kind + ".prt";
}

// One run of `program` on the root part into a fresh output in its folder; its result.
testsupport::program_run run(const std::string& program, const std::string& part, const std::string& out) {
  std::error_code ec;
  fs::remove_all(out, ec);
  const std::string dir = fs::path(part).parent_path().string();
  return testsupport::run_program(std::string(CAD_BIN_DIR) + "/" + program, {part, out},
                                  testsupport::scratch_environment(dir), dir);
}

// The CPU time (user and system) of the children waited for so far, in seconds.
double children_cpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

// The program's CPU time on the box part alone (no occurrences): the least of three runs,
// measured once per program. What every run costs whatever its tree (start, fonts, logs).
double baseline_cpu(const char* program, const std::string& any_part) {
  static std::map<std::string, double> done;
  if (auto it = done.find(program); it != done.end()) return it->second;
  const std::string box = fs::path(any_part).parent_path().string() + "/box.prt";
  const std::string out = fs::path(any_part).parent_path().string() + "/" + program + ".box.out";
  double best = 1e30;
  for (int k = 0; k < 3; ++k) {
    const double c0 = children_cpu();
    run(program, box, out);
    best = std::min(best, children_cpu() - c0);
  }
  return done[program] = best;
}

void BM_Translate(benchmark::State& state, const char* program, shape s) {
  const std::string part = root_part(s);
  const std::string out = fs::path(part).parent_path().string() + "/" + program + ".out";
  const testsupport::program_run first = run(program, part, out);
  std::error_code ec;
  if (first.exit_code != 0 || !fs::exists(out, ec)) {
    state.SkipWithError((std::string(program) + " failed: " + first.out + first.err).c_str());
    return;
  }
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = children_cpu();
    const auto t0 = std::chrono::steady_clock::now();
    const testsupport::program_run r = run(program, part, out);
    const auto t1 = std::chrono::steady_clock::now();
    cpu += children_cpu() - c0;
    if (r.exit_code != 0) {
      state.SkipWithError("a timed run failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double n = static_cast<double>(occurrences(s));
  state.counters["occurrences"] = n;
  state.counters["us_per_occ"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const double per_run = cpu / static_cast<double>(state.iterations());
  state.counters["cpu_us_per_occ"] = 1e6 * per_run / n;
  state.counters["net_cpu_us_per_occ"] = 1e6 * (per_run - baseline_cpu(program, part)) / n;
}

void register_all() {
  const shape shapes[] = {{"placed", 1024},  {"placed", 4096},  {"placed", 16384}, {"placed", 65536},
                          {"lattice", 9},    {"lattice", 11},   {"lattice", 13},   {"lattice", 15},
                          {"distinct", 256}, {"distinct", 1024}, {"distinct", 4096}};
  for (const char* program : {"quillon", "mavrin"})
    for (const shape& s : shapes) {
      const std::string name = std::string(program) + "/" + s.kind + "/" + std::to_string(occurrences(s));
      benchmark::RegisterBenchmark(name.c_str(), BM_Translate, program, s)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1)
          ->Repetitions(3)
          ->ReportAggregatesOnly(true);
    }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--generate=", 11) == 0) {
      const std::string spec = argv[i] + 11;
      const size_t a = spec.find(':'), b = spec.rfind(':');
      if (a == std::string::npos || a == b) return 2;
      const std::string dir = spec.substr(0, a), kind = spec.substr(a + 1, b - a - 1);
      const int n = std::atoi(spec.c_str() + b + 1);
      fs::create_directories(dir);
      if (kind == "placed") return nx_assembly_parts::write_placed(dir, n);
      if (kind == "distinct") return nx_assembly_parts::write_distinct(dir, n);
      return nx_assembly_parts::write_lattice(dir, n);
    }
  char tmpl[] = "/tmp/nx_assembly_bench.XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  g_root = tmpl;
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(g_root, ec);
  return 0;
}
