// The sample parts that come with Open CASCADE (occt-misc), read by the test-only importer,
// and a few parts made with its modelling (two offset lofts, a cone on a cylinder, a small
// nut, a swept thread): our check and repair path beside ShapeFix_Shape, and our facetting beside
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
//
// Facetting tolerance sweep at 1e-2, 3e-3, 1e-3 and 3e-4 of the model's size, both sides as
// above, timed in turn inside one loop (the side that goes first changes every iteration; the
// library's triangulation is cleaned between the clocks). Both meshes are measured alike after
// an untimed run: the largest distance of facet centroids and edge midpoints from the exact
// surface of the face they belong to, the whole of it (the original shape's face surface,
// measured by surface_distance.h: closed forms, a surface of revolution by its profile, any
// other surface by the library's tree search refined by a descent, and where that leaves a
// quarter of the tolerance or more and would raise the largest distance, the nearest of a
// dense grid refined alike). Our facets are given their faces by the solid facetter's progress lines,
// which name each face and the running facet count after it. With REAL_MODELS_FACES set,
// faces whose deviation passes twice the tolerance are listed on standard error;
// REAL_MODELS_ONLY=text keeps the models whose file name holds the text; REAL_MODELS_DUMP=FILE
// only facets the models and writes every facet in hex floats (see dump_models).
// The run ends with tables of times, ratios, triangle counts and deviations. A measurement,
// not a test.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin2d.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeCustom.hxx>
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
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/check/validate_faces.h"
#include "brep/faces/face_boundary.h"
#include "brep/facet/solid_facet.h"
#include "brep/layer_services.h"
#include "brep/tests/support/bench_table_reporter.h"
#include "brep/tests/support/surface_distance.h"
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
#include "testsupport/occt_parts.h"

namespace {

const char* const kDataDir = "/usr/share/opencascade/data";
const char* const kModels[] = {"occ/bottle.brep",   "occ/CrankArm.brep", "occ/Pump_Nut.brep",
                               "occ/wedge_ok.brep", "occ/Ball.brep",     "occ/MAT.brep",
                               "step/screw.step",   "iges/hammer.iges",  "iges/bearing.iges",
                               "step/linkrods.step"};
// Parts made here with the library's modelling, named "made/<name>": the kinds of part whose
// facetting was measured slower than the library's on parts from elsewhere.
TopoDS_Wire helix_wire(double radius, double pitch, double turns, double z0) {
  Handle(Geom_CylindricalSurface) cyl =
      new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, z0), gp_Dir(0, 0, 1)), radius);
  const gp_Lin2d line(gp_Pnt2d(0, 0), gp_Dir2d(2 * M_PI, pitch));
  TopoDS_Edge e = BRepBuilderAPI_MakeEdge(new Geom2d_Line(line), cyl, 0,
                                          turns * std::hypot(2 * M_PI, pitch)).Edge();
  BRepLib::BuildCurves3d(e, 1e-6, GeomAbs_C2, 14, 200);
  return BRepBuilderAPI_MakeWire(e).Wire();
}

// A loft from a 20 x 20 square to a circle of radius 7, offset outward by 1.
TopoDS_Shape made_offset_loft() {
  BRepBuilderAPI_MakePolygon p;
  for (int k = 0; k < 4; ++k) {
    const double a = M_PI / 4 + k * M_PI / 2;
    p.Add(gp_Pnt(10 * std::sqrt(2.0) * std::cos(a), 10 * std::sqrt(2.0) * std::sin(a), 0));
  }
  p.Close();
  BRepOffsetAPI_ThruSections t(true, false);
  t.AddWire(p.Wire());
  t.AddWire(BRepBuilderAPI_MakeWire(
                BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 20), gp_Dir(0, 0, 1)), 7)).Edge())
                .Wire());
  t.Build();
  BRepOffsetAPI_MakeOffsetShape off;
  off.PerformByJoin(t.Shape(), 1.0, 1e-4, BRepOffset_Skin, false, false, GeomAbs_Arc);
  return off.IsDone() ? off.Shape() : TopoDS_Shape();
}

