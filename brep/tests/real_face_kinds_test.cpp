// Small faces of the kinds that failed in imported models, each made with Open CASCADE,
// imported without its uv curves, given its boundary and facetted alone: the uv curves
// must lie on the face's 3D edges and close every loop, the mesh must lie on the surface
// and its area match the library's area of the face.

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomConvert.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "brep/facet/edge_processing.h"
#include "brep/facet/facet_data.h"
#include "brep/facet/mass_properties.h"
#include "brep/facet/solid_facet.h"
#include "brep/faces/face_boundary.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/block_builders.h"
#include "support/fresh_run.h"
#include "support/log_capture.h"
#include "support/mesh_borders.h"
#include "support/sample_parts.h"
#include "testsupport/occt_import.h"

namespace {

using blocks::owned_block;

class RealFaceKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_facet_run();
    install_layer_services();
  }
  void TearDown() override {
    reset_edge_processing_state();
    reset_options();
    reset_progress_log();
  }
};

double face_area(const TopoDS_Face& f) {
  GProp_GProps g;
  BRepGProp::SurfaceProperties(f, g, 1e-9);
  return g.Mass();
}

// The face's size: the diagonal of its vertices' box.
double face_size(const TopoDS_Face& f) {
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
    double a, z;
    Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), a, z);
    if (c.IsNull()) continue;
    for (int k = 0; k <= 16; ++k) {
      const gp_Pnt p = c->Value(a + (z - a) * k / 16);
      const double x[3] = {p.X(), p.Y(), p.Z()};
      for (int j = 0; j < 3; ++j) lo[j] = std::min(lo[j], x[j]), hi[j] = std::max(hi[j], x[j]);
    }
  }
  return std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
}

struct boundary_result {
  int rc = -1;
  bool made = false;
  double deviation = 0;  // widest distance of S(uv(t)) from the use's 3D edge
  double gap = 0;        // widest uv gap where uses meet, over the face's uv extent
  double area = 0;       // signed uv area of the loops
};

// Boundary generation of the imported face and its uv curves sampled on our surface against
// the OCCT edges (a use without edge geometry is only checked for closure).
boundary_result boundary_of(gco_block* b, const occtimport::imported_model& m, int fid,
                            double tol) {
  boundary_result r;
  r.rc = generate_face_edge_data(b, fid, tol, 0);
  if (!sampleparts::has_uv_curves(b, fid)) return r;
  r.made = true;
  auto* f = static_cast<gco::face*>(b->slots[fid].record);
  const int nuses = face_edge_use_count(f);
  constexpr int n = 64;
  std::vector<double> ts(n + 1);
  for (int i = 0; i <= n; ++i) ts[i] = (double)i / n;
  double box[4] = {1e300, 1e300, -1e300, -1e300};
  std::vector<std::array<double, 4>> ends(nuses);
  for (int i = 0; i < nuses; ++i) {
    std::vector<double> uvw(3 * (n + 1)), uv(2 * (n + 1)), P(3 * (n + 1));
    if (eval_pcurve_points(f->edgecurve[i], n + 1, ts.data(), 1, uvw.data()) != 0) {
      r.made = false;
      return r;
    }
    for (int j = 0; j <= n; ++j) {
      uv[2 * j] = uvw[3 * j], uv[2 * j + 1] = uvw[3 * j + 1];
      box[0] = std::min(box[0], uv[2 * j]), box[2] = std::max(box[2], uv[2 * j]);
      box[1] = std::min(box[1], uv[2 * j + 1]), box[3] = std::max(box[3], uv[2 * j + 1]);
      if (j > 0) r.area += 0.5 * (uv[2 * j - 2] * uv[2 * j + 1] - uv[2 * j] * uv[2 * j - 1]);
    }
    ends[i] = {uv[0], uv[1], uv[2 * n], uv[2 * n + 1]};
    const int eid = f->edgeptr[i];
    auto it = m.edges.find(eid);
    if (eid <= 0 || it == m.edges.end()) continue;
    if (eval_surface_points(b, f->surfid, n + 1, uv.data(), P.data()) != 0) {
      r.deviation = 1e300;
      continue;
    }
    double a, z;
    Handle(Geom_Curve) c = BRep_Tool::Curve(it->second, a, z);
    for (int j = 0; j <= n; ++j) {
      const gp_Pnt p(P[3 * j], P[3 * j + 1], P[3 * j + 2]);
      GeomAPI_ProjectPointOnCurve pr(p, c, a, z);
      double d = std::min(p.Distance(c->Value(a)), p.Distance(c->Value(z)));
      if (pr.NbPoints() > 0) d = std::min(d, pr.LowerDistance());
      r.deviation = std::max(r.deviation, d);
    }
  }
  const double extent = std::max({box[2] - box[0], box[3] - box[1], 1e-300});
  int first = 0;
  for (int l = 0; l < f->ndom; ++l) {
    const int c = f->nedges[l];
    for (int k = 0; k < c; ++k) {
      const auto& a = ends[first + k];
      const auto& z = ends[first + (k + 1) % c];
      r.gap = std::max(r.gap, std::hypot(a[2] - z[0], a[3] - z[1]) / extent);
    }
    first += c;
  }
  return r;
}

