// Faces of the shapes real models facetted off their surface, made with Open CASCADE at the
// models' own scale and put through the real-model checks and a measure of their own.

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pnt2d.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brep/facet/facet_data.h"
#include "brep/facet/solid_facet.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "support/block_builders.h"
#include "support/fresh_run.h"
#include "support/log_capture.h"
#include "support/mesh_borders.h"
#include "support/real_model_checks.h"
#include "support/sample_parts.h"
#include "testsupport/occt_import.h"

namespace {

// A bicubic height field of nu x nv poles with uniform knots step apart, its x and y the
// parameters: flat inside, its rim poles dropped below the rest, so that each side bends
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

}  // namespace

// A height field the size of a real one (312 x 323 poles, knots every 25, 1.12e4 across)
// whose rim drops 4000 within its last knot span: the count profile spread the rim's lines
// over a twentieth of the grid, one line a span, and at 1e-4 of its size its facets left it
// by 2.2 x the tolerance (the finer grids the off-surface search asked for did not trace).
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

namespace {

// A face on S bounded by the uv polygon through p, its edges' 3D curves built on S.
TopoDS_Face uv_polygon_face(const Handle(Geom_Surface)& S, const std::vector<gp_Pnt2d>& p) {
  BRepBuilderAPI_MakeWire w;
  for (std::size_t i = 0; i < p.size(); ++i)
    w.Add(BRepBuilderAPI_MakeEdge(GCE2d_MakeSegment(p[i], p[(i + 1) % p.size()]).Value(), S).Edge());
  TopoDS_Face f = BRepBuilderAPI_MakeFace(S, w.Wire(), true).Face();
  BRepLib::BuildCurves3d(f, 1e-9, GeomAbs_C2, 14, 300);
  return f;
}

// The profile y = sqrt(x^2 + r^2), |x| <= L, through points crowded towards its bend of
// radius r at x = 0 (a cubic B-spline through 81 of them).
Handle(Geom_BSplineCurve) sharply_bent_profile(double L, double r) {
  TColgp_Array1OfPnt pts(1, 81);
  for (int i = 1; i <= 81; ++i) {
    const double t = -1.0 + 2.0 * (i - 1) / 80.0, x = L * t * std::fabs(t);
    pts.SetValue(i, gp_Pnt(x, std::sqrt(x * x + r * r), 0));
  }
  return GeomAPI_PointsToBSpline(pts, 3, 8, GeomAbs_C2, 1e-6 * L).Curve();
}

// The profile y = sqrt(x^2 + 9), |x| <= 30, 10 off the x axis, revolved about it from 0.1 to
// 2.5 rad; the face's side at 2.5 cut in to a vertex at 1.54 rad and profile parameter vm.
TopoDS_Face revolved_bent_profile(double vm) {
  Handle(Geom_BSplineCurve) c = sharply_bent_profile(30.0, 3.0);
  c->Translate(gp_Vec(0, 10.0, 0));
  const double v0 = c->FirstParameter(), v1 = c->LastParameter();
  return uv_polygon_face(new Geom_SurfaceOfRevolution(c, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0))),
                         {{0.1, v0}, {2.5, v0}, {1.54, vm}, {2.5, v1}, {0.1, v1}});
}

}  // namespace

// Grids whose steps along a B-spline generator were sized by the tolerance, crossed by
// slanted sides: a boundary point within a hundredth of the grid's mean step of a line is
// snapped onto it while it stays on its edge, and at the generator's bend, where the steps
// are a tenth of the mean, a facet side from it spanned a step and a tenth (1.13 x the
// tolerance on the extruded profile, 1.04 on the revolved one).
TEST(RealScaleFaces, GridsOfEveryKindLeaveRoomForAPointSnappedOntoTheirLines) {
  struct row {
    const char* kind;
    std::function<TopoDS_Face()> face;
    double rel;
  };
  const row rows[] = {
      {"profile bent sharply, extruded",
       // Its top side bent down to 0.3 of the height at 0.63 of the profile: two slanted
       // sides cross the grid lines of the bend.
       [] {
         Handle(Geom_BSplineCurve) c = sharply_bent_profile(40.0, 2.0);
         const double u0 = c->FirstParameter(), u1 = c->LastParameter(), um = u0 + 0.63 * (u1 - u0);
         return uv_polygon_face(new Geom_SurfaceOfLinearExtrusion(c, gp_Dir(0, 0, 1)),
                                {{u0, 0.0}, {u1, 0.0}, {u1, 50.0}, {um, 30.0}, {u0, 50.0}});
       },
       1.19e-4},
      // Angles 0.1 to 2.5 about the x axis, one side cut in to a vertex 0.0095 of a grid step
      // past the line at 0.5594 of the profile, beside its bend.
      {"profile bent sharply, revolved", [] { return revolved_bent_profile(0.55942002791097567); }, 1e-3},
      // The same cut in to 0.5028, on the bend: 1.04 x the tolerance with a reach of 1.1
      // hundredths of the mean step a side.
      {"profile bent sharply, revolved, cut in on its bend",
       [] { return revolved_bent_profile(0.50280542708391662); }, 1.148e-4},
      // Cut in to 0.1468, a hundredth of a step below the grid's second line: the profile's
      // steps were counted at the whole tolerance where the revolved grid asks for half
      // (1.007 x the tolerance off).
      {"profile bent sharply, revolved, cut in near its start",
       [] { return revolved_bent_profile(0.14680748296677745); }, 1.0657108699938585e-2 / 97.814773749851923},
  };
  for (const row& k : rows) {
    const TopoDS_Face face = k.face();
    std::vector<double> rels = {1e-2, 1e-3, 1e-4};
    if (std::find(rels.begin(), rels.end(), k.rel) == rels.end()) rels.push_back(k.rel);
    for (const double rel : rels) {
      SCOPED_TRACE(std::string(k.kind) + " at " + std::to_string(rel) + " of its size");
      realmodels::expect_face_facetted_within_tolerance(face, k.kind, rel);
    }
  }
}

