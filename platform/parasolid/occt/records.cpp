// GCO records as Open CASCADE geometry and back (see records.h for the conventions).

#include "platform/parasolid/occt/records.h"

#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>

#include <cmath>

#include "gco/entity_header.h"
#include "gco/records/generator.h"
#include "gco/records/plane.h"
#include "gco/records/tcylinder.h"
#include "gco/uniform_knots.h"

namespace {

// Distinct values and multiplicities of a full vector (equal = exactly equal).
void distinct(const std::vector<double>& full, TColStd_Array1OfReal* knots,
              TColStd_Array1OfInteger* mults) {
  // Each value is compared only with the one before it, so the input must be in non-decreasing
  // order. {0,0,0,0,1,1,1,1} gives values 0, 1 with multiplicities 4, 4.
  std::vector<double> v;
  std::vector<int> k;
  for (double x : full) {
    if (!v.empty() && x == v.back()) {
      ++k.back();
    } else {
      v.push_back(x);
      k.push_back(1);
    }
  }
  // Callers pass one-element placeholders; the false flag drops their old contents instead of
  // copying them.
  knots->Resize(1, (int)v.size(), Standard_False);
  mults->Resize(1, (int)v.size(), Standard_False);
  for (size_t i = 0; i < v.size(); ++i) {
    knots->SetValue((int)i + 1, v[i]);
    mults->SetValue((int)i + 1, k[i]);
  }
}

// Records store n + p - 1 knots, two fewer than the n + p + 1 Open CASCADE expects: a cubic with 4
// poles stores 6, not 8. psk_occt_full_knots supplies the missing pair.
std::vector<double> uniform_stored(int p, int n) {
  std::vector<double> k((size_t)(n + p - 1));
  util_uniform_knots(p, n + p - 1, k.data());
  return k;
}

// gp_Dir normalises its input and raises on a zero vector. ref need not be exactly perpendicular
// to axis, because gp_Ax3 keeps axis and projects ref into the plane normal to it, but the two
// must not be parallel.
gp_Ax3 frame(const double* point, const double* axis, const double* ref) {
  return gp_Ax3(gp_Pnt(point[0], point[1], point[2]), gp_Dir(axis[0], axis[1], axis[2]),
                gp_Dir(ref[0], ref[1], ref[2]));
}

// The inverse of psk_occt_full_knots: drops the first and last entry, so a sequence of 8 knots
// comes back as 6.
std::vector<double> stored_sequence(const TColStd_Array1OfReal& seq) {
  std::vector<double> k;
  for (int i = seq.Lower() + 1; i < seq.Upper(); ++i) k.push_back(seq(i));
  return k;
}

// Passing this test guarantees two points, so callers may read the six coordinates from which they
// form a direction.
const gco::string* first_line(const gco::string* s) {
  if (!s || s->nsections < 1 || !s->sections || s->sections[0].npoints < 2) return nullptr;
  return s;
}

}  // namespace

// Repeats the first and last stored knot once more: {0,0,0,1,1,1} becomes {0,0,0,0,1,1,1,1}. At
// least one stored knot is needed, as both ends are read unconditionally.
std::vector<double> psk_occt_full_knots(const double* stored, int m) {
  std::vector<double> f;
  f.reserve((size_t)m + 2);
  f.push_back(stored[0]);
  f.insert(f.end(), stored, stored + m);
  f.push_back(stored[m - 1]);
  return f;
}

// Only kind 'n' reads the record's own knots. Kind 'z' is sized from degree + 1 poles whatever
// npoints says, and psk_occt_bspline_curve makes the same choice; the two must agree or the pole
// and knot counts no longer match.
std::vector<double> psk_occt_evaluation_knots(const gco::pcurve& pc) {
  const int p = pc.degree, n = pc.npoints;
  if (pc.kind == 'n') return std::vector<double>(pc.knots, pc.knots + (n + p - 1));
  if (pc.kind == 'z') return uniform_stored(p, p + 1);
  return uniform_stored(p, n);
}

