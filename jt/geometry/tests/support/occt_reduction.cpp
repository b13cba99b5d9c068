/*
 * Builds Open CASCADE NURBS from plain arrays, converts them to gco records relative to an origin,
 * and evaluates first derivatives from a chosen side of a knot. Both sided_d1 overloads let
 * span_indices pick the knot span and then evaluate that span alone, so that a kink at a knot
 * gives its left or right derivative. Knots go in as distinct values with multiplicities; distinct
 * reduces a full vector to such values.
 */
#include "support/occt_reduction.h"

#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include "platform/parasolid/occt/records.h"

namespace reduction {

namespace {

// The array bounds start at 1, so v[0] lands at index 1.
TColStd_Array1OfReal reals(const std::vector<double>& v) {
  TColStd_Array1OfReal a(1, (int)v.size());
  for (size_t i = 0; i < v.size(); ++i) a((int)i + 1) = v[i];
  return a;
}

TColStd_Array1OfInteger ints(const std::vector<int>& v) {
  TColStd_Array1OfInteger a(1, (int)v.size());
  for (size_t i = 0; i < v.size(); ++i) a((int)i + 1) = v[i];
  return a;
}

// Knot index range (FromK1, ToK2) of the span on `side` of u, or (0, 0) when u is no
// interior knot or end.
void span_indices(const TColStd_Array1OfReal& k, double u, int side, int* from, int* to) {
  *from = *to = 0;
  // With knots 0, 0.5, 1 and u = 0.5, side -1 gives (1, 2) and side 1 gives (2, 3). Side 0 leaves
  // (0, 0).
  for (int i = k.Lower(); i <= k.Upper(); ++i) {
    // The tolerance grows with the parameter: 1e-12 at u = 0, about 1e-9 at u = 999.
    if (std::fabs(k(i) - u) > 1e-12 * (1.0 + std::fabs(u))) continue;
    if (side < 0 && i > k.Lower()) *from = i - 1, *to = i;
    if (side > 0 && i < k.Upper()) *from = i, *to = i + 1;
    // At the first knot nothing lies below, so the first span serves for both sides; the last knot
    // is treated likewise.
    if (side < 0 && i == k.Lower()) *from = i, *to = i + 1;
    if (side > 0 && i == k.Upper()) *from = i - 1, *to = i;
    return;
  }
}

}  // namespace

Handle(Geom_BSplineCurve)
    occt_curve(int degree, const std::vector<double>& poles, const std::vector<double>& weights,
               const std::vector<double>& knots, const std::vector<int>& mults) {
  const int n = (int)poles.size() / 3;
  TColgp_Array1OfPnt P(1, n);
  for (int i = 0; i < n; ++i) P(i + 1) = gp_Pnt(poles[3 * i], poles[3 * i + 1], poles[3 * i + 2]);
  // Empty weights select the constructor without weights, which yields a non-rational curve. In
  // both cases the multiplicities must add up to n + degree + 1.
  if (weights.empty()) return new Geom_BSplineCurve(P, reals(knots), ints(mults), degree);
  return new Geom_BSplineCurve(P, reals(weights), reals(knots), ints(mults), degree);
}

Handle(Geom_BSplineSurface)
    occt_surface(int du, int dv, int nu, int nv, const std::vector<double>& poles,
                 const std::vector<double>& weights, const std::vector<double>& uknots,
                 const std::vector<int>& umults, const std::vector<double>& vknots,
                 const std::vector<int>& vmults) {
  TColgp_Array2OfPnt P(1, nu, 1, nv);
  TColStd_Array2OfReal W(1, nu, 1, nv);
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      // The u index runs fastest: with nu 4, pole i = 1, j = 2 is number 9, at poles[27], with its
      // weight at weights[9].
      const double* q = &poles[3 * (size_t)(i + nu * j)];
      P(i + 1, j + 1) = gp_Pnt(q[0], q[1], q[2]);
      W(i + 1, j + 1) = weights.empty() ? 1.0 : weights[i + nu * j];
    }
  if (weights.empty())
    return new Geom_BSplineSurface(P, reals(uknots), reals(vknots), ints(umults), ints(vmults), du,
                                   dv);
  return new Geom_BSplineSurface(P, W, reals(uknots), reals(vknots), ints(umults), ints(vmults), du,
                                 dv);
}