// The offset loft of seven faces with its offset faces made B-spline surfaces by the
// library's shape healing, before either side sees them: both facet the same B-splines.
TopoDS_Shape made_offset_loft_7_bspline() {
  return ShapeCustom::ConvertToBSpline(occtparts::offset_bored_loft(), false, false, true, false);
}

// A cylinder of radius 5 and height 10 with a cone up to radius 1 on top, fused.
TopoDS_Shape made_cone_on_cylinder() {
  const TopoDS_Shape c = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 5, 10).Shape();
  const TopoDS_Shape k = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 10), gp_Dir(0, 0, 1)), 5, 1, 6).Shape();
  return BRepAlgoAPI_Fuse(c, k).Shape();
}

// A hexagonal nut 16 across corners and 8 high, a hole of radius 4.2, both ends chamfered
// (the common with two cones).
TopoDS_Shape made_small_nut() {
  BRepBuilderAPI_MakePolygon p;
  for (int k = 0; k < 6; ++k) p.Add(gp_Pnt(8 * std::cos(k * M_PI / 3), 8 * std::sin(k * M_PI / 3), 0));
  p.Close();
  const TopoDS_Shape hex =
      BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(p.Wire()).Face(), gp_Vec(0, 0, 8)).Shape();
  const TopoDS_Shape hole =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 4.2, 10).Shape();
  const TopoDS_Shape k1 =
      BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 7.3, 11.3, 4).Shape();
  const TopoDS_Shape k2 =
      BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 4), gp_Dir(0, 0, 1)), 11.3, 7.3, 4).Shape();
  return BRepAlgoAPI_Common(BRepAlgoAPI_Cut(hex, hole).Shape(), BRepAlgoAPI_Fuse(k1, k2).Shape()).Shape();
}

// The 60 degree profile of an M10 thread (pitch 1.5) swept along the root helix, eight
// turns, turned by a fixed binormal: two helical B-spline flanks.
TopoDS_Shape made_swept_thread() {
  const double pitch = 1.5, crest = 5.0, root = crest - 0.6134 * pitch, z0 = 2.0;
  const double slope = std::tan(M_PI / 6), in = 0.05;
  BRepBuilderAPI_MakePolygon p;
  p.Add(gp_Pnt(root - in, 0, z0 - (crest - root + in) * slope));
  p.Add(gp_Pnt(crest, 0, z0));
  p.Add(gp_Pnt(root - in, 0, z0 + (crest - root + in) * slope));
  p.Close();
  BRepOffsetAPI_MakePipeShell mk(helix_wire(root, pitch, 8, z0));
  mk.SetMode(gp_Dir(0, 0, 1));
  mk.Add(p.Wire());
  mk.Build();
  if (!mk.IsDone() || !mk.MakeSolid()) return TopoDS_Shape();
  return mk.Shape();
}

const struct {
  const char* name;
  TopoDS_Shape (*make)();
} kMade[] = {{"made/offset_loft", made_offset_loft},
             {"made/offset_loft_7", occtparts::offset_bored_loft},
             {"made/offset_loft_7_bspline", made_offset_loft_7_bspline},
             {"made/cone_on_cylinder", made_cone_on_cylinder},
             {"made/small_nut", made_small_nut},
             {"made/swept_thread", made_swept_thread}};

// The model's shape: a made part built, a file read. 0, or -1 with *why.
int model_shape(const std::string& file, TopoDS_Shape* shape, std::string* why);

// The models: the sample parts, the made parts, then any files named in REAL_MODELS_EXTRA
// (paths separated by ':'), such as parts of other makers written out as .brep files.
std::vector<std::string> model_files() {
  std::vector<std::string> out(std::begin(kModels), std::end(kModels));
  for (const auto& m : kMade) out.push_back(m.name);
  const char* extra = std::getenv("REAL_MODELS_EXTRA");
  for (std::string rest = extra ? extra : ""; !rest.empty();) {
    const std::size_t at = rest.find(':');
    if (at != 0) out.push_back(rest.substr(0, at));
    rest = at == std::string::npos ? "" : rest.substr(at + 1);
  }
  return out;
}

