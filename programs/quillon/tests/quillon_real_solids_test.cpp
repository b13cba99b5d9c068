// Solids modelled by Open CASCADE through the whole chain: the shape is imported into a GCO
// block, the built dresk writes it into a part (B-rep solids through the built kestrow371),
// and the built quillon reads the part back. Volumes and areas are checked against Open
// CASCADE's own figures for the original shape (closed forms where there are some).
#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Line.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeSegment.hxx>
#include <Geom_Plane.hxx>
#include <TopTools_ListOfShape.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <BRepGProp.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <gp_Pln.hxx>
#include <math.hxx>
#include <Geom2d_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <math_Vector.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GProp_GProps.hxx>
#include <gp_GTrsf.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/fsol.h"
#include "geometry/curves/curve_eval.h"
#include "testsupport/occt_import.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::scratch_dir;

constexpr double kPi = 3.14159265358979323846;
constexpr int kMpropsCode = 80001;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct program_log {
  testsupport::program_run run;
  std::string log;
};

std::vector<std::string> chain_environment(const scratch_dir& tmp, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> vars = {"P_SCHEMA=" + tmp.path};
  vars.insert(vars.end(), extra.begin(), extra.end());
  return testsupport::scratch_environment(tmp.path, vars);
}

program_log run_dresk(const scratch_dir& tmp, gco_block* block, const std::vector<std::string>& keywords = {},
                      const std::vector<std::string>& environment = {}) {
  const std::string in = tmp.file("in.gco");
  EXPECT_EQ(write_gco_file(in.c_str(), 0, block->slots, block->count), 0);
  std::vector<std::string> args = {in, tmp.file("part.prt"), "progress_file", tmp.file("dresk.log")};
  args.insert(args.end(), keywords.begin(), keywords.end());
  program_log r;
  r.run = testsupport::run_program(std::string(CAD_BIN_DIR) + "/dresk", args, chain_environment(tmp, environment),
                                   tmp.path);
  r.log = read_file(tmp.file("dresk.log"));
  return r;
}

program_log run_quillon(const scratch_dir& tmp, const std::string& out, const std::vector<std::string>& keywords,
                        const std::vector<std::string>& environment = {}) {
  std::vector<std::string> args = {tmp.file("part.prt"), tmp.file(out), "progress_file", tmp.file(out + ".log")};
  args.insert(args.end(), keywords.begin(), keywords.end());
  program_log r;
  r.run = testsupport::run_program(std::string(CAD_BIN_DIR) + "/quillon", args, chain_environment(tmp, environment),
                                   tmp.path);
  r.log = read_file(tmp.file(out + ".log"));
  return r;
}

int type_of(const gco_block& b, int id) {
  return id >= 0 && id < b.count && b.slots[id].header ? b.slots[id].header->type : -1;
}

std::vector<int> slots_of_type(const gco_block& b, int type) {
  std::vector<int> r;
  for (int i = 0; i < b.count; ++i)
    if (type_of(b, i) == type) r.push_back(i);
  return r;
}

bool mprops_of(gco_block* b, int id, double* volume, double* area, double centre[3] = nullptr) {
  int index = 0;
  if (find_attr_by_code(b, id, kMpropsCode, &index) != 0) return false;
  const attribute& a = b->slots[id].attrs->items[index];
  if (a.kind != 'd' || a.count < (centre ? 5 : 2)) return false;
  *volume = a.values[0].d;
  *area = a.values[1].d;
  for (int k = 0; centre && k < 3; ++k) centre[k] = a.values[2 + k].d;
  return true;
}

// Open CASCADE's figures for a shape; `size` is its box's diagonal, the scale of the centre.
struct occt_mass {
  double volume = 0, area = 0;
  gp_Pnt centre;
  double size = 0;
};
occt_mass mass_of(const TopoDS_Shape& s) {
  GProp_GProps v, a;
  BRepGProp::VolumeProperties(s, v, 1e-9);
  BRepGProp::SurfaceProperties(s, a, 1e-9);
  Bnd_Box box;
  BRepBndLib::Add(s, box);
  return {v.Mass(), a.Mass(), v.CentreOfMass(), std::sqrt(box.SquareExtent())};
}

// The run's output holds one solid with the volume and area wanted, to `relative`, and its
// centre, to `relative` of the solid's size.
void expect_solid_mass(const scratch_dir& tmp, const program_log& q, const occt_mass& want, double relative) {
  gco_block back;
  ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &back), 0) << q.log;
  const std::vector<int> solids = slots_of_type(back, GCO_BSOLID);
  ASSERT_EQ(solids.size(), 1u) << q.log;
  EXPECT_TRUE(slots_of_type(back, GCO_OSOLID).empty()) << q.log;
  double volume = 0, area = 0, centre[3] = {0, 0, 0};
  ASSERT_TRUE(mprops_of(&back, solids[0], &volume, &area, centre)) << q.log;
  EXPECT_NEAR(volume, want.volume, relative * want.volume);
  EXPECT_NEAR(area, want.area, relative * want.area);
  EXPECT_NEAR(centre[0], want.centre.X(), relative * want.size);
  EXPECT_NEAR(centre[1], want.centre.Y(), relative * want.size);
  EXPECT_NEAR(centre[2], want.centre.Z(), relative * want.size);
  free_gco_block(&back);
}

// dresk's run on a block it writes only in part: completion 1 and confirm 2. The block is
// freed.
program_log run_dresk_losing(const scratch_dir& tmp, gco_block* block) {
  const program_log dresk = run_dresk(tmp, block, {"confirm", "3"});
  free_gco_block(block);
  EXPECT_EQ(dresk.run.exit_code, 1) << dresk.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm3")), "2," + tmp.file("part.prt") + "\n") << dresk.log;
  return dresk;
}

// A solid of one shell of these faces.
TopoDS_Solid solid_of(const std::vector<TopoDS_Shape>& faces) {
  BRep_Builder B;
  TopoDS_Shell shell;
  B.MakeShell(shell);
  for (const TopoDS_Shape& f : faces) B.Add(shell, f);
  TopoDS_Solid solid;
  B.MakeSolid(solid);
  B.Add(solid, shell);
  return solid;
}

// A solid of copies of a shape's faces: no two of them share an edge.
TopoDS_Solid solid_of_loose_faces(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Shape> faces;
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) faces.push_back(BRepBuilderAPI_Copy(f.Current()).Shape());
  return solid_of(faces);
}

// The block of one shape, imported.
bool import_shape(const TopoDS_Shape& s, gco_block* block) {
  occtimport::imported_model model;
  std::string why;
  const int rc = occtimport::import_occt_shape(block, s, &model, &why);
  EXPECT_EQ(rc, 0) << why;
  return rc == 0;
}

TopoDS_Shape sphere_cut() {
  const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(10.0).Shape();
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-20, -20, 5), gp_Pnt(20, 20, 20)).Shape();
  return BRepAlgoAPI_Cut(sphere, box).Shape();
}

// Gauss-Legendre nodes and weights of order n on [-1, 1].
void gauss_legendre(int n, std::vector<double>* x, std::vector<double>* w) {
  x->assign(n, 0.0);
  w->assign(n, 0.0);
  for (int i = 0; i < n; ++i) {
    double t = std::cos(kPi * (i + 0.75) / (n + 0.5)), d = 0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1, p1 = t;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * t * p1 - (k - 1) * p0) / k;
        p0 = p1, p1 = p2;
      }
      d = n * (t * p1 - p0) / (t * t - 1);
      const double dt = p1 / d;
      t -= dt;
      if (std::fabs(dt) < 1e-16) break;
    }
    (*x)[i] = t, (*w)[i] = 2 / ((1 - t * t) * d * d);
  }
}

// The area of the ellipsoid of semi-axes a, b, c below the plane z = h, by its parameters
// (x, y, z) = (a cos p cos t, b cos p sin t, c sin p): the trapezoid rule round t (exact to
// rounding on a smooth periodic integrand) and Gauss-Legendre pieces up p; to 1e-14.
double ellipsoid_area_below(double a, double b, double c, double h) {
  constexpr int nt = 512, pieces = 16, order = 12;
  std::vector<double> x, w;
  gauss_legendre(order, &x, &w);
  const double lo = -kPi / 2, hi = std::asin(h / c);
  double sum = 0;
  for (int i = 0; i < pieces; ++i) {
    const double p0 = lo + (hi - lo) * i / pieces, p1 = lo + (hi - lo) * (i + 1) / pieces;
    for (int g = 0; g < order; ++g) {
      const double p = (p0 + p1) / 2 + (p1 - p0) / 2 * x[g], cp = std::cos(p), sp = std::sin(p);
      double row = 0;
      for (int k = 0; k < nt; ++k) {
        const double t = 2 * kPi * k / nt, ct = std::cos(t), st = std::sin(t);
        row += cp * std::sqrt(b * b * c * c * cp * cp * ct * ct + a * a * c * c * cp * cp * st * st +
                              a * a * b * b * sp * sp);
      }
      sum += row * 2 * kPi / nt * w[g] * (p1 - p0) / 2;
    }
  }
  return sum;
}

// The ellipsoid of semi-axes 12, 8, 5: a sphere stretched into B-spline faces.
TopoDS_Shape ellipsoid() {
  gp_GTrsf g;
  g.SetValue(1, 1, 12.0);
  g.SetValue(2, 2, 8.0);
  g.SetValue(3, 3, 5.0);
  return BRepBuilderAPI_GTransform(BRepPrimAPI_MakeSphere(1.0).Shape(), g, Standard_True).Shape();
}

// The ellipsoid, its top above z = 2 cut off.
TopoDS_Shape ellipsoid_cut() {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-20, -20, 2), gp_Pnt(20, 20, 20)).Shape();
  return BRepAlgoAPI_Cut(ellipsoid(), box).Shape();
}

TopoDS_Shape tilted_torus_cut() {
  const TopoDS_Shape t = BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0.2, 0.1, 1)), 20.0, 5.0).Shape();
  return BRepAlgoAPI_Cut(t, BRepPrimAPI_MakeBox(gp_Pnt(-40, -40, 5), gp_Pnt(40, 40, 40)).Shape()).Shape();
}

TopoDS_Shape cone_on_cylinder() {
  const TopoDS_Shape cyl = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 10.0, 20.0).Shape();
  const TopoDS_Shape cone =
      BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(3, 1, 15), gp_Dir(0.1, 0.2, 1)), 6.0, 1.0, 15.0).Shape();
  return BRepAlgoAPI_Fuse(cyl, cone).Shape();
}

