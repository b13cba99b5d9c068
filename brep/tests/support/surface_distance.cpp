#include "support/surface_distance.h"

#include <BRepTools.hxx>
#include <Extrema_GenExtPS.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Curve.hxx>
#include <BRep_Tool.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Precision.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

namespace surfdist {

namespace {

constexpr int kGridSamples = 64;     // the tree search's grid
constexpr int kDenseSamples = 400;   // the check's grid
constexpr int kProfileSamples = 1024;
constexpr double kUnboundedWiden = 0.5;  // a direction without bounds: the face's box widened

// Height z along the axis and distance rho from it of p in the frame of ax.
void axial(const gp_Ax3& ax, const gp_Pnt& p, double* z, double* rho) {
  const gp_Vec w(ax.Location(), p);
  *z = w.Dot(gp_Vec(ax.Direction()));
  *rho = std::sqrt(std::max(0.0, w.SquareMagnitude() - *z * *z));
}

}  // namespace

struct surface_distance::state {
  GeomAbs_SurfaceType type = GeomAbs_OtherSurface;
  Handle(Geom_Surface) surface;
  GeomAdaptor_Surface adaptor;  // the tree search keeps a reference to it
  Extrema_GenExtPS search;
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
  bool uper = false, vper = false;
  // A surface of revolution: its axis and profile, sampled as (rho, z) about the axis.
  gp_Ax3 axis;
  Handle(Geom_Curve) profile;
  double t0 = 0.0, t1 = 0.0;
  std::vector<double> rho, z;
  struct dense_sample {
    double u, v;
    gp_Pnt p;
  };
  std::vector<dense_sample> dense;

  void profile_at(double t, double* r, double* h) const {
    axial(axis, profile->Value(t), h, r);
  }
  double profile_d2(double t, double r, double h) const {
    double pr, ph;
    profile_at(t, &pr, &ph);
    return (pr - r) * (pr - r) + (ph - h) * (ph - h);
  }
  // Least squared distance of (r, h) from the profile: the nearest samples' neighbourhoods
  // refined by golden sections.
  double revolution_d2(const gp_Pnt& p) const {
    double h, r;
    axial(axis, p, &h, &r);
    const int n = static_cast<int>(rho.size());
    std::vector<double> d2(rho.size());
    for (int i = 0; i < n; ++i) d2[i] = (rho[i] - r) * (rho[i] - r) + (z[i] - h) * (z[i] - h);
    double best = *std::min_element(d2.begin(), d2.end());
    const double dt = (t1 - t0) / (n - 1);
    for (int i = 0; i < n; ++i) {
      if ((i > 0 && d2[i] > d2[i - 1]) || (i + 1 < n && d2[i] > d2[i + 1])) continue;
      double a = std::max(t0, t0 + (i - 1) * dt), b = std::min(t1, t0 + (i + 1) * dt);
      const double g = 0.5 * (std::sqrt(5.0) - 1.0);
      double c = b - g * (b - a), d = a + g * (b - a);
      double fc = profile_d2(c, r, h), fd = profile_d2(d, r, h);
      for (int it = 0; it < 80 && b - a > 1e-15 * (1.0 + std::fabs(a)); ++it) {
        if (fc < fd) b = d, d = c, fd = fc, c = b - g * (b - a), fc = profile_d2(c, r, h);
        else a = c, c = d, fc = fd, d = a + g * (b - a), fd = profile_d2(d, r, h);
      }
      best = std::min({best, fc, fd});
    }
    return best;
  }
  double clamp_u(double u) const { return uper ? u : std::clamp(u, u0, u1); }
  double clamp_v(double v) const { return vper ? v : std::clamp(v, v0, v1); }
  // Damped Gauss-Newton steps on |S(u, v) - p|^2 from (u, v), kept in the bounds of a
  // direction that is not periodic, each step halved until it brings the point nearer.
  // Returns the least squared distance met.
  double descend(const gp_Pnt& p, double u, double v) const {
    gp_Pnt S;
    gp_Vec Su, Sv;
    adaptor.D1(u, v, S, Su, Sv);
    double e2 = S.SquareDistance(p);
    for (int it = 0; it < 50; ++it) {
      const gp_Vec r(S, p);
      // Damped, so that a collapsed side (a pole) still moves the other parameter.
      const double lambda = 1e-9 * (Su.Dot(Su) + Sv.Dot(Sv));
      const double a = Su.Dot(Su) + lambda, b = Su.Dot(Sv), c = Sv.Dot(Sv) + lambda;
      const double ru = Su.Dot(r), rv = Sv.Dot(r);
      const double det = a * c - b * b;
      if (!(det > 0.0)) break;
      double du = (c * ru - b * rv) / det, dv = (a * rv - b * ru) / det;
      bool better = false;
      for (int h = 0; h < 30 && !better; ++h, du *= 0.5, dv *= 0.5) {
        const double un = clamp_u(u + du), vn = clamp_v(v + dv);
        gp_Pnt Sn;
        gp_Vec Sun, Svn;
        adaptor.D1(un, vn, Sn, Sun, Svn);
        if (Sn.SquareDistance(p) < e2) {
          better = true;
          const double gain = e2 - Sn.SquareDistance(p);
          u = un, v = vn, S = Sn, Su = Sun, Sv = Svn, e2 = Sn.SquareDistance(p);
          if (gain <= 1e-30 + 1e-24 * e2) it = 50;
        }
      }
      if (!better) break;
    }
    return e2;
  }

