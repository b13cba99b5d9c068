#pragma once
// GCO curve and surface records as Open CASCADE curves and surfaces: the one per-record
// conversion, used by the stand-in's body conversion and by the geometry and brep tests.
// Names Open CASCADE types: included only by platform/parasolid/occt/*.cpp and tests.
//
// Conventions translated here:
// - GCO stores n + p - 1 knots, the clamped vector without its outermost value at each
//   end; Open CASCADE takes distinct knots with multiplicities of the full vector, so the
//   first and last stored knot are repeated once more.
// - GCO control points are Euclidean, relative to `origin`, never multiplied by the
//   weight; Open CASCADE poles are absolute.
// - A psurface's control point (row r, column c) is pole (c + 1, r + 1): columns run along
//   u, rows along v. Kinds 's' and 'z' evaluate on uniform knots made from degree and size
//   (Bezier: 0..1), whatever the record stores.
// - A cylinder, cone, sphere, torus or srevolution point (u, v) is Open CASCADE's (v, u)
//   (its U is the angle about the axis); a plane's (u, v) are coordinates along its uvec and
//   vvec, a tcylinder's (curve parameter, distance along the directrix) are kept.
// - Curves keep the record's parameter: a conic's angle, a pcurve's knots, a string's
//   segment index plus fraction (a degree-1 B-spline).

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>

#include <vector>

#include "gco/block.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/torus.h"

// Open CASCADE (U, V) = m (u, v) + t of a record's (u, v); sign the sign of det m.
struct psk_occt_uv_map {
  double m[2][2] = {{1, 0}, {0, 1}};
  double t[2] = {0, 0};
  int sign = 1;
};

// The full clamped vector (m + 2 values) of a stored one of m values.
std::vector<double> psk_occt_full_knots(const double* stored, int m);
// The knot vector a pcurve is evaluated on ('n' stored, 's' uniform, 'z' Bezier 0..1), in
// stored form.
std::vector<double> psk_occt_evaluation_knots(const gco::pcurve& pc);

// The record as a B-spline curve or surface (weights used when `rational` is non-zero).
Handle(Geom_BSplineCurve) psk_occt_bspline_curve(const gco::pcurve& pc);
Handle(Geom_BSplineSurface) psk_occt_bspline_surface(const gco::psurface& s);
// A conic: circle, ellipse, hyperbola (its parameter u relates to ours by u = asinh(tan t))
// or parabola (focal length hmajor / 4, same parameter).
Handle(Geom_Curve) psk_occt_conic(const gco::conic& c);
// The conic's parameter range in Open CASCADE's parameter.
void psk_occt_conic_range(const gco::conic& c, double* u0, double* u1);
// A one-section string as a degree-1 B-spline on the segment-index parameter; null for
// another string.
Handle(Geom_Curve) psk_occt_polyline(const gco::string& s);
// A curve record of type 2 (conic: arc or ellipse), 3 (string) or 6 (pcurve) on the
// record's parameter; null for another type.
Handle(Geom_Curve) psk_occt_curve(int type, const void* record);

// Analytic surfaces; frames are taken as stored (unit and perpendicular).
Handle(Geom_Surface) psk_occt_cylinder(const gco::cylinder& c);
Handle(Geom_Surface) psk_occt_cone(const gco::cone& c);
Handle(Geom_Surface) psk_occt_sphere(const gco::sphere& s);
Handle(Geom_Surface) psk_occt_torus(const gco::torus& t);
// An srevolution about its axis string's line, its generator a conic, string or pcurve;
// null without a generator or axis.
Handle(Geom_Surface) psk_occt_revolution(const gco::srevolution& s);
// The surface of slot `id` of block b (plane, psurface, cylinder, cone, sphere, torus,
// srevolution, tcylinder) and the map of its (u, v) to Open CASCADE's; null for another
// type or a broken record.
Handle(Geom_Surface) psk_occt_surface(gco_block* b, int id, psk_occt_uv_map* map);
// A uv pcurve as a 2D B-spline in Open CASCADE's parameters (through map), over its own
// range (trimmed to its extents when it has them).
Handle(Geom2d_BSplineCurve) psk_occt_uv_curve(const gco::pcurve& pc, const psk_occt_uv_map& map);

// Open CASCADE B-splines as records: a kind 'n' psurface (create_psurface mode 802, free
// with free_psurface), made non-periodic first, rational when its weights vary; swapped:
// rows along the Open CASCADE u direction. A kind 'n' pcurve (mode 702, free_pcurve).
gco::psurface* psk_occt_to_psurface(const Handle(Geom_BSplineSurface)& s, bool swapped);
gco::pcurve* psk_occt_to_pcurve(const Handle(Geom_BSplineCurve)& c);
