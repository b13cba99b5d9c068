// Stand-in bodies to Open CASCADE shapes and back (see convert.h).

#include "platform/parasolid/occt/convert.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BSplCLib.hxx>
#include <ElSLib.hxx>
#include <GProp_GProps.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert.hxx>
#include <GeomProjLib.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ProjLib_ProjectedCurve.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeFix_Face.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Sphere.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "gco/entity_header.h"
#include "platform/parasolid/check/check.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/curve_math.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/geom/surface_internal.h"
#include "platform/parasolid/occt/records.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

constexpr double kMM = PSK_MM_PER_M;

struct failure {
  int code;
};

const gco_slot* derived(const psk_geom& g) {
  return gco_slot_at(const_cast<gco_block*>(&g.block), g.gco_id);
}

gp_Pnt mm_point(const double p[3]) { return gp_Pnt(p[0] * kMM, p[1] * kMM, p[2] * kMM); }

// Kernel (u, v) at a fraction of the box, a bounded stand-in for unbounded directions (a
// side at the kernel's +-1000 m); a wide bounded range (B-surface knots of hundreds) is kept.
void box_point(const double box[4], double fu, double fv, double* u, double* v) {
  auto at = [](double a, double b, double f) {
    constexpr double kFar = 1000.0 - 1e-6;
    const bool low_open = a <= -kFar, high_open = b >= kFar;
    if (low_open) a = high_open ? -1.0 : b - 2.0;
    if (high_open) b = low_open ? 1.0 : a + 2.0;
    return a + (b - a) * f;
  };
  *u = at(box[0], box[1], fu);
  *v = at(box[2], box[3], fv);
}

gp_Pnt2d map_uv(const psk_occt_uv& m, double u, double v) {
  return gp_Pnt2d(m.m[0][0] * u + m.m[0][1] * v + m.t[0], m.m[1][0] * u + m.m[1][1] * v + m.t[1]);
}

