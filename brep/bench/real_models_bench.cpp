// The sample parts that come with Open CASCADE (occt-misc), read by the test-only importer:
// our check and repair path beside ShapeFix_Shape, and our facetting beside
// BRepMesh_IncrementalMesh, on the same model within one run.
//
// Check and repair, ours: the topology check and the solid validation (check_brep_topology,
// validate_solid_faces_block: double uses out, uv curves, vertex loops, seam splits) of every
// solid of a freshly imported block; the library's: ShapeFix_Shape::Perform on a fresh copy
// of the shape. The import and the copy are made outside the timed region (validation and
// ShapeFix change what they are given).
//
// Uv curves of all faces, ours: generate_face_edge_data on every face of a freshly imported
// block (which comes without uv curves), at 1e-5 of the model's size plus the face's largest
// edge tolerance; the library's: ShapeFix_Edge::FixAddPCurve per edge and face (one
// ShapeAnalysis_Surface per face, the same precision) on a copy of the shape whose pcurves
// were removed outside the timed region. Degenerated edges are left out on the library's
// side (they have no 3D curve to project). Both deviations are measured the same way after
// an untimed run: the largest distance of S(uv(s)) from the 3D edge at kDevSamples points
// of each curve.
//
// Facetting at 1e-3 of the model's size: ours facet_brep_solid per solid (facet_brep_face per
// face where the solid call fails: marked in the table); the library's one
// BRepMesh_IncrementalMesh per model (absolute deflection = tol, angular 0.5, parallel off:
// ours has one thread), its triangulation cleaned outside the timed region.
// Iterations are chosen per model from one untimed run of each side (about 0.3 s, 3 to 200).
// The run ends with a table of times, ratios and triangle counts. A measurement, not a test.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeBuild_Edge.hxx>
#include <ShapeFix_Edge.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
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
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/check/validate_faces.h"
#include "brep/faces/face_boundary.h"
#include "brep/facet/solid_facet.h"
#include "brep/layer_services.h"
#include "brep/tests/support/bench_table_reporter.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/facet_services.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "testsupport/occt_import.h"