// A round knob: a cylinder of radius `r0` and height `h` on `axis` with both rim edges
// filleted by `f`: the fillets are quarter tori whose circles on the flat faces run round
// the bottom and the top of the tube, where a point's latitude moves by the square root of
// its height's rounding.
TopoDS_Shape rounded_cylinder(const gp_Ax2& axis, double r0, double h, double f) {
  const TopoDS_Shape cyl = BRepPrimAPI_MakeCylinder(axis, r0, h).Shape();
  BRepFilletAPI_MakeFillet fillet(cyl);
  for (TopExp_Explorer ex(cyl, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& E = TopoDS::Edge(ex.Current());
    if (BRepAdaptor_Curve(E).GetType() == GeomAbs_Circle) fillet.Add(f, E);
  }
  return fillet.Shape();
}

// Its volume and area by Pappus: each rim loses a square of f less a quarter disc, swept
// round; each fillet is a quarter torus of radii r0 - f and f.
occt_mass rounded_cylinder_mass(double r0, double h, double f) {
  const double swept = (r0 - f / 2) * f * f - (r0 - f + 4 * f / (3 * kPi)) * kPi * f * f / 4;
  occt_mass mass;
  mass.volume = kPi * r0 * r0 * h - 2 * 2 * kPi * swept;
  mass.area = 2 * kPi * (r0 - f) * (r0 - f) + 2 * kPi * r0 * (h - 2 * f) + 2 * 2 * kPi * f * ((r0 - f) * kPi / 2 + f);
  return mass;
}

// A ball of radius r0 bored through by a cylinder of radius a parallel to z, its axis b
// off the centre (a + b < r0): the edges are Open CASCADE's approximations of the two
// intersection curves.
TopoDS_Shape ball_bored_off_centre(double r0, double a, double b) {
  const TopoDS_Shape cyl = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(b, 0, -2 * r0), gp::DZ()), a, 4 * r0).Shape();
  return BRepAlgoAPI_Cut(BRepPrimAPI_MakeSphere(r0).Shape(), cyl).Shape();
}

// Its volume and area from the integrals over the bore's disc (Gauss in the radius,
// trapezoids round the periodic angle, both far past 1e-12): the ball less the column of
// height 2 sqrt(r0^2 - rho^2), the sphere less its two caps over the disc, and the bore's
// wall.
occt_mass ball_bored_off_centre_mass(double r0, double a, double b) {
  constexpr int kRadial = 30, kRound = 400;
  math_Vector x(1, kRadial), w(1, kRadial);
  math::GaussPoints(kRadial, x);
  math::GaussWeights(kRadial, w);
  double column = 0, caps = 0, wall = 0;
  const double dt = 2 * kPi / kRound;
  for (int j = 0; j < kRound; ++j) {
    const double t = dt * j;
    for (int i = 1; i <= kRadial; ++i) {
      const double s = a / 2 * (1 + x(i)), ws = w(i) * a / 2 * s * dt;
      const double h = std::sqrt(r0 * r0 - (b * b + s * s + 2 * b * s * std::cos(t)));
      column += ws * 2 * h;
      caps += ws * 2 * r0 / h;
    }
    wall += 2 * std::sqrt(r0 * r0 - (b * b + a * a + 2 * a * b * std::cos(t))) * a * dt;
  }
  occt_mass mass;
  mass.volume = 4.0 / 3.0 * kPi * r0 * r0 * r0 - column;
  mass.area = 4 * kPi * r0 * r0 - caps + wall;
  return mass;
}

// Open CASCADE's bottle, 50 wide, 30 thick and 70 high: a profile of two lines and an
// arc and their mirror image extruded, every edge filleted (cylinders, tori and spheres), a
// neck fused on top and the whole hollowed to a wall of 0.6 through the neck's top face.
TopoDS_Shape bottle() {
  const double W = 50.0, T = 30.0, H = 70.0;
  const gp_Pnt p1(-W / 2, 0, 0), p2(-W / 2, -T / 4, 0), p3(0, -T / 2, 0), p4(W / 2, -T / 4, 0), p5(W / 2, 0, 0);
  const TopoDS_Edge e1 = BRepBuilderAPI_MakeEdge(GC_MakeSegment(p1, p2).Value());
  const TopoDS_Edge e2 = BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(p2, p3, p4).Value());
  const TopoDS_Edge e3 = BRepBuilderAPI_MakeEdge(GC_MakeSegment(p4, p5).Value());
  const TopoDS_Wire half = BRepBuilderAPI_MakeWire(e1, e2, e3);
  gp_Trsf mirror;
  mirror.SetMirror(gp::OX());
  BRepBuilderAPI_MakeWire profile;
  profile.Add(half);
  profile.Add(TopoDS::Wire(BRepBuilderAPI_Transform(half, mirror).Shape()));
  TopoDS_Shape body = BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(profile.Wire()).Face(), gp_Vec(0, 0, H)).Shape();
  BRepFilletAPI_MakeFillet fillet(body);
  for (TopExp_Explorer e(body, TopAbs_EDGE); e.More(); e.Next()) fillet.Add(T / 12, TopoDS::Edge(e.Current()));
  body = fillet.Shape();
  const TopoDS_Shape neck = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, H), gp::DZ()), T / 4, H / 10).Shape();
  body = BRepAlgoAPI_Fuse(body, neck).Shape();
  TopoDS_Face top;
  double z = -1.0;
  for (TopExp_Explorer f(body, TopAbs_FACE); f.More(); f.Next()) {
    const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(TopoDS::Face(f.Current())));
    if (!plane.IsNull() && plane->Location().Z() > z) z = plane->Location().Z(), top = TopoDS::Face(f.Current());
  }
  TopTools_ListOfShape open;
  open.Append(top);
  BRepOffsetAPI_MakeThickSolid thick;
  thick.MakeThickSolidByJoin(body, open, -T / 50, 1e-3);
  return thick.Shape();
}

// A prism `length` long in y over the trapezoid of bases `bottom` at z = 0 and `top` (the
// wider) at z = h, every edge rounded by r. Its corners on the top are sphere patches with
// an arc past a right angle, which passes through the poles of its other arcs' axes.
TopoDS_Shape rounded_trapezoid_prism(double bottom, double top, double h, double length, double r) {
  const double d = (top - bottom) / 2;
  BRepBuilderAPI_MakePolygon poly(gp_Pnt(d, 0, 0), gp_Pnt(d + bottom, 0, 0), gp_Pnt(top, 0, h), gp_Pnt(0, 0, h),
                                  Standard_True);
  const TopoDS_Shape body =
      BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(poly.Wire()).Face(), gp_Vec(0, length, 0)).Shape();
  BRepFilletAPI_MakeFillet fillet(body);
  for (TopExp_Explorer e(body, TopAbs_EDGE); e.More(); e.Next()) fillet.Add(r, TopoDS::Edge(e.Current()));
  return fillet.Shape();
}

// Its volume and area: the prism offset inwards by r and swelled by a ball of r (Steiner's
// formula), the offset trapezoid's area and perimeter by the cotangents of its half angles.
occt_mass rounded_trapezoid_prism_mass(double bottom, double top, double h, double length, double r) {
  const double side = std::hypot((top - bottom) / 2, h);
  const double cots = 4 * side / h;  // over the four corners: 2 (cot(a/2) + tan(a/2)) = 4 / sin a
  const double area = (bottom + top) / 2 * h - r * (bottom + top + 2 * side) + r * r * cots;
  const double perimeter = bottom + top + 2 * side - 2 * r * cots;
  const double l = length - 2 * r;
  const double v = area * l, s = 2 * area + perimeter * l, m = kPi * l + kPi * perimeter / 2;
  occt_mass mass;
  mass.volume = v + s * r + m * r * r + 4.0 / 3.0 * kPi * r * r * r;
  mass.area = s + 2 * m * r + 4 * kPi * r * r;
  return mass;
}

}  // namespace

// A torus whole and cut in four ways, a sphere cut by a plane, an ellipsoid whole and cut by
// a plane, a cone fused on a cylinder, a hollowed bottle, a rounded box and a rounded prism
// at two turns, each through dresk and back through quillon with mprops: each solid comes
// back with its closed forms where there are some, else with the volume and area Open
// CASCADE gives the original: on analytic faces to 1e-9 (where the cut's uv curves cross
// the surface's parameters too), on B-spline faces to 1e-7. The ellipsoid's area has no
// closed form; it is held to a quadrature over the ellipsoid's parameters (Open CASCADE's
// own figure for it is 1.4e-7 off even asked for 1e-12).
TEST(QuillonRealSolids, MassPropertiesOfCurvedSolids) {
  const double R = 20.0, r = 5.0;
  const TopoDS_Shape torus = BRepPrimAPI_MakeTorus(R, r).Shape();
  const double a = 12.0, b = 8.0, e = 5.0, h = 2.0;  // the cut ellipsoid
  const occt_mass rounded = rounded_trapezoid_prism_mass(32.0, 40.0, 20.0, 30.0, 2.0);
  const occt_mass box = rounded_trapezoid_prism_mass(30.0, 30.0, 20.0, 40.0, 3.0);
  const occt_mass knob = rounded_cylinder_mass(3.0, 4.0, 0.5);
  const occt_mass bored = ball_bored_off_centre_mass(10.0, 3.0, 4.0);
  gp_Trsf quarter;
  quarter.SetRotation(gp::OY(), kPi / 2);
  const struct {
    const char* name;
    TopoDS_Shape shape;
    double volume, area;  // closed forms, or 0 for Open CASCADE's
    double relative;      // tolerance
    bool occt_exact;      // Open CASCADE's figures meet the closed forms to 1e-9
  } cases[] = {
      {"torus", torus, 2 * kPi * kPi * R * r * r, 4 * kPi * kPi * R * r, 1e-9, true},
      {"sphere cut", sphere_cut(), 4.0 / 3.0 * kPi * 1000.0 - kPi * 25.0 * 25.0 / 3.0,
       400.0 * kPi - 100.0 * kPi + 75.0 * kPi, 1e-9, true},
      {"ellipsoid", ellipsoid(), 4.0 / 3.0 * kPi * a * b * e, ellipsoid_area_below(a, b, e, e), 1e-7, false},
      {"ellipsoid cut", ellipsoid_cut(), kPi * a * b * (h + e - (h * h * h + e * e * e) / (3 * e * e)),
       ellipsoid_area_below(a, b, e, h) + kPi * a * b * (1 - h * h / (e * e)), 1e-7, false},
      {"half torus",
       BRepAlgoAPI_Cut(torus, BRepPrimAPI_MakeBox(gp_Pnt(0, -40, -40), gp_Pnt(40, 40, 40)).Shape()).Shape(),
       kPi * kPi * R * r * r, 2 * kPi * kPi * R * r + 2 * kPi * r * r, 1e-9, true},
      // Plane sections across a tilted torus, across a torus off its axis, a box's corner
      // in a torus and a cone leaning on a cylinder: their uv curves cross the surfaces'
      // parameters.
      {"tilted torus cut", tilted_torus_cut(), 0.0, 0.0, 1e-9, false},
      {"torus cut off its axis",
       BRepAlgoAPI_Cut(torus, BRepPrimAPI_MakeBox(gp_Pnt(18, -40, -40), gp_Pnt(40, 40, 40)).Shape()).Shape(), 0.0, 0.0,
       1e-9, false},
      {"torus cut by a box corner",
       BRepAlgoAPI_Cut(torus, BRepPrimAPI_MakeBox(gp_Pnt(10, 10, 1), gp_Pnt(40, 40, 40)).Shape()).Shape(), 0.0, 0.0,
       1e-9, false},
      {"cone on a cylinder", cone_on_cylinder(), 0.0, 0.0, 1e-9, false},
      {"bottle", bottle(), 0.0, 0.0, 1e-9, false},
      // On an axis a float's rounding off y, as a knob of Open CASCADE's sample cooker.
      {"rounded knob",
       rounded_cylinder(gp_Ax2(gp_Pnt(135.266983296469, 209.605518019427, 67), gp_Dir(7.54978994762441e-08, -1, 0)),
                        3.0, 4.0, 0.5),
       knob.volume, knob.area, 1e-9, true},
      // Open CASCADE's own figures are 1e-10 off here.
      {"ball bored off centre", ball_bored_off_centre(10.0, 3.0, 4.0), bored.volume, bored.area, 1e-9, false},
      // Square corners, which the frame square to the face takes too.
      {"rounded box", rounded_trapezoid_prism(30.0, 30.0, 20.0, 40.0, 3.0), box.volume, box.area, 1e-9, true},
      // Sphere corners where the top overhangs the sides: an arc past a right angle passes
      // through a pole of the sphere's own axis and of each other arc's axis.
      {"rounded trapezoid prism", rounded_trapezoid_prism(32.0, 40.0, 20.0, 30.0, 2.0), rounded.volume, rounded.area,
       1e-9, true},
      {"rounded trapezoid prism turned",
       BRepBuilderAPI_Transform(rounded_trapezoid_prism(32.0, 40.0, 20.0, 30.0, 2.0), quarter, Standard_True).Shape(),
       rounded.volume, rounded.area, 1e-9, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scratch_dir tmp;
    occt_mass want = mass_of(c.shape);
    if (c.volume > 0) {
      if (c.occt_exact) {
        EXPECT_NEAR(want.volume, c.volume, 1e-9 * c.volume);
        EXPECT_NEAR(want.area, c.area, 1e-9 * c.area);
      }
      want.volume = c.volume;
      want.area = c.area;
    }
    gco_block block;
    ASSERT_TRUE(import_shape(c.shape, &block));
    const program_log dresk = run_dresk(tmp, &block);
    free_gco_block(&block);
    EXPECT_EQ(dresk.run.exit_code, 0) << dresk.log;
    const program_log q = run_quillon(tmp, "back.gco", {"mprops"});
    EXPECT_EQ(q.run.exit_code, 0) << q.log;
    EXPECT_FALSE(has(q.log, "evaluating mass properties")) << q.log;
    expect_solid_mass(tmp, q, want, c.relative);
  }
}

// When the kernel cannot give a solid's mass properties the solid is written without them
// (never with zeros), the failure is in the run log and the run confirms 2: the output lacks
// what the run was asked to write; the GCO file was written, so the completion code is 0.
// dresk whose NX cannot give them fails its solid step: completion 1, confirm 2.
TEST(QuillonRealSolids, MassPropertiesNotComputedAreNotWritten) {
  scratch_dir tmp;
  gco_block block;
  ASSERT_TRUE(import_shape(BRepPrimAPI_MakeTorus(20.0, 5.0).Shape(), &block));
  const program_log failed = run_dresk(tmp, &block, {"mprops", "confirm", "3"},
                                      {"NXK_FAULTS=UF_MODL_ask_mass_props_3d:1:990008"});
  EXPECT_EQ(failed.run.exit_code, 1) << failed.log;
  EXPECT_TRUE(has(failed.log, "calling UF_MODL_ask_mass_props_3d")) << failed.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm3")), "2," + tmp.file("part.prt") + "\n");
  const program_log dresk = run_dresk(tmp, &block);
  free_gco_block(&block);
  ASSERT_EQ(dresk.run.exit_code, 0) << dresk.log;
  const program_log q =
      run_quillon(tmp, "back.gco", {"mprops", "confirm", "2"}, {"PSK_FAULTS=PK_TOPOL_eval_mass_props:1:9003"});
  EXPECT_TRUE(has(q.log, "ERROR 9003 evaluating mass properties for region")) << q.log;
  EXPECT_EQ(q.run.exit_code, 0) << q.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm2")), "2," + tmp.file("back.gco") + "\n");
  gco_block back;
  ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &back), 0) << q.log;
  const std::vector<int> solids = slots_of_type(back, GCO_BSOLID);
  ASSERT_EQ(solids.size(), 1u) << q.log;
  double volume = -1, area = -1;
  EXPECT_FALSE(mprops_of(&back, solids[0], &volume, &area)) << volume << " " << area;
  free_gco_block(&back);
}

