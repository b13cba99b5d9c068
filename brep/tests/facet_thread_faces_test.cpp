// Solid facetting of the thread of a bolt (lofted between cylinders, two to twenty turns) and
// of an offset loft whose corners became sphere faces of no area: every face that can mesh
// does, within the facet tolerance, and the run log names each face left out; bolts with a
// swept or lofted thread fused onto the shank through every real-model check, and the uv
// curves and sample feet of one turn of a thread flank kept on that turn.

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_GenLocateExtPS.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GProp_GProps.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2d.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin2d.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/face_boundary.h"
#include "brep/facet/mass_properties.h"
#include "brep/facet/solid_facet.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/block_builders.h"
#include "support/fresh_run.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"
#include "support/real_model_checks.h"
#include "support/sample_parts.h"
#include "support/surface_distance.h"
#include "testsupport/occt_import.h"

namespace {

using blocks::owned_block;

// The thread of an M10 bolt the way Open CASCADE's bottle tutorial makes its neck's thread:
// two wires of an elliptic arc and its chord, drawn as 2D curves on cylinders of the root
// and crest radii, lofted into a solid; pitch 1.5, as many turns as asked.
TopoDS_Shape m10_thread(double turns, double root = 4.2, double crest = 5.0, double pitch = 1.5) {
  const double height = pitch * turns * 2;
  Handle(Geom_CylindricalSurface) c1 = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), root);
  Handle(Geom_CylindricalSurface) c2 = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), crest);
  const gp_Ax2d ax(gp_Pnt2d(M_PI * turns, height / 2), gp_Dir2d(2 * M_PI, pitch));
  Handle(Geom2d_Ellipse) e1 = new Geom2d_Ellipse(ax, M_PI * turns, 0.4 * pitch);
  Handle(Geom2d_Ellipse) e2 = new Geom2d_Ellipse(ax, M_PI * turns, 0.1 * pitch);
  Handle(Geom2d_TrimmedCurve) a1 = new Geom2d_TrimmedCurve(e1, 0, M_PI);
  Handle(Geom2d_TrimmedCurve) a2 = new Geom2d_TrimmedCurve(e2, 0, M_PI);
  Handle(Geom2d_TrimmedCurve) seg = GCE2d_MakeSegment(e1->Value(0), e1->Value(M_PI));
  TopoDS_Wire w1 = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(a1, c1).Edge(),
                                           BRepBuilderAPI_MakeEdge(seg, c1).Edge()).Wire();
  TopoDS_Wire w2 = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(a2, c2).Edge(),
                                           BRepBuilderAPI_MakeEdge(seg, c2).Edge()).Wire();
  BRepLib::BuildCurves3d(w1);
  BRepLib::BuildCurves3d(w2);
  BRepOffsetAPI_ThruSections t(true);
  t.AddWire(w1);
  t.AddWire(w2);
  t.CheckCompatibility(false);
  t.Build();
  return t.IsDone() ? t.Shape() : TopoDS_Shape();
}


// A helix on the cylinder of the radius about the z axis, starting at height z0.
TopoDS_Wire helix_wire(double radius, double pitch, double turns, double z0) {
  Handle(Geom_CylindricalSurface) cyl =
      new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, z0), gp_Dir(0, 0, 1)), radius);
  const gp_Lin2d line(gp_Pnt2d(0, 0), gp_Dir2d(2 * M_PI, pitch));
  TopoDS_Edge e = BRepBuilderAPI_MakeEdge(new Geom2d_Line(line), cyl, 0,
                                          turns * std::hypot(2 * M_PI, pitch)).Edge();
  BRepLib::BuildCurves3d(e, 1e-6, GeomAbs_C2, 14, 200);
  return BRepBuilderAPI_MakeWire(e).Wire();
}

// The thread of an M10 bolt as a sweep: the 60 degree profile of the metric thread (pitch
// 1.5, crest radius 5, root radius 5 - 0.6134 pitch, its base a little inside the root)
// swept along the root helix, turned either by a fixed binormal (the axis) or by a second
// helix on the crest. Its two flanks are helical B-spline faces.
TopoDS_Shape swept_m10_thread(double turns, bool crest_helix) {
  const double pitch = 1.5, crest = 5.0, root = crest - 0.6134 * pitch, z0 = 2.0;
  const double slope = std::tan(M_PI / 6), in = 0.05;
  BRepBuilderAPI_MakePolygon p;
  p.Add(gp_Pnt(root - in, 0, z0 - (crest - root + in) * slope));
  p.Add(gp_Pnt(crest, 0, z0));
  p.Add(gp_Pnt(root - in, 0, z0 + (crest - root + in) * slope));
  p.Close();
  BRepOffsetAPI_MakePipeShell mk(helix_wire(root, pitch, turns, z0));
  if (crest_helix) mk.SetMode(helix_wire(crest, pitch, turns, z0), false);
  else mk.SetMode(gp_Dir(0, 0, 1));
  mk.Add(p.Wire());
  mk.Build();
  if (!mk.IsDone() || !mk.MakeSolid()) return TopoDS_Shape();
  return mk.Shape();
}

