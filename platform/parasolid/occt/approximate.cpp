// Approximations (OUBSCU, OUBSED, OUBSSU, OUBSFA where no exact form exists) and OUCOCU.
// Open CASCADE works on the stand-in's own evaluation through adaptors, in millimetres.

#include "platform/parasolid/occt/approximate.h"

#include <Adaptor3d_Curve.hxx>
#include <Adaptor3d_Surface.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/surface_internal.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/records.h"
#include "platform/parasolid/tokens.h"

namespace {

// Fits B-splines to kernel curves and surfaces and breaks a curve into chord points for OUCOCU.
// The two adaptors answer the library's queries by calling the kernel evaluators, multiplying
// lengths by kMM on the way in; results are divided by kMM before they are handed back. Parameters
// are never scaled, so t, u and v mean the same on both sides. Each fit is made to half the
// requested tolerance, then measured against the kernel geometry at fixed samples and refused if
// it strays too far. An evaluator error inside an adaptor becomes a Standard_Failure, which the
// entry points catch and turn into an error code.
constexpr double kMM = PSK_MM_PER_M;

// A kernel curve on its own parameter, in millimetres. Second and third derivatives by
// central differences of the first.
class curve_adaptor : public Adaptor3d_Curve {
 public:
  // Keeps a reference to the geometry, not a copy, so the psk_geom must outlive the adaptor and
  // every adaptor that Trim makes from it.
  curve_adaptor(const psk_geom& g, double t0, double t1) : g_(g), t0_(t0), t1_(t1) {}
  Standard_Real FirstParameter() const override { return t0_; }
  Standard_Real LastParameter() const override { return t1_; }
  // Together with the single interval below, this presents the curve as one smooth piece, so the
  // library is given no interior break to split at.
  GeomAbs_Shape Continuity() const override { return GeomAbs_C2; }
  Standard_Integer NbIntervals(const GeomAbs_Shape) const override { return 1; }
  // One interval needs two bounds, so T must have room for two values; writing from T.Lower()
  // works whatever index the caller's array starts at.
  void Intervals(TColStd_Array1OfReal& T, const GeomAbs_Shape) const override {
    T(T.Lower()) = t0_;
    T(T.Lower() + 1) = t1_;
  }
  Handle(Adaptor3d_Curve) Trim(const Standard_Real a, const Standard_Real b,
                               const Standard_Real) const override {
    // The trimmed adaptor shares the same geometry and parameter, only the range differs. The
    // range also sets the difference step in diff, so higher derivatives may differ slightly from
    // those of the untrimmed adaptor.
    return new curve_adaptor(g_, a, b);
  }
  // Reported as open and non-periodic even for a full turn of a periodic curve, so the library
  // treats the range as a plain interval with two separate ends.
  Standard_Boolean IsClosed() const override { return Standard_False; }
  Standard_Boolean IsPeriodic() const override { return Standard_False; }
  gp_Pnt Value(const Standard_Real t) const override {
    gp_Pnt P;
    D0(t, P);
    return P;
  }
  void D0(const Standard_Real t, gp_Pnt& P) const override {
    double p[3];
    if (psk_geom_eval(g_, t, p, nullptr)) throw Standard_Failure("evaluation");
    P.SetCoord(p[0] * kMM, p[1] * kMM, p[2] * kMM);
  }
  void D1(const Standard_Real t, gp_Pnt& P, gp_Vec& V) const override {
    double p[3], d[3];
    if (psk_geom_eval(g_, t, p, d)) throw Standard_Failure("evaluation");
    P.SetCoord(p[0] * kMM, p[1] * kMM, p[2] * kMM);
    V.SetCoord(d[0] * kMM, d[1] * kMM, d[2] * kMM);
  }
  void D2(const Standard_Real t, gp_Pnt& P, gp_Vec& V1, gp_Vec& V2) const override {
    D1(t, P, V1);
    V2 = diff(t, 1);
  }
  void D3(const Standard_Real t, gp_Pnt& P, gp_Vec& V1, gp_Vec& V2,
          gp_Vec& V3) const override {
    D2(t, P, V1, V2);
    V3 = diff(t, 2);
  }
  gp_Vec DN(const Standard_Real t, const Standard_Integer n) const override {
    gp_Pnt P;
    gp_Vec V;
    if (n == 1) {
      D1(t, P, V);
      return V;
    }
    // diff counts from the first derivative, hence n - 1: the second derivative is diff(t, 1) and
    // the third is diff(t, 2).
    return diff(t, n - 1);
  }
  // Turns a length in millimetres into a parameter step using the speed at mid-range only. At 5000
  // mm per unit of parameter, an r3d of 0.01 gives 2e-6. Where the speed nearly vanishes, r3d is
  // returned unchanged instead of dividing by almost zero.
  Standard_Real Resolution(const Standard_Real r3d) const override {
    gp_Pnt P;
    gp_Vec V;
    D1(0.5 * (t0_ + t1_), P, V);
    const double m = V.Magnitude();
    return m > 1e-12 ? r3d / m : r3d;
  }
  GeomAbs_CurveType GetType() const override { return GeomAbs_OtherCurve; }