Handle(Geom_BSplineCurve) psk_occt_bspline_curve(const gco::pcurve& pc) {
  const int p = pc.degree;
  const int n = pc.kind == 'z' ? p + 1 : pc.npoints;
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  // Points are four doubles apart. The coordinates are used as they stand, not divided by the
  // fourth value, and the origin is added to each pole. When the record is not rational the fourth
  // value is ignored.
  for (int i = 0; i < n; ++i) {
    const double* q = pc.points + 4 * i;
    poles.SetValue(i + 1, gp_Pnt(q[0] + pc.origin[0], q[1] + pc.origin[1], q[2] + pc.origin[2]));
    weights.SetValue(i + 1, pc.rational ? q[3] : 1.0);
  }
  std::vector<double> stored = psk_occt_evaluation_knots(pc);
  TColStd_Array1OfReal knots(1, 1);
  TColStd_Array1OfInteger mults(1, 1);
  distinct(psk_occt_full_knots(stored.data(), (int)stored.size()), &knots, &mults);
  return new Geom_BSplineCurve(poles, weights, knots, mults, p);
}

// Columns run along u and rows along v, so the point at rows[r], column c becomes pole (c + 1, r +
// 1). Each direction gets its knots separately, from the record for kind 'n' and uniform
// otherwise.
Handle(Geom_BSplineSurface) psk_occt_bspline_surface(const gco::psurface& s) {
  const int nc = s.ncols, nr = s.nrows, pu = s.degree_u, pv = s.degree_v;
  TColgp_Array2OfPnt poles(1, nc, 1, nr);
  TColStd_Array2OfReal weights(1, nc, 1, nr);
  for (int r = 0; r < nr; ++r) {
    for (int c = 0; c < nc; ++c) {
      const double* q = s.rows[r] + 4 * c;
      poles.SetValue(c + 1, r + 1,
                     gp_Pnt(q[0] + s.origin[0], q[1] + s.origin[1], q[2] + s.origin[2]));
      weights.SetValue(c + 1, r + 1, s.rational ? q[3] : 1.0);
    }
  }
  std::vector<double> su = s.kind == 'n' ? std::vector<double>(s.uknots, s.uknots + nc + pu - 1)
                                         : uniform_stored(pu, nc);
  std::vector<double> sv = s.kind == 'n' ? std::vector<double>(s.vknots, s.vknots + nr + pv - 1)
                                         : uniform_stored(pv, nr);
  TColStd_Array1OfReal uk(1, 1), vk(1, 1);
  TColStd_Array1OfInteger um(1, 1), vm(1, 1);
  distinct(psk_occt_full_knots(su.data(), (int)su.size()), &uk, &um);
  distinct(psk_occt_full_knots(sv.data(), (int)sv.size()), &vk, &vm);
  return new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, pu, pv);
}

Handle(Geom_Curve) psk_occt_conic(const gco::conic& c) {
  // Takes a vector from the conic's local frame to model space, with the rows of orient giving x,
  // y and z. The vertex is stored in local coordinates as well, so it is turned along with the
  // axes.
  auto col = [&](const double* l) {
    return gp_XYZ(c.orient[0][0] * l[0] + c.orient[0][1] * l[1] + c.orient[0][2] * l[2],
                  c.orient[1][0] * l[0] + c.orient[1][1] * l[1] + c.orient[1][2] * l[2],
                  c.orient[2][0] * l[0] + c.orient[2][1] * l[1] + c.orient[2][2] * l[2]);
  };
  // An arc is evaluated without its theta, so its circle is not turned either.
  const double th = c.type == 'a' ? 0.0 : c.theta;
  const double ax[3] = {std::cos(th), std::sin(th), 0.0};
  const double nz[3] = {0.0, 0.0, 1.0};
  const gp_Ax2 f(gp_Pnt(col(c.vertex)), gp_Dir(col(nz)), gp_Dir(col(ax)));
  switch (c.type) {
    case 'a':
      return new Geom_Circle(f, c.hmajor);
    case 'e':
      return new Geom_Ellipse(f, c.hmajor, c.hminor);
    case 'h':
      return new Geom_Hyperbola(f, c.hmajor, c.hminor);
    // Any other type is built as a parabola. Open CASCADE takes the focal length, y^2 = 4 f x, so
    // an hmajor of 8 gives f = 2.
    default:
      return new Geom_Parabola(f, c.hmajor / 4.0);
  }
}

