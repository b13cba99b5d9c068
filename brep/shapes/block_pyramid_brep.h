#pragma once
// B-rep solids of the NX writer's block (a Ppiped whose axes are not square) and pyramid
// primitives, built in a scratch block for the Parasolid body builder. The scratch block
// follows the conventions of primitives_brep.h, except that every slot's id is 0; the
// caller owns it on success (free_gco_block). On failure it is released and *out is left
// as it was; the failing step wrote its own message.

#include "gco/block.h"

// [in] primitive: a slot holding a psol of kind 2 (ppipd: origin, x, y, z axes D1, D2, D3,
// sizes L1, L2, L3). The 45-slot box of build_box_brep with slot 0's id 0. Returns 0; -1
// for a primitive that is no Ppiped, a degenerate face ("  Degenerate plane defined\n"
// with its vectors) or a record that cannot be made.
int block_to_brep(const gco_slot* primitive, gco_block* out);

// [in] primitive: a slot holding a psol of kind 9 (pprmd: n contour curves, strings or
// pcurves of `block`, in loop order; frame base origin B, directions U, V; apex A).
// 7n + 4 slots, with i = 0..n-1 and i' = (i + 1) mod n: 1 the base plane, 2 the base face
// (sense -s, s = -1 when (A - B) . (U x V) < 0, else 1), 2i + 3 the ruled side surface of
// curve i to A, 2i + 4 its face (sense s; uses {base edge i, side edge i', apex 0, side
// edge i}), 2n + 3 + i base edge i (curve 4n + 3 + i, a copy of contour curve i, a pcurve
// re-based on its first control point; vertices 6n + 4 + i, 6n + 4 + i'), 3n + 3 + i side
// edge i (curve 5n + 3 + i, the line from base point i to A; vertices 6n + 4 + i, 6n + 3),
// 6n + 3 the apex vertex, 6n + 4 + i base vertex i at the start of curve i. A contour
// running clockwise about U x V is built with -V in place of V (base plane and base uv
// curves), so the faces point out of the pyramid either way. Returns 0; -1
// for a primitive that is no pyramid, an empty contour, a curve id outside the block, a
// contour curve neither a string nor a pcurve ("Unsupported curve type %d for pyramid\n"),
// or a record that cannot be made. The block is not changed.
int pyramid_to_brep(const gco_slot* primitive, gco_block* block, gco_block* out);
