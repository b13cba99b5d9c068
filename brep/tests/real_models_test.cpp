// Face boundary generation on the sample parts that come with Open CASCADE (occt-misc):
// every face of each model gets its uv curves, which must lie on the model's own 3D edges
// (Open CASCADE's curves, sampled densely) from the use's start vertex to its end, and
// close every loop in uv. Models are imported without their uv curves. Faces that fail are
// printed with their surface kind; each model asserts its measured count as a floor. Then,
// per model, the topology check, the solid validation and the facetted volume and area
// beside the library's (below).
// The rows printed here (lines starting "| "; columns: model, faces, faces with uv curves
// made, faces passed, largest deviation, tolerance) and the mesh-gap lines are merged with
// brep_real_models_bench's into the README's table by scripts/real_models_table.sh.

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_SphericalSurface.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt2d.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax1.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Curve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/check/validate_faces.h"
#include "brep/faces/face_boundary.h"
#include "brep/facet/edge_processing.h"
#include "brep/facet/mass_properties.h"
#include "brep/facet/overlapping_boundaries.h"
#include "brep/facet/solid_facet.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/block_builders.h"
#include "support/fresh_run.h"
#include "support/log_capture.h"
#include "support/mesh_borders.h"
#include "support/occt_brep.h"
#include "support/real_model_checks.h"
#include "support/sample_parts.h"
#include "support/surface_distance.h"
#include "testsupport/occt_import.h"

