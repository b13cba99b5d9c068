// The test's measure of a mesh's distance from a face's surface (support/surface_distance.h),
// against the closed form of points set off the surface along its normal: within the
// surface's least radius of curvature the foot is where the point was set off from, so the
// distance is the offset. Probes run up to the poles, across the seams and to the borders,
// where a search bounded by the face's uv box reads far.

#include <gtest/gtest.h>

#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_GTrsf.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "support/occt_brep.h"
#include "support/surface_distance.h"

namespace {

// An ellipsoid (semi-axes 5, 7.5 and 3): a sphere stretched, which makes it a B-spline.
TopoDS_Face ellipsoid() {
  gp_GTrsf g;
  g.SetValue(1, 1, 1.0);
  g.SetValue(2, 2, 1.5);
  g.SetValue(3, 3, 0.6);
  const TopoDS_Shape s = BRepBuilderAPI_GTransform(BRepPrimAPI_MakeSphere(5.0).Shape(), g, true).Shape();
  return TopoDS::Face(TopExp_Explorer(s, TopAbs_FACE).Current());
}

// A vase's side: a cubic B-spline profile from the axis out and up, revolved whole.
TopoDS_Face vase_side() {
  const TopoDS_Edge e = BRepBuilderAPI_MakeEdge(occtbrep::vase_profile_curve()).Edge();
  const TopoDS_Shape s = BRepPrimAPI_MakeRevol(e, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Shape();
  return TopoDS::Face(TopExp_Explorer(s, TopAbs_FACE).Current());
}

TEST(SurfaceDistance, PointsOffTheSurfaceAlongItsNormalUpToPolesSeamsAndBorders) {
  const struct {
    const char* name;
    TopoDS_Face face;
    double offset;  // well within the least radius of curvature
  } rows[] = {{"ellipsoid", ellipsoid(), 0.01}, {"vase", vase_side(), 0.01}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_FALSE(r.face.IsNull());
    const Handle(Geom_Surface) S = BRep_Tool::Surface(r.face);
    double u0, u1, v0, v1;
    BRepTools::UVBounds(r.face, u0, u1, v0, v1);
    surfdist::surface_distance sd(r.face);
    double worst = 0.0;
    int probes = 0;
    // The grid's ends and the values next to them: seams, poles, borders.
    std::vector<double> fu = {0.0, 1e-4, 0.25, 0.5, 0.75, 1.0 - 1e-4, 1.0};
    std::vector<double> fv = {1e-3, 0.01, 0.2, 0.5, 0.8, 0.99, 1.0 - 1e-3};
    for (double a : fu)
      for (double c : fv) {
        const double u = u0 + a * (u1 - u0), v = v0 + c * (v1 - v0);
        GeomLProp_SLProps props(S, u, v, 1, 1e-9);
        if (!props.IsNormalDefined()) continue;
        for (double side : {1.0, -1.0}) {
          const gp_Pnt p = props.Value().Translated(side * r.offset * gp_Vec(props.Normal()));
          const double d = sd.distance(p);
          ASSERT_GE(d, 0.0);
          worst = std::max(worst, std::fabs(d - r.offset));
          ++probes;
        }
      }
    EXPECT_GT(probes, 60);
    EXPECT_LT(worst, 1e-6) << "probes " << probes;
  }
}

}  // namespace