namespace {

const char* const kDataDir = "/usr/share/opencascade/data";
const char* const kModels[] = {"occ/bottle.brep",   "occ/CrankArm.brep", "occ/Pump_Nut.brep",
                               "occ/wedge_ok.brep", "occ/Ball.brep",     "occ/MAT.brep",
                               "step/screw.step",   "iges/hammer.iges",  "iges/bearing.iges",
                               "step/linkrods.step"};
constexpr double kFacetRel = 1e-3;
constexpr double kUvRel = 1e-5;
constexpr int kDevSamples = 48;
constexpr double kAngular = 0.5;
constexpr double kTargetSeconds = 0.3;

struct owned_block {
  gco_block b;
  owned_block() = default;
  owned_block(const owned_block&) = delete;
  owned_block& operator=(const owned_block&) = delete;
  ~owned_block() { free_gco_block(&b); }
};

// A model read once; the blocks the timed runs take are imported from its shape.
struct bench_model {
  std::string file;
  TopoDS_Shape shape;
  owned_block block;  // imported: the facetting input (only read)
  occtimport::imported_model m;
  double tol = 0.0;
  int faces = 0;
  bool per_face = false;  // facet_brep_solid failed on a solid: facetted face by face
  int our_triangles = 0, occt_triangles = 0, topology = 0, validated = 0;
  int check_iterations = 3, facet_iterations = 3, uv_iterations = 3;
  double uv_tol = 0.0;
  std::vector<double> face_tol;  // per imported face: uv tolerance plus its edge tolerance
  int our_uv_faces = 0, occt_uv_faces = 0;
  double our_uv_dev = 0.0, occt_uv_dev = 0.0;
  int pcurves_left = 0;
  std::string failed;
};

int import_fresh(const bench_model& bm, owned_block* ob, occtimport::imported_model* m) {
  return occtimport::import_occt_shape(&ob->b, bm.shape, m) != 0 ? -1 : 0;
}

// Distance of P from the edge's curve over its range.
double edge_distance(const Handle(Geom_Curve)& c, double f, double l, const gp_Pnt& P) {
  double d = std::min(P.Distance(c->Value(f)), P.Distance(c->Value(l)));
  GeomAPI_ProjectPointOnCurve pr(P, c, f, l);
  if (pr.NbPoints() > 0) d = std::min(d, pr.LowerDistance());
  return d;
}

// Ours: uv curves of every face. Returns the faces made (0, every use with a uv curve).
int uv_curves_ours(gco_block* b, const bench_model& bm, const occtimport::imported_model& m) {
  int made = 0;
  for (std::size_t i = 0; i < m.faces.size(); ++i) {
    const int fid = m.faces[i].gco_id;
    if (generate_face_edge_data(b, fid, bm.face_tol[i], 0) != 0) continue;
    const auto* f = static_cast<gco::face*>(b->slots[fid].record);
    if (b->slots[fid].id == -9999 || !f->edgecurve) continue;
    const int n = face_edge_use_count(f);
    bool all = true;
    for (int k = 0; k < n; ++k) all = all && f->edgecurve[k] != nullptr;
    made += all ? 1 : 0;
  }
  return made;
}

// Largest distance of S(uv(s)) from the edges, over our uv curves of every face.
double uv_deviation_ours(gco_block* b, const occtimport::imported_model& m) {
  std::vector<double> ts(kDevSamples + 1);
  for (int j = 0; j <= kDevSamples; ++j) ts[static_cast<std::size_t>(j)] = static_cast<double>(j) / kDevSamples;
  double worst = 0.0;
  for (const occtimport::imported_face& F : m.faces) {
    auto* f = static_cast<gco::face*>(b->slots[F.gco_id].record);
    if (b->slots[F.gco_id].id == -9999 || !f->edgecurve) continue;
    const int n = face_edge_use_count(f);
    for (int k = 0; k < n; ++k) {
      const auto it = m.edges.find(f->edgeptr[k]);
      if (!f->edgecurve[k] || it == m.edges.end()) continue;
      std::vector<double> uvw(3 * ts.size()), uv(2 * ts.size()), P(3 * ts.size());
      if (eval_pcurve_points(f->edgecurve[k], kDevSamples + 1, ts.data(), 1, uvw.data()) != 0)
        continue;
      for (std::size_t j = 0; j < ts.size(); ++j) uv[2 * j] = uvw[3 * j], uv[2 * j + 1] = uvw[3 * j + 1];
      if (eval_surface_points(b, f->surfid, kDevSamples + 1, uv.data(), P.data()) != 0) continue;
      double fp, lp;
      const Handle(Geom_Curve) c = BRep_Tool::Curve(it->second, fp, lp);
      for (std::size_t j = 0; j < ts.size(); ++j)
        worst = std::max(worst, edge_distance(c, fp, lp, gp_Pnt(P[3 * j], P[3 * j + 1], P[3 * j + 2])));
    }
  }
  return worst;
}

// The library's input: a copy of the shape without pcurves, and per face its edges with
// their seam flags (taken before the pcurves go).
struct stripped_shape {
  TopoDS_Shape shape;
  struct face_edges {
    TopoDS_Face face;
    double prec = 0.0;
    std::vector<std::pair<TopoDS_Edge, bool>> edges;  // forward edge, seam on this face
  };
  std::vector<face_edges> faces;
  int left = 0;  // pcurves the removal did not take (0, or the library's timing means little)
};

stripped_shape strip_pcurves(const bench_model& bm) {
  stripped_shape st;
  st.shape = BRepBuilderAPI_Copy(bm.shape).Shape();
  for (TopExp_Explorer fx(st.shape, TopAbs_FACE); fx.More(); fx.Next()) {
    stripped_shape::face_edges fe;
    fe.face = TopoDS::Face(fx.Current());
    fe.prec = bm.uv_tol;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(fe.face, TopAbs_EDGE, edges);
    for (int k = 1; k <= edges.Extent(); ++k) {
      const TopoDS_Edge e = TopoDS::Edge(edges(k));
      fe.prec = std::max(fe.prec, bm.uv_tol + BRep_Tool::Tolerance(e));
      if (BRep_Tool::Degenerated(e)) continue;
      fe.edges.push_back({TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), BRep_Tool::IsClosed(e, fe.face)});
    }
    st.faces.push_back(fe);
  }
  ShapeBuild_Edge sbe;
  for (const auto& fe : st.faces)
    for (const auto& [e, seam] : fe.edges) sbe.RemovePCurve(e, fe.face);
  for (const auto& fe : st.faces)
    for (const auto& [e, seam] : fe.edges) {
      // On a plane the library makes a pcurve when asked; only stored ones count.
      double f, l;
      Standard_Boolean stored = Standard_False;
      if (!BRep_Tool::CurveOnSurface(e, fe.face, f, l, &stored).IsNull() && stored) ++st.left;
    }
  return st;
}

void uv_curves_occt(const stripped_shape& st) {
  ShapeFix_Edge sfe;
  for (const auto& fe : st.faces) {
    const Handle(ShapeAnalysis_Surface) sas = new ShapeAnalysis_Surface(BRep_Tool::Surface(fe.face));
    for (const auto& [e, seam] : fe.edges) sfe.FixAddPCurve(e, fe.face, seam, sas, fe.prec);
  }
}