namespace {

constexpr int kSamples = 48;        // per uv curve
constexpr double kRelTol = 1e-5;    // fitting tolerance, relative to the model's size
constexpr double kUvGap = 1e-4;     // largest uv gap, relative to the face's uv extent

using blocks::owned_block;

double dist(const gp_Pnt& a, const double* b) { return a.Distance(gp_Pnt(b[0], b[1], b[2])); }

// Distance of P from the edge's curve over its range.
double edge_distance(const Handle(Geom_Curve)& c, double f, double l, const gp_Pnt& P) {
  double d = std::min(P.Distance(c->Value(f)), P.Distance(c->Value(l)));
  GeomAPI_ProjectPointOnCurve pr(P, c, f, l);
  if (pr.NbPoints() > 0) d = std::min(d, pr.LowerDistance());
  return d;
}

struct face_result {
  bool made = false;     // generation returned 0, no mark, every use has a uv curve
  bool on_edges = false; // every sample within the tolerance of its edge
  bool closed = false;   // loops closed in uv
  bool left = false;     // the face on the left of its loops: their signed uv area > 0
  double deviation = 0;  // largest distance of S(uv(s)) from the edge
  double gap = 0;        // largest relative uv gap where uses meet
};

// The largest distance of the edge's curve (kSamples + 1 points over its range) from the
// face's surface, the whole of it.
double edge_off_surface(surfdist::surface_distance& sd, const Handle(Geom_Curve)& c, double f,
                        double l) {
  double off = 0.0;
  for (int j = 0; j <= kSamples; ++j)
    off = std::max(off, sd.distance(c->Value(f + (l - f) * j / kSamples), off));
  return off;
}

// Checks one face after generation (the loops' signed area counts the seam halves too, so
// a face between two circles on a closed surface counts its strip). The face's edge
// tolerances count on top of tol: its surface may lie that far off the model's edges. An
// edge that lies farther off the surface than its tolerance says (a model fault: no uv curve
// can come nearer) is allowed its own distance, measured by the library.
face_result check_face(gco_block* b, const occtimport::imported_model& m, int fid, double tol,
                       double etol) {
  face_result r;
  if (!sampleparts::has_uv_curves(b, fid)) return r;
  const TopoDS_Face* face = nullptr;
  for (const occtimport::imported_face& F : m.faces)
    if (F.gco_id == fid) face = &F.face;
  std::unique_ptr<surfdist::surface_distance> sd;  // made when an edge needs it
  auto edge_off = [&](const Handle(Geom_Curve)& c, double f, double l) {
    if (!face) return 0.0;
    if (!sd) sd = std::make_unique<surfdist::surface_distance>(*face);
    return edge_off_surface(*sd, c, f, l);
  };
  r.made = true;
  auto* f = static_cast<gco::face*>(b->slots[fid].record);
  const int nuses = face_edge_use_count(f);
  std::vector<double> ts(kSamples + 1);
  for (int i = 0; i <= kSamples; ++i) ts[i] = (double)i / kSamples;
  double box[4] = {1e300, 1e300, -1e300, -1e300};
  std::vector<std::vector<double>> ends(nuses);  // uv start, uv end per use
  bool on = true;
  double area = 0.0;
  for (int i = 0; i < nuses; ++i) {
    std::vector<double> uvw(3 * (kSamples + 1)), uv(2 * (kSamples + 1)), P(3 * (kSamples + 1));
    if (eval_pcurve_points(f->edgecurve[i], kSamples + 1, ts.data(), 1, uvw.data()) != 0)
      return r.made = false, r;
    for (int j = 0; j <= kSamples; ++j) {
      uv[2 * j] = uvw[3 * j], uv[2 * j + 1] = uvw[3 * j + 1];
      box[0] = std::min(box[0], uv[2 * j]), box[2] = std::max(box[2], uv[2 * j]);
      box[1] = std::min(box[1], uv[2 * j + 1]), box[3] = std::max(box[3], uv[2 * j + 1]);
    }
    ends[i] = {uv[0], uv[1], uv[2 * kSamples], uv[2 * kSamples + 1]};
    for (int j = 0; j < kSamples; ++j)
      area += 0.5 * (uv[2 * j] * uv[2 * j + 3] - uv[2 * j + 2] * uv[2 * j + 1]);
    if (eval_surface_points(b, f->surfid, kSamples + 1, uv.data(), P.data()) != 0) {
      on = false;
      continue;
    }
    const int eid = f->edgeptr[i];
    if (eid <= 0) continue;
    auto it = m.edges.find(eid);
    if (it == m.edges.end()) continue;
    double fp, lp;
    Handle(Geom_Curve) c = BRep_Tool::Curve(it->second, fp, lp);
    TopoDS_Vertex V0, V1;
    TopExp::Vertices(it->second, V0, V1);
    const gp_Pnt start = BRep_Tool::Pnt(f->direction[i] > 0 ? V0 : V1);
    const gp_Pnt end = BRep_Tool::Pnt(f->direction[i] > 0 ? V1 : V0);
    double dev = std::max(dist(start, &P[0]), dist(end, &P[3 * kSamples]));
    for (int j = 1; j < kSamples; ++j)
      dev = std::max(dev, edge_distance(c, fp, lp, gp_Pnt(P[3 * j], P[3 * j + 1], P[3 * j + 2])));
    r.deviation = std::max(r.deviation, dev);
    if (dev > tol + etol && dev > tol + edge_off(c, fp, lp)) on = false;
  }
  r.on_edges = on;
  const double extent = std::max({box[2] - box[0], box[3] - box[1], 1e-12});
  int first = 0;
  for (int l = 0; l < f->ndom; ++l) {
    const int n = f->nedges[l];
    for (int k = 0; k < n; ++k) {
      const std::vector<double>& a = ends[first + k];
      const std::vector<double>& z = ends[first + (k + 1) % n];
      r.gap = std::max(r.gap, std::hypot(a[2] - z[0], a[3] - z[1]) / extent);
    }
    first += n;
  }
  r.closed = r.gap <= kUvGap;
  r.left = area > 0.0;
  return r;
}

struct model_case {
  const char* file;    // under the data folder
  int floor;           // faces that must pass (measured)
  int unfacetted = 0;  // faces known to fail facetting (each one explained where listed)
};

void PrintTo(const model_case& c, std::ostream* os) { *os << c.file; }

class RealModels : public ::testing::TestWithParam<model_case> {
 protected:
  void SetUp() override { freshrun::reset_run(); }
};

TEST_P(RealModels, FaceBoundariesFollowTheModelsEdges) {
  const model_case& mc = GetParam();
  const auto t0 = std::chrono::steady_clock::now();
  TopoDS_Shape shape;
  std::string why;
  const int read = sampleparts::read_sample_part(mc.file, &shape, &why);
  if (read == 1) GTEST_SKIP() << why;
  ASSERT_EQ(read, 0) << why;
  owned_block ob;
  occtimport::imported_model m;
  ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
  ASSERT_FALSE(m.faces.empty());
  const double tol = kRelTol * sampleparts::vertex_box_size(shape);
  int made = 0, passed = 0;
  double worst = 0.0;
  std::map<std::string, int> failed_kinds;
  for (const occtimport::imported_face& F : m.faces) {
    double etol = 0.0;
    for (TopExp_Explorer ex(F.face, TopAbs_EDGE); ex.More(); ex.Next())
      etol = std::max(etol, BRep_Tool::Tolerance(TopoDS::Edge(ex.Current())));
    const int rc = generate_face_edge_data(&ob.b, F.gco_id, tol + etol, 0);
    const face_result r = check_face(&ob.b, m, F.gco_id, tol, etol);
    if (r.made) {
      ++made;
      worst = std::max(worst, r.deviation);
    }
    if (rc == 0 && r.made && r.on_edges && r.closed && r.left) {
      ++passed;
      continue;
    }
    ++failed_kinds[F.kind];
    std::printf("  %s face %d (%s, %d loops): rc %d, %s, deviation %.3g (edge tol %.3g), uv gap "
                "%.3g%s\n",
                mc.file, F.gco_id, F.kind.c_str(),
                static_cast<gco::face*>(ob.b.slots[F.gco_id].record)->ndom, rc,
                r.made ? "made" : "not made", r.deviation, etol, r.gap,
                r.made && !r.left ? ", loops clockwise" : "");
  }
  const double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::string kinds;
  for (const auto& [k, n] : failed_kinds) kinds += " " + k + " " + std::to_string(n);
  std::printf("| %s | %zu | %d | %d | %.2g | %.2g |%s (%.1f s)\n", mc.file, m.faces.size(), made,
              passed, worst, tol, kinds.empty() ? "" : (" failed:" + kinds).c_str(), secs);
  EXPECT_GE(passed, mc.floor);
}

// Per model: our topology check of every solid and sheet, the facetted volume (B-rep solids)
// and area (every face, facet_brep_face) against the library's exact mass properties of the
// same shape, then the solid validation and the topology check once more on what it left.
// Facet tolerances kFacetRels of the model's size (coarse and fine); the volume must agree within the facetted
// area x tol, the area within kAreaRel. Faces whose facetting fails or whose area is off by
// more than kAreaRel are printed, with the library's verdict on the model (BRepCheck_Analyzer)
// to tell a model fault from ours. README rows: lines starting "| " (model, faces, topology
// faults as imported / after validation, solids validated, our / library volume, our /
// library area, faces facetted).
constexpr double kFacetRels[] = {1e-2, 3e-3, 1e-3};
using realmodels::kAreaRel;

}  // namespace

namespace realmodels {

int check_uv_curves(const TopoDS_Shape& shape, uv_figures* out, std::string* why) {
  owned_block ob;
  occtimport::imported_model m;
  if (occtimport::import_occt_shape(&ob.b, shape, &m, why) != 0) return -1;
  const double tol = kRelTol * sampleparts::vertex_box_size(shape);
  out->tol = tol, out->faces = static_cast<int>(m.faces.size());
  for (const occtimport::imported_face& F : m.faces) {
    double etol = 0.0;
    for (TopExp_Explorer ex(F.face, TopAbs_EDGE); ex.More(); ex.Next())
      etol = std::max(etol, BRep_Tool::Tolerance(TopoDS::Edge(ex.Current())));
    const int rc = generate_face_edge_data(&ob.b, F.gco_id, tol + etol, 0);
    const face_result r = check_face(&ob.b, m, F.gco_id, tol, etol);
    if (r.made) ++out->made, out->worst = std::max(out->worst, r.deviation);
    if (rc == 0 && r.made && r.on_edges && r.closed && r.left) ++out->passed;
  }
  return 0;
}

}  // namespace realmodels