namespace {

// A circle of `radius` across the spine's start, swept along it as a solid.
TopoDS_Shape swept_circle(const TopoDS_Edge& spine, double radius) {
  gp_Pnt p;
  gp_Vec t;
  BRepAdaptor_Curve ac(spine);
  ac.D1(ac.FirstParameter(), p, t);
  const gp_Circ circle(gp_Ax2(p, gp_Dir(t)), radius);
  const TopoDS_Wire profile = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle));
  const TopoDS_Wire path = BRepBuilderAPI_MakeWire(spine);
  BRepOffsetAPI_MakePipeShell pipe(path);
  pipe.SetMode(Standard_False);
  pipe.Add(profile);
  pipe.Build();
  pipe.MakeSolid();
  return pipe.Shape();
}

// A spring: a circle of radius 1 swept along `turns` turns of a helix of radius 10 and pitch
// 4, closed by its two end discs. Open CASCADE approximates the swept face by pieces joined
// at knots of full multiplicity whose control rows bend there (by 5e-6 rad over two turns,
// 3e-5 over six) while the surface's normals agree across every join within 3e-9 rad.
TopoDS_Shape spring(double turns) {
  Handle(Geom_CylindricalSurface) cyl = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), 10.0);
  const double pitch = 4.0;
  const gp_Lin2d line(gp_Pnt2d(0, 0), gp_Dir2d(2 * kPi, pitch));
  const double length = turns * std::hypot(2 * kPi, pitch);
  Handle(Geom2d_TrimmedCurve) seg = new Geom2d_TrimmedCurve(new Geom2d_Line(line), 0.0, length);
  TopoDS_Edge helix = BRepBuilderAPI_MakeEdge(seg, cyl);
  BRepLib::BuildCurves3d(helix);
  return swept_circle(helix, 1.0);
}

// A one-face sheet of two bilinear pieces folded along their common edge by `angle` radians.
TopoDS_Shape folded_sheet(double angle) {
  TColgp_Array2OfPnt poles(1, 3, 1, 2);
  for (int j = 1; j <= 2; ++j) {
    const double y = 20.0 * (j - 1);
    poles(1, j) = gp_Pnt(0, y, 0);
    poles(2, j) = gp_Pnt(20, y, 0);
    poles(3, j) = gp_Pnt(20 + 20 * std::cos(angle), y, 20 * std::sin(angle));
  }
  TColStd_Array1OfReal uk(1, 3), vk(1, 2);
  uk(1) = 0, uk(2) = 1, uk(3) = 2, vk(1) = 0, vk(2) = 1;
  TColStd_Array1OfInteger um(1, 3), vm(1, 2);
  um(1) = 2, um(2) = 1, um(3) = 2, vm(1) = vm(2) = 2;
  Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, uk, vk, um, vm, 1, 1);
  return BRepBuilderAPI_MakeFace(s, 1e-7).Face();
}

}  // namespace

// Helical sweeps through kestrow371 and dresk: the kernel judges a join by the surface's
// own normals, so each spring makes a solid that comes back with Open CASCADE's volume and
// area. A sheet folded by 1e-5 rad at a join is a surface the kernel refuses as
// discontinuous (129): the sheet fails, the run says so and confirms 2.
TEST(QuillonRealSolids, HelicalSweeps) {
  for (const double turns : {2.0, 3.0, 6.0}) {
    SCOPED_TRACE(turns);
    const TopoDS_Shape s = spring(turns);
    const occt_mass want = mass_of(s);
    EXPECT_NEAR(want.volume, kPi * turns * std::hypot(2 * kPi * 10.0, 4.0), 1e-3 * want.volume);
    scratch_dir tmp;
    gco_block block;
    ASSERT_TRUE(import_shape(s, &block));
    // Without NX's healing: its consistency checks of the degree-10 face take seconds.
    const program_log dresk = run_dresk(tmp, &block, {"no_heal_nx", "confirm", "3"});
    free_gco_block(&block);
    EXPECT_EQ(dresk.run.exit_code, 0) << dresk.log;
    EXPECT_EQ(read_file(tmp.file("qv_confirm3")), "0," + tmp.file("part.prt") + "\n");
    EXPECT_TRUE(has(dresk.log, "|      1      |      1           |      0        |\n")) << dresk.log;
    EXPECT_FALSE(has(dresk.log, "Error 129")) << dresk.log;
    const program_log q = run_quillon(tmp, "back.gco", {"mprops"});
    expect_solid_mass(tmp, q, want, 1e-7);
  }
  scratch_dir tmp;
  gco_block block;
  ASSERT_TRUE(import_shape(folded_sheet(1e-5), &block));
  const program_log dresk = run_dresk(tmp, &block, {"confirm", "3"});
  free_gco_block(&block);
  EXPECT_TRUE(has(dresk.log, "Error 129 in creation of surface\n")) << dresk.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm3")), "2," + tmp.file("part.prt") + "\n") << dresk.log;
}

namespace {

// A bolt: a hexagonal head (across flats 16, height 6) on a shank of radius 4 and length 30
// with a conical tip 1 long down to radius 3, as one solid whose faces are all apart: each face has edges of its
// own, so no two faces share an edge and kestrow cannot make a solid of them.
TopoDS_Shape loose_bolt() {
  BRepBuilderAPI_MakePolygon hex;
  for (int k = 0; k < 6; ++k) {
    const double a = kPi / 3.0 * k;
    hex.Add(gp_Pnt(16.0 / std::sqrt(3.0) * std::cos(a), 16.0 / std::sqrt(3.0) * std::sin(a), 0.0));
  }
  hex.Close();
  const TopoDS_Shape head = BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(hex.Wire()).Face(), gp_Vec(0, 0, 6)).Shape();
  const TopoDS_Shape shank = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -30), gp::DZ()), 4.0, 30.0).Shape();
  const TopoDS_Shape tip = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, -31), gp::DZ()), 3.0, 4.0, 1.0).Shape();
  return solid_of_loose_faces(BRepAlgoAPI_Fuse(BRepAlgoAPI_Fuse(head, shank).Shape(), tip).Shape());
}

}  // namespace

// A bolt whose faces kestrow cannot make into a solid comes into the part as one-face
// sheets: each keeps a positive area (the shank and the tip, on closed surfaces, came out
// negative), none is deleted as tiny or superfluous, and every face comes back with about
// its Open CASCADE area.
TEST(QuillonRealSolids, BoltOfOneFaceSheetsKeepsEverySheet) {
  const TopoDS_Shape bolt = loose_bolt();
  std::vector<double> areas;
  for (TopExp_Explorer f(bolt, TopAbs_FACE); f.More(); f.Next()) {
    GProp_GProps a;
    BRepGProp::SurfaceProperties(f.Current(), a);
    areas.push_back(a.Mass());
  }
  scratch_dir tmp;
  gco_block block;
  ASSERT_TRUE(import_shape(bolt, &block));
  // Without sewing the faces stay one-face sheets; debug prints the area of each.
  const program_log dresk = run_dresk(tmp, &block, {"nosew", "debug"});
  free_gco_block(&block);
  EXPECT_TRUE(has(dresk.log, "INFO : No. of sheet bodies flagged for keeping = 11\n")) << dresk.log;
  EXPECT_FALSE(has(dresk.log, "Deleted (tiny + superfluous) sheet body")) << dresk.log;
  EXPECT_FALSE(has(dresk.log, "Surface area = -")) << dresk.log;
  const program_log q = run_quillon(tmp, "back.gco", {"mprops"});
  gco_block back;
  ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &back), 0) << q.log;
  const std::vector<int> sheets = slots_of_type(back, GCO_OSOLID);
  ASSERT_EQ(sheets.size(), areas.size()) << q.log;
  std::vector<double> back_areas;
  for (int id : sheets) {
    double volume = 0, area = 0;
    ASSERT_TRUE(mprops_of(&back, id, &volume, &area)) << id;
    back_areas.push_back(area);
  }
  std::sort(areas.begin(), areas.end());
  std::sort(back_areas.begin(), back_areas.end());
  // The per-face sheets kestrow makes bound their circular edges a little off the circle.
  for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(back_areas[i], areas[i], 1e-3 * areas[i]) << i;
  free_gco_block(&back);
}

