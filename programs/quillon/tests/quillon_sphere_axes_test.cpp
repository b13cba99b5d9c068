// Balls, caps, tori and B-spline solids modelled by Open CASCADE on axes of
// their own, through dresk (B-rep solids through the built kestrow371) and back through
// quillon with mprops: every body comes back as a solid with Open CASCADE's volume and
// area, whatever the direction of its axis and wherever it lies (the kernel's sphere has a
// fixed axis).
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>

#include <gp_GTrsf.hxx>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/face.h"
#include "testsupport/occt_import.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::scratch_dir;

constexpr double kPi = 3.14159265358979323846;
constexpr int kMpropsCode = 80001;

struct mass {
  double volume = 0, area = 0;
  double cog[3] = {0, 0, 0};
};

mass occt_mass_of(const TopoDS_Shape& s) {
  GProp_GProps v, a;
  BRepGProp::VolumeProperties(s, v, 1e-12);
  BRepGProp::SurfaceProperties(s, a, 1e-12);
  mass m{v.Mass(), a.Mass()};
  const gp_Pnt g = v.CentreOfMass();
  m.cog[0] = g.X(), m.cog[1] = g.Y(), m.cog[2] = g.Z();
  return m;
}

std::vector<std::string> chain_environment(const scratch_dir& tmp) {
  return testsupport::scratch_environment(tmp.path, {"P_SCHEMA=" + tmp.path});
}

struct chain_result {
  std::string dresk_log, quillon_log, dresk_confirm, quillon_confirm;
  std::vector<mass> solids;  // by volume
  int open_solids = 0;
  int empty_loops = 0;  // face domains without an edge use
};

// The shape through dresk and quillon mprops, each confirming with code 2.
chain_result run_chain(const TopoDS_Shape& shape) {
  chain_result r;
  scratch_dir tmp;
  gco_block block;
  occtimport::imported_model model;
  std::string why;
  EXPECT_EQ(occtimport::import_occt_shape(&block, shape, &model, &why), 0) << why;
  const std::string in = tmp.file("in.gco");
  EXPECT_EQ(write_gco_file(in.c_str(), 0, block.slots, block.count), 0);
  free_gco_block(&block);
  const testsupport::program_run d = testsupport::run_program(
      std::string(CAD_BIN_DIR) + "/dresk",
      {in, tmp.file("part.prt"), "progress_file", tmp.file("dresk.log"), "confirm", "2"}, chain_environment(tmp),
      tmp.path);
  r.dresk_log = read_file(tmp.file("dresk.log"));
  r.dresk_confirm = read_file(tmp.file("qv_confirm2"));
  EXPECT_EQ(d.exit_code, 0) << r.dresk_log;
  const testsupport::program_run q = testsupport::run_program(
      std::string(CAD_BIN_DIR) + "/quillon",
      {tmp.file("part.prt"), tmp.file("back.gco"), "progress_file", tmp.file("back.log"), "mprops", "confirm", "2"},
      chain_environment(tmp), tmp.path);
  r.quillon_log = read_file(tmp.file("back.log"));
  r.quillon_confirm = read_file(tmp.file("qv_confirm2"));
  EXPECT_EQ(q.exit_code, 0) << r.quillon_log;
  gco_block back;
  if (read_gco_file(tmp.file("back.gco").c_str(), &back) <= 0) {
    ADD_FAILURE() << r.quillon_log;
    return r;
  }
  for (int i = 0; i < back.count; ++i) {
    if (!back.slots[i].header) continue;
    if (back.slots[i].header->type == GCO_FACE && back.slots[i].record) {
      const auto* f = static_cast<const gco::face*>(back.slots[i].record);
      for (int d = 0; d < f->ndom; ++d) r.empty_loops += f->nedges && f->nedges[d] == 0 ? 1 : 0;
    }
    if (back.slots[i].header->type == GCO_OSOLID) ++r.open_solids;
    if (back.slots[i].header->type != GCO_BSOLID) continue;
    int index = 0;
    mass m{-1, -1};
    if (find_attr_by_code(&back, i, kMpropsCode, &index) == 0) {
      const attribute& a = back.slots[i].attrs->items[index];
      if (a.kind == 'd' && a.count >= 2) m = {a.values[0].d, a.values[1].d};
      for (int k = 0; k < 3 && a.kind == 'd' && a.count >= 5; ++k) m.cog[k] = a.values[2 + k].d;
    }
    r.solids.push_back(m);
  }
  free_gco_block(&back);
  std::sort(r.solids.begin(), r.solids.end(), [](const mass& a, const mass& b) { return a.volume < b.volume; });
  return r;
}

