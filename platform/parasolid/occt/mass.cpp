// Mass properties and boxes on converted copies: MASSPR, PK_TOPOL_eval_mass_props, ENBXEN,
// PK_TOPOL_find_box(_2). Millimetres inside, metres at the interface.

#include <BRepAdaptor_Curve2d.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Domain.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Mat.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Trsf.hxx>
#include <gp_XYZ.hxx>
#include <gp_Vec2d.hxx>
#include <math.hxx>
#include <math_Vector.hxx>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/convert.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kMM = PSK_MM_PER_M;
constexpr double kM = 1.0 / PSK_MM_PER_M;

struct failure {
  int code;
};

// A transform entity's 4 x 4 (metres) as a millimetre gp_Trsf.
gp_Trsf trsf_of(int transform) {
  gp_Trsf t;
  if (!transform) return t;
  int err = 0;
  const psk_entity* e = psk_get_class(transform, PSK_CLASS_TRANSFORM, &err);
  if (!e || e->reals.size() < 16) throw failure{err ? err : PSK_ERR_BAD_TAG};
  const double* m = e->reals.data();
  t.SetValues(m[0], m[1], m[2], m[3] * kMM, m[4], m[5], m[6], m[7] * kMM, m[8], m[9], m[10],
              m[11] * kMM);
  return t;
}

// The shapes of an entity (a body, solid region or assembly, moved by `place`) into C;
// *kind collects the body types met.
void add_entity(int tag, const gp_Trsf& place, BRep_Builder& B, TopoDS_Compound& C, int* solids,
                int* sheets, int depth) {
  const psk_entity* e = psk_get(tag);
  if (!e) throw failure{PSK_ERR_BAD_TAG};
  if (depth > 64) throw failure{PSK_ERR_UNSUPPORTED};
  int body = tag;
  switch (e->cls) {
    case PSK_CLASS_ASSEMBLY:
      for (int ins : e->kids) {
        const psk_entity* i = psk_get(ins);
        if (!i || i->cls != PSK_CLASS_INSTANCE) continue;
        add_entity(i->geom, place * trsf_of(i->link[0]), B, C, solids, sheets, depth + 1);
      }
      return;
    case PSK_CLASS_INSTANCE:
      add_entity(e->geom, place * trsf_of(e->link[0]), B, C, solids, sheets, depth + 1);
      return;
    case PSK_CLASS_REGION:
      // A solid region stands for its solid body (one solid region per body).
      if (e->type != 1) throw failure{PSK_ERR_UNSUPPORTED};
      body = e->body;
      break;
    case PSK_CLASS_BODY:
      break;
    default:
      throw failure{PSK_ERR_WRONG_CLASS};
  }
  const psk_entity* b = psk_get(body);
  if (b->type == PSK_BODY_SOLID) {
    ++*solids;
  } else if (b->type == PSK_BODY_SHEET) {
    ++*sheets;
  } else {
    throw failure{PSK_ERR_UNSUPPORTED};
  }
  psk_occt_source src;
  TopoDS_Shape s;
  if (int err = psk_occt_from_body(body, &src, &s)) throw failure{err};
  if (place.Form() != gp_Identity) s = BRepBuilderAPI_Transform(s, place, Standard_True).Shape();
  B.Add(C, s);
}