namespace {

// The running facet total the solid driver logs after face i; -1 when the log has none.
int logged_facet_total(const std::string& text, int i) {
  const std::string key = "face " + std::to_string(i) + " number of facets ";
  const std::size_t at = text.find(key);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
}

TEST_P(RealModels, TopologyValidationAndFacettedMassProperties) {
  const model_case& mc = GetParam();
  TopoDS_Shape shape;
  std::string why;
  const int read = sampleparts::read_sample_part(mc.file, &shape, &why);
  if (read == 1) GTEST_SKIP() << why;
  ASSERT_EQ(read, 0) << why;
  for (const double rel : kFacetRels) {
    SCOPED_TRACE("facet tolerance " + std::to_string(rel) + " of the size");
    freshrun::reset_run();
    realmodels::facet_figures r;
    r.facet_rel = rel;
    r.measure_deviation = true;
    ASSERT_EQ(realmodels::check_facetting(shape, mc.file, &r, &why), 0) << why;
    EXPECT_EQ(r.status_before, 0) << r.first_fault;
    EXPECT_EQ(r.faults_before, 0) << r.first_fault;
    EXPECT_EQ(r.status_after, 0) << r.first_fault;
    EXPECT_EQ(r.validated, r.solids);
    EXPECT_EQ(r.facetted, r.faces - mc.unfacetted);
    EXPECT_EQ(r.area_faults, 0);
    EXPECT_NEAR(r.area, r.occt_area, r.area_bound);
    EXPECT_LE(r.deviation, r.tol);
    EXPECT_EQ(r.gap_faults, 0);
    EXPECT_EQ(r.zero_area_facets, 0);
    // A solid with a face that cannot be facetted has no volume.
    if (r.bsolids > 0 && mc.unfacetted == 0) {
      EXPECT_EQ(r.volume_failed, 0);
      EXPECT_NEAR(r.volume, r.occt_volume, r.occt_area * r.tol);
    }
  }
}

// At a hundredth of the hammer's size (tolerance 410) some faces are far smaller than the
// tolerance, and uv curves made at a tenth of it can fold a face's loop: a triangle 14 to
// 54 long came out as a sliver along one side of its patch and its trace failed (left
// out); a strip 4 wide had a corner put onto the patch's side, the loop crossed itself and
// the face kept one facet of area 36 of its 6e6. Each face must mesh on its surface with
// about its own area, in both drivers, and the solid driver must leave none out.
TEST(RealModelsCoarse, FacesFarSmallerThanTheToleranceMeshOnTheirSurface) {
  TopoDS_Shape shape;
  std::string why;
  const int read = sampleparts::read_sample_part("iges/hammer.iges", &shape, &why);
  if (read == 1) GTEST_SKIP() << why;
  ASSERT_EQ(read, 0) << why;
  for (const double rel : {1e-2, 3e-3}) {
    SCOPED_TRACE(rel);
    realmodels::facet_figures r;
    r.facet_rel = rel;
    r.measure_deviation = true;
    ASSERT_EQ(realmodels::check_facetting(shape, "iges/hammer.iges", &r, &why), 0) << why;
    EXPECT_EQ(r.facetted, r.faces);
    EXPECT_EQ(r.zero_area_facets, 0);
    EXPECT_LE(r.deviation, r.tol);
    EXPECT_LT(r.worst_area_rel, 0.2);
    EXPECT_EQ(r.area_faults, 0);

    freshrun::reset_facet_run();
    owned_block ob;
    occtimport::imported_model m;
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
    brep_options.surface_facet_tol = r.tol;
    testlog::captured_log log;
    for (int s : m.solids) {
      face_facet_data d;
      EXPECT_EQ(facet_brep_solid(&ob.b, s, &d), 0);
    }
    EXPECT_EQ(log.text().find("left out of its facets"), std::string::npos) << log.text();
  }
}

// Faces the solid driver could not mesh at its tolerance: at a hundredth and three
// thousandths of the size the bottle's thread face (edges up to 0.061 off a surface of
// degree 11 x 1, its coarse uv loop crossing itself) failed both passes, and Pump_Nut's cone
// sliver 0.002 wide merged into no triangle; both were left out. Every face must now mesh,
// each facet with area and on its own face within the tolerance.
TEST(RealModelsCoarse, FacesThatFailAtTheToleranceMeshFinerOnTheirSurface) {
  for (const char* file : {"occ/bottle.brep", "occ/Pump_Nut.brep"}) {
    TopoDS_Shape shape;
    std::string why;
    const int read = sampleparts::read_sample_part(file, &shape, &why);
    if (read == 1) GTEST_SKIP() << why;
    ASSERT_EQ(read, 0) << why;
    for (const double rel : {1e-2, 3e-3}) {
      SCOPED_TRACE(std::string(file) + " at " + std::to_string(rel));
      freshrun::reset_facet_run();
      owned_block ob;
      occtimport::imported_model m;
      ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
      const double tol = rel * sampleparts::vertex_box_size(shape);
      std::map<int, const TopoDS_Face*> by_id;
      for (const occtimport::imported_face& f : m.faces) by_id[f.gco_id] = &f.face;
      for (int s : m.solids) {
        brep_options.surface_facet_tol = tol;
        testlog::captured_log log;
        face_facet_data d;
        ASSERT_EQ(facet_brep_solid(&ob.b, s, &d), 0);
        const std::string text = log.text();
        EXPECT_EQ(text.find("left out of its facets"), std::string::npos) << text;
        const auto* sol = static_cast<gco::bsolid*>(ob.b.slots[s].record);
        int before = 0;
        for (int i = 0; i < bsolid_face_count(sol); ++i) {
          const int total = logged_facet_total(text, i);
          ASSERT_GE(total, 0) << "face " << i << " has no facet count in the log";
          EXPECT_GT(total, before) << "face " << sol->faceid[i];
          ASSERT_TRUE(by_id.count(sol->faceid[i]));
          surfdist::surface_distance fs(*by_id[sol->faceid[i]]);
          double worst = 0.0, least_area = 1e300;
          for (int k = before; k < total; ++k) {
            const facet& f = d.facets[static_cast<std::size_t>(k)];
            ASSERT_GE(f.loops.size(), 4u);
            const int n = f.loops[0];
            gp_Pnt c(0, 0, 0);
            for (int j = 0; j < n; ++j) {
              const double* q = d.points.data() + 3 * f.loops[static_cast<std::size_t>(1 + j)];
              c.SetXYZ(c.XYZ() + gp_XYZ(q[0], q[1], q[2]) / n);
            }
            const double* a = d.points.data() + 3 * f.loops[1];
            const double* b = d.points.data() + 3 * f.loops[2];
            const double* e = d.points.data() + 3 * f.loops[3];
            const gp_Vec ab(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
            const gp_Vec ae(e[0] - a[0], e[1] - a[1], e[2] - a[2]);
            least_area = std::min(least_area, 0.5 * ab.Crossed(ae).Magnitude());
            const double dist = fs.distance(c, worst);
            if (dist >= 0.0) worst = std::max(worst, dist);
          }
          EXPECT_LE(worst, tol) << "face " << sol->faceid[i];
          if (total > before) {
            EXPECT_GT(least_area, 0.0) << "face " << sol->faceid[i];
          }
          before = total;
        }
      }
      // The face driver meshes each of them too.
      for (const occtimport::imported_face& f : m.faces) {
        brep_options.surface_facet_tol = tol;
        face_facet_data d;
        int unfacetted = -1;
        EXPECT_EQ(facet_brep_face(&ob.b, f.gco_id, &d, &unfacetted), 0) << "face " << f.gco_id;
        EXPECT_EQ(unfacetted, 0) << "face " << f.gco_id;
        EXPECT_GT(d.nfacets, 0) << "face " << f.gco_id;
      }
    }
  }
}

// A face of the hammer whose first pass's uv boundary crosses itself at 3e-3 and 2e-3 of the
// size (the bottle's thread face did before its edges were counted at a tenth of the
// tolerance): the solid driver facets it again, and the first pass stops at the crossing,
// before the boundary corrections. The facets must be those of running the first pass in
// full, also when the second pass fails and the first is finished after all (a correction
// failing on the second pass's call).
int correction_calls = 0;
int failing_call = -1;
const testlog::captured_log* correction_log = nullptr;
std::vector<std::size_t> correction_log_at;  // per call: the run log's length then
int correction_failing_once(gco_block* block, std::vector<ogl_face_data>& faces,
                            std::vector<ogl_edge_data>& edges, facet_point_store* store) {
  if (correction_log) correction_log_at.push_back(correction_log->text().size());
  if (correction_calls++ == failing_call) return -1;
  return correct_overlapping_boundaries(block, faces, edges, store);
}

TEST(RealModelsCoarse, FirstPassStoppedAtItsUvCrossingGivesTheFacetsOfAWholeOne) {
  TopoDS_Shape shape;
  std::string why;
  const int read = sampleparts::read_sample_part("iges/hammer.iges", &shape, &why);
  if (read == 1) GTEST_SKIP() << why;
  ASSERT_EQ(read, 0) << why;
  struct run_result {
    int rc = 0;
    face_facet_data d;
    std::string log;
    int calls = 0;
    int second_pass_call = -1;  // the correction call of the face facetted again
  };
  auto run = [&](double rel, bool stop, int fail_at) {
    freshrun::reset_facet_run();
    owned_block ob;
    occtimport::imported_model m;
    run_result r;
    if (occtimport::import_occt_shape(&ob.b, shape, &m, &why) != 0 || m.solids.size() != 1) {
      r.rc = -9;
      return r;
    }
    brep_options.surface_facet_tol = rel * sampleparts::vertex_box_size(shape);
    const int was = set_first_pass_stops_at_uv_crossing(stop ? 1 : 0);
    // With the preparation's own looser curves the face's first pass crosses.
    const int kept = set_first_uv_curves_kept(0);
    correction_calls = 0;
    failing_call = fail_at;
    set_overlap_correction(correction_failing_once);
    testlog::captured_log log;
    correction_log = &log;
    correction_log_at.clear();
    r.rc = facet_brep_solid(&ob.b, m.solids[0], &r.d);
    r.log = log.text();
    correction_log = nullptr;
    set_overlap_correction(nullptr);
    set_first_pass_stops_at_uv_crossing(was);
    set_first_uv_curves_kept(kept);
    r.calls = correction_calls;
    // The second pass is the last call before its warning.
    const std::size_t again = r.log.find("facetted again");
    for (std::size_t k = 0; k < correction_log_at.size() && correction_log_at[k] < again; ++k)
      r.second_pass_call = static_cast<int>(k);
    return r;
  };
  for (const double rel : {3e-3, 2e-3}) {
    SCOPED_TRACE(rel);
    const run_result whole0 = run(rel, false, -1);
    const run_result stopped0 = run(rel, true, -1);
    ASSERT_EQ(whole0.rc, 0);
    ASSERT_EQ(stopped0.rc, 0);
    // One face is facetted again, and its stopped first pass makes no correction call.
    ASSERT_NE(whole0.log.find("facetted again"), std::string::npos);
    EXPECT_EQ(whole0.log.find("facetted again", whole0.log.find("facetted again") + 1), std::string::npos);
    EXPECT_EQ(stopped0.calls, whole0.calls - 1);
    EXPECT_EQ(stopped0.second_pass_call, whole0.second_pass_call - 1);
    ASSERT_GE(stopped0.second_pass_call, 0);
    for (const bool fail_second_pass : {false, true}) {
      SCOPED_TRACE(fail_second_pass ? "second pass failing" : "");
      const run_result whole = fail_second_pass ? run(rel, false, whole0.second_pass_call) : whole0;
      const run_result stopped = fail_second_pass ? run(rel, true, stopped0.second_pass_call) : stopped0;
      ASSERT_EQ(whole.rc, 0);
      ASSERT_EQ(stopped.rc, 0);
      EXPECT_EQ(whole.log.find("facetted again") != std::string::npos, !fail_second_pass);
      EXPECT_EQ(stopped.d.npts, whole.d.npts);
      EXPECT_EQ(stopped.d.nfacets, whole.d.nfacets);
      EXPECT_TRUE(stopped.d.points == whole.d.points);
      bool same_facets = stopped.d.nfacets == whole.d.nfacets;
      for (int f = 0; same_facets && f < whole.d.nfacets; ++f)
        same_facets = stopped.d.facets[(std::size_t)f].loops == whole.d.facets[(std::size_t)f].loops;
      EXPECT_TRUE(same_facets);
      // Where the whole first pass fails in its boundary corrections, the stopped one never
      // reaches them, unless it is finished after the second pass failed.
      const char* failed = "Error in creating non-overlapping boundary";
      const bool whole_failed = whole.log.find(failed) != std::string::npos;
      EXPECT_EQ(stopped.log.find(failed) != std::string::npos, fail_second_pass && whole_failed);
    }
  }
}

// The solid driver meshes every face it can and its run log names each face that adds no
// facets. At a hundredth of Pump_Nut's size a cone sliver 0.002 wide (its points closer
// than the merge distance) gave none and no line said so; at a hundredth of the bottle's
// size the edges of its thread face could not be processed and the whole solid failed.
TEST_P(RealModels, SolidDriverNamesEveryFaceWithoutFacets) {
  const model_case& mc = GetParam();
  TopoDS_Shape shape;
  std::string why;
  const int read = sampleparts::read_sample_part(mc.file, &shape, &why);
  if (read == 1) GTEST_SKIP() << why;
  ASSERT_EQ(read, 0) << why;
  freshrun::reset_facet_run();
  owned_block ob;
  occtimport::imported_model m;
  ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
  brep_options.surface_facet_tol = 1e-2 * sampleparts::vertex_box_size(shape);
  for (int s : m.solids) {
    testlog::captured_log log;
    face_facet_data d;
    ASSERT_EQ(facet_brep_solid(&ob.b, s, &d), 0);
    const std::string text = log.text();
    const auto* sol = static_cast<gco::bsolid*>(ob.b.slots[s].record);
    int before = 0;
    for (int i = 0; i < bsolid_face_count(sol); ++i) {
      const int total = logged_facet_total(text, i);
      ASSERT_GE(total, 0) << "face " << i << " has no facet count in the log";
      const std::string named = "Face gco id " + std::to_string(sol->faceid[i]) + " of solid " +
                                std::to_string(s) + " left out of its facets";
      EXPECT_EQ(total == before, text.find(named) != std::string::npos)
          << mc.file << " face " << sol->faceid[i] << " adds " << total - before;
      before = total;
    }
  }
}

// The bottle's B-spline thread face, whose boundary generation fails above (its edges lie
// up to 0.0155 off it), facets with the uv curves of the retry (finer than the
// preparation's own); the library calls the model valid. Its small sphere faces, each a corner patch with a pole, come out 2-3%
// short in area: the chord error of their coarse mesh (within tol), not a fault. No model
// may leave a gap between neighbouring faces' meshes: at 3e-3 the bottle's neck cylinder
// (face 23) once missed a sliver triangle beside a boundary point snapped onto a grid line.
INSTANTIATE_TEST_SUITE_P(
    SampleParts, RealModels,
    ::testing::Values(model_case{"occ/bottle.brep", 70},
                      model_case{"occ/CrankArm.brep", 53}, model_case{"occ/Pump_Nut.brep", 25},
                      model_case{"occ/wedge_ok.brep", 6}, model_case{"occ/Ball.brep", 17},
                      model_case{"occ/MAT.brep", 1}, model_case{"step/screw.step", 10},
                      model_case{"iges/hammer.iges", 45}, model_case{"iges/bearing.iges", 213},
                      model_case{"step/linkrods.step", 37}),
    [](const ::testing::TestParamInfo<model_case>& i) {
      std::string n = i.param.file;
      n = n.substr(n.find('/') + 1);
      n = n.substr(0, n.find('.'));
      return n;
    });

// Swept and offset surfaces, which the sample parts lack: a cubic B-spline profile revolved
// (a surface of revolution: our srevolution) and extruded (our tcylinder), and a face on an
// offset of a bicubic patch (a psurface of its B-spline form), each through the same checks.
Handle(Geom_BSplineCurve) profile() {
  TColgp_Array1OfPnt poles(1, 4);
  poles.SetValue(1, gp_Pnt(2.0, 0.0, 0.0));
  poles.SetValue(2, gp_Pnt(3.5, 0.0, 1.0));
  poles.SetValue(3, gp_Pnt(1.5, 0.0, 2.0));
  poles.SetValue(4, gp_Pnt(2.5, 0.0, 3.5));
  TColStd_Array1OfReal knots(1, 2);
  knots.SetValue(1, 0.0);
  knots.SetValue(2, 1.0);
  TColStd_Array1OfInteger mults(1, 2);
  mults.Init(4);
  return new Geom_BSplineCurve(poles, knots, mults, 3);
}

TopoDS_Shape offset_patch_face() {
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      poles.SetValue(i, j, gp_Pnt(i, j, 0.3 * std::sin(i + 0.7 * j)));
  TColStd_Array1OfReal knots(1, 2);
  knots.SetValue(1, 0.0);
  knots.SetValue(2, 1.0);
  TColStd_Array1OfInteger mults(1, 2);
  mults.Init(4);
  Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
  return BRepBuilderAPI_MakeFace(new Geom_OffsetSurface(s, 0.25), 0.1, 0.9, 0.2, 0.8, 1e-7).Face();
}

TEST(OcctImportSweeps, RevolvedExtrudedAndOffsetFacesGetBoundaries) {
  const TopoDS_Edge e = BRepBuilderAPI_MakeEdge(profile()).Edge();
  struct sweep_case {
    const char* name;
    TopoDS_Shape shape;
    const char* kind;
  } cases[] = {
      {"revolved", BRepPrimAPI_MakeRevol(e, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 4.0).Shape(),
       "revolution"},
      {"revolved whole turn",
       BRepPrimAPI_MakeRevol(e, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Shape(), "revolution"},
      {"extruded", BRepPrimAPI_MakePrism(e, gp_Vec(0.4, 1.5, 0.3)).Shape(), "extrusion"},
      {"offset patch", offset_patch_face(), "offset"},
  };
  for (const sweep_case& c : cases) {
    SCOPED_TRACE(c.name);
    freshrun::reset_run();
    owned_block ob;
    occtimport::imported_model m;
    std::string why;
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, c.shape, &m, &why), 0) << why;
    ASSERT_EQ(m.faces.size(), 1u);
    EXPECT_EQ(m.faces[0].kind, c.kind);
    const double tol = 1e-5;
    EXPECT_EQ(generate_face_edge_data(&ob.b, m.faces[0].gco_id, tol, 0), 0);
    const face_result r = check_face(&ob.b, m, m.faces[0].gco_id, tol, 1e-7);
    EXPECT_TRUE(r.made);
    EXPECT_TRUE(r.on_edges) << "deviation " << r.deviation;
    EXPECT_TRUE(r.closed) << "uv gap " << r.gap;
    EXPECT_TRUE(r.left);
  }
}

// A wavy bicubic patch over [0, 1] x [0, 1], one span each way.
Handle(Geom_BSplineSurface) wavy_bicubic_patch() {
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      poles.SetValue(i, j, gp_Pnt((i - 1) / 3.0, (j - 1) / 3.0, 0.2 * std::sin(i + 0.6 * j)));
  TColStd_Array1OfReal knots(1, 2);
  knots.SetValue(1, 0.0);
  knots.SetValue(2, 1.0);
  TColStd_Array1OfInteger mults(1, 2);
  mults.Init(4);
  Handle(Geom_BSplineSurface) S = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
  return S;
}

// The face on S bounded by the wire of the edges, in order.
TopoDS_Face face_of_edges(const Handle(Geom_Surface)& S, std::initializer_list<TopoDS_Edge> edges) {
  BRepBuilderAPI_MakeWire w;
  for (const TopoDS_Edge& e : edges) w.Add(e);
  BRep_Builder bb;
  TopoDS_Face f;
  bb.MakeFace(f, S, 1e-7);
  bb.Add(f, w.Wire());
  return f;
}

// A bicubic patch over [0, 1] x [0, 1] whose corner vertex at (1, 1) lies a little beyond
// the patch's corner (within its edges' tolerance), the two edges there running out to it,
// as on small B-spline faces of IGES parts: the projection of that vertex lands on the
// patch's extension, past both open sides. The uv curves must stay on the patch and close
// the loop there.
TopoDS_Shape patch_with_corner_beyond() {
  Handle(Geom_BSplineSurface) S = wavy_bicubic_patch();
  gp_Pnt c;
  gp_Vec su, sv;
  S->D1(1.0, 1.0, c, su, sv);
  const gp_Vec out = 6e-4 * (su.Normalized() + sv.Normalized());  // past the corner
  constexpr double kEdgeTol = 1e-3;
  // The side at u = 1 (v from 0 to 1) and the one at v = 1 (u from 1 to 0), each bent out to
  // the displaced corner near its end.
  auto side = [&](bool along_v) {
    TColgp_Array1OfPnt pts(1, 31);
    for (int k = 0; k <= 30; ++k) {
      const double t = k / 30.0, w = along_v ? t : 1.0 - t;
      const gp_Pnt p = along_v ? S->Value(1.0, t) : S->Value(1.0 - t, 1.0);
      pts.SetValue(k + 1, p.Translated(w * w * w * out));
    }
    return Handle(Geom_Curve)(GeomAPI_PointsToBSpline(pts, 3, 8, GeomAbs_C2, 1e-9).Curve());
  };
  BRep_Builder bb;
  auto vertex = [&](const gp_Pnt& p) {
    TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(p).Vertex();
    bb.UpdateVertex(v, kEdgeTol);
    return v;
  };
  const TopoDS_Vertex v10 = vertex(S->Value(1, 0)), v11 = vertex(c.Translated(out)),
                      v01 = vertex(S->Value(0, 1)), v00 = vertex(S->Value(0, 0));
  auto edge = [&](const Handle(Geom_Curve)& g, const TopoDS_Vertex& a, const TopoDS_Vertex& b) {
    TopoDS_Edge e = BRepBuilderAPI_MakeEdge(g, a, b).Edge();
    bb.UpdateEdge(e, kEdgeTol);
    return e;
  };
  return face_of_edges(S, {edge(side(true), v10, v11),
                            edge(side(false), v11, v01),
                            edge(S->UIso(0.0)->Reversed(), v01, v00),
                            edge(S->VIso(0.0), v00, v10)});
}

TEST(OcctImportSweeps, PatchCornerBeyondItsSidesStaysOnThePatch) {
  freshrun::reset_run();
  owned_block ob;
  occtimport::imported_model m;
  std::string why;
  ASSERT_EQ(occtimport::import_occt_shape(&ob.b, patch_with_corner_beyond(), &m, &why), 0) << why;
  ASSERT_EQ(m.faces.size(), 1u);
  const double tol = 1e-5, etol = 1e-3;
  const int fid = m.faces[0].gco_id;
  EXPECT_EQ(generate_face_edge_data(&ob.b, fid, tol + etol, 0), 0);
  const face_result r = check_face(&ob.b, m, fid, tol, etol);
  ASSERT_TRUE(r.made);
  EXPECT_TRUE(r.on_edges) << "deviation " << r.deviation;
  EXPECT_TRUE(r.closed) << "uv gap " << r.gap;
  EXPECT_TRUE(r.left);
  // Every sample of every uv curve on the patch.
  auto* f = static_cast<gco::face*>(ob.b.slots[fid].record);
  for (int i = 0; i < face_edge_use_count(f); ++i)
    for (int j = 0; j <= kSamples; ++j) {
      const double t = static_cast<double>(j) / kSamples;
      double uvw[3];
      ASSERT_EQ(eval_pcurve_points(f->edgecurve[i], 1, &t, 1, uvw), 0);
      EXPECT_TRUE(uvw[0] >= -1e-9 && uvw[0] <= 1 + 1e-9 && uvw[1] >= -1e-9 && uvw[1] <= 1 + 1e-9)
          << "use " << i << " at " << t << ": " << uvw[0] << " " << uvw[1];
    }
}


// A bicubic patch whose vertex near the corner (1, 1) lies on the side u = 1 a little below
// the corner, within its edges' tolerance, as on small B-spline faces of IGES parts: the side
// edge ends at the vertex, the next edge's curve starts at the corner itself. Each use's uv
// curve follows its own curve, so the two ends lie apart in uv by far more than the check
// allows; they must meet at one point within the tolerance of the vertex. The next edge is
// the iso line v = 1 (the joint keeps both iso lines: the corner) or a curve across the
// patch (the joint goes to the side's end, at the vertex). A vertex farther below the corner
// than the tolerance leaves the gap: no joint point lies within the tolerance of both ends.
constexpr double kEdgeTol = 1e-3;
TopoDS_Shape patch_with_vertex_below_corner(bool iso_next, double below) {
  Handle(Geom_BSplineSurface) S = wavy_bicubic_patch();  // |Sv| about 1 at the corner
  BRep_Builder bb;
  auto vertex = [&](const gp_Pnt& p) {
    TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(p).Vertex();
    bb.UpdateVertex(v, kEdgeTol);
    return v;
  };
  const TopoDS_Vertex v10 = vertex(S->Value(1, 0)), v1 = vertex(S->Value(1, 1 - below)),
                      v01 = vertex(S->Value(0, 1)), v00 = vertex(S->Value(0, 0));
  // An edge on the curve's whole range between the two vertices, which need not lie on it.
  auto edge = [&](const Handle(Geom_Curve)& g, const TopoDS_Vertex& a, const TopoDS_Vertex& b) {
    TopoDS_Edge e;
    bb.MakeEdge(e, g, kEdgeTol);
    bb.Add(e, a.Oriented(TopAbs_FORWARD));
    bb.Add(e, b.Oriented(TopAbs_REVERSED));
    bb.Range(e, g->FirstParameter(), g->LastParameter());
    return e;
  };
  Handle(Geom_Curve) next = S->VIso(1.0)->Reversed();
  if (!iso_next) {
    TColgp_Array1OfPnt pts(1, 31);
    for (int k = 0; k <= 30; ++k) {
      const double t = k / 30.0;
      pts.SetValue(k + 1, S->Value(1.0 - t, 1.0 - 0.2 * std::sin(M_PI * t)));
    }
    next = GeomAPI_PointsToBSpline(pts, 3, 8, GeomAbs_C2, 1e-9).Curve();
  }
  return face_of_edges(S, {edge(new Geom_TrimmedCurve(S->UIso(1.0), 0.0, 1.0 - below), v10, v1),
                            edge(next, v1, v01),
                            edge(S->UIso(0.0)->Reversed(), v01, v00),
                            edge(S->VIso(0.0), v00, v10)});
}

TEST(OcctImportSweeps, UsesMeetAtAVertexOffTheCornerWithinTolerance) {
  const struct {
    bool iso_next;
    double below;
    bool joined;
  } rows[] = {{true, 5e-4, true}, {false, 5e-4, true}, {true, 5e-3, false}};
  for (const auto& row : rows) {
    const bool iso_next = row.iso_next;
    SCOPED_TRACE(std::string(iso_next ? "iso line next" : "curve across next") + ", below " +
                 std::to_string(row.below));
    freshrun::reset_run();
    owned_block ob;
    occtimport::imported_model m;
    std::string why;
    const TopoDS_Shape face = patch_with_vertex_below_corner(iso_next, row.below);
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, face, &m, &why), 0) << why;
    ASSERT_EQ(m.faces.size(), 1u);
    const double tol = 1e-5;
    const int fid = m.faces[0].gco_id;
    EXPECT_EQ(generate_face_edge_data(&ob.b, fid, tol + kEdgeTol, 0), 0);
    const face_result r = check_face(&ob.b, m, fid, tol, kEdgeTol);
    ASSERT_TRUE(r.made);
    if (!row.joined) {
      EXPECT_NEAR(r.gap, row.below, 0.1 * row.below);  // left as made
      continue;
    }
    EXPECT_TRUE(r.on_edges) << "deviation " << r.deviation;
    EXPECT_LT(r.gap, 1e-12);  // the ends meet exactly
    EXPECT_TRUE(r.left);
    // The joint: (1, 1) for two iso lines, else the side's own end (1, 1 - 5e-4).
    auto* f = static_cast<gco::face*>(ob.b.slots[fid].record);
    const double expect_v = iso_next ? 1.0 : 1.0 - row.below;
    int at_joint = 0;
    for (int i = 0; i < face_edge_use_count(f); ++i)
      for (const double t : {0.0, 1.0}) {
        double uvw[3];
        ASSERT_EQ(eval_pcurve_points(f->edgecurve[i], 1, &t, 1, uvw), 0);
        if (std::fabs(uvw[0] - 1.0) < 1e-9 && std::fabs(uvw[1] - expect_v) < 1e-9) ++at_joint;
      }
    EXPECT_EQ(at_joint, 2);
  }
}