 private:
  // The n-th derivative of the first derivative, by central differences.
  gp_Vec diff(double t, int n) const {
    // The step grows with the range but never falls below 1e-5; a range of 2 gives 2e-5. Each
    // order reaches one step further, so diff(t, 2) evaluates from t - 2h to t + 2h, and near an
    // end the kernel is asked for points slightly outside the range.
    const double h = 1e-5 * std::max(1.0, t1_ - t0_);
    if (n <= 0) {
      gp_Pnt P;
      gp_Vec V;
      D1(t, P, V);
      return V;
    }
    // Each level calls itself twice, so order n costs 2^n evaluations of D1: two for the second
    // derivative of the curve, four for the third.
    return (diff(t + h, n - 1) - diff(t - h, n - 1)) / (2.0 * h);
  }
  const psk_geom& g_;
  double t0_, t1_;
};

// A kernel surface on its own parameters over a box, in millimetres.
class surface_adaptor : public Adaptor3d_Surface {
 public:
  // The box is u low, u high, v low, v high, and is copied. The geometry is held by reference and
  // must outlive the adaptor.
  surface_adaptor(const psk_geom& g, const double box[4]) : g_(g) {
    for (int i = 0; i < 4; ++i) b_[i] = box[i];
  }
  Standard_Real FirstUParameter() const override { return b_[0]; }
  Standard_Real LastUParameter() const override { return b_[1]; }
  Standard_Real FirstVParameter() const override { return b_[2]; }
  Standard_Real LastVParameter() const override { return b_[3]; }
  GeomAbs_Shape UContinuity() const override { return GeomAbs_C2; }
  GeomAbs_Shape VContinuity() const override { return GeomAbs_C2; }
  Standard_Integer NbUIntervals(const GeomAbs_Shape) const override { return 1; }
  Standard_Integer NbVIntervals(const GeomAbs_Shape) const override { return 1; }
  void UIntervals(TColStd_Array1OfReal& T, const GeomAbs_Shape) const override {
    T(T.Lower()) = b_[0];
    T(T.Lower() + 1) = b_[1];
  }
  void VIntervals(TColStd_Array1OfReal& T, const GeomAbs_Shape) const override {
    T(T.Lower()) = b_[2];
    T(T.Lower() + 1) = b_[3];
  }
  Handle(Adaptor3d_Surface) UTrim(const Standard_Real a, const Standard_Real b,
                                  const Standard_Real) const override {
    // Only the u bounds change; the v bounds carry over from this adaptor. VTrim does the reverse.
    const double box[4] = {a, b, b_[2], b_[3]};
    return new surface_adaptor(g_, box);
  }
  Handle(Adaptor3d_Surface) VTrim(const Standard_Real a, const Standard_Real b,
                                  const Standard_Real) const override {
    const double box[4] = {b_[0], b_[1], a, b};
    return new surface_adaptor(g_, box);
  }
  Standard_Boolean IsUClosed() const override { return Standard_False; }
  Standard_Boolean IsVClosed() const override { return Standard_False; }
  Standard_Boolean IsUPeriodic() const override { return Standard_False; }
  Standard_Boolean IsVPeriodic() const override { return Standard_False; }
  gp_Pnt Value(const Standard_Real u, const Standard_Real v) const override {
    gp_Pnt P;
    D0(u, v, P);
    return P;
  }
  void D0(const Standard_Real u, const Standard_Real v, gp_Pnt& P) const override {
    double p[3];
    if (psk_surface_eval_of(g_, u, v, p, nullptr, nullptr, nullptr))
      throw Standard_Failure("evaluation");
    P.SetCoord(p[0] * kMM, p[1] * kMM, p[2] * kMM);
  }
  void D1(const Standard_Real u, const Standard_Real v, gp_Pnt& P, gp_Vec& Du,
          gp_Vec& Dv) const override {
    double p[3], du[3], dv[3];
    if (psk_surface_eval_of(g_, u, v, p, du, dv, nullptr)) throw Standard_Failure("evaluation");
    P.SetCoord(p[0] * kMM, p[1] * kMM, p[2] * kMM);
    Du.SetCoord(du[0] * kMM, du[1] * kMM, du[2] * kMM);
    Dv.SetCoord(dv[0] * kMM, dv[1] * kMM, dv[2] * kMM);
  }
  void D2(const Standard_Real u, const Standard_Real v, gp_Pnt& P, gp_Vec& Du, gp_Vec& Dv,
          gp_Vec& Duu, gp_Vec& Dvv, gp_Vec& Duv) const override {
    D1(u, v, P, Du, Dv);
    // Each direction has its own step, scaled to its own side of the box, so a long thin box does
    // not force one direction's step on the other.
    const double hu = 1e-5 * std::max(1.0, b_[1] - b_[0]);
    const double hv = 1e-5 * std::max(1.0, b_[3] - b_[2]);
    gp_Pnt Q;
    gp_Vec au, av, bu, bv;
    D1(u + hu, v, Q, au, av);
    D1(u - hu, v, Q, bu, bv);
    Duu = (au - bu) / (2.0 * hu);
    // The mixed derivative comes from the change of Dv along u, reusing the two evaluations
    // already made for Duu. With the pair for Dvv, D2 costs five calls of D1.
    Duv = (av - bv) / (2.0 * hu);
    D1(u, v + hv, Q, au, av);
    D1(u, v - hv, Q, bu, bv);
    Dvv = (av - bv) / (2.0 * hv);
  }
  // Serves orders one and two from a single D2 call. Any other pair, such as (2, 1) or (0, 0),
  // throws, which the entry points report as a failed fit.
  gp_Vec DN(const Standard_Real u, const Standard_Real v, const Standard_Integer nu,
            const Standard_Integer nv) const override {
    gp_Pnt P;
    gp_Vec Du, Dv, Duu, Dvv, Duv;
    D2(u, v, P, Du, Dv, Duu, Dvv, Duv);
    if (nu == 1 && nv == 0) return Du;
    if (nu == 0 && nv == 1) return Dv;
    if (nu == 2 && nv == 0) return Duu;
    if (nu == 0 && nv == 2) return Dvv;
    if (nu == 1 && nv == 1) return Duv;
    throw Standard_Failure("derivative order");
  }
  Standard_Real UResolution(const Standard_Real r3d) const override {
    // The floor of 1e-12 keeps the division finite where the surface does not move with u at the
    // centre of the box; the result is then very large. This differs from the curve adaptor, which
    // falls back to r3d itself.
    return r3d / std::max(1e-12, speed(true));
  }
  Standard_Real VResolution(const Standard_Real r3d) const override {
    return r3d / std::max(1e-12, speed(false));
  }
  GeomAbs_SurfaceType GetType() const override { return GeomAbs_OtherSurface; }