// A loft from a square to a circle offset outward by 1: its corners become sphere faces.
TopoDS_Shape offset_loft() {
  BRepBuilderAPI_MakePolygon p;
  for (int k = 0; k < 4; ++k) {
    const double a = M_PI / 4 + k * M_PI / 2;
    p.Add(gp_Pnt(10 * std::sqrt(2.0) * std::cos(a), 10 * std::sqrt(2.0) * std::sin(a), 0));
  }
  p.Close();
  BRepOffsetAPI_ThruSections t(true, false);
  t.AddWire(p.Wire());
  t.AddWire(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 20), gp_Dir(0, 0, 1)), 7)).Edge()).Wire());
  t.Build();
  BRepOffsetAPI_MakeOffsetShape off;
  off.PerformByJoin(t.Shape(), 1.0, 1e-4, BRepOffset_Skin, false, false, GeomAbs_Arc);
  return off.IsDone() ? off.Shape() : TopoDS_Shape();
}

// What one solid's facetting gave, face by face, read from its run log: the faces named as
// left out, and the facets each face of the solid added.
struct solid_facets {
  int rc = 0;
  std::vector<int> left_out;     // gco ids, in log order
  std::vector<int> added;        // per face of the solid, in order: facets it added
  std::string log;
};

solid_facets facet_solid(gco_block* b, int solid, int nfaces) {
  solid_facets r;
  testlog::captured_log lg;
  face_facet_data d;
  r.rc = facet_brep_solid(b, solid, &d);
  r.log = lg.text();
  const std::string named = "Face gco id ";
  for (std::size_t at = r.log.find(named); at != std::string::npos; at = r.log.find(named, at + 1)) {
    int id = -1, sid = -1;
    if (std::sscanf(r.log.c_str() + at, "Face gco id %d of solid %d left out of its facets", &id, &sid) == 2 &&
        sid == solid)
      r.left_out.push_back(id);
  }
  int before = 0;
  for (int i = 0; i < nfaces; ++i) {
    const std::string key = "face " + std::to_string(i) + " number of facets ";
    const std::size_t at = r.log.find(key);
    const int total = at == std::string::npos ? before : std::atoi(r.log.c_str() + at + key.size());
    r.added.push_back(total - before);
    before = total;
  }
  return r;
}

class SolidFacetLeftOutFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_run();
    install_layer_services();
  }
};