TopoDS_Shape compound(const std::vector<TopoDS_Shape>& shapes) {
  BRep_Builder B;
  TopoDS_Compound c;
  B.MakeCompound(c);
  for (const TopoDS_Shape& s : shapes) B.Add(c, s);
  return c;
}

TopoDS_Shape ball(const gp_Pnt& centre, const gp_Dir& axis, double radius) {
  return BRepPrimAPI_MakeSphere(gp_Ax2(centre, axis), radius).Shape();
}

// A sphere of radius 6 on the axis, cut by the plane 3 along it: the cap beyond the plane.
TopoDS_Shape cap(const gp_Pnt& centre, const gp_Dir& axis) {
  const TopoDS_Shape sphere = ball(centre, axis, 6.0);
  const gp_Ax2 frame(centre.Translated(gp_Vec(axis) * -3.0), axis);
  const TopoDS_Shape keep = BRepPrimAPI_MakeBox(gp_Ax2(frame.Location().Translated(gp_Vec(frame.XDirection()) * -10 +
                                                                                     gp_Vec(frame.YDirection()) * -10 +
                                                                                     gp_Vec(axis) * -20.0),
                                                       axis, frame.XDirection()),
                                                20, 20, 20)
                                .Shape();
  return BRepAlgoAPI_Cut(sphere, keep).Shape();
}

struct shape_case {
  std::string name;
  TopoDS_Shape shape;
  double relative;  // analytic faces exact; B-spline faces to 1e-7
};

std::vector<shape_case> cases() {
  std::vector<shape_case> c;
  // Axes tilted in the xz plane by multiples of 30 degrees.
  for (int k = 0; k < 12; ++k) {
    const double a = kPi / 6.0 * k;
    c.push_back({"axis " + std::to_string(30 * k), ball(gp_Pnt(1, -2, 3), gp_Dir(std::sin(a), 0, std::cos(a)), 2.0),
                 1e-9});
  }
  // Axes off every coordinate plane.
  for (const gp_Dir& d : {gp_Dir(1, 1, 1), gp_Dir(-1, 2, 0.5), gp_Dir(0.3, -0.4, -1)})
    c.push_back({"skew axis", ball(gp_Pnt(-4, 5, 1), d, 2.0), 1e-9});
  // Centres at 12 positions of a ring of radius 9.5, one ball each.
  for (int k = 0; k < 12; ++k) {
    const double a = 2 * kPi / 12.0 * k;
    c.push_back({"position " + std::to_string(k),
                 ball(gp_Pnt(9.5 * std::cos(a), 9.5 * std::sin(a), 0), gp::DZ(), 2.0), 1e-9});
  }
  std::vector<TopoDS_Shape> ring;
  for (int k = 0; k < 12; ++k) {
    const double a = 2 * kPi / 12.0 * k;
    ring.push_back(ball(gp_Pnt(9.5 * std::cos(a), 9.5 * std::sin(a), 0), gp::DZ(), 2.0));
  }
  c.push_back({"ring of 12", compound(ring), 1e-9});
  c.push_back({"cap on x", cap(gp_Pnt(2, 1, 0), gp::DX()), 1e-9});
  c.push_back({"cap on y", cap(gp_Pnt(2, 1, 0), gp::DY()), 1e-9});
  c.push_back({"cap on -y", cap(gp_Pnt(2, 1, 0), -gp::DY()), 1e-9});
  c.push_back({"cap on z", cap(gp_Pnt(2, 1, 0), gp::DZ()), 1e-9});
  c.push_back({"torus on z", BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(3, 0, 1), gp::DZ()), 20.0, 5.0).Shape(), 1e-9});
  c.push_back({"torus on x", BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(3, 0, 1), gp::DX()), 20.0, 5.0).Shape(), 1e-9});
  c.push_back(
      {"torus skew", BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(3, 0, 1), gp_Dir(1, -1, 2)), 20.0, 5.0).Shape(), 1e-9});
  // Analytic solids made B-spline throughout (rational faces).
  c.push_back({"NURBS cylinder",
               BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 1, -3), gp_Dir(1, 2, 2)), 4.0, 10.0).Shape())
                   .Shape(),
               1e-7});
  c.push_back({"NURBS hemisphere",
               BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeSphere(gp_Ax2(gp_Pnt(-1, 0, 2), gp::DX()), 5.0, 0.0, kPi / 2).Shape())
                   .Shape(),
               1e-7});
  return c;
}

}  // namespace

