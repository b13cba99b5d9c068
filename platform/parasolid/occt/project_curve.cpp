// Curves on surfaces through Open CASCADE: SP-curves of a 3D curve projected onto a surface
// (CRSPTC) and the 3D curve of an SP-curve (the edges CRTSFA makes).

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <BSplCLib.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeConstruct_ProjectCurveOnSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopoDS_Edge.hxx>
#include <algorithm>
#include <cmath>
#include <vector>

#include "gco/entity_header.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/curve_math.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/convert.h"
#include "platform/parasolid/occt/project.h"
#include "platform/parasolid/occt/records.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kMM = PSK_MM_PER_M;
constexpr int kChecks = 16;  // sampled parameters for the deviation checks

// Full knot vector of a B-spline, reparametrised onto [t0, t1].
template <class Spline>
std::vector<double> full_knots(const Spline& s, double t0, double t1) {
  TColStd_Array1OfReal seq(1, s->NbPoles() + s->Degree() + 1);
  s->KnotSequence(seq);
  const double f = seq(seq.Lower() + s->Degree()), l = seq(seq.Upper() - s->Degree());
  std::vector<double> k;
  for (int i = seq.Lower(); i <= seq.Upper(); ++i)
    k.push_back(t0 + (seq(i) - f) / (l - f) * (t1 - t0));
  return k;
}

// Kernel uv of Open CASCADE (U, V): the inverse of the affine map.
void kernel_uv(const psk_occt_uv& m, double U, double V, double* u, double* v) {
  const double det = m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0];
  const double x = U - m.t[0], y = V - m.t[1];
  *u = (m.m[1][1] * x - m.m[0][1] * y) / det;
  *v = (-m.m[1][0] * x + m.m[0][0] * y) / det;
}

int new_tag_list(const std::vector<int>& items) {
  int list = psk_new(PSK_CLASS_LIST);
  psk_entity* l = psk_modify(list);
  l->type = PSK_LIST_TAG;
  l->ints = items;
  return list;
}

// The 2D B-spline of C over [T0, T1] projected onto S at `precision` (mm); null when the
// projection fails.
Handle(Geom2d_BSplineCurve) projected(const Handle(Geom_Surface)& S, Handle(Geom_Curve) C, double T0,
                                      double T1, double precision) {
  try {
    ShapeConstruct_ProjectCurveOnSurface proj;
    proj.Init(S, precision);
    Handle(Geom2d_Curve) c2d;
    if (!proj.Perform(C, T0, T1, c2d) || c2d.IsNull()) return nullptr;
    Handle(Geom2d_BSplineCurve) bs = Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(c2d, T0, T1));
    if (!bs.IsNull() && bs->IsPeriodic()) bs->SetNotPeriodic();
    return bs;
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

// How far (mm) the image of bs on S strays from C over [T0, T1]. The B-spline need not run at
// the curve's speed (a circle's rational form does not keep its angle), so each of its points
// is measured to the curve itself.
double deviation_of(const Handle(Geom2d_BSplineCurve)& bs, const Handle(Geom_Surface)& S,
                    const Handle(Geom_Curve)& C, double T0, double T1) {
  double deviation = 0;
  const double B0 = bs->FirstParameter(), B1 = bs->LastParameter();
  for (int i = 0; i <= kChecks; ++i) {
    const gp_Pnt2d q = bs->Value(B0 + (B1 - B0) * i / kChecks);
    const gp_Pnt P = S->Value(q.X(), q.Y());
    double d = std::min(P.Distance(C->Value(T0)), P.Distance(C->Value(T1)));
    GeomAPI_ProjectPointOnCurve onto(P, C, T0, T1);
    if (onto.NbPoints() > 0) d = std::min(d, onto.LowerDistance());
    deviation = std::max(deviation, d);
  }
  return deviation;
}

}  // namespace