void psk_occt_conic_range(const gco::conic& c, double* u0, double* u1) {
  *u0 = c.start_angle;
  *u1 = c.end_angle;
  // The hyperbola's stored angle follows x = a / cos(t), y = b tan(t), while Open CASCADE uses
  // cosh(u) and sinh(u); equating the y terms gives u = asinh(tan(t)). An angle of pi/4 becomes
  // asinh(1), about 0.881.
  if (c.type == 'h') {
    *u0 = std::asinh(std::tan(c.start_angle));
    *u1 = std::asinh(std::tan(c.end_angle));
  }
}

// Builds a degree 1 B-spline with point i at parameter i, whatever the segment lengths: parameter
// 2.5 is halfway between the third and fourth points. Double end knots make the curve start and
// finish on the outer points. Strings with several sections give null.
Handle(Geom_Curve) psk_occt_polyline(const gco::string& s) {
  if (s.nsections != 1 || !s.sections || s.sections[0].npoints < 2) return Handle(Geom_Curve)();
  const int n = s.sections[0].npoints;
  const double* p = s.sections[0].points;
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal knots(1, n);
  TColStd_Array1OfInteger mults(1, n);
  for (int i = 0; i < n; ++i) {
    poles.SetValue(i + 1, gp_Pnt(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
    knots.SetValue(i + 1, (double)i);
    mults.SetValue(i + 1, i == 0 || i == n - 1 ? 2 : 1);
  }
  return new Geom_BSplineCurve(poles, knots, mults, 1);
}

// A null handle means the record is absent or its type is not handled, so callers test IsNull
// before building on the result.
Handle(Geom_Curve) psk_occt_curve(int type, const void* rec) {
  if (!rec) return Handle(Geom_Curve)();
  switch (type) {
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(rec);
      // Hyperbolas and parabolas are turned away here although psk_occt_conic can build them; they
      // need a direct call, with psk_occt_conic_range for the bounds.
      if (c->type != 'a' && c->type != 'e') return Handle(Geom_Curve)();
      return psk_occt_conic(*c);
    }
    case GCO_STRING:
      return psk_occt_polyline(*static_cast<const gco::string*>(rec));
    case GCO_PCURVE:
      return psk_occt_bspline_curve(*static_cast<const gco::pcurve*>(rec));
  }
  return Handle(Geom_Curve)();
}

Handle(Geom_Surface) psk_occt_cylinder(const gco::cylinder& c) {
  return new Geom_CylindricalSurface(frame(c.point, c.axis, c.ref_axis), c.radius);
}

// The radius is the one in the plane through point, and the angle is the half-angle in radians
// between the axis and the cone's side.
Handle(Geom_Surface) psk_occt_cone(const gco::cone& c) {
  return new Geom_ConicalSurface(frame(c.point, c.axis, c.ref_axis), c.angle, c.radius);
}

Handle(Geom_Surface) psk_occt_sphere(const gco::sphere& s) {
  return new Geom_SphericalSurface(frame(s.point, s.axis, s.ref_axis), s.radius);
}

Handle(Geom_Surface) psk_occt_torus(const gco::torus& t) {
  return new Geom_ToroidalSurface(frame(t.point, t.axis, t.ref_axis), t.major_radius,
                                  t.minor_radius);
}

Handle(Geom_Surface) psk_occt_revolution(const gco::srevolution& s) {
  const gco::string* axis = first_line(s.axis);
  if (!s.curve || !s.curve->curve || !axis) return Handle(Geom_Surface)();
  Handle(Geom_Curve) c = psk_occt_curve(s.curve->curve_type, s.curve->curve);
  if (c.IsNull()) return Handle(Geom_Surface)();
  const double* A = axis->sections[0].points;
  // Only the first two points of the axis string count: the first locates the axis, their
  // difference directs it. gp_Dir raises if they coincide.
  const gp_Ax1 ax(gp_Pnt(A[0], A[1], A[2]), gp_Dir(A[3] - A[0], A[4] - A[1], A[5] - A[2]));
  return new Geom_SurfaceOfRevolution(c, ax);
}

// Besides the surface, the caller gets the affine map from record (u, v) to Open CASCADE (U, V): U
// = m[0][0] u + m[0][1] v + t[0], and V likewise from row 1. The map can be written even when the
// result is null, so test the handle first.
Handle(Geom_Surface) psk_occt_surface(gco_block* b, int id, psk_occt_uv_map* map) {
  gco_slot* slot = gco_slot_at(b, id);
  if (!slot || !slot->header || !slot->record) return Handle(Geom_Surface)();
  const void* rec = slot->record;
  // The parameters trade places: record (2, 5) is Open CASCADE (5, 2). Exchanging them reverses
  // the cross product of the derivatives, hence sign -1.
  const psk_occt_uv_map swap{{{0, 1}, {1, 0}}, {0, 0}, -1};
  switch (slot->header->type) {
    case GCO_PLANE: {
      const auto* p = static_cast<const gco::plane*>(rec);
      // uvec and vvec may have any length and need not be perpendicular, but Geom_Plane has
      // orthonormal axes, so the matrix holds their components along X and Y. With U = (2,0,0) and
      // V = (1,3,0) the rows are {2, 1} and {0, 3}, and uv (1, 1) maps to (3, 3), which is U + V.
      // Parallel vectors make gp_Dir raise.
      const gp_Vec U(p->uvec[0], p->uvec[1], p->uvec[2]), V(p->vvec[0], p->vvec[1], p->vvec[2]);
      const gp_Dir X(U), Z(U.Crossed(V));
      const gp_Dir Y = Z.Crossed(X);
      map->m[0][0] = U.Dot(gp_Vec(X)), map->m[0][1] = V.Dot(gp_Vec(X));
      map->m[1][0] = U.Dot(gp_Vec(Y)), map->m[1][1] = V.Dot(gp_Vec(Y));
      map->t[0] = map->t[1] = 0.0;
      map->sign = 1;
      return new Geom_Plane(gp_Ax3(gp_Pnt(p->org[0], p->org[1], p->org[2]), Z, X));
    }
    case GCO_PSURFACE:
      *map = psk_occt_uv_map{};
      return psk_occt_bspline_surface(*static_cast<const gco::psurface*>(rec));
    case GCO_CYLINDER:
      *map = swap;
      return psk_occt_cylinder(*static_cast<const gco::cylinder*>(rec));
    case GCO_CONE:
      *map = swap;
      return psk_occt_cone(*static_cast<const gco::cone*>(rec));
    case GCO_SPHERE:
      *map = swap;
      return psk_occt_sphere(*static_cast<const gco::sphere*>(rec));
    case GCO_TORUS: {
      const auto* t = static_cast<const gco::torus*>(rec);
      if (t->major_radius >= 0.0) {
        *map = swap;
        return psk_occt_torus(*t);
      }
      // The inner part of a self-crossing torus (major radius -R): the torus of major
      // radius R seen with its x direction turned round, U = v, V = pi - u, whose
      // D1U x D1V is our Su x Sv.
      *map = psk_occt_uv_map{{{0, 1}, {-1, 0}}, {0, M_PI}, 1};
      // Traced for major radius -3 and minor radius 5: uv (0, 0) maps to U = 0, V = pi, where the
      // radial distance is 3 + 5 cos(pi) = -2 along the turned x, that is 2 along ref_axis,
      // matching -3 + 5.
      const double x[3] = {-t->ref_axis[0], -t->ref_axis[1], -t->ref_axis[2]};
      return new Geom_ToroidalSurface(frame(t->point, t->axis, x), -t->major_radius,
                                      t->minor_radius);
    }
    case GCO_SREVOLUTION:
      *map = swap;
      return psk_occt_revolution(*static_cast<const gco::srevolution*>(rec));
    case GCO_TCYLINDER: {
      const auto* t = static_cast<const gco::tcylinder*>(rec);
      // The sweep direction is read from a string, so any other kind of directrix gives null.
      if (!t->curve || !t->directrix || t->directrix->curve_type != GCO_STRING)
        return Handle(Geom_Surface)();
      const gco::string* d = first_line(static_cast<const gco::string*>(t->directrix->curve));
      Handle(Geom_Curve) c = psk_occt_curve(t->curve->curve_type, t->curve->curve);
      if (!d || c.IsNull()) return Handle(Geom_Surface)();
      const double* A = d->sections[0].points;
      const gp_Vec dir(A[3] - A[0], A[4] - A[1], A[5] - A[2]);
      // Tested here so that coincident points give a null surface; gp_Dir would raise.
      if (dir.Magnitude() <= 0.0) return Handle(Geom_Surface)();
      // The record's v is the distance along the directrix, as is Open CASCADE's V.
      *map = psk_occt_uv_map{};
      return new Geom_SurfaceOfLinearExtrusion(c, gp_Dir(dir));
    }
  }
  return Handle(Geom_Surface)();
}

// Mapping the poles alone is exact, because a B-spline, rational or not, follows an affine map of
// its poles with weights and knots unchanged. The z of each pole is ignored.
Handle(Geom2d_BSplineCurve) psk_occt_uv_curve(const gco::pcurve& pc, const psk_occt_uv_map& m) {
  Handle(Geom_BSplineCurve) c = psk_occt_bspline_curve(pc);
  // Segment cuts the curve in place, so the result's parameter range becomes the extents. An empty
  // or inverted range leaves the curve whole.
  if (pc.trim_flag > 0 && pc.extents[1] > pc.extents[0]) c->Segment(pc.extents[0], pc.extents[1]);
  const int n = c->NbPoles();
  TColgp_Array1OfPnt2d poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  for (int i = 1; i <= n; ++i) {
    const gp_Pnt p = c->Pole(i);
    poles.SetValue(i, gp_Pnt2d(m.m[0][0] * p.X() + m.m[0][1] * p.Y() + m.t[0],
                               m.m[1][0] * p.X() + m.m[1][1] * p.Y() + m.t[1]));
    weights.SetValue(i, c->Weight(i));
  }
  // Knots come from the curve rather than the record, since Segment may have changed their number
  // and values.
  TColStd_Array1OfReal knots(1, c->NbKnots());
  TColStd_Array1OfInteger mults(1, c->NbKnots());
  c->Knots(knots);
  c->Multiplicities(mults);
  return new Geom2d_BSplineCurve(poles, weights, knots, mults, c->Degree());
}

gco::psurface* psk_occt_to_psurface(const Handle(Geom_BSplineSurface)& in, bool swapped) {
  // Works on a copy, because the periodicity calls below alter the surface and the caller's must
  // stay as it is.
  Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(in->Copy());
  if (s->IsUPeriodic()) s->SetUNotPeriodic();
  if (s->IsVPeriodic()) s->SetVNotPeriodic();
  const int nu = s->NbUPoles(), nv = s->NbVPoles();
  // This length holds only for a non-periodic surface, so it must follow the conversion above.
  TColStd_Array1OfReal us(1, nu + s->UDegree() + 1), vs(1, nv + s->VDegree() + 1);
  s->UKnotSequence(us);
  s->VKnotSequence(vs);
  std::vector<double> uk = stored_sequence(us), vk = stored_sequence(vs);
  // With swapped set, the surface's U runs along the rows: 5 by 3 poles become 3 columns and 5
  // rows. Degrees and knot vectors below must be exchanged in step with the net.
  const int ncols = swapped ? nv : nu, nrows = swapped ? nu : nv;
  std::vector<double> net(4 * (size_t)ncols * nrows);
  bool varies = false;
  for (int i = 1; i <= nu; ++i)
    for (int j = 1; j <= nv; ++j) {
      const gp_Pnt P = s->Pole(i, j);
      const double w = s->Weight(i, j);
      // Weights within 1e-12 of 1 do not make the record rational, though they are still written
      // to the net.
      if (std::fabs(w - 1.0) > 1e-12) varies = true;
      const int col = swapped ? j - 1 : i - 1, row = swapped ? i - 1 : j - 1;
      // Row-major with four doubles per pole: column 1 of row 2 in a net of 3 columns starts at 4
      // * (2 * 3 + 1) = 28.
      double* o = &net[4 * ((size_t)row * ncols + col)];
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

gco::pcurve* psk_occt_to_pcurve(const Handle(Geom_BSplineCurve)& in) {
  // Copied for the same reason as in psk_occt_to_psurface; the pole and knot counts are read only
  // once the copy is non-periodic.
  Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(in->Copy());
  if (c->IsPeriodic()) c->SetNotPeriodic();
  const int n = c->NbPoles();
  TColStd_Array1OfReal seq(1, n + c->Degree() + 1);
  c->KnotSequence(seq);
  std::vector<double> k = stored_sequence(seq);
  std::vector<double> pts(4 * (size_t)n);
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
  // The extents span the stored knots: a clamped cubic on 0 to 1 stores {0,0,0,1,1,1} and gets 0
  // and 1.
  const double ext[2] = {k.front(), k.back()};
  return create_pcurve(702, c->Degree(), n, pts.data(), k.data(), origin, 0, ext, 0,
                       varies ? 1 : 0, 0, 0, 0);
}
