/*
 * Builds two solids with Open CASCADE, each in a single call and with no state kept between calls.
 * The gear closes one flat outline tooth by tooth, adds the bore as an inner wire and extrudes the
 * face. The loft passes through two wires of quarter arcs, is cut by a cylinder and offset, and
 * the shell that results is made a solid again. A failed offset or solid comes back as a null
 * shape, which callers have to test for.
 */
#include "testsupport/occt_parts.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepLib.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include <cmath>

namespace occtparts {

TopoDS_Shape spur_gear(int z) {
  const double m = 2, rp = m * z / 2, rb = rp * std::cos(20 * M_PI / 180), ra = rp + m,
               rf = rp - 1.25 * m;
  auto inv = [](double a) { return std::tan(a) - a; };
  // At radius r a flank lies half - inv(acos(rb / r)) from the tooth's centre line, which leaves
  // pi / (2z) at rp, so tooth and gap are equally wide there. For z = 20: rb = 18.79, rf = 17.5,
  // ra = 22 and half = 0.0785 + 0.0149 = 0.0934 rad.
  const double half = M_PI / (2 * z) + inv(20 * M_PI / 180);  // half tooth angle at the base
  auto polar = [](double r, double a) { return gp_Pnt(r * std::cos(a), r * std::sin(a), 0); };
  auto flank = [&](double centre, double side) {
    Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, 7);
    for (int k = 0; k < 7; ++k) {
      const double r = rb + (ra - rb) * k / 6.0;
      pts->SetValue(k + 1, polar(r, centre + side * (half - inv(std::acos(rb / r)))));
    }
    GeomAPI_Interpolate in(pts, false, 1e-9);
    in.Perform();
    return in.Curve();
  };
  const gp_Ax2 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  BRepBuilderAPI_MakeWire w;
  for (int t = 0; t < z; ++t) {
    const double c = 2 * M_PI * t / z, next = 2 * M_PI * (t + 1) / z;
    Handle(Geom_BSplineCurve) right = flank(c, -1), left = flank(c, 1);
    // Both flanks are made from base to tip; the left one has to lead back down to keep the
    // outline in one direction.
    left->Reverse();
    // Each edge starts where the one before ended, since the wire builder joins a new edge to what
    // it already holds. The last root arc ends at 2 pi - half, the start of tooth 0, and closes
    // the wire.
    w.Add(BRepBuilderAPI_MakeEdge(polar(rf, c - half), polar(rb, c - half)).Edge());
    w.Add(BRepBuilderAPI_MakeEdge(right).Edge());
    const double tip = half - inv(std::acos(rb / ra));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Circ(axis, ra), c - tip, c + tip).Edge());
    w.Add(BRepBuilderAPI_MakeEdge(left).Edge());
    w.Add(BRepBuilderAPI_MakeEdge(polar(rb, c + half), polar(rf, c + half)).Edge());
    w.Add(BRepBuilderAPI_MakeEdge(gp_Circ(axis, rf), c + half, next - half).Edge());
  }
  BRepBuilderAPI_MakeFace mk(w.Wire());
  const TopoDS_Wire bore = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(axis, 3)).Edge()).Wire();
  // A hole's wire runs against the outer one.
  mk.Add(TopoDS::Wire(bore.Reversed()));
  return BRepPrimAPI_MakePrism(mk.Face(), gp_Vec(0, 0, 6)).Shape();
}

namespace {

// Four quarter arcs of an ellipse of semi-axes a and b (a circle where they are equal) at
// height z.
TopoDS_Wire quarter_arcs(double a, double b, double z) {
  const gp_Ax2 ax(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1));
  BRepBuilderAPI_MakeWire w;
  for (int k = 0; k < 4; ++k) {
    const double t0 = k * M_PI / 2, t1 = (k + 1) * M_PI / 2;
    w.Add(a == b ? BRepBuilderAPI_MakeEdge(gp_Circ(ax, a), t0, t1).Edge()
                 : BRepBuilderAPI_MakeEdge(gp_Elips(ax, a, b), t0, t1).Edge());
  }
  return w.Wire();
}

}  // namespace

TopoDS_Shape offset_bored_loft() {
  BRepOffsetAPI_ThruSections t(true, false);
  t.AddWire(quarter_arcs(12, 8, 0));
  t.AddWire(quarter_arcs(6, 6, 20));
  t.Build();
  // The tool spans z = -1 to 21, past both ends of the loft, so none of its caps coincides with an
  // end face.
  const TopoDS_Shape bore =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 3, 22).Shape();
  BRepOffsetAPI_MakeOffsetShape off;
  // Outward is away from the material: the bore shrinks from radius 3 to 2 and the ends move to z
  // = -1 and 21.
  off.PerformByJoin(BRepAlgoAPI_Cut(t.Shape(), bore).Shape(), 1.0, 1e-4, BRepOffset_Skin, false,
                    false, GeomAbs_Intersection);
  if (!off.IsDone()) return TopoDS_Shape();
  // The offset of a solid comes as its closed shell.
  if (off.Shape().ShapeType() != TopAbs_SHELL) return off.Shape();
  BRepBuilderAPI_MakeSolid mk(TopoDS::Shell(off.Shape()));
  if (!mk.IsDone()) return TopoDS_Shape();
  TopoDS_Solid solid = mk.Solid();
  // Flips the solid if its shell would enclose the unbounded side.
  BRepLib::OrientClosedSolid(solid);
  return solid;
}

}  // namespace occtparts