// A bicubic patch whose side at v = 0 has an edge bowed 0.05 off it along the normal while
// the edge's tolerance says 0.01 (a model fault, as on an IGES hammer): the uv curve can come
// no nearer the edge than the edge's own distance from the surface, which the check allows.
TEST(OcctImportSweeps, EdgeFartherOffThanItsToleranceIsAllowedItsDistance) {
  Handle(Geom_BSplineSurface) S = wavy_bicubic_patch();
  constexpr double kBow = 0.05, kEdgeTol = 0.01;
  TColgp_Array1OfPnt pts(1, 41);
  for (int k = 0; k <= 40; ++k) {
    const double t = k / 40.0;
    gp_Pnt p;
    gp_Vec su, sv;
    S->D1(t, 0.0, p, su, sv);
    pts.SetValue(k + 1, p.Translated(kBow * std::sin(M_PI * t) * su.Crossed(sv).Normalized()));
  }
  const Handle(Geom_Curve) bowed = GeomAPI_PointsToBSpline(pts, 3, 8, GeomAbs_C2, 1e-9).Curve().get();
  BRep_Builder bb;
  auto vertex = [&](double u, double v) {
    TopoDS_Vertex x = BRepBuilderAPI_MakeVertex(S->Value(u, v)).Vertex();
    bb.UpdateVertex(x, kEdgeTol);
    return x;
  };
  const TopoDS_Vertex v00 = vertex(0, 0), v10 = vertex(1, 0), v11 = vertex(1, 1), v01 = vertex(0, 1);
  auto edge = [&](const Handle(Geom_Curve)& g, const TopoDS_Vertex& a, const TopoDS_Vertex& b) {
    TopoDS_Edge e = BRepBuilderAPI_MakeEdge(g, a, b).Edge();
    bb.UpdateEdge(e, kEdgeTol);
    return e;
  };
  BRepBuilderAPI_MakeWire w;
  w.Add(edge(bowed, v00, v10));
  w.Add(edge(S->UIso(1.0), v10, v11));
  w.Add(edge(S->VIso(1.0)->Reversed(), v11, v01));
  w.Add(edge(S->UIso(0.0)->Reversed(), v01, v00));
  TopoDS_Face face;
  bb.MakeFace(face, S, 1e-7);
  bb.Add(face, w.Wire());

  freshrun::reset_run();
  owned_block ob;
  occtimport::imported_model m;
  std::string why;
  ASSERT_EQ(occtimport::import_occt_shape(&ob.b, face, &m, &why), 0) << why;
  ASSERT_EQ(m.faces.size(), 1u);
  const double tol = 1e-5;
  const int fid = m.faces[0].gco_id;
  EXPECT_EQ(generate_face_edge_data(&ob.b, fid, tol + kEdgeTol, 0), 0);
  const face_result r = check_face(&ob.b, m, fid, tol, kEdgeTol);
  ASSERT_TRUE(r.made);
  EXPECT_GT(r.deviation, 0.9 * kBow);  // the bow itself, past tol + the edge's tolerance
  EXPECT_LT(r.deviation, kBow + tol);
  EXPECT_TRUE(r.on_edges) << "deviation " << r.deviation;
  EXPECT_TRUE(r.closed) << "uv gap " << r.gap;
}


