#pragma once
// Open CASCADE helpers of the conversion and recognition tests: OCCT B-splines as records,
// and distances to OCCT surfaces.

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Surface.hxx>

#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

namespace oracle {

// A kind 'n' psurface (create_psurface mode 802, free with free_psurface) of the OCCT
// surface, made non-periodic first; rational when its weights vary.
gco::psurface* from_occt_surface(const Handle(Geom_BSplineSurface)& s);
// The same with u and v exchanged (rows along the OCCT u direction).
gco::psurface* from_occt_surface_swapped(const Handle(Geom_BSplineSurface)& s);
// A kind 'n' pcurve (create_pcurve mode 702, free with free_pcurve) of the OCCT curve.
gco::pcurve* from_occt_curve(const Handle(Geom_BSplineCurve)& c);
// Distance from P to the surface (orthogonal projection); a large value when none.
double distance_to_surface(const Handle(Geom_Surface)& s, const double P[3]);

}  // namespace oracle