// A sample part's path below the data folder; a path from REAL_MODELS_EXTRA as it is.
std::string model_path(const std::string& file) {
  return file.starts_with('/') ? file : std::string(kDataDir) + "/" + file;
}

int model_shape(const std::string& file, TopoDS_Shape* shape, std::string* why) {
  for (const auto& m : kMade) {
    if (file != m.name) continue;
    *shape = m.make();
    if (!shape->IsNull()) return 0;
    *why = "the library could not make it";
    return -1;
  }
  return occtimport::read_occt_file(model_path(file), shape, why);
}

constexpr double kFacetRel = 1e-3;
constexpr double kUvRel = 1e-5;
constexpr int kDevSamples = 48;
constexpr double kAngular = 0.5;
constexpr double kTargetSeconds = 0.3;
const double kSweepRel[] = {1e-2, 3e-3, 1e-3, 3e-4};

// One tolerance of the sweep: both meshes measured, and both times from one loop.
struct sweep_point {
  double rel = 0.0, tol = 0.0;
  bool per_face = false;  // facet_brep_solid failed on a solid: facetted face by face
  int our_facets = 0, our_polygons = 0, occt_triangles = 0;  // polygons: facets of > 3 points
  int our_faces = 0, occt_faces = 0;  // faces with facets
  double our_dev = 0.0, occt_dev = 0.0;
  int unprojected = 0;  // probes the projection gave no foot for (left out)
  int unowned = 0;      // our facets no face was named for (left out of the deviation)
  int iterations = 3;
  double our_ms = -1.0, occt_ms = -1.0;
};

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
  double size = 0.0;  // diagonal of the vertex box
  std::vector<sweep_point> sweep;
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

// ---- Facetting tolerance sweep ----

// Facet loops of one face as 3D points: sizes[k] points of loop k, in order.
struct face_loops3 {
  std::vector<double> xyz;
  std::vector<int> sizes;
};

// Ours at the run's tolerance, as the timed loop runs it. Returns the facets made.
int facet_sweep_ours(bench_model* bm, bool per_face) {
  int n = 0;
  if (!per_face) {
    for (int s : bm->m.solids) {
      face_facet_data d;
      if (facet_brep_solid(&bm->block.b, s, &d) != 0) return -1;
      n += d.nfacets;
    }
    return n;
  }
  for (const occtimport::imported_face& F : bm->m.faces) {
    face_facet_data fd;
    if (facet_brep_face(&bm->block.b, F.gco_id, &fd) == 0) n += fd.nfacets;
  }
  return n;
}

// Appends facets [from, to) of d to out (one loop per facet loop).
void add_facets(const face_facet_data& d, int from, int to, face_loops3* out, sweep_point* sp) {
  for (int f = std::max(from, 0); f < std::min(to, d.nfacets); ++f) {
    const std::vector<int>& l = d.facets[static_cast<std::size_t>(f)].loops;
    if (l.size() != 4 || l[0] != 3) ++sp->our_polygons;
    for (std::size_t k = 0; k < l.size();) {
      const int c = l[k++];
      int kept = 0;
      for (int j = 0; j < c && k < l.size(); ++j, ++k) {
        const int p = l[k];
        if (p < 0 || p >= d.npts) continue;
        for (int a = 0; a < 3; ++a) out->xyz.push_back(d.points[3 * static_cast<std::size_t>(p) + a]);
        ++kept;
      }
      if (kept > 0) out->sizes.push_back(kept);
    }
  }
}

