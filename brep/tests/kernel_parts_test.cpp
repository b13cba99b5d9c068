// Parts made with Open CASCADE's own modelling, the way a designer makes them: lofts,
// prisms of spline and many-contour profiles, pipes, a variable fillet, shelled solids and a
// plate full of filleted holes. The test importer must read them (offset faces that cover
// their base surface whole included).

#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepOffsetAPI_MakeFilling.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Geom2d_Line.hxx>
#include <gp_Dir2d.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Wire.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Lin2d.hxx>
#include <gp_Pnt2d.hxx>
#include <cstdio>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2d_Line.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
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
#include <chrono>
#include <climits>
#include <map>
#include <cstdlib>
#include <initializer_list>
#include <cmath>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/check/validate_faces.h"
#include "brep/facet/facet_triangulation.h"
#include "brep/facet/mass_properties.h"
#include "brep/facet/overlapping_boundaries.h"
#include "brep/facet/solid_facet.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "gco/records/face.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/block_builders.h"
#include "support/fresh_run.h"
#include "support/occt_brep.h"
#include "support/log_capture.h"
#include "support/mesh_borders.h"
#include "support/real_model_checks.h"
#include "support/sample_parts.h"
#include "support/surface_distance.h"
#include "testsupport/occt_import.h"
#include "testsupport/occt_parts.h"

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

TopoDS_Wire circle_wire_at(double r, double x, double y) {
  return BRepBuilderAPI_MakeWire(
             BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(x, y, 0), gp_Dir(0, 0, 1)), r)).Edge())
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
  Handle(Geom_BSplineCurve) c = occtbrep::vase_profile_curve();
  const TopoDS_Edge side = BRepBuilderAPI_MakeEdge(c).Edge();
  const TopoDS_Edge top = BRepBuilderAPI_MakeEdge(gp_Pnt(5, 0, 18), gp_Pnt(0, 0, 18)).Edge();
  const TopoDS_Edge axis = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 18), gp_Pnt(0, 0, 0)).Edge();
  const TopoDS_Face profile = BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(side, top, axis).Wire()).Face();
  return BRepPrimAPI_MakeRevol(profile, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Shape();
}

// A knob: a cylinder with a spherical cap wider than it, fused. The cap is a sphere face
// from its seam round to the pole, its uv box from just below u = 0: mesh points near the
// seam or the pole have their nearest surface point outside that box.
TopoDS_Shape knob() {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(10, 20).Shape();
  const TopoDS_Shape cap = BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 15), 12).Shape();
  return BRepAlgoAPI_Fuse(cylinder, cap).Shape();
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

// A closed interpolated B-spline through n points of a wavy ring of radius r at height z.
Handle(Geom_BSplineCurve) closed_spline(int n, double r, double wave, double cx, double cy) {
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, n);
  for (int i = 1; i <= n; ++i) {
    const double a = 2 * M_PI * (i - 1) / n;
    const double rr = r * (1 + wave * std::cos(3 * a));
    pts->SetValue(i, gp_Pnt(cx + rr * std::cos(a), cy + rr * std::sin(a), 0));
  }
  GeomAPI_Interpolate in(pts, true, 1e-7);
  in.Perform();
  return in.Curve();
}

TopoDS_Wire wire_of(const Handle(Geom_Curve)& c) {
  return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c).Edge()).Wire();
}

TopoDS_Shape spline_prism() {
  const TopoDS_Face f = BRepBuilderAPI_MakeFace(wire_of(closed_spline(9, 10, 0.2, 0, 0))).Face();
  return BRepPrimAPI_MakePrism(f, gp_Vec(0, 0, 15)).Shape();
}

// A rectangle with one side an S-shaped cubic spline.
TopoDS_Wire spline_side_outline() {
  TColgp_Array1OfPnt poles(1, 4);
  poles.SetValue(1, gp_Pnt(60, 0, 0)), poles.SetValue(2, gp_Pnt(70, 8, 0));
  poles.SetValue(3, gp_Pnt(50, 16, 0)), poles.SetValue(4, gp_Pnt(60, 24, 0));
  TColStd_Array1OfReal knots(1, 2);
  knots.SetValue(1, 0), knots.SetValue(2, 1);
  TColStd_Array1OfInteger mults(1, 2);
  mults.Init(4);
  Handle(Geom_BSplineCurve) side = new Geom_BSplineCurve(poles, knots, mults, 3);
  BRepBuilderAPI_MakeWire outer;
  outer.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(60, 0, 0)).Edge());
  outer.Add(BRepBuilderAPI_MakeEdge(side).Edge());
  outer.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(60, 24, 0), gp_Pnt(0, 24, 0)).Edge());
  outer.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 24, 0), gp_Pnt(0, 0, 0)).Edge());
  return outer.Wire();
}

TopoDS_Shape spline_side_prism() {
  return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(spline_side_outline()).Face(), gp_Vec(0, 0, 3)).Shape();
}

// The plate outline round four spline islands and two round holes: a profile of many
// contours, like a line of text.
TopoDS_Shape many_contour_prism() {
  BRepBuilderAPI_MakeFace mk(spline_side_outline());
  for (int k = 0; k < 4; ++k)
    mk.Add(TopoDS::Wire(wire_of(closed_spline(7, 3.5, 0.25, 8 + 12 * k, 8)).Reversed()));
  for (int k = 0; k < 2; ++k)
    mk.Add(TopoDS::Wire(circle_wire_at(2.5, 14 + 24 * k, 18).Reversed()));
  return BRepPrimAPI_MakePrism(mk.Face(), gp_Vec(0, 0, 3)).Shape();
}

// A glyph contour the way a font stores it: points on the outline and control points off it;
// two points on it make a line, on-off-on a quadratic Bezier.
struct glyph_point {
  double x, y;
  bool on;
};

TopoDS_Wire glyph_wire(const std::vector<glyph_point>& pts, double x0) {
  BRepBuilderAPI_MakeWire w;
  const std::size_t n = pts.size();
  for (std::size_t i = 0; i < n;) {
    const glyph_point& a = pts[i];
    const glyph_point& b = pts[(i + 1) % n];
    const gp_Pnt pa(x0 + a.x, a.y, 0), pb(x0 + b.x, b.y, 0);
    if (b.on) {
      w.Add(BRepBuilderAPI_MakeEdge(pa, pb).Edge());
      ++i;
      continue;
    }
    const glyph_point& c = pts[(i + 2) % n];
    TColgp_Array1OfPnt poles(1, 3);
    poles.SetValue(1, pa), poles.SetValue(2, pb), poles.SetValue(3, gp_Pnt(x0 + c.x, c.y, 0));
    w.Add(BRepBuilderAPI_MakeEdge(new Geom_BezierCurve(poles)).Edge());
    i += 2;
  }
  return w.Wire();
}

// An elliptic arc from angle a0 to a1 in quadratic pieces of at most 45 degrees: each
// piece's control point where the tangents at its ends meet.
void add_arc(std::vector<glyph_point>* pts, double cx, double cy, double rx, double ry,
             double a0, double a1, bool first_point) {
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(a1 - a0) / (M_PI / 4) - 1e-9)));
  const double h = (a1 - a0) / n;
  if (first_point) pts->push_back({cx + rx * std::cos(a0), cy + ry * std::sin(a0), true});
  for (int k = 0; k < n; ++k) {
    const double m = a0 + (k + 0.5) * h, s = 1 / std::cos(h / 2), e = a0 + (k + 1) * h;
    pts->push_back({cx + rx * s * std::cos(m), cy + ry * s * std::sin(m), false});
    pts->push_back({cx + rx * std::cos(e), cy + ry * std::sin(e), true});
  }
}

// Outlines of "O", "D" and "C" 12 high, counter-clockwise, with their counters (holes)
// clockwise.
std::vector<std::vector<glyph_point>> glyph_O() {
  std::vector<glyph_point> outer, inner;
  add_arc(&outer, 4, 6, 4, 6, 0, 2 * M_PI, true);
  outer.pop_back();
  add_arc(&inner, 4, 6, 2.6, 4.6, 0, -2 * M_PI, true);
  inner.pop_back();
  return {outer, inner};
}

std::vector<std::vector<glyph_point>> glyph_D() {
  std::vector<glyph_point> outer = {{0, 0, true}, {2, 0, true}}, inner = {{1.5, 1.4, true}, {1.5, 10.6, true}};
  add_arc(&outer, 2, 6, 5, 6, -M_PI / 2, M_PI / 2, false);
  outer.push_back({0, 12, true});
  inner.push_back({2, 10.6, true});
  add_arc(&inner, 2, 6, 3.6, 4.6, M_PI / 2, -M_PI / 2, false);
  return {outer, inner};
}

std::vector<std::vector<glyph_point>> glyph_C() {
  std::vector<glyph_point> c;
  add_arc(&c, 4.5, 6, 4.5, 6, M_PI / 4, 7 * M_PI / 4, true);
  add_arc(&c, 4.5, 6, 3.1, 4.6, 7 * M_PI / 4, M_PI / 4, true);
  return {c};
}

