#pragma once
// Console output of a benchmark run that also keeps each run's real time per iteration for
// a closing table. Header only (benchmark targets only; the fixture library never sees it).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace benchfix {

// times[name]: real time per iteration in units of 1/per_second s (1e3: ms, 1e6: us) by
// benchmark name, a fixed iteration count's "/iterations:n" left off; with repetitions, the
// median of them (on a shared machine one slow repetition says little); failed runs and
// aggregates are not kept.
class table_reporter : public benchmark::ConsoleReporter {
 public:
  explicit table_reporter(double per_second) : per_second_(per_second) {}
  std::map<std::string, double> times;
  std::map<std::string, std::vector<double>> repetitions;  // every repetition's time, by name
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        std::string name = r.benchmark_name();
        name = name.substr(0, name.find("/iterations:"));
        std::vector<double>& all = repetitions[name];
        all.push_back(r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * per_second_);
        std::vector<double> sorted = all;
        std::sort(sorted.begin(), sorted.end());
        const size_t m = sorted.size() / 2;
        times[name] = sorted.size() % 2 ? sorted[m] : 0.5 * (sorted[m - 1] + sorted[m]);
      }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  double per_second_;
};

}  // namespace benchfix