// Our facets of every face (by index into bm->m.faces) at the run's tolerance, from one
// untimed run with the progress lines captured. Sets sp->per_face, our counts, unowned.
std::vector<face_loops3> our_face_loops(bench_model* bm, sweep_point* sp) {
  std::vector<face_loops3> by_face(bm->m.faces.size());
  std::map<int, std::size_t> index;
  for (std::size_t i = 0; i < bm->m.faces.size(); ++i) index[bm->m.faces[i].gco_id] = i;
  sp->per_face = false;
  for (int s : bm->m.solids) {
    FILE* log = std::tmpfile();
    if (!log) break;
    progress_log.file = log;
    face_facet_data d;
    const int rc = facet_brep_solid(&bm->block.b, s, &d);
    progress_log.file = nullptr;
    if (rc != 0) {
      std::fclose(log);
      sp->per_face = true;
      break;
    }
    sp->our_facets += d.nfacets;
    std::rewind(log);
    char line[512];
    int fid = -1, prev = 0, covered = 0;
    while (std::fgets(line, sizeof line, log)) {
      int a, b, c;
      if (std::sscanf(line, "solid %d face [%d] gco_id %d", &a, &b, &c) == 3) fid = c;
      else if (std::sscanf(line, "face %d number of facets %d", &a, &b) == 2) {
        const auto it = index.find(fid);
        if (it != index.end()) {
          add_facets(d, prev, b, &by_face[it->second], sp);
          covered += b - prev;
        }
        prev = b;
      }
    }
    sp->unowned += d.nfacets - covered;
    std::fclose(log);
  }
  if (sp->per_face) {
    by_face.assign(bm->m.faces.size(), face_loops3{});
    sp->our_facets = sp->our_polygons = sp->unowned = 0;
    for (std::size_t i = 0; i < bm->m.faces.size(); ++i) {
      face_facet_data fd;
      if (facet_brep_face(&bm->block.b, bm->m.faces[i].gco_id, &fd) != 0) continue;
      sp->our_facets += fd.nfacets;
      add_facets(fd, 0, fd.nfacets, &by_face[i], sp);
    }
  }
  for (const face_loops3& fl : by_face) sp->our_faces += fl.sizes.empty() ? 0 : 1;
  return by_face;
}

// The library's triangles of every face (by index into bm->m.faces), in world coordinates.
std::vector<face_loops3> occt_face_loops(const bench_model& bm, sweep_point* sp) {
  std::vector<face_loops3> by_face(bm.m.faces.size());
  for (std::size_t i = 0; i < bm.m.faces.size(); ++i) {
    TopLoc_Location loc;
    const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(bm.m.faces[i].face, loc);
    if (t.IsNull() || t->NbTriangles() == 0) continue;
    ++sp->occt_faces;
    sp->occt_triangles += t->NbTriangles();
    for (int k = 1; k <= t->NbTriangles(); ++k) {
      int n[3];
      t->Triangle(k).Get(n[0], n[1], n[2]);
      for (int j : n) {
        const gp_Pnt p = t->Node(j).Transformed(loc.Transformation());
        by_face[i].xyz.insert(by_face[i].xyz.end(), {p.X(), p.Y(), p.Z()});
      }
      by_face[i].sizes.push_back(3);
    }
  }
  return by_face;
}

// Largest distance of loop centroids and edge midpoints from the face's surface.
double loops_deviation(surfdist::surface_distance& fs, const face_loops3& fl, int* unprojected, double* node_worst) {
  double worst = 0.0;
  if (node_worst)
    for (std::size_t k = 0; k + 2 < fl.xyz.size(); k += 3)
      *node_worst = std::max(*node_worst, fs.distance(gp_Pnt(fl.xyz[k], fl.xyz[k + 1], fl.xyz[k + 2])));
  std::size_t at = 0;
  auto probe = [&](double x, double y, double z) {
    const double d = fs.distance(gp_Pnt(x, y, z), worst);
    if (d < 0.0) ++*unprojected;
    else worst = std::max(worst, d);
  };
  for (const int n : fl.sizes) {
    const double* q = fl.xyz.data() + at;
    double c[3] = {0.0, 0.0, 0.0};
    for (int j = 0; j < n; ++j) {
      const double* a = q + 3 * j;
      const double* b = q + 3 * ((j + 1) % n);
      for (int k = 0; k < 3; ++k) c[k] += a[k] / n;
      if (n > 1) probe(0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2]));
    }
    probe(c[0], c[1], c[2]);
    at += 3 * static_cast<std::size_t>(n);
  }
  return worst;
}

