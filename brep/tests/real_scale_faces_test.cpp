// Faces of the shapes real models left unfacetted or facetted off their surface, made with
// Open CASCADE at the models' own scale and put through the real-model checks.

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <ShapeFix_Face.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Pnt2d.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "brep/facet/facet_data.h"
#include "brep/facet/solid_facet.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "support/block_builders.h"
#include "support/fresh_run.h"
#include "support/mesh_borders.h"
#include "support/real_model_checks.h"
#include "support/occt_brep.h"
#include "support/sample_parts.h"
#include "testsupport/occt_import.h"

namespace {

// A bicubic height field of nu x nv poles with uniform knots step apart, its x and y the
// parameters: flat inside, with its rim poles drop below the rest, so that each side bends
// only within its last knot span, its second derivative rising from nothing to its largest.
TopoDS_Face height_field_with_a_steep_rim(int nu, int nv, double step, double drop) {
  auto knots = [&](int n, TColStd_Array1OfReal* k, TColStd_Array1OfInteger* m) {
    const int nk = n - 2;
    k->Resize(1, nk, false);
    m->Resize(1, nk, false);
    for (int i = 1; i <= nk; ++i) {
      k->SetValue(i, step * (i - 1));
      m->SetValue(i, i == 1 || i == nk ? 4 : 1);
    }
  };
  TColStd_Array1OfReal uk(1, 1), vk(1, 1);
  TColStd_Array1OfInteger um(1, 1), vm(1, 1);
  knots(nu, &uk, &um);
  knots(nv, &vk, &vm);
  // Greville abscissae, so that the poles' x and y give x = u and y = v.
  auto greville = [&](int i, int n) {
    auto t = [&](int j) { return step * std::clamp(j - 3, 0, n - 3); };
    return (t(i + 1) + t(i + 2) + t(i + 3)) / 3.0;
  };
  TColgp_Array2OfPnt poles(1, nu, 1, nv);
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const int rims = (i == 0 || i == nu - 1) + (j == 0 || j == nv - 1);
      poles.SetValue(i + 1, j + 1, gp_Pnt(greville(i, nu), greville(j, nv), -drop * rims));
    }
  Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, uk, vk, um, vm, 3, 3);
  return BRepBuilderAPI_MakeFace(s, 1e-7).Face();
}