// A ball bounded by a meridian of its own axis measured 0.5, 1 or 1.5 times its volume by
// where the meridian crossed the kernel's seam and poles, and lost its face in the read
// (an open solid) at most axes and at some places on a ring.
TEST(QuillonSphereAxes, EveryBodyBackAsASolidWithItsMassProperties) {
  for (const shape_case& c : cases()) {
    SCOPED_TRACE(c.name);
    std::vector<mass> want;
    for (TopExp_Explorer s(c.shape, TopAbs_SOLID); s.More(); s.Next()) want.push_back(occt_mass_of(s.Current()));
    std::sort(want.begin(), want.end(), [](const mass& a, const mass& b) { return a.volume < b.volume; });
    const chain_result r = run_chain(c.shape);
    EXPECT_EQ(r.dresk_confirm.substr(0, 2), "0,") << r.dresk_log;
    EXPECT_EQ(r.quillon_confirm.substr(0, 2), "0,") << r.quillon_log;
    EXPECT_EQ(r.open_solids, 0) << r.quillon_log;
    if (r.solids.size() != want.size()) {
      ADD_FAILURE() << r.solids.size() << " solids back of " << want.size() << "\n" << r.quillon_log;
      continue;
    }
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(r.solids[i].volume, want[i].volume, c.relative * want[i].volume) << i;
      EXPECT_NEAR(r.solids[i].area, want[i].area, c.relative * want[i].area) << i;
    }
  }
}