// "ODC" engraved 1 deep into the top of a plate 36 x 18 x 4: side walls on surfaces of
// linear extrusion of the glyphs' lines and quadratic pieces, floors with the glyphs' loops.
TopoDS_Shape engraved_text() {
  BRep_Builder bb;
  TopoDS_Compound letters;
  bb.MakeCompound(letters);
  double x = 3;
  for (auto glyph : {glyph_O, glyph_D, glyph_C}) {
    const auto contours = glyph();
    BRepBuilderAPI_MakeFace mk(glyph_wire(contours[0], x));
    for (std::size_t k = 1; k < contours.size(); ++k) mk.Add(glyph_wire(contours[k], x));
    TopoDS_Shape prism = BRepPrimAPI_MakePrism(mk.Face(), gp_Vec(0, 0, 2)).Shape();
    gp_Trsf up;
    up.SetTranslation(gp_Vec(0, 3, 3));
    bb.Add(letters, BRepBuilderAPI_Transform(prism, up).Shape());
    x += 11;
  }
  BRepAlgoAPI_Cut cut(BRepPrimAPI_MakeBox(36, 18, 4).Shape(), letters);
  return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

// A glyph-like loop of n B-spline edges, each interpolated through `per` points of a wavy
// ellipse round (cx, cy) (radii rx, ry, waviness wob), clockwise when it is a hole.
TopoDS_Wire spline_glyph_loop(double cx, double cy, double rx, double ry, int n, int per,
                              double wob, bool hole) {
  const int total = n * per;
  auto at = [&](int k) {
    const double a = (hole ? -1 : 1) * 2 * M_PI * (k % total) / total;
    const double r = 1 + wob * std::sin(5 * a);
    return gp_Pnt(cx + rx * r * std::cos(a), cy + ry * r * std::sin(a), 0);
  };
  BRepBuilderAPI_MakeWire w;
  for (int e = 0; e < n; ++e) {
    Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, per + 1);
    for (int k = 0; k <= per; ++k) pts->SetValue(k + 1, at(e * per + k));
    GeomAPI_Interpolate in(pts, false, 1e-9);
    in.Perform();
    w.Add(BRepBuilderAPI_MakeEdge(in.Curve()).Edge());
  }
  return w.Wire();
}

// A plate 36 x 20 x 4 with two glyphs of B-spline loops (one with a counter) cut `depth`
// into its top: their walls are surfaces of linear extrusion whose long edges run along
// lines of constant v, met at the corners by the straight edges down the wall.
TopoDS_Shape spline_glyph_plate(int n, int per, double depth) {
  BRepBuilderAPI_MakeFace o(spline_glyph_loop(10, 10, 6, 7, n, per, 0.15, false));
  o.Add(spline_glyph_loop(10, 10, 3, 4, n, per, 0.1, true));
  const TopoDS_Face faces[2] = {
      o.Face(), BRepBuilderAPI_MakeFace(spline_glyph_loop(27, 10, 5, 7, n, per, 0.2, false)).Face()};
  BRep_Builder bb;
  TopoDS_Compound letters;
  bb.MakeCompound(letters);
  for (const TopoDS_Face& f : faces) {
    gp_Trsf down;
    down.SetTranslation(gp_Vec(0, 0, 4 - depth));
    const TopoDS_Shape prism = BRepPrimAPI_MakePrism(f, gp_Vec(0, 0, depth + 1)).Shape();
    bb.Add(letters, BRepBuilderAPI_Transform(prism, down).Shape());
  }
  BRepAlgoAPI_Cut cut(BRepPrimAPI_MakeBox(36, 20, 4).Shape(), letters);
  return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

// A spur gear of 12 teeth.
TopoDS_Shape spur_gear() { return occtparts::spur_gear(12); }

// A circle of radius r round the spine's start, square to its tangent there.
TopoDS_Wire profile_at_start(const TopoDS_Wire& spine, double r) {
  TopExp_Explorer ex(spine, TopAbs_EDGE);
  double f, l;
  Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), f, l);
  gp_Pnt p;
  gp_Vec t;
  c->D1(f, p, t);
  return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(p, gp_Dir(t)), r)).Edge()).Wire();
}

TopoDS_Shape pipe(const TopoDS_Wire& spine, double r, bool frenet) {
  BRepOffsetAPI_MakePipeShell mk(spine);
  mk.SetMode(frenet);
  mk.Add(profile_at_start(spine, r));
  mk.Build();
  if (!mk.IsDone()) return TopoDS_Shape();
  mk.MakeSolid();
  return mk.Shape();
}

TopoDS_Wire helix(double radius, double pitch, double turns) {
  Handle(Geom_CylindricalSurface) cyl = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), radius);
  const gp_Lin2d line(gp_Pnt2d(0, 0), gp_Dir2d(2 * M_PI, pitch));
  const double len = turns * std::hypot(2 * M_PI, pitch);
  TopoDS_Edge e = BRepBuilderAPI_MakeEdge(new Geom2d_Line(line), cyl, 0, len).Edge();
  BRepLib::BuildCurves3d(e);
  return BRepBuilderAPI_MakeWire(e).Wire();
}

TopoDS_Wire spline_spine() {
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, 5);
  pts->SetValue(1, gp_Pnt(0, 0, 0)), pts->SetValue(2, gp_Pnt(10, 4, 3));
  pts->SetValue(3, gp_Pnt(20, -3, 8)), pts->SetValue(4, gp_Pnt(30, 2, 6));
  pts->SetValue(5, gp_Pnt(40, 0, 12));
  GeomAPI_Interpolate in(pts, false, 1e-7);
  in.Perform();
  return wire_of(in.Curve());
}

// A box with one long edge filleted by a radius that runs 2, 4, 1.5 along it.
TopoDS_Shape variable_fillet() {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(40, 20, 15).Shape();
  BRepFilletAPI_MakeFillet mk(box);
  TopoDS_Edge pick;
  for (TopExp_Explorer ex(box, TopAbs_EDGE); ex.More(); ex.Next()) {
    TopoDS_Vertex a, b;
    TopExp::Vertices(TopoDS::Edge(ex.Current()), a, b);
    const gp_Pnt p = BRep_Tool::Pnt(a), q = BRep_Tool::Pnt(b);
    if (std::fabs(p.X() - q.X()) > 39 && p.Y() > 19 && p.Z() > 14) pick = TopoDS::Edge(ex.Current());
  }
  TColgp_Array1OfPnt2d law(1, 3);
  law.SetValue(1, gp_Pnt2d(0, 2)), law.SetValue(2, gp_Pnt2d(0.5, 4)), law.SetValue(3, gp_Pnt2d(1, 1.5));
  double f, l;
  BRep_Tool::Range(pick, f, l);
  for (int i = 1; i <= 3; ++i) law.SetValue(i, gp_Pnt2d(f + (l - f) * law(i).X(), law(i).Y()));
  mk.Add(law, pick);
  mk.Build();
  return mk.IsDone() ? mk.Shape() : TopoDS_Shape();
}

TopoDS_Shape filleted_hole_grid(int n, double spacing, double radius, double fillet);

// A plate 10 n x 10 n x 4 minus an n x n grid of cylinders of radius 2.5, the top edge of
// each hole filleted by 0.5.
TopoDS_Shape holed_plate(int n) { return filleted_hole_grid(n, 10, 2.5, 0.5); }

std::vector<TopoDS_Wire> twisted_squares() {
  std::vector<TopoDS_Wire> w;
  for (int k = 0; k < 7; ++k) w.push_back(square_wire(5, 5.0 * k, k * M_PI / 12));
  return w;
}

TopoDS_Shape filled_patch(double side);
TopoDS_Shape tiny_joint_slot(double tiny);
TopoDS_Shape degenerate_patch(double side);
TopoDS_Shape cone_patch(double angle, double u0, double u1, double v0, double v1);

// Known failures today, per check: the row is skipped with its figures where one of these
// fails as marked, and fails where a check that is not marked fails (or a marked one passes:
// the mark is then stale).
enum known : unsigned { kGaps = 1, kDeviation = 2, kVolume = 4, kArea = 8, kFlatFacets = 16 };

struct part_case {
  const char* name;
  TopoDS_Shape (*make)();
  unsigned known;  // checks failing today (measured: see the table below)
};

void PrintTo(const part_case& c, std::ostream* os) { *os << c.name; }

class KernelPartModels : public ::testing::TestWithParam<part_case> {
 protected:
  void SetUp() override { freshrun::reset_run(); }
};

TEST_P(KernelPartModels, RealModelChecks) {
  const part_case& pc = GetParam();
  const TopoDS_Shape shape = pc.make();
  ASSERT_FALSE(shape.IsNull()) << "the library could not make it";
  std::string why;
  realmodels::uv_figures uv;
  ASSERT_EQ(realmodels::check_uv_curves(shape, &uv, &why), 0) << why;
  // The sample-part test's face boundary row, for scripts/real_models_table.sh.
  std::printf("| %s | %d | %d | %d | %.2g | %.2g |\n", pc.name, uv.faces, uv.made, uv.passed,
              uv.worst, uv.tol);
  EXPECT_EQ(uv.made, uv.faces);
  EXPECT_EQ(uv.passed, uv.faces);
  const char* what[5] = {"mesh gaps", "deviation", "volume", "area", "facets without area"};
  bool failed[5] = {false, false, false, false, false};
  std::string figures;
  for (const double rel : {1e-2, 3e-3, 1e-3}) {  // the finer last: the README table keeps its rows
    SCOPED_TRACE("facet tolerance " + std::to_string(rel) + " of the size");
    freshrun::reset_run();
    realmodels::facet_figures r;
    r.measure_deviation = true;
    r.facet_rel = rel;
    ASSERT_EQ(realmodels::check_facetting(shape, pc.name, &r, &why), 0) << why;
    std::printf("  %s at %g: uv curves %d of %d made, %d passed, worst %.3g (tol %.3g); facetted %d "
                "of %d, gaps %d of %d (widest %.3g), %d facets without area, deviation %.3g (tol "
                "%.3g), volume %.6g / %.6g, area %.6g / %.6g (%d faces beyond their bound)\n",
                pc.name, rel, uv.made, uv.faces, uv.passed, uv.worst, uv.tol, r.facetted, r.faces,
                r.gap_faults, r.gap_edges, r.widest_gap, r.zero_area_facets, r.deviation, r.tol,
                r.volume, r.occt_volume, r.area, r.occt_area, r.area_faults);
    EXPECT_EQ(r.status_before, 0) << r.first_fault;
    EXPECT_EQ(r.faults_before, 0) << r.first_fault;
    EXPECT_EQ(r.status_after, 0) << r.first_fault;
    EXPECT_EQ(r.validated, r.solids);
    EXPECT_EQ(r.facetted, r.faces);
    EXPECT_EQ(r.volume_failed, 0);
    const bool ok[5] = {r.gap_faults == 0, r.deviation <= r.tol,
                        std::fabs(r.volume - r.occt_volume) <= r.occt_area * r.tol,
                        r.area_faults == 0 && std::fabs(r.area - r.occt_area) <= r.area_bound,
                        r.zero_area_facets == 0};
    for (int k = 0; k < 5; ++k) failed[k] = failed[k] || !ok[k];
    char line[160];
    std::snprintf(line, sizeof line, " at %g: gaps %d of %d, deviation %.3g at tol %.3g, volume %.6g / %.6g;",
                  rel, r.gap_faults, r.gap_edges, r.deviation, r.tol, r.volume, r.occt_volume);
    figures += line;
  }
  std::string known_failures;
  for (int k = 0; k < 5; ++k) {
    const bool marked = (pc.known >> k) & 1u;
    if (failed[k] && !marked) ADD_FAILURE() << what[k] << " fails";
    if (!failed[k] && marked) ADD_FAILURE() << what[k] << " passes now: drop its known-failure mark";
    if (failed[k] && marked) known_failures += std::string(" ") + what[k];
  }
  if (!known_failures.empty()) GTEST_SKIP() << "known failures:" << known_failures << figures;
}