 private:
  // Length of Du or Dv at the centre of the box, taken as representative of the whole box.
  double speed(bool u) const {
    gp_Pnt P;
    gp_Vec Du, Dv;
    D1(0.5 * (b_[0] + b_[1]), 0.5 * (b_[2] + b_[3]), P, Du, Dv);
    return u ? Du.Magnitude() : Dv.Magnitude();
  }
  const psk_geom& g_;
  double b_[4];
};

constexpr int kMaxSegments = 1000;
// Shared by the curve fit and by both directions of the surface fit.
constexpr int kMaxDegree = 8;
constexpr int kMaxSurfaceSegments = 200;

// Largest distance (mm) of the fitted curve from the kernel curve at dense samples.
double curve_gap(const psk_geom& g, const Handle(Geom_BSplineCurve)& c, double t0, double t1) {
  double worst = 0.0;
  constexpr int kSamples = 257;
  for (int i = 0; i < kSamples; ++i) {
    // Dividing by kSamples - 1 puts the first sample on t0 and the last, i = 256, on t1, so both
    // ends are measured.
    const double t = t0 + (t1 - t0) * i / (kSamples - 1);
    double p[3];
    // A point the kernel cannot evaluate counts as a huge gap, so the caller's tolerance
    // comparison refuses the fit without a separate error path.
    if (psk_geom_eval(g, t, p, nullptr)) return 1e300;
    const gp_Pnt q = c->Value(t);
    worst = std::max(worst, q.Distance(gp_Pnt(p[0] * kMM, p[1] * kMM, p[2] * kMM)));
  }
  return worst;
}

}  // namespace

