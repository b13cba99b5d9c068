#pragma once
// Iso-split face services: the side of an iso line a uv curve lies on, the split
// parameters of a use that mark real crossings in 3D, the use split at those parameters, the
// pulling of split pieces back to their side, and (not built yet) the face assembly.
//
// Direction d: 1 the line u = a, 2 the line v = a; a point's coordinate is its u or v
// accordingly. Side 1: below the line, 2: above. A use is addressed by its position in the
// face's per-use arrays, counted over all loops in order. top: the block's next free id.

#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"

// Side of the curve's control polygon against the band a - e .. a + e. [out] *side, *online
// (1 when every control point lies in the band; the side then follows the curve's run along
// the line: d 1 side 1 when v increases from the first to the last control point, d 2 side 2
// when u increases). Returns 0; -1 (outputs untouched) for a missing curve or control points
// on both sides of the band.
int pcurve_side_of_iso_line(const gco::pcurve* pc, int d, double a, double e, int* side,
                            int* online);

// Keeps of the ascending params of use `pos` (at least two; the use must have an edge) those
// between which the curve leaves the line in 3D (the surface point at a quarter point lies
// farther from its image on the line than from the edge's 3D curve, and more than 1e-5) or
// runs along it the way its start side asks; drops the others pairwise. Returns 0 (also with
// fewer than two parameters or no edge); -1 when an evaluation or projection fails or the
// face, use or edge is not usable (params keep the removals made so far).
int filter_iso_split_params(gco_block* block, int face_id, int pos, int d, double a, double b,
                            std::vector<double>* params);

// For the uses first .. first + added: a piece lying mainly below a has every control point
// more than b above a set to a + 0.9 b; otherwise every one more than b below a set to
// a - 0.9 b. Returns 0; -1 for a face or position range that is not usable (nothing moved).
int clamp_split_pieces_to_iso_side(gco_block* block, int face_id, int first, int added, int d,
                                   double a, double b);

// 1 only while faces of degenerate surfaces are being split for a target system: a split at
// an end of an edge whose piece there collapses on the surface makes that piece a use
// without edge geometry. Process-wide, 0 by default.
extern int degenerate_surface_split_mode;

// Splits use `pos` of loop `domain` at the ascending uv curve parameters given (absolute),
// from the last to the first, with its edge's 3D curve, the edge (new edge T = *top, vertex
// T + 1, curve part T + 2; *top grows by 3 per split) and the mating use (the other face,
// or the other use of a seam edge in the same face). The split point goes onto the line
// (the other coordinate following the tangent, unless the curve runs nearly across it) and
// check_iso_split_param decides each parameter. Both piece ends are set to the split point;
// a pcurve 3D curve gets its piece ends at the point nearest the surface point.
// [in/out] *count: the parameters given, then the splits made; *top. Returns 0; -1 after
// "Error in evaluation of edge curve split point", "Error in evaluation of edge curve
// surface point", "Error in evaluation of geometry curve split point", "Failure in edge
// split parameter check", "Failure to identify matching edgelist edge in split process",
// "Failure in splitting of seam edge next edge", "Failure in splitting of face edge",
// "Failure in splitting of edge geometry curve" or "Failure in splitting of seam edge face"
// (each with a line feed): the faces, edges, curves and vertices are then as at the call,
// the slots from the call's *top on are empty again, *top is as at the call, *count 0.
int split_iso_edge_use_at_params(gco_block* block, int face_id, int* top, int* count,
                                 const double* params, int domain, int pos, int d, double a);

// Whether the split of use `pos` (in `domain`) at uv parameter t (3D curve curve_id, -1
// without an edge, at tc; r: the surface point's distance to that curve; q: the split point
// u, v, z) is made: 1 split; 0 no split, the ends moved onto q instead (the uv curve, trimmed
// at t when t is not its end, and its neighbour's end, trimmed at q's parameter when that
// lies just inside it); -1 when tc lies outside the curve's range or an evaluation fails.
// Rules: tc within 1e-6 of the curve's range from an end gives 0 (any curve type); for a
// pcurve within 100 times that, and for t within 100e-6 of the uv range from an end (with
// an edge), the split is made only when the curve's end point lies at least 2.2 r from the
// point at tc; t within 1e-6 of the uv range from an end gives 0. With the degenerate split
// mode on, a 0 whose uv piece toward the nearer curve end collapses on the surface gives 1.
int check_iso_split_param(gco_block* block, int face_id, int domain, int pos, double t,
                          int curve_id, double tc, double r, const double q[3]);

// Whether the piece t0..t1 of the uv curve collapses on the surface: five points evaluated
// and compared with the first. Returns 1 degenerate (all within dist), 0 not, -1 when an
// evaluation fails. pcurve_is_degenerate_on_surface takes the curve's whole range.
int uv_piece_is_degenerate_on_surface(gco_block* block, int surface_id, gco::pcurve* pc,
                                      double t0, double t1, double dist);
int pcurve_is_degenerate_on_surface(gco_block* block, int surface_id, gco::pcurve* pc,
                                    double dist);

// Replaces the face by one face per side from the table of its n uses (sides, start and end
// codes, start and end positions along the line). [out] *extra, *ids (new array of the extra
// faces' ids, the caller's). Not built yet: writes "assemble_iso_split_faces - not available
// in this build" through progress_error and returns -1 with nothing changed (*extra 0,
// *ids null).
int assemble_iso_split_faces(gco_block* block, int face_id, int* top, int n, const int* sides,
                             const int* start_codes, const int* end_codes,
                             const double* start_pos, const double* end_pos, int d, double a,
                             int* extra, int** ids);