// 1 when the kernel normal of `surface` at kernel uv points where Open CASCADE's D1U x D1V
// does at the mapped uv, 0 against, -1 when either vanishes.
int normals_agree(int surface, const Handle(Geom_Surface)& S, const psk_occt_uv& m, double u,
                  double v) {
  double n[3];
  if (psk_surface_eval(surface, u, v, nullptr, nullptr, nullptr, n)) return -1;
  const gp_Pnt2d uv = map_uv(m, u, v);
  gp_Pnt P;
  gp_Vec du, dv;
  S->D1(uv.X(), uv.Y(), P, du, dv);
  const gp_Vec c = du.Crossed(dv);
  const double nk = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (c.Magnitude() < 1e-12 || nk < 0.5) return -1;
  const double d = (c.X() * n[0] + c.Y() * n[1] + c.Z() * n[2]) / c.Magnitude();
  if (std::fabs(d) < 0.5) return -1;
  return d > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- to shapes

struct made_edge {
  TopoDS_Edge e;
  bool against = false;  // the kernel edge runs against the Open CASCADE curve
  double t0 = 0, t1 = 0;
};

// How far the uv curves of the wires of F miss each other where the two uses of seam E
// meet their neighbours (other than E itself and degenerated edges), with E's two pcurves
// as they are or swapped.
double seam_gap(const TopoDS_Edge& E, const TopoDS_Face& F, bool swapped) {
  double gap = 0.0;
  for (TopExp_Explorer ew(F, TopAbs_WIRE); ew.More(); ew.Next()) {
    std::vector<TopoDS_Edge> es;
    for (TopoDS_Iterator it(ew.Current()); it.More(); it.Next())
      es.push_back(TopoDS::Edge(it.Value()));
    const size_t n = es.size();
    auto ends = [&](const TopoDS_Edge& X, gp_Pnt2d* a, gp_Pnt2d* b) {
      TopoDS_Edge Y = X;
      if (swapped && X.IsSame(E)) Y.Reverse();
      double t0, t1;
      Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(Y, F, t0, t1);
      if (c.IsNull()) return false;
      *a = c->Value(t0), *b = c->Value(t1);
      if (X.Orientation() == TopAbs_REVERSED) std::swap(*a, *b);
      return true;
    };
    for (size_t i = 0; i < n; ++i) {
      if (!es[i].IsSame(E)) continue;
      gp_Pnt2d s0, s1;
      if (!ends(es[i], &s0, &s1)) continue;
      const TopoDS_Edge& prev = es[(i + n - 1) % n];
      const TopoDS_Edge& next = es[(i + 1) % n];
      gp_Pnt2d a, b;
      if (!prev.IsSame(E) && !BRep_Tool::Degenerated(prev) && ends(prev, &a, &b))
        gap += b.Distance(s0);
      if (!next.IsSame(E) && !BRep_Tool::Degenerated(next) && ends(next, &a, &b))
        gap += s1.Distance(a);
    }
  }
  return gap;
}

// A seam used both ways by one face: the face lies between its two uses, so each use keeps
// the face on its left. Two pcurves on one line (as the face fixer leaves a face bounded by
// its seam alone on a surface of revolution) are parted by a period; two a period apart on
// the wrong sides (as a projection may place them) change places where that joins the
// loop's uv curves better. So do two on a surface closed only to the face fixer's tolerance
// (a rational B-surface whose end rows' weights differ in their last digits), which it
// gives the uses in either order.
void part_seam_pcurves(const TopoDS_Edge& E, const TopoDS_Face& F, const Handle(Geom_Surface)& S) {
  double a0, a1, b0, b1;
  const TopoDS_Edge Ef = TopoDS::Edge(E.Oriented(TopAbs_FORWARD));
  const TopoDS_Edge Er = TopoDS::Edge(E.Oriented(TopAbs_REVERSED));
  Handle(Geom2d_Curve) cf = BRep_Tool::CurveOnSurface(Ef, F, a0, a1);
  Handle(Geom2d_Curve) cr = BRep_Tool::CurveOnSurface(Er, F, b0, b1);
  if (cf.IsNull() || cr.IsNull()) return;
  gp_Pnt2d pm;
  gp_Vec2d t;
  cf->D1(0.5 * (a0 + a1), pm, t);
  const gp_Pnt2d qm = cr->Value(0.5 * (b0 + b1));
  double U0, U1, V0, V1;
  S->Bounds(U0, U1, V0, V1);
  for (int c = 0; c < 2; ++c) {
    if (!(c == 0 ? S->IsUClosed() : S->IsVClosed())) continue;
    const double P = c == 0 ? (S->IsUPeriodic() ? S->UPeriod() : U1 - U0)
                            : (S->IsVPeriodic() ? S->VPeriod() : V1 - V0);
    if (!std::isfinite(P) || !(P > 0.0)) continue;
    const double across = c == 0 ? qm.X() - pm.X() : qm.Y() - pm.Y();
    const double along = c == 0 ? qm.Y() - pm.Y() : qm.X() - pm.X();
    if (std::fabs(along) > 1e-9 * P) continue;
    const double left = c == 0 ? -t.Y() : t.X();  // the forward use's left, across c
    if (std::fabs(left) < 1e-12 * t.Magnitude()) continue;
    const double d = left > 0 ? P : -P;
    if (std::fabs(across) <= 1e-9 * P) {
      Handle(Geom2d_Curve) moved = Handle(Geom2d_Curve)::DownCast(
          cr->Translated(c == 0 ? gp_Vec2d(d, 0.0) : gp_Vec2d(0.0, d)));
      BRep_Builder().UpdateEdge(E, cf, moved, F, BRep_Tool::Tolerance(E));
    } else if (std::fabs(across + d) <= 1e-9 * P &&
               seam_gap(E, F, true) < seam_gap(E, F, false) - 1e-6 * P) {
      BRep_Builder().UpdateEdge(E, cr, cf, F, BRep_Tool::Tolerance(E));
    }
    return;
  }
  if (S->IsUClosed() || S->IsVClosed()) return;
  const double apart = pm.Distance(qm);
  if (apart > 0.0 && seam_gap(E, F, true) < seam_gap(E, F, false) - 1e-6 * apart)
    BRep_Builder().UpdateEdge(E, cr, cf, F, BRep_Tool::Tolerance(E));
}

// Whether a side of the surface's box is one point (a B-surface's pole): the face fixer
// then gives a loop that reaches it its degenerated edge.
bool has_collapsed_side(const Handle(Geom_Surface)& S) {
  if (!S->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) return false;
  double U1, U2, V1, V2;
  S->Bounds(U1, U2, V1, V2);
  const double size = S->Value(U1, V1).Distance(S->Value(U2, V2)) +
                      S->Value(U1, V2).Distance(S->Value(U2, V1));
  for (int side = 0; side < 4; ++side) {
    double len = 0.0;
    gp_Pnt last;
    for (int k = 0; k <= 8; ++k) {
      const double f = k / 8.0;
      const gp_Pnt P = side < 2 ? S->Value(side ? U2 : U1, V1 + f * (V2 - V1))
                                : S->Value(U1 + f * (U2 - U1), side == 3 ? V2 : V1);
      if (k) len += P.Distance(last);
      last = P;
    }
    if (len <= 1e-9 * std::max(size, 1.0)) return true;
  }
  return false;
}

// Points along an edge's curve over its range, the ends included.
std::vector<gp_Pnt> edge_samples(const TopoDS_Edge& E, int n) {
  std::vector<gp_Pnt> pts;
  double a = 0, b = 0;
  const Handle(Geom_Curve) C = BRep_Tool::Curve(E, a, b);
  if (C.IsNull()) return pts;
  for (int k = 0; k <= n; ++k) pts.push_back(C->Value(a + (b - a) * k / n));
  return pts;
}

// The middle of the slits on the great circle of normal n through m (a meridian of the
// source may cross the face more than once): a quarter turn from it, the pole is off every
// piece when they lie within half a turn. Else m itself.
gp_Dir slits_middle(const gp_Pnt& c, double R, const gp_Vec& n,
                    const gp_Vec& m, const std::vector<std::pair<TopoDS_Edge, int>>& edges) {
  const gp_Vec N = n.Normalized(), e0 = m.Normalized(), e1 = N.Crossed(e0);
  double lo = 0.0, hi = 0.0;
  for (const auto& [E, uses] : edges) {
    if (uses != 2) continue;
    const std::vector<gp_Pnt> pts = edge_samples(E, 16);
    bool planar = !pts.empty();
    for (const gp_Pnt& p : pts) planar = planar && std::fabs(gp_Vec(c, p).Dot(N)) <= 1e-9 * R;
    if (!planar) continue;
    for (const gp_Pnt& p : pts) {
      const gp_Vec w(c, p);
      const double t = std::atan2(w.Dot(e1), w.Dot(e0));
      lo = std::min(lo, t), hi = std::max(hi, t);
    }
  }
  if (hi - lo >= 3.14159265358979323846 - 1e-3) return gp_Dir(e0);
  const double mid = 0.5 * (lo + hi);
  return gp_Dir(e0 * std::cos(mid) + e1 * std::sin(mid));
}

// Whether every edge of the face but its slits is a circle, all on one axis (*axis).
bool circles_share_axis(const std::vector<std::pair<TopoDS_Edge, int>>& edges, gp_Dir* axis) {
  bool any = false;
  for (const auto& [E, uses] : edges) {
    if (uses == 2) continue;
    double a = 0, b = 0;
    Handle(Geom_Curve) C = BRep_Tool::Curve(E, a, b);
    while (!C.IsNull() && C->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
      C = Handle(Geom_TrimmedCurve)::DownCast(C)->BasisCurve();
    if (C.IsNull() || !C->IsKind(STANDARD_TYPE(Geom_Circle))) return false;
    const gp_Dir d = Handle(Geom_Circle)::DownCast(C)->Axis().Direction();
    if (any && !d.IsParallel(*axis, 1e-9)) return false;
    if (!any) *axis = d;
    any = true;
  }
  return any;
}

// A seam whose two uv curves lie on one curve across the parameters (a slit of a framed
// sphere off its meridians): the reversed use moves a period the way that joins the loop.
void part_curved_seam(const TopoDS_Edge& E, const TopoDS_Face& F, const Handle(Geom_Surface)& S) {
  if (!S->IsUPeriodic()) return;
  double a0, a1, b0, b1;
  const TopoDS_Edge Ef = TopoDS::Edge(E.Oriented(TopAbs_FORWARD));
  const TopoDS_Edge Er = TopoDS::Edge(E.Oriented(TopAbs_REVERSED));
  const Handle(Geom2d_Curve) cf = BRep_Tool::CurveOnSurface(Ef, F, a0, a1);
  const Handle(Geom2d_Curve) cr = BRep_Tool::CurveOnSurface(Er, F, b0, b1);
  if (cf.IsNull() || cr.IsNull()) return;
  const double m = 0.5 * (a0 + a1);
  if (cf->Value(m).Distance(cr->Value(m)) > 1e-9) return;
  const double P = S->UPeriod();
  double best_gap = 1e300;
  Handle(Geom2d_Curve) best;
  for (const double d : {P, -P}) {
    Handle(Geom2d_Curve) moved = Handle(Geom2d_Curve)::DownCast(cr->Translated(gp_Vec2d(d, 0.0)));
    BRep_Builder().UpdateEdge(E, cf, moved, F, BRep_Tool::Tolerance(E));
    const double gap = seam_gap(E, F, false);
    if (gap < best_gap) best_gap = gap, best = moved;
  }
  BRep_Builder().UpdateEdge(E, cf, best, F, BRep_Tool::Tolerance(E));
}

// A frame whose poles lie a right angle off the face's mean direction from the centre c
// (over its edges' samples) and whose seam lies behind the face, when that keeps the poles
// farther from every edge than `worst` (|cos| of the angle, by `nearest`). A rounded corner
// with an arc past a right angle has poles of the sphere's own axis, its circles' axes and
// the world axes on its arcs, and on a pole on an edge the face fixer makes the rest of the
// sphere of the face.
template <class Nearest>
bool square_to_face(const gp_Pnt& c, const std::vector<std::vector<gp_Pnt>>& samples, const Nearest& nearest,
                    double worst, gp_Ax3* out) {
  gp_Vec mean(0, 0, 0);
  size_t n = 0;
  for (const auto& pts : samples)
    for (const gp_Pnt& p : pts)
      if (p.Distance(c) > 0.0) mean += gp_Vec(c, p).Normalized(), ++n;
  if (n == 0 || mean.Magnitude() < 0.1 * n) return false;
  const gp_Dir m(mean);
  const gp_Ax2 across(c, m);
  bool found = false;
  for (int k = 0; k < 12; ++k) {
    const double t = M_PI * k / 12;
    const gp_Dir Z(gp_Vec(across.XDirection()) * std::cos(t) + gp_Vec(across.YDirection()) * std::sin(t));
    const double w = nearest(Z);
    if (w < worst - 1e-9) worst = w, *out = gp_Ax3(c, Z, m.Reversed()), found = true;
  }
  return found;
}

// A frame for the sphere a face lies on that suits the face: the sphere's own frame puts
// its poles and seam where the kernel's axis is, which may be on the face's edges. An edge
// the face uses twice (a slit, as where a whole sphere is bounded by one meridian) is put
// on the seam, pole to pole when it runs so (unless it lies on a meridian already);
// otherwise the axis is the one of a few candidates (the sphere's own, the edges' circle
// axes, the world axes) whose poles lie farthest from every edge, or one square to the
// face when all of theirs come near an edge. False when the sphere's own frame is kept.
bool sphere_frame_for_face(const Handle(Geom_SphericalSurface)& S,
                           const std::vector<std::pair<TopoDS_Edge, int>>& edges, gp_Ax3* out) {
  const gp_Pnt c = S->Location();
  const double R = S->Radius();
  std::vector<std::vector<gp_Pnt>> samples;
  for (const auto& [E, uses] : edges) {
    std::vector<gp_Pnt> pts = edge_samples(E, 16);
    if (pts.empty()) return false;
    if (uses == 2) {
      // A slit on a great circle: its plane through the centre, the arc about its middle.
      const gp_Vec a(c, pts.front()), m(c, pts[8]), b(c, pts.back());
      gp_Vec n = a.Crossed(m);
      if (n.Magnitude() < 1e-9 * R * R) n = m.Crossed(b);
      if (n.Magnitude() < 1e-9 * R * R || m.Magnitude() < 1e-9 * R) continue;
      bool planar = true;
      for (const gp_Pnt& p : pts) planar = planar && std::fabs(gp_Vec(c, p).Dot(n.Normalized())) <= 1e-9 * R;
      if (!planar) continue;
      // On one meridian of the sphere's own axis (not through a pole) it is on a seam of the
      // sphere as it is.
      // The slit's direction from the axis, when it lies on one meridian of axis A (not
      // through a pole).
      auto meridian = [&](const gp_Vec& A, gp_Vec* hm) {
        if (std::fabs(n.Normalized().Dot(A)) > 1e-9) return false;
        auto across = [&](const gp_Pnt& p) {
          const gp_Vec v(c, p);
          return v - A * v.Dot(A);
        };
        *hm = across(pts[8]);
        bool one_side = hm->Magnitude() > 1e-9 * R;
        for (const gp_Pnt& p : pts) one_side = one_side && across(p).Dot(*hm) >= -1e-9 * R * R;
        return one_side;
      };
      gp_Vec hm;
      // The axis of a circle the face is bounded by, when the slit runs along one of its
      // meridians (a cap's or band's seam): the circle becomes a parallel. This comes first,
      // as a slit on a meridian of another axis too (a band on x or y) would leave the
      // circles crossing the sphere's own seam.
      const gp_Dir own = S->Position().Direction();
      for (const auto& [E2, uses2] : edges) {
        double a2 = 0, b2 = 0;
        Handle(Geom_Curve) C2 = BRep_Tool::Curve(E2, a2, b2);
        while (!C2.IsNull() && C2->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
          C2 = Handle(Geom_TrimmedCurve)::DownCast(C2)->BasisCurve();
        if (uses2 == 2 || C2.IsNull() || !C2->IsKind(STANDARD_TYPE(Geom_Circle))) continue;
        const gp_Dir d = Handle(Geom_Circle)::DownCast(C2)->Axis().Direction();
        if (d.IsParallel(own, 1e-12)) continue;
        if (meridian(gp_Vec(d), &hm)) {
          *out = gp_Ax3(c, d, gp_Dir(hm));
          return true;
        }
      }
      if (meridian(gp_Vec(own), &hm)) return false;
      // Every other edge a circle of one axis (a band of it): its circles become parallels
      // and the slit, off that axis's meridians, a seam across the parameters. On the slit's
      // own great circle the pole could fall inside the band, the circles no parallels.
      gp_Dir common;
      if (circles_share_axis(edges, &common) && !common.IsParallel(own, 1e-12)) {
        gp_Vec x(c, pts[8]);
        x -= gp_Vec(common) * x.Dot(gp_Vec(common));
        if (x.Magnitude() > 1e-9 * R) {
          *out = gp_Ax3(c, common, gp_Dir(x));
          return true;
        }
      }
      const gp_Dir X = slits_middle(c, R, n, m, edges), Z(n.Crossed(gp_Vec(X)));
      *out = gp_Ax3(c, Z, X);
      return true;
    }
    samples.push_back(std::move(pts));
  }
  std::vector<gp_Dir> candidates = {S->Position().Direction()};
  for (const auto& [E, uses] : edges) {
    double a = 0, b = 0;
    Handle(Geom_Curve) C = BRep_Tool::Curve(E, a, b);
    while (!C.IsNull() && C->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
      C = Handle(Geom_TrimmedCurve)::DownCast(C)->BasisCurve();
    if (!C.IsNull() && C->IsKind(STANDARD_TYPE(Geom_Circle)))
      candidates.push_back(Handle(Geom_Circle)::DownCast(C)->Axis().Direction());
  }
  for (const gp_Dir& d : {gp::DX(), gp::DY(), gp::DZ()}) candidates.push_back(d);
  // The nearest an edge comes to either pole of an axis, as |cos| of the angle from it.
  auto nearest = [&](const gp_Dir& d) {
    double worst = 0.0;
    for (const auto& pts : samples)
      for (const gp_Pnt& p : pts) worst = std::max(worst, std::fabs(gp_Vec(c, p).Normalized().Dot(gp_Vec(d))));
    return worst;
  };
  size_t best = 0;
  double best_cos = nearest(candidates[0]);
  // The sphere's own axis is kept unless its poles are near an edge.
  if (best_cos < 0.99) return false;
  for (size_t i = 1; i < candidates.size(); ++i) {
    const double w = nearest(candidates[i]);
    if (w < best_cos - 1e-9) best = i, best_cos = w;
  }
  if (best_cos >= 0.99 && square_to_face(c, samples, nearest, best_cos, out)) return true;
  if (best == 0) return false;
  const gp_Dir Z = candidates[best];
  const gp_Dir X = std::fabs(Z.X()) < 0.9 ? gp_Dir(gp_Vec(Z).Crossed(gp_Vec(gp::DX())).Crossed(gp_Vec(Z)))
                                          : gp_Dir(gp_Vec(Z).Crossed(gp_Vec(gp::DY())).Crossed(gp_Vec(Z)));
  *out = gp_Ax3(c, Z, X);
  return true;
}

// The farthest the uv curve c2 of E on S lies from E's curve, on E's parameter.
double uv_curve_miss(const TopoDS_Edge& E, const Handle(Geom_Surface)& S, const Handle(Geom2d_Curve)& c2) {
  double a = 0, b = 0;
  const Handle(Geom_Curve) C = BRep_Tool::Curve(E, a, b);
  if (C.IsNull()) return 1e300;
  // On 251 steps: between the nodes of the interpolation below (256 steps).
  double worst = 0.0;
  for (int k = 0; k <= 251; ++k) {
    const double t = a + (b - a) * k / 251;
    const gp_Pnt2d q = c2->Value(t);
    worst = std::max(worst, S->Value(q.X(), q.Y()).Distance(C->Value(t)));
  }
  return worst;
}

// The parameters of P on an elementary surface, each periodic one taken within half a
// period of `near`. False on other surfaces.
bool exact_uv(const GeomAdaptor_Surface& A, const gp_Pnt& P, const gp_Pnt2d& near, gp_Pnt2d* uv) {
  double u = 0, v = 0;
  switch (A.GetType()) {
    case GeomAbs_Plane: ElSLib::Parameters(A.Plane(), P, u, v); break;
    case GeomAbs_Cylinder: ElSLib::Parameters(A.Cylinder(), P, u, v); break;
    case GeomAbs_Cone: ElSLib::Parameters(A.Cone(), P, u, v); break;
    case GeomAbs_Sphere: ElSLib::Parameters(A.Sphere(), P, u, v); break;
    case GeomAbs_Torus: ElSLib::Parameters(A.Torus(), P, u, v); break;
    default: return false;
  }
  if (A.IsUPeriodic()) u += A.UPeriod() * std::round((near.X() - u) / A.UPeriod());
  if (A.IsVPeriodic()) v += A.VPeriod() * std::round((near.Y() - v) / A.VPeriod());
  *uv = gp_Pnt2d(u, v);
  return true;
}

// A uv line moved by the mean offset between it and the exact parameters of its curve's
// points: the projection takes an iso line's constant from a formula that can be
// ill-conditioned (a circle round the bottom of a torus's tube comes 2.4e-7 mm off its
// latitude). Null when c2 is not a line or S not elementary.
Handle(Geom2d_Curve) shifted_uv_line(const TopoDS_Edge& E, const Handle(Geom_Surface)& S,
                                     const Handle(Geom2d_Curve)& c2) {
  Handle(Geom2d_Curve) basis = c2;
  const Handle(Geom2d_TrimmedCurve) trimmed = Handle(Geom2d_TrimmedCurve)::DownCast(c2);
  if (!trimmed.IsNull()) basis = trimmed->BasisCurve();
  const Handle(Geom2d_Line) line = Handle(Geom2d_Line)::DownCast(basis);
  if (line.IsNull()) return Handle(Geom2d_Curve)();
  double a = 0, b = 0;
  const Handle(Geom_Curve) C = BRep_Tool::Curve(E, a, b);
  if (C.IsNull()) return Handle(Geom2d_Curve)();
  const GeomAdaptor_Surface A(S);
  constexpr int kN = 8;
  gp_XY shift(0, 0);
  for (int k = 0; k <= kN; ++k) {
    const double t = a + (b - a) * k / kN;
    const gp_Pnt2d q = c2->Value(t);
    gp_Pnt2d exact;
    if (!exact_uv(A, C->Value(t), q, &exact)) return Handle(Geom2d_Curve)();
    shift += (exact.XY() - q.XY()) / (kN + 1);
  }
  const Handle(Geom2d_Line) moved = new Geom2d_Line(gp_Pnt2d(line->Location().XY() + shift), line->Direction());
  if (trimmed.IsNull()) return Handle(Geom2d_Curve)(moved);
  return new Geom2d_TrimmedCurve(moved, trimmed->FirstParameter(), trimmed->LastParameter());
}

// The uv curve of an edge on S, on the edge's own parameter, fitted far inside the edge's
// tolerance: the mass rule integrates over the face's uv domain, so a uv curve a tolerance
// off a curve across a surface's parameters (a circle off a sphere's latitudes, a plane's
// section of a torus) moves the face's area by as much. The projection's own fit (degree 8
// at most) stops 1e-7 off a circle across a sphere; up to degree 14 it comes within 1e-10,
// so on the analytic surfaces the closer of the two is kept. Both may stray across a sphere
// (an arc 15 degrees from its pole, millimetres off): there the uv of points along it are
// interpolated. Null when none reaches it.
Handle(Geom2d_Curve) close_uv_curve(const TopoDS_Edge& E, const Handle(Geom_Surface)& S) {
  double a = 0, b = 0;
  const Handle(Geom_Curve) C = BRep_Tool::Curve(E, a, b);
  if (C.IsNull()) return Handle(Geom2d_Curve)();
  const double size = C->Value(a).Distance(C->Value(0.5 * (a + b))) + C->Value(b).Distance(C->Value(0.5 * (a + b)));
  const double tol = 1e-12 * std::max(size, 1.0);
  auto miss = [&](const Handle(Geom2d_Curve)& c2) { return uv_curve_miss(E, S, c2); };
  Handle(Geom2d_Curve) best;
  double best_miss = 1e-1 * BRep_Tool::Tolerance(E);
  const int fits = S->IsKind(STANDARD_TYPE(Geom_ElementarySurface)) ? 2 : 1;
  for (int high = 0; high < fits; ++high) {
    Handle(Geom2d_Curve) c2;
    try {
      if (high) {
        ProjLib_ProjectedCurve P(new GeomAdaptor_Surface(S));
        P.Load(tol);
        P.SetDegree(8, 14);
        P.SetMaxSegments(1000);
        P.Perform(new GeomAdaptor_Curve(C, a, b));
        if (P.GetType() == GeomAbs_BSplineCurve) c2 = P.BSpline();
      } else {
        double t = tol;
        c2 = GeomProjLib::Curve2d(C, a, b, S, t);
      }
    } catch (const Standard_Failure&) {
      continue;
    }
    if (c2.IsNull()) continue;
    const double m = miss(c2);
    if (m <= best_miss) best = c2, best_miss = m;
  }
  if (!best.IsNull() && best_miss > tol) {
    const Handle(Geom2d_Curve) c2 = shifted_uv_line(E, S, best);
    const double m = c2.IsNull() ? 1e300 : miss(c2);
    if (m < best_miss) best = c2, best_miss = m;
  }
  // Else on a sphere: the uv of points along the curve (u kept continuous), interpolated on
  // the curve's own parameter.
  const Handle(Geom_SphericalSurface) sphere = Handle(Geom_SphericalSurface)::DownCast(S);
  if (best_miss > 1e-9 && !sphere.IsNull()) {
    constexpr int kN = 256;
    Handle(TColgp_HArray1OfPnt2d) uv = new TColgp_HArray1OfPnt2d(1, kN + 1);
    Handle(TColStd_HArray1OfReal) ts = new TColStd_HArray1OfReal(1, kN + 1);
    const gp_Sphere sp = sphere->Sphere();
    const double turn = 2 * 3.14159265358979323846;
    double last_u = 0.0;
    for (int k = 0; k <= kN; ++k) {
      const double t = a + (b - a) * k / kN;
      double u = 0, v = 0;
      ElSLib::Parameters(sp, C->Value(t), u, v);
      if (k) u += turn * std::round((last_u - u) / turn);
      last_u = u;
      uv->SetValue(k + 1, gp_Pnt2d(u, v));
      ts->SetValue(k + 1, t);
    }
    try {
      Geom2dAPI_Interpolate fit(uv, ts, Standard_False, 1e-12);
      fit.Perform();
      if (fit.IsDone()) {
        const Handle(Geom2d_Curve) c2 = Handle(Geom2d_Curve)(fit.Curve());
        const double m = miss(c2);
        if (m <= best_miss) best = c2, best_miss = m;
      }
    } catch (const Standard_Failure&) {
    }
  }
  return best;
}

// A copy of a face that goes round a B-surface closing without repeating, with no seam (as
// the face preparation leaves it): the face fixer gives it none, and the mesher makes a
// sliver of it or fails, as a boolean cutting round it does. On the surface made periodic
// it gets its seam. Null when the face needs none or cannot have one.
TopoDS_Face seamed_copy(const TopoDS_Face& F, const Handle(ShapeBuild_ReShape)& ctx) {
  const Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(F));
  if (bs.IsNull() || !(bs->IsUClosed() || bs->IsVClosed()) || bs->IsUPeriodic() || bs->IsVPeriodic())
    return TopoDS_Face();
  for (TopExp_Explorer ee(F, TopAbs_EDGE); ee.More(); ee.Next())
    if (BRep_Tool::IsClosed(TopoDS::Edge(ee.Current()), F)) return TopoDS_Face();
  const Handle(Geom_BSplineSurface) per = Handle(Geom_BSplineSurface)::DownCast(bs->Copy());
  try {
    if (bs->IsUClosed()) per->SetUPeriodic();
    if (bs->IsVClosed()) per->SetVPeriodic();
  } catch (const Standard_Failure&) {
    return TopoDS_Face();
  }
  BRep_Builder B;
  TopoDS_Face G;
  B.MakeFace(G, per, BRep_Tool::Tolerance(F));
  const TopoDS_Face FF = TopoDS::Face(F.Oriented(TopAbs_FORWARD));
  for (TopoDS_Iterator w(FF); w.More(); w.Next()) {
    if (w.Value().ShapeType() != TopAbs_WIRE) return TopoDS_Face();
    TopoDS_Wire W;
    B.MakeWire(W);
    for (TopoDS_Iterator e(w.Value()); e.More(); e.Next()) {
      const TopoDS_Edge& E = TopoDS::Edge(e.Value());
      double f = 0, l = 0;
      const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(E, FF, f, l);
      if (pc.IsNull()) return TopoDS_Face();
      B.UpdateEdge(E, pc, G, BRep_Tool::Tolerance(E));
      B.Add(W, E);
    }
    B.Add(G, W);
  }
  try {
    // The edges the fixer splits at the seam are replaced in the face's neighbours too.
    ShapeFix_Face fix;
    fix.SetContext(ctx);
    fix.Init(G);
    if (!fix.FixMissingSeam()) return TopoDS_Face();
    return TopoDS::Face(fix.Face().Oriented(TopAbs_FORWARD));
  } catch (const Standard_Failure&) {
    return TopoDS_Face();
  }
}

struct to_shape {
  psk_occt_source* src;
  BRep_Builder B;
  std::map<int, TopoDS_Vertex> vertices;
  std::map<int, made_edge> edges;
  std::vector<std::pair<int, TopoDS_Shape>> made;  // entity tag, shape as made
  std::vector<TopoDS_Face> to_fix;                 // faces on closed or singular surfaces
  std::set<int> faced;                             // surface tags a face is on already

  void record(int tag, const TopoDS_Shape& s) { made.emplace_back(tag, s); }

  TopoDS_Vertex vertex(int tag) {
    auto it = vertices.find(tag);
    if (it != vertices.end()) return it->second;
    const psk_entity* v = psk_get(tag);
    double p[3];
    if (!v || !v->geom || psk_point_coords(v->geom, p)) throw failure{PSK_ERR_UNSUPPORTED};
    TopoDS_Vertex V;
    B.MakeVertex(V, mm_point(p), psk_tolerance_of(tag) * kMM);
    vertices[tag] = V;
    record(tag, V);
    return V;
  }

  const made_edge& edge(int tag) {
    auto it = edges.find(tag);
    if (it != edges.end()) return it->second;
    const psk_entity* e = psk_get(tag);
    if (!e || !e->geom) throw failure{PSK_ERR_UNSUPPORTED};
    Handle(Geom_Curve) C;
    psk_occt_param pm;
    if (int err = psk_occt_curve_of(e->geom, src, &C, &pm)) throw failure{err};
    double a, b;
    if (int err = psk_curve_interval(e->geom, &a, &b)) throw failure{err};
    double pa[3], pb[3];
    psk_curve_eval(e->geom, a, pa, nullptr);
    psk_curve_eval(e->geom, b, pb, nullptr);
    const double gap = std::sqrt((pa[0] - pb[0]) * (pa[0] - pb[0]) + (pa[1] - pb[1]) * (pa[1] - pb[1]) +
                                 (pa[2] - pb[2]) * (pa[2] - pb[2]));
    const bool closed = gap <= PSK_SESSION_PRECISION;
    const int v0 = e->link[0], v1 = e->link[1];
    double s0 = a, s1 = b;
    auto param_of = [&](int vtag) {
      double p[3], foot[3], d, t;
      const psk_entity* v = psk_get(vtag);
      if (!v || !v->geom || psk_point_coords(v->geom, p) ||
          psk_curve_project(e->geom, p, &t, foot, &d))
        throw failure{PSK_ERR_UNSUPPORTED};
      return t;
    };
    // Two vertices at one point on a closed curve (the ends of a loop curve that runs all the
    // way round) bound it as one vertex does.
    auto same_point = [&](int a_tag, int b_tag) {
      double p[3], q[3];
      const psk_entity* va = psk_get(a_tag);
      const psk_entity* vb = psk_get(b_tag);
      if (!va || !vb || !va->geom || !vb->geom || psk_point_coords(va->geom, p) ||
          psk_point_coords(vb->geom, q))
        return false;
      const double d = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                 (p[2] - q[2]) * (p[2] - q[2]));
      return d <= std::max(PSK_SESSION_PRECISION, std::max(psk_tolerance_of(a_tag), psk_tolerance_of(b_tag)));
    };
    const bool ring = v0 && v1 && (v0 == v1 || (closed && same_point(v0, v1)));
    if (ring && !C->IsPeriodic()) {
      // A closed curve that does not repeat is run once from its start: the vertex's foot
      // may land on either end.
      s0 = a;
      s1 = b;
    } else if (ring) {
      s0 = param_of(v0);
      s1 = s0 + (b - a);
    } else if (v0 && v1) {
      s0 = param_of(v0);
      s1 = param_of(v1);
      if (s1 <= s0 && closed) s1 += b - a;  // runs on through the curve's seam
    }
    made_edge m;
    m.against = s1 < s0;
    if (m.against) std::swap(s0, s1);
    m.t0 = pm.a * s0 + pm.b;
    m.t1 = pm.a * s1 + pm.b;
    B.MakeEdge(m.e, C, psk_tolerance_of(tag) * kMM);
    B.Range(m.e, m.t0, m.t1);
    TopoDS_Vertex first, last;
    if (v0) {
      first = vertex(m.against ? v1 : v0);
      last = vertex(m.against ? v0 : v1);
    } else {
      B.MakeVertex(first, C->Value(m.t0), psk_tolerance_of(tag) * kMM);
      last = first;
    }
    B.Add(m.e, first.Oriented(TopAbs_FORWARD));
    B.Add(m.e, last.Oriented(TopAbs_REVERSED));
    B.SameParameter(m.e, Standard_False);
    record(tag, m.e);
    return edges[tag] = m;
  }

  // Whether the uv curve c2 on S runs against the edge: its far end is the nearer to the
  // edge's start. On a closed edge (a whole circle) both ends lie at its vertex, within its
  // tolerance either way round, so the way it leaves the start tells.
  static bool runs_against(const made_edge& me, const Handle(Geom_Surface)& S,
                           const Handle(Geom2d_BSplineCurve)& c2, const gp_Pnt& start) {
    const gp_Pnt2d a = c2->StartPoint(), b = c2->EndPoint();
    const double da = S->Value(a.X(), a.Y()).Distance(start), db = S->Value(b.X(), b.Y()).Distance(start);
    const TopoDS_Vertex V0 = TopExp::FirstVertex(me.e), V1 = TopExp::LastVertex(me.e);
    const double tol = std::max({BRep_Tool::Tolerance(me.e), BRep_Tool::Tolerance(V0), BRep_Tool::Tolerance(V1),
                                 PSK_SESSION_PRECISION * kMM});
    if (start.Distance(BRep_Tool::Pnt(V1)) > tol || std::max(da, db) > tol) return da > db;
    double f = 0, l = 0;
    const Handle(Geom_Curve) C = BRep_Tool::Curve(me.e, f, l);
    if (C.IsNull()) return da > db;
    gp_Pnt P;
    gp_Vec along, du, dv;
    C->D1(me.t0, P, along);
    gp_Pnt2d q;
    gp_Vec2d w;
    c2->D1(c2->FirstParameter(), q, w);
    S->D1(q.X(), q.Y(), P, du, dv);
    const gp_Vec t = du * w.X() + dv * w.Y();
    if (t.Magnitude() < 1e-12 || along.Magnitude() < 1e-12) return da > db;
    return t.Dot(along) < 0;
  }

  // The fin's SP-curve as the pcurve of its use, along the Open CASCADE edge; null when
  // the fin has none on this surface.
  Handle(Geom2d_Curve) fin_pcurve(const psk_entity& fin, int surface, const psk_occt_uv& m,
                                  const Handle(Geom_Surface)& S, const made_edge& me) {
    if (!fin.geom) return Handle(Geom2d_Curve)();
    int err = 0;
    const psk_geom* g = psk_geom_of(fin.geom, &err);
    if (!g || g->type != PSK_CURVE_SP || g->refs.empty() || g->refs[0] != surface)
      return Handle(Geom2d_Curve)();
    const gco_slot* s = derived(*g);
    if (!s || !s->header || s->header->type != GCO_PCURVE) return Handle(Geom2d_Curve)();
    psk_occt_uv_map rm;
    for (int i = 0; i < 2; ++i) {
      rm.m[i][0] = m.m[i][0], rm.m[i][1] = m.m[i][1], rm.t[i] = m.t[i];
    }
    Handle(Geom2d_BSplineCurve) c2 =
        psk_occt_uv_curve(*static_cast<const gco::pcurve*>(s->record), rm);
    const gp_Pnt start = BRep_Tool::Pnt(TopExp::FirstVertex(me.e));
    if (runs_against(me, S, c2, start)) c2->Reverse();
    TColStd_Array1OfReal knots(1, c2->NbKnots());
    c2->Knots(knots);
    BSplCLib::Reparametrize(me.t0, me.t1, knots);
    c2->SetKnots(knots);
    return c2;
  }

  TopoDS_Face face(int tag) {
    const psk_entity* f = psk_get(tag);
    if (!f || !f->geom) throw failure{PSK_ERR_UNSUPPORTED};
    Handle(Geom_Surface) S;
    psk_occt_uv m;
    if (int err = psk_occt_surface_of(f->geom, src, &S, &m)) throw failure{err};
    // Uv curves are kept per surface: faces on one surface that share an edge would share
    // its uv curve, so each face after the first gets a copy (which keeps the tag).
    if (!faced.insert(f->geom).second) {
      S = Handle(Geom_Surface)::DownCast(S->Copy());
      src->geom.emplace(S.get(), f->geom);
      src->kept.push_back(S);
    }
    double box[4];
    if (psk_face_uv_box(tag, box) && psk_surface_box(f->geom, box)) throw failure{PSK_ERR_UNSUPPORTED};
    int agree = -1;
    static const double fr[5][2] = {{0.5, 0.5}, {0.37, 0.41}, {0.73, 0.29}, {0.21, 0.83}, {0.6, 0.1}};
    for (int k = 0; k < 5 && agree < 0; ++k) {
      double u, v;
      box_point(box, fr[k][0], fr[k][1], &u, &v);
      agree = normals_agree(f->geom, S, m, u, v);
    }
    if (agree < 0) throw failure{PSK_ERR_UNSUPPORTED};
    const bool forward = (f->sense == 1) == (agree == 1);
    const double ftol = PSK_SESSION_PRECISION * kMM;
    TopoDS_Face F;
    const bool singular = S->IsKind(STANDARD_TYPE(Geom_SphericalSurface)) ||
                          S->IsKind(STANDARD_TYPE(Geom_ConicalSurface)) ||
                          S->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution)) ||
                          has_collapsed_side(S);
    if (f->kids.empty()) {
      // A face without loops is the whole surface: the kernel box (a spun surface may turn
      // less than its Open CASCADE revolution), within the surface's own bounds.
      double U1, U2, V1, V2;
      S->Bounds(U1, U2, V1, V2);
      double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
      double sb[4];
      psk_surface_box(f->geom, sb);
      for (int c = 0; c < 4; ++c) {
        const gp_Pnt2d q = map_uv(m, sb[c & 1], sb[2 + (c >> 1)]);
        lo[0] = std::min(lo[0], q.X()), hi[0] = std::max(hi[0], q.X());
        lo[1] = std::min(lo[1], q.Y()), hi[1] = std::max(hi[1], q.Y());
      }
      U1 = std::max(U1, lo[0]), U2 = std::min(U2, hi[0]);
      V1 = std::max(V1, lo[1]), V2 = std::min(V2, hi[1]);
      BRepBuilderAPI_MakeFace mf(S, U1, U2, V1, V2, ftol);
      if (!mf.IsDone()) throw failure{PSK_ERR_UNSUPPORTED};
      F = mf.Face();
    } else {
      std::map<int, int> uses;
      for (int l : f->kids)
        for (int fin : psk_get(l)->kids) ++uses[psk_get(fin)->link[0]];
      // A sphere is framed for its face; the kernel's uv curves do not map onto a turned
      // frame, so the edges' uv curves are then made on it.
      bool reframed = false;
      if (S->IsKind(STANDARD_TYPE(Geom_SphericalSurface))) {
        std::vector<std::pair<TopoDS_Edge, int>> es;
        for (const auto& [etag, n] : uses) es.emplace_back(edge(etag).e, n);
        gp_Ax3 frame;
        const Handle(Geom_SphericalSurface) sphere = Handle(Geom_SphericalSurface)::DownCast(S);
        if (sphere_frame_for_face(sphere, es, &frame)) {
          S = new Geom_SphericalSurface(frame, sphere->Radius());
          src->geom.emplace(S.get(), f->geom);
          src->kept.push_back(S);
          reframed = true;
        }
      }
      B.MakeFace(F, S, ftol);
      std::map<int, std::array<Handle(Geom2d_Curve), 2>> pcurves;  // by edge: forward, reversed use
      std::vector<int> bare;                                     // edges still without pcurves
      for (int l : f->kids) {
        const psk_entity* loop = psk_get(l);
        if (loop->kids.empty()) {
          if (loop->link[0]) B.Add(F, vertex(loop->link[0]).Oriented(TopAbs_INTERNAL));
          continue;
        }
        TopoDS_Wire W;
        B.MakeWire(W);
        std::vector<int> fins = loop->kids;
        if (!forward) std::reverse(fins.begin(), fins.end());
        for (int fin_tag : fins) {
          const psk_entity* fin = psk_get(fin_tag);
          const int etag = fin->link[0];
          const made_edge& me = edge(etag);
          bool along = (fin->sense == 1) != me.against;
          if (!forward) along = !along;
          B.Add(W, me.e.Oriented(along ? TopAbs_FORWARD : TopAbs_REVERSED));
          Handle(Geom2d_Curve) c2 = reframed ? Handle(Geom2d_Curve)() : fin_pcurve(*fin, f->geom, m, S, me);
          if (!c2.IsNull()) {
            pcurves[etag][along ? 0 : 1] = c2;
          } else if (std::find(bare.begin(), bare.end(), etag) == bare.end()) {
            bare.push_back(etag);
          }
        }
        W.Closed(BRep_Tool::IsClosed(W));
        B.Add(F, W);
      }
      for (auto& [etag, pc] : pcurves) {
        if (std::find(bare.begin(), bare.end(), etag) != bare.end()) continue;
        const TopoDS_Edge& E = edges[etag].e;
        if (uses[etag] == 2 && !pc[0].IsNull() && !pc[1].IsNull())
          B.UpdateEdge(E, pc[0], pc[1], F, BRep_Tool::Tolerance(E));
        else if (uses[etag] == 1)
          B.UpdateEdge(E, pc[0].IsNull() ? pc[1] : pc[0], F, BRep_Tool::Tolerance(E));
        else
          bare.push_back(etag);
      }
      ShapeFix_Edge sfe;
      for (int etag : bare) {
        const TopoDS_Edge& E = edges[etag].e;
        if (!S->IsKind(STANDARD_TYPE(Geom_Plane)) && (uses[etag] == 1 || reframed)) {
          const Handle(Geom2d_Curve) c2 = close_uv_curve(E, S);
          if (!c2.IsNull() && uses[etag] == 1) {
            B.UpdateEdge(E, c2, F, BRep_Tool::Tolerance(E));
            continue;
          }
          // A seam: both uses on the fit, parted by a period below (the face fixer's fit of
          // a seam across a framed sphere's parameters strays up to a quarter millimetre).
          if (!c2.IsNull() && reframed) {
            B.UpdateEdge(E, c2, Handle(Geom2d_Curve)::DownCast(c2->Copy()), F, BRep_Tool::Tolerance(E));
            continue;
          }
        }
        sfe.FixAddPCurve(E, F, uses[etag] == 2 ? Standard_True : Standard_False,
                         BRep_Tool::Tolerance(E));
      }
      for (const auto& [etag, n] : uses) {
        const TopoDS_Edge& E = edges[etag].e;
        if (n == 2 && BRep_Tool::IsClosed(E, F)) part_seam_pcurves(E, F, S);
        if (n == 2 && reframed && BRep_Tool::IsClosed(E, F)) part_curved_seam(E, F, S);
      }
      if (S->IsUClosed() || S->IsVClosed() || singular) to_fix.push_back(F);
    }
    record(tag, F);
    return forward ? F : TopoDS::Face(F.Reversed());
  }

  TopoDS_Shell shell(int tag, std::vector<int>* loose) {
    TopoDS_Shell Sh;
    B.MakeShell(Sh);
    for (int k : psk_get(tag)->kids) {
      const psk_entity* e = psk_get(k);
      if (e->cls == PSK_CLASS_FACE) {
        if (e->geom) B.Add(Sh, face(k));
      } else {
        loose->push_back(k);
      }
    }
    Sh.Closed(BRep_Tool::IsClosed(Sh));
    record(tag, Sh);
    return Sh;
  }

  TopoDS_Shape body(int tag) {
    int err = 0;
    const psk_entity* b = psk_get_class(tag, PSK_CLASS_BODY, &err);
    if (!b) throw failure{err};
    TopoDS_Compound extra;
    B.MakeCompound(extra);
    bool has_extra = false;
    std::vector<int> loose;
    TopoDS_Shape result;
    if (b->type == PSK_BODY_WIRE) {
      TopoDS_Wire W;
      B.MakeWire(W);
      for (int t : psk_body_members(tag))
        if (psk_get(t)->cls == PSK_CLASS_EDGE) B.Add(W, edge(t).e);
      W.Closed(BRep_Tool::IsClosed(W));
      result = W;
    } else if (b->type == PSK_BODY_MINIMUM) {
      for (int t : psk_body_members(tag))
        if (psk_get(t)->cls == PSK_CLASS_VERTEX) result = vertex(t);
      if (result.IsNull()) throw failure{PSK_ERR_UNSUPPORTED};
    } else {
      std::vector<TopoDS_Shell> shells;
      for (int s : psk_body_shells(tag)) shells.push_back(shell(s, &loose));
      if (b->type == PSK_BODY_SOLID) {
        TopoDS_Solid So;
        B.MakeSolid(So);
        for (const TopoDS_Shell& Sh : shells) B.Add(So, Sh);
        result = So;
      } else if (shells.size() == 1) {
        result = shells[0];
      } else {
        TopoDS_Compound C;
        B.MakeCompound(C);
        for (const TopoDS_Shell& Sh : shells) B.Add(C, Sh);
        result = C;
      }
    }
    for (int k : loose) {
      const psk_entity* e = psk_get(k);
      if (e->cls == PSK_CLASS_EDGE) B.Add(extra, edge(k).e), has_extra = true;
      if (e->cls == PSK_CLASS_VERTEX) B.Add(extra, vertex(k)), has_extra = true;
    }
    if (has_extra) {
      B.Add(extra, result);
      result = extra;
    }
    record(tag, result);
    return result;
  }

  // Healing may put a face or edge on a copy of its geometry: the copy keeps the tag.
  void keep_geometry(int tag, const TopoDS_Shape& now) {
    const psk_entity* e = psk_get(tag);
    if (!e || !e->geom) return;
    TopLoc_Location loc;
    if (now.ShapeType() == TopAbs_FACE && src->surfaces.count(e->geom)) {
      Handle(Geom_Surface) S = BRep_Tool::Surface(TopoDS::Face(now), loc);
      while (S->IsKind(STANDARD_TYPE(Geom_RectangularTrimmedSurface)))
        S = Handle(Geom_RectangularTrimmedSurface)::DownCast(S)->BasisSurface();
      const Handle(Geom_Surface)& was = src->surfaces[e->geom].first;
      if (!loc.IsIdentity() || S == was || src->geom.count(S.get())) return;
      for (double f : {0.13, 0.5, 0.77})
        if (S->Value(f, 1.0 - f).Distance(was->Value(f, 1.0 - f)) > 1e-9) return;
      src->geom.emplace(S.get(), e->geom);
      src->kept.push_back(S);
    } else if (now.ShapeType() == TopAbs_EDGE && src->curves.count(e->geom)) {
      double f0, f1;
      Handle(Geom_Curve) C = BRep_Tool::Curve(TopoDS::Edge(now), loc, f0, f1);
      if (C.IsNull()) return;
      while (C->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        C = Handle(Geom_TrimmedCurve)::DownCast(C)->BasisCurve();
      const Handle(Geom_Curve)& was = src->curves[e->geom].first;
      if (!loc.IsIdentity() || C == was || src->geom.count(C.get())) return;
      for (double f : {0.13, 0.5, 0.77}) {
        const double t = f0 + (f1 - f0) * f;
        if (C->Value(t).Distance(was->Value(t)) > 1e-9) return;
      }
      src->geom.emplace(C.get(), e->geom);
      src->kept.push_back(C);
    }
  }

  // Seams and natural bounds on closed and singular surfaces, then same parameter.
  TopoDS_Shape finish(const TopoDS_Shape& shape) {
    Handle(ShapeBuild_ReShape) ctx = new ShapeBuild_ReShape;
    for (const TopoDS_Face& F : to_fix) {
      const TopoDS_Face G = seamed_copy(F, ctx);
      if (!G.IsNull()) ctx->Replace(F, G);
    }
    for (const TopoDS_Face& F : to_fix) {
      ShapeFix_Face sff;
      sff.SetContext(ctx);
      sff.Init(TopoDS::Face(ctx->Apply(F)));
      sff.SetPrecision(PSK_SESSION_PRECISION * kMM);
      sff.FixOrientationMode() = 0;
      sff.FixSplitFaceMode() = 0;
      sff.Perform();
      const TopoDS_Face G = TopoDS::Face(sff.Face().Oriented(TopAbs_FORWARD));
      const Handle(Geom_Surface) GS = BRep_Tool::Surface(G);
      for (TopExp_Explorer ee(G, TopAbs_EDGE); ee.More(); ee.Next())
        if (BRep_Tool::IsClosed(TopoDS::Edge(ee.Current()), G))
          part_seam_pcurves(TopoDS::Edge(ee.Current()), G, GS);
    }
    TopoDS_Shape out = to_fix.empty() ? shape : ctx->Apply(shape);
    BRepLib::SameParameter(out, PSK_SESSION_PRECISION * kMM, Standard_True);
    for (auto& [tag, s] : made) {
      TopoDS_Shape now = to_fix.empty() ? s : ctx->Apply(s);
      if (now.IsNull() || now.ShapeType() != s.ShapeType()) continue;
      if (!now.IsSame(s)) keep_geometry(tag, now);
      if (!src->tags.IsBound(now)) {
        src->tags.Bind(now, tag);
        src->shapes.Add(now);
        src->shape_tags.push_back(tag);
      }
    }
    return out;
  }
};

// The 3D curve of an SP-curve (a seam the bridge could give the kernel only on its
// surface): its uv curve on the surface, fitted in space within the session precision, on
// the uv curve's parameter.
int spcurve_3d(const psk_geom& sp, Handle(Geom_Curve)* C, psk_occt_param* pm) {
  const gco_slot* slot = derived(sp);
  if (sp.refs.empty() || !slot || !slot->header || slot->header->type != GCO_PCURVE) return PSK_ERR_UNSUPPORTED;
  Handle(Geom_Surface) S;
  psk_occt_uv um;
  if (int err = psk_occt_surface_of(sp.refs[0], nullptr, &S, &um)) return err;
  psk_occt_uv_map rm;
  for (int i = 0; i < 2; ++i) rm.m[i][0] = um.m[i][0], rm.m[i][1] = um.m[i][1], rm.t[i] = um.t[i];
  const Handle(Geom2d_BSplineCurve) c2 = psk_occt_uv_curve(*static_cast<const gco::pcurve*>(slot->record), rm);
  if (c2.IsNull()) return PSK_ERR_UNSUPPORTED;
  double k0 = 0, k1 = 0;
  psk_geom_interval(sp, &k0, &k1);
  const double f = c2->FirstParameter(), l = c2->LastParameter();
  if (!(k1 > k0) || !(l > f)) return PSK_ERR_UNSUPPORTED;
  TopoDS_Edge E = BRepBuilderAPI_MakeEdge(c2, S, f, l);
  if (E.IsNull() || !BRepLib::BuildCurve3d(E, PSK_SESSION_PRECISION * kMM)) return PSK_ERR_UNSUPPORTED;
  double a = 0, b = 0;
  *C = BRep_Tool::Curve(E, a, b);
  if (C->IsNull()) return PSK_ERR_UNSUPPORTED;
  pm->a = (l - f) / (k1 - k0);
  pm->b = f - k0 * pm->a;
  return 0;
}

int catching(const std::function<int()>& f) {
  try {
    return f();
  } catch (const failure& e) {
    return e.code ? e.code : PSK_ERR_UNSUPPORTED;
  } catch (const Standard_Failure&) {
    return PSK_ERR_UNSUPPORTED;
  }
}

}  // namespace