struct mass_values {
  double amount = 0, mass = 0, periphery = 0, area = 0, volume = 0;
  double cog[3] = {0, 0, 0};
  double inertia[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// Boundary edges of sheets: edges with one face.
double boundary_length(const TopoDS_Shape& s) {
  TopTools_IndexedDataMapOfShapeListOfShape ef;
  TopExp::MapShapesAndAncestors(s, TopAbs_EDGE, TopAbs_FACE, ef);
  BRep_Builder B;
  TopoDS_Compound C;
  B.MakeCompound(C);
  for (int i = 1; i <= ef.Extent(); ++i)
    if (ef(i).Extent() == 1) B.Add(C, ef.FindKey(i));
  GProp_GProps lp;
  BRepGProp::LinearProperties(C, lp);
  return lp.Mass();
}

// Whether every uv curve of a face is a line.
bool uv_lines_only(const TopoDS_Face& F) {
  for (TopExp_Explorer ee(F, TopAbs_EDGE); ee.More(); ee.Next()) {
    const TopoDS_Edge& E = TopoDS::Edge(ee.Current());
    double a, b;
    if (BRep_Tool::CurveOnSurface(E, F, a, b).IsNull() ||
        BRepAdaptor_Curve2d(E, F).GetType() != GeomAbs_Line)
      return false;
  }
  return true;
}

constexpr int kGaussOrder = 10;

// Area of a spline face by Green's theorem over its uv domain: the integral along its uv
// curves of G(u, v) dv, G(u, v) being the integral of |Su x Sv| from the face's least u to
// u; each integral in Gauss pieces of the surface's knot spans and of the curve's (with
// where it crosses the surface's v knots), every span cut into `cuts` pieces. False when
// an edge has no uv curve. (The adaptive rule's own estimate stops at 1e-7 off on a
// rational face whatever it is asked.)
bool spline_face_area(const TopoDS_Face& face, int cuts, double* area) {
  const TopoDS_Face F = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
  BRepGProp_Face S(F, Standard_True);
  double u0, u1, v0, v1;
  BRepTools::UVBounds(F, u0, u1, v0, v1);
  Handle(TColStd_HArray1OfReal) uk;
  S.GetUKnots(u0, u1, uk);
  math_Vector x(1, kGaussOrder), w(1, kGaussOrder);
  math::GaussPoints(kGaussOrder, x);
  math::GaussWeights(kGaussOrder, w);
  // One span [a, b] in `cuts` Gauss pieces.
  auto pieces = [&](double a, double b, const auto& f) {
    double sum = 0.0;
    const double step = (b - a) / cuts;
    for (int c = 0; c < cuts; ++c) {
      const double m = a + step * (c + 0.5), h = step / 2;
      for (int g = 1; g <= kGaussOrder; ++g) sum += w(g) * h * f(m + h * x(g));
    }
    return sum;
  };
  auto jacobian = [&](double u, double v) {
    gp_Pnt P;
    gp_Vec N;
    S.Normal(u, v, P, N);
    return N.Magnitude();
  };
  auto G = [&](double u, double v) {
    auto f = [&](double s) { return jacobian(s, v); };
    if (u <= u0) return -pieces(u, u0, f);
    double sum = 0.0, a = u0;
    for (int i = uk->Lower() + 1; i <= uk->Upper() && a < u; ++i) {
      const double b = i == uk->Upper() ? u : std::min(uk->Value(i), u);
      if (b > a) sum += pieces(a, b, f);
      a = b;
    }
    return sum;
  };
  // The surface's inner v knots: where a uv curve crosses one the outer integrand bends.
  std::vector<double> vk;
  const BRepAdaptor_Surface as(F, Standard_False);
  if (as.GetType() == GeomAbs_BSplineSurface) {
    const Handle(Geom_BSplineSurface) bs = as.BSpline();
    for (int i = 1; i <= bs->NbVKnots(); ++i)
      if (bs->VKnot(i) > v0 && bs->VKnot(i) < v1) vk.push_back(bs->VKnot(i));
  }
  auto v_at = [&](double t) {
    gp_Pnt2d p;
    gp_Vec2d d;
    S.D12d(t, p, d);
    return p.Y();
  };
  double total = 0.0;
  BRepGProp_Domain D(F);
  for (D.Init(); D.More(); D.Next()) {
    if (!S.Load(D.Value())) return false;
    Handle(TColStd_HArray1OfReal) tk;
    S.GetTKnots(S.FirstParameter(), S.LastParameter(), tk);
    std::vector<double> ts(tk->begin(), tk->end());
    const size_t spans = ts.size();
    for (size_t i = 0; i + 1 < spans; ++i) {
      constexpr int kSamples = 16;
      for (int k = 0; k < kSamples; ++k) {
        const double step = (ts[i + 1] - ts[i]) / kSamples;
        const double a = ts[i] + step * k, b = a + step;
        const double va = v_at(a), vb = v_at(b);
        for (double knot : vk) {
          if ((va - knot) * (vb - knot) >= 0.0) continue;
          double lo = a, hi = b;
          for (int it = 0; it < 60; ++it) {
            const double m = (lo + hi) / 2;
            ((v_at(m) - knot) * (va - knot) > 0.0 ? lo : hi) = m;
          }
          ts.push_back((lo + hi) / 2);
        }
      }
    }
    std::sort(ts.begin(), ts.end());
    for (size_t i = 0; i + 1 < ts.size(); ++i)
      total += pieces(ts[i], ts[i + 1], [&](double t) {
        gp_Pnt2d p;
        gp_Vec2d d;
        S.D12d(t, p, d);
        return d.Y() == 0.0 ? 0.0 : G(p.X(), p.Y()) * d.Y();
      });
  }
  *area = total;
  return true;
}

// Area of a spline face, its Gauss pieces halved until two steps agree to 1e-12 (at most
// three times). False when an edge has no uv curve.
bool spline_face_area(const TopoDS_Face& face, double* area) {
  double last = 0.0;
  if (!spline_face_area(face, 1, &last)) return false;
  for (int cuts = 2;; cuts *= 2) {
    spline_face_area(face, cuts, area);
    if (std::fabs(*area - last) <= 1e-12 * std::fabs(*area) || cuts >= 8) return true;
    last = *area;
  }
}

// Whether a face lies on a plane, or on a cylinder, cone, sphere or torus bounded by uv
// lines (parallels, meridians, seams): there the fixed Gauss rule is exact to rounding; a
// curve across such a surface's parameters (a circle off a sphere's latitudes) takes it
// 1e-6 off.
bool fixed_rule_exact(const TopoDS_Face& F) {
  const GeomAbs_SurfaceType t = BRepAdaptor_Surface(F, Standard_False).GetType();
  return t == GeomAbs_Plane || ((t == GeomAbs_Cylinder || t == GeomAbs_Cone || t == GeomAbs_Sphere ||
                                 t == GeomAbs_Torus) &&
                                uv_lines_only(F));
}

// The point the volume rule measures from: the mean of the shape's vertices (as it is
// taken inside BRepGProp::VolumeProperties).
gp_Pnt volume_origin(const TopoDS_Shape& C) {
  gp_XYZ sum(0, 0, 0);
  int n = 0;
  for (TopExp_Explorer ex(C, TopAbs_VERTEX); ex.More(); ex.Next(), ++n)
    sum += BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).XYZ();
  return n ? gp_Pnt(sum / n) : gp_Pnt();
}

// Moments of a correction about the rule's origin: its amount, first moment and second
// moment tensor (the sums of 1, r and r r^T over it, r from the origin).
struct moments {
  double m = 0.0;
  gp_XYZ s{0, 0, 0};
  gp_Mat j{0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// A piece of boundary at r with normal N (unscaled) and weight w: by the divergence theorem
// it adds r.N / 3, r (r.N) / 4 and r r^T (r.N) / 5 to the volume's moments.
void add_volume_piece(const gp_XYZ& r, const gp_XYZ& N, double w, moments* out) {
  const double rn = r.Dot(N) * w;
  out->m += rn / 3;
  out->s += r * (rn / 4);
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) out->j(a, b) += r.Coord(a) * r.Coord(b) * rn / 5;
}

// A piece of surface at r of area w.
void add_area_piece(const gp_XYZ& r, double w, moments* out) {
  out->m += w;
  out->s += r * w;
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) out->j(a, b) += r.Coord(a) * r.Coord(b) * w;
}

// The rule's amount, centre and inertia (about the centre) with the correction d, taken
// about `origin`, added (inertia as GProp gives it: tr(J) - J, J the second moment tensor).
void add_moments(const moments& d, const gp_Pnt& origin, double* mass, gp_Pnt* centre, gp_Mat* inertia) {
  const double m0 = *mass, m = m0 + d.m;
  if (d.m == 0.0 || !(std::fabs(m) > 0.0)) {
    *mass = m;
    return;
  }
  const gp_XYZ g0 = centre->XYZ() - origin.XYZ();
  const double t0 = (*inertia)(1, 1) + (*inertia)(2, 2) + (*inertia)(3, 3);
  gp_Mat j;
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b)
      j(a, b) = (a == b ? t0 / 2 : 0.0) - (*inertia)(a, b) + m0 * g0.Coord(a) * g0.Coord(b) + d.j(a, b);
  const gp_XYZ g = (g0 * m0 + d.s) / m;
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) j(a, b) -= m * g.Coord(a) * g.Coord(b);
  const double t = j(1, 1) + j(2, 2) + j(3, 3);
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) (*inertia)(a, b) = (a == b ? t : 0.0) - j(a, b);
  *mass = m;
  *centre = gp_Pnt(origin.XYZ() + g);
}