// The widest distance from F's surface of the points of d's triangles at the quarters of
// their barycentric grid (side quarters, middles and inner points), each foot found by
// damped Gauss-Newton steps on the library's surface from the point's own x and y (F is a
// height field over its parameters), kept within its bounds. Farther than rim from the
// sides the field is the plane z = 0, so there |z| bounds the distance.
double widest_height_field_distance(const TopoDS_Face& F, const face_facet_data& d, double rim) {
  GeomAdaptor_Surface S(BRep_Tool::Surface(F));
  const double u0 = S.FirstUParameter(), u1 = S.LastUParameter();
  const double v0 = S.FirstVParameter(), v1 = S.LastVParameter();
  auto distance = [&](const gp_Pnt& p) {
    if (p.X() > u0 + rim && p.X() < u1 - rim && p.Y() > v0 + rim && p.Y() < v1 - rim)
      return std::fabs(p.Z());
    double u = std::clamp(p.X(), u0, u1), v = std::clamp(p.Y(), v0, v1);
    gp_Pnt q;
    gp_Vec su, sv;
    S.D1(u, v, q, su, sv);
    double e2 = q.SquareDistance(p);
    // Gauss-Newton steps, then (where a bound stops them) steps along each parameter alone,
    // each halved until it brings the point nearer.
    for (int it = 0; it < 100 && e2 > 1e-18; ++it) {
      const gp_Vec r(q, p);
      const double a = su.Dot(su), b = su.Dot(sv), c = sv.Dot(sv), det = a * c - b * b;
      const double ru = su.Dot(r), rv = sv.Dot(r);
      const double steps[3][2] = {{det > 0.0 ? (c * ru - b * rv) / det : 0.0, det > 0.0 ? (a * rv - b * ru) / det : 0.0},
                                  {a > 0.0 ? ru / a : 0.0, 0.0},
                                  {0.0, c > 0.0 ? rv / c : 0.0}};
      bool nearer = false;
      for (int w = 0; w < 3 && !nearer; ++w) {
        double du = steps[w][0], dv = steps[w][1];
        for (int h = 0; h < 16 && !nearer; ++h, du *= 0.5, dv *= 0.5) {
          const double un = std::clamp(u + du, u0, u1), vn = std::clamp(v + dv, v0, v1);
          gp_Pnt qn;
          gp_Vec sun, svn;
          S.D1(un, vn, qn, sun, svn);
          if (qn.SquareDistance(p) < e2) {
            nearer = e2 - qn.SquareDistance(p) > 1e-12 * e2;
            u = un, v = vn, q = qn, su = sun, sv = svn, e2 = qn.SquareDistance(p);
          }
        }
      }
      if (!nearer) break;
    }
    return std::sqrt(e2);
  };
  double worst = 0.0;
  for (int f = 0; f < d.nfacets; ++f) {
    const std::vector<int>& l = d.facets[static_cast<std::size_t>(f)].loops;
    if (l.size() < 4 || l[0] != 3) continue;
    meshfix::point3 c[3];
    for (int k = 0; k < 3; ++k) c[k] = meshfix::mesh_point(d, l[static_cast<std::size_t>(1 + k)]);
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; i + j <= 4; ++j) {
        const int k = 4 - i - j;
        if (i == 4 || j == 4 || k == 4) continue;
        gp_Pnt p;
        for (int a = 0; a < 3; ++a)
          p.SetCoord(a + 1, (i * c[0][a] + j * c[1][a] + k * c[2][a]) / 4.0);
        const double e = distance(p);
        worst = std::max(worst, e);
      }
  }
  return worst;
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
  TColStd_Array1OfReal knots(1, 2);
  knots.SetValue(1, 0.0), knots.SetValue(2, 1.0);
  TColStd_Array1OfInteger mults(1, 2);
  mults.Init(4);
  Handle(Geom_Surface) S = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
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
  auto edge = [&](const Handle(Geom_Curve)& c, double a, double b, const TopoDS_Vertex& x,
                  const TopoDS_Vertex& y, double t) {
    TopoDS_Edge e;
    bb.MakeEdge(e, c, t);
    bb.Add(e, x.Oriented(TopAbs_FORWARD));
    bb.Add(e, y.Oriented(TopAbs_REVERSED));
    bb.Range(e, a, b);
    return e;
  };
  auto line = [&](const gp_Pnt& a, const gp_Pnt& b, const TopoDS_Vertex& x, const TopoDS_Vertex& y) {
    return edge(new Geom_Line(a, gp_Dir(gp_Vec(a, b))), 0.0, a.Distance(b), x, y, 1e-7);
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
  const TopoDS_Edge loop[5] = {line(pa, gp_Pnt(0, 0, 0), va, vb), edge(circle, 0.0, t1, vb, vc, 1e-7),
                               edge(circle, t1, t2, vc, vd, 1e-7),
                               edge(spline, spline->FirstParameter(), spline->LastParameter(), vd, ve, tol),
                               line(pe, pa, ve, va)};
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

}  // namespace