// Measured today (facet tolerances 1e-2, 3e-3 and 1e-3 of the model's size): every row passes.
INSTANTIATE_TEST_SUITE_P(
    Kernel, KernelPartModels,
    ::testing::Values(
        part_case{"square_to_circle_loft", square_to_circle, 0},
        part_case{"twisted_bar", [] { return loft(twisted_squares(), true); }, 0},
        part_case{"spline_prism", spline_prism, 0},
        part_case{"many_contour_prism", many_contour_prism, 0},
        part_case{"engraved_text", engraved_text, 0},
        part_case{"spur_gear", spur_gear, 0},
        part_case{"helix_pipe", [] { return pipe(helix(8, 6, 2), 1.2, true); }, 0},
        part_case{"spline_pipe", [] { return pipe(spline_spine(), 1.5, true); }, 0},
        part_case{"variable_fillet", variable_fillet, 0},
        part_case{"shelled_loft",
                  [] { return thick(square_to_circle(), top_face(square_to_circle()), -1.0); },
                  0},
        part_case{"offset_bored_loft", occtparts::offset_bored_loft, 0},
        part_case{"shelled_vase", [] { return thick(vase(), top_face(vase()), -0.8); }, 0},
        part_case{"holed_plate_5", [] { return holed_plate(5); }, 0},
        part_case{"holed_plate_10", [] { return holed_plate(10); }, 0},
        part_case{"knob", knob, 0},
        part_case{"torus", [] { return BRepPrimAPI_MakeTorus(10, 3).Shape(); }, 0},
        part_case{"square30_to_circle40_loft",
                  [] { return loft({square_wire(15, 0, 0), circle_wire(10, 40)}, true); }, 0},
        part_case{"spline_glyph_plate", [] { return spline_glyph_plate(8, 3, 0.5); }, 0},
        part_case{"filled_patch", [] { return filled_patch(1.5); }, 0},
        part_case{"filleted_hole_grid", [] { return filleted_hole_grid(3, 12, 3, 1); }, 0},
        part_case{"tiny_joint_slot", [] { return tiny_joint_slot(0.015); }, 0},
        part_case{"degenerate_patch", [] { return degenerate_patch(1.5); }, 0},
        part_case{"cone_patch_to_apex", [] { return cone_patch(0.4, 0.3, 2.0, -5.0 / std::sin(0.4), 3); }, 0}),
    [](const ::testing::TestParamInfo<part_case>& i) { return std::string(i.param.name); });

// The exact figures the prisms are checked against: the cap's area by the shoelace sum and
// its boundary's length, both over dense samples of its edges, times the height. The
// library's own integration over the side faces (surfaces of linear extrusion of B-splines)
// is wrong by 3 to 11 %; these rows keep the oracle on the closed form.
TEST(KernelParts, PrismMassPropertiesMatchTheirProfile) {
  const struct {
    const char* name;
    TopoDS_Shape (*make)();
    double height;
  } rows[] = {{"spline prism", spline_prism, 15.0}, {"many-contour prism", many_contour_prism, 3.0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const TopoDS_Shape shape = r.make();
    TopoDS_Face cap;
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next())
      if (BRep_Tool::Surface(TopoDS::Face(ex.Current()))->DynamicType() == STANDARD_TYPE(Geom_Plane))
        cap = TopoDS::Face(ex.Current());
    ASSERT_FALSE(cap.IsNull());
    double area = 0.0, length = 0.0;
    constexpr int n = 4000;
    for (TopExp_Explorer ex(cap, TopAbs_EDGE); ex.More(); ex.Next()) {
      const BRepAdaptor_Curve c(TopoDS::Edge(ex.Current()));
      gp_Pnt p = c.Value(c.FirstParameter());
      for (int k = 1; k <= n; ++k) {
        const gp_Pnt q = c.Value(c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * k / n);
        area += 0.5 * (p.X() * q.Y() - q.X() * p.Y()) * (ex.Current().Orientation() == TopAbs_REVERSED ? -1 : 1);
        length += p.Distance(q);
        p = q;
      }
    }
    area = std::fabs(area);
    EXPECT_NEAR(std::fabs(occtbrep::occt_volume(shape)), area * r.height, 1e-4 * area * r.height);
    EXPECT_NEAR(occtbrep::occt_area(shape), 2 * area + length * r.height, 1e-4 * length * r.height);
  }
}

// Neighbouring faces' meshes must meet along every shared edge: on the prism of a closed
// spline the caps' borders cut the spline while the side face's grid was coarse (gap 0.0177
// at 0.015), on the many-contour prism 6 of 24 edges and on the variable fillet 2 of 15
// missed their neighbours' chains; later two of the many-contour prism's walls had a chord
// along their spline edge that sagged just past tol off its middle (0.0648 at 0.0647).
TEST(KernelParts, MeshesMeetOnExtrusionsAndFillet) {
  for (auto make : {spline_prism, many_contour_prism, variable_fillet}) {
    freshrun::reset_run();
    realmodels::facet_figures r;
    std::string why;
    ASSERT_EQ(realmodels::check_facetting(make(), "mesh gaps", &r, &why), 0) << why;
    EXPECT_GT(r.gap_edges, 0);
    EXPECT_EQ(r.gap_faults, 0) << "widest " << r.widest_gap << " at tol " << r.tol;
    EXPECT_EQ(r.zero_area_facets, 0);
  }
}

// Faces facetted one at a time: a plane cap alone gave its spline edge the points its own
// surface asked for, and a plane's middle between two edge points lies on their chord, so
// at 3e-4 of the size a chord of the cap's border sagged 0.0228 off the spline at tol
// 0.0194 while the side wall's border followed it. Both borders must follow the edge.
TEST(KernelParts, PlaneCapsBorderFollowsItsSplineEdge) {
  freshrun::reset_run();
  realmodels::facet_figures r;
  r.facet_rel = 3e-4;
  std::string why;
  ASSERT_EQ(realmodels::check_facetting(spline_side_prism(), "spline side", &r, &why), 0) << why;
  EXPECT_GT(r.gap_edges, 0);
  EXPECT_EQ(r.gap_faults, 0) << "widest " << r.widest_gap << " at tol " << r.tol;
  EXPECT_EQ(r.zero_area_facets, 0);
}

// The Bezier patch of 4 x 4 poles as a bicubic B-spline surface.
Handle(Geom_Surface) bicubic_patch(const TColgp_Array2OfPnt& poles) {
  TColStd_Array1OfReal knots(1, 2);
  knots.SetValue(1, 0.0), knots.SetValue(2, 1.0);
  TColStd_Array1OfInteger mults(1, 2);
  mults.Init(4);
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
}

// The patch of degenerate_patch scaled by side with its collapsed side v = 0 spread by
// spread (between neighbouring control points), bounded by the side u = 0, the side v = 1
// and the side u = 1 (variant 0: v = 1 in two edges; 1: u = 0 in two), with one vertex at
// the pole and its degenerate edge.
TopoDS_Shape degenerate_patch_of_four_edges(double side, int variant, double spread) {
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      const double x = side * (i - 1) / 3.0, y = side * (j - 1) / 3.0;
      poles.SetValue(i, j, j == 1 ? gp_Pnt(0.5 * side + (i - 2.5) * spread, 0, 0)
                                  : gp_Pnt(0.5 * side + (x - 0.5 * side) * y / side, y, 0.15 * side * std::sin((x + y) / side)));
    }
  Handle(Geom_Surface) S = bicubic_patch(poles);
  // The pole: one vertex wide enough for the side's spread.
  BRep_Builder bb;
  TopoDS_Vertex pole, c0, c1;
  bb.MakeVertex(pole, S->Value(0.5, 0.0), std::max(1e-7, 4.0 * spread));
  bb.MakeVertex(c0, S->Value(0.0, 1.0), 1e-7);
  bb.MakeVertex(c1, S->Value(1.0, 1.0), 1e-7);
  TopoDS_Vertex mid;
  bb.MakeVertex(mid, variant == 0 ? S->Value(0.5, 1.0) : S->Value(0.0, 0.5), 1e-7);
  auto iso_edge = [&](bool u_iso, double at, double a, double b, const TopoDS_Vertex& va,
                      const TopoDS_Vertex& vb) {
    Handle(Geom_Curve) c = u_iso ? S->UIso(at) : S->VIso(at);
    TopoDS_Edge e = BRepBuilderAPI_MakeEdge(c, va, vb, a, b).Edge();
    bb.UpdateEdge(e, std::max(1e-7, 4.0 * spread));  // its end at the pole is that far off
    return e;
  };
  TopoDS_Face F;
  bb.MakeFace(F, S, 1e-7);
  TopoDS_Wire W;
  bb.MakeWire(W);
  // From the pole up the side u = 0, along v = 1 and down u = 1 to the pole again, one of
  // the three sides in two edges; then the pole's degenerate edge, with no 3D curve.
  if (variant == 1) {
    bb.Add(W, iso_edge(true, 0.0, 0.0, 0.5, pole, mid));
    bb.Add(W, iso_edge(true, 0.0, 0.5, 1.0, mid, c0));
  } else {
    bb.Add(W, iso_edge(true, 0.0, 0.0, 1.0, pole, c0));
  }
  if (variant == 0) {
    bb.Add(W, iso_edge(false, 1.0, 0.0, 0.5, c0, mid));
    bb.Add(W, iso_edge(false, 1.0, 0.5, 1.0, mid, c1));
  } else {
    bb.Add(W, iso_edge(false, 1.0, 0.0, 1.0, c0, c1));
  }
  bb.Add(W, TopoDS::Edge(iso_edge(true, 1.0, 0.0, 1.0, pole, c1).Reversed()));
  TopoDS_Edge D;
  bb.MakeEdge(D);
  bb.UpdateEdge(D, new Geom2d_Line(gp_Pnt2d(1.0, 0.0), gp_Dir2d(-1, 0)), F, 1e-7);
  bb.Degenerated(D, true);
  bb.Add(D, pole.Oriented(TopAbs_FORWARD));
  bb.Add(D, pole.Oriented(TopAbs_REVERSED));
  bb.Range(D, 0.0, 1.0);
  bb.Add(W, D);
  bb.Add(F, W.Reversed());
  BRepLib::BuildCurves3d(F);
  ShapeFix_Face fix(F);
  fix.Perform();
  return fix.Face();
}