void CRSPTC(const int* surface, const int* curve, const double* tol, int* orientation, int* count,
            int* list, int* ifail) {
  psk_call_ctx c = psk_enter("CRSPTC", "surface %d curve %d tol %g orientation %d", *surface,
                             *curve, *tol, *orientation);
  *count = 0;
  *list = 0;
  if (psk_fired(c, ifail)) return;
  if (!(*tol > 0) || !std::isfinite(*tol)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_VALUE);
    return;
  }
  int err = 0;
  const psk_geom* sg = psk_geom_of(*surface, &err);
  const psk_geom* cg = sg ? psk_geom_of(*curve, &err) : nullptr;
  if (!err && (sg->cls != PSK_CLASS_SURFACE || cg->cls != PSK_CLASS_CURVE))
    err = PSK_ERR_WRONG_CLASS;
  if (!err && cg->type == PSK_CURVE_SP) err = PSK_ERR_WRONG_CLASS;  // a 3D curve is projected
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  double t0 = 0, t1 = 0;
  Handle(Geom_Surface) S;
  psk_occt_uv um;
  Handle(Geom_Curve) C;
  psk_occt_param pm;
  if ((err = psk_curve_interval(*curve, &t0, &t1)) ||
      (err = psk_occt_surface_of(*surface, nullptr, &S, &um)) ||
      (err = psk_occt_curve_of(*curve, nullptr, &C, &pm))) {
    *ifail = psk_leave(c, err);
    return;
  }
  if (!(pm.a > 0) || !(t1 > t0)) {
    *ifail = psk_leave(c, PSK_ERR_UNSUPPORTED);
    return;
  }
  // Projection in millimetres; the result must follow the curve within the tolerance. The
  // kernel's SP-curve lies on the curve as closely as it can be made (a curve on the surface
  // comes back on it to the session precision), so the projection is asked for that first and
  // for the tolerance only when the close one cannot be made within it.
  std::vector<double> reals;
  int dim = 2, order = 0, n = 0;
  try {
    const double T0 = pm.a * t0 + pm.b, T1 = pm.a * t1 + pm.b;
    Handle(Geom2d_BSplineCurve) bs;
    for (const double precision : {std::min(*tol, PSK_SESSION_PRECISION), *tol}) {
      bs = projected(S, C, T0, T1, precision * kMM);
      if (!bs.IsNull() && deviation_of(bs, S, C, T0, T1) / kMM <= *tol) break;
      bs.Nullify();
      if (precision >= *tol) break;
    }
    if (bs.IsNull()) throw PSK_ERR_PROJECTION_FAILED;
    const bool rational = bs->IsRational();
    dim = rational ? 3 : 2;
    order = bs->Degree() + 1;
    n = bs->NbPoles();
    for (int i = 1; i <= n; ++i) {
      double u = 0, v = 0;
      kernel_uv(um, bs->Pole(i).X(), bs->Pole(i).Y(), &u, &v);
      reals.push_back(u);
      reals.push_back(v);
      if (rational) reals.push_back(bs->Weight(i));
    }
    std::vector<double> k = full_knots(bs, t0, t1);
    reals.insert(reals.end(), k.begin(), k.end());
  } catch (int code) {
    *ifail = psk_leave(c, code);
    return;
  } catch (const Standard_Failure&) {
    *ifail = psk_leave(c, PSK_ERR_PROJECTION_FAILED);
    return;
  }
  int sp = 0;
  if ((err = psk_geom_create(PSK_CLASS_CURVE, PSK_CURVE_SP, {dim, order, n}, std::move(reals),
                             {*surface}, &sp))) {
    *ifail = psk_leave(c, err);
    return;
  }
  *list = new_tag_list({sp});
  *count = 1;
  *ifail = psk_leave(c, 0);
}

