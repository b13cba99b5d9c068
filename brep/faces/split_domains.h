#pragma once
// Holes of a split face: a loop of the face being split that touches no split line lies
// wholly inside one new face of its piece (half, quadrant or iso side) and is added to that
// face as a further domain.

#include "gco/block.h"
#include "gco/records/face.h"

// Takes the loop that starts at curve s (the next curve of each is minus its end code) out
// of the old face's uses and adds it, uv curves copied, as the last domain of the first new
// face of curve s's piece whose first domain's uv control polygon winds round the loop's
// start point (angle sum above pi); the loop's edges then name that face where they named
// new_faces[0]. Only one face takes a hole. The curves of the loop get used flag 1.
// [in] new_faces, pieces: nfaces ids and their pieces; old: the face being split (its uses
// are copied, not changed); curve_pieces, start_codes, end_codes: n per curve.
// [in/out] used: n flags. Returns 0, also after "Error in locating split face external
// domain for internal domain\n" when no face winds round the loop (nothing changed but the
// flags); -1 after "Error tracing internal domain - split edge found\n" (a curve of the loop
// ends on a split line), "Error in close of internal domain for split face\n" (the loop does
// not come back to s within n steps, or names a curve outside 0..n-1) or "Error - Out of
// Memory in Assemble Internal Domain\n": every face and edge then as at the call, only the
// used flags set.
int assemble_internal_domain(gco_block* block, const int* new_faces, const int* pieces,
                             int nfaces, const gco::face* old, const int* curve_pieces, int* used,
                             int n, int s, const int* start_codes, const int* end_codes);