// The corners of the offset loft are sphere faces of no area, each a loop of three edges
// along one meridian that encloses nothing in uv. Every face that has area adds facets that
// lie on its surface within the tolerance and is not named; each of the four corners either
// meshes within its bounds (its facets no more area than twice its boundary's length x tol)
// or is named as left out and adds none. Three of them meshed nearly their whole sphere: their
// loop's uv area, rounding of either sign, read as clockwise made each the rest of the sphere.
// The faces beside each corner meet across it along its meridian.
TEST_F(SolidFacetLeftOutFaces, OffsetLoftMeshesItsEmptyCornersWithinTolerance) {
  const TopoDS_Shape shape = offset_loft();
  ASSERT_FALSE(shape.IsNull());
  for (double rel : {1e-2, 3e-3, 1e-3}) {
    SCOPED_TRACE(rel);
    owned_block ob;
    occtimport::imported_model m;
    std::string why;
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
    ASSERT_EQ(m.solids.size(), 1u);
    const double tol = rel * sampleparts::vertex_box_size(shape);
    brep_options.surface_facet_tol = tol;
    const int s = m.solids[0];
    const auto* sol = static_cast<const gco::bsolid*>(ob.b.slots[s].record);
    const int nf = bsolid_face_count(sol);
    ASSERT_EQ(nf, static_cast<int>(m.faces.size()));
    const solid_facets r = facet_solid(&ob.b, s, nf);
    EXPECT_EQ(r.rc, 0) << r.log;
    EXPECT_NE(r.log.find("fsol points total"), std::string::npos);
    int corners = 0;
    for (int i = 0; i < nf; ++i) {
      const int fid = sol->faceid[i];
      const auto F = std::find_if(m.faces.begin(), m.faces.end(),
                                  [&](const occtimport::imported_face& f) { return f.gco_id == fid; });
      ASSERT_NE(F, m.faces.end());
      const bool named = std::find(r.left_out.begin(), r.left_out.end(), fid) != r.left_out.end();
      const int added = r.added[static_cast<std::size_t>(i)];
      face_facet_data d;
      int unfacetted = -1;
      ASSERT_EQ(facet_brep_face(&ob.b, fid, &d, &unfacetted), 0);
      if (d.nfacets > 0) {
        EXPECT_LE(realmodels::triangle_deviation(F->face, d), tol) << "face " << fid << " (" << F->kind << ")";
      }
      if (occtbrep::occt_area(F->face) >= 1e-9) {
        EXPECT_FALSE(named) << "face " << fid << " (" << F->kind << ")";
        EXPECT_GT(added, 0) << "face " << fid << " (" << F->kind << ")";
        EXPECT_EQ(unfacetted, 0);
        EXPECT_GT(d.nfacets, 0) << "face " << fid;
        continue;
      }
      EXPECT_EQ(F->kind, "sphere") << "face " << fid;
      ++corners;
      if (named) {
        EXPECT_EQ(added, 0) << "face " << fid;
      } else {
        EXPECT_GT(added, 0) << "face " << fid;
      }
      GProp_GProps g;
      BRepGProp::LinearProperties(F->face, g);
      facet_mass_props p;
      ASSERT_EQ(facet_mass_properties({d}, &p), 0);
      EXPECT_LE(p.area, 2.0 * g.Mass() * tol) << "face " << fid << ", boundary " << g.Mass();
      // It is a slit: two of its edges run along one meridian, and the faces beside it
      // meet across it along that meridian (the check below measures no gap at a face the
      // library gives no area, only its facets' area).
      const auto* fr = static_cast<const gco::face*>(ob.b.slots[fid].record);
      std::vector<std::pair<int, int>> sides;  // long edge, face across it
      for (int k = 0; k < fr->nedges[0]; ++k) {
        const int eid = fr->edgeptr[k];
        const auto* e = static_cast<const gco::edge*>(ob.b.slots[eid].record);
        GProp_GProps l;
        BRepGProp::LinearProperties(m.edges.at(eid), l);
        if (e->nface == 2 && l.Mass() > tol)
          sides.push_back({eid, e->faceid[0] == fid ? e->faceid[1] : e->faceid[0]});
      }
      ASSERT_EQ(sides.size(), 2u);
      face_facet_data across[2];
      for (int k = 0; k < 2; ++k)
        ASSERT_EQ(facet_brep_face(&ob.b, sides[k].second, &across[k], &unfacetted), 0);
      const TopoDS_Edge& edge = m.edges.at(sides[0].first);
      const realmodels::edge_gap eg = realmodels::measure_edge_gap(
          edge, realmodels::mesh_border(across[0]), realmodels::mesh_border(across[1]), tol);
      EXPECT_FALSE(realmodels::edge_gap_fault(eg, edge, tol))
          << "gap " << eg.gap << ", missed " << eg.missed << ", vertex " << eg.vertex;
    }
    EXPECT_EQ(corners, 4);
    realmodels::facet_figures g;
    g.facet_rel = rel;
    ASSERT_EQ(realmodels::check_facetting(shape, "offset loft", &g, &why), 0) << why;
    EXPECT_EQ(g.gap_faults, 0) << "widest " << g.widest_gap << " at tol " << g.tol;
    EXPECT_EQ(g.area_faults, 0);
  }
}