// Both meshes' deviations, face by face on up to 8 threads (untimed; each face's projector
// is its own).
void measure_deviations(const bench_model& bm, const std::vector<face_loops3>& ours,
                        const std::vector<face_loops3>& occt, sweep_point* sp) {
  const std::size_t n = bm.m.faces.size();
  std::vector<double> dev_ours(n, 0.0), dev_occt(n, 0.0);
  std::vector<int> missed(n, 0), rechecked(n, 0);
  const bool list = std::getenv("REAL_MODELS_FACES") != nullptr;
  std::vector<double> node_ours(n, 0.0), node_occt(n, 0.0);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < n;) {
      if (ours[i].sizes.empty() && occt[i].sizes.empty()) continue;
      surfdist::surface_distance fs(bm.m.faces[i].face);
      fs.check_above = 0.25 * sp->tol;
      dev_ours[i] = loops_deviation(fs, ours[i], &missed[i], list ? &node_ours[i] : nullptr);
      dev_occt[i] = loops_deviation(fs, occt[i], &missed[i], list ? &node_occt[i] : nullptr);
      rechecked[i] = fs.rechecked;
    }
  };
  const unsigned nt = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < nt; ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  for (std::size_t i = 0; i < n; ++i) {
    if (list && std::max(dev_ours[i], dev_occt[i]) > 2.0 * sp->tol)
      std::fprintf(stderr, "%s at %g: face %zu (%s) deviation ours %.3g (%zu loops, nodes %.3g) lib "
                   "%.3g (%zu, nodes %.3g), %d tree answers made nearer\n",
                   bm.file.c_str(), sp->rel, i, bm.m.faces[i].kind.c_str(), dev_ours[i], ours[i].sizes.size(),
                   node_ours[i], dev_occt[i], occt[i].sizes.size(), node_occt[i], rechecked[i]);
    sp->our_dev = std::max(sp->our_dev, dev_ours[i]);
    sp->occt_dev = std::max(sp->occt_dev, dev_occt[i]);
    sp->unprojected += missed[i];
  }
}

// One sweep point: the untimed runs and measurements, and the loop's iteration count.
sweep_point prepare_sweep_point(bench_model* bm, double rel) {
  sweep_point sp;
  sp.rel = rel;
  sp.tol = rel * bm->size;
  brep_options.surface_facet_tol = sp.tol;
  const auto t0 = std::chrono::steady_clock::now();
  const std::vector<face_loops3> ours = our_face_loops(bm, &sp);
  const double t_ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  BRepTools::Clean(bm->shape);
  const double t_occt = seconds_of([&] { mesh_occt(bm->shape, sp.tol); });
  const std::vector<face_loops3> occt = occt_face_loops(*bm, &sp);
  BRepTools::Clean(bm->shape);
  measure_deviations(*bm, ours, occt, &sp);
  sp.iterations = iterations_for(std::max(t_ours, t_occt));
  return sp;
}

// Ours and the library in turn inside one loop; the first to run changes each iteration.
void bm_sweep(benchmark::State& state, bench_model* bm, std::size_t k) {
  sweep_point& sp = bm->sweep[k];
  brep_options.surface_facet_tol = sp.tol;
  double total[2] = {0.0, 0.0};
  int turn = 0;
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i) {
      const int side = (turn + i) % 2;
      if (side == 1) BRepTools::Clean(bm->shape);
      const auto a = std::chrono::steady_clock::now();
      if (side == 0) benchmark::DoNotOptimize(facet_sweep_ours(bm, sp.per_face));
      else mesh_occt(bm->shape, sp.tol);
      total[side] += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    }
    turn ^= 1;
  }
  BRepTools::Clean(bm->shape);
  const double it = static_cast<double>(state.iterations());
  sp.our_ms = 1e3 * total[0] / it;
  sp.occt_ms = 1e3 * total[1] / it;
  state.counters["ours_ms"] = sp.our_ms;
  state.counters["lib_ms"] = sp.occt_ms;
  state.counters["ratio"] = total[0] / total[1];
}