int psk_occt_approx_curve(const psk_geom& g, double t0, double t1, double tol, psk_bcurve* out) {
  // Written as a negated comparison so that a NaN tolerance is refused as well; the interval test
  // below works the same way. All the returns on error come before the first write to out.
  if (!(tol > 0.0) || !std::isfinite(tol)) return PSK_ERR_UNSUPPORTED;
  if (!(t0 < t1)) return PSK_ERR_FAILED_TO_TRIM;
  try {
    Handle(curve_adaptor) a = new curve_adaptor(g, t0, t1);
    // A fit well inside the tolerance, so that the check at dense samples holds too.
    GeomConvert_ApproxCurve fit(a, 0.5 * tol * kMM, GeomAbs_C1, kMaxSegments, kMaxDegree);
    if (!fit.HasResult()) return PSK_ERR_SURF_NO_BSPLINE;
    Handle(Geom_BSplineCurve) c = fit.Curve();
    // The pole and knot counts used below, and the p + 1 knots overwritten at each end, assume a
    // non-periodic curve.
    if (c->IsPeriodic()) c->SetNotPeriodic();
    if (curve_gap(g, c, t0, t1) > tol * kMM) return PSK_ERR_SURF_NO_BSPLINE;
    const int n = c->NbPoles(), p = c->Degree();
    // The flat sequence repeats each knot by its multiplicity and has n + p + 1 entries: 6 poles
    // of degree 3 give 10 knots.
    TColStd_Array1OfReal seq(1, n + p + 1);
    c->KnotSequence(seq);
    const bool rational = c->IsRational() == Standard_True;
    out->dim = rational ? 4 : 3;
    out->order = p + 1;
    out->n = n;
    out->points.clear();
    for (int i = 1; i <= n; ++i) {
      const gp_Pnt P = c->Pole(i);
      out->points.push_back(P.X() / kMM);
      out->points.push_back(P.Y() / kMM);
      out->points.push_back(P.Z() / kMM);
      // A rational curve stores four numbers per pole, matching dim. The weight is a ratio and is
      // not scaled, and the coordinates are written as Pole gives them, not multiplied by the
      // weight.
      if (rational) out->points.push_back(c->Weight(i));
    }
    out->knots.assign(seq.begin(), seq.end());
    // The knots span the interval exactly.
    for (int i = 0; i <= p; ++i) out->knots[(size_t)i] = t0, out->knots[out->knots.size() - 1 - i] = t1;
    return 0;
  } catch (const Standard_Failure&) {
    return PSK_ERR_SURF_NO_BSPLINE;
  }
}