// A bolt thread of two to twenty turns at 1e-2 and 1e-3 of its size: every face gets
// its uv curves and meshes, within the tolerance; at 1e-3 neighbouring faces' meshes meet
// along every edge (the check read the borders along the helices of ten turns as off their
// edge, measuring them against too few samples of it). The faces on the root and crest cylinders
// (bounded by two helices) were left out: their split at the seam put the edge's cut on the
// wrong turn of the helix. The helical face of twenty turns got no uv curves (its edges'
// samples were caught by the next turn of the surface and refinement kept them), which
// failed the whole solid.
TEST_F(SolidFacetLeftOutFaces, ThreadFacetsEveryFaceWithinTolerance) {
  const struct {
    double turns, rel;
  } rows[] = {{2, 1e-2}, {2, 1e-3}, {10, 1e-2}, {10, 1e-3}, {12, 1e-2}, {20, 1e-2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.turns) + " turns at " + std::to_string(row.rel));
    const TopoDS_Shape shape = m10_thread(row.turns);
    ASSERT_FALSE(shape.IsNull());
    const double size = sampleparts::vertex_box_size(shape), tol = row.rel * size;
    {
      owned_block ob;
      occtimport::imported_model m;
      std::string why;
      ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
      for (const occtimport::imported_face& F : m.faces)
        EXPECT_EQ(generate_face_edge_data(&ob.b, F.gco_id, 1e-5 * size, 0), 0) << "face " << F.gco_id;
    }
    owned_block ob;
    occtimport::imported_model m;
    std::string why;
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
    ASSERT_EQ(m.solids.size(), 1u);
    brep_options.surface_facet_tol = tol;
    const int s = m.solids[0];
    const auto* sol = static_cast<const gco::bsolid*>(ob.b.slots[s].record);
    const int nf = bsolid_face_count(sol);
    const solid_facets r = facet_solid(&ob.b, s, nf);
    EXPECT_EQ(r.rc, 0) << r.log;
    EXPECT_TRUE(r.left_out.empty()) << r.log;
    for (int i = 0; i < nf; ++i) EXPECT_GT(r.added[static_cast<std::size_t>(i)], 0) << "face " << sol->faceid[i];
    for (const occtimport::imported_face& F : m.faces) {
      face_facet_data d;
      int unfacetted = -1;
      EXPECT_EQ(facet_brep_face(&ob.b, F.gco_id, &d, &unfacetted), 0) << "face " << F.gco_id;
      EXPECT_EQ(unfacetted, 0) << "face " << F.gco_id;
      EXPECT_GT(d.nfacets, 0) << "face " << F.gco_id;
      EXPECT_LE(realmodels::triangle_deviation(F.face, d), tol) << "face " << F.gco_id << " (" << F.kind << ")";
    }
    realmodels::facet_figures g;
    g.facet_rel = row.rel;
    g.measure_deviation = true;
    ASSERT_EQ(realmodels::check_facetting(shape, "thread", &g, &why), 0) << why;
    EXPECT_EQ(g.gap_edges, 6);
    EXPECT_EQ(g.gap_faults, 0) << "widest " << g.widest_gap << " at tol " << g.tol;
    EXPECT_EQ(g.zero_area_facets, 0);
    EXPECT_EQ(g.area_faults, 0);
    EXPECT_LE(g.deviation, g.tol);
  }
}

// The swept thread of eight turns at 3e-4 of its size: every face meshes within the
// tolerance. Both flanks (and, with the fixed binormal, the base) returned -1 from
// facet_brep_face, so facet_brep_solid failed for the whole solid.
TEST_F(SolidFacetLeftOutFaces, SweptThreadFacetsEveryFaceWithinTolerance) {
  const struct {
    double turns, rel;
    bool crest_helix;
  } rows[] = {{8, 3e-4, false}, {8, 3e-4, true}, {8, 1e-2, false}, {3, 1e-2, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.turns) + " turns at " + std::to_string(row.rel) +
                 (row.crest_helix ? ", crest helix" : ", fixed binormal"));
    const TopoDS_Shape shape = swept_m10_thread(row.turns, row.crest_helix);
    ASSERT_FALSE(shape.IsNull());
    owned_block ob;
    occtimport::imported_model m;
    std::string why;
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
    ASSERT_EQ(m.solids.size(), 1u);
    const double tol = row.rel * sampleparts::vertex_box_size(shape);
    brep_options.surface_facet_tol = tol;
    const int s = m.solids[0];
    const auto* sol = static_cast<const gco::bsolid*>(ob.b.slots[s].record);
    const int nf = bsolid_face_count(sol);
    const solid_facets r = facet_solid(&ob.b, s, nf);
    EXPECT_EQ(r.rc, 0) << r.log;
    EXPECT_TRUE(r.left_out.empty()) << r.log;
    for (const occtimport::imported_face& F : m.faces) {
      face_facet_data d;
      int unfacetted = -1;
      EXPECT_EQ(facet_brep_face(&ob.b, F.gco_id, &d, &unfacetted), 0) << "face " << F.gco_id;
      EXPECT_EQ(unfacetted, 0) << "face " << F.gco_id;
      EXPECT_GT(d.nfacets, 0) << "face " << F.gco_id;
      EXPECT_LE(realmodels::triangle_deviation(F.face, d), tol) << "face " << F.gco_id << " (" << F.kind << ")";
    }
    realmodels::facet_figures g;
    g.facet_rel = row.rel;
    g.measure_deviation = true;
    ASSERT_EQ(realmodels::check_facetting(shape, "swept thread", &g, &why), 0) << why;
    EXPECT_GT(g.gap_edges, 0);
    EXPECT_EQ(g.gap_faults, 0) << "widest " << g.widest_gap << " at tol " << g.tol;
    EXPECT_EQ(g.zero_area_facets, 0);
    EXPECT_EQ(g.area_faults, 0);
    EXPECT_LE(g.deviation, g.tol);
  }
}

