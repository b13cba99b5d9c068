#pragma once
// Face loops (domains) on surfaces with collapsed sides (pole lines): uv curve ends snapped
// onto the pole lines and the missing pieces along them added as pole uses (edgeptr 0,
// direction 1, a straight uv line), vertex loops laid along the nearest pole side, a face
// bounded only by a seam edge used twice closed along its pole lines, and the loop area
// measures that tell loops apart.
//
// Box: umin, vmin, umax, vmax. Degenerate-end code of a direction: 0 none, 1 the low side
// collapses, 2 the high side, 3 both. A uv curve's start and end are its first and last
// control points plus its origin; snapping an end moves that control point only (the
// curve's sample cache is dropped). Segments along pole lines follow the box
// counter-clockwise: u = umin downwards in v, u = umax upwards, v = vmin rightwards in u,
// v = vmax leftwards. Nothing here evaluates the 3D edges.

#include "gco/block.h"
#include "gco/records/face.h"

// Pole lines u = umin (ucode 1 or 3) and u = umax (ucode 2 or 3); vclosed 1 when v is
// periodic. Passes (at most 10, while one asks for another) over every loop that is not a
// vertex loop: ends that meet the pole lines are snapped onto them and each pole crossing
// gets a pole use (one per pole side per loop and pass; a second crossing on that side
// waits for the next pass). [out] *count: the number of pole sides (0 to 2) at which a
// segment was found. Returns 0; -1 after "WARN : Unable to process surface domain for
// surface id %d" when a loop has a gap that is neither a pole crossing nor the period, a
// use without a uv curve, or the pole uses cannot be inserted (snaps made so far stay).
int process_surface_domain_u(gco::face* f, const double box[4], int ucode, int vclosed,
                             int* count);
// The same for the pole lines v = vmin and v = vmax (vcode) with uclosed.
int process_surface_domain_v(gco::face* f, const double box[4], int vcode, int uclosed,
                             int* count);

// Gives every loop made of one lone vertex (edgeptr < 0) a straight uv line along the pole
// side nearest the vertex: direction 1 the sides u = umin / u = umax, 2 the sides v = vmin /
// v = vmax (the old curve decides when the vertex is within 5 % equally far from the
// corner points (umin, vmin) and (umax, vmax); its old curve is freed). Returns 0; -1 after
// "Error in processing vertex loop domain surface id %d" when the surface cannot be
// evaluated at the corners, the vertex is not a vertex of the block or a line cannot be
// made (loops done so far keep their new lines).
int process_vertex_loop_domains(gco_block* block, gco::face* f, const double box[4],
                                int direction);

// [out] *value: twice the integral of u dv (u_dv) or of v du (v_du) along the uv curves of
// loop `domain`; curves missing or not evaluable add nothing. Returns 0; -1 (value
// untouched) when the loop index is not below ndom or negative.
int face_loop_u_dv_area(const gco::face* f, int domain, double* value);
int face_loop_v_du_area(const gco::face* f, int domain, double* value);

// A face of one loop of two uses of the same edge (a seam): a pole use is put before the
// first use when the second's end and the first's start both lie within 1 % of the v range
// of vmin (or both of vmax), and between them when the first's end and the second's start
// do; the line runs along that side ((umin, vmin) to (umax, vmin), or (umax, vmax) to
// (umin, vmax)). Returns 0 (also when no junction lies on a side); -1 (face unchanged)
// when the face is not such a loop, a uv curve is missing, or the uses cannot be inserted.
int close_seam_only_loop(gco::face* f, const double box[4]);