// Several solids, one of whose faces cannot be read (the kernel's surface readout fails on
// the box's first face): that body alone is written as open pieces, the others whole; the
// run log names the body as an error and the run confirms 2 (a solid read that the file
// holds open), its completion code 0 (the file was written).
TEST(QuillonRealSolids, FailedFaceLosesOnlyItsBody) {
  BRep_Builder B;
  TopoDS_Compound c;
  B.MakeCompound(c);
  B.Add(c, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape());
  B.Add(c, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30, 0, 0), gp::DZ()), 4.0, 10.0).Shape());
  B.Add(c, BRepPrimAPI_MakeSphere(gp_Pnt(60, 0, 0), 5.0).Shape());
  B.Add(c, BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(90, 0, 0), gp::DZ()), 10.0, 2.0).Shape());
  scratch_dir tmp;
  gco_block block;
  ASSERT_TRUE(import_shape(c, &block));
  const program_log dresk = run_dresk(tmp, &block);
  free_gco_block(&block);
  ASSERT_EQ(dresk.run.exit_code, 0) << dresk.log;
  const program_log q = run_quillon(tmp, "back.gco", {"confirm", "2"}, {"PSK_FAULTS=OUTSUR:1:9003"});
  EXPECT_TRUE(has(q.log, "Error 9003 in reading surface data for face id ")) << q.log;
  const size_t named = q.log.find("ERROR: PS Solid body tag ");
  ASSERT_NE(named, std::string::npos) << q.log;
  EXPECT_NE(q.log.find(" type open solid\n", named), std::string::npos) << q.log;
  EXPECT_EQ(q.run.exit_code, 0) << q.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm2")), "2," + tmp.file("back.gco") + "\n");
  gco_block back;
  ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &back), 0) << q.log;
  // The cylinder, sphere and torus whole; the box's faces in open solids, none lost.
  EXPECT_EQ(slots_of_type(back, GCO_BSOLID).size(), 3u) << q.log;
  int open_faces = 0;
  for (int id : slots_of_type(back, GCO_OSOLID))
    open_faces += bsolid_face_count(static_cast<const gco::bsolid*>(back.slots[id].record));
  EXPECT_EQ(open_faces, 6) << q.log;
  free_gco_block(&back);
  // mavrin's confirm code adds the 2 to the read error's 1.
  const testsupport::program_run m = testsupport::run_program(
      std::string(CAD_BIN_DIR) + "/mavrin", {tmp.file("part.prt"), tmp.file("rezur"), "confirm", "5"},
      chain_environment(tmp, {"PSK_FAULTS=OUTSUR:1:9003"}), tmp.path);
  EXPECT_EQ(m.exit_code, 0) << m.out;
  EXPECT_EQ(read_file(tmp.file("qv_confirm5")), "3\n");
}

namespace {

// A plate 40 x 40 x 10 with a through hole of radius 5 countersunk to radius 8 at the top,
// and a round boss of radius 4 and height 6 on it, as one solid whose faces are all apart.
// The hole and the countersink face the axis (their faces run with our inward analytic
// normals), the boss faces away from it (against them).
TopoDS_Shape loose_plate() {
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(-20, -20, 0), gp_Pnt(20, 20, 10)).Shape();
  const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp::DZ()), 5.0, 12.0).Shape();
  const TopoDS_Shape sink = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 7), gp::DZ()), 5.0, 8.0, 3.0).Shape();
  const TopoDS_Shape boss = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(12, 12, 10), gp::DZ()), 4.0, 6.0).Shape();
  const TopoDS_Shape cut = BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(plate, hole).Shape(), sink).Shape();
  return solid_of_loose_faces(BRepAlgoAPI_Fuse(cut, boss).Shape());
}

}  // namespace

// The plate's faces through dresk as one-face sheets, the boss's face turned for the kernel
// without its surface: each face is made at the first try (the two uses of a seam meet in uv),
// no edge is lost on reading it back (a circle bounded by the seam's two vertices is the whole
// circle), every sheet keeps a positive area, and each comes back with its Open CASCADE area
// within what the kernel's fit of its edges on the surface allows (1e-5 m, 0.01 mm, along
// the boundary).
TEST(QuillonRealSolids, PlateOfOneFaceSheets) {
  const TopoDS_Shape plate = loose_plate();
  struct face_size {
    double area, perimeter;
  };
  std::vector<face_size> want;
  for (TopExp_Explorer f(plate, TopAbs_FACE); f.More(); f.Next()) {
    GProp_GProps a, l;
    BRepGProp::SurfaceProperties(f.Current(), a);
    BRepGProp::LinearProperties(f.Current(), l);
    want.push_back({a.Mass(), l.Mass()});
  }
  ASSERT_EQ(want.size(), 10u);
  scratch_dir tmp;
  gco_block block;
  ASSERT_TRUE(import_shape(plate, &block));
  const program_log dresk = run_dresk(tmp, &block, {"nosew", "debug"});
  free_gco_block(&block);
  EXPECT_TRUE(has(dresk.log, "INFO : No. of sheet bodies flagged for keeping = 10\n")) << dresk.log;
  for (const char* never : {"cannot be reversed", "WARN : State of face", "Re-try of face", "Error in trim",
                            "Surface area = -", "Invalid argument"})
    EXPECT_FALSE(has(dresk.log, never)) << never << "\n" << dresk.log;
  const program_log q = run_quillon(tmp, "back.gco", {"mprops"});
  EXPECT_EQ(q.run.exit_code, 0) << q.log;
  EXPECT_FALSE(has(q.log, "Error in trim")) << q.log;
  gco_block back;
  ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &back), 0) << q.log;
  const std::vector<int> sheets = slots_of_type(back, GCO_OSOLID);
  ASSERT_EQ(sheets.size(), want.size()) << q.log;
  std::vector<double> got;
  for (int id : sheets) {
    double volume = 0, area = 0;
    ASSERT_TRUE(mprops_of(&back, id, &volume, &area)) << id;
    EXPECT_GT(area, 0.0) << id;
    got.push_back(area);
  }
  std::sort(want.begin(), want.end(), [](const face_size& a, const face_size& b) { return a.area < b.area; });
  std::sort(got.begin(), got.end());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i], want[i].area, 0.01 * want[i].perimeter) << i;
  free_gco_block(&back);
}

namespace {

// A hammer: a head 100 x 25 x 25 whose twelve edges are rounded (radius 2), a handle of
// radius 12 fused into it from below.
TopoDS_Shape hammer() {
  const TopoDS_Shape head = BRepPrimAPI_MakeBox(gp_Pnt(-50, -12.5, 0), gp_Pnt(50, 12.5, 25)).Shape();
  BRepFilletAPI_MakeFillet round(head);
  for (TopExp_Explorer e(head, TopAbs_EDGE); e.More(); e.Next()) round.Add(2.0, TopoDS::Edge(e.Current()));
  const TopoDS_Shape handle = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -200), gp::DZ()), 10.0, 210.0).Shape();
  return BRepAlgoAPI_Fuse(round.Shape(), handle).Shape();
}

// A crank arm (a bar with a round boss at each end, each boss bored through) and the pin that
// goes through one bore, as two solids.
TopoDS_Shape crank_arm() {
  const TopoDS_Shape bar = BRepPrimAPI_MakeBox(gp_Pnt(0, -10, 0), gp_Pnt(80, 10, 10)).Shape();
  TopoDS_Shape arm = bar;
  for (double x : {0.0, 80.0})
    arm = BRepAlgoAPI_Fuse(arm, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 0, 0), gp::DZ()), 14.0, 10.0).Shape()).Shape();
  for (double x : {0.0, 80.0})
    arm = BRepAlgoAPI_Cut(arm, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 0, -1), gp::DZ()), 6.0, 12.0).Shape()).Shape();
  BRep_Builder B;
  TopoDS_Compound c;
  B.MakeCompound(c);
  B.Add(c, arm);
  B.Add(c, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(80, 0, -10), gp::DZ()), 5.0, 30.0).Shape());
  return c;
}

// A box fused with a cylinder standing out of its top: ten faces.
TopoDS_Shape fused_box_and_cylinder() {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, 0), gp_Pnt(10, 10, 20)).Shape();
  const TopoDS_Shape rod = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(3, 2, 5), gp::DZ()), 5.0, 30.0).Shape();
  return BRepAlgoAPI_Fuse(box, rod).Shape();
}

// A prism 8 high on an outline that is one quadratic B-spline with a corner (a knot of full
// multiplicity where the tangent turns): its side face's boundary curve breaks there.
TopoDS_Shape cornered_prism() {
  TColgp_Array1OfPnt poles(1, 5);
  poles(1) = gp_Pnt(0, 0, 0);
  poles(2) = gp_Pnt(20, -6, 0);
  poles(3) = gp_Pnt(30, 10, 0);
  poles(4) = gp_Pnt(10, 24, 0);
  poles(5) = gp_Pnt(0, 0, 0);
  TColStd_Array1OfReal knots(1, 3);
  knots(1) = 0, knots(2) = 1, knots(3) = 2;
  TColStd_Array1OfInteger mults(1, 3);
  mults(1) = 3, mults(2) = 2, mults(3) = 3;
  Handle(Geom_BSplineCurve) outline = new Geom_BSplineCurve(poles, knots, mults, 2);
  const TopoDS_Wire w = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(outline));
  const TopoDS_Face base = BRepBuilderAPI_MakeFace(w, Standard_True);
  return BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, 8)).Shape();
}

}  // namespace

