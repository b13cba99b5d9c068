// Check values of whole solids (check_viewer_tols at 0.0025, every check on) beside Open
// CASCADE's validity check and tolerance survey of the same solid (BRepCheck_Analyzer and
// ShapeAnalysis_ShapeTolerance, largest edge and vertex tolerance), one pair of measurements
// per solid fixture. Each pair is compared once before timing: they agree when our check
// finds no crossing, pinch, sliver or split domain and the library calls the shape valid, and
// the largest edge and vertex tolerances of both lie below the check tolerance and within a
// factor 100 of each other (1e-7 as their floor). The run ends with a table of both times,
// their ratio and the comparison. A measurement, not a test.
#include <benchmark/benchmark.h>

#include <BRepCheck_Analyzer.hxx>
#include <ShapeAnalysis_ShapeTolerance.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brep/check/check_values.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/typed_attributes.h"
#include "support/bench_table_reporter.h"
#include "support/face_fixtures.h"
#include "support/fixture_shape.h"
#include "support/occt_brep.h"
#include "support/solid_fixtures.h"

namespace {

constexpr double kTol = 0.0025;

// What each side found on one solid.
struct findings {
  bool ok = false;  // ours: status 0 and no face finding; the library's: valid
  double edge_tol = 0.0, vertex_tol = 0.0;
};

// A fixture solid, its library shape, and both sides' findings.
struct bench_solid {
  facefix::fixture_block fb;
  solidfix::solid_fixture fx;
  TopoDS_Shape shape;
  findings ours, occt;
  std::string failed;  // why it cannot be measured; empty when it can
  std::string why;     // how the two sides disagree; empty when they agree
};

double largest_value(gco_block* b, int code) {
  double m = 0.0;
  for (int id = 0; id < b->count; ++id) {
    if (b->slots[id].id < 0) continue;
    int index = -1;
    while (find_next_attribute(b, id, code, &index) == 0) {
      double v[64];
      int n = 64;
      if (get_attr_doubles(b, id, index, &n, v) != 0) continue;
      for (int k = 0; k < n; ++k) m = std::max(m, v[k]);
    }
  }
  return m;
}

bool has_code(gco_block* b, int code) {
  for (int id = 0; id < b->count; ++id) {
    if (b->slots[id].id < 0) continue;
    int index = -1;
    if (find_next_attribute(b, id, code, &index) == 0) return true;
  }
  return false;
}

findings measure_ours(bench_solid* s, std::string* what) {
  findings f;
  const int rc = check_viewer_tols(&s->fb.b, s->fx.solid, kTol, kTol, kTol);
  f.ok = rc == 0;
  if (rc != 0) *what += " status " + std::to_string(rc);
  for (int code : {CHECK_FACE_SELF_INTERSECT, CHECK_FACE_MIN_WIDTH, CHECK_FACE_SLIVER_WIDTH,
                   CHECK_FACE_SPLIT_DOMAINS})
    if (has_code(&s->fb.b, code)) {
      f.ok = false;
      char value[32];
      std::snprintf(value, sizeof value, " %.1e", largest_value(&s->fb.b, code));
      *what += std::string(" ") + check_attr_name(code) + value;
    }
  f.edge_tol = largest_value(&s->fb.b, CHECK_EDGE_TOL);
  f.vertex_tol = largest_value(&s->fb.b, CHECK_VERTEX_TOL);
  return f;
}

findings measure_occt(const TopoDS_Shape& shape) {
  findings f;
  BRepCheck_Analyzer analyzer(shape);
  f.ok = analyzer.IsValid();
  ShapeAnalysis_ShapeTolerance survey;
  f.edge_tol = survey.Tolerance(shape, 1, TopAbs_EDGE);
  f.vertex_tol = survey.Tolerance(shape, 1, TopAbs_VERTEX);
  return f;
}

bool same_order(double a, double b) {
  const double x = std::max(a, 1e-7), y = std::max(b, 1e-7);
  return x <= 100.0 * y && y <= 100.0 * x;
}

std::unique_ptr<bench_solid> make_solid(const solidfix::named_solid& ns) {
  auto s = std::make_unique<bench_solid>();
  s->failed = occtbrep::fixture_shape(ns, &s->fb, &s->fx, &s->shape);
  if (!s->failed.empty()) return s;
  std::string found;
  s->ours = measure_ours(s.get(), &found);
  s->occt = measure_occt(s->shape);
  if (!s->ours.ok || !s->occt.ok)
    s->why = std::string("verdicts differ: ours") + (s->ours.ok ? " ok" : found) + ", library " +
             (s->occt.ok ? "valid" : "invalid");
  else if (s->ours.edge_tol > kTol || s->ours.vertex_tol > kTol || s->occt.edge_tol > kTol ||
           s->occt.vertex_tol > kTol)
    s->why = "a tolerance above the check tolerance";
  else if (!same_order(s->ours.edge_tol, s->occt.edge_tol) ||
           !same_order(s->ours.vertex_tol, s->occt.vertex_tol))
    s->why = "tolerances of different order";
  return s;
}

std::map<std::string, std::unique_ptr<bench_solid>>& solids() {
  static std::map<std::string, std::unique_ptr<bench_solid>> m;
  return m;
}

bench_solid* solid_named(const solidfix::named_solid& ns) {
  auto& m = solids();
  auto it = m.find(ns.name);
  if (it == m.end()) it = m.emplace(ns.name, make_solid(ns)).first;
  return it->second.get();
}

void set_counters(benchmark::State& state, const findings& f) {
  state.counters["edge_tol"] = f.edge_tol;
  state.counters["vertex_tol"] = f.vertex_tol;
}

void bm_ours(benchmark::State& state, const solidfix::named_solid* ns) {
  bench_solid* s = solid_named(*ns);
  if (!s->failed.empty()) {
    state.SkipWithError(s->failed.c_str());
    return;
  }
  for (auto _ : state) {
    const int rc = check_viewer_tols(&s->fb.b, s->fx.solid, kTol, kTol, kTol);
    benchmark::DoNotOptimize(rc);
  }
  set_counters(state, s->ours);
}

void bm_occt(benchmark::State& state, const solidfix::named_solid* ns) {
  bench_solid* s = solid_named(*ns);
  if (!s->failed.empty()) {
    state.SkipWithError(s->failed.c_str());
    return;
  }
  for (auto _ : state) {
    const findings f = measure_occt(s->shape);
    benchmark::DoNotOptimize(f.edge_tol);
  }
  set_counters(state, s->occt);
}

}  // namespace

