// strake and kestrow371 end to end on parts of 1, 4, 16 and 64 copies of a spur gear whose
// involute flanks are tabulated cylinders (29 teeth, 177 faces: per tooth two flanks, two
// radial planes, a tip and a root cylinder; two end planes and the bore). The gear is made
// with Open CASCADE, each copy translated on its own grid cell, imported into one GCO block
// and written as a GCO file in a temporary folder. Each program runs as a child process with
// default keywords, strake once more with jt_brep (JT B-rep in place of XT bodies); the time
// taken is the child's CPU time (user + system), so the load of a shared machine moves it
// little. An untimed run per part first checks the completion code and the run log's last
// line. The run ends with a table of the time per face at each size and its ratio to the
// time per face of one copy: a cost linear in the part stays near 1.
//
//   gear_copies_bench --write=N:FILE   only writes the part of N copies to FILE (profiling)
//
// A measurement, not a test.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <BRepBuilderAPI_Transform.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <gp_Trsf.hxx>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/options.h"
#include "gco/block.h"
#include "gco/file_writer.h"
#include "testsupport/occt_import.h"
#include "testsupport/occt_parts.h"
#include "testsupport/test_support.h"

namespace {

constexpr int kTeeth = 29;

int face_count(const TopoDS_Shape& s) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(s, TopAbs_FACE, faces);
  return faces.Extent();
}

// Writes the part of n gears (millimetres) to path. [out] faces: faces of the part.
// 0, or -1 with the reason on stderr.
int write_gear_part(int n, const std::string& path, int* faces) {
  const TopoDS_Shape gear = occtparts::spur_gear(kTeeth);
  gco_block b;
  occtimport::imported_model model;
  for (int k = 0; k < n; ++k) {
    gp_Trsf move;
    move.SetTranslation(gp_Vec(80.0 * (k % 8), 80.0 * (k / 8), 0));
    std::string why;
    if (occtimport::import_occt_shape(&b, BRepBuilderAPI_Transform(gear, move, true).Shape(),
                                      &model, &why) != 0) {
      std::fprintf(stderr, "gear import: %s\n", why.c_str());
      return -1;
    }
  }
  *faces = n * face_count(gear);
  run_options.units_factor = 1.0;
  const int rc = write_gco_file(path.c_str(), 2, b.slots, b.count);
  free_gco_block(&b);
  if (rc != 0) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return rc == 0 ? 0 : -1;
}

struct program {
  const char* name;     // benchmark name
  std::string path;     // the built program
  const char* log;      // its run log in the working folder
  const char* confirm;  // the run log's closing line
  std::vector<std::string> keywords;  // after the input and output names
};

const program kPrograms[3] = {
    {"strake", std::string(CAD_BIN_DIR) + "/strake", "qvcprogressai.log",
     "GCO->JT returning completion code 0", {}},
    {"kestrow371", std::string(CAD_BIN_DIR) + "/kestrow371", "qvcprogressa6.log",
     "GCO->PS returning completion code 0", {}},
    {"strake_jt_brep", std::string(CAD_BIN_DIR) + "/strake", "qvcprogressai.log",
     "GCO->JT returning completion code 0", {"jt_brep"}},
};

double children_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

std::map<std::string, std::vector<double>> g_per_face;  // name/copies -> µs per face, each run

void BM_GearCopies(benchmark::State& state) {
  const program& p = kPrograms[state.range(0)];
  const int n = static_cast<int>(state.range(1));
  testsupport::scratch_dir tmp;
  int faces = 0;
  if (write_gear_part(n, tmp.file("gears.gco"), &faces) != 0) {
    state.SkipWithError("the part could not be written");
    return;
  }
  const std::vector<std::string> env = testsupport::scratch_environment(tmp.path);
  std::vector<std::string> args = {"gears.gco", "gears"};
  args.insert(args.end(), p.keywords.begin(), p.keywords.end());
  testsupport::program_run first = testsupport::run_program(p.path, args, env, tmp.path);
  const std::string log = testsupport::read_file(tmp.file(p.log));
  if (first.exit_code != 0 || log.find(p.confirm) == std::string::npos) {
    std::fprintf(stderr, "%s on %d copies: exit %d\n%s\n", p.name, n, first.exit_code,
                 log.c_str());
    state.SkipWithError("the untimed run failed");
    return;
  }
  for (auto _ : state) {
    const double before = children_cpu_seconds();
    testsupport::program_run r = testsupport::run_program(p.path, args, env, tmp.path);
    const double cpu = children_cpu_seconds() - before;
    if (r.exit_code != 0) state.SkipWithError("a timed run failed");
    state.SetIterationTime(cpu);
    g_per_face[std::string(p.name) + "/" + std::to_string(n)].push_back(1e6 * cpu / faces);
  }
  state.counters["faces"] = faces;
  state.counters["us_per_face"] = benchmark::Counter(
      static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_GearCopies)
    ->ArgsProduct({{0, 1, 2}, {1, 4, 16, 64}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    int n = 0;
    char file[4096] = {0};
    if (std::sscanf(argv[i], "--write=%d:%4095s", &n, file) == 2) {
      int faces = 0;
      if (n < 1 || write_gear_part(n, file, &faces) != 0) return 1;
      std::printf("%d copies, %d faces: %s\n", n, faces, file);
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Median CPU time per face over the repetitions, and its ratio to one copy's.
  std::printf("\n%-16s %8s %14s %10s\n", "program", "copies", "us per face", "ratio");
  for (const program& p : kPrograms) {
    double base = 0;
    for (int n : {1, 4, 16, 64}) {
      auto it = g_per_face.find(std::string(p.name) + "/" + std::to_string(n));
      if (it == g_per_face.end()) continue;
      const double t = median(it->second);
      if (n == 1) base = t;
      std::printf("%-16s %8d %14.1f %10.2f\n", p.name, n, t, base > 0 ? t / base : 0.0);
    }
  }
  return 0;
}