int psk_occt_curve_of_spcurve(int sp_tag, int* curve, double* deviation) {
  *curve = 0;
  *deviation = 0;
  int err = 0;
  const psk_geom* g = psk_geom_of(sp_tag, &err);
  if (!g) return err;
  double t0 = 0, t1 = 0;
  if ((err = psk_curve_interval(sp_tag, &t0, &t1))) return err;
  const psk_geom* sp = g;
  if (g->type == PSK_CURVE_TRIMMED) {
    if (g->basis.empty()) return PSK_ERR_UNSUPPORTED;
    sp = g->basis[0].get();
  }
  if (sp->type != PSK_CURVE_SP || sp->refs.empty() || !(t1 > t0)) return PSK_ERR_WRONG_CLASS;
  const gco_slot* slot = gco_slot_at(const_cast<gco_block*>(&sp->block), sp->gco_id);
  if (!slot || !slot->header || slot->header->type != GCO_PCURVE) return PSK_ERR_UNSUPPORTED;
  Handle(Geom_Surface) S;
  psk_occt_uv um;
  if ((err = psk_occt_surface_of(sp->refs[0], nullptr, &S, &um))) return err;
  std::vector<double> reals;
  int dim = 3, order = 0, n = 0;
  try {
    psk_occt_uv_map rm;
    for (int i = 0; i < 2; ++i) {
      rm.m[i][0] = um.m[i][0], rm.m[i][1] = um.m[i][1], rm.t[i] = um.t[i];
    }
    Handle(Geom2d_BSplineCurve) c2 =
        psk_occt_uv_curve(*static_cast<const gco::pcurve*>(slot->record), rm);
    if (c2.IsNull()) return PSK_ERR_UNSUPPORTED;
    // The SP-curve's kernel interval onto the 2D curve's parameter.
    double k0 = 0, k1 = 0;
    psk_geom_interval(*sp, &k0, &k1);
    const double f = c2->FirstParameter(), l = c2->LastParameter();
    auto T_of = [&](double t) { return f + (t - k0) / (k1 - k0) * (l - f); };
    TopoDS_Edge E = BRepBuilderAPI_MakeEdge(c2, S, T_of(t0), T_of(t1));
    if (E.IsNull() || !BRepLib::BuildCurve3d(E, PSK_SESSION_PRECISION * kMM))
      return PSK_ERR_UNSUPPORTED;
    double a = 0, b = 0;
    Handle(Geom_Curve) C3 = BRep_Tool::Curve(E, a, b);
    if (C3.IsNull()) return PSK_ERR_UNSUPPORTED;
    Handle(Geom_BSplineCurve) bs =
        GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(C3, a, b));
    if (bs.IsNull()) return PSK_ERR_UNSUPPORTED;
    if (bs->IsPeriodic()) bs->SetNotPeriodic();
    const bool rational = bs->IsRational();
    dim = rational ? 4 : 3;
    order = bs->Degree() + 1;
    n = bs->NbPoles();
    for (int i = 1; i <= n; ++i) {
      const gp_Pnt p = bs->Pole(i);
      reals.push_back(p.X() / kMM);
      reals.push_back(p.Y() / kMM);
      reals.push_back(p.Z() / kMM);
      if (rational) reals.push_back(bs->Weight(i));
    }
    std::vector<double> k = full_knots(bs, t0, t1);
    reals.insert(reals.end(), k.begin(), k.end());
    // How far the 3D curve strays from the SP-curve at the same parameter.
    for (int i = 0; i <= kChecks; ++i) {
      const double t = t0 + (t1 - t0) * i / kChecks;
      double p[3];
      if ((err = psk_curve_eval(sp_tag, t, p, nullptr))) return err;
      const gp_Pnt q = bs->Value(a + (t - t0) / (t1 - t0) * (b - a));
      *deviation =
          std::max(*deviation, q.Distance(gp_Pnt(p[0] * kMM, p[1] * kMM, p[2] * kMM)) / kMM);
    }
  } catch (const Standard_Failure&) {
    return PSK_ERR_UNSUPPORTED;
  }
  return psk_geom_create(PSK_CLASS_CURVE, PSK_CURVE_BSPLINE, {dim, order, n}, std::move(reals), {},
                         curve);
}
