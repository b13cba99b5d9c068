#pragma once
// Iso-split face services: the side of an iso line a uv curve lies on, the split
// parameters of a use that mark real crossings in 3D, the pulling of split pieces back to
// their side, and (not built yet) the use split and the face assembly.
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

// Splits use `pos` of loop `domain`, its edge and the mating use at the uv curve parameters
// given. [in/out] *count: the parameters given, then the splits made; *top.
// Not built yet: writes "split_iso_edge_use_at_params - not available in this build" through
// progress_error and returns -1 with nothing changed.
int split_iso_edge_use_at_params(gco_block* block, int face_id, int* top, int* count,
                                 const double* params, int domain, int pos, int d, double a);

// Replaces the face by one face per side from the table of its n uses (sides, start and end
// codes, start and end positions along the line). [out] *extra, *ids (new array of the extra
// faces' ids, the caller's). Not built yet: writes "assemble_iso_split_faces - not available
// in this build" through progress_error and returns -1 with nothing changed (*extra 0,
// *ids null).
int assemble_iso_split_faces(gco_block* block, int face_id, int* top, int n, const int* sides,
                             const int* start_codes, const int* end_codes,
                             const double* start_pos, const double* end_pos, int d, double a,
                             int* extra, int** ids);
