#pragma once
// Our routine and its peers timed in turn inside one benchmark loop, so that every side
// sees the same machine: on a shared host the load changes between benchmarks far more
// than between calls a few microseconds apart. Benchmarks only.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace benchalt {

struct side {
  std::string name;  // counter prefix, e.g. "ours", "adaptor"
  std::function<void()> run;  // one timed call: a whole list or point set
};

// Each iteration runs every side once, the first to run moving on by one each time so
// that no side always finds the caches warmed by another. [out] counters <name>_us (µs
// per call) for every side and ratio_<name> (the first side's time over that side's)
// for every other one. sides must not be empty.
inline void time_alternately(benchmark::State& state, const std::vector<side>& sides) {
  using clock = std::chrono::steady_clock;
  const size_t n = sides.size();
  std::vector<double> total(n, 0.0);
  size_t turn = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) {
      const size_t k = (turn + i) % n;
      const auto a = clock::now();
      sides[k].run();
      const auto b = clock::now();
      total[k] += std::chrono::duration<double, std::micro>(b - a).count();
    }
    turn = (turn + 1) % n;
  }
  const double iters = (double)state.iterations();
  for (size_t k = 0; k < n; ++k) {
    state.counters[sides[k].name + "_us"] = total[k] / iters;
    if (k > 0) state.counters["ratio_" + sides[k].name] = total[0] / total[k];
  }
}

}  // namespace benchalt
