// The sample parts that come with Open CASCADE (occt-misc), read by the test-only importer:
// our check and repair path beside ShapeFix_Shape, and our facetting beside
// BRepMesh_IncrementalMesh, on the same model within one run.
//
// Check and repair, ours: the topology check and the solid validation (check_brep_topology,
// validate_solid_faces_block: double uses out, uv curves, vertex loops, seam splits) of every
// solid of a freshly imported block; the library's: ShapeFix_Shape::Perform on a fresh copy
// of the shape. The import and the copy are made outside the timed region (validation and
// ShapeFix change what they are given). The importer links a seam edge to its face once where
// our records link it twice; that is set right before timing, as in the real-models test.
//
// Facetting at 1e-3 of the model's size: ours facet_brep_solid per solid (facet_brep_face per
// face where the solid call fails: marked in the table); the library's one
// BRepMesh_IncrementalMesh per model (absolute deflection = tol, angular 0.5, parallel off:
// ours has one thread), its triangulation cleaned outside the timed region.
// Iterations are chosen per model from one untimed run of each side (about 0.3 s, 3 to 200).
// The run ends with a table of times, ratios and triangle counts. A measurement, not a test.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Poly_Triangulation.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/check/validate_faces.h"
#include "brep/facet/solid_facet.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/facet_services.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "testsupport/occt_import.h"

namespace {

const char* const kDataDir = "/usr/share/opencascade/data";
const char* const kModels[] = {"occ/bottle.brep",   "occ/CrankArm.brep", "occ/Pump_Nut.brep",
                               "occ/wedge_ok.brep", "occ/Ball.brep",     "occ/MAT.brep",
                               "step/screw.step",   "iges/hammer.iges",  "iges/bearing.iges",
                               "step/linkrods.step"};
constexpr double kFacetRel = 1e-3;
constexpr double kAngular = 0.5;
constexpr double kTargetSeconds = 0.3;

struct owned_block {
  gco_block b;
  owned_block() = default;
  owned_block(const owned_block&) = delete;
  owned_block& operator=(const owned_block&) = delete;
  ~owned_block() { free_gco_block(&b); }
};

// Seam edges (nface 1, used twice by their face) linked to the face twice.
void link_seams_twice(gco_block* b, const occtimport::imported_model& m) {
  for (const auto& [eid, edge] : m.edges) {
    (void)edge;
    auto* e = static_cast<gco::edge*>(b->slots[eid].record);
    if (b->slots[eid].header->type != GCO_EDGE || e->nface != 1) continue;
    const int fid = e->faceid[0];
    if (fid <= 0 || fid >= b->count || b->slots[fid].header->type != GCO_FACE) continue;
    auto* f = static_cast<gco::face*>(b->slots[fid].record);
    if (std::count(f->edgeptr, f->edgeptr + face_edge_use_count(f), eid) != 2) continue;
    e->nface = 2;
    e->faceid[1] = fid;
  }
}

// A model read once; the blocks the timed runs take are imported from its shape.
struct bench_model {
  std::string file;
  TopoDS_Shape shape;
  owned_block block;  // imported and relinked: the facetting input (only read)
  occtimport::imported_model m;
  double tol = 0.0;
  int faces = 0;
  bool per_face = false;  // facet_brep_solid failed on a solid: facetted face by face
  int our_triangles = 0, occt_triangles = 0, topology = 0, validated = 0;
  int check_iterations = 3, facet_iterations = 3;
  std::string failed;
};

int import_fresh(const bench_model& bm, owned_block* ob, occtimport::imported_model* m) {
  if (occtimport::import_occt_shape(&ob->b, bm.shape, m) != 0) return -1;
  link_seams_twice(&ob->b, *m);
  return 0;
}

// Our check and repair of a block; [out] worst topology status and solids validated.
void check_and_repair(gco_block* b, const std::vector<int>& solids, int* topology, int* validated) {
  *topology = 0;
  *validated = 0;
  for (int s : solids) {
    *topology = std::min(*topology, check_brep_topology(b, s));
    if (validate_solid_faces_block(b, s) == 0) ++*validated;
  }
}

int facet_ours(bench_model* bm) {
  int triangles = 0;
  for (int s : bm->m.solids) {
    face_facet_data d;
    if (!bm->per_face && facet_brep_solid(&bm->block.b, s, &d) == 0) {
      triangles += d.nfacets;
      continue;
    }
    bm->per_face = true;
    triangles = 0;
    for (const occtimport::imported_face& F : bm->m.faces) {
      face_facet_data fd;
      if (facet_brep_face(&bm->block.b, F.gco_id, &fd) == 0) triangles += fd.nfacets;
    }
    break;
  }
  return triangles;
}

void mesh_occt(const TopoDS_Shape& shape, double tol) {
  BRepMesh_IncrementalMesh mesher(shape, tol, Standard_False, kAngular, Standard_False);
  benchmark::DoNotOptimize(mesher.IsDone());
}

int occt_triangle_count(const TopoDS_Shape& shape) {
  int n = 0;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    TopLoc_Location loc;
    const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), loc);
    if (!t.IsNull()) n += t->NbTriangles();
  }
  return n;
}

