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
#include "platform/parasolid/occt/records.h"

namespace oracle {

// The conversion of records to Open CASCADE lives with the kernel stand-in
// (platform/parasolid/occt/records.h, the one conversion); these names forward to it.
// Frames are taken as stored (unit and perpendicular, as the create routines make them).
inline Handle(Geom_Surface) to_occt_cylinder(const gco::cylinder& c) { return psk_occt_cylinder(c); }
inline Handle(Geom_Surface) to_occt_cone(const gco::cone& c) { return psk_occt_cone(c); }
inline Handle(Geom_Surface) to_occt_sphere(const gco::sphere& s) { return psk_occt_sphere(s); }
inline Handle(Geom_Surface) to_occt_torus(const gco::torus& t) { return psk_occt_torus(t); }
// An srevolution about its axis string's line (its generator a conic, string or pcurve);
// null without one.
inline Handle(Geom_Surface) to_occt_revolution(const gco::srevolution& s) {
  return psk_occt_revolution(s);
}

}  // namespace oracle