std::unique_ptr<bench_model> load(const char* file) {
  auto bm = std::make_unique<bench_model>();
  bm->file = file;
  const std::string path = model_path(file);
  struct stat st;
  std::string why;
  if (!bm->file.starts_with("made/") && stat(path.c_str(), &st) != 0) {
    bm->failed = "not installed";
    return bm;
  }
  if (model_shape(bm->file, &bm->shape, &why) != 0 ||
      import_fresh(*bm, &bm->block, &bm->m) != 0) {
    bm->failed = "not read: " + why;
    return bm;
  }
  bm->faces = static_cast<int>(bm->m.faces.size());
  Bnd_Box box;
  for (TopExp_Explorer ex(bm->shape, TopAbs_VERTEX); ex.More(); ex.Next())
    box.Add(BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())));
  bm->size = std::sqrt(box.SquareExtent());
  bm->tol = kFacetRel * bm->size;
  brep_options.surface_facet_tol = bm->tol;
  // One untimed run of each side: the counts for the table and the iteration counts.
  const double t_facet = seconds_of([&] { bm->our_triangles = facet_ours(bm.get()); });
  BRepTools::Clean(bm->shape);
  const double t_mesh = seconds_of([&] { mesh_occt(bm->shape, bm->tol); });
  bm->occt_triangles = occtimport::occt_triangle_count(bm->shape);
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
  for (const double rel : kSweepRel) bm->sweep.push_back(prepare_sweep_point(bm.get(), rel));
  return bm;
}