void shapefix(const TopoDS_Shape& shape) {
  ShapeFix_Shape fix(shape);
  fix.Perform();
  benchmark::DoNotOptimize(fix.Shape().IsNull());
}

int iterations_for(double seconds) {
  if (seconds <= 0.0) return 200;
  return std::clamp(static_cast<int>(kTargetSeconds / seconds), 3, 200);
}

template <typename F>
double seconds_of(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::unique_ptr<bench_model> load(const char* file) {
  auto bm = std::make_unique<bench_model>();
  bm->file = file;
  const std::string path = std::string(kDataDir) + "/" + file;
  struct stat st;
  std::string why;
  if (stat(path.c_str(), &st) != 0) {
    bm->failed = "not installed";
    return bm;
  }
  if (occtimport::read_occt_file(path, &bm->shape, &why) != 0 ||
      import_fresh(*bm, &bm->block, &bm->m) != 0) {
    bm->failed = "not read: " + why;
    return bm;
  }
  bm->faces = static_cast<int>(bm->m.faces.size());
  Bnd_Box box;
  for (TopExp_Explorer ex(bm->shape, TopAbs_VERTEX); ex.More(); ex.Next())
    box.Add(BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())));
  bm->tol = kFacetRel * std::sqrt(box.SquareExtent());
  brep_options.surface_facet_tol = bm->tol;
  // One untimed run of each side: the counts for the table and the iteration counts.
  const double t_facet = seconds_of([&] { bm->our_triangles = facet_ours(bm.get()); });
  BRepTools::Clean(bm->shape);
  const double t_mesh = seconds_of([&] { mesh_occt(bm->shape, bm->tol); });
  bm->occt_triangles = occt_triangle_count(bm->shape);
  BRepTools::Clean(bm->shape);
  bm->facet_iterations = iterations_for(std::max(t_facet, t_mesh));
  owned_block fresh;
  occtimport::imported_model fm;
  if (import_fresh(*bm, &fresh, &fm) != 0) {
    bm->failed = "not imported again";
    return bm;
  }
  const double t_check =
      seconds_of([&] { check_and_repair(&fresh.b, fm.solids, &bm->topology, &bm->validated); });
  const TopoDS_Shape copy = BRepBuilderAPI_Copy(bm->shape).Shape();
  const double t_fix = seconds_of([&] { shapefix(copy); });
  bm->check_iterations = iterations_for(std::max(t_check, t_fix));
  return bm;
}

std::vector<std::unique_ptr<bench_model>>& models() {
  static std::vector<std::unique_ptr<bench_model>> m;
  return m;
}