// A bicubic cap 1.47 across (8 x 8 poles on z = -(x^2 + y^2)), one side cut in to a vertex at
// v = 0.724: at a tolerance of 1.546e-4 the finer grid its off-surface points asked for failed
// to trace with every count of parts, and the facets kept lay 1.07 x the tolerance off with
// nothing said. The new lines of one direction alone trace.
TEST(RealScaleFaces, CapWhoseFinerGridFailsToTraceIsRefinedOneDirectionAtATime) {
  TColgp_Array2OfPnt poles(1, 8, 1, 8);
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) {
      const double x = (i - 4.5) / 7.0, y = (j - 4.5) / 7.0;
      poles.SetValue(i, j, gp_Pnt(x, y, -(x * x + y * y)));
    }
  TColStd_Array1OfReal knots(1, 6);
  TColStd_Array1OfInteger mults(1, 6);
  for (int i = 1; i <= 6; ++i) knots.SetValue(i, i - 1), mults.SetValue(i, i == 1 || i == 6 ? 4 : 1);
  Handle(Geom_BSplineSurface) cap = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
  const TopoDS_Face face = uv_polygon_face(cap, {{0, 0}, {5, 0}, {3, 0.72405380118653473}, {5, 5}, {0, 5}});
  const double size = sampleparts::vertex_box_size(face);
  for (const double rel : {1e-2, 1e-3, 1e-4, 1.5462762913115950e-4 / size}) {
    SCOPED_TRACE("at " + std::to_string(rel) + " of the size");
    realmodels::expect_face_facetted_within_tolerance(face, "cut cap", rel);
  }
}

// A height field 1 across whose rim drops 0.36 within its last knot span (40 x 43 poles),
// one side cut in to a vertex at v = 0.126, beside the rim: at a tolerance of 1.712e-4 every
// finer grid its off-surface points asked for failed to trace (every count of parts, either
// direction alone): a boundary point snapped onto a diagonal lay within the snap distance of a
// row line, and the crossing of that line beside it was lost. Its finer grids trace whole now,
// its facets keep within the tolerance and nothing is named as facetted in part.
TEST(RealScaleFaces, FacetsOffTheSurfaceAreNeverKeptSilently) {
  const double step = 1.0 / 40.0;
  const TopoDS_Face field = height_field_with_a_steep_rim(40, 43, step, 0.36);
  Handle(Geom_Surface) S = BRep_Tool::Surface(field);
  const double u1 = 37 * step, v1 = 40 * step;
  const TopoDS_Face face = uv_polygon_face(S, {{0, 0}, {u1, 0}, {0.6 * u1, 0.12594542221392993}, {u1, v1}, {0, v1}});
  const double tol = 1.7118145086501051e-4;
  freshrun::reset_run();
  realmodels::facet_figures r;
  r.facet_rel = tol / sampleparts::vertex_box_size(face);
  r.measure_deviation = true;
  std::string why;
  ASSERT_EQ(realmodels::check_facetting(face, "steep rim cut in", &r, &why), 0) << why;
  EXPECT_EQ(r.facetted, r.faces);
  // The same facetting once more, its run log kept.
  freshrun::reset_run();
  install_layer_services();
  blocks::owned_block ob;
  occtimport::imported_model m;
  ASSERT_EQ(occtimport::import_occt_shape(&ob.b, face, &m, &why), 0) << why;
  ASSERT_EQ(m.faces.size(), 1u);
  brep_options.surface_facet_tol = tol;
  testlog::captured_log log;
  face_facet_data d;
  ASSERT_EQ(facet_brep_face(&ob.b, m.faces[0].gco_id, &d), 0);
  EXPECT_GT(d.nfacets, 0);
  EXPECT_EQ(log.text().find("Errors in creation of OGL facetted definition of face"), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find("Tracing error"), std::string::npos);
  EXPECT_LE(r.deviation, r.tol) << "facets " << r.deviation / r.tol << " x the tolerance off";
}