// A one-face B-spline sheet whose knots run from 821 to 898 (far from 0) comes back with
// Open CASCADE's area: the kernel once sampled such a face at half its parameters.
TEST(QuillonSphereAxes, BsplineSheetWithKnotsFarFromZeroKeepsItsArea) {
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) poles(i, j) = gp_Pnt(3.0 * i, 2.5 * j, 0.4 * std::sin(i + 0.7 * j));
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 821, knots(2) = 898;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = mults(2) = 4;
  Handle(Geom_BSplineSurface) bs = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
  const TopoDS_Face sheet = BRepBuilderAPI_MakeFace(bs, 1e-7).Face();
  GProp_GProps a;
  BRepGProp::SurfaceProperties(sheet, a, 1e-12);
  scratch_dir tmp;
  gco_block block;
  occtimport::imported_model model;
  std::string why;
  ASSERT_EQ(occtimport::import_occt_shape(&block, sheet, &model, &why), 0) << why;
  const std::string in = tmp.file("in.gco");
  ASSERT_EQ(write_gco_file(in.c_str(), 0, block.slots, block.count), 0);
  free_gco_block(&block);
  const testsupport::program_run d = testsupport::run_program(
      std::string(CAD_BIN_DIR) + "/dresk", {in, tmp.file("part.prt"), "progress_file", tmp.file("dresk.log")},
      chain_environment(tmp), tmp.path);
  ASSERT_EQ(d.exit_code, 0) << read_file(tmp.file("dresk.log"));
  const testsupport::program_run q = testsupport::run_program(
      std::string(CAD_BIN_DIR) + "/quillon",
      {tmp.file("part.prt"), tmp.file("back.gco"), "progress_file", tmp.file("back.log"), "mprops", "confirm", "2"},
      chain_environment(tmp), tmp.path);
  const std::string log = read_file(tmp.file("back.log"));
  EXPECT_EQ(q.exit_code, 0) << log;
  EXPECT_FALSE(log.find("Failure to evaluate") != std::string::npos) << log;
  EXPECT_EQ(read_file(tmp.file("qv_confirm2")).substr(0, 2), "0,") << log;
  gco_block back;
  ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &back), 0) << log;
  std::vector<double> areas;
  for (int i = 0; i < back.count; ++i) {
    int index = 0;
    if (!back.slots[i].header || back.slots[i].header->type != GCO_OSOLID ||
        find_attr_by_code(&back, i, kMpropsCode, &index) != 0)
      continue;
    const attribute& at = back.slots[i].attrs->items[index];
    if (at.kind == 'd' && at.count >= 2) areas.push_back(at.values[1].d);
  }
  free_gco_block(&back);
  ASSERT_EQ(areas.size(), 1u) << log;
  EXPECT_NEAR(areas[0], a.Mass(), 1e-7 * a.Mass());
}

namespace {

constexpr double kR = 10.0;

// The slab of points whose height along `axis` from `centre` lies in [a, b], wide enough to
// hold a ball of radius r.
TopoDS_Shape slab(const gp_Pnt& centre, const gp_Dir& axis, double a, double b, double r = kR) {
  const gp_Ax2 f(centre, axis);
  const gp_Pnt corner = centre.Translated(gp_Vec(f.XDirection()) * -2 * r + gp_Vec(f.YDirection()) * -2 * r +
                                          gp_Vec(axis) * a);
  return BRepPrimAPI_MakeBox(gp_Ax2(corner, axis, f.XDirection()), 4 * r, 4 * r, b - a).Shape();
}

// Volume and area of the part of a ball of radius r between heights a and b (each kept
// within the ball) from its centre.
mass zone_mass(double r, double a, double b) {
  a = std::max(a, -r), b = std::min(b, r);
  auto disc = [&](double h) { return std::fabs(h) < r ? kPi * (r * r - h * h) : 0.0; };
  return {kPi * (r * r * (b - a) - (b * b * b - a * a * a) / 3), 2 * kPi * r * (b - a) + disc(a) + disc(b)};
}

struct sphere_solid {
  std::string name;
  TopoDS_Shape shape;
  mass want;  // volume and area of the closed forms, centre of Open CASCADE's
};

// The zone of a ball of radius r on `axis` between heights a and b along `cut` (the ball's
// own axis unless given), which past the ball leaves a cap or the whole ball on that side.
sphere_solid zone(const std::string& name, const gp_Pnt& c, const gp_Dir& axis, double a, double b,
                  const gp_Dir* cut = nullptr, double r = kR) {
  const gp_Dir d = cut ? *cut : axis;
  const TopoDS_Shape s = BRepAlgoAPI_Common(ball(c, axis, r), slab(c, d, a, b, r)).Shape();
  return {name, s, zone_mass(r, a, b)};
}

// A hemispherical dome shell (radii kR and 7 about `axis`) bored at its pole by a hole of
// radius 3: the two sphere faces are zones between the bore and the base.
sphere_solid bored_dome(const gp_Pnt& c, const gp_Dir& axis) {
  const double r = 7.0, a = 3.0;
  const TopoDS_Shape shell = BRepAlgoAPI_Cut(ball(c, axis, kR), ball(c, axis, r)).Shape();
  const TopoDS_Shape dome = BRepAlgoAPI_Common(shell, slab(c, axis, 0.0, 2 * kR)).Shape();
  const TopoDS_Shape bore = BRepPrimAPI_MakeCylinder(gp_Ax2(c.Translated(gp_Vec(axis) * -1.0), axis), a, 2 * kR).Shape();
  const double H = std::sqrt(kR * kR - a * a), h = std::sqrt(r * r - a * a);
  return {"bored dome", BRepAlgoAPI_Cut(dome, bore).Shape(),
          {2 * kPi / 3 * (H * H * H - h * h * h),
           2 * kPi * kR * H + 2 * kPi * r * h + kPi * (kR * kR - r * r) + 2 * kPi * a * (H - h)}};
}

// A ball bored through its centre along `bore` by a hole of radius 4: two zones bounded by
// circles of the bore's axis, whatever the ball's.
sphere_solid bored_ball(const gp_Pnt& c, const gp_Dir& axis, const gp_Dir& bore) {
  const double a = 4.0, H = std::sqrt(kR * kR - a * a);
  const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(c.Translated(gp_Vec(bore) * -2 * kR), bore), a, 4 * kR).Shape();
  return {"bored ball", BRepAlgoAPI_Cut(ball(c, axis, kR), hole).Shape(),
          {4 * kPi / 3 * H * H * H, 4 * kPi * kR * H + 4 * kPi * a * H}};
}