// An M10 bolt: a hexagonal head 16 across corners and 6 high, a shank of the thread's root
// radius and the swept thread of the turns given fused onto it. The fuse trims the thread's
// flanks along the shank and splits the shank between the turns.
TopoDS_Shape swept_thread_bolt(double turns) {
  BRepBuilderAPI_MakePolygon p;
  for (int k = 0; k < 6; ++k) p.Add(gp_Pnt(8 * std::cos(k * M_PI / 3), 8 * std::sin(k * M_PI / 3), -6));
  p.Close();
  const TopoDS_Shape head =
      BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(p.Wire()).Face(), gp_Vec(0, 0, 6)).Shape();
  const double root = 5.0 - 0.6134 * 1.5;
  const TopoDS_Shape shank =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -0.5), gp_Dir(0, 0, 1)), root, 1.5 * turns + 4).Shape();
  const TopoDS_Shape thread = swept_m10_thread(turns, false);
  if (thread.IsNull()) return TopoDS_Shape();
  return BRepAlgoAPI_Fuse(BRepAlgoAPI_Fuse(head, shank).Shape(), thread).Shape();
}


// One turn of a thread flank alone: the flank of the swept thread of three turns, its face
// cut to the middle turn and to the root radius (where a shank would trim it). The turn's
// ends lie a pitch from corners of the surface, within reach of the NURBS corner search at
// a coarse tolerance, which walked along the surface's side to a boundary point of the turn
// below: the uv curve along the root ran on over a whole turn, its image 1.5 off its edge.
// Every uv curve must stay on the middle turn and on its edge.
TEST(ThreadFlankTurn, UvCurvesEndOnTheirOwnTurn) {
  const TopoDS_Shape thread = swept_m10_thread(3, false);
  ASSERT_FALSE(thread.IsNull());
  Handle(Geom_Surface) flank;
  for (TopExp_Explorer ex(thread, TopAbs_FACE); ex.More() && flank.IsNull(); ex.Next()) {
    const Handle(Geom_Surface) s = BRep_Tool::Surface(TopoDS::Face(ex.Current()));
    if (s->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) flank = s;
  }
  ASSERT_FALSE(flank.IsNull());
  double u0, u1, v0, v1;
  flank->Bounds(u0, u1, v0, v1);
  // u runs along the profile's flank (1.12 long), whose first 0.05 / cos 30 lie inside the root.
  const double ur = u0 + 0.05 / std::cos(M_PI / 6);
  const double va = v0 + (v1 - v0) / 3, vb = v0 + 2 * (v1 - v0) / 3;
  const TopoDS_Face F = BRepBuilderAPI_MakeFace(flank, ur, u1, va, vb, 1e-7).Face();
  for (double tol : {1e-4, 0.01, 0.032}) {
    SCOPED_TRACE(tol);
    owned_block ob;
    occtimport::imported_model m;
    std::string why;
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, F, &m, &why), 0) << why;
    ASSERT_EQ(m.faces.size(), 1u);
    const int fid = m.faces[0].gco_id;
    ASSERT_EQ(generate_face_edge_data(&ob.b, fid, tol, 0), 0);
    const auto* f = static_cast<const gco::face*>(ob.b.slots[fid].record);
    const int nuses = face_edge_use_count(f);
    ASSERT_EQ(nuses, 4);
    constexpr int n = 64;
    std::vector<double> ts(n + 1);
    for (int j = 0; j <= n; ++j) ts[j] = (double)j / n;
    for (int i = 0; i < nuses; ++i) {
      SCOPED_TRACE("use " + std::to_string(i));
      ASSERT_NE(f->edgecurve[i], nullptr);
      std::vector<double> uvw(3 * (n + 1)), uv(2 * (n + 1)), P(3 * (n + 1));
      ASSERT_EQ(eval_pcurve_points(f->edgecurve[i], n + 1, ts.data(), 1, uvw.data()), 0);
      for (int j = 0; j <= n; ++j) uv[2 * j] = uvw[3 * j], uv[2 * j + 1] = uvw[3 * j + 1];
      ASSERT_EQ(eval_surface_points(&ob.b, f->surfid, n + 1, uv.data(), P.data()), 0);
      const auto it = m.edges.find(f->edgeptr[i]);
      ASSERT_NE(it, m.edges.end());
      double a, z;
      const Handle(Geom_Curve) c = BRep_Tool::Curve(it->second, a, z);
      double off = 0.0, vlo = 1e300, vhi = -1e300;
      for (int j = 0; j <= n; ++j) {
        vlo = std::min(vlo, uv[2 * j + 1]), vhi = std::max(vhi, uv[2 * j + 1]);
        const gp_Pnt X(P[3 * j], P[3 * j + 1], P[3 * j + 2]);
        GeomAPI_ProjectPointOnCurve pr(X, c, a, z);
        double d = std::min(X.Distance(c->Value(a)), X.Distance(c->Value(z)));
        if (pr.NbPoints() > 0) d = std::min(d, pr.LowerDistance());
        off = std::max(off, d);
      }
      // Our surface keeps the library's parameters.
      EXPECT_GE(vlo, va - 1e-6 * (v1 - v0));
      EXPECT_LE(vhi, vb + 1e-6 * (v1 - v0));
      EXPECT_LE(off, tol);
    }
  }
}