// Everything one facetting gave, in hex floats (for before / after comparisons).
void dump_facets(FILE* out, const char* what, int id, int rc, const face_facet_data& d) {
  std::fprintf(out, "\n%s %d rc %d %d %d\n", what, id, rc, d.npts, d.nfacets);
  for (int i = 0; i < 3 * d.npts; ++i) std::fprintf(out, "%a ", d.points[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 2 * d.npts; ++i) std::fprintf(out, "%a ", d.uv[static_cast<std::size_t>(i)]);
  for (int f = 0; f < d.nfacets; ++f) {
    const facet& x = d.facets[static_cast<std::size_t>(f)];
    std::fprintf(out, "\n%d %d :", x.nloops, x.owner);
    for (double c : x.normal) std::fprintf(out, " %a", c);
    for (int k : x.loops) std::fprintf(out, " %d", k);
    for (double c : x.vertex_normals) std::fprintf(out, " %a", c);
  }
}

// REAL_MODELS_DUMP=FILE: only facets each model at the sweep's tolerances (REAL_MODELS_REL
// keeps one) REAL_MODELS_REPEAT times (default 1) and writes the last run's facets to FILE;
// REAL_MODELS_LOG set sends the run log to standard error.
int dump_models(const char* path, const char* only) {
  FILE* out = std::fopen(path, "w");
  if (!out) return 1;
  const char* rel_text = std::getenv("REAL_MODELS_REL");
  const char* repeat_text = std::getenv("REAL_MODELS_REPEAT");
  const int repeat = repeat_text ? std::max(1, std::atoi(repeat_text)) : 1;
  if (std::getenv("REAL_MODELS_LOG")) progress_log.file = stderr;
  for (const std::string& file : model_files()) {
    if (only && !std::strstr(file.c_str(), only)) continue;
    bench_model bm;
    bm.file = file;
    std::string why;
    if (model_shape(file, &bm.shape, &why) != 0 ||
        import_fresh(bm, &bm.block, &bm.m) != 0)
      continue;
    Bnd_Box box;
    for (TopExp_Explorer ex(bm.shape, TopAbs_VERTEX); ex.More(); ex.Next())
      box.Add(BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())));
    bm.size = std::sqrt(box.SquareExtent());
    for (const double rel : kSweepRel) {
      if (rel_text && std::fabs(rel - std::atof(rel_text)) > 1e-12) continue;
      brep_options.surface_facet_tol = rel * bm.size;
      std::fprintf(out, "\nmodel %s rel %g\n", file.c_str(), rel);
      for (int r = 0; r < repeat; ++r) {
        const bool last = r + 1 == repeat;
        bool per_face = false;
        for (int s : bm.m.solids) {
          face_facet_data d;
          const int rc = facet_brep_solid(&bm.block.b, s, &d);
          if (rc != 0) {
            per_face = true;
            break;
          }
          if (last) dump_facets(out, "solid", s, rc, d);
        }
        if (!per_face) continue;
        for (const occtimport::imported_face& F : bm.m.faces) {
          face_facet_data fd;
          const int rc = facet_brep_face(&bm.block.b, F.gco_id, &fd);
          if (last) dump_facets(out, "face", F.gco_id, rc, fd);
        }
      }
    }
  }
  std::fclose(out);
  return 0;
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
  // The heap as a long run leaves it: with the allocator's defaults, a process that has
  // meshed little maps and unmaps the library's large blocks on every mesh (its time on the
  // small nut 5.5 ms against 3.4 ms once warm), so the ratio would hang on which models
  // the run loads. Both sides run on the same heap.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
  reset_run_state();
  reset_options();
  reset_progress_log();
  install_layer_services();
  const char* only = std::getenv("REAL_MODELS_ONLY");  // a part of the file name
  if (const char* dump = std::getenv("REAL_MODELS_DUMP")) return dump_models(dump, only);
  for (const std::string& file : model_files()) {
    if (only && !std::strstr(file.c_str(), only)) continue;
    models().push_back(load(file.c_str()));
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
    for (std::size_t k = 0; k < bm->sweep.size(); ++k) {
      char name[256];
      std::snprintf(name, sizeof name, "facet_sweep/%s/%g", bm->file.c_str(), bm->sweep[k].rel);
      benchmark::RegisterBenchmark(name, bm_sweep, bm, k)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(bm->sweep[k].iterations);
    }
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
  std::printf("\nFacetting tolerance sweep (ours and BRepMesh timed in turn in one loop; deviation: "
              "largest distance of facet centroids and edge midpoints from the face's surface)\n\n"
              "| model | tol / size | tol | facet ours (ms) | BRepMesh (ms) | ratio | triangles ours / lib "
              "| max deviation ours / lib |\n|---|---|---|---|---|---|---|---|\n");
  for (const auto& bm : models()) {
    if (!bm->failed.empty()) continue;
    for (const sweep_point& sp : bm->sweep) {
      if (sp.our_ms < 0 || sp.occt_ms < 0) continue;
      std::string note;
      if (sp.per_face) note += " (per face)";
      if (sp.our_polygons) note += " (" + std::to_string(sp.our_polygons) + " not triangles)";
      if (sp.our_faces != bm->faces) note += " (" + std::to_string(bm->faces - sp.our_faces) + " faces without facets)";
      if (sp.occt_faces != bm->faces)
        note += " (lib: " + std::to_string(bm->faces - sp.occt_faces) + " faces without triangles)";
      if (sp.unowned) note += " (" + std::to_string(sp.unowned) + " facets of no face)";
      if (sp.unprojected) note += " (" + std::to_string(sp.unprojected) + " probes not projected)";
      const std::string label = bm->file.substr(bm->file.rfind('/') + 1);
      std::printf("| %s | %g | %.2g | %.2f | %.2f | %.2f | %d / %d%s | %.3g / %.3g |\n",
                  label.substr(0, label.rfind('.')).c_str(), sp.rel, sp.tol, sp.our_ms, sp.occt_ms,
                  sp.our_ms / sp.occt_ms, sp.our_facets, sp.occt_triangles, note.c_str(),
                  sp.our_dev, sp.occt_dev);
    }
  }
  models().clear();
  return 0;
}