// Shapes of the models that came back short, through dresk (sewing, as by default) and
// quillon. The hammer, the crank arm with its pin and the fused solid come back whole, each
// solid with Open CASCADE's volume and area. An outline with a corner inside one B-spline is
// a curve the kernel refuses (131), and no step on dresk's road splits it: every face of the
// prism fails, the run log names the kernel's refusal and the failed faces, and the run
// confirms 2.
TEST(QuillonRealSolids, ReportedShortModels) {
  const struct {
    const char* name;
    TopoDS_Shape shape;
    bool refused;
  } cases[] = {
      {"hammer", hammer(), false},
      {"crank arm and pin", crank_arm(), false},
      {"fused box and cylinder", fused_box_and_cylinder(), false},
      {"prism on a cornered spline", cornered_prism(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<occt_mass> want;
    for (TopExp_Explorer s(c.shape, TopAbs_SOLID); s.More(); s.Next()) want.push_back(mass_of(s.Current()));
    scratch_dir tmp;
    gco_block block;
    ASSERT_TRUE(import_shape(c.shape, &block));
    const program_log dresk = run_dresk(tmp, &block, {"confirm", "2"});
    free_gco_block(&block);
    const std::string confirm = read_file(tmp.file("qv_confirm2"));
    if (c.refused) {
      EXPECT_EQ(dresk.run.exit_code, 1) << dresk.log;
      EXPECT_EQ(confirm.substr(0, 2), "2,") << confirm;
      EXPECT_TRUE(has(dresk.log, "Error 131 in creation of pcurve\n")) << dresk.log;
      EXPECT_TRUE(has(dresk.log, "| Bsol gco id | Successful Faces | Failed Faces  |\n"
                                 "--------------------------------------------------\n"
                                 "|      0      |      0           |      3        |\n"))
          << dresk.log;
      EXPECT_TRUE(has(dresk.log, "ERROR : GCO->PS converter made no body for gco id ")) << dresk.log;
      continue;
    }
    EXPECT_EQ(dresk.run.exit_code, 0) << dresk.log;
    EXPECT_EQ(confirm.substr(0, 2), "0,") << confirm;
    const program_log q = run_quillon(tmp, "back.gco", {"mprops"});
    EXPECT_EQ(q.run.exit_code, 0) << q.log;
    gco_block back;
    ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &back), 0) << q.log;
    const std::vector<int> solids = slots_of_type(back, GCO_BSOLID);
    EXPECT_TRUE(slots_of_type(back, GCO_OSOLID).empty()) << q.log;
    ASSERT_EQ(solids.size(), want.size()) << dresk.log;
    std::vector<occt_mass> got;
    for (int id : solids) {
      occt_mass m;
      ASSERT_TRUE(mprops_of(&back, id, &m.volume, &m.area)) << q.log;
      got.push_back(m);
    }
    auto by_volume = [](const occt_mass& a, const occt_mass& b) { return a.volume < b.volume; };
    std::sort(want.begin(), want.end(), by_volume);
    std::sort(got.begin(), got.end(), by_volume);
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].volume, want[i].volume, 1e-4 * want[i].volume) << i;
      EXPECT_NEAR(got[i].area, want[i].area, 1e-4 * want[i].area) << i;
    }
    free_gco_block(&back);
  }
}

// A cylinder of radius 4 and height 10 through dresk and back: by default its curved face
// comes back on B-spline surfaces and every edge on a B-spline curve (the reader takes the
// kernel's B-splines), the caps on planes; with read_native_surfaces and rd_native_edge on a
// cylinder, circles and a line. Either way each edge's points lie on the cylinder's circles
// or its seam.
TEST(QuillonRealSolids, AnalyticGeometryComesBackAsBsplinesUnlessNativeFormsAreRead) {
  scratch_dir tmp;
  gco_block block;
  ASSERT_TRUE(import_shape(BRepPrimAPI_MakeCylinder(4.0, 10.0).Shape(), &block));
  const program_log dresk = run_dresk(tmp, &block);
  free_gco_block(&block);
  ASSERT_EQ(dresk.run.exit_code, 0) << dresk.log;
  for (const bool native : {false, true}) {
    SCOPED_TRACE(native);
    const program_log q = run_quillon(tmp, "back.gco",
                                      native ? std::vector<std::string>{"read_native_surfaces", "rd_native_edge"}
                                             : std::vector<std::string>{});
    gco_block back;
    ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &back), 0) << q.log;
    const std::vector<int> solids = slots_of_type(back, GCO_BSOLID);
    ASSERT_EQ(solids.size(), 1u) << q.log;
    const auto* s = static_cast<const gco::bsolid*>(back.slots[solids[0]].record);
    std::vector<int> surfaces, curves;
    for (int i = 0; i < bsolid_face_count(s); ++i) {
      const auto* f = static_cast<const gco::face*>(back.slots[s->faceid[i]].record);
      surfaces.push_back(type_of(back, f->surfid));
      for (int u = 0; u < f->nedges[0]; ++u) {
        const int e = std::abs(f->edgeptr[u]);
        if (type_of(back, e) == GCO_EDGE) curves.push_back(static_cast<const gco::edge*>(back.slots[e].record)->curvid);
      }
    }
    // The two caps on planes; the curved face (in one or two pieces) on the other kind.
    const int curved = native ? GCO_CYLINDER : GCO_PSURFACE;
    EXPECT_EQ(std::count(surfaces.begin(), surfaces.end(), GCO_PLANE), 2) << q.log;
    EXPECT_GE(std::count(surfaces.begin(), surfaces.end(), curved), 1) << q.log;
    EXPECT_EQ(std::count(surfaces.begin(), surfaces.end(), GCO_PLANE) +
                  std::count(surfaces.begin(), surfaces.end(), curved),
              static_cast<long>(surfaces.size()))
        << q.log;
    std::sort(curves.begin(), curves.end());
    curves.erase(std::unique(curves.begin(), curves.end()), curves.end());
    std::vector<int> kinds;
    for (int c : curves) {
      kinds.push_back(type_of(back, c));
      const double t[3] = {0.0, 0.5, 1.0};
      double p[9];
      ASSERT_EQ(eval_gco_curve(&back, c, 3, t, 1, p), 0) << c;
      for (int k = 0; k < 3; ++k) {
        const double r = std::hypot(p[3 * k], p[3 * k + 1]), z = p[3 * k + 2];
        const bool on_circle = std::fabs(r - 4.0) < 1e-6 && (std::fabs(z) < 1e-6 || std::fabs(z - 10.0) < 1e-6);
        const bool on_seam = std::fabs(r - 4.0) < 1e-6 && z > -1e-6 && z < 10.0 + 1e-6;
        EXPECT_TRUE(on_circle || on_seam) << c << " " << r << " " << z;
      }
    }
    std::sort(kinds.begin(), kinds.end());
    if (native) {
      EXPECT_EQ(kinds.front(), GCO_CONIC) << q.log;
    } else {
      EXPECT_EQ(kinds, std::vector<int>(kinds.size(), GCO_PCURVE)) << q.log;
    }
    free_gco_block(&back);
  }
}

namespace {
// A circle of radius 2 swept along a B-spline spine interpolated through five points.
TopoDS_Shape spline_pipe() {
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, 5);
  pts->SetValue(1, gp_Pnt(0, 0, 0));
  pts->SetValue(2, gp_Pnt(20, 6, 3));
  pts->SetValue(3, gp_Pnt(40, -4, 10));
  pts->SetValue(4, gp_Pnt(60, 2, 6));
  pts->SetValue(5, gp_Pnt(80, 0, 0));
  GeomAPI_Interpolate interp(pts, Standard_False, 1e-9);
  interp.Perform();
  return swept_circle(BRepBuilderAPI_MakeEdge(interp.Curve()), 2.0);
}
}  // namespace

namespace {

// A block through dresk (given `keywords` besides confirm 3, and `environment`) and quillon
// mprops, both runs confirming 0: its one solid comes back with the mass wanted, to
// `relative`. The block is freed. Returns dresk's log.
std::string expect_block_comes_back(gco_block* block, const occt_mass& want, double relative,
                                    const std::vector<std::string>& keywords = {},
                                    const std::vector<std::string>& environment = {}) {
  scratch_dir tmp;
  std::vector<std::string> args = {"confirm", "3"};
  args.insert(args.end(), keywords.begin(), keywords.end());
  const program_log dresk = run_dresk(tmp, block, args, environment);
  free_gco_block(block);
  EXPECT_EQ(dresk.run.exit_code, 0) << dresk.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm3")), "0," + tmp.file("part.prt") + "\n") << dresk.log;
  const program_log q = run_quillon(tmp, "back.gco", {"mprops", "confirm", "2"});
  EXPECT_EQ(q.run.exit_code, 0) << q.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm2")), "0," + tmp.file("back.gco") + "\n") << q.log;
  expect_solid_mass(tmp, q, want, relative);
  return dresk.log;
}

// The same for a shape, imported.
std::string expect_comes_back(const TopoDS_Shape& shape, const occt_mass& want, double relative,
                              const std::vector<std::string>& keywords = {}) {
  gco_block block;
  if (!import_shape(shape, &block)) return "";
  return expect_block_comes_back(&block, want, relative, keywords);
}

// The same with the volume and area Open CASCADE gives the original.
std::string expect_shape_comes_back(const TopoDS_Shape& shape, double relative,
                                    const std::vector<std::string>& keywords = {}) {
  return expect_comes_back(shape, mass_of(shape), relative, keywords);
}

// An Open CASCADE sample solid through the chain, to 1e-7 (its B-spline faces).
void expect_sample_comes_back(const std::string& path, const std::vector<std::string>& keywords = {}) {
  if (!testsupport::file_exists(path)) GTEST_SKIP() << path << " is not installed (occt-misc)";
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtimport::read_occt_file(path, &shape, &why), 0) << why;
  expect_shape_comes_back(shape, 1e-7, keywords);
}

}  // namespace

// A circle swept along an interpolated B-spline spine: one face, smooth across its knots,
// whose seam along the spine turns by 4.5 degrees at them within the face's tangent plane.
// The kernel refuses the seam as a B-curve, the bridge gives it on the surface and sews the
// faces, and the kernel's mass properties follow the seam through its surface: the pipe
// comes back as a solid with Open CASCADE's volume and area, both runs confirming 0.
TEST(QuillonRealSolids, PipeAlongASplineSpineComesBackAsASolid) {
  const std::string dresk_log = expect_shape_comes_back(spline_pipe(), 1e-7);
  EXPECT_TRUE(has(dresk_log, "INFO : Solid Body successfully created by Sewing")) << dresk_log;
  EXPECT_FALSE(has(dresk_log, "Error 9003")) << dresk_log;
}


// Open CASCADE's sample top, a solid of 324 faces, analytic and B-spline, whose edges'
// tolerances reach 1.7e-3 mm: among them eight sphere corners of radius 1, four of them
// with an arc past a right angle.
TEST(QuillonRealSolids, SampleTopComesBackWithItsMassProperties) {
  expect_sample_comes_back("/usr/share/opencascade/data/occ/Top.brep");
}

// Open CASCADE's sample bottle, whose thread ends' 3D curves lie up to 0.0155 mm off their
// faces (its own uv curves meet each other, not the 3D curves). The chain's faces are given
// uv curves of their own, each within the tolerance of its edge, but the thread face's loop
// does not close and its neighbours' images part from each other: the volume and area are
// still those of the closed body (Open CASCADE's figures for the original, whose faces close
// to 1e-7 over the body's extent).
TEST(QuillonRealSolids, SampleBottleComesBackWithTheClosedBodysMassProperties) {
  expect_sample_comes_back("/usr/share/opencascade/data/occ/bottle.brep");
}