int psk_occt_surface_of(int surface, psk_occt_source* src, Handle(Geom_Surface)* s,
                        psk_occt_uv* map) {
  int err = 0;
  const psk_geom* g = psk_geom_of(surface, &err);
  if (!g) return err;
  if (g->cls != PSK_CLASS_SURFACE) return PSK_ERR_WRONG_CLASS;
  if (src) {
    auto it = src->surfaces.find(surface);
    if (it != src->surfaces.end()) {
      *s = it->second.first;
      *map = it->second.second;
      return 0;
    }
  }
  psk_occt_uv_map rm;
  Handle(Geom_Surface) S = psk_occt_surface(const_cast<gco_block*>(&g->block), g->gco_id, &rm);
  psk_uv_map km;
  if (S.IsNull() || psk_surface_uv_map(*g, &km)) return PSK_ERR_UNSUPPORTED;
  for (int i = 0; i < 2; ++i) {
    map->m[i][0] = rm.m[i][0] * km.su;
    map->m[i][1] = rm.m[i][1] * km.sv;
    map->t[i] = rm.m[i][0] * km.ou + rm.m[i][1] * km.ov + rm.t[i];
  }
  *s = S;
  if (src) {
    src->surfaces[surface] = {S, *map};
    src->geom.emplace(S.get(), surface);
  }
  return 0;
}