// Five samples over one turn of the lofted flank's root (as an edge of a turn gives them),
// on the flank of ten turns: each must take its foot on that turn, where it lies, not a
// pitch off on the root of the next.
TEST(ThreadFlankTurn, SparseSamplesTakeTheirFeetOnTheirOwnTurn) {
  const TopoDS_Shape thread = m10_thread(10);
  ASSERT_FALSE(thread.IsNull());
  owned_block ob;
  occtimport::imported_model m;
  std::string why;
  ASSERT_EQ(occtimport::import_occt_shape(&ob.b, thread, &m, &why), 0) << why;
  int tried = 0;
  for (const occtimport::imported_face& F : m.faces) {
    const Handle(Geom_Surface) S = BRep_Tool::Surface(F.face);
    if (!S->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) continue;
    double u0, u1, v0, v1;
    BRepTools::UVBounds(F.face, u0, u1, v0, v1);
    const int sid = static_cast<const gco::face*>(ob.b.slots[F.gco_id].record)->surfid;
    // The arc spans 10 cos(atan(1.5 / 2 pi)) = 9.73 turns, its axis along the helix.
    const double turn = (u1 - u0) / 9.73;
    for (int t : {1, 4, 5, 8}) {
      SCOPED_TRACE("face " + std::to_string(F.gco_id) + ", turn " + std::to_string(t));
      std::vector<double> pts, want;
      for (int k = 0; k <= 4; ++k) {
        const double u = u0 + turn * (t + 0.25 * k);
        const gp_Pnt P = S->Value(u, v0);
        pts.insert(pts.end(), {P.X(), P.Y(), P.Z()});
        want.push_back(u);
      }
      std::vector<double> surf(9 * 5), uv(2 * 5);
      ASSERT_EQ(project_samples_to_surface(pts.data(), 5, &ob.b, sid, 1e-4, surf.data(), uv.data()),
                0);
      for (int k = 0; k <= 4; ++k) {
        EXPECT_NEAR(uv[2 * k], want[k], 1e-3 * turn) << k;
        const double* f = &surf[9 * k];
        const double* p = &pts[3 * k];
        EXPECT_LT(std::hypot(f[0] - p[0], f[1] - p[1], f[2] - p[2]), 1e-4) << k;
      }
      ++tried;
    }
  }
  EXPECT_GT(tried, 0);
}

// The bolt with the lofted thread of ten turns fused onto a shank of the thread's root radius:
// the fuse splits the shank into a strip a turn, so the flank's root edge comes in one turn
// a piece, each sampled at quarter turns only. Projected fresh, one of those samples took a
// foot a pitch off, on the next turn's root, and the walk carried the others after it: the
// facetting's uv curves of three turns ran a turn too far, and the flank's mesh left those
// edges (gap faults at 1e-2 and 3e-3).
TopoDS_Shape lofted_thread_bolt(double turns) {
  BRepBuilderAPI_MakePolygon p;
  for (int k = 0; k < 6; ++k) p.Add(gp_Pnt(8 * std::cos(k * M_PI / 3), 8 * std::sin(k * M_PI / 3), -6));
  p.Close();
  const TopoDS_Shape head =
      BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(p.Wire()).Face(), gp_Vec(0, 0, 6)).Shape();
  const TopoDS_Shape shank =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -0.5), gp_Dir(0, 0, 1)), 4.2, 3 * turns + 1).Shape();
  const TopoDS_Shape thread = m10_thread(turns);
  if (thread.IsNull()) return TopoDS_Shape();
  return BRepAlgoAPI_Fuse(BRepAlgoAPI_Fuse(head, shank).Shape(), thread).Shape();
}