// The face of shape with one degenerate edge among its edges gets uv curves that pass, and
// facets within tolerance and its area at each of rels of its size.
void expect_degenerate_use_patch_facetted(const TopoDS_Shape& shape, int nedges, const char* name,
                                          std::initializer_list<double> rels) {
  int edges = 0, degenerated = 0;
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) {
    ++edges;
    if (BRep_Tool::Degenerated(TopoDS::Edge(ex.Current()))) ++degenerated;
  }
  ASSERT_EQ(edges, nedges);
  ASSERT_EQ(degenerated, 1);
  ASSERT_TRUE(occtbrep::occt_valid(shape));
  freshrun::reset_run();
  std::string why;
  realmodels::uv_figures uv;
  ASSERT_EQ(realmodels::check_uv_curves(shape, &uv, &why), 0) << why;
  EXPECT_EQ(uv.made, 1);
  EXPECT_EQ(uv.passed, 1);
  for (const double rel : rels) {
    freshrun::reset_run();
    realmodels::facet_figures r;
    r.facet_rel = rel;
    r.measure_deviation = true;
    ASSERT_EQ(realmodels::check_facetting(shape, name, &r, &why), 0) << why;
    EXPECT_EQ(r.facetted, 1) << rel;
    EXPECT_EQ(r.area_faults, 0) << rel;
    EXPECT_NEAR(r.area, r.occt_area, r.area_bound) << rel;
    EXPECT_LE(r.deviation, r.tol) << rel;
    EXPECT_EQ(r.zero_area_facets, 0) << rel;
  }
}

// A patch whose side v = 0 is a pole spread by the model's accuracy (its control points
// 1.5e-3 apart on a patch 1.5 across), bounded by four edges (one of its three sides in two)
// and the pole's degenerate edge, which has no 3D curve: the pole was taken as a point only
// within 0.001, so the degenerate use got no uv curve ("Error in generation of face %d
// degenerate edge data"), the face no uv curves and no facets.
TEST(KernelParts, PatchWithASpreadPoleAndFourEdgesGetsItsBoundary) {
  for (const int variant : {0, 1}) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    expect_degenerate_use_patch_facetted(degenerate_patch_of_four_edges(1.5, variant, 5e-4), 5,
                                         "spread pole", {1e-2, 1e-3});
  }
}

// A bicubic patch of 4 x 4 poles, side across, bounded by B-spline edges along its four
// sides, the side u = 1 in two whose ends meet in one vertex, between them a degenerate
// edge (no 3D curve) whose pcurve runs gap in v along u = 1 from v = 0.5: the surface moves
// about 3 x gap along it, within the vertex's tolerance.
TopoDS_Face patch_with_a_short_degenerate_edge_mid_side(double side, double gap) {
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      const double x = side * (i - 1) / 3.0, y = side * (j - 1) / 3.0;
      poles.SetValue(i, j, gp_Pnt(x, y, 0.15 * side * std::sin((x + y) / side)));
    }
  Handle(Geom_Surface) S = bicubic_patch(poles);
  BRep_Builder bb;
  auto vertex = [&](double u, double v, double t) {
    TopoDS_Vertex x;
    bb.MakeVertex(x, S->Value(u, v), t);
    return x;
  };
  const TopoDS_Vertex c00 = vertex(0, 0, 1e-7), c10 = vertex(1, 0, 1e-7), c11 = vertex(1, 1, 1e-7),
                      c01 = vertex(0, 1, 1e-7), mid = vertex(1, 0.5 + 0.5 * gap, 4.0 * gap);
  auto iso = [&](bool u_iso, double at, double a, double b, const TopoDS_Vertex& va,
                 const TopoDS_Vertex& vb, bool reversed) {
    TopoDS_Edge e = BRepBuilderAPI_MakeEdge(u_iso ? S->UIso(at) : S->VIso(at), va, vb, a, b).Edge();
    return reversed ? TopoDS::Edge(e.Reversed()) : e;
  };
  TopoDS_Face F;
  bb.MakeFace(F, S, 1e-7);
  TopoDS_Wire W;
  bb.MakeWire(W);
  bb.Add(W, iso(false, 0.0, 0.0, 1.0, c00, c10, false));
  bb.Add(W, iso(true, 1.0, 0.0, 0.5, c10, mid, false));
  TopoDS_Edge D;
  bb.MakeEdge(D);
  bb.UpdateEdge(D, new Geom2d_Line(gp_Pnt2d(1.0, 0.5), gp_Dir2d(0, 1)), F, 1e-7);
  bb.Degenerated(D, true);
  bb.Add(D, mid.Oriented(TopAbs_FORWARD));
  bb.Add(D, mid.Oriented(TopAbs_REVERSED));
  bb.Range(D, 0.0, gap);
  bb.Add(W, D);
  bb.Add(W, iso(true, 1.0, 0.5 + gap, 1.0, mid, c11, false));
  bb.Add(W, iso(false, 1.0, 0.0, 1.0, c01, c11, true));
  bb.Add(W, iso(true, 0.0, 0.0, 1.0, c00, c01, true));
  bb.Add(F, W);
  BRepLib::BuildCurves3d(F);
  ShapeFix_Face fix(F);
  fix.Perform();
  return fix.Face();
}

// Such a patch 3.125 across with its degenerate edge 4e-6 long in uv (the surface moves
// 1.25e-5 along it): the surface has no collapsed side, so the degenerate use got no uv
// curve ("Error in generation of face %d degenerate edge data"), the face no uv curves and
// no facets.
TEST(KernelParts, PatchWithAShortDegenerateEdgeMidSideGetsItsBoundary) {
  expect_degenerate_use_patch_facetted(patch_with_a_short_degenerate_edge_mid_side(3.125, 4e-6), 6,
                                       "short degenerate edge", {1e-2, 1e-3, 1e-4});
}

// The edge of c over [a, b] from va to vb with tolerance t.
TopoDS_Edge bounded_edge(const Handle(Geom_Curve)& c, double a, double b, const TopoDS_Vertex& va,
                         const TopoDS_Vertex& vb, double t) {
  BRep_Builder bb;
  TopoDS_Edge e;
  bb.MakeEdge(e, c, t);
  bb.Add(e, va.Oriented(TopAbs_FORWARD));
  bb.Add(e, vb.Oriented(TopAbs_REVERSED));
  bb.Range(e, a, b);
  return e;
}

// The face on plane P bounded by the five edges of loop, the wire starting at its first-th.
TopoDS_Face plane_face_of(const Handle(Geom_Plane)& P, const TopoDS_Edge (&loop)[5], int first) {
  BRep_Builder bb;
  TopoDS_Wire W;
  bb.MakeWire(W);
  for (int k = 0; k < 5; ++k) bb.Add(W, loop[(first + k) % 5]);
  TopoDS_Face F;
  bb.MakeFace(F, P, 1e-7);
  bb.Add(F, W);
  for (TopExp_Explorer ex(F, TopAbs_EDGE); ex.More(); ex.Next())
    BRepLib::BuildPCurveForEdgeOnPlane(TopoDS::Edge(ex.Current()), F);
  return F;
}

// A plane face whose line along y = 0 runs fold past the corner where its B-spline side
// (1.85 long, tolerance tol) starts up along x = 0, and comes back by a short arc of radius
// fold round the corner to that side's start (fold below it): the loop folds back by fold,
// within tol, as a real part's does, and its side crosses the line just before the arc.
// The loop starts at its first-th edge (0: the line before the arc).
TopoDS_Shape plane_with_fold_past_a_short_arc(double fold, double tol, int first) {
  const double h = 1.85;
  Handle(Geom_Plane) P = new Geom_Plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  BRep_Builder bb;
  auto vertex = [&](double x, double y, double t) {
    TopoDS_Vertex v;
    bb.MakeVertex(v, gp_Pnt(x, y, 0), t);
    return v;
  };
  const TopoDS_Vertex vs = vertex(-1, 0, 1e-7), v0 = vertex(fold, 0, tol), v1 = vertex(0, -fold, tol),
                      v2 = vertex(0, h, 1e-7), vt = vertex(-1, h, 1e-7);
  auto line = [&](const TopoDS_Vertex& va, const TopoDS_Vertex& vb) {
    const gp_Pnt a = BRep_Tool::Pnt(va), b = BRep_Tool::Pnt(vb);
    return bounded_edge(new Geom_Line(a, gp_Dir(gp_Vec(a, b))), 0.0, a.Distance(b), va, vb, 1e-7);
  };
  // Clockwise from (fold, 0) to (0, -fold) round the corner.
  const Handle(Geom_Circle) arc = new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, -1), gp_Dir(1, 0, 0)), fold);
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, 4);
  pts->SetValue(1, gp_Pnt(0, -fold, 0));
  pts->SetValue(2, gp_Pnt(0.01, 0.6, 0));
  pts->SetValue(3, gp_Pnt(0.005, 1.2, 0));
  pts->SetValue(4, gp_Pnt(0, h, 0));
  GeomAPI_Interpolate ip(pts, false, 1e-9);
  ip.Perform();
  const Handle(Geom_BSplineCurve) spline = ip.Curve();
  const TopoDS_Edge loop[5] = {line(vs, v0), bounded_edge(arc, 0.0, 0.5 * M_PI, v0, v1, 1e-7),
                               bounded_edge(spline, spline->FirstParameter(), spline->LastParameter(), v1, v2, tol),
                               line(v2, vt), line(vt, vs)};
  return plane_face_of(P, loop, first);
}

