#pragma once
// Revolved profile (rotational sweep, psol kind 6 with a prswp) to B-rep: the choice of
// builder and the steps the six builders share. A builder turns every contour solid of one
// loop into a bsolid of faces, surfaces, edges, curves and vertices in a fresh scratch slot
// array, every id inside it an index of that array; the caller owns the array then.
//
// Terms shared by the builders: c, a the axis point and unit direction; n the profile plane
// normal; r = unit(a x n), the radial direction in the profile plane; a station is a rotated
// copy of the profile, a band the angle range between two stations. A point p maps through
// a gco_transform G as p G.m + G.t. Tolerances in millimetres are divided by the run's
// units_factor.

#include <vector>

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/psol_subrecords.h"
#include "geometry/transforms/gco_transform.h"

// Builds the solids of the rotational sweep in request (a slot holding a psol of kind 6)
// whose profile curves are gco_ids of source. Closed profiles (cont_flag of the first
// contour solid > 0) and open ones (closed against the axis); a full turn (|sweep - 2 pi| <
// 0.01), a wide one (sweep > pi) or a narrow one. [out] *out: the new slot array and its
// count (count 0 and no array when no contour solid has exactly one loop). Returns 0; also
// 0 with *out untouched when the profile has no contour solid. -1 (*out untouched, nothing
// left allocated) for a missing record, a profile that fails revolve_check_profile (its
// message) or no memory. An open profile end on the axis is moved onto it in source,
// and stays moved after a failure.
int revolve_to_brep(const gco_slot* request, gco_block* source, gco_block* out);

// [out] r, n: unit radial direction and profile normal. Returns 0; -1 (untouched) when the
// frame's axes or the axis direction give no normal (tolerance 0.001).
int revolve_profile_directions(const gco::prswp* vase, double r[3], double n[3]);

// [out] *G: the right-handed rotation by theta about the axis through c along a (r turns
// toward a x r), G.m = B^T Rot(theta) B with B the rows r, a, n, and G.t = c - c G.m.
void revolve_rotation(const double c[3], const double r[3], const double a[3], const double n[3],
                      double theta, gco_transform* G);

// [out] F (3 x 3 by rows, row i = (-s r_i, s n_i, a_i)) and *s: s = -1 when the reference
// point q lies on the +r side of the axis ((q - c) . r > 0), else +1.
void revolve_arc_frame(const gco::prswp* vase, const double r[3], const double n[3],
                       const double q[3], double F[9], int* s);

// [in/out] points: 9 * count doubles; the first 3 * count hold the profile points on entry.
// They become the three stations of a wide turn: (p - c) Rstart.m + c, that rotated by
// Rhalf.m, and that again by Rhalf.m.
void revolve_station_points(double* points, int count, const double c[3],
                            const gco_transform& Rstart, const gco_transform& Rhalf);

// [out] flags[0], flags[1]: 0 when first (flags[0]) or last (flags[1]) lies within 0.25 /
// units_factor of the axis measured along r, else 1.
void revolve_ends_on_axis(const gco::prswp* vase, const double r[3], const double first[3],
                          const double last[3], int flags[2]);

// Moves the start (end 0) or end (end 1) of the source curve curve_id onto the foot of
// *point on the axis: a string's first or last point, a pcurve's first or last control
// point (after trimming it to its extents when its trim flag is 1); other curves stay.
// [in/out] point: becomes the foot. Returns 0; -1 (curve and point unchanged) for an id
// outside the block or a trim that fails.
int snap_profile_end_to_axis(int end, gco_block* source, int curve_id, const gco::prswp* vase,
                             double point[3]);

// The checks that make a profile buildable: every curve id of the loop names an arc conic,
// a string or a pcurve of source; the axis lies in the profile plane (|a . n| <= 1e-6, c
// within 0.001 / units_factor of it); a closed loop runs head to tail (each end within
// 0.001 / units_factor of the next start) and does not reach across the axis (points on it
// are allowed). Returns 0; -1 with "Error in revolved profile - ...\n".
int revolve_check_profile(const gco::prswp* vase, gco_block* source, const gco::cont_dom* loop,
                          bool closed);

// ---- Steps of the builders (revolved_closed.cpp, revolved_open.cpp) ----

// The copy of a profile curve at a station: arc conic copied and rotate_conic'd, string
// copied and transformed, pcurve copied, transformed, re-based on its first control point
// and, when arc_test is set, replaced by the arc pcurve_to_arc finds within 0.001 /
// units_factor. G null: no transform. [out] *record, *type. Returns 0; -1 (nothing made)
// with "Unsupported curve type %d\n" for another curve, or when memory runs out.
int revolve_profile_copy(gco_block* source, int curve_id, const gco_transform* G, bool arc_test,
                         void** record, int* type);

// The arc that P sweeps from th0 to th1 about the axis, in the frame F of revolve_arc_frame:
// centre c F + (0, 0, (P - c) . a), radius the distance of P from the axis. Null when
// memory runs out.
gco::conic* revolve_arc(const gco::prswp* vase, const double P[3], const double F[9], double th0,
                        double th1);

// The winding of the region the profile bounds (a closed loop, or an open chain closed along
// the axis from its last point's foot to its first point's foot), in the coordinates
// (distance from the axis on the profile's side, distance along a): +1 counter-clockwise,
// -1 clockwise. The layouts give outward faces for +1; a clockwise profile is built from
// its reversal (revolve_reversed_profile), which bounds the same region.
int revolve_profile_winding(const gco::prswp* vase, gco_block* source, const int* ids, int n,
                            bool closed);
// [out] *out: a new block of n slots holding copies of source's curves ids, last first,
// each reversed; out_ids their ids (0 .. n - 1). Returns 0; -1 (*out empty) for an id
// outside source or a failed copy. Release with scratch::release.
int revolve_reversed_profile(gco_block* source, const int* ids, int n, gco_block* out,
                             std::vector<int>* out_ids);

// Points of curve_id at normalised parameter t. Returns 0; -1 when it cannot be evaluated.
int revolve_curve_point(gco_block* source, int curve_id, double t, double P[3]);

// Assembles per-solid scratch blocks, in order, into one array (ids inside are already
// those of the assembled array). Every part is released and emptied either way. [out] *out.
// Returns 0; -1 (all released, *out untouched) when ok is false or memory runs out.
int revolve_assemble(bool ok, std::vector<gco_block>& parts, gco_block* out);
