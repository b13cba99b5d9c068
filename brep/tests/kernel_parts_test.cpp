// Parts made with Open CASCADE's own modelling, the way a designer makes them: lofts,
// prisms of spline and many-contour profiles, pipes, a variable fillet, shelled solids and a
// plate full of filleted holes. The test importer must read them (offset faces that cover
// their base surface whole included).

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2d_Line.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Surface.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gco/records/face.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/block_builders.h"
#include "testsupport/occt_import.h"

namespace {

using blocks::owned_block;

TopoDS_Wire square_wire(double half, double z, double turn) {
  BRepBuilderAPI_MakePolygon p;
  for (int k = 0; k < 4; ++k) {
    const double a = turn + M_PI / 4 + k * M_PI / 2;
    p.Add(gp_Pnt(half * std::sqrt(2.0) * std::cos(a), half * std::sqrt(2.0) * std::sin(a), z));
  }
  p.Close();
  return p.Wire();
}

TopoDS_Wire circle_wire(double r, double z) {
  return BRepBuilderAPI_MakeWire(
             BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), r)).Edge())
      .Wire();
}

TopoDS_Shape loft(const std::vector<TopoDS_Wire>& sections, bool solid, bool ruled = false) {
  BRepOffsetAPI_ThruSections t(solid, ruled);
  for (const TopoDS_Wire& w : sections) t.AddWire(w);
  t.Build();
  return t.Shape();
}

TopoDS_Shape square_to_circle() { return loft({square_wire(10, 0, 0), circle_wire(7, 20)}, true); }

// The face of the shape whose centre of mass lies highest (the top cap).
TopoDS_Face top_face(const TopoDS_Shape& s) {
  TopoDS_Face best;
  double z = -1e300;
  for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) {
    double u0, u1, v0, v1;
    const TopoDS_Face f = TopoDS::Face(ex.Current());
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    const double zc = BRep_Tool::Surface(f)->Value(0.5 * (u0 + u1), 0.5 * (v0 + v1)).Z();
    if (zc > z) z = zc, best = f;
  }
  return best;
}

TopoDS_Shape thick(const TopoDS_Shape& s, const TopoDS_Face& open, double offset) {
  TopTools_ListOfShape faces;
  faces.Append(open);
  BRepOffsetAPI_MakeThickSolid mk;
  mk.MakeThickSolidByJoin(s, faces, offset, 1e-4);
  mk.Build();
  return mk.IsDone() ? mk.Shape() : TopoDS_Shape();
}

// A vase: a cubic B-spline profile from the axis out and up, revolved whole.
TopoDS_Shape vase() {
  TColgp_Array1OfPnt poles(1, 5);
  poles.SetValue(1, gp_Pnt(0, 0, 0));
  poles.SetValue(2, gp_Pnt(6, 0, 0));
  poles.SetValue(3, gp_Pnt(9, 0, 6));
  poles.SetValue(4, gp_Pnt(3, 0, 12));
  poles.SetValue(5, gp_Pnt(5, 0, 18));
  TColStd_Array1OfReal knots(1, 3);
  knots.SetValue(1, 0), knots.SetValue(2, 0.5), knots.SetValue(3, 1);
  TColStd_Array1OfInteger mults(1, 3);
  mults.SetValue(1, 4), mults.SetValue(2, 1), mults.SetValue(3, 4);
  Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(poles, knots, mults, 3);
  const TopoDS_Edge side = BRepBuilderAPI_MakeEdge(c).Edge();
  const TopoDS_Edge top = BRepBuilderAPI_MakeEdge(gp_Pnt(5, 0, 18), gp_Pnt(0, 0, 18)).Edge();
  const TopoDS_Edge axis = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 18), gp_Pnt(0, 0, 0)).Edge();
  const TopoDS_Face profile = BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(side, top, axis).Wire()).Face();
  return BRepPrimAPI_MakeRevol(profile, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Shape();
}

// Shelled parts whose offset faces cover their base surface's whole range: each imports,
// and every face's surface lies on the library's over the face's box.
TEST(KernelParts, ShelledLoftAndVaseImport) {
  struct row {
    const char* name;
    TopoDS_Shape shape;
  } rows[] = {
      {"shelled loft", thick(square_to_circle(), top_face(square_to_circle()), -1.0)},
      {"shelled vase", thick(vase(), top_face(vase()), -0.8)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_FALSE(r.shape.IsNull());
    owned_block ob;
    occtimport::imported_model m;
    std::string why;
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, r.shape, &m, &why), 0) << why;
    int offsets = 0;
    double worst = 0.0;
    for (const occtimport::imported_face& F : m.faces) {
      if (F.kind != "offset") continue;
      ++offsets;
      const auto* f = static_cast<gco::face*>(ob.b.slots[F.gco_id].record);
      Handle(Geom_Surface) S = BRep_Tool::Surface(F.face);
      double u0, u1, v0, v1;
      BRepTools::UVBounds(F.face, u0, u1, v0, v1);
      constexpr int n = 12;
      for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
          const double uv[2] = {u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n};
          double p[3];
          ASSERT_EQ(eval_surface_points(&ob.b, f->surfid, 1, uv, p), 0);
          worst = std::max(worst, S->Value(uv[0], uv[1]).Distance(gp_Pnt(p[0], p[1], p[2])));
        }
    }
    EXPECT_GT(offsets, 0);
    EXPECT_LE(worst, 1e-5);
  }
}

}  // namespace