// Whether G's sides at the ends of its u (v) range meet within Open CASCADE's confusion
// distance: its own test also asks the rows' weights to agree, which a translator's rounding
// can leave 1e-13 apart on a surface that closes.
bool sides_meet(const Handle(Geom_Surface)& G, bool u) {
  double u0, u1, v0, v1;
  G->Bounds(u0, u1, v0, v1);
  if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1)) return false;
  constexpr int kSteps = 16;
  for (int k = 0; k <= kSteps; ++k) {
    const double t = u ? v0 + (v1 - v0) * k / kSteps : u0 + (u1 - u0) * k / kSteps;
    const gp_Pnt a = u ? G->Value(u0, t) : G->Value(t, v0), b = u ? G->Value(u1, t) : G->Value(t, v1);
    if (a.Distance(b) > Precision::Confusion()) return false;
  }
  return true;
}

// Half of one turn round F's surface in u (v): half its period, or of its parameter range
// where it closes without repeating; 0 where it does not close.
double half_turn(const BRepAdaptor_Surface& S, const TopoDS_Face& F, bool u) {
  if (u ? S.IsUPeriodic() : S.IsVPeriodic()) return (u ? S.UPeriod() : S.VPeriod()) / 2;
  const Handle(Geom_Surface) G = BRep_Tool::Surface(F);
  if (G.IsNull() || !((u ? G->IsUClosed() : G->IsVClosed()) || sides_meet(G, u))) return 0.0;
  double u0, u1, v0, v1;
  G->Bounds(u0, u1, v0, v1);
  return (u ? u1 - u0 : v1 - v0) / 2;
}