  void init(const Handle(Geom_Surface)& s, double fu0, double fu1, double fv0, double fv1) {
    surface = s;
    adaptor.Load(s);
    type = adaptor.GetType();
    if (type == GeomAbs_Plane || type == GeomAbs_Cylinder || type == GeomAbs_Cone ||
        type == GeomAbs_Sphere || type == GeomAbs_Torus)
      return;
    double su0, su1, sv0, sv1;
    s->Bounds(su0, su1, sv0, sv1);
    uper = s->IsUPeriodic(), vper = s->IsVPeriodic();
    const double wu = kUnboundedWiden * std::max(fu1 - fu0, 1e-9);
    const double wv = kUnboundedWiden * std::max(fv1 - fv0, 1e-9);
    if (uper) u0 = fu0, u1 = fu0 + s->UPeriod();
    else u0 = Precision::IsInfinite(su0) ? fu0 - wu : su0, u1 = Precision::IsInfinite(su1) ? fu1 + wu : su1;
    if (vper) v0 = fv0, v1 = fv0 + s->VPeriod();
    else v0 = Precision::IsInfinite(sv0) ? fv0 - wv : sv0, v1 = Precision::IsInfinite(sv1) ? fv1 + wv : sv1;
    const Handle(Geom_SurfaceOfRevolution) rev = Handle(Geom_SurfaceOfRevolution)::DownCast(s);
    if (!rev.IsNull() && uper) {
      // The whole turn: a point's distance is its (rho, z) distance from the profile's.
      type = GeomAbs_SurfaceOfRevolution;
      axis = gp_Ax3(rev->Axis().Location(), rev->Axis().Direction());
      profile = rev->BasisCurve();
      t0 = v0, t1 = v1;
      for (int i = 0; i < kProfileSamples; ++i) {
        double r, h;
        profile_at(t0 + (t1 - t0) * i / (kProfileSamples - 1), &r, &h);
        rho.push_back(r), z.push_back(h);
      }
      return;
    }
    type = GeomAbs_OtherSurface;
    adaptor.Load(s, u0, u1, v0, v1);
    search.Initialize(adaptor, kGridSamples, kGridSamples, u0, u1, v0, v1, 1e-10, 1e-10);
    search.SetFlag(Extrema_ExtFlag_MIN);
    search.SetAlgo(Extrema_ExtAlgo_Tree);
  }
};

surface_distance::surface_distance(const TopoDS_Face& face) : s(new state) {
  double u0, u1, v0, v1;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  s->init(BRep_Tool::Surface(face), u0, u1, v0, v1);
}

surface_distance::surface_distance(const Handle(Geom_Surface)& surf, double u0, double u1,
                                   double v0, double v1)
    : s(new state) {
  s->init(surf, u0, u1, v0, v1);
}

surface_distance::~surface_distance() = default;

double surface_distance::distance(const gp_Pnt& p, double known) {
  state& st = *s;
  double z, rho;
  switch (st.type) {
    case GeomAbs_Plane: return st.adaptor.Plane().Distance(p);
    case GeomAbs_Cylinder: {
      const gp_Cylinder c = st.adaptor.Cylinder();
      axial(c.Position(), p, &z, &rho);
      return std::fabs(rho - c.Radius());
    }
    case GeomAbs_Sphere: {
      const gp_Sphere sp = st.adaptor.Sphere();
      return std::fabs(p.Distance(sp.Location()) - sp.Radius());
    }
    case GeomAbs_Torus: {
      const gp_Torus t = st.adaptor.Torus();
      axial(t.Position(), p, &z, &rho);
      // Both tube circles of the plane through the axis: a self-crossing torus's inner
      // part lies on the far one.
      return std::min(std::fabs(std::hypot(rho - t.MajorRadius(), z) - t.MinorRadius()),
                      std::fabs(std::hypot(rho + t.MajorRadius(), z) - t.MinorRadius()));
    }
    case GeomAbs_Cone: {
      // In the half-plane through the axis and p the cone is two rays from the apex.
      const gp_Cone k = st.adaptor.Cone();
      gp_Ax3 ax = k.Position();
      ax.SetLocation(k.Apex());
      axial(ax, p, &z, &rho);
      const double sn = std::fabs(std::sin(k.SemiAngle())), c = std::cos(k.SemiAngle());
      double best = std::hypot(rho, z);
      for (const double cz : {c, -c}) {
        const double t = rho * sn + z * cz;
        if (t > 0.0) best = std::min(best, std::fabs(rho * cz - z * sn));
      }
      return best;
    }
    case GeomAbs_SurfaceOfRevolution: return std::sqrt(st.revolution_d2(p));
    default: break;
  }
  // The tree's answers, each refined by a descent from it.
  st.search.Perform(p);
  double d2 = -1.0;
  for (int i = 1; i <= (st.search.IsDone() ? st.search.NbExt() : 0); ++i) {
    double u, v;
    st.search.Point(i).Parameter(u, v);
    const double e2 = std::min(st.search.SquareDistance(i), st.descend(p, u, v));
    if (d2 < 0.0 || e2 < d2) d2 = e2;
  }
  const double enough = std::max(check_above, known);
  if (d2 >= 0.0 && d2 <= enough * enough) return std::sqrt(d2);
  // Far, or not found: the nearest of a dense grid, then a descent from it.
  if (st.dense.empty()) {
    for (int i = 0; i < kDenseSamples; ++i)
      for (int j = 0; j < kDenseSamples; ++j) {
        const double u = st.u0 + (st.u1 - st.u0) * i / (kDenseSamples - 1);
        const double v = st.v0 + (st.v1 - st.v0) * j / (kDenseSamples - 1);
        st.dense.push_back({u, v, st.adaptor.Value(u, v)});
      }
  }
  const state::dense_sample* best = &st.dense[0];
  for (const state::dense_sample& q : st.dense)
    if (q.p.SquareDistance(p) < best->p.SquareDistance(p)) best = &q;
  const double e2 = std::min(best->p.SquareDistance(p), st.descend(p, best->u, best->v));
  if (d2 < 0.0 || e2 < d2) {
    ++rechecked;
    d2 = e2;
  }
  return std::sqrt(d2);
}

}  // namespace surfdist