// A ball with three caps cut off by planes 8 from its centre across three directions far
// enough apart that the caps do not meet.
sphere_solid three_caps(const gp_Pnt& c, const gp_Dir& axis, const std::vector<gp_Dir>& normals) {
  TopoDS_Shape s = ball(c, axis, kR);
  const double h = 8.0, t = kR - h;
  mass m{4 * kPi / 3 * kR * kR * kR, 4 * kPi * kR * kR};
  for (const gp_Dir& n : normals) {
    s = BRepAlgoAPI_Cut(s, slab(c, n, h, 2 * kR)).Shape();
    m.volume -= kPi * t * t * (3 * kR - t) / 3;
    m.area += kPi * (kR * kR - h * h) - 2 * kPi * kR * t;
  }
  return {"three caps", s, m};
}

// The zones of one axis, side by side along x: bands above and below the equator, zones
// touching it from either side and across it, caps either side, a hemisphere and a bored
// dome, as `kinds` names them.
std::vector<sphere_solid> zones_on(const gp_Dir& axis, const std::string& kinds) {
  std::vector<sphere_solid> v;
  auto at = [&]() { return gp_Pnt(1.5 + 25.0 * static_cast<double>(v.size()), -2.0, 3.0); };
  auto wanted = [&](char k) { return kinds.find(k) != std::string::npos; };
  if (wanted('a')) v.push_back(zone("band above", at(), axis, 1.0, 9.78));
  if (wanted('b')) v.push_back(zone("band below", at(), axis, -9.0, -2.0));
  if (wanted('t')) v.push_back(zone("touching above", at(), axis, 0.0, 6.0));
  if (wanted('u')) v.push_back(zone("touching below", at(), axis, -6.0, 0.0));
  if (wanted('x')) v.push_back(zone("across", at(), axis, -3.0, 7.0));
  if (wanted('c')) v.push_back(zone("cap above", at(), axis, 3.0, 2 * kR));
  if (wanted('d')) v.push_back(zone("cap below", at(), axis, -2 * kR, -4.0));
  if (wanted('h')) v.push_back(zone("hemisphere", at(), axis, 0.0, 2 * kR));
  if (wanted('o')) v.push_back(bored_dome(at(), axis));
  return v;
}

struct sphere_row {
  std::string name;
  std::vector<sphere_solid> solids;
};

