/*
 * Rebuilds analytic records and surfaces of revolution as Open CASCADE surfaces. The analytic
 * conversions share one frame helper, while a revolution takes its axis from two stored points and
 * its profile from a pcurve.
 */
#include "occt_oracle_surfaces.h"

#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>

#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "occt_oracle.h"

namespace oracle {
namespace {

// gp_Dir normalises its input and raises on a zero vector. gp_Ax3 keeps the axis and squares ref
// against it, so a slightly skew ref is corrected here and a parallel one raises.
gp_Ax3 frame(const double* point, const double* axis, const double* ref) {
  return gp_Ax3(gp_Pnt(point[0], point[1], point[2]), gp_Dir(axis[0], axis[1], axis[2]),
                gp_Dir(ref[0], ref[1], ref[2]));
}

}  // namespace

Handle(Geom_Surface) to_occt_cylinder(const gco::cylinder& c) {
  return new Geom_CylindricalSurface(frame(c.point, c.axis, c.ref_axis), c.radius);
}

Handle(Geom_Surface) to_occt_cone(const gco::cone& c) {
  return new Geom_ConicalSurface(frame(c.point, c.axis, c.ref_axis), c.angle, c.radius);
}

Handle(Geom_Surface) to_occt_sphere(const gco::sphere& s) {
  return new Geom_SphericalSurface(frame(s.point, s.axis, s.ref_axis), s.radius);
}

Handle(Geom_Surface) to_occt_torus(const gco::torus& t) {
  return new Geom_ToroidalSurface(frame(t.point, t.axis, t.ref_axis), t.major_radius,
                                  t.minor_radius);
}

// Gives a null handle unless the generator is a kind 'n' pcurve and the axis has a section, so
// callers must test IsNull.
Handle(Geom_Surface) to_occt_revolution(const gco::srevolution& s) {
  if (!s.curve || s.curve->curve_type != GCO_PCURVE || !s.axis || s.axis->nsections < 1)
    return Handle(Geom_Surface)();
  const auto* pc = static_cast<const gco::pcurve*>(s.curve->curve);
  if (pc->kind != 'n') return Handle(Geom_Surface)();
  const double* A = s.axis->sections[0].points;
  // The first two axis points are read as six doubles, and their difference gives the direction,
  // so they must not coincide.
  const gp_Ax1 ax(gp_Pnt(A[0], A[1], A[2]), gp_Dir(A[3] - A[0], A[4] - A[1], A[5] - A[2]));
  return new Geom_SurfaceOfRevolution(to_occt_curve(*pc), ax);
}

}  // namespace oracle