gco::pcurve* curve_record(const Handle(Geom_BSplineCurve) & c, const double origin[3]) {
  gco::pcurve* pc = psk_occt_to_pcurve(c);
  // Points are stored four values apart; the first three are shifted and the fourth is left alone.
  // With origin (10, 0, 0) a stored x of 12 becomes 2, and the record keeps the origin beside it.
  for (int i = 0; i < pc->npoints; ++i)
    for (int k = 0; k < 3; ++k) pc->points[4 * i + k] -= origin[k];
  for (int k = 0; k < 3; ++k) pc->origin[k] = origin[k];
  return pc;
}

gco::psurface* surface_record(const Handle(Geom_BSplineSurface) & s, const double origin[3]) {
  gco::psurface* ps = psk_occt_to_psurface(s, false);
  // Same shift as in curve_record, but each row of points has its own array.
  for (int r = 0; r < ps->nrows; ++r)
    for (int c = 0; c < ps->ncols; ++c)
      for (int k = 0; k < 3; ++k) ps->rows[r][4 * c + k] -= origin[k];
  for (int k = 0; k < 3; ++k) ps->origin[k] = origin[k];
  return ps;
}

void sided_d1(const Handle(Geom_BSplineCurve) & c, double u, int side, double* p, double* d) {
  TColStd_Array1OfReal k(1, c->NbKnots());
  c->Knots(k);
  int from = 0, to = 0;
  span_indices(k, u, side, &from, &to);
  gp_Pnt P;
  gp_Vec V;
  // No span was found when u is not a knot; the curve is smooth there, so plain D1 serves either
  // side.
  if (from > 0)
    c->LocalD1(u, from, to, P, V);
  else
    c->D1(u, P, V);
  p[0] = P.X(), p[1] = P.Y(), p[2] = P.Z();
  d[0] = V.X(), d[1] = V.Y(), d[2] = V.Z();
}

void sided_d1(const Handle(Geom_BSplineSurface) & s, double u, double v, int uside, int vside,
              double* p, double* su, double* sv) {
  TColStd_Array1OfReal uk(1, s->NbUKnots()), vk(1, s->NbVKnots());
  s->UKnots(uk);
  s->VKnots(vk);
  int uf = 0, ut = 0, vf = 0, vt = 0;
  span_indices(uk, u, uside, &uf, &ut);
  span_indices(vk, v, vside, &vf, &vt);
  // A parameter inside a span: that span.
  if (uf == 0) {
    // LocalD1 needs a span in both directions, even when only one parameter sits on a knot. The
    // intervals are closed and the last match wins, so a shared knot goes to the upper span. u
    // must lie within the knot range, or the indices stay 0.
    for (int i = uk.Lower(); i < uk.Upper(); ++i)
      if (uk(i) <= u && u <= uk(i + 1)) uf = i, ut = i + 1;
  }
  if (vf == 0) {
    for (int i = vk.Lower(); i < vk.Upper(); ++i)
      if (vk(i) <= v && v <= vk(i + 1)) vf = i, vt = i + 1;
  }
  gp_Pnt P;
  gp_Vec U, V;
  s->LocalD1(u, v, uf, ut, vf, vt, P, U, V);
  p[0] = P.X(), p[1] = P.Y(), p[2] = P.Z();
  su[0] = U.X(), su[1] = U.Y(), su[2] = U.Z();
  sv[0] = V.X(), sv[1] = V.Y(), sv[2] = V.Z();
}

// Compares neighbours exactly, so the knots must be in order: 0, 0, 0.5, 1, 1 gives 0, 0.5, 1. A
// count of 0 gives an empty vector.
std::vector<double> distinct(const double* knots, int count) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i)
    if (out.empty() || knots[i] != out.back()) out.push_back(knots[i]);
  return out;
}

}  // namespace reduction