namespace {

// How far Open CASCADE's volume of a solid moves when the point its rule measures from (the
// mean of the vertices) moves by `shift` along x, y or z: nothing on a body whose faces
// close, as much as their gaps allow on one whose faces part.
double volume_spread(const TopoDS_Shape& solid, double shift) {
  gp_XYZ mean(0, 0, 0);
  int n = 0;
  for (TopExp_Explorer v(solid, TopAbs_VERTEX); v.More(); v.Next(), ++n) mean += BRep_Tool::Pnt(TopoDS::Vertex(v.Current())).XYZ();
  mean /= n;
  GProp_GProps base;
  BRepGProp::VolumeProperties(solid, base, 1e-13);
  double spread = 0;
  for (int axis = 0; axis < 3; ++axis) {
    gp_XYZ to = mean;
    to.SetCoord(axis + 1, to.Coord(axis + 1) + 2 * shift);  // n more vertices there move the mean by `shift`
    BRep_Builder B;
    TopoDS_Compound C;
    B.MakeCompound(C);
    B.Add(C, solid);
    for (int k = 0; k < n; ++k) {
      TopoDS_Vertex V;
      B.MakeVertex(V, gp_Pnt(to), 1e-7);
      B.Add(C, V);
    }
    GProp_GProps moved;
    BRepGProp::VolumeProperties(C, moved, 1e-13);
    spread = std::max(spread, std::fabs(moved.Mass() - base.Mass()));
  }
  return spread;
}

// The area a solid's faces may gain or lose where they part: along each edge, the widest
// gap between the images of its two faces' uv curves, times the edge's length.
double gap_area(const TopoDS_Shape& solid) {
  TopTools_IndexedDataMapOfShapeListOfShape ef;
  TopExp::MapShapesAndAncestors(solid, TopAbs_EDGE, TopAbs_FACE, ef);
  double sum = 0;
  for (int i = 1; i <= ef.Extent(); ++i) {
    if (ef(i).Extent() != 2) continue;
    const TopoDS_Edge& E = TopoDS::Edge(ef.FindKey(i));
    const TopoDS_Face& A = TopoDS::Face(ef(i).First());
    const TopoDS_Face& B = TopoDS::Face(ef(i).Last());
    double a0, a1, b0, b1;
    const Handle(Geom2d_Curve) ca = BRep_Tool::CurveOnSurface(E, A, a0, a1);
    const Handle(Geom2d_Curve) cb = BRep_Tool::CurveOnSurface(E, B, b0, b1);
    if (ca.IsNull() || cb.IsNull() || BRep_Tool::Degenerated(E)) continue;
    const BRepAdaptor_Surface sa(A, Standard_False), sb(B, Standard_False);
    double widest = 0;
    for (int k = 0; k <= 64; ++k) {
      const gp_Pnt2d p = ca->Value(a0 + (a1 - a0) * k / 64), q = cb->Value(b0 + (b1 - b0) * k / 64);
      widest = std::max(widest, sa.Value(p.X(), p.Y()).Distance(sb.Value(q.X(), q.Y())));
    }
    BRepAdaptor_Curve c(E);
    sum += widest * GCPnts_AbscissaPoint::Length(c);
  }
  return sum;
}

// The first solid of an Open CASCADE sample file.
TopoDS_Shape first_solid_of(const char* path) {
  TopoDS_Shape shape;
  std::string why;
  EXPECT_EQ(occtimport::read_occt_file(path, &shape, &why), 0) << why;
  TopExp_Explorer s(shape, TopAbs_SOLID);
  return s.More() ? s.Current() : TopoDS_Shape();
}

// A solid through dresk (confirm 3 and `keywords`) and quillon (confirm 2 and
// `read_keywords`), both confirming 0; quillon's run (its output tmp's back.gco).
program_log run_chain(const scratch_dir& tmp, const TopoDS_Shape& solid, const std::vector<std::string>& keywords,
                      const std::vector<std::string>& read_keywords) {
  gco_block block;
  if (!import_shape(solid, &block)) return {};
  std::vector<std::string> args = {"confirm", "3"};
  args.insert(args.end(), keywords.begin(), keywords.end());
  const program_log dresk = run_dresk(tmp, &block, args);
  free_gco_block(&block);
  EXPECT_EQ(read_file(tmp.file("qv_confirm3")), "0," + tmp.file("part.prt") + "\n") << dresk.log;
  args = read_keywords;
  args.insert(args.end(), {"confirm", "2"});
  const program_log q = run_quillon(tmp, "back.gco", args);
  EXPECT_EQ(q.run.exit_code, 0) << q.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm2")), "0," + tmp.file("back.gco") + "\n") << q.log;
  return q;
}

}  // namespace

// Open CASCADE's sample screw, whose faces do not close: along three edges the images of
// the plane's and the torus's uv curves part by up to 2.9e-3 mm, so its volume is no one
// number (Open CASCADE's moves with the point its rule measures from) and each face's area
// is known to what the gaps allow. The chain bounds its analytic faces by the edges' 3D
// curves, and the run (both confirms 0) gives the figures of the body closed along its
// edges, which lie within both of those.
TEST(QuillonRealSolids, SampleScrewWhoseFacesPartComesBackWithinWhatItsGapsAllow) {
  const char path[] = "/usr/share/opencascade/data/step/screw.step";
  if (!testsupport::file_exists(path)) GTEST_SKIP() << path << " is not installed (occt-misc)";
  const TopoDS_Shape solid = first_solid_of(path);
  ASSERT_FALSE(solid.IsNull());
  const occt_mass want = mass_of(solid);
  // Its volume is taken as uncertain by how far it moves with the point measured from, over
  // half the body's extent.
  const double spread = volume_spread(solid, want.size / 2), slack = gap_area(solid);
  // The input itself is not defined to 1e-7 in volume or 1e-6 in area.
  EXPECT_GT(spread, 1e-7 * want.volume);
  EXPECT_GT(slack, 1e-6 * want.area);
  scratch_dir tmp;
  const program_log q = run_chain(tmp, solid, {}, {"mprops"});
  gco_block back;
  ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &back), 0) << q.log;
  const std::vector<int> solids = slots_of_type(back, GCO_BSOLID);
  ASSERT_EQ(solids.size(), 1u) << q.log;
  double volume = 0, area = 0, centre[3] = {0, 0, 0};
  ASSERT_TRUE(mprops_of(&back, solids[0], &volume, &area, centre)) << q.log;
  EXPECT_NEAR(volume, want.volume, spread);
  EXPECT_NEAR(area, want.area, slack);
  free_gco_block(&back);
}

namespace {

const char kAxisOfBearing[] = "/usr/share/opencascade/data/occ/Axis_of_bearing.brep";

bool has_faces(const TopoDS_Shape& s) { return TopExp_Explorer(s, TopAbs_FACE).More(); }

}  // namespace

// Open CASCADE's sample bearing axis holds, among its 18 solids, one without faces (its
// 15th). Alone it comes into the chain as a solid of no shells: dresk says it could not
// copy it and confirms 2, and the part it saves gives quillon no entity (confirm 14, no
// GCO file).
TEST(QuillonRealSolids, SampleAxisOfBearingsSolidWithoutFacesIsReportedNotWritten) {
  if (!testsupport::file_exists(kAxisOfBearing)) GTEST_SKIP() << kAxisOfBearing << " is not installed (occt-misc)";
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtimport::read_occt_file(kAxisOfBearing, &shape, &why), 0) << why;
  TopExp_Explorer s(shape, TopAbs_SOLID);
  for (int k = 0; k < 14 && s.More(); ++k) s.Next();
  ASSERT_TRUE(s.More());
  ASSERT_FALSE(has_faces(s.Current()));
  scratch_dir tmp;
  gco_block block;
  ASSERT_TRUE(import_shape(s.Current(), &block));
  ASSERT_EQ(block.count, 1);
  const program_log dresk = run_dresk_losing(tmp, &block);
  EXPECT_TRUE(has(dresk.log, "gco id 0 - brep entity read")) << dresk.log;
  EXPECT_TRUE(has(dresk.log, "ERROR : in copying of brep solid for UG\n")) << dresk.log;
  EXPECT_TRUE(has(dresk.log, "ERROR : Error in NX write on gco id 0   type brep solid")) << dresk.log;
  const program_log q = run_quillon(tmp, "back.gco", {"mprops", "confirm", "2"});
  EXPECT_EQ(q.run.exit_code, 0) << q.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm2")), "14," + tmp.file("back.gco") + "\n") << q.log;
  EXPECT_TRUE(has(q.log, "No entities found")) << q.log;
  EXPECT_FALSE(testsupport::file_exists(tmp.file("back.gco"))) << q.log;
}

// The whole bearing axis in one run: the solid without faces takes none of the others down.
// dresk confirms 2 for it and writes the 17 others, which come back from quillon (confirm 0)
// each with Open CASCADE's volume, area and centre to 1e-9 (its faces are analytic).
TEST(QuillonRealSolids, SampleAxisOfBearingsOtherSolidsComeBackBesideTheOneWithoutFaces) {
  if (!testsupport::file_exists(kAxisOfBearing)) GTEST_SKIP() << kAxisOfBearing << " is not installed (occt-misc)";
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtimport::read_occt_file(kAxisOfBearing, &shape, &why), 0) << why;
  std::vector<occt_mass> want;
  int empty = 0;
  for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next())
    if (has_faces(s.Current()))
      want.push_back(mass_of(s.Current()));
    else
      ++empty;
  ASSERT_EQ(want.size(), 17u);
  ASSERT_EQ(empty, 1);
  scratch_dir tmp;
  gco_block block;
  ASSERT_TRUE(import_shape(shape, &block));
  const program_log dresk = run_dresk_losing(tmp, &block);
  EXPECT_TRUE(has(dresk.log, "ERROR : in copying of brep solid for UG\n")) << dresk.log;
  const program_log q = run_quillon(tmp, "back.gco", {"mprops", "confirm", "2"});
  EXPECT_EQ(q.run.exit_code, 0) << q.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm2")), "0," + tmp.file("back.gco") + "\n") << q.log;
  gco_block back;
  ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &back), 0) << q.log;
  EXPECT_TRUE(slots_of_type(back, GCO_OSOLID).empty()) << q.log;
  struct solid_mass {
    double volume = 0, area = 0;
    gp_Pnt centre;
    bool taken = false;
  };
  std::vector<solid_mass> got;
  for (int id : slots_of_type(back, GCO_BSOLID)) {
    double c[3] = {0, 0, 0};
    solid_mass m;
    ASSERT_TRUE(mprops_of(&back, id, &m.volume, &m.area, c)) << id << "\n" << q.log;
    m.centre.SetCoord(c[0], c[1], c[2]);
    got.push_back(m);
  }
  free_gco_block(&back);
  ASSERT_EQ(got.size(), want.size()) << q.log;
  // Each original against the solid back nearest its centre (the balls differ only there).
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    auto away = [&](const solid_mass& m) { return m.taken ? HUGE_VAL : want[i].centre.Distance(m.centre); };
    auto nearest = std::min_element(got.begin(), got.end(),
                                    [&](const solid_mass& a, const solid_mass& b) { return away(a) < away(b); });
    ASSERT_FALSE(nearest->taken);
    EXPECT_NEAR(nearest->volume, want[i].volume, 1e-9 * want[i].volume);
    EXPECT_NEAR(nearest->area, want[i].area, 1e-9 * want[i].area);
    EXPECT_NEAR(nearest->centre.Distance(want[i].centre), 0.0, 1e-9 * want[i].size);
    nearest->taken = true;
  }
}