struct facet_result {
  int rc = -1;
  int unfacetted = -1;
  int nfacets = 0;
  double area = 0;
  double off_surface = 0;  // widest distance of a mesh point from the OCCT surface
};

facet_result facets_of(gco_block* b, int fid, const TopoDS_Face& F) {
  facet_result r;
  face_facet_data d;
  r.rc = facet_brep_face(b, fid, &d, &r.unfacetted);
  r.nfacets = d.nfacets;
  facet_mass_props p;
  facet_mass_properties({d}, &p);
  r.area = p.area;
  // Nearest points on the surface over the face's box, a tenth wider each way.
  double u0, u1, v0, v1;
  BRepTools::UVBounds(F, u0, u1, v0, v1);
  const double du = 0.1 * (u1 - u0), dv = 0.1 * (v1 - v0);
  Handle(Geom_Surface) S = BRep_Tool::Surface(F);
  double s0, s1, t0, t1;
  S->Bounds(s0, s1, t0, t1);
  GeomAPI_ProjectPointOnSurf pr;
  pr.Init(S, std::max(s0, u0 - du), std::min(s1, u1 + du), std::max(t0, v0 - dv),
          std::min(t1, v1 + dv), Extrema_ExtAlgo_Tree);
  pr.SetExtremaFlag(Extrema_ExtFlag_MIN);
  for (int i = 0; i < d.npts; ++i) {
    const meshfix::point3 q = meshfix::mesh_point(d, i);
    const gp_Pnt P(q[0], q[1], q[2]);
    pr.Perform(P);
    double off = pr.NbPoints() > 0 ? pr.LowerDistance() : 1e300;
    if (off > 1e-4) {
      // The tree search may miss at a pole: the plain projection decides.
      GeomAPI_ProjectPointOnSurf plain(P, S);
      if (plain.NbPoints() > 0) off = std::min(off, plain.LowerDistance());
    }
    r.off_surface = std::max(r.off_surface, off);
  }
  return r;
}

// Imports the one face twice: builds its boundary within tol in one block and facets it at
// facet_tol in the other (facetting builds its own), and checks both as the header says.
void expect_face_passes(const TopoDS_Face& F, double tol, double facet_tol, double area_rel) {
  owned_block ob, fb;
  occtimport::imported_model m, fm;
  std::string why;
  ASSERT_EQ(occtimport::import_occt_shape(&ob.b, F, &m, &why), 0) << why;
  ASSERT_EQ(occtimport::import_occt_shape(&fb.b, F, &fm, &why), 0) << why;
  ASSERT_EQ(m.faces.size(), 1u);
  double etol = 0.0;
  for (TopExp_Explorer ex(F, TopAbs_EDGE); ex.More(); ex.Next())
    etol = std::max(etol, BRep_Tool::Tolerance(TopoDS::Edge(ex.Current())));
  const boundary_result br = boundary_of(&ob.b, m, m.faces[0].gco_id, tol + etol);
  EXPECT_EQ(br.rc, 0);
  EXPECT_TRUE(br.made);
  if (br.made) {
    EXPECT_LE(br.deviation, tol + etol);
    EXPECT_LE(br.gap, 1e-4);
    EXPECT_GT(br.area, 0.0);
  }
  brep_options.surface_facet_tol = facet_tol;
  const double exact = face_area(F);
  const facet_result fr = facets_of(&fb.b, fm.faces[0].gco_id, F);
  EXPECT_EQ(fr.rc, 0);
  EXPECT_EQ(fr.unfacetted, 0);
  EXPECT_GT(fr.nfacets, 0);
  EXPECT_NEAR(fr.area, exact, area_rel * exact);
  // Boundary points come from uv curves fitted within the facet tolerance: near a pole they
  // may sit that far out on the surface's extension.
  EXPECT_LE(fr.off_surface, facet_tol);
}