// Fits one B-spline surface over the box. The output pointer is cleared first and set only on
// success, so it is null after every error return.
int psk_occt_approx_surface(const psk_geom& g, const double box[4], double tol,
                            gco::psurface** out) {
  *out = nullptr;
  if (!(tol > 0.0) || !std::isfinite(tol)) return PSK_ERR_SURF_NO_BSPLINE;
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(box[i])) return PSK_ERR_BAD_TOKEN;
  // Refuses empty and reversed ranges in either direction, which would leave the fit and the
  // sampling below with no area.
  if (!(box[1] > box[0]) || !(box[3] > box[2])) return PSK_ERR_BAD_TOKEN;
  try {
    Handle(surface_adaptor) a = new surface_adaptor(g, box);
    GeomConvert_ApproxSurface fit(a, 0.5 * tol * kMM, GeomAbs_C1, GeomAbs_C1, kMaxDegree,
                                  kMaxDegree, kMaxSurfaceSegments, 1);
    if (!fit.HasResult()) return PSK_ERR_SURF_NO_BSPLINE;
    Handle(Geom_BSplineSurface) s = fit.Surface();
    // Checked at dense samples against the kernel surface.
    double worst = 0.0, turn = 0.0;
    // A 33 by 33 grid, 1089 points, including the edges and corners of the box.
    constexpr int kSamples = 33;
    for (int i = 0; i < kSamples; ++i)
      for (int j = 0; j < kSamples; ++j) {
        const double u = box[0] + (box[1] - box[0]) * i / (kSamples - 1);
        const double v = box[2] + (box[3] - box[2]) * j / (kSamples - 1);
        double p[3], n[3];
        if (psk_surface_eval_of(g, u, v, p, nullptr, nullptr, n)) return PSK_ERR_SURF_NO_BSPLINE;
        gp_Pnt q;
        gp_Vec du, dv;
        s->D1(u, v, q, du, dv);
        worst = std::max(worst, q.Distance(gp_Pnt(p[0] * kMM, p[1] * kMM, p[2] * kMM)));
        const gp_Vec x = du.Crossed(dv);
        // Adds up the agreement between the fitted Su x Sv and the kernel normal over the whole
        // grid. A sample where the cross product vanishes, as at a pole, adds nothing, so the sign
        // does not hang on one degenerate point.
        turn += x.X() * n[0] + x.Y() * n[1] + x.Z() * n[2];
      }
    if (worst > tol * kMM) return PSK_ERR_SURF_NO_BSPLINE;
    gp_Trsf to_m;
    to_m.SetScale(gp_Pnt(0, 0, 0), 1.0 / kMM);
    // Done after the gap test, which compares millimetres. Scaling by a positive factor keeps the
    // direction of Su x Sv, so the sign of turn still holds.
    s->Transform(to_m);
    // Turned round in u (u -> u0 + u1 - u) when its Su x Sv is against the kernel normal.
    if (turn < 0.0) s->UReverse();
    gco::psurface* ps = psk_occt_to_psurface(s, false);
    if (!ps) return PSK_ERR_SURF_NO_BSPLINE;
    *out = ps;
    return 0;
  } catch (const Standard_Failure&) {
    return PSK_ERR_SURF_NO_BSPLINE;
  }
}

// ---- OUCOCU ----

