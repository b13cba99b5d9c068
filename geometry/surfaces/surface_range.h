#pragma once
// Parameter boxes, closure and degenerate (collapsed) sides of the nine GCO surface types.
//
// uv_box: four doubles umin, vmin, umax, vmax. Closed flag: 1 when the surface is periodic
// in that direction. Degenerate-end code per direction: 0 none, 1 the low side collapses
// to a point, 2 the high side, 3 both; the u code is about u = umin and u = umax.
// A psurface caches its closed flags (uclosed, vclosed) and its end codes in closure_cache
// (0 not computed, else 1 + u code + 4 v code); a cached value is used without testing.

#include "gco/block.h"
#include "gco/records/cone.h"
#include "gco/records/generator.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"

// Dispatchers by the slot's type. [out] codes and box; for a type that is not a surface
// both codes are 0 and the box is untouched. The plane box here is -10000..10000 in both.
void get_surface_range(gco_block* block, int gco_id, int* ucode, int* vcode, double* box);
// As get_surface_range with the caller's tolerance for psurfaces, srevolutions, rsurfaces
// and tori.
void get_surface_range_tol(gco_block* block, int gco_id, double tol, int* ucode, int* vcode,
                           double* box);
// [out] closed flags and box. Returns 0; -1 with "Error in checking of surface for closed
// condition" for a type that is not a surface (outputs untouched).
int check_surface_closed(gco_block* block, int gco_id, int* uclosed, int* vclosed, double* box);
// Whether check_surface_closed of a record of this type (a cylinder, cone, sphere, or a torus
// with R > r) gives, with fixed flags, the very box get_surface_range and get_surface_range_tol
// (at any tolerance) give it: true with those flags, false (nothing written) otherwise.
bool closure_is_range_box(int type, const void* record, int* uclosed, int* vclosed);
// [out] box (a plane's is 0..1 by 0..1 here; rsurfaces and anything else 0..1 by 0..1).
void get_surface_param_box(gco_block* block, int gco_id, double* box);

// psurface: box from the stored knots (kind 'n') or 0..ncols - degree u by
// 0..nrows - degree v (kinds 's', 'z').
void psurface_param_box(const gco::psurface* s, double* box);
// Closure with the 0.001 end test and the interior-point test against collapsed nets;
// a stored flag pair with either flag set is returned untested. Stores both flags.
void psurface_closed(gco::psurface* s, int* uclosed, int* vclosed, double* box);
// psurface_closed with the caller's tolerance for the end test: closed in u needs 3 columns
// or more, every row's first and last points equal within tol per coordinate, and a row with
// an inner point farther (summed coordinates) from its first point than 10 times the row's
// end gap; v likewise over columns.
void psurface_closed_tol(gco::psurface* s, double tol, int* uclosed, int* vclosed, double* box);
// Collapsed sides at tolerance tol per coordinate (a whole-direction collapse at 5 tol
// clears both codes of that direction); the cached code is used when set, else stored.
void psurface_degenerate_ends_tol(gco::psurface* s, double tol, int* ucode, int* vcode,
                                  double* box);
// psurface_degenerate_ends_tol at 1e-6.
void psurface_degenerate_ends(gco::psurface* s, int* ucode, int* vcode, double* box);

// u range of a generator curve: conic angles; 'n' pcurve its extents when trimmed, else its
// first knot .. stored knot npoints - 1; other pcurves 0..npoints - degree; else 0..1.
void generator_param_range(const gco::generator* g, double* lo, double* hi);
// u the generator's range, v low..high bound (tcylinder) or start..end angle (srevolution).
void tcyl_param_box(const gco::tcylinder* t, double* box);
void srev_param_box(const gco::srevolution* s, double* box);

// Generator ends closer than tol (axis_poles) or 1e-5 (degenerate_ends) to the axis line
// give u code 1 (start) and 2 (end); the v code is 0. Box from srev_param_box.
void srev_axis_poles(const gco::srevolution* s, double tol, int* ucode, int* vcode, double* box);
void srev_degenerate_ends(const gco::srevolution* s, int* ucode, int* vcode, double* box);
// As srev_axis_poles on the surface points at (umin, vmin) and (umax, vmax), moving an end
// that lies within tol but farther than tol 1e-4 from the axis onto it (conic angle,
// string point or pcurve control point of the generator; a move drops the circle cache
// and a pcurve's sample cache). Returns 0, the sum of failing
// evaluation results, or -1 when an end found on the axis lies farther than a tenth of
// the u range from that end, or the generator is of another type (earlier moves stay).
int get_srev_range_tol(gco::srevolution* s, double tol, int* ucode, int* vcode, double* box);

// Ruled surface sides: rulings of zero length give u codes, curves of zero length v codes.
// Box 0..1 by 0..1. The fixed form uses 0.001.
void rsurface_degenerate_sides(const gco::rsurface* r, int* ucode, int* vcode, double* box);
void rsurface_degenerate_sides_tol(const gco::rsurface* r, double tol, int* ucode, int* vcode,
                                   double* box);

// Cone: the apex at u = -r / sin(angle) is a pole. Range and box follow one sign-aware
// rule, so the box always holds the surface (a cone of radius 0 and negative angle lies
// on u <= 0). v 0..2 pi, v code 0.
void cone_param_range(const gco::cone* c, int* ucode, int* vcode, double* box);
void cone_param_box(const gco::cone* c, double* box);
// Torus: ring (R > r) u 0..2 pi, code 0; horn (|R - r| < tol R) u -pi..pi, code 3; spindle
// u -w..w, code 3. v 0..2 pi, v code 0.
void torus_param_range_tol(const gco::torus* t, double tol, int* ucode, int* vcode, double* box);
void torus_param_range(const gco::torus* t, int* ucode, int* vcode, double* box);
void torus_param_box(const gco::torus* t, double* box);

// Closure of generator-curve surfaces and tori. [out] flags; box as check_surface_closed.
void tcyl_closed(const gco::tcylinder* t, int* uclosed, int* vclosed, double* box);
void srev_closed(const gco::srevolution* s, int* uclosed, int* vclosed, double* box);
void rsurface_closed(const gco::rsurface* r, int* uclosed, int* vclosed, double* box);
void torus_closed(const gco::torus* t, int* uclosed, int* vclosed, double* box);