// Open CASCADE's sample crank arm, two solids. Four faces of the second lie on B-surfaces
// that turn across knots of full multiplicity, which the kernel refuses without face
// preparation: that solid goes the sheet path, its other 45 faces made one-face sheets and
// sewn. Its whole circles (a cylinder's edges and the planes' holes) sew within the sewing
// tolerance, so it comes back as one open body with the area of the 45 faces; the four
// faces are named in dresk's log and count in its confirm code (2), the first solid comes
// back whole with Open CASCADE's figures.
TEST(QuillonRealSolids, SampleCrankArmsSheetPathSewsItsFacesBackIntoOneBody) {
  const std::string path = "/usr/share/opencascade/data/occ/CrankArm.brep";
  if (!testsupport::file_exists(path)) GTEST_SKIP() << path << " is not installed (occt-misc)";
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtimport::read_occt_file(path, &shape, &why), 0) << why;
  std::vector<TopoDS_Shape> solids;
  for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More(); e.Next()) solids.push_back(e.Current());
  ASSERT_EQ(solids.size(), 2u);
  const occt_mass first = mass_of(solids[0]);
  // The second solid's faces but those on B-surfaces with an inner knot of full multiplicity.
  double kept_area = 0;
  int faces = 0, refused = 0;
  for (TopExp_Explorer f(solids[1], TopAbs_FACE); f.More(); f.Next()) {
    const Handle(Geom_BSplineSurface) b =
        Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(TopoDS::Face(f.Current())));
    bool kinked = false;
    for (int k = 2; !b.IsNull() && k < b->NbUKnots(); ++k) kinked |= b->UMultiplicity(k) >= b->UDegree();
    for (int k = 2; !b.IsNull() && k < b->NbVKnots(); ++k) kinked |= b->VMultiplicity(k) >= b->VDegree();
    if (kinked) {
      ++refused;
      continue;
    }
    GProp_GProps a;
    BRepGProp::SurfaceProperties(f.Current(), a, 1e-9);
    kept_area += a.Mass();
    ++faces;
  }
  ASSERT_EQ(refused, 4);
  ASSERT_EQ(faces, 45);

  scratch_dir tmp;
  gco_block block;
  ASSERT_TRUE(import_shape(shape, &block));
  const program_log dresk = run_dresk_losing(tmp, &block);
  EXPECT_TRUE(has(dresk.log, "Solid write failure - retry as sheet bodies")) << dresk.log;
  for (const char* he : {"471", "479", "486", "519"})
    EXPECT_TRUE(has(dresk.log, std::string("INFO : Failure to create face for solid face  ") + he + "\n"))
        << he << "\n" << dresk.log;
  EXPECT_TRUE(has(dresk.log, "INFO : SEWING : After: 1 Sewn ; 0 Unsewn ;")) << dresk.log;
  EXPECT_FALSE(has(dresk.log, "in attempting to sew bodies")) << dresk.log;

  const program_log q = run_quillon(tmp, "back.gco", {"mprops", "confirm", "2"});
  EXPECT_EQ(q.run.exit_code, 0) << q.log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm2")), "0," + tmp.file("back.gco") + "\n") << q.log;
  gco_block back;
  ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &back), 0) << q.log;
  const std::vector<int> closed = slots_of_type(back, GCO_BSOLID), open = slots_of_type(back, GCO_OSOLID);
  ASSERT_EQ(closed.size(), 1u) << q.log;
  ASSERT_EQ(open.size(), 1u) << q.log;
  double volume = 0, area = 0;
  ASSERT_TRUE(mprops_of(&back, closed[0], &volume, &area)) << q.log;
  EXPECT_NEAR(volume, first.volume, 1e-7 * first.volume);
  EXPECT_NEAR(area, first.area, 1e-7 * first.area);
  ASSERT_TRUE(mprops_of(&back, open[0], &volume, &area)) << q.log;
  EXPECT_NEAR(area, kept_area, 1e-7 * kept_area);
  free_gco_block(&back);
}

// A cylinder 18 across and 33 high bored across at half its height by a hole 2 across
// whose ends straddle the cylinder's seam, written as an open solid: its four faces go the
// sheet path. Where the hole meets the seam, both halves of the hole's end run between the
// same two vertices; sewing closes them all and the body comes back as the solid, with Open
// CASCADE's volume and area.
TEST(QuillonRealSolids, OpenSolidCylinderBoredAcrossItsSeamIsSewnBackIntoTheSolid) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 9.0, 33.0).Shape();
  const TopoDS_Shape pin = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-18, 0, 16.5), gp::DX()), 1.0, 36.0).Shape();
  const TopoDS_Shape bored = BRepAlgoAPI_Cut(cylinder, pin).Shape();
  gco_block block;
  ASSERT_TRUE(import_shape(bored, &block));
  const std::vector<int> solids = slots_of_type(block, GCO_BSOLID);
  ASSERT_EQ(solids.size(), 1u);
  block.slots[solids[0]].header->type = GCO_OSOLID;
  const std::string log = expect_block_comes_back(&block, mass_of(bored), 1e-9);
  EXPECT_TRUE(has(log, "INFO : Open Solid with more than one face successfully translated separately\n")) << log;
  EXPECT_TRUE(has(log, "INFO : SEWING : After: 1 Sewn ; 0 Unsewn ;")) << log;
}

namespace {

// A bent tube as one rational B-surface face, u along a quarter turn about z (radius 10)
// and v round the tube, which narrows from radius 2 to 1.5 on the way (so that it is no
// surface of revolution), bounded by its seam at v = 0 and 1 used both ways and by the
// tube's end circles, capped by two planar disks. The middle weight of the last row round
// the tube is 2e-13 above the first's (as a translator's rounding leaves it): the seam
// closes to 1e-13 but the surface is not closed to Open CASCADE's own test. The seam runs
// against u, from the narrow end.
TopoDS_Shape nearly_closed_bend() {
  const double R = 10, h = std::sqrt(0.5), r[3] = {2, 1.8, 1.5};
  const double bend[3] = {1, h, 1};
  const double tube[9][3] = {{1, 0, 1}, {1, 1, h}, {0, 1, 1}, {-1, 1, h}, {-1, 0, 1},
                             {-1, -1, h}, {0, -1, 1}, {1, -1, h}, {1, 0, 1}};  // x, z, weight
  TColgp_Array2OfPnt poles(1, 3, 1, 9);
  TColStd_Array2OfReal weights(1, 3, 1, 9);
  for (int j = 1; j <= 9; ++j)
    for (int i = 1; i <= 3; ++i) {
      const double x = R + r[i - 1] * tube[j - 1][0], z = r[i - 1] * tube[j - 1][1];
      poles(i, j) = gp_Pnt(i == 3 ? 0 : x, i == 1 ? 0 : x, z);
      weights(i, j) = bend[i - 1] * tube[j - 1][2];
    }
  weights(2, 9) += 2e-13;
  TColStd_Array1OfReal uk(1, 2), vk(1, 5);
  TColStd_Array1OfInteger um(1, 2), vm(1, 5);
  uk(1) = 0, uk(2) = 1, um(1) = um(2) = 3;
  for (int k = 1; k <= 5; ++k) vk(k) = (k - 1) / 4.0, vm(k) = k == 1 || k == 5 ? 3 : 2;
  const Handle(Geom_BSplineSurface) S = new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, 2, 2);
  BRep_Builder B;
  constexpr double tol = 1e-7;
  TopoDS_Vertex a, b;
  B.MakeVertex(a, S->Value(0, 0), tol);
  B.MakeVertex(b, S->Value(1, 0), tol);
  auto edge = [&](const Handle(Geom_Curve)& c, const TopoDS_Vertex& v0, const TopoDS_Vertex& v1) {
    TopoDS_Edge E;
    B.MakeEdge(E, c, tol);
    B.Add(E, v0.Oriented(TopAbs_FORWARD));
    B.Add(E, v1.Oriented(TopAbs_REVERSED));
    B.Range(E, 0, 1);
    return E;
  };
  const TopoDS_Edge seam = edge(S->VIso(0)->Reversed(), b, a), start = edge(S->UIso(0), a, a), end = edge(S->UIso(1), b, b);
  TopoDS_Face F;
  B.MakeFace(F, S, tol);
  auto line = [](double u, double v, double du, double dv) -> Handle(Geom2d_Curve) {
    return new Geom2d_Line(gp_Pnt2d(u, v), gp_Dir2d(du, dv));
  };
  B.UpdateEdge(seam, line(1, 1, -1, 0), line(1, 0, -1, 0), F, tol);
  B.UpdateEdge(start, line(0, 0, 0, 1), F, tol);
  B.UpdateEdge(end, line(1, 0, 0, 1), F, tol);
  TopoDS_Wire W;
  B.MakeWire(W);
  B.Add(W, end);
  B.Add(W, seam);
  B.Add(W, start.Reversed());
  B.Add(W, seam.Reversed());
  B.Add(F, W);
  // Each end circle used the other way by its cap.
  TopoDS_Solid solid =
      solid_of({F, BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(start).Wire(), Standard_True).Face(),
                BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(end).Wire(), Standard_True).Face().Reversed()});
  BRepLib::OrientClosedSolid(solid);
  return solid;
}

}  // namespace

// The bend's face is closed round the tube only to a tolerance: the kernel's copy of it
// must still give each use of the seam its own side, or the loop's uv curves part by the
// whole tube and its mass properties lose the face. It comes back with Open CASCADE's
// figures, both runs confirming 0.
TEST(QuillonRealSolids, BendOnASurfaceClosedToATolerance) {
  const TopoDS_Shape bend = nearly_closed_bend();
  ASSERT_TRUE(BRepCheck_Analyzer(bend).IsValid());
  TopExp_Explorer f(bend, TopAbs_FACE);
  EXPECT_FALSE(BRep_Tool::Surface(TopoDS::Face(f.Current()))->IsVClosed());
  expect_shape_comes_back(bend, 1e-7);
}

// Open CASCADE's sample sink, its first solid: 144 faces, among them a rational B-surface
// tube closed round by its seam only to a tolerance (the case of the bend above). It comes
// back with Open CASCADE's figures, also with face preparation, which takes that seam out:
// the loops' steps round the tube are whole turns, no gaps.
TEST(QuillonRealSolids, SampleSinksFirstSolidComesBackWithItsMassProperties) {
  const std::string path = "/usr/share/opencascade/data/occ/MODERN_Sink_1.brep";
  if (!testsupport::file_exists(path)) GTEST_SKIP() << path << " is not installed (occt-misc)";
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtimport::read_occt_file(path, &shape, &why), 0) << why;
  TopExp_Explorer solid(shape, TopAbs_SOLID);
  ASSERT_TRUE(solid.More());
  for (const std::vector<std::string>& keywords : {std::vector<std::string>{}, std::vector<std::string>{"brep_prep"}}) {
    SCOPED_TRACE(keywords.empty() ? "as it is" : "with face preparation");
    expect_shape_comes_back(solid.Current(), 1e-7, keywords);
  }
}

