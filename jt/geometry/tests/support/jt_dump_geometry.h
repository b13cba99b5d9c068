#pragma once
// The NURBS geometry the JT stand-in recorded, read back from its dump and rebuilt as Open
// CASCADE curves and surfaces: the oracle sees only what the writers handed the toolkit.

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <string>
#include <vector>

namespace jtdump {

struct nurbs {
  std::string cls;            // "XYZCurve", "UVCurve", "NURBSSurface"
  int ordinal = 0;
  std::vector<int> create;    // the creation arguments (degree, count / du, dv, nu, nv)
  bool over_limit = false;
  std::vector<double> knots;  // a curve's vector, a surface's u vector
  std::vector<double> vknots;
  std::vector<double> points;
  int dimension = 0;
  int curve_kind = -1;
};

// Every XYZ curve, UV curve and NURBS surface of the dump, in the order written.
std::vector<nurbs> geometry_of(const std::string& dump);
// The only entity of that class in the session's dump (fails the test otherwise).
nurbs only(const std::string& cls);

// Open CASCADE forms (homogeneous points divided by their weights).
Handle(Geom_BSplineCurve) occt_curve(const nurbs& n);
Handle(Geom2d_BSplineCurve) occt_uv_curve(const nurbs& n);
Handle(Geom_BSplineSurface) occt_surface(const nurbs& n);

}  // namespace jtdump
