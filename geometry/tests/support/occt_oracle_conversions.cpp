#include "support/occt_oracle_conversions.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <vector>

namespace oracle {

namespace {

std::vector<double> stored_sequence(const TColStd_Array1OfReal& seq) {
  std::vector<double> k;
  for (int i = seq.Lower() + 1; i < seq.Upper(); ++i) k.push_back(seq(i));
  return k;
}

gco::psurface* convert(const Handle(Geom_BSplineSurface)& in, bool swapped) {
  Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(in->Copy());
  if (s->IsUPeriodic()) s->SetUNotPeriodic();
  if (s->IsVPeriodic()) s->SetVNotPeriodic();
  const int nu = s->NbUPoles(), nv = s->NbVPoles();
  TColStd_Array1OfReal us(1, nu + s->UDegree() + 1), vs(1, nv + s->VDegree() + 1);
  s->UKnotSequence(us);
  s->VKnotSequence(vs);
  std::vector<double> uk = stored_sequence(us), vk = stored_sequence(vs);
  const int ncols = swapped ? nv : nu, nrows = swapped ? nu : nv;
  std::vector<double> net(4 * ncols * nrows);
  bool varies = false;
  for (int i = 1; i <= nu; ++i)
    for (int j = 1; j <= nv; ++j) {
      const gp_Pnt P = s->Pole(i, j);
      const double w = s->Weight(i, j);
      if (std::fabs(w - 1.0) > 1e-12) varies = true;
      const int col = swapped ? j - 1 : i - 1, row = swapped ? i - 1 : j - 1;
      double* o = &net[4 * (row * ncols + col)];
      o[0] = P.X();
      o[1] = P.Y();
      o[2] = P.Z();
      o[3] = w;
    }
  const double origin[3] = {0.0, 0.0, 0.0};
  const int du = swapped ? s->VDegree() : s->UDegree(), dv = swapped ? s->UDegree() : s->VDegree();
  return create_psurface(802, du, dv, ncols, nrows, net.data(), 0.0,
                         swapped ? vk.data() : uk.data(), swapped ? uk.data() : vk.data(), origin,
                         0, 0, varies ? 1 : 0, 0, 0, 0, 0);
}

}  // namespace

gco::psurface* from_occt_surface(const Handle(Geom_BSplineSurface)& s) { return convert(s, false); }
gco::psurface* from_occt_surface_swapped(const Handle(Geom_BSplineSurface)& s) {
  return convert(s, true);
}

gco::pcurve* from_occt_curve(const Handle(Geom_BSplineCurve)& in) {
  Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(in->Copy());
  if (c->IsPeriodic()) c->SetNotPeriodic();
  const int n = c->NbPoles();
  TColStd_Array1OfReal seq(1, n + c->Degree() + 1);
  c->KnotSequence(seq);
  std::vector<double> k = stored_sequence(seq);
  std::vector<double> pts(4 * n);
  bool varies = false;
  for (int i = 1; i <= n; ++i) {
    const gp_Pnt P = c->Pole(i);
    pts[4 * (i - 1)] = P.X();
    pts[4 * (i - 1) + 1] = P.Y();
    pts[4 * (i - 1) + 2] = P.Z();
    pts[4 * (i - 1) + 3] = c->Weight(i);
    if (std::fabs(c->Weight(i) - 1.0) > 1e-12) varies = true;
  }
  const double origin[3] = {0.0, 0.0, 0.0};
  const double ext[2] = {k.front(), k.back()};
  return create_pcurve(702, c->Degree(), n, pts.data(), k.data(), origin, 0, ext, 0,
                       varies ? 1 : 0, 0, 0, 0);
}

double distance_to_surface(const Handle(Geom_Surface)& s, const double P[3]) {
  GeomAPI_ProjectPointOnSurf proj(gp_Pnt(P[0], P[1], P[2]), s);
  if (proj.NbPoints() < 1) return 1e30;
  return proj.LowerDistance();
}

}  // namespace oracle