// Every check of the real models on a shape facetted at rel of its size: all faces facetted,
// no fault, no zero-area facet, areas and volume within the tolerance's bound, no facet off
// its surface and no gap in the mesh.
void expect_every_check(const TopoDS_Shape& shape, const char* name, double rel) {
  realmodels::facet_figures g;
  g.facet_rel = rel;
  g.measure_deviation = true;
  std::string why;
  ASSERT_EQ(realmodels::check_facetting(shape, name, &g, &why), 0) << why;
  EXPECT_EQ(g.faults_before, 0) << g.first_fault;
  EXPECT_EQ(g.facetted, g.faces);
  EXPECT_EQ(g.zero_area_facets, 0);
  EXPECT_EQ(g.area_faults, 0);
  EXPECT_EQ(g.volume_failed, 0);
  EXPECT_NEAR(g.volume, g.occt_volume, g.occt_area * g.tol);
  EXPECT_LE(g.deviation, g.tol);
  EXPECT_EQ(g.gap_faults, 0) << "widest " << g.widest_gap << " at tol " << g.tol;
}

TEST_F(SolidFacetLeftOutFaces, BoltWithLoftedThreadMeetsEveryCheck) {
  const TopoDS_Shape shape = lofted_thread_bolt(10);
  ASSERT_FALSE(shape.IsNull());
  ASSERT_TRUE(occtbrep::occt_valid(shape));
  for (double rel : {1e-2, 3e-3}) {
    SCOPED_TRACE(rel);
    freshrun::reset_run();
    expect_every_check(shape, "lofted bolt", rel);
  }
}

// The bolt with six and ten turns of thread at 1e-2 and 3e-3 of its size, every check of the
// real models. Ten turns at 1e-2: the uv curve of a flank's last turn along the shank ended
// on the flank's first turn (its start was taken from the boundary next to the flank's start
// corner, a pitch away), so that flank's facets lay twice the tolerance off it and its mesh
// cracked where its split line met that edge.
TEST_F(SolidFacetLeftOutFaces, BoltWithSweptThreadMeetsEveryCheck) {
  const struct {
    double turns, rel;
  } rows[] = {{6, 1e-2}, {6, 3e-3}, {10, 1e-2}, {10, 3e-3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.turns) + " turns at " + std::to_string(row.rel));
    freshrun::reset_run();
    const TopoDS_Shape shape = swept_thread_bolt(row.turns);
    ASSERT_FALSE(shape.IsNull());
    ASSERT_TRUE(occtbrep::occt_valid(shape));
    expect_every_check(shape, "bolt", row.rel);
  }
}

// A shank of the thread's crest radius with the swept thread of six turns cut out of it. The
// cut leaves the crest cylinder a helical slit where the thread's apex touches it: twelve
// loops of two helix edges 5e-5 apart (one a turn between the seam's crossings) and
// excursions as narrow in its outer loop. Their two sides cross a grid diagonal 1e-6 apart
// in its fraction, and the tracer, stepping that far past each crossing, skipped the
// second: the boundary then came back behind the path ("Tracing error 205") at every
// tolerance, and the partial facets left out 13 to 27 % of the face (the volume 711.9 at
// 1e-2 against 931.8). The shank cut at 4.9 (a groove of its own width) beside it.
TEST_F(SolidFacetLeftOutFaces, ShankWithThreadCutOutKeepsItsVolume) {
  const double turns = 6, length = 1.5 * turns + 4;
  const TopoDS_Shape thread = swept_m10_thread(turns, false);
  ASSERT_FALSE(thread.IsNull());
  const double thread_volume = occtbrep::occt_volume(thread);
  const struct {
    double radius, rel;
  } rows[] = {{4.9, 1e-2}, {5.0, 1e-2}, {5.0, 3e-3}, {5.0, 1e-3}};
  for (const auto& row : rows) {
    SCOPED_TRACE("radius " + std::to_string(row.radius) + " at " + std::to_string(row.rel));
    const TopoDS_Shape shank = BRepPrimAPI_MakeCylinder(
        gp_Ax2(gp_Pnt(0, 0, -0.5), gp_Dir(0, 0, 1)), row.radius, length).Shape();
    const TopoDS_Shape shape = BRepAlgoAPI_Cut(shank, thread).Shape();
    ASSERT_TRUE(occtbrep::occt_valid(shape));
    // At the crest radius the thread lies wholly inside the shank: the library's volume is
    // the difference of the two.
    if (row.radius == 5.0) {
      const double whole = M_PI * row.radius * row.radius * length;
      EXPECT_NEAR(occtbrep::occt_volume(shape), whole - thread_volume, 1e-3 * whole);
    }
    freshrun::reset_run();
    expect_every_check(shape, row.radius == 5.0 ? "slit cut shank" : "groove cut shank", row.rel);
  }
}

}  // namespace

