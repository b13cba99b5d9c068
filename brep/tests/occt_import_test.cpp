// The test importer's B-spline conversions, sampled against the library's own evaluation:
// surfaces and edge curves whose knots run past their ends (uniform, single end knots) and
// periodic ones, also used across the period's end, must come out as the same geometry on
// the same parameter.

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/block_builders.h"
#include "testsupport/occt_import.h"
#include "testsupport/test_support.h"

namespace {

using blocks::owned_block;

// Uniform knots first, first + 1, ... each of multiplicity one.
void uniform_knots(int n, double first, TColStd_Array1OfReal* k, TColStd_Array1OfInteger* m) {
  k->Resize(1, n, false);
  m->Resize(1, n, false);
  for (int i = 1; i <= n; ++i) k->SetValue(i, first + i - 1), m->SetValue(i, 1);
}

// A wavy net of nu x nv poles over about 10 x 8, weights varying when rational.
Handle(Geom_BSplineSurface) wavy_surface(int du, int dv, bool uperiodic, bool rational) {
  const int nu = 7, nv = 6;
  TColgp_Array2OfPnt poles(1, nu, 1, nv);
  TColStd_Array2OfReal w(1, nu, 1, nv);
  for (int i = 1; i <= nu; ++i)
    for (int j = 1; j <= nv; ++j) {
      // Periodic in u: the poles go round a loop so the surface closes on itself.
      const double a = 2 * M_PI * (i - 1) / nu;
      const gp_Pnt p = uperiodic ? gp_Pnt(5 * std::cos(a), 4 * std::sin(a), 1.5 * j + 0.3 * std::sin(i * j))
                                 : gp_Pnt(1.5 * i, 1.4 * j, std::sin(0.9 * i + 0.5 * j));
      poles.SetValue(i, j, p);
      w.SetValue(i, j, rational ? 1.0 + 0.4 * std::sin(i + 2.0 * j) : 1.0);
    }
  TColStd_Array1OfReal uk, vk;
  TColStd_Array1OfInteger um, vm;
  uniform_knots(uperiodic ? nu + 1 : nu + du + 1, 0.5, &uk, &um);
  uniform_knots(nv + dv + 1, -2.0, &vk, &vm);
  if (rational) return new Geom_BSplineSurface(poles, w, uk, vk, um, vm, du, dv, uperiodic, false);
  return new Geom_BSplineSurface(poles, uk, vk, um, vm, du, dv, uperiodic, false);
}

// Our surface of the face against the library's at a grid over the face's box (a psurface
// keeps the library's (U, V)); our edge curves against the library's at their parameters.
void expect_same_geometry(const TopoDS_Shape& shape, double tol) {
  owned_block ob;
  occtimport::imported_model m;
  std::string why;
  ASSERT_EQ(occtimport::import_occt_shape(&ob.b, shape, &m, &why), 0) << why;
  ASSERT_EQ(m.faces.size(), 1u);
  const TopoDS_Face& F = m.faces[0].face;
  const auto* f = static_cast<gco::face*>(ob.b.slots[m.faces[0].gco_id].record);
  Handle(Geom_Surface) S = BRep_Tool::Surface(F);
  double u0, u1, v0, v1;
  BRepTools::UVBounds(F, u0, u1, v0, v1);
  double worst = 0.0;
  constexpr int n = 24;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double uv[2] = {u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n};
      double p[3];
      ASSERT_EQ(eval_surface_points(&ob.b, f->surfid, 1, uv, p), 0) << uv[0] << " " << uv[1];
      worst = std::max(worst, S->Value(uv[0], uv[1]).Distance(gp_Pnt(p[0], p[1], p[2])));
    }
  EXPECT_LE(worst, tol) << "surface";
  int curves = 0;
  for (const auto& [eid, E] : m.edges) {
    const auto* e = static_cast<gco::edge*>(ob.b.slots[eid].record);
    if (ob.b.slots[e->curvid].header->type != GCO_PCURVE) continue;
    ++curves;
    auto* pc = static_cast<gco::pcurve*>(ob.b.slots[e->curvid].record);
    double a, z;
    Handle(Geom_Curve) c = BRep_Tool::Curve(E, a, z);
    double cw = 0.0;
    for (int k = 0; k <= 4 * n; ++k) {
      const double t = a + (z - a) * k / (4 * n);
      double p[3];
      ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 0, p), 0) << t;
      cw = std::max(cw, c->Value(t).Distance(gp_Pnt(p[0], p[1], p[2])));
    }
    // The record's own range is the edge's: its ends are the edge's ends.
    const double ends[2] = {0.0, 1.0};
    double q[6];
    ASSERT_EQ(eval_pcurve_points(pc, 2, ends, 1, q), 0);
    cw = std::max({cw, c->Value(a).Distance(gp_Pnt(q[0], q[1], q[2])),
                   c->Value(z).Distance(gp_Pnt(q[3], q[4], q[5]))});
    EXPECT_LE(cw, tol) << "edge " << eid << " over " << a << " .. " << z;
  }
  EXPECT_GT(curves, 0);
}