int main(int argc, char** argv) {
  reset_run_state();
  reset_options();
  reset_progress_log();
  const auto& list = solidfix::all_solid_fixtures();
  for (const auto& ns : list) {
    benchmark::RegisterBenchmark((std::string("check_viewer_tols/") + ns.name).c_str(), bm_ours,
                                 &ns)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("occt_check/") + ns.name).c_str(), bm_occt, &ns)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchfix::table_reporter reporter(1e6);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n| solid | ours (us) | Open CASCADE (us) | ratio | max edge tol ours / lib | "
              "max vertex tol ours / lib | agree |\n|---|---|---|---|---|---|---|\n");
  for (const auto& ns : list) {
    const auto a = reporter.times.find(std::string("check_viewer_tols/") + ns.name);
    const auto b = reporter.times.find(std::string("occt_check/") + ns.name);
    if (a == reporter.times.end() || b == reporter.times.end()) {
      const auto it = solids().find(ns.name);
      if (it != solids().end() && !it->second->failed.empty())
        std::printf("| %s | - | - | - | - | - | %s |\n", ns.name, it->second->failed.c_str());
      continue;
    }
    const bench_solid* s = solids().at(ns.name).get();
    std::printf("| %s | %.0f | %.0f | %.2f | %.1e / %.1e | %.1e / %.1e | %s |\n", ns.name,
                a->second, b->second, a->second / b->second, s->ours.edge_tol, s->occt.edge_tol,
                s->ours.vertex_tol, s->occt.vertex_tol,
                s->why.empty() ? "yes" : ("no: " + s->why).c_str());
  }
  solids().clear();
  return 0;
}