// Such a face folding back 0.007, within its spline's tolerance 0.0087: the boundary
// polygon crossed itself where the spline meets the line before the arc ("Number of
// intersections = 1") and the face got no facets. A fold within tolerance is noise. The
// loop starting at the line, the arc and the spline puts the arc between the crossing uses,
// first and last in the loop.
TEST(KernelParts, PlaneWhoseSplineFoldsBackPastAShortArcWithinToleranceIsFacetted) {
  for (const int first : {0, 1, 2})
  for (const double rel : {1e-2, 3e-3, 1e-3}) {
    SCOPED_TRACE("loop from edge " + std::to_string(first) + " at " + std::to_string(rel));
    const TopoDS_Shape shape = plane_with_fold_past_a_short_arc(0.007, 0.0087, first);
    freshrun::reset_run();
    realmodels::facet_figures r;
    r.facet_rel = rel;
    r.measure_deviation = true;
    std::string why;
    ASSERT_EQ(realmodels::check_facetting(shape, "fold past an arc", &r, &why), 0) << why;
    EXPECT_EQ(r.facetted, 1);
    EXPECT_EQ(r.area_faults, 0);
    EXPECT_NEAR(r.area, r.occt_area, r.area_bound);
    EXPECT_LE(r.deviation, r.tol);
    EXPECT_EQ(r.zero_area_facets, 0);
  }
}

// A plane face whose B-spline side (tolerance tol) starts where two short arcs a0 and a1 long
// end, runs back beside them fold outside them, crosses the line before them just short of
// its end and goes on to the face's far corner: the boundary folds back by fold past the two
// arcs. The loop starts at its first-th edge.
TopoDS_Face plane_folding_back_past_two_arcs(double a0, double a1, double fold, double tol, int first) {
  const double R = 0.02, w = 0.02;  // the arcs' radius, about (0, R); the line's length
  Handle(Geom_Plane) P = new Geom_Plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  BRep_Builder bb;
  auto on_arc = [&](double t, double r) { return gp_Pnt(r * std::sin(t), R - r * std::cos(t), 0); };
  const double t1 = a0 / R, t2 = (a0 + a1) / R;
  auto vertex = [&](const gp_Pnt& p, double t) {
    TopoDS_Vertex v;
    bb.MakeVertex(v, p, t);
    return v;
  };
  const gp_Pnt pa(-w, 0, 0), pe(-0.75 * w, 0.3 * w, 0);
  const TopoDS_Vertex va = vertex(pa, 1e-7), vb = vertex(gp_Pnt(0, 0, 0), 1e-7),
                      vc = vertex(on_arc(t1, R), 1e-7), vd = vertex(on_arc(t2, R), tol),
                      ve = vertex(pe, 1e-7);
  auto line = [&](const gp_Pnt& a, const gp_Pnt& b, const TopoDS_Vertex& x, const TopoDS_Vertex& y) {
    return bounded_edge(new Geom_Line(a, gp_Dir(gp_Vec(a, b))), 0.0, a.Distance(b), x, y, 1e-7);
  };
  const Handle(Geom_Circle) circle =
      new Geom_Circle(gp_Ax2(gp_Pnt(0, R, 0), gp_Dir(0, 0, 1), gp_Dir(0, -1, 0)), R);
  // Back from the arcs' end along them, fold outside, to just before the line's end, across
  // the line and on to the far corner.
  std::vector<gp_Pnt> q;
  for (int k = 0; k <= 8; ++k) q.push_back(on_arc(t2 * (1.0 - k / 8.0), R + (k == 0 ? 0.0 : fold)));
  q.push_back(gp_Pnt(-0.05 * w, -0.5 * fold, 0));
  q.push_back(gp_Pnt(-0.15 * w, 0.04 * w, 0));
  q.push_back(gp_Pnt(-0.4 * w, 0.18 * w, 0));
  q.push_back(pe);
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, static_cast<int>(q.size()));
  for (std::size_t k = 0; k < q.size(); ++k) pts->SetValue(static_cast<int>(k) + 1, q[k]);
  GeomAPI_Interpolate ip(pts, false, 1e-12);
  ip.Perform();
  const Handle(Geom_BSplineCurve) spline = ip.Curve();
  const TopoDS_Edge loop[5] = {line(pa, gp_Pnt(0, 0, 0), va, vb), bounded_edge(circle, 0.0, t1, vb, vc, 1e-7),
                               bounded_edge(circle, t1, t2, vc, vd, 1e-7),
                               bounded_edge(spline, spline->FirstParameter(), spline->LastParameter(), vd, ve, tol),
                               line(pe, pa, ve, va)};
  return plane_face_of(P, loop, first);
}

// Such a face at a real part's scale: arcs 0.004 and 0.005 long, the spline folding back
// 7.5e-5 outside them (its tolerance 8.7e-5), so its boundary polygon crossed the line two
// uses before ("Number of intersections = 1") and the face got no facets. The fold is cut
// off; the library's area counts the fold's own sliver against the face.
TEST(KernelParts, PlaneFoldingBackPastTwoShortArcsAtARealPartsScaleIsFacetted) {
  const double a0 = 0.004, a1 = 0.005, fold = 7.5e-5;
  for (const int first : {0, 2, 4})
  for (const double rel : {1e-2, 1e-3, 1e-4}) {
    SCOPED_TRACE("loop from edge " + std::to_string(first) + " at " + std::to_string(rel));
    const TopoDS_Face face = plane_folding_back_past_two_arcs(a0, a1, fold, 8.7e-5, first);
    freshrun::reset_run();
    realmodels::facet_figures r;
    r.facet_rel = rel;
    r.measure_deviation = true;
    std::string why;
    ASSERT_EQ(realmodels::check_facetting(face, "fold past two arcs", &r, &why), 0) << why;
    EXPECT_EQ(r.facetted, 1);
    EXPECT_NEAR(r.area, r.occt_area, r.area_bound + fold * (a0 + a1));
    EXPECT_LE(r.deviation, r.tol);
    EXPECT_EQ(r.zero_area_facets, 0);
  }
}

// The widest distance of a triangle side of d from the surface of F, sampled along the side
// at 32nds (not only at its middle).
double widest_side_sag(const TopoDS_Face& F, const face_facet_data& d) {
  surfdist::surface_distance sd(F);
  double worst = 0.0;
  for (int f = 0; f < d.nfacets; ++f) {
    const std::vector<int>& l = d.facets[static_cast<std::size_t>(f)].loops;
    if (l.empty() || l[0] < 3 || static_cast<int>(l.size()) < l[0] + 1) continue;
    for (int k = 0; k < l[0]; ++k) {
      const meshfix::point3 a = meshfix::mesh_point(d, l[static_cast<std::size_t>(1 + k)]);
      const meshfix::point3 b = meshfix::mesh_point(d, l[static_cast<std::size_t>(1 + (k + 1) % l[0])]);
      for (int j = 1; j < 32; ++j) {
        const double t = j / 32.0;
        const double e = sd.distance(gp_Pnt(a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]),
                                            a[2] + t * (b[2] - a[2])), worst);
        if (e >= 0.0) worst = std::max(worst, e);
      }
    }
  }
  return worst;
}

// Two island walls of the many-contour prism kept the grid their spline's segment count
// gives: a chord of the wall's border along its spline edge sagged 0.0648 off the spline at
// tol 0.0647 near 0.48 of its length, but within tol at its middle, the one point of a side
// the off-surface search looked at, so the wall was never refined (and the cap's border
// missed it). Every side of every face lies within tol of its surface along its length.
TEST(KernelParts, TriangleSidesLieOnTheirSurfaceAlongTheirLength) {
  for (auto make : {many_contour_prism, spline_prism}) {
    freshrun::reset_run();
    install_layer_services();
    const TopoDS_Shape shape = make();
    owned_block ob;
    occtimport::imported_model m;
    std::string why;
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
    const double tol = 1e-3 * sampleparts::vertex_box_size(shape);
    brep_options.surface_facet_tol = tol;
    double worst = 0.0;
    for (const occtimport::imported_face& F : m.faces) {
      face_facet_data d;
      ASSERT_EQ(facet_brep_face(&ob.b, F.gco_id, &d), 0);
      EXPECT_GT(d.nfacets, 0);
      worst = std::max(worst, widest_side_sag(F.face, d));
    }
    EXPECT_LE(worst, tol);
  }
}


// A plate spacing n x spacing n x 4 minus an n x n grid of through holes of the radius.
TopoDS_Shape hole_grid_plate(int n, double spacing, double radius) {
  TopTools_ListOfShape args, tools;
  args.Append(BRepPrimAPI_MakeBox(spacing * n, spacing * n, 4).Shape());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(spacing * (i + 0.5), spacing * (j + 0.5), -1), gp_Dir(0, 0, 1)),
                                            radius, 6).Shape());
  BRepAlgoAPI_Cut cut;
  cut.SetArguments(args);
  cut.SetTools(tools);
  cut.Build();
  return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