void uniform_clamped(int npoles, int degree, TColStd_Array1OfReal* k, TColStd_Array1OfInteger* m) {
  const int n = npoles - degree + 1;
  k->Resize(1, n, false);
  m->Resize(1, n, false);
  for (int i = 1; i <= n; ++i) k->SetValue(i, i - 1), m->SetValue(i, 1);
  m->SetValue(1, degree + 1);
  m->SetValue(n, degree + 1);
}

// A bicubic patch with one side drawn together to about a point (side 0: v = 0, 1: u = 1,
// 2: v = 1, 3: u = 0; its poles there spread by `spread`): the natural face has three edges
// and a degenerated one there. Every edge's 3D curve is then moved off the surface by up
// to 2e-5 (its inner poles pushed along z), as in a model whose edges were fitted apart from
// its surfaces, and given that tolerance.
TopoDS_Face three_sided_patch(int side, double spread) {
  const int nu = 5, nv = 5;
  TColgp_Array2OfPnt poles(1, nu, 1, nv);
  for (int i = 1; i <= nu; ++i)
    for (int j = 1; j <= nv; ++j) {
      // (s, t): along the drawn-together side and away from it.
      int si = i, tj = j;
      if (side == 1) si = j, tj = nu + 1 - i;
      if (side == 2) si = i, tj = nv + 1 - j;
      if (side == 3) si = j, tj = i;
      const double a = 0.9 * (si - 1) / 4, r = 6.0 * (tj - 1) / 4;
      poles.SetValue(i, j, tj == 1 ? gp_Pnt(spread * std::cos(3.0 * si), spread * std::sin(2.0 * si), 1.0)
                                   : gp_Pnt(r * std::cos(a), r * std::sin(a),
                                            1.0 + 0.5 * std::sin(1.3 * si + 0.7 * tj)));
    }
  TColStd_Array1OfReal ku, kv;
  TColStd_Array1OfInteger mu, mv;
  uniform_clamped(nu, 3, &ku, &mu);
  uniform_clamped(nv, 3, &kv, &mv);
  Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, ku, kv, mu, mv, 3, 3);
  // The side counts as degenerated when shorter than this tolerance.
  TopoDS_Face F = BRepBuilderAPI_MakeFace(s, std::max(1e-7, 5 * spread)).Face();
  constexpr double off = 2e-5;
  BRep_Builder B;
  int e = 0;
  for (TopExp_Explorer ex(F, TopAbs_EDGE); ex.More(); ex.Next(), ++e) {
    const TopoDS_Edge& E = TopoDS::Edge(ex.Current());
    if (BRep_Tool::Degenerated(E)) continue;
    double a, z;
    Handle(Geom_BSplineCurve) c =
        Handle(Geom_BSplineCurve)::DownCast(BRep_Tool::Curve(E, a, z)->Copy());
    if (c.IsNull()) continue;
    for (int k = 2; k < c->NbPoles(); ++k) {
      gp_Pnt p = c->Pole(k);
      p.SetZ(p.Z() + off * ((k + e) % 2 ? 1.0 : -0.6));
      c->SetPole(k, p);
    }
    B.UpdateEdge(E, c, off);
  }
  return F;
}