void bm_check_ours(benchmark::State& state, bench_model* bm) {
  int topology = 0, validated = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto ob = std::make_unique<owned_block>();
    occtimport::imported_model m;
    const int rc = import_fresh(*bm, ob.get(), &m);
    state.ResumeTiming();
    if (rc != 0) {
      state.SkipWithError("import failed");
      break;
    }
    check_and_repair(&ob->b, m.solids, &topology, &validated);
    state.PauseTiming();
    ob.reset();
    state.ResumeTiming();
  }
  state.counters["validated"] = validated;
}

void bm_check_occt(benchmark::State& state, bench_model* bm) {
  for (auto _ : state) {
    state.PauseTiming();
    const TopoDS_Shape copy = BRepBuilderAPI_Copy(bm->shape).Shape();
    state.ResumeTiming();
    shapefix(copy);
  }
}

void bm_facet_ours(benchmark::State& state, bench_model* bm) {
  brep_options.surface_facet_tol = bm->tol;
  for (auto _ : state) benchmark::DoNotOptimize(facet_ours(bm));
  state.counters["triangles"] = bm->our_triangles;
}

void bm_facet_occt(benchmark::State& state, bench_model* bm) {
  for (auto _ : state) {
    state.PauseTiming();
    BRepTools::Clean(bm->shape);
    state.ResumeTiming();
    mesh_occt(bm->shape, bm->tol);
  }
  state.counters["triangles"] = bm->occt_triangles;
}

// The console output, and each run's real time per iteration kept for the closing table.
class table_reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times_ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        // Fixed iteration counts add "/iterations:n" to the name.
        std::string name = r.benchmark_name();
        name = name.substr(0, name.find("/iterations:"));
        times_ms[name] =
            r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
      }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  reset_run_state();
  reset_options();
  reset_progress_log();
  install_layer_services();
  for (const char* file : kModels) {
    models().push_back(load(file));
    bench_model* bm = models().back().get();
    if (!bm->failed.empty()) continue;
    benchmark::RegisterBenchmark(("check_repair/" + bm->file).c_str(), bm_check_ours, bm)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(bm->check_iterations);
    benchmark::RegisterBenchmark(("ShapeFix_Shape/" + bm->file).c_str(), bm_check_occt, bm)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(bm->check_iterations);
    benchmark::RegisterBenchmark(("facet/" + bm->file).c_str(), bm_facet_ours, bm)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(bm->facet_iterations);
    benchmark::RegisterBenchmark(("BRepMesh/" + bm->file).c_str(), bm_facet_occt, bm)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(bm->facet_iterations);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  table_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto time_of = [&](const std::string& name) {
    const auto it = reporter.times_ms.find(name);
    return it == reporter.times_ms.end() ? -1.0 : it->second;
  };
  std::printf("\n| model | faces | check+repair ours (ms) | ShapeFix (ms) | ratio | facet ours (ms) "
              "| BRepMesh (ms) | ratio | triangles ours / lib | tol |\n"
              "|---|---|---|---|---|---|---|---|---|---|\n");
  for (const auto& bm : models()) {
    if (!bm->failed.empty()) {
      std::printf("| %s | - | - | - | - | - | - | - | - | %s |\n", bm->file.c_str(),
                  bm->failed.c_str());
      continue;
    }
    const double a = time_of("check_repair/" + bm->file), b = time_of("ShapeFix_Shape/" + bm->file);
    const double c = time_of("facet/" + bm->file), d = time_of("BRepMesh/" + bm->file);
    if (a < 0 || b < 0 || c < 0 || d < 0) continue;  // filtered out
    std::printf("| %s | %d | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %d / %d%s | %.2g |\n",
                bm->file.c_str(), bm->faces, a, b, a / b, c, d, c / d, bm->our_triangles,
                bm->occt_triangles, bm->per_face ? " (per face)" : "", bm->tol);
  }
  models().clear();
  return 0;
}