std::vector<sphere_row> sphere_rows() {
  std::vector<sphere_row> rows;
  const std::string all = "abtuxcdho";
  const gp_Dir lean(0.0, 0.6, 0.8), skew(0.3, -0.5, 0.8);
  rows.push_back({"axis x", zones_on(gp::DX(), all)});
  rows.push_back({"axis y", zones_on(gp::DY(), all)});
  rows.push_back({"axis -y", zones_on(-gp::DY(), all)});
  rows.push_back({"axis z", zones_on(gp::DZ(), all)});
  rows.push_back({"axis 1e-3 off y", zones_on(gp_Dir(1e-3, 1.0, 0.0), all)});
  // The band below on these two axes holds the kernel's south pole and its seam runs
  // through it: the loop passes the pole twice by half a turn each.
  rows.push_back({"axis (0.6, 0, 0.8)", zones_on(gp_Dir(0.6, 0.0, 0.8), all)});
  rows.push_back({"axis (0, 0.6, 0.8)", zones_on(lean, all)});
  rows.push_back({"axis (0.3, -0.5, 0.8)", zones_on(skew, all)});
  // Circles that are not latitudes of the ball's own axis.
  std::vector<sphere_solid> off;
  auto at = [&]() { return gp_Pnt(-3.0 + 25.0 * static_cast<double>(off.size()), 4.0, -1.0); };
  const gp_Dir dy = gp::DY(), dx = gp::DX();
  off.push_back(zone("ball on z cut normal to y", at(), gp::DZ(), -2.0, 6.0, &dy));
  off.push_back(zone("ball on z, cap normal to x", at(), gp::DZ(), 2.5, 2 * kR, &dx));
  off.push_back(bored_ball(at(), gp::DZ(), gp_Dir(1, -2, 0.7)));
  off.push_back(bored_ball(at(), skew, gp::DY()));
  off.push_back(three_caps(at(), skew, {gp_Dir(1, 0.2, 0), gp_Dir(-0.1, 1, 0.3), gp_Dir(0.2, -0.3, -1)}));
  rows.push_back({"circles off the ball's latitudes", off});
  // Circles off the latitudes of balls on leaning axes, circles passing near a pole (of the
  // ball's axis or the kernel's), a thin band and a small ball far out.
  std::vector<sphere_solid> near;
  auto at2 = [&]() { return gp_Pnt(1.5 + 25.0 * static_cast<double>(near.size()), -2.0, 3.0); };
  const gp_Dir n1(0.6, 0.0, 0.8), dz = gp::DZ();
  const double t1 = std::acos(0.8), deg = kPi / 180;
  near.push_back(zone("band over the kernel's pole", at2(), skew, 1.0, 9.78, &lean));
  near.push_back(zone("band with a circle through the kernel's pole", at2(), skew, 1.0, 8.0, &lean));
  near.push_back(zone("cap with its circle through the kernel's pole", at2(), skew, 8.0, 2 * kR, &lean));
  near.push_back(zone("cap below", at2(), skew, -2 * kR, -4.0, &lean));
  const gp_Dir across(-0.785, 0.294, 0.546);
  near.push_back(zone("band round no pole of the slit's great circle", at2(), gp_Dir(-0.76, -0.64, 0.135), -6.1, -3.95, &across));
  near.push_back(zone("zone passing 0.04 from the ball's pole", at2(), gp::DX(), -3.0, 7.0, &skew));
  near.push_back(zone("cap passing 0.05 from the ball's pole", at2(), skew, kR * std::cos(t1 - 3 * deg), 2 * kR, &n1));
  near.push_back(zone("cap holding the pole 3 degrees in", at2(), gp::DZ(), kR * std::cos(t1 - 3 * deg), 2 * kR, &n1));
  near.push_back(zone("cap passing 8 degrees from the pole", at2(), gp::DZ(), kR * std::cos(t1 + 8 * deg), 2 * kR, &n1));
  near.push_back(zone("hemisphere normal to z", at2(), skew, 0.0, 2 * kR, &dz));
  near.push_back(zone("band 0.01 thick", at2(), skew, 3.0, 3.01, &lean));
  near.push_back(zone("ball of radius 1 at 1100", gp_Pnt(800, -650, 420), skew, -0.3, 0.6, &lean, 1.0));
  near.push_back(zone("ball of radius 0.04", gp_Pnt(-40, 60, 30), skew, -0.01, 0.02, &lean, 0.04));
  rows.push_back({"circles off the latitudes of leaning balls and near poles", near});
  return rows;
}

}  // namespace