// A height field the size of a real one (312 x 323 poles, knots every 25, 1.12e4 across)
// whose rim drops 4000 within its last knot span: the count profile spread the rim's lines
// over a twentieth of the grid, one line a span, and at 1e-4 of its size its facets left it
// by 2.2 x the tolerance (the finer grids the off-surface search asked for failed to trace).
TEST(RealScaleFaces, HeightFieldBendingInItsLastSpanIsFacettedOnItsSurface) {
  const TopoDS_Face face = height_field_with_a_steep_rim(312, 323, 25.0, 4000.0);
  const double size = sampleparts::vertex_box_size(face);
  for (const double rel : {1e-2, 1e-3, 1e-4}) {
    SCOPED_TRACE("at " + std::to_string(rel) + " of the size");
    freshrun::reset_run();
    realmodels::facet_figures r;
    r.facet_rel = rel;
    std::string why;
    ASSERT_EQ(realmodels::check_facetting(face, "steep rim", &r, &why), 0) << why;
    EXPECT_EQ(r.facetted, r.faces);
    EXPECT_EQ(r.zero_area_facets, 0);
    EXPECT_EQ(r.area_faults, 0);
    EXPECT_NEAR(r.area, r.occt_area, r.area_bound);
  }
  // The facets sampled inside each triangle, also at 5e-4, where real models met it too.
  for (const double rel : {1e-2, 1e-3, 5e-4, 1e-4}) {
    SCOPED_TRACE("facets at " + std::to_string(rel) + " of the size");
    freshrun::reset_run();
    install_layer_services();
    blocks::owned_block ob;
    occtimport::imported_model m;
    std::string why;
    ASSERT_EQ(occtimport::import_occt_shape(&ob.b, face, &m, &why), 0) << why;
    ASSERT_EQ(m.faces.size(), 1u);
    brep_options.surface_facet_tol = rel * size;
    face_facet_data d;
    int unfacetted = -1;
    ASSERT_EQ(facet_brep_face(&ob.b, m.faces[0].gco_id, &d, &unfacetted), 0);
    EXPECT_EQ(unfacetted, 0);
    EXPECT_LE(widest_height_field_distance(face, d, 25.0), rel * size);
  }
}

// Such a patch 3.125 across with its degenerate edge 4e-6 long in uv (the surface moves
// 1.25e-5 along it): the surface has no collapsed side, so the degenerate use got no uv
// curve ("Error in generation of face %d degenerate edge data"), the face no uv curves and
// no facets.
TEST(RealScaleFaces, PatchWithAShortDegenerateEdgeMidSideGetsItsBoundary) {
  const TopoDS_Face face = patch_with_a_short_degenerate_edge_mid_side(3.125, 4e-6);
  int edges = 0, degenerated = 0;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    ++edges;
    if (BRep_Tool::Degenerated(TopoDS::Edge(ex.Current()))) ++degenerated;
  }
  ASSERT_EQ(edges, 6);
  ASSERT_EQ(degenerated, 1);
  ASSERT_TRUE(occtbrep::occt_valid(face));
  freshrun::reset_run();
  std::string why;
  realmodels::uv_figures uv;
  ASSERT_EQ(realmodels::check_uv_curves(face, &uv, &why), 0) << why;
  EXPECT_EQ(uv.made, 1);
  EXPECT_EQ(uv.passed, 1);
  for (const double rel : {1e-2, 1e-3, 1e-4}) {
    SCOPED_TRACE("at " + std::to_string(rel) + " of the size");
    freshrun::reset_run();
    realmodels::facet_figures r;
    r.facet_rel = rel;
    r.measure_deviation = true;
    ASSERT_EQ(realmodels::check_facetting(face, "short degenerate edge", &r, &why), 0) << why;
    EXPECT_EQ(r.facetted, 1);
    EXPECT_EQ(r.area_faults, 0);
    EXPECT_NEAR(r.area, r.occt_area, r.area_bound);
    EXPECT_LE(r.deviation, r.tol);
    EXPECT_EQ(r.zero_area_facets, 0);
  }
}

// Such a face at a real part's scale: arcs 0.004 and 0.005 long, the spline folding back
// 7.5e-5 outside them (its tolerance 8.7e-5), so its boundary polygon crossed the line two
// uses before ("Number of intersections = 1") and the face got no facets. The fold is cut
// off; the library's area counts the fold's own sliver against the face.
TEST(RealScaleFaces, PlaneFoldingBackPastTwoShortArcsIsFacetted) {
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