// What the faces' uv loops leave out where one uv curve does not end where the next
// begins (each within its edge's tolerance): the rules integrate along the loops from the
// face's least u, so a loop left open takes in the band between the gap and that line.
// The straight segment across each gap closes the loop; its share of the volume's moments
// (from `origin`) and of the area's is added to *volume and *area.
void closing_shares(const TopoDS_Shape& C, const gp_Pnt& origin, moments* volume, moments* area) {
  math_Vector x(1, kGaussOrder), w(1, kGaussOrder);
  math::GaussPoints(kGaussOrder, x);
  math::GaussWeights(kGaussOrder, w);
  constexpr int kPieces = 16;
  constexpr double kGap = 1e-12;
  for (TopExp_Explorer ex(C, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& face = TopoDS::Face(ex.Current());
    const TopoDS_Face F = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    try {
      std::vector<std::pair<gp_Pnt2d, gp_Pnt2d>> gaps;
      for (TopExp_Explorer wx(F, TopAbs_WIRE); wx.More(); wx.Next()) {
        std::vector<std::pair<gp_Pnt2d, gp_Pnt2d>> ends;
        bool whole = true;
        for (BRepTools_WireExplorer we(TopoDS::Wire(wx.Current()), F); we.More() && whole; we.Next()) {
          const TopoDS_Edge& E = we.Current();
          const TopAbs_Orientation o = E.Orientation();
          if (o != TopAbs_FORWARD && o != TopAbs_REVERSED) continue;
          double a, b;
          const Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(E, F, a, b);
          whole = !c.IsNull();
          if (whole) ends.push_back({c->Value(o == TopAbs_REVERSED ? b : a), c->Value(o == TopAbs_REVERSED ? a : b)});
        }
        if (!whole) continue;
        for (size_t i = 0; i < ends.size(); ++i) {
          const gp_Pnt2d& from = ends[i].second;
          const gp_Pnt2d& to = ends[(i + 1) % ends.size()].first;
          if (from.Distance(to) > kGap) gaps.push_back({from, to});
        }
      }
      if (gaps.empty()) continue;
      const BRepAdaptor_Surface S(F, Standard_True);
      // A step of a whole turn (a period, or the whole range where the surface closes
      // without repeating) is the loop going on round the surface, no gap.
      const double pu = half_turn(S, F, true), pv = half_turn(S, F, false);
      const double u0 = S.FirstUParameter(), v0 = S.FirstVParameter();
      const double sign = face.Orientation() == TopAbs_REVERSED ? -1.0 : 1.0;
      // The share of the straight uv segment a -> b, in `cuts` pieces along it.
      auto close = [&](const gp_Pnt2d& a, const gp_Pnt2d& b, int cuts) {
        for (int c = 0; c < cuts; ++c) {
          const double dv = (b.Y() - a.Y()) / cuts;
          for (int g = 1; g <= kGaussOrder; ++g) {
            const double tau = (c + 0.5 + 0.5 * x(g)) / cuts;
            const double u = a.X() + tau * (b.X() - a.X()), v = a.Y() + tau * (b.Y() - a.Y());
            // The integrals over u from u0 to u at this v, times dv.
            const double step = (u - u0) / kPieces;
            for (int p = 0; p < kPieces; ++p)
              for (int k = 1; k <= kGaussOrder; ++k) {
                gp_Pnt P;
                gp_Vec Su, Sv;
                S.D1(u0 + step * (p + 0.5 + 0.5 * x(k)), v, P, Su, Sv);
                const gp_Vec N = Su.Crossed(Sv);
                const double weight = w(g) / 2 * w(k) * step / 2 * dv;
                const gp_XYZ r = P.XYZ() - origin.XYZ();
                add_volume_piece(r, N.XYZ(), sign * weight, volume);
                add_area_piece(r, weight * N.Magnitude(), area);
              }
          }
        }
      };
      for (const auto& [from, to] : gaps) {
        if (pv > 0 && std::fabs(to.Y() - from.Y()) >= pv) continue;
        if (pu > 0 && std::fabs(to.X() - from.X()) >= pu) {
          // Round a surface closed in u without repeating (a seamless face there): the
          // rules integrate from u0, so the loops leave out the band a seam at the turn's
          // end would bound. A run up each end of the turn from v0 brings it in (the runs
          // at v0 cancel between the face's loops). A periodic surface's face has its seam
          // back from the conversion; round v a step adds nothing.
          if (S.IsUPeriodic()) continue;
          close(from, gp_Pnt2d(from.X(), v0), kPieces);
          close(gp_Pnt2d(to.X(), v0), to, kPieces);
          continue;
        }
        close(from, to, 1);
      }
    } catch (const Standard_Failure&) {
      // A face whose loops cannot be walked is left as the rules take it.
    }
  }
}

// Volume the faces' divergence leaves out where two faces meet along an edge but their uv
// curves' images part (within the edge's tolerance, as on a body whose 3D curves lie off
// its faces and whose uv curves were each projected): the ruled strip between the two
// images closes the shell, and its share of the volume's moments from `origin` is added to
// *out. Next to faces that meet it is nothing.
void gap_moments(const TopoDS_Shape& C, const gp_Pnt& origin, moments* out) {
  TopTools_IndexedDataMapOfShapeListOfShape ef;
  TopExp::MapShapesAndAncestors(C, TopAbs_EDGE, TopAbs_FACE, ef);
  math_Vector x(1, kGaussOrder), w(1, kGaussOrder);
  math::GaussPoints(kGaussOrder, x);
  math::GaussWeights(kGaussOrder, w);
  constexpr int kPieces = 32;
  for (int i = 1; i <= ef.Extent(); ++i) {
    const TopTools_ListOfShape& faces = ef(i);
    if (faces.Extent() != 2) continue;
    const TopoDS_Face& A = TopoDS::Face(faces.First());
    const TopoDS_Face& B = TopoDS::Face(faces.Last());
    if (A.IsSame(B)) continue;
    // The edge as face A's boundary runs it.
    TopoDS_Edge E;
    for (TopExp_Explorer ee(A, TopAbs_EDGE); ee.More(); ee.Next())
      if (ee.Current().IsSame(ef.FindKey(i))) E = TopoDS::Edge(ee.Current());
    if (E.IsNull() || BRep_Tool::Degenerated(E)) continue;
    double a0, a1, b0, b1;
    const Handle(Geom2d_Curve) ca = BRep_Tool::CurveOnSurface(E, A, a0, a1);
    const Handle(Geom2d_Curve) cb = BRep_Tool::CurveOnSurface(E, B, b0, b1);
    if (ca.IsNull() || cb.IsNull()) continue;
    const BRepAdaptor_Surface sa(A, Standard_False), sb(B, Standard_False);
    const double dir = E.Orientation() == TopAbs_REVERSED ? -1.0 : 1.0;
    const double t0 = std::max(a0, b0), t1 = std::min(a1, b1);
    if (!(t1 > t0)) continue;
    const double step = (t1 - t0) / kPieces;
    for (int p = 0; p < kPieces; ++p) {
      const double m = t0 + step * (p + 0.5), h = step / 2;
      for (int g = 1; g <= kGaussOrder; ++g) {
        const double t = m + h * x(g);
        gp_Pnt2d ua, ub;
        gp_Vec2d da, db;
        ca->D1(t, ua, da);
        cb->D1(t, ub, db);
        gp_Pnt P, Q;
        gp_Vec Pu, Pv, Qu, Qv;
        sa.D1(ua.X(), ua.Y(), P, Pu, Pv);
        sb.D1(ub.X(), ub.Y(), Q, Qu, Qv);
        const gp_Vec dP = Pu * da.X() + Pv * da.Y(), dQ = Qu * db.X() + Qv * db.Y();
        // X(t, s) = P + s (Q - P), X_t x X_s = n0 + s n1: the integrands are polynomials
        // in s of degree 4 at most, which the rule takes exactly.
        const gp_XYZ p0 = P.XYZ() - origin.XYZ(), d = Q.XYZ() - P.XYZ(), e = (dQ - dP).XYZ();
        const gp_XYZ n0 = dP.XYZ().Crossed(d), n1 = e.Crossed(d);
        for (int k = 1; k <= kGaussOrder; ++k) {
          const double sk = 0.5 + 0.5 * x(k);
          add_volume_piece(p0 + d * sk, n0 + n1 * sk, -dir * w(g) * h * w(k) / 2, out);
        }
      }
    }
  }
}

// Volume (solids) and surface properties of C, and its area. When every face is one the
// fixed rule is exact on, it is taken; the adaptive rule meets its epsilon on the amount
// only (a torus's inertia comes out 1e-5 off), so it is kept for shapes with other faces,
// whose area is then summed face by face with spline faces by their own rule. (Face-wise
// sums of the two rules' centres and inertias do not add up: each takes its own reference
// point.)
void properties(const TopoDS_Shape& C, bool solid, GProp_GProps* vp, GProp_GProps* sp, double* area) {
  bool analytic = true;
  for (TopExp_Explorer ex(C, TopAbs_FACE); ex.More() && analytic; ex.Next())
    analytic = fixed_rule_exact(TopoDS::Face(ex.Current()));
  if (analytic) {
    if (solid) BRepGProp::VolumeProperties(C, *vp, Standard_False);
    BRepGProp::SurfaceProperties(C, *sp);
    *area = sp->Mass();
    return;
  }
  if (solid) BRepGProp::VolumeProperties(C, *vp, PSK_MASS_RULE_EPSILON, Standard_False);
  BRepGProp::SurfaceProperties(C, *sp, PSK_MASS_RULE_EPSILON);
  *area = 0.0;
  for (TopExp_Explorer ex(C, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& F = TopoDS::Face(ex.Current());
    const GeomAbs_SurfaceType t = BRepAdaptor_Surface(F, Standard_False).GetType();
    double a = 0.0;
    if ((t == GeomAbs_BSplineSurface || t == GeomAbs_BezierSurface) && spline_face_area(F, &a)) {
      *area += a;
      continue;
    }
    GProp_GProps fp;
    BRepGProp::SurfaceProperties(F, fp, PSK_MASS_RULE_EPSILON);
    *area += fp.Mass();
  }
}

int mass_of(const std::vector<int>& topols, mass_values* out) {
  try {
    BRep_Builder B;
    TopoDS_Compound C;
    B.MakeCompound(C);
    int solids = 0, sheets = 0;
    for (int t : topols) add_entity(t, gp_Trsf(), B, C, &solids, &sheets, 0);
    if (solids && sheets) return PSK_ERR_MIXED_TYPES;
    if (!solids && !sheets) return PSK_ERR_UNSUPPORTED;
    const bool solid = solids > 0;
    GProp_GProps vp, sp;
    double area = 0.0;
    properties(C, solid, &vp, &sp, &area);
    const GProp_GProps& p = solid ? vp : sp;
    const double k = solid ? kM * kM * kM : kM * kM;  // amount: m^3 or m^2
    const gp_Pnt origin = volume_origin(C);
    moments dv, da;
    if (solid) gap_moments(C, origin, &dv);
    closing_shares(C, origin, &dv, &da);
    double amount = p.Mass();
    gp_Pnt g = p.CentreOfMass();
    gp_Mat I = p.MatrixOfInertia();
    add_moments(solid ? dv : da, origin, &amount, &g, &I);
    area += da.m;
    out->area = area * kM * kM;
    out->volume = solid ? amount * k : 0.0;
    out->amount = solid ? amount * k : out->area;
    out->mass = out->amount;
    out->periphery = solid ? out->area : boundary_length(C) * kM;
    out->cog[0] = g.X() * kM, out->cog[1] = g.Y() * kM, out->cog[2] = g.Z() * kM;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) out->inertia[3 * r + c] = I(r + 1, c + 1) * k * kM * kM;
    return 0;
  } catch (const failure& f) {
    return f.code;
  } catch (const Standard_Failure&) {
    return PSK_ERR_UNSUPPORTED;
  }
}

int real_list(const double* v, int n) {
  int t = psk_new(PSK_CLASS_LIST);
  psk_entity* e = psk_modify(t);
  e->type = PSK_LIST_REAL;
  e->reals.assign(v, v + n);
  return t;
}

bool accuracy_ok(double a) { return a > 0.0 && a <= 1.0; }

bool token_ok(int v, std::initializer_list<int> allowed) {
  if (v == 0) return true;
  for (int a : allowed)
    if (v == a) return true;
  return false;
}

// Box of an entity in millimetres. 0 or a code.
int box_of(int tag, Bnd_Box* box) {
  try {
    const psk_entity* e = psk_get(tag);
    if (!e) return PSK_ERR_BAD_TAG;
    if (e->cls == PSK_CLASS_BODY || e->cls == PSK_CLASS_ASSEMBLY || e->cls == PSK_CLASS_INSTANCE) {
      if (e->cls == PSK_CLASS_BODY && e->type != PSK_BODY_SOLID && e->type != PSK_BODY_SHEET) {
        psk_occt_source src;
        TopoDS_Shape s;
        if (int err = psk_occt_from_body(tag, &src, &s)) return err;
        BRepBndLib::AddOptimal(s, *box, Standard_False, Standard_False);
        return 0;
      }
      BRep_Builder B;
      TopoDS_Compound C;
      B.MakeCompound(C);
      int solids = 0, sheets = 0;
      add_entity(tag, gp_Trsf(), B, C, &solids, &sheets, 0);
      BRepBndLib::AddOptimal(C, *box, Standard_False, Standard_False);
      return 0;
    }
    if (e->cls != PSK_CLASS_FACE && e->cls != PSK_CLASS_EDGE && e->cls != PSK_CLASS_VERTEX)
      return PSK_ERR_WRONG_CLASS;
    psk_occt_source src;
    TopoDS_Shape s;
    if (int err = psk_occt_from_body(e->body, &src, &s)) return err;
    for (int i = 1; i <= src.shapes.Extent(); ++i)
      if (src.shape_tags[(size_t)i - 1] == tag) {
        BRepBndLib::AddOptimal(src.shapes(i), *box, Standard_False, Standard_False);
        return 0;
      }
    return PSK_ERR_UNSUPPORTED;
  } catch (const failure& f) {
    return f.code;
  } catch (const Standard_Failure&) {
    return PSK_ERR_UNSUPPORTED;
  }
}

int find_box(int tag, double out[6]) {
  for (int k = 0; k < 6; ++k) out[k] = 0.0;
  Bnd_Box b;
  if (int err = box_of(tag, &b)) return err;
  if (b.IsVoid()) return PSK_ERR_UNSUPPORTED;
  double x0, y0, z0, x1, y1, z1;
  b.Get(x0, y0, z0, x1, y1, z1);
  const double v[6] = {x0, y0, z0, x1, y1, z1};
  for (int k = 0; k < 6; ++k) out[k] = v[k] * kM;
  return 0;
}

}  // namespace