// A plate spacing n x spacing n x 4 minus an n x n grid of holes of the radius given at the
// spacing given, the top edge of each hole filleted by the radius given. The grid of three
// (spacing 12, radius 3, fillet 1) at a hundredth of its size had four facets without area
// on its top face, along the diagonal through the holes' centres (sides 0.0009, 4.5, 4.5).
TopoDS_Shape filleted_hole_grid(int n, double spacing, double radius, double fillet) {
  const TopoDS_Shape cut = hole_grid_plate(n, spacing, radius);
  if (cut.IsNull()) return TopoDS_Shape();
  BRepFilletAPI_MakeFillet mk(cut);
  for (TopExp_Explorer ex(cut, TopAbs_EDGE); ex.More(); ex.Next()) {
    double f, l;
    Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), f, l);
    if (c.IsNull() || c->DynamicType() != STANDARD_TYPE(Geom_Circle)) continue;
    if (c->Value(f).Z() > 3.9) mk.Add(fillet, TopoDS::Edge(ex.Current()));
  }
  mk.Build();
  return mk.IsDone() ? mk.Shape() : TopoDS_Shape();
}

// Plates with 10 x 10 and 20 x 20 round holes of radius 2 at a spacing of 10: their plane
// faces took two boundary points of one hole and one of the next hole along a 45-degree row
// as a triangle (their snapped uv had area, their places none): 2n - 3 facets without area,
// one per diagonal row (17 on 10 x 10 at 1e-2 of the size, 37 on 20 x 20 at three of these
// tolerances).
class HoleGridPlates : public ::testing::TestWithParam<int> {};

TEST_P(HoleGridPlates, HaveNoFacetWithoutArea) {
  const int n = GetParam();
  const TopoDS_Shape shape = hole_grid_plate(n, 10, 2.0);
  ASSERT_FALSE(shape.IsNull());
  for (const double rel : {1e-2, 5e-3, 3e-3, 2e-3, 1e-3}) {
    SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(n) + " holes at " + std::to_string(rel));
    freshrun::reset_run();
    realmodels::facet_figures r;
    r.facet_rel = rel;
    // Measuring the larger plate's 812 edges would double its time: the gaps between plate
    // and holes are measured on the smaller plate (and on the filleted plates).
    r.measure_gaps = n <= 10;
    std::string why;
    ASSERT_EQ(realmodels::check_facetting(shape, "hole grid", &r, &why), 0) << why;
    EXPECT_EQ(r.facetted, r.faces);
    EXPECT_EQ(r.zero_area_facets, 0);
    EXPECT_EQ(r.gap_faults, 0) << "widest " << r.widest_gap << " at tol " << r.tol;
  }
}

// One case each, so that the two run side by side.
INSTANTIATE_TEST_SUITE_P(KernelParts, HoleGridPlates, ::testing::Values(10, 20),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::to_string(i.param) + "x" + std::to_string(i.param);
                         });

// A curved slot plate: between arcs of radius 50 and 40 about 80 and 64 long, joined at
// each end by a line, each arc meeting its line through an edge `tiny` long (a line at a
// slant), extruded 10: its two plane faces hold four edges about 1.5e-4 of the size long.
TopoDS_Shape tiny_joint_slot(double tiny) {
  const double a = 0.8;
  auto on = [](double r, double t) { return gp_Pnt(r * std::cos(t), r * std::sin(t), 0); };
  const gp_Circ outer(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 50), inner(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 40);
  // Each tiny edge runs from the arc's end a little along the arc's tangent and outwards.
  auto joint = [&](double r, double t, double side) {
    const gp_Pnt p = on(r, t);
    const gp_Vec tangent(-std::sin(t) * side, std::cos(t) * side, 0), out(std::cos(t), std::sin(t), 0);
    return p.Translated(tiny * (0.8 * tangent + 0.6 * out * (r > 45 ? -1 : 1)));
  };
  const gp_Pnt o0 = on(50, -a), o1 = on(50, a), i0 = on(40, -a), i1 = on(40, a);
  const gp_Pnt jo0 = joint(50, -a, -1), jo1 = joint(50, a, 1), ji0 = joint(40, -a, -1), ji1 = joint(40, a, 1);
  BRepBuilderAPI_MakeWire w;
  w.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(outer, -a, a, true).Value()).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(o1, jo1).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(jo1, ji1).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(ji1, i1).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(inner, a, -a, false).Value()).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(i0, ji0).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(ji0, jo0).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(jo0, o0).Edge());
  if (!w.IsDone()) return TopoDS_Shape();
  const TopoDS_Face f = BRepBuilderAPI_MakeFace(w.Wire(), true).Face();
  return BRepPrimAPI_MakePrism(f, gp_Vec(0, 0, 10)).Shape();
}

// A bicubic B-spline patch about side x side whose side v = 0 is one point (its first row
// of poles collapsed): the face over the whole surface has a degenerate edge there.
TopoDS_Shape degenerate_patch(double side) {
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      const double x = side * (i - 1) / 3.0, y = side * (j - 1) / 3.0;
      poles.SetValue(i, j, j == 1 ? gp_Pnt(0.5 * side, 0, 0)
                                  : gp_Pnt(0.5 * side + (x - 0.5 * side) * y / side, y, 0.15 * side * std::sin(x + y)));
    }
  TColStd_Array1OfReal knots(1, 2);
  knots.SetValue(1, 0.0), knots.SetValue(2, 1.0);
  TColStd_Array1OfInteger mults(1, 2);
  mults.Init(4);
  Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
  return BRepBuilderAPI_MakeFace(s, 1e-7).Face();
}

// A patch of a cone of half-angle `angle` (radians): u over [u0, u1], v over [v0, v1]
// along the ruling from the reference radius.
TopoDS_Shape cone_patch(double angle, double u0, double u1, double v0, double v1) {
  Handle(Geom_ConicalSurface) c = new Geom_ConicalSurface(gp_Ax3(gp::XOY()), angle, 5.0);
  return BRepBuilderAPI_MakeFace(c, u0, u1, v0, v1, 1e-7).Face();
}

// A patch filled in between four interpolated B-spline edges (a square of the side given,
// bowed out of its plane), the face the library's filling makes for them.
TopoDS_Shape filled_patch(double side) {
  auto spline = [&](gp_Pnt a, gp_Pnt m, gp_Pnt b) {
    Handle(TColgp_HArray1OfPnt) p = new TColgp_HArray1OfPnt(1, 3);
    p->SetValue(1, a), p->SetValue(2, m), p->SetValue(3, b);
    GeomAPI_Interpolate in(p, false, 1e-9);
    in.Perform();
    return BRepBuilderAPI_MakeEdge(in.Curve()).Edge();
  };
  const double s = side;
  BRepOffsetAPI_MakeFilling fill;
  fill.Add(spline(gp_Pnt(0, 0, 0), gp_Pnt(0.5 * s, 0.1 * s, 0.03 * s), gp_Pnt(s, 0, 0)), GeomAbs_C0);
  fill.Add(spline(gp_Pnt(s, 0, 0), gp_Pnt(1.1 * s, 0.5 * s, -0.02 * s), gp_Pnt(s, s, 0.1 * s)), GeomAbs_C0);
  fill.Add(spline(gp_Pnt(s, s, 0.1 * s), gp_Pnt(0.5 * s, 0.9 * s, 0.04 * s), gp_Pnt(0, s, 0)), GeomAbs_C0);
  fill.Add(spline(gp_Pnt(0, s, 0), gp_Pnt(-0.1 * s, 0.5 * s, 0.01 * s), gp_Pnt(0, 0, 0)), GeomAbs_C0);
  fill.Build();
  return fill.IsDone() ? fill.Shape() : TopoDS_Shape();
}

// The filled patch of side 0.5 at 1e-3: the finer grid the refinement asked for failed to
// facet, so the coarser facets were kept, a cell's diagonal 1.29 x tol off the surface. A
// finer grid that fails is made again with its lines elsewhere. The patch of side 1.5 (area
// 2.3) facetted within tol before too.
TEST(KernelParts, FilledPatchOfFourSplineEdgesFacetsWithinTolerance) {
  for (const double side : {0.5, 1.5}) {
    SCOPED_TRACE(side);
    freshrun::reset_run();
    install_layer_services();
    const TopoDS_Shape shape = filled_patch(side);
    ASSERT_FALSE(shape.IsNull());
    owned_block ob;
    occtimport::imported_model m;
    std::string why;
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
    ASSERT_EQ(m.faces.size(), 1u);
    const double tol = 1e-3 * sampleparts::vertex_box_size(shape);
    brep_options.surface_facet_tol = tol;
    face_facet_data d;
    int unfacetted = -1;
    ASSERT_EQ(facet_brep_face(&ob.b, m.faces[0].gco_id, &d, &unfacetted), 0);
    EXPECT_EQ(unfacetted, 0);
    EXPECT_GT(d.nfacets, 0);
    EXPECT_LE(widest_side_sag(m.faces[0].face, d), tol);
  }
}

