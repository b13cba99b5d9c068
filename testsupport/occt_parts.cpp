#include "testsupport/occt_parts.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <cmath>

namespace occtparts {

TopoDS_Shape spur_gear(int z) {
  const double m = 2, rp = m * z / 2, rb = rp * std::cos(20 * M_PI / 180), ra = rp + m,
               rf = rp - 1.25 * m;
  auto inv = [](double a) { return std::tan(a) - a; };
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
    left->Reverse();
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
  mk.Add(TopoDS::Wire(bore.Reversed()));
  return BRepPrimAPI_MakePrism(mk.Face(), gp_Vec(0, 0, 6)).Shape();
}

}  // namespace occtparts