void MASSPR(const int* nents, const int* entities, const int* selector, const double* accuracy,
            int* area, int* volume, int* mass, int* centre, int* inertia, int* ifail) {
  psk_call_ctx c = psk_enter("MASSPR", "count %d first %d selector %d accuracy %g", *nents,
                             *nents > 0 && entities ? entities[0] : 0, *selector, *accuracy);
  *area = *volume = *mass = *centre = *inertia = 0;
  if (psk_fired(c, ifail)) return;
  if (*nents < 1 || !entities || !accuracy_ok(*accuracy) ||
      !token_ok(*selector, {PSK_MASS_AMOUNT_AREA, PSK_MASS_CENTRE, PSK_MASS_ASSEMBLY}) ||
      *selector == 0) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  mass_values m;
  int err = mass_of(std::vector<int>(entities, entities + *nents), &m);
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  *area = real_list(&m.area, 1);
  *volume = real_list(&m.volume, 1);
  *mass = real_list(&m.mass, 1);
  *centre = real_list(m.cog, 3);
  *inertia = real_list(m.inertia, 9);
  *ifail = psk_leave(c, 0);
}

int PK_TOPOL_eval_mass_props(int n_topols, const int* topols, double accuracy,
                             const PK_TOPOL_eval_mass_props_options* o, double* amount,
                             double* mass, double c_of_g[3], double m_of_i[9],
                             double* periphery) {
  psk_call_ctx c = psk_enter("PK_TOPOL_eval_mass_props", "count %d first %d accuracy %g",
                             n_topols, n_topols > 0 && topols ? topols[0] : 0, accuracy);
  *amount = *mass = *periphery = 0.0;
  for (int k = 0; k < 3; ++k) c_of_g[k] = 0.0;
  for (int k = 0; k < 9; ++k) m_of_i[k] = 0.0;
  if (c.fired) return psk_leave(c, c.fault_error);
  if (n_topols < 1 || !topols || !o || o->version < 1 || o->version > 7 ||
      !accuracy_ok(accuracy) ||
      !token_ok(o->mass, {PSK_MASS_AMOUNT, PSK_MASS_AMOUNT_AREA, PSK_MASS_CENTRE}) ||
      !token_ok(o->periphery, {PSK_MASS_PERIPHERY_LENGTH, PSK_MASS_PERIPHERY}) ||
      !token_ok(o->bound, {PSK_MASS_BOUND}) || !token_ok(o->token4, {PSK_MASS_TOKEN_25083}) ||
      !token_ok(o->token5, {PSK_MASS_TOKEN_25083}) ||
      !token_ok(o->token6, {PSK_MASS_TOKEN_26570}) ||
      !token_ok(o->token7, {PSK_MASS_TOKEN_27270}) ||
      !token_ok(o->token8, {PSK_MASS_TOKEN_26960}))
    return psk_leave(c, PSK_ERR_BAD_TOKEN);
  mass_values m;
  if (int err = mass_of(std::vector<int>(topols, topols + n_topols), &m)) return psk_leave(c, err);
  *amount = m.amount;
  *mass = m.mass;
  *periphery = m.periphery;
  for (int k = 0; k < 3; ++k) c_of_g[k] = m.cog[k];
  for (int k = 0; k < 9; ++k) m_of_i[k] = m.inertia[k];
  return psk_leave(c, 0);
}

void ENBXEN(const int* entity, double box[6], int* ifail) {
  psk_call_ctx c = psk_enter("ENBXEN", "entity %d", *entity);
  for (int k = 0; k < 6; ++k) box[k] = 0.0;
  if (psk_fired(c, ifail)) return;
  *ifail = psk_leave(c, find_box(*entity, box));
}

int PK_TOPOL_find_box(int topol, double box[6]) {
  psk_call_ctx c = psk_enter("PK_TOPOL_find_box", "topol %d", topol);
  for (int k = 0; k < 6; ++k) box[k] = 0.0;
  if (c.fired) return psk_leave(c, c.fault_error);
  return psk_leave(c, find_box(topol, box));
}

int PK_TOPOL_find_box_2(int topol, const PK_TOPOL_find_box_2_options* o, double box[6]) {
  psk_call_ctx c = psk_enter("PK_TOPOL_find_box_2", "topol %d", topol);
  for (int k = 0; k < 6; ++k) box[k] = 0.0;
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!o || o->version != 3) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  return psk_leave(c, find_box(topol, box));
}