// A cone cut by a slanted cylinder: the cut's curves on the cone are B-splines whose uv
// curves must lie within the tolerance of them everywhere, not only at the fit's samples.
TEST(OcctImportSweeps, ConeCutByASlantedCylinder) {
  const double r1 = 20, h = 40, r2 = r1 - h * std::tan(12 * M_PI / 180);
  const TopoDS_Shape cone = BRepPrimAPI_MakeCone(r1, r2, h).Shape();
  const gp_Ax2 ax(gp_Pnt(-30, 3, 20), gp_Dir(std::cos(0.1), 0, std::sin(0.1)));
  const TopoDS_Shape shape = BRepAlgoAPI_Cut(cone, BRepPrimAPI_MakeCylinder(ax, 12, 60).Shape()).Shape();
  ASSERT_FALSE(shape.IsNull());
  freshrun::reset_run();
  realmodels::uv_figures uv;
  std::string why;
  ASSERT_EQ(realmodels::check_uv_curves(shape, &uv, &why), 0) << why;
  EXPECT_EQ(uv.made, uv.faces);
  EXPECT_EQ(uv.passed, uv.faces) << "worst " << uv.worst << " at tol " << uv.tol;
}

}  // namespace

namespace {

// A face of a sphere of radius 5 bounded by one meridian from pole to pole and back: a
// slit, which the library finds invalid and gives no area.
TopoDS_Shape slit_sphere_face() {
  Handle(Geom_SphericalSurface) S = new Geom_SphericalSurface(gp_Ax3(gp::XOY()), 5.0);
  BRep_Builder bb;
  TopoDS_Face F;
  bb.MakeFace(F, S, 1e-7);
  TopoDS_Vertex south, north;
  bb.MakeVertex(south, gp_Pnt(0, 0, -5), 1e-7);
  bb.MakeVertex(north, gp_Pnt(0, 0, 5), 1e-7);
  TopoDS_Edge E;
  Handle(Geom_Curve) meridian = S->UIso(1.0);
  bb.MakeEdge(E, meridian, 1e-7);
  bb.Add(E, south.Oriented(TopAbs_FORWARD));
  bb.Add(E, north.Oriented(TopAbs_REVERSED));
  bb.Range(E, -M_PI / 2, M_PI / 2);
  bb.UpdateEdge(E, new Geom2d_Line(gp_Pnt2d(1.0, 0.0), gp_Dir2d(0, 1)), F, 1e-7);
  TopoDS_Wire W;
  bb.MakeWire(W);
  bb.Add(W, E.Oriented(TopAbs_FORWARD));
  bb.Add(W, E.Oriented(TopAbs_REVERSED));
  bb.Add(F, W);
  TopoDS_Shell shell;
  bb.MakeShell(shell);
  bb.Add(shell, F);
  return shell;
}

// A face the library gives no area on a model it finds invalid: neither facetted nor left
// unfacetted by the checks, but named in the log as such.
TEST(RealModelsCoarse, FaceTheLibraryGivesNoAreaIsNamedAndLeftOut) {
  const TopoDS_Shape shape = slit_sphere_face();
  ASSERT_FALSE(occtbrep::occt_valid(shape));
  ASSERT_EQ(occtbrep::occt_area(shape), 0.0);
  freshrun::reset_run();
  realmodels::facet_figures r;
  r.facet_rel = 1e-2;
  std::string why;
  testing::internal::CaptureStdout();
  const int rc = realmodels::check_facetting(shape, "slit sphere", &r, &why);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, 0) << why;
  EXPECT_NE(out.find("slit sphere face "), std::string::npos) << out;
  EXPECT_NE(out.find("no area by the library (model invalid)"), std::string::npos) << out;
  EXPECT_EQ(r.no_area_faces, 1) << out;
  EXPECT_EQ(r.faces, 0) << out;
  EXPECT_EQ(r.facetted, 0) << out;
}

}  // namespace