void OUCOCU(const int* curve, const double start[3], const double end[3], const double* tol,
            const double* angle, const double* step, int* points, int* count, int* ifail) {
  // The inputs are dereferenced here, before any check, so none of these pointers may be null.
  psk_call_ctx c = psk_enter("OUCOCU", "curve %d tol %g angle %g step %g", *curve, *tol, *angle,
                             *step);
  *points = 0;
  *count = 0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  // Every later use of *g is guarded by err alone, so this relies on err being set whenever the
  // lookup returns null.
  const psk_geom* g = psk_geom_of(*curve, &err);
  if (g && g->cls != PSK_CLASS_CURVE) err = PSK_ERR_WRONG_CLASS;
  if (!err && (!(*tol > 0.0) || !(*angle > 0.0) || !(*step > 0.0) || !std::isfinite(*tol) ||
               !std::isfinite(*angle) || !std::isfinite(*step)))
    err = PSK_ERR_BAD_TOKEN;
  double ta = 0, tb = 0, fa[3], fb[3], da = 0, db = 0;
  // Projection turns the given end points into parameters ta and tb. The distances da and db then
  // show whether the points really lie on the curve, within 1e-6 in kernel units.
  if (!err) err = psk_geom_project(*g, start, &ta, fa, &da);
  if (!err) err = psk_geom_project(*g, end, &tb, fb, &db);
  if (!err && (da > 1e-6 || db > 1e-6)) err = PSK_ERR_NOT_ON_CURVE;
  if (!err) {
    if (psk_curve_periodic(*g)) {
      // On a periodic curve the end is moved on by one turn so that the range runs forwards: ta =
      // 3 and tb = 1 become 3 to about 7.283. Equal ends therefore mean the whole turn, while on a
      // non-periodic curve they give a range of zero length.
      if (tb <= ta) tb += PSK_TWO_PI;
    } else if (tb < ta) {
      err = PSK_ERR_ENDS_REVERSED;
    }
  }
  std::vector<double> params;
  if (!err) {
    try {
      // Length first: the step alone may ask for too many points.
      curve_adaptor a(*g, ta, tb);
      double length = 0.0;
      gp_Pnt prev = a.Value(ta);
      for (int i = 1; i <= 256; ++i) {
        const gp_Pnt P = a.Value(ta + (tb - ta) * i / 256);
        length += P.Distance(prev);
        prev = P;
      }
      // The length is the sum of 256 chords in millimetres, so it is brought back to kernel units
      // before division by the step. The quotient estimates the number of points before any are
      // generated.
      if (length / kMM / *step > PSK_OUCOCU_MAX_POINTS) {
        err = PSK_ERR_TOLERANCES_TOO_TIGHT;
      } else if (tb > ta) {
        // Chooses parameters from the angle and chord tolerances, with at least two points. The
        // tolerance is scaled because the adaptor works in millimetres; the step plays no part
        // here and is applied later.
        GCPnts_TangentialDeflection d(a, ta, tb, *angle, *tol * kMM, 2, 1e-12, 0.0);
        if (d.NbPoints() > PSK_OUCOCU_MAX_POINTS) {
          err = PSK_ERR_TOLERANCES_TOO_TIGHT;
        } else {
          for (int i = 1; i <= d.NbPoints(); ++i) params.push_back(d.Parameter(i));
        }
      } else {
        // Equal ends on a non-periodic curve: both parameters are kept, so the result is the same
        // point twice.
        params = {ta, tb};
      }
    } catch (const Standard_Failure&) {
      err = PSK_ERR_UNSUPPORTED;
    }
  }
  std::vector<double> xyz;
  if (!err && !params.empty()) {
    // Pins the first and last parameters to the projected ends, replacing whatever the library
    // returned for them.
    params.front() = ta, params.back() = tb;
    std::sort(params.begin(), params.end());
    double p[3], q[3];
    psk_geom_eval(*g, params[0], p, nullptr);
    xyz.insert(xyz.end(), p, p + 3);
    for (size_t i = 1; i < params.size() && !err; ++i) {
      psk_geom_eval(*g, params[i], q, nullptr);
      // Chords longer than the step are split evenly in the parameter.
      const double chord = std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                                     (q[2] - p[2]) * (q[2] - p[2]));
      // A chord of 2.5 with a step of 1 gives 3 pieces and so two extra points. The lower limit of
      // 1 covers a chord of zero length, where the division in the loop would otherwise be by zero
      // pieces.
      const int pieces = std::max(1, static_cast<int>(std::ceil(chord / *step)));
      for (int k = 1; k < pieces; ++k) {
        double r[3];
        psk_geom_eval(*g, params[i - 1] + (params[i] - params[i - 1]) * k / pieces, r, nullptr);
        xyz.insert(xyz.end(), r, r + 3);
      }
      xyz.insert(xyz.end(), q, q + 3);
      for (int k = 0; k < 3; ++k) p[k] = q[k];
      // Tested again after each chord because splitting by the step can add points beyond those
      // counted above. Setting err ends the loop, and the points gathered so far are dropped.
      if (xyz.size() / 3 > static_cast<size_t>(PSK_OUCOCU_MAX_POINTS))
        err = PSK_ERR_TOLERANCES_TOO_TIGHT;
    }
  }
  if (!err) {
    // The list is created only once everything has succeeded, so an error leaves no list behind
    // and both outputs stay 0. The coordinates are stored flat as x, y, z per point, in kernel
    // units, since they come from the evaluator directly and not through the adaptor.
    const int list = psk_new(PSK_CLASS_LIST);
    psk_entity* l = psk_modify(list);
    l->type = PSK_LIST_REAL;
    l->reals = std::move(xyz);
    *count = static_cast<int>(l->reals.size());
    *points = list;
  }
  *ifail = psk_leave(c, err);
}