TEST(OcctImportBsplines, UnclampedAndPeriodicSurfacesKeepTheirPointsAndParameters) {
  struct surface_case {
    const char* name;
    int du, dv;
    bool periodic, rational;
    double ua, ub;  // face's u range (periodic ones), else the surface's own bounds
  } cases[] = {
      {"bicubic", 3, 3, false, false, 0, 0},
      {"cubic by quadratic, rational", 3, 2, false, true, 0, 0},
      {"periodic in u, inside one period", 3, 2, true, false, 1.0, 6.0},
      {"periodic in u, across the period's end", 3, 3, true, true, -1.7, 3.1},
  };
  for (const surface_case& c : cases) {
    SCOPED_TRACE(c.name);
    Handle(Geom_BSplineSurface) s = wavy_surface(c.du, c.dv, c.periodic, c.rational);
    double a0, a1, b0, b1;
    s->Bounds(a0, a1, b0, b1);
    const TopoDS_Face F = c.periodic ? BRepBuilderAPI_MakeFace(s, c.ua, c.ub, b0, b1, 1e-7).Face()
                                     : BRepBuilderAPI_MakeFace(s, 1e-7).Face();
    expect_same_geometry(F, 1e-9);
  }
}

// A plane face bounded by a curve whose knots run past its ends and closed by a line, and
// one bounded by a whole periodic curve whose edge starts before the period's start.
TEST(OcctImportBsplines, UnclampedAndPeriodicEdgeCurvesKeepTheirPointsAndParameters) {
  TColgp_Array1OfPnt poles(1, 7);
  for (int i = 1; i <= 7; ++i) {
    const double a = 2 * M_PI * (i - 1) / 7;
    poles.SetValue(i, gp_Pnt(3 * std::cos(a) + 0.4 * std::sin(3 * a), 2 * std::sin(a), 0.0));
  }
  TColStd_Array1OfReal k;
  TColStd_Array1OfInteger m;
  {
    SCOPED_TRACE("unclamped");
    uniform_knots(7 + 3 + 1, -1.0, &k, &m);
    Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(poles, k, m, 3);
    const TopoDS_Edge e = BRepBuilderAPI_MakeEdge(c).Edge();
    const TopoDS_Edge close =
        BRepBuilderAPI_MakeEdge(c->Value(c->LastParameter()), c->Value(c->FirstParameter())).Edge();
    const TopoDS_Wire w = BRepBuilderAPI_MakeWire(e, close).Wire();
    expect_same_geometry(BRepBuilderAPI_MakeFace(w, true).Face(), 1e-9);
  }
  {
    SCOPED_TRACE("periodic, across the period's end");
    uniform_knots(7 + 1, 2.0, &k, &m);
    Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(poles, k, m, 3, true);
    const TopoDS_Edge e = BRepBuilderAPI_MakeEdge(c, 0.6, 7.6).Edge();
    expect_same_geometry(BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(e).Wire(), true).Face(),
                         1e-9);
  }
}

// A solid without faces (Open CASCADE's sample bearing axis has one) is one of the shape's
// solids: it comes in as a solid of no shells in its place among the others, and a block
// of it alone can be written and read back. Slot ids (100 + index) differ from the indices.
TEST(OcctImportSolids, SolidWithoutFacesComesInAsAnEmptySolid) {
  BRep_Builder bb;
  TopoDS_Solid empty;
  bb.MakeSolid(empty);
  TopoDS_Compound both;
  bb.MakeCompound(both);
  bb.Add(both, BRepPrimAPI_MakeBox(1, 2, 3).Shape());
  bb.Add(both, empty);
  bb.Add(both, BRepPrimAPI_MakeBox(gp_Pnt(5, 0, 0), 2, 2, 2).Shape());
  owned_block ob;
  occtimport::imported_model m;
  std::string why;
  ASSERT_EQ(occtimport::import_occt_shape(&ob.b, both, &m, &why), 0) << why;
  ASSERT_EQ(m.solids.size(), 3u);
  const int want_faces[3] = {6, 0, 6};
  for (int k = 0; k < 3; ++k) {
    const int s = m.solids[k];
    SCOPED_TRACE(k);
    ASSERT_EQ(ob.b.slots[s].header->type, GCO_BSOLID);
    EXPECT_EQ(ob.b.slots[s].id, 100 + s);
    const auto* rec = static_cast<const gco::bsolid*>(ob.b.slots[s].record);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->nshells, want_faces[k] ? 1 : 0);
    ASSERT_EQ(bsolid_face_count(rec), want_faces[k]);
    for (int i = 0; i < want_faces[k]; ++i)
      EXPECT_EQ(static_cast<const gco::face*>(ob.b.slots[rec->faceid[i]].record)->solid, s);
  }
  EXPECT_LT(m.solids[0], m.solids[1]);
  EXPECT_LT(m.solids[1], m.solids[2]);

  owned_block alone;
  ASSERT_EQ(occtimport::import_occt_shape(&alone.b, empty, &m, &why), 0) << why;
  ASSERT_EQ(alone.b.count, 1);
  testsupport::scratch_dir tmp;
  const std::string path = tmp.file("empty.gco");
  ASSERT_EQ(write_gco_file(path.c_str(), 0, alone.b.slots, alone.b.count), 0);
  owned_block back;
  ASSERT_EQ(read_gco_file(path.c_str(), &back.b), 1);
  ASSERT_NE(back.b.slots[0].header, nullptr);
  EXPECT_EQ(back.b.slots[0].header->type, GCO_BSOLID);
  EXPECT_EQ(back.b.slots[0].id, 100);
}

}  // namespace