// Sphere faces of every kind of bounds, each row's bodies through dresk and quillon mprops
// together: the kernel's sphere stands on z, so a face's latitudes on another axis are
// circles across its parameters. On x and y a band's seam lay on a meridian of z too, and
// the face measured as the sphere outside it (+59 %); circles off the latitudes took uv
// curves a tolerance off and the fixed rule (1e-6 to 1e-4). A band leaning out of x-z,
// whose bounding circle goes round the kernel's pole, was cut 1.7 rad past the middle line
// of the seam split and lost ("Error in sort of split seam face edges"), and so were zones
// on a skew axis. A band below the equator on (0.6, 0, 0.8) or (0, 0.6, 0.8), whose loop
// passes the kernel's pole twice by half a turn, took both turns the same way by the side
// rule, never closed and was lost too. On a ball leaning on (0.3, -0.5, 0.8) cut normal to
// (0, 0.6, 0.8) the seam took the face fixer's uv curves, up to 0.24 mm off, and circles
// across the sphere the projection's fit 1e-7 off (1.4e-9 to 3e-9); a vertex 0.04 or
// 0.05 mm from a ball's pole was moved onto the pole, off the plane, and the plane's circle
// bent through it (1e-4 and 2.5e-3), and a ball of radius 0.04 was lost. A circle through
// the kernel's pole took uv curves from the face fixer, millimetres off where the
// projection strayed, or a framed pole on a second slit of one great circle; a band whose
// circles went round no pole of its slit's great circle was framed there and measured 56 %
// over. Volumes and areas are held to the closed forms, centres to Open CASCADE's.
TEST(QuillonSphereAxes, SphereZonesCapsAndDomesOnEveryAxisMeasureExactly) {
  for (const sphere_row& row : sphere_rows()) {
    SCOPED_TRACE(row.name);
    std::vector<TopoDS_Shape> shapes;
    std::vector<mass> want;
    for (const sphere_solid& s : row.solids) {
      shapes.push_back(s.shape);
      mass w = s.want;
      const mass o = occt_mass_of(s.shape);
      for (int k = 0; k < 3; ++k) w.cog[k] = o.cog[k];
      // The model is what the closed form says, to Open CASCADE's rule.
      EXPECT_NEAR(o.volume, w.volume, 1e-9 * w.volume) << s.name;
      want.push_back(w);
    }
    const chain_result r = run_chain(compound(shapes));
    EXPECT_EQ(r.dresk_confirm.substr(0, 2), "0,") << r.dresk_log;
    EXPECT_EQ(r.quillon_confirm.substr(0, 2), "0,") << r.quillon_log;
    EXPECT_EQ(r.open_solids, 0) << r.quillon_log;
    EXPECT_EQ(r.empty_loops, 0) << r.quillon_log;
    EXPECT_EQ(r.solids.size(), want.size()) << r.quillon_log;
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(row.solids[i].name);
      // The solids are 25 apart: each is the one whose centre is nearest its own.
      const mass* got = nullptr;
      for (const mass& m : r.solids)
        if (std::hypot(m.cog[0] - want[i].cog[0], m.cog[1] - want[i].cog[1], m.cog[2] - want[i].cog[2]) < 5.0)
          got = &m;
      if (!got) {
        ADD_FAILURE() << "no solid back with its centre\n" << r.quillon_log;
        continue;
      }
      EXPECT_NEAR(got->volume, want[i].volume, 1e-9 * want[i].volume);
      EXPECT_NEAR(got->area, want[i].area, 1e-9 * want[i].area);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got->cog[k], want[i].cog[k], 1e-8 * kR) << k;
    }
  }
}