// A whole torus (radii 10 and 3) is one face with one vertex, where its two seams cross:
// its size was taken from that vertex's box alone, 0, and facetting at tolerance 0 fails.
// Measured on the shape's box, it facets at 1e-2 and 1e-3 of that size into triangles
// whose centroids and side points lie within the tolerance of the torus, open only along
// its seams, with the torus's volume (and area at 1e-3).
TEST(KernelParts, WholeTorusMeshesOnItsSurface) {
  const double R = 10, r = 3;
  const TopoDS_Shape shape = BRepPrimAPI_MakeTorus(R, r).Shape();
  const double size = sampleparts::vertex_box_size(shape);
  EXPECT_NEAR(size, std::sqrt(2 * 26.0 * 26.0 + 6.0 * 6.0), 0.01);
  for (double rel : {1e-2, 1e-3}) {
    SCOPED_TRACE(rel);
    freshrun::reset_run();
    install_layer_services();
    owned_block ob;
    occtimport::imported_model m;
    std::string why;
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
    ASSERT_EQ(m.solids.size(), 1u);
    const double tol = rel * size;
    brep_options.surface_facet_tol = tol;
    face_facet_data d;
    ASSERT_EQ(facet_brep_solid(&ob.b, m.solids[0], &d), 0);
    ASSERT_GT(d.nfacets, 0);
    auto off = [&](const meshfix::point3& p) {
      return std::fabs(std::hypot(std::hypot(p[0], p[1]) - R, p[2]) - r);
    };
    double worst = 0.0;
    for (int f = 0; f < d.nfacets; ++f) {
      const std::vector<int>& l = d.facets[static_cast<std::size_t>(f)].loops;
      ASSERT_EQ(l.size(), 4u);
      meshfix::point3 c[3];
      for (int k = 0; k < 3; ++k) c[k] = meshfix::mesh_point(d, l[static_cast<std::size_t>(1 + k)]);
      worst = std::max(worst, off({(c[0][0] + c[1][0] + c[2][0]) / 3, (c[0][1] + c[1][1] + c[2][1]) / 3,
                                   (c[0][2] + c[1][2] + c[2][2]) / 3}));
      for (int k = 0; k < 3; ++k)
        for (int j = 0; j <= 8; ++j) {
          const double t = j / 8.0;
          const meshfix::point3& a = c[k];
          const meshfix::point3& b = c[(k + 1) % 3];
          worst = std::max(worst, off({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])}));
        }
    }
    EXPECT_LE(worst, tol);
    // Sides used once (after welding) lie along the seams and the lines where the face is
    // cut in halves for facetting, the outer and inner equators and the tube's circles at
    // angles 0 and pi, ends on the circle and middle within tol of it: the two sides of
    // such a line carry different points (where the stretched grid's diagonals cross it),
    // but no hole opens anywhere.
    meshfix::welded_mesh w;
    ASSERT_TRUE(meshfix::weld_mesh(d, &w));
    std::map<std::pair<int, int>, int> uses;
    for (const auto& t : w.tris)
      for (int k = 0; k < 3; ++k) {
        const int a = w.weld[static_cast<std::size_t>(t[static_cast<std::size_t>(k)])];
        const int b = w.weld[static_cast<std::size_t>(t[static_cast<std::size_t>((k + 1) % 3)])];
        ++uses[{std::min(a, b), std::max(a, b)}];
      }
    auto from_equators = [&](const meshfix::point3& p) {
      const double rho = std::hypot(p[0], p[1]);
      return std::hypot(std::min(std::fabs(rho - R - r), std::fabs(rho - R + r)), p[2]);
    };
    auto from_tube_circles = [&](const meshfix::point3& p) {
      return std::hypot(std::hypot(std::fabs(p[0]) - R, p[2]) - r, p[1]);
    };
    int borders = 0, off_seams = 0;
    for (const auto& u : uses) {
      if (u.second == 2) continue;
      ++borders;
      const meshfix::point3 a = meshfix::mesh_point(d, u.first.first), b = meshfix::mesh_point(d, u.first.second);
      const meshfix::point3 mid{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
      const bool equator = from_equators(a) < 1e-9 * size && from_equators(b) < 1e-9 * size &&
                           from_equators(mid) <= tol;
      const bool tube = a[0] * b[0] > 0 && from_tube_circles(a) < 1e-9 * size &&
                        from_tube_circles(b) < 1e-9 * size && from_tube_circles(mid) <= tol;
      off_seams += u.second != 1 || !(equator || tube);
    }
    EXPECT_EQ(off_seams, 0) << "of " << borders << " sides used once";
    facet_mass_props p;
    ASSERT_EQ(facet_mass_properties({d}, &p), 0);
    const double area = 4 * M_PI * M_PI * R * r, volume = 2 * M_PI * M_PI * R * r * r;
    // Inscribed triangles fall short of the area by a share that grows with the tolerance.
    if (rel <= 1e-3) {
      EXPECT_NEAR(p.area, area, 0.01 * area);
    }
    EXPECT_NEAR(std::fabs(p.volume), volume, area * tol);
  }
}

// On the square-to-circle loft 8 of 15 edges had no matching chain in one face's mesh: a
// B-spline face's border points lay where the surface puts their uv, up to 0.064 off the
// vertex and slanted onto the straight edge, instead of on the edge's own points. On the
// loft from a square 30 x 30 to a circle 40 up, the side faces' corners were snapped onto
// their first grid cell's diagonal, (0, 0) to (0, 0.00153): the border along the straight
// bottom edge then followed the chord from there and rose to 0.0594, past the 0.0583 that
// the cap's exact line allows (8 of 15 edges without a chain).
TEST(KernelParts, MeshesMeetOnLoft) {
  const struct {
    const char* name;
    TopoDS_Shape (*make)();
  } rows[] = {{"square to circle", square_to_circle},
              {"square 30 to circle 40 up",
               [] { return loft({square_wire(15, 0, 0), circle_wire(10, 40)}, true); }}};
  for (const auto& row : rows)
    for (double rel : {1e-3, 2e-3}) {
      SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(rel));
      freshrun::reset_run();
      realmodels::facet_figures r;
      r.facet_rel = rel;
      std::string why;
      ASSERT_EQ(realmodels::check_facetting(row.make(), "mesh gaps", &r, &why), 0) << why;
      EXPECT_EQ(r.facetted, r.faces);
      EXPECT_GT(r.gap_edges, 0);
      EXPECT_EQ(r.gap_faults, 0) << "widest " << r.widest_gap << " at tol " << r.tol;
      EXPECT_EQ(r.zero_area_facets, 0);
    }
}

// Glyphs of B-spline edges cut into a plate: a wall's corner snapped onto a grid cell's
// diagonal kept its 3D point but moved off the wall's long edge in uv, so the wall's border
// along that edge followed a slanted chord and rose off it (4 edges of each plate past the
// allowance). Later, on loops of more edges, a wall's top corner had two points, one at the
// corner's uv and one on the grid's last v line just past the edge, both put back onto the
// vertex: the triangle between them had no area and the wall's border along its top edge
// no chain (9 to 24 of a plate's edges). Each wall's border along each edge is one chain
// on the edge, and no facet is without area.
TEST(KernelParts, GlyphsOfSplineEdgesMeetTheirPlate) {
  const struct {
    int n, per;
    double depth, rel;
  } rows[] = {{2, 6, 2.0, 1e-3}, {2, 12, 3.5, 1e-3}, {6, 4, 2.0, 3e-3}, {8, 3, 0.5, 1e-3}, {3, 8, 1.5, 3e-3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.n) + " edges of " + std::to_string(row.per) + " points a loop at " +
                 std::to_string(row.rel));
    freshrun::reset_run();
    const TopoDS_Shape shape = spline_glyph_plate(row.n, row.per, row.depth);
    ASSERT_FALSE(shape.IsNull());
    realmodels::facet_figures r;
    r.facet_rel = row.rel;
    std::string why;
    ASSERT_EQ(realmodels::check_facetting(shape, "glyph plate", &r, &why), 0) << why;
    EXPECT_EQ(r.facetted, r.faces);
    EXPECT_GT(r.gap_edges, 20);
    EXPECT_EQ(r.gap_faults, 0) << "widest " << r.widest_gap << " at tol " << r.tol;
    EXPECT_EQ(r.zero_area_facets, 0);
  }
}

// The plate's planar faces hold dozens of loops: the loop-pair crossing search through the
// loops' boxes and the hole bridging off a heap give the plain scans' facets bit for bit.
TEST(KernelParts, HoledPlateFacetsTheSameWithoutTheSearchShortcuts) {
  const TopoDS_Shape shape = holed_plate(6);
  ASSERT_FALSE(shape.IsNull());
  std::string out[2];
  for (int pass = 0; pass < 2; ++pass) {
    freshrun::reset_run();
    install_layer_services();
    const int crossing = set_crossing_grid_min_points(pass == 0 ? INT_MAX : 0);
    const int bridge = set_bridge_heap_min_points(pass == 0 ? INT_MAX : 0);
    owned_block ob;
    occtimport::imported_model m;
    std::string why;
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
    brep_options.surface_facet_tol = 1e-3 * 60.0 * std::sqrt(2.0);
    face_facet_data d;
    char buf[40];
    out[pass] = std::to_string(facet_brep_solid(&ob.b, m.solids[0], &d)) + " ";
    set_crossing_grid_min_points(crossing);
    set_bridge_heap_min_points(bridge);
    for (int i = 0; i < 3 * d.npts; ++i) {
      std::snprintf(buf, sizeof buf, "%a ", d.points[(std::size_t)i]);
      out[pass] += buf;
    }
    for (int f = 0; f < d.nfacets; ++f) {
      out[pass] += "\n";
      for (int k : d.facets[(std::size_t)f].loops) out[pass] += std::to_string(k) + " ";
    }
    EXPECT_GT(d.nfacets, 1000);
  }
  EXPECT_TRUE(out[0] == out[1]);
}

// Times of the chain on the holed plate at growing n (run by hand in a Release build:
// --gtest_also_run_disabled_tests): the topology check, facetting of the solid and the solid
// validation, beside BRepMesh_IncrementalMesh at the same tolerance (absolute deflection,
// angular 0.5, in one thread). Sizes from HOLED_PLATE_SIZES (default "5 10 20").
TEST(KernelParts, DISABLED_HoledPlateTimes) {
  std::vector<int> sizes = {5, 10, 20};
  if (const char* e = std::getenv("HOLED_PLATE_SIZES")) {
    sizes.clear();
    for (const char* p = e; *p;) {
      char* end;
      const long n = std::strtol(p, &end, 10);
      if (end == p) break;
      sizes.push_back(static_cast<int>(n));
      p = end;
    }
  }
  using clock = std::chrono::steady_clock;
  auto secs = [](clock::time_point a, clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  };
  std::printf("| n | faces | topology check s | facetting s | validation s | total s | ms per face | "
              "library mesh s | facetting / library |\n|---|---|---|---|---|---|---|---|---|\n");
  for (int n : sizes) {
    freshrun::reset_run();
    install_layer_services();
    const TopoDS_Shape shape = holed_plate(n);
    ASSERT_FALSE(shape.IsNull());
    owned_block ob;
    occtimport::imported_model m;
    std::string why;
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
    ASSERT_EQ(m.solids.size(), 1u);
    const double tol = 1e-3 * 10.0 * n * std::sqrt(2.0);
    brep_options.surface_facet_tol = tol;
    const int s = m.solids[0];
    const auto t0 = clock::now();
    {
      testlog::captured_log quiet;
      EXPECT_EQ(check_brep_topology(&ob.b, s), 0);
    }
    const auto t1 = clock::now();
    face_facet_data d;
    EXPECT_EQ(facet_brep_solid(&ob.b, s, &d), 0);
    const auto t2 = clock::now();
    EXPECT_EQ(validate_solid_faces_block(&ob.b, s), 0);
    const auto t3 = clock::now();
    BRepTools::Clean(shape);
    const auto l0 = clock::now();
    BRepMesh_IncrementalMesh mesher(shape, tol, Standard_False, 0.5, Standard_False);
    const auto l1 = clock::now();
    std::printf("| %d | %zu | %.2f | %.2f | %.2f | %.2f | %.1f | %.2f | %.1f |\n", n, m.faces.size(),
                secs(t0, t1), secs(t1, t2), secs(t2, t3), secs(t0, t3),
                1e3 * secs(t0, t3) / static_cast<double>(m.faces.size()), secs(l0, l1),
                secs(t1, t2) / secs(l0, l1));
    std::fflush(stdout);
  }
}

}  // namespace