// The degenerated edge's side is one point only to within 2e-5 or less, so our surface has
// no collapsed side at its own tolerance: the use without edge geometry must still close
// the loop along it, for the boundary and for facetting, on whichever side it lies.
TEST_F(RealFaceKinds, ThreeSidedPatchWithADegeneratedEdge) {
  for (int side = 0; side < 4; ++side)
    for (double spread : {0.0, 2e-5}) {
      SCOPED_TRACE(::testing::Message() << "side " << side << ", spread " << spread);
      const TopoDS_Face F = three_sided_patch(side, spread);
      int nedges = 0, ndeg = 0;
      for (TopExp_Explorer ex(F, TopAbs_EDGE); ex.More(); ex.Next(), ++nedges)
        ndeg += BRep_Tool::Degenerated(TopoDS::Edge(ex.Current())) ? 1 : 0;
      ASSERT_EQ(nedges, 4);
      ASSERT_EQ(ndeg, 1);
      expect_face_passes(F, 1e-6 * face_size(F), 1e-3 * face_size(F), 0.01);
    }
}

// A degenerated edge along a side that is not one point (spread 0.05) leaves a gap no uv
// line may bridge: the boundary fails.
TEST_F(RealFaceKinds, DegeneratedEdgeAlongASideThatIsNoPointFails) {
  const TopoDS_Face F = three_sided_patch(0, 0.05);
  owned_block ob;
  occtimport::imported_model m;
  std::string why;
  ASSERT_EQ(occtimport::import_occt_shape(&ob.b, F, &m, &why), 0) << why;
  EXPECT_EQ(generate_face_edge_data(&ob.b, m.faces[0].gco_id, 1e-4, 0), -1);
  EXPECT_EQ(ob.b.slots[m.faces[0].gco_id].id, -9999);
}

// Cone faces, by OCCT (U, V) box: whole turns with the seam away from the frame's x
// direction (also in a left-handed frame and past the apex), through the apex (a degenerated
// edge there), and a part across U = 2 pi whose edges are B-splines moved up to 2e-5 off the
// cone (their tolerance), as imported models have them. Each loop must close in uv.
TEST_F(RealFaceKinds, ConeFacesCloseTheirLoops) {
  struct cone_case {
    const char* name;
    double u0, u1, v0, v1;
    bool left, bspline_edges;
  } cases[] = {
      {"whole turn from U = 1", 1.0, 1.0 + 2 * M_PI, 0, 10, false, false},
      {"whole turn, left-handed frame", -2.0, -2.0 + 2 * M_PI, 0, 10, true, false},
      {"whole turn past the apex", 1.0, 1.0 + 2 * M_PI, -30, -20, false, false},
      {"whole turn through the apex", 3.0, 3.0 + 2 * M_PI, -5 / std::sin(0.4), 3, true, false},
      {"part across U = 2 pi, B-spline edges", 5.0, 7.5, 0.5, 10, false, true},
  };
  for (const cone_case& c : cases) {
    SCOPED_TRACE(c.name);
    gp_Ax3 ax(gp_Pnt(1, 2, 3), gp_Dir(0.2, 0.3, 1), gp_Dir(1, 0, -0.2));
    if (c.left) ax.YReverse();
    Handle(Geom_ConicalSurface) s = new Geom_ConicalSurface(ax, 0.4, 5.0);
    const TopoDS_Face F = BRepBuilderAPI_MakeFace(s, c.u0, c.u1, c.v0, c.v1, 1e-7).Face();
    if (c.bspline_edges) {
      constexpr double off = 2e-5;
      BRep_Builder B;
      int e = 0;
      for (TopExp_Explorer ex(F, TopAbs_EDGE); ex.More(); ex.Next(), ++e) {
        const TopoDS_Edge& E = TopoDS::Edge(ex.Current());
        double a, z;
        Handle(Geom_Curve) cv = BRep_Tool::Curve(E, a, z);
        TColgp_Array1OfPnt pts(1, 33);
        for (int k = 1; k <= 33; ++k) pts.SetValue(k, cv->Value(a + (z - a) * (k - 1) / 32));
        Handle(Geom_BSplineCurve) bc = GeomAPI_PointsToBSpline(pts, 3, 8, GeomAbs_C2, 1e-7).Curve();
        for (int k = 2; k < bc->NbPoles(); ++k) {
          gp_Pnt p = bc->Pole(k);
          p.SetZ(p.Z() + off * ((k + e) % 2 ? 1.0 : -0.6));
          bc->SetPole(k, p);
        }
        B.UpdateEdge(E, bc, off);
        B.Range(E, bc->FirstParameter(), bc->LastParameter(), true);
      }
    }
    expect_face_passes(F, 1e-6 * face_size(F), 1e-3 * face_size(F), 0.01);
  }
}