// The faces whose every edge got its pcurve(s), and the largest distance of S(uv(s)) from
// the edges over them.
void uv_result_occt(const stripped_shape& st, int* made, double* deviation) {
  *made = 0;
  *deviation = 0.0;
  for (const auto& fe : st.faces) {
    bool all = true;
    const Handle(Geom_Surface) S = BRep_Tool::Surface(fe.face);
    for (const auto& [e, seam] : fe.edges) {
      double fp, lp;
      const Handle(Geom_Curve) c = BRep_Tool::Curve(e, fp, lp);
      for (const TopAbs_Orientation o : {TopAbs_FORWARD, TopAbs_REVERSED}) {
        if (o == TopAbs_REVERSED && !seam) continue;
        double f2, l2;
        const Handle(Geom2d_Curve) pc =
            BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Oriented(o)), fe.face, f2, l2);
        if (pc.IsNull() || c.IsNull()) {
          all = false;
          continue;
        }
        for (int j = 0; j <= kDevSamples; ++j) {
          const gp_Pnt2d q = pc->Value(f2 + (l2 - f2) * j / kDevSamples);
          *deviation = std::max(*deviation, edge_distance(c, fp, lp, S->Value(q.X(), q.Y())));
        }
      }
    }
    *made += all ? 1 : 0;
  }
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

  bm->uv_tol = kUvRel * std::sqrt(box.SquareExtent());
  for (const occtimport::imported_face& F : bm->m.faces) {
    double etol = 0.0;
    for (TopExp_Explorer ex(F.face, TopAbs_EDGE); ex.More(); ex.Next())
      etol = std::max(etol, BRep_Tool::Tolerance(TopoDS::Edge(ex.Current())));
    bm->face_tol.push_back(bm->uv_tol + etol);
  }
  owned_block uv_block;
  occtimport::imported_model um;
  if (import_fresh(*bm, &uv_block, &um) != 0) {
    bm->failed = "not imported again";
    return bm;
  }
  const double t_uv = seconds_of([&] { bm->our_uv_faces = uv_curves_ours(&uv_block.b, *bm, um); });
  bm->our_uv_dev = uv_deviation_ours(&uv_block.b, um);
  const stripped_shape stripped = strip_pcurves(*bm);
  const double t_pc = seconds_of([&] { uv_curves_occt(stripped); });
  uv_result_occt(stripped, &bm->occt_uv_faces, &bm->occt_uv_dev);
  bm->pcurves_left = stripped.left;
  bm->uv_iterations = iterations_for(std::max(t_uv, t_pc));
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

void bm_uv_ours(benchmark::State& state, bench_model* bm) {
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
    benchmark::DoNotOptimize(uv_curves_ours(&ob->b, *bm, m));
    state.PauseTiming();
    ob.reset();
    state.ResumeTiming();
  }
  state.counters["faces_made"] = bm->our_uv_faces;
}

void bm_uv_occt(benchmark::State& state, bench_model* bm) {
  for (auto _ : state) {
    state.PauseTiming();
    auto st = std::make_unique<stripped_shape>(strip_pcurves(*bm));
    state.ResumeTiming();
    uv_curves_occt(*st);
    state.PauseTiming();
    st.reset();
    state.ResumeTiming();
  }
  state.counters["faces_made"] = bm->occt_uv_faces;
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
    // Each pair, ours then Open CASCADE's, runs as often as the pair's iteration count.
    const struct {
      const char* name;
      void (*run)(benchmark::State&, bench_model*);
      int iterations;
    } runs[] = {{"check_repair/", bm_check_ours, bm->check_iterations},
                {"ShapeFix_Shape/", bm_check_occt, bm->check_iterations},
                {"uv_curves/", bm_uv_ours, bm->uv_iterations},
                {"FixAddPCurve/", bm_uv_occt, bm->uv_iterations},
                {"facet/", bm_facet_ours, bm->facet_iterations},
                {"BRepMesh/", bm_facet_occt, bm->facet_iterations}};
    for (const auto& r : runs)
      benchmark::RegisterBenchmark((r.name + bm->file).c_str(), r.run, bm)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(r.iterations);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchfix::table_reporter reporter(1e3);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto time_of = [&](const std::string& name) {
    const auto it = reporter.times.find(name);
    return it == reporter.times.end() ? -1.0 : it->second;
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
  std::printf("\n| model | faces | faces with uv curves ours / lib | max uv-curve deviation ours / "
              "lib | uv curves ours (ms) | FixAddPCurve (ms) | ratio | tol |\n"
              "|---|---|---|---|---|---|---|---|\n");
  for (const auto& bm : models()) {
    if (!bm->failed.empty()) continue;
    const double a = time_of("uv_curves/" + bm->file), b = time_of("FixAddPCurve/" + bm->file);
    if (a < 0 || b < 0) continue;
    std::printf("| %s | %d | %d / %d | %.3g / %.3g | %.2f | %.2f | %.2f | %.2g |%s\n",
                bm->file.c_str(), bm->faces, bm->our_uv_faces, bm->occt_uv_faces, bm->our_uv_dev,
                bm->occt_uv_dev, a, b, a / b, bm->uv_tol,
                bm->pcurves_left ? (" " + std::to_string(bm->pcurves_left) + " pcurves not removed").c_str() : "");
  }
  models().clear();
  return 0;
}