namespace {
// A box 10 mm across whose top is a bumpy bicubic B-surface, its four inner control points
// moved sideways by 0.05 mm: the edges where it meets the walls are curves within 1e-2 mm of
// straight lines in its (u, v), but not straight.
TopoDS_Shape box_under_a_bumpy_bsurface() {
  const double size = 10.0, shift = 0.05;
  const double bump[4][4] = {
      {0, 0.006, -0.003, 0}, {0.009, -0.012, 0.015, 0.003}, {-0.006, 0.018, -0.009, 0.006}, {0, 0.003, 0.006, 0}};
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const bool inner = (i == 1 || i == 2) && (j == 1 || j == 2);
      const double dx = inner ? (j == 1 ? shift : -shift) : 0, dy = inner ? (i == 1 ? -shift : shift) : 0;
      poles(i + 1, j + 1) = gp_Pnt(size * (-0.2 + 1.4 * i / 3) + dx, size * (-0.2 + 1.4 * j / 3) + dy,
                                   size * (0.5 + bump[i][j]));
    }
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0, knots(2) = 1;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = 4, mults(2) = 4;
  const Handle(Geom_BSplineSurface) top = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
  const TopoDS_Face sheet = BRepBuilderAPI_MakeFace(top, 1e-9);
  const TopoDS_Shape below = BRepPrimAPI_MakeHalfSpace(sheet, gp_Pnt(size / 2, size / 2, -size)).Solid();
  return BRepAlgoAPI_Common(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(size, size, size)).Shape(), below).Shape();
}
}  // namespace

// The box under a bumpy B-surface, refused by the kernel as a solid (an injected fault), goes
// to it face by face as sheets, each edge projected onto its face's surface, and is sewn: it
// comes back with Open CASCADE's volume and area, both runs confirming 0. (A projection that
// took the whole 1e-5 m made the top's edges straight in its (u, v): the area came back
// 6.4e-7 off.)
TEST(QuillonRealSolids, SolidSewnFromSheetsOfBsurfaceFacesComesBackWithItsMassProperties) {
  const TopoDS_Shape shape = box_under_a_bumpy_bsurface();
  gco_block block;
  ASSERT_TRUE(import_shape(shape, &block));
  const std::string log = expect_block_comes_back(&block, mass_of(shape), 1e-7, {}, {"PSK_FAULTS=CRTOBY:1:9003"});
  EXPECT_TRUE(has(log, "Solid write failure - retry as sheet bodies\n")) << log;
  EXPECT_TRUE(has(log, "INFO : Solid Body successfully created by Sewing")) << log;
}

namespace {
// A tube of height 10 round a smooth closed B-spline through eight points of an ellipse of
// semi-axes 6 and 4: its side one face on a B-spline surface straight along u (z) and closed
// in v without repeating (the curve's periodic form opened at its start), bounded by the two
// end curves and the seam, under two discs.
TopoDS_Shape closed_spline_tube() {
  constexpr int n = 8;
  constexpr double h = 10;
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, n);
  for (int i = 0; i < n; ++i)
    pts->SetValue(i + 1, gp_Pnt(6 * std::cos(2 * kPi * i / n), 4 * std::sin(2 * kPi * i / n), 0));
  GeomAPI_Interpolate interp(pts, Standard_True, 1e-9);
  interp.Perform();
  Handle(Geom_BSplineCurve) low = interp.Curve();
  low->SetNotPeriodic();
  Handle(Geom_BSplineCurve) high = Handle(Geom_BSplineCurve)::DownCast(low->Translated(gp_Vec(0, 0, h)));
  TColStd_Array1OfReal vk(1, low->NbKnots()), uk(1, 2);
  TColStd_Array1OfInteger vm(1, low->NbKnots()), um(1, 2);
  low->Knots(vk);
  low->Multiplicities(vm);
  uk(1) = 0, uk(2) = h, um(1) = um(2) = 2;
  TColgp_Array2OfPnt poles(1, 2, 1, low->NbPoles());
  for (int i = 1; i <= low->NbPoles(); ++i) poles(1, i) = low->Pole(i), poles(2, i) = high->Pole(i);
  Handle(Geom_BSplineSurface) side_surface = new Geom_BSplineSurface(poles, uk, vk, um, vm, 1, low->Degree());
  const double v0 = low->FirstParameter(), v1 = low->LastParameter(), tol = 1e-7;
  BRep_Builder B;
  TopoDS_Vertex a, b;
  B.MakeVertex(a, low->Value(v0), tol);
  B.MakeVertex(b, high->Value(v0), tol);
  TopoDS_Edge bottom_edge = BRepBuilderAPI_MakeEdge(low, a, a, v0, v1);
  TopoDS_Edge top_edge = BRepBuilderAPI_MakeEdge(high, b, b, v0, v1);
  TopoDS_Edge seam = BRepBuilderAPI_MakeEdge(new Geom_Line(low->Value(v0), gp::DZ()), a, b, 0, h);
  TopoDS_Face side;
  B.MakeFace(side, side_surface, tol);
  B.UpdateEdge(bottom_edge, new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(0, 1)), side, tol);
  B.UpdateEdge(top_edge, new Geom2d_Line(gp_Pnt2d(h, 0), gp_Dir2d(0, 1)), side, tol);
  B.UpdateEdge(seam, new Geom2d_Line(gp_Pnt2d(0, v0), gp_Dir2d(1, 0)),
               new Geom2d_Line(gp_Pnt2d(0, v1), gp_Dir2d(1, 0)), side, tol);
  TopoDS_Wire wire;
  B.MakeWire(wire);
  for (const TopoDS_Shape& e :
       {TopoDS_Shape(seam), TopoDS_Shape(top_edge), seam.Reversed(), bottom_edge.Reversed()})
    B.Add(wire, e);
  B.Add(side, wire);
  // Su x Sv points into the tube: the side is reversed, as is the bottom disc.
  const TopoDS_Face bottom =
      BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), BRepBuilderAPI_MakeWire(bottom_edge).Wire());
  const TopoDS_Face top =
      BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, h), gp::DZ()), BRepBuilderAPI_MakeWire(top_edge).Wire());
  return solid_of({side.Reversed(), bottom.Reversed(), top});
}

}  // namespace

// dresk's face preparation takes the seam out of a face filling a closed surface: the
// kernel gets the tube's side as one face between its two end curves on a surface that
// does not repeat, and its mass properties take the loops' whole-range steps for what they
// are (the side's area and its share of the volume went missing).
TEST(QuillonRealSolids, PreparedSeamlessTubeComesBackWithItsMassProperties) {
  const TopoDS_Shape tube = closed_spline_tube();
  ASSERT_TRUE(BRepCheck_Analyzer(tube).IsValid());
  const Handle(Geom_BSplineSurface) side = Handle(Geom_BSplineSurface)::DownCast(
      BRep_Tool::Surface(TopoDS::Face(TopExp_Explorer(tube, TopAbs_FACE).Current())));
  ASSERT_FALSE(side.IsNull());
  ASSERT_TRUE(side->IsVClosed() && !side->IsVPeriodic() && !side->IsUClosed());
  const std::string log = expect_shape_comes_back(tube, 1e-7, {"brep_prep"});
  EXPECT_TRUE(has(log, "| brep_prep     | ON                 | Prepare brep solids              |\n")) << log;
  EXPECT_TRUE(has(log, " nocheck pstolmodel 3 brep_prep psver 371 ")) << log;
}

// Open CASCADE's sample top cover with the faces prepared: its two fillets round the rims
// are such faces (8.4e-2 of its area went missing).
TEST(QuillonRealSolids, SampleTopCoverComesBackPreparedWithItsMassProperties) {
  expect_sample_comes_back("/usr/share/opencascade/data/occ/Pump_TopCover.brep", {"brep_prep"});
}

namespace {

// The area of a facetted solid's facets (each loop a fan from its first point).
double facet_area(const gco::fsol& f) {
  double area = 0;
  for (int k = 0; k < f.nfac; ++k) {
    const gco::fsol_facet& fc = f.facets[k];
    const int loops = fc.nloops < 0 ? 1 : fc.nloops;
    for (int l = 0, at = 0; l < loops && at < fc.loops_len; ++l) {
      const int n = fc.loops[at];
      const int32_t* v = fc.loops + at + 1;
      for (int j = 1; j + 1 < n && at + j + 2 <= fc.loops_len; ++j) {
        const gp_Vec a(gp_Pnt(f.points[3 * v[0]], f.points[3 * v[0] + 1], f.points[3 * v[0] + 2]),
                       gp_Pnt(f.points[3 * v[j]], f.points[3 * v[j] + 1], f.points[3 * v[j] + 2]));
        const gp_Vec b(gp_Pnt(f.points[3 * v[0]], f.points[3 * v[0] + 1], f.points[3 * v[0] + 2]),
                       gp_Pnt(f.points[3 * v[j + 1]], f.points[3 * v[j + 1] + 1], f.points[3 * v[j + 1] + 2]));
        area += a.Crossed(b).Magnitude() / 2;
      }
      at += n + 1;
    }
  }
  return area;
}

}  // namespace

// Open CASCADE's sample top cover written with face preparation, which leaves faces going
// round B-surfaces that close without repeating with no seam, then read with
// `create_facet`: the kernel's mesher is given those faces with a seam, so the solid gets
// its facet model (before, the read lost it with confirm 1), inscribed in the solid's
// surface to the default chord tolerance (a thousandth of the box's diagonal).
TEST(QuillonRealSolids, SampleTopCoverPreparedIsFacettedWhole) {
  const char path[] = "/usr/share/opencascade/data/occ/Pump_TopCover.brep";
  if (!testsupport::file_exists(path)) GTEST_SKIP() << path << " is not installed (occt-misc)";
  const TopoDS_Shape solid = first_solid_of(path);
  ASSERT_FALSE(solid.IsNull());
  const occt_mass want = mass_of(solid);
  scratch_dir tmp;
  const program_log q = run_chain(tmp, solid, {"brep_prep"}, {"create_facet"});
  EXPECT_TRUE(has(q.log, "has no facetted representation - creating one")) << q.log;
  gco_block back;
  ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &back), 0) << q.log;
  std::vector<const gco::fsol*> models;
  for (int id : slots_of_type(back, GCO_FSOL))
    if (static_cast<const gco::fsol*>(back.slots[id].record)->rec_type == GCO_FSOL)
      models.push_back(static_cast<const gco::fsol*>(back.slots[id].record));
  ASSERT_EQ(models.size(), 1u) << q.log;
  const double area = facet_area(*models[0]);
  EXPECT_LE(area, want.area);
  EXPECT_GE(area, want.area * (1 - 1e-2));
  free_gco_block(&back);
}

// A ball of radius 5 about (1, 2, 3), its axis Open CASCADE's z or tilted, written with face
// preparation: its one face keeps its seam, the meridian from pole to pole, and the ball
// comes back as the solid, both runs confirming 0, with the closed-form volume, area and
// centre (to 1e-9 of the volume, the area and the unit).
TEST(QuillonRealSolids, BallWithFacePreparationComesBackAsTheSolid) {
  const double r = 5.0;
  occt_mass want;
  want.volume = 4.0 / 3.0 * kPi * r * r * r;
  want.area = 4.0 * kPi * r * r;
  want.centre = gp_Pnt(1, 2, 3);
  want.size = 1.0;
  for (const gp_Dir& axis : {gp_Dir(0, 0, 1), gp_Dir(1, 1, 1)}) {
    SCOPED_TRACE(std::to_string(axis.X()) + " " + std::to_string(axis.Y()) + " " + std::to_string(axis.Z()));
    const TopoDS_Shape ball = BRepPrimAPI_MakeSphere(gp_Ax2(want.centre, axis), r).Shape();
    const std::string log = expect_comes_back(ball, want, 1e-9, {"brep_prep"});
    EXPECT_TRUE(has(log, "| brep_prep     | ON                 | Prepare brep solids              |\n")) << log;
    EXPECT_FALSE(has(log, "retry as sheet bodies")) << log;
  }
}
