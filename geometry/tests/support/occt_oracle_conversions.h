#pragma once
// Open CASCADE helpers of the conversion and recognition tests: OCCT B-splines as records,
// and distances to OCCT surfaces.

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Surface.hxx>

#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "platform/parasolid/occt/records.h"

namespace oracle {

// A kind 'n' psurface (create_psurface mode 802, free with free_psurface) of the OCCT
// surface, made non-periodic first; rational when its weights vary.
// (The conversions forward to platform/parasolid/occt/records.h, the one conversion.)
inline gco::psurface* from_occt_surface(const Handle(Geom_BSplineSurface)& s) {
  return psk_occt_to_psurface(s, false);
}
// The same with u and v exchanged (rows along the OCCT u direction).
inline gco::psurface* from_occt_surface_swapped(const Handle(Geom_BSplineSurface)& s) {
  return psk_occt_to_psurface(s, true);
}
// A kind 'n' pcurve (create_pcurve mode 702, free with free_pcurve) of the OCCT curve.
inline gco::pcurve* from_occt_curve(const Handle(Geom_BSplineCurve)& c) {
  return psk_occt_to_pcurve(c);
}
// Distance from P to the surface (orthogonal projection); a large value when none.
double distance_to_surface(const Handle(Geom_Surface)& s, const double P[3]);

}  // namespace oracle
