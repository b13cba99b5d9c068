#pragma once
// Iso-parameter curves of surfaces as new curve records (conic 2, string 3, pcurve 6),
// whichever represents the curve exactly. Direction 1 holds u (the curve runs along v),
// any other value holds v. With the normalised flag 1 the value is a fraction of the
// surface's range in that direction (exceptions per type below). The caller owns the
// curve and frees it by its type. Where the result is a conic, its angle is the surface
// parameter along it. On -1 nothing is handed back. No routine here changes the surface.

#include "gco/block.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"

// By the slot's type: psurface, tcylinder, srevolution, rsurface (through its NURBS form; a
// straight ruling comes back as a two-point string), cylinder, cone, sphere, torus.
// [out] *type, *curve. Returns 0; -1 for a plane, another type or a failed extraction.
int get_surface_iso_curve(gco_block* block, int gco_id, int direction, double value,
                          int normalised, int* type, void** curve);

// Tcylinder: direction 1 the ruling at u (a two-point string from v low to v high); else the
// generator moved to v. Normalised values map over tcyl_param_box.
int tcyl_iso_curve(const gco::tcylinder* t, int direction, double value, int normalised,
                   int* type, void** curve);
// Srevolution: direction 1 the circle swept by the generator point at u (angles start..end
// angle); else the generator turned by v about the axis. -1 when the generator point (its
// middle for direction 2) lies on the axis.
int srev_iso_curve(const gco::srevolution* s, int direction, double value, int normalised,
                   int* type, void** curve);
// Analytic surfaces. Direction 1 gives circles (cylinder, cone: the normalised value is u
// itself; sphere u = (2 value - 1) pi / 2; torus over its u range); direction 2 gives the
// ruling of length 1 in u (cylinder, cone; a string whose parameter 0..1 is u), the
// meridian arc (sphere, angles -pi/2..pi/2) or the tube circle (torus, angles over its u
// range); normalised v = 2 pi value. The frame vectors are used as unit vectors (the record
// is not changed); a cone circle past the apex is turned half round so that its angle
// stays v.
int cylinder_iso_curve(const gco::cylinder* c, int direction, double value, int normalised,
                       int* type, void** curve);
int cone_iso_curve(const gco::cone* c, int direction, double value, int normalised, int* type,
                   void** curve);
int sphere_iso_curve(const gco::sphere* s, int direction, double value, int normalised,
                     int* type, void** curve);
int torus_iso_curve(const gco::torus* t, int direction, double value, int normalised, int* type,
                    void** curve);

// NURBS iso-curve as a kind 'n' pcurve (kinds 's' and 'z' on their uniform knots): one point
// per row (direction 1) or column, combined as sum N w P / sum N w with weight sum N w.
// The first (last) line is copied exactly at the first (last) knot. Origin: the surface's
// plus the first point. Returns 0; -1 with "Failure to evaluate u basis values for u = %f
// on nsurface" (v likewise) or when the curve cannot be made.
int psurface_iso_pcurve(const gco::psurface* s, int direction, double value, int normalised,
                        gco::pcurve** out);
// Kinds 's' and 'z': the same on the uniform knots, origin the surface's; normalised values
// are scaled by the last knot. Messages "... on bsurface".
int uniform_psurface_iso_pcurve(const gco::psurface* s, int direction, double value,
                                int normalised, gco::pcurve** out);
// Kind 'n' to psurface_iso_pcurve, 's' and 'z' to uniform_psurface_iso_pcurve; -1 otherwise.
int psurface_iso_pcurve_by_kind(const gco::psurface* s, int direction, double value,
                                int normalised, gco::pcurve** out);
// The same curve as psurface_iso_pcurve_by_kind, for callers that take many iso-curves in
// turn: [in/out] *pc, null or a curve of an earlier call, which is filled in place when its
// degree and point count fit (its cache dropped) and freed otherwise. The caller frees the
// last one. Returns 0; -1 with *pc freed and null.
int psurface_iso_pcurve_refill(const gco::psurface* s, int direction, double value,
                               int normalised, gco::pcurve** pc);

// One iso-curve record refilled for each curve a caller takes in turn, freed with the
// scratch. take() gives the curve at (direction, value) in raw parameters, or null after a
// failure (the record is gone then and the next take makes a new one).
struct iso_pcurve_scratch {
  gco::pcurve* pc = nullptr;
  iso_pcurve_scratch() = default;
  iso_pcurve_scratch(const iso_pcurve_scratch&) = delete;
  iso_pcurve_scratch& operator=(const iso_pcurve_scratch&) = delete;
  ~iso_pcurve_scratch() {
    if (pc) free_pcurve(&pc);
  }
  gco::pcurve* take(const gco::psurface* s, int dir, double value) {
    return psurface_iso_pcurve_refill(s, dir, value, 0, &pc) == 0 ? pc : nullptr;
  }
};