namespace {

// A solid lofted through five planar closed splines of a wavy ring (a B-spline side of many
// knots), its top rim filleted (a closed B-spline fillet face), cut by a cylinder: upright
// through the fillet and the top cap (through_top) or across through the fillet and the
// side wall.
TopoDS_Shape filleted_wavy_loft_cut(bool through_top) {
  std::vector<TopoDS_Wire> sections;
  for (int k = 0; k < 5; ++k) {
    Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, 13);
    for (int i = 1; i <= 13; ++i) {
      const double a = 2 * M_PI * (i - 1) / 13;
      const double r = 10 * (1 + 0.15 * std::cos(3 * a + 0.7 * k) + 0.05 * std::sin(5 * a - k));
      pts->SetValue(i, gp_Pnt(r * std::cos(a), r * std::sin(a), 8.0 * k));
    }
    GeomAPI_Interpolate in(pts, true, 1e-7);
    in.Perform();
    sections.push_back(wire_of(in.Curve()));
  }
  const TopoDS_Shape body = loft(sections, true);
  BRepFilletAPI_MakeFillet fillet(body);
  for (TopExp_Explorer ex(top_face(body), TopAbs_EDGE); ex.More(); ex.Next())
    fillet.Add(2.5, TopoDS::Edge(ex.Current()));
  fillet.Build();
  if (!fillet.IsDone()) return TopoDS_Shape();
  const TopoDS_Shape cylinder =
      through_top
          ? BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(9.0, 0.7, 20), gp_Dir(0.05, 0.02, 1)), 1.7, 30).Shape()
          : BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-20, 0.9, 30.6), gp_Dir(1, 0.08, 0.02)), 1.3, 40).Shape();
  return BRepAlgoAPI_Cut(fillet.Shape(), cylinder).Shape();
}

}  // namespace

// The fillet's edge with the top cap is an iso line of the fillet, so the fillet's border
// there holds only the edge's ends and the grid's crossings along it, a grid spaced for the
// fillet inside, where its lines bend less; the side's edge with the fillet crosses a grid
// line within the snap distance of a node at 1e-4. One cut a tolerance, where those arose
// (the upright cut at every tolerance, the one across at 1e-3).
TEST(KernelParts, FilletedLoftCutByACylinderMeetsAlongItsEdges) {
  const struct {
    bool through_top;
    double rel;
  } cases[] = {{false, 1e-3}, {true, 5e-4}, {true, 3e-4}, {true, 1e-4}};
  const TopoDS_Shape shapes[2] = {filleted_wavy_loft_cut(false), filleted_wavy_loft_cut(true)};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.through_top ? "upright" : "across") + " cut at " +
                 std::to_string(c.rel));
    freshrun::reset_run();
    realmodels::facet_figures r;
    r.facet_rel = c.rel;
    std::string why;
    const TopoDS_Shape& shape = shapes[c.through_top ? 1 : 0];
    ASSERT_FALSE(shape.IsNull()) << "the library could not make it";
    ASSERT_EQ(realmodels::check_facetting(shape, "filleted loft cut", &r, &why), 0) << why;
    EXPECT_EQ(r.facetted, r.faces);
    EXPECT_GT(r.gap_edges, 0);
    EXPECT_EQ(r.gap_faults, 0) << "widest " << r.widest_gap << " at tol " << r.tol;
  }
}

namespace {

// A flat B-spline patch in z = 0, linear in u through three rows of poles: a wave along x at
// u = 0, a straight row at u = 0.02 and one at u = 1. Its side at u = 0 is an iso line that
// waves in the patch's own plane, while the lines the grid is spaced by, further in, are
// nearly straight; the patch lies flat, so no side of its mesh leaves the surface.
TopoDS_Face flat_patch_with_a_wavy_side() {
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, 25);
  for (int i = 1; i <= 25; ++i) {
    const double x = 10.0 * (i - 1) / 24;
    pts->SetValue(i, gp_Pnt(x, 0.4 * std::sin(1.5 * x), 0));
  }
  GeomAPI_Interpolate in(pts, false, 1e-9);
  in.Perform();
  const Handle(Geom_BSplineCurve) wave = in.Curve();
  const int nv = wave->NbPoles();
  TColgp_Array2OfPnt poles(1, 3, 1, nv);
  for (int j = 1; j <= nv; ++j) {
    const gp_Pnt p = wave->Pole(j);
    poles.SetValue(1, j, p);
    poles.SetValue(2, j, gp_Pnt(p.X(), 0.8, 0));
    poles.SetValue(3, j, gp_Pnt(p.X(), 6.0, 0));
  }
  TColStd_Array1OfReal uk(1, 3), vk(1, wave->NbKnots());
  TColStd_Array1OfInteger um(1, 3), vm(1, wave->NbKnots());
  uk(1) = 0.0, uk(2) = 0.02, uk(3) = 1.0;
  um(1) = 2, um(2) = 1, um(3) = 2;
  wave->Knots(vk);
  wave->Multiplicities(vm);
  Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, uk, vk, um, vm, 1, wave->Degree());
  return BRepBuilderAPI_MakeFace(s, 1e-7).Face();
}

}  // namespace

// The patch's mesh follows every edge within the tolerance: the grid along the wavy side is
// cut until the border's sides along it keep within the tolerance of it.
TEST(KernelParts, FlatPatchMeshFollowsItsWavyIsoSide) {
  const TopoDS_Face face = flat_patch_with_a_wavy_side();
  ASSERT_FALSE(face.IsNull());
  freshrun::reset_run();
  install_layer_services();
  owned_block ob;
  occtimport::imported_model m;
  std::string why;
  ASSERT_EQ(occtimport::import_occt_shape(&ob.b, face, &m, &why), 0) << why;
  ASSERT_EQ(m.faces.size(), 1u);
  const double tol = 1e-2;
  brep_options.surface_facet_tol = tol;
  face_facet_data d;
  int unfacetted = -1;
  ASSERT_EQ(facet_brep_face(&ob.b, m.faces[0].gco_id, &d, &unfacetted), 0);
  EXPECT_EQ(unfacetted, 0);
  // The border measured against itself: each edge's samples within the tolerance of its
  // chain of sides along the edge, whose middles stay near the edge.
  const realmodels::polyline_sides border = realmodels::mesh_border(d);
  ASSERT_EQ(m.edges.size(), 4u);
  for (const auto& [id, edge] : m.edges) {
    const realmodels::edge_gap g = realmodels::measure_edge_gap(edge, border, border, tol);
    EXPECT_FALSE(realmodels::edge_gap_fault(g, edge, tol))
        << "edge " << id << ": missed by " << g.missed << ", vertex off " << g.vertex;
  }
}

namespace {

// A cylinder of radius 7.5 and height 10 with a roof of two planes on top (slopes of 1 in 10
// from a ridge at height 8 through the axis): the ridge meets the cylinder at the angles a
// and a + pi, two vertices of its side face.
TopoDS_Shape roofed_cylinder(double a) {
  const gp_Vec d(std::cos(a), std::sin(a), 0), across(-std::sin(a), std::cos(a), 0), up(0, 0, 1);
  auto at = [&](double s, double h) { return gp_Pnt((s * across + h * up - 20.0 * d).XYZ()); };
  BRepBuilderAPI_MakePolygon roof;
  for (const gp_Pnt& q : {at(-30, 5), at(0, 8), at(30, 5), at(30, 30), at(-30, 30)}) roof.Add(q);
  roof.Close();
  const TopoDS_Shape above = BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(roof.Wire()).Face(), 40.0 * d).Shape();
  return BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(7.5, 10.0).Shape(), above).Shape();
}

}  // namespace

// At 0.00905 the side face's 64 columns each sag 0.998 of the tolerance, and a vertex within a
// hundredth of a column of a grid line is snapped onto it in uv while it stays on its edge: a
// facet side from it across the next column spanned 1.009 columns and sagged 1.016 x the
// tolerance (as on the bottle's neck at 1e-4 of its size, a thread edge's point 0.0008 rad
// past the last column's line).
TEST(KernelParts, CylinderColumnsHoldAVertexSnappedOntoTheirLine) {
  const TopoDS_Shape shape = roofed_cylinder(62.991 * 2.0 * M_PI / 64.0);
  freshrun::reset_run();
  realmodels::facet_figures r;
  r.facet_rel = 0.00905 / sampleparts::vertex_box_size(shape);
  r.measure_deviation = true;
  std::string why;
  ASSERT_EQ(realmodels::check_facetting(shape, "roofed cylinder", &r, &why), 0) << why;
  EXPECT_EQ(r.facetted, r.faces);
  EXPECT_LE(r.deviation, r.tol);
  EXPECT_EQ(r.gap_faults, 0) << "widest " << r.widest_gap << " at tol " << r.tol;
  EXPECT_EQ(r.zero_area_facets, 0);
}