int psk_occt_curve_of(int curve, psk_occt_source* src, Handle(Geom_Curve)* c,
                      psk_occt_param* map) {
  int err = 0;
  const psk_geom* g = psk_geom_of(curve, &err);
  if (!g) return err;
  if (g->cls != PSK_CLASS_CURVE) return PSK_ERR_WRONG_CLASS;
  if (src) {
    auto it = src->curves.find(curve);
    if (it != src->curves.end()) {
      *c = it->second.first;
      *map = it->second.second;
      return 0;
    }
  }
  const psk_geom* base = g;
  if (g->type == PSK_CURVE_TRIMMED) {
    if (g->basis.empty()) return PSK_ERR_UNSUPPORTED;
    base = g->basis[0].get();
  }
  Handle(Geom_Curve) C;
  psk_occt_param pm;
  if (base->type == PSK_CURVE_LINE) {
    const double* r = base->reals.data();
    // The kernel's parameter is the distance along the unit direction.
    C = new Geom_Line(mm_point(r), gp_Dir(r[3], r[4], r[5]));
    pm.a = kMM;
  } else if (base->type == PSK_CURVE_CIRCLE || base->type == PSK_CURVE_ELLIPSE ||
             base->type == PSK_CURVE_BSPLINE) {
    const gco_slot* s = derived(*base);
    if (s && s->header) C = psk_occt_curve(s->header->type, s->record);
  } else if (base->type == PSK_CURVE_SP) {
    if (int err = spcurve_3d(*base, &C, &pm)) return err;
  }
  if (C.IsNull()) return PSK_ERR_UNSUPPORTED;
  *c = C;
  *map = pm;
  if (src) {
    src->curves[curve] = {C, pm};
    src->geom.emplace(C.get(), curve);
  }
  return 0;
}

int psk_occt_from_bodies(const std::vector<int>& bodies, psk_occt_source* src,
                         TopoDS_Shape* shape) {
  return catching([&]() {
    to_shape ts{src, BRep_Builder(), {}, {}, {}, {}, {}};
    TopoDS_Shape result;
    if (bodies.size() == 1) {
      result = ts.body(bodies[0]);
    } else {
      TopoDS_Compound C;
      ts.B.MakeCompound(C);
      for (int b : bodies) ts.B.Add(C, ts.body(b));
      result = C;
    }
    *shape = ts.finish(result);
    return 0;
  });
}

int psk_occt_from_body(int body, psk_occt_source* src, TopoDS_Shape* shape) {
  return psk_occt_from_bodies({body}, src, shape);
}