namespace {

// The facets of d as text, every number in full.
std::string facets_text(int rc, const face_facet_data& d) {
  std::string out = std::to_string(rc);
  char buf[32];
  for (int i = 0; i < 3 * d.npts; ++i) std::snprintf(buf, sizeof buf, " %a", d.points[static_cast<std::size_t>(i)]), out += buf;
  for (int i = 0; i < 2 * d.npts; ++i) std::snprintf(buf, sizeof buf, " %a", d.uv[static_cast<std::size_t>(i)]), out += buf;
  for (int f = 0; f < d.nfacets; ++f) {
    out += "\n";
    for (int k : d.facets[static_cast<std::size_t>(f)].loops) out += " " + std::to_string(k);
  }
  return out;
}

// One facetting of a fresh import of shape at rel of its size: the solid's facets twice over
// (the second call on the same block), and the faces named as left out, by gco id and by
// the middle of their uv box on their surface.
struct facet_run {
  std::string first, again;
  std::vector<int> left_out;
  std::vector<gp_Pnt> left_at;
  int left_with_area = 0;  // faces named that the library gives area
  int nfacets = 0;
  double area = 0.0;
};

facet_run facet_fresh(const TopoDS_Shape& shape, double rel) {
  facet_run r;
  owned_block ob;
  occtimport::imported_model m;
  std::string why;
  if (occtimport::import_occt_shape(&ob.b, shape, &m, &why) != 0 || m.solids.size() != 1) return r;
  brep_options.surface_facet_tol = rel * sampleparts::vertex_box_size(shape);
  const int s = m.solids[0];
  const auto* sol = static_cast<const gco::bsolid*>(ob.b.slots[s].record);
  r.left_out = facet_solid(&ob.b, s, bsolid_face_count(sol)).left_out;
  for (int id : r.left_out)
    for (const occtimport::imported_face& F : m.faces)
      if (F.gco_id == id) {
        if (occtbrep::occt_area(F.face) >= 1e-9) ++r.left_with_area;
        double u0, u1, v0, v1;
        BRepTools::UVBounds(F.face, u0, u1, v0, v1);
        r.left_at.push_back(BRep_Tool::Surface(F.face)->Value(0.5 * (u0 + u1), 0.5 * (v0 + v1)));
      }
  for (std::string* out : {&r.first, &r.again}) {
    face_facet_data d;
    const int rc = facet_brep_solid(&ob.b, s, &d);
    *out = facets_text(rc, d);
    facet_mass_props p;
    r.nfacets = d.nfacets;
    r.area = facet_mass_properties({d}, &p) == 0 ? p.area : -1.0;
  }
  return r;
}

// Which face of the offset loft was left out seemed to change from run to run in one
// process. The facetting keeps nothing between calls: the same shape facets to the same bits
// on a fresh import and again on the same block, naming the same faces (none since its
// empty corners mesh or are left out, and no other face is). Open CASCADE's offset gives
// the faces of each new build in another order (so other gco ids), but the same faces are
// left out, and the facets are as many and of the same area.
TEST_F(SolidFacetLeftOutFaces, OffsetLoftFacetsTheSameEveryTime) {
  const TopoDS_Shape shape = offset_loft();
  ASSERT_FALSE(shape.IsNull());
  for (double rel : {1e-2, 1e-3}) {
    SCOPED_TRACE(rel);
    const facet_run first = facet_fresh(shape, rel);
    EXPECT_LE(first.left_out.size(), 4u);
    EXPECT_EQ(first.left_with_area, 0);
    ASSERT_GT(first.nfacets, 0);
    EXPECT_TRUE(first.again == first.first);
    for (int run = 0; run < 2; ++run) {
      const facet_run same = facet_fresh(shape, rel);
      EXPECT_TRUE(same.first == first.first) << "run " << run;
      EXPECT_TRUE(same.again == first.first) << "run " << run;
      EXPECT_EQ(same.left_out, first.left_out) << "run " << run;
      const facet_run rebuilt = facet_fresh(offset_loft(), rel);
      ASSERT_EQ(rebuilt.left_at.size(), first.left_at.size()) << "run " << run;
      for (const gp_Pnt& at : first.left_at) {
        double nearest = 1e300;
        for (const gp_Pnt& q : rebuilt.left_at) nearest = std::min(nearest, q.Distance(at));
        EXPECT_LT(nearest, 1e-9) << "run " << run;
      }
      EXPECT_EQ(rebuilt.nfacets, first.nfacets) << "run " << run;
      EXPECT_NEAR(rebuilt.area, first.area, 1e-9 * first.area) << "run " << run;
    }
  }
}

}  // namespace