[[maybe_unused]] TopoDS_Face uv_polygon_face(const Handle(Geom_Surface)& s, const std::vector<gp_Pnt2d>& c) {
  BRepBuilderAPI_MakeWire w;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const gp_Pnt2d& a = c[i];
    const gp_Pnt2d& b = c[(i + 1) % c.size()];
    Handle(Geom2d_TrimmedCurve) l = GCE2d_MakeSegment(a, b).Value();
    w.Add(BRepBuilderAPI_MakeEdge(l, s, l->FirstParameter(), l->LastParameter()).Edge());
  }
  TopoDS_Face F = BRepBuilderAPI_MakeFace(s, w.Wire()).Face();
  BRepLib::BuildCurves3d(F);
  return F;
}

// A face on s bounded by straight uv segments, each its own edge (their 3D curves built
// from them); segments that meet at a pole share a vertex there and no degenerated edge.
TopoDS_Face uv_segments_face(const Handle(Geom_Surface)& s,
                             const std::vector<std::pair<gp_Pnt2d, gp_Pnt2d>>& sides) {
  BRepBuilderAPI_MakeWire w;
  for (const auto& [a, b] : sides) {
    Handle(Geom2d_TrimmedCurve) l = GCE2d_MakeSegment(a, b).Value();
    w.Add(BRepBuilderAPI_MakeEdge(l, s, l->FirstParameter(), l->LastParameter()).Edge());
  }
  TopoDS_Face F = BRepBuilderAPI_MakeFace(s, w.Wire()).Face();
  BRepLib::BuildCurves3d(F);
  return F;
}

// Loops that run through a pole or an apex with no degenerated edge there, as some models
// give them: the uv curves of the two edges that meet there end and start apart along the
// collapsed side, and the loop must still close: a rational B-spline octant of a sphere
// (area 44), a lune and a corner patch of an analytic sphere, pies of a cone to its apex.
TEST_F(RealFaceKinds, LoopsThroughAPoleWithoutADegeneratedEdgeClose) {
  const double r = 5.3, q = M_PI / 2, apex = -5.0 / std::sin(0.4);
  const gp_Ax3 ax(gp_Pnt(1, 2, 3), gp_Dir(0, 0.6, 0.8));
  Handle(Geom_BSplineSurface) octant = GeomConvert::SurfaceToBSplineSurface(
      new Geom_RectangularTrimmedSurface(new Geom_SphericalSurface(gp_Ax3(), r), 0.0, q, 0.0, q));
  ASSERT_TRUE(octant->IsURational() || octant->IsVRational());
  Handle(Geom_Surface) sphere = new Geom_SphericalSurface(ax, r);
  Handle(Geom_Surface) cone = new Geom_ConicalSurface(ax, 0.4, 5.0);
  using P = gp_Pnt2d;
  struct pole_case {
    const char* name;
    Handle(Geom_Surface) s;
    std::vector<std::pair<P, P>> sides;  // OCCT (U, V)
  } cases[] = {
      {"rational octant", octant, {{P(0, 0), P(q, 0)}, {P(q, 0), P(q, q)}, {P(0, q), P(0, 0)}}},
      {"sphere lune", sphere, {{P(0.5, -q), P(0.5, q)}, {P(1.7, q), P(1.7, -q)}}},
      {"sphere corner", sphere, {{P(0.5, 0.2), P(1.7, 0.2)}, {P(1.7, 0.2), P(1.7, q)}, {P(0.5, q), P(0.5, 0.2)}}},
      {"cone pie", cone, {{P(0.5, apex), P(0.5, 4)}, {P(0.5, 4), P(2.0, 4)}, {P(2.0, 4), P(2.0, apex)}}},
      // Open at the apex by 3e-3 of its uv extent.
      {"narrow cone pie", cone, {{P(0.5, apex), P(0.5, 4)}, {P(0.5, 4), P(0.55, 4)}, {P(0.55, 4), P(0.55, apex)}}},
  };
  for (const pole_case& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Face F = uv_segments_face(c.s, c.sides);
    int degenerated = 0;
    for (TopExp_Explorer ex(F, TopAbs_EDGE); ex.More(); ex.Next())
      degenerated += BRep_Tool::Degenerated(TopoDS::Edge(ex.Current())) ? 1 : 0;
    ASSERT_EQ(degenerated, 0);
    expect_face_passes(F, 1e-6 * face_size(F), 1e-3 * face_size(F), 0.01);
  }
}

