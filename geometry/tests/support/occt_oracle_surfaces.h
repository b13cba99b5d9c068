#pragma once
// Test oracle: analytic surfaces and surfaces of revolution as Open CASCADE surfaces.
// Parameter order differs: a GCO cylinder, cone, sphere or torus point (u, v) is Open
// CASCADE's (v, u) (its U is the angle about the axis); a GCO srevolution's (u, v) is the
// revolution's (v, u) (U the angle, V the curve parameter). Test targets only.

#include <Geom_Surface.hxx>

#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/torus.h"

namespace oracle {

// Frames are taken as stored (unit and perpendicular, as the create routines make them).
Handle(Geom_Surface) to_occt_cylinder(const gco::cylinder& c);
Handle(Geom_Surface) to_occt_cone(const gco::cone& c);
Handle(Geom_Surface) to_occt_sphere(const gco::sphere& s);
Handle(Geom_Surface) to_occt_torus(const gco::torus& t);
// An srevolution whose generator is a kind 'n' pcurve, about its axis string's line.
// Null for another generator.
Handle(Geom_Surface) to_occt_revolution(const gco::srevolution& s);

}  // namespace oracle