// A sphere whose edge passes 0.02 rad from a pole, cut off by a plane, facetted at 1e-4 of
// its size: near the pole the boundary's chords are refined at u-lines and v-lines, and
// points of both put in their order along the chord before they were moved onto the surface
// came out swapped there, so the boundary folded back through a grid node and the record was
// left unfacetted at every retry.
TEST_F(RealFaceKinds, SphereEdgeNearAPoleFacetsWholeAtAFineTolerance) {
  const double r = 8.5, d = r * std::sin(0.02);
  const gp_Pnt c(0, 0, 13);
  const TopoDS_Shape ball = BRepPrimAPI_MakeSphere(c, r).Shape();
  const gp_Ax2 beyond(gp_Pnt(d, 0, 13), gp_Dir(1, 0, 0), gp_Dir(0, 0, 1));
  const TopoDS_Shape half = BRepPrimAPI_MakeBox(beyond, 30, 30, 30).Shape();
  const TopoDS_Shape cut = BRepAlgoAPI_Cut(ball, half).Shape();
  TopoDS_Face F;
  for (TopExp_Explorer ex(cut, TopAbs_FACE); ex.More(); ex.Next())
    if (!Handle(Geom_SphericalSurface)::DownCast(BRep_Tool::Surface(TopoDS::Face(ex.Current()))).IsNull())
      F = TopoDS::Face(ex.Current());
  ASSERT_FALSE(F.IsNull());
  owned_block fb;
  occtimport::imported_model fm;
  std::string why;
  ASSERT_EQ(occtimport::import_occt_shape(&fb.b, F, &fm, &why), 0) << why;
  ASSERT_EQ(fm.faces.size(), 1u);
  const double tol = 1e-4 * face_size(F);
  brep_options.surface_facet_tol = tol;
  testlog::captured_log log;
  face_facet_data m;
  int unfacetted = -1;
  ASSERT_EQ(facet_brep_face(&fb.b, fm.faces[0].gco_id, &m, &unfacetted), 0);
  const std::string text = log.text();
  EXPECT_EQ(unfacetted, 0);
  EXPECT_EQ(text.find("Error in generating intersection facet points"), std::string::npos) << text;
  EXPECT_EQ(text.find("finer than the tolerance"), std::string::npos) << text;
  ASSERT_GT(m.nfacets, 0);
  facet_mass_props p;
  facet_mass_properties({m}, &p);
  const double exact = face_area(F);
  EXPECT_NEAR(p.area, exact, 1e-3 * exact);
  // Corners on the sphere, facet middles within the tolerance inside it.
  double corner = 0.0, middle = 0.0;
  for (int f = 0; f < m.nfacets; ++f) {
    const std::vector<int>& l = m.facets[static_cast<std::size_t>(f)].loops;
    ASSERT_GE(l.size(), 4u);
    gp_XYZ mid(0, 0, 0);
    for (int k = 1; k <= l[0]; ++k) {
      const meshfix::point3 q = meshfix::mesh_point(m, l[static_cast<std::size_t>(k)]);
      const gp_XYZ x(q[0], q[1], q[2]);
      corner = std::max(corner, std::fabs((x - c.XYZ()).Modulus() - r));
      mid += x / l[0];
    }
    middle = std::max(middle, r - (mid - c.XYZ()).Modulus());
  }
  EXPECT_LE(corner, 1e-3 * tol);
  EXPECT_LE(middle, tol);
  free_facet_data(&m);
}

}  // namespace
