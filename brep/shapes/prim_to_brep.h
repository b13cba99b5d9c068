#pragma once
// GCO primitive solids (type 29) as scratch B-rep models of their own (slot 0 the solid,
// every id in it a scratch index), for the writers that take a primitive as its B-rep. The
// torus is built here; the other kinds come from the shape builders of this library.

#include "gco/block.h"

// Tolerance of the offset builder: 0.001 mm in model units.
double prim_offset_tol();

// The 29-slot torus of a psol of kind 5 (prot: base point O the centre, top point A on the
// axis, radius1 the major radius R, radius2 the minor r): slot 0 the solid of faces 2, 4,
// 6, 8 (surfaces of revolution at 1, 3, 5, 7), edges 9-16 on the conics 17-24, vertices
// 25-28 at O + R X -+ r Z and O - R X -+ r Z. Headers as the shape builders make them, slot
// 0 keeping the primitive's id. [out] *out, owned by the caller (release_scratch_block).
// 0; -1 when the axis points coincide (the frame's two error lines), the record is no torus
// or a record cannot be made (*out untouched).
int torus_prim_to_brep(const gco_slot* psol_slot, gco_block* out);

// The scratch model of the primitive at gco_id by its kind (1-9, 11-13). Kinds 10, 14, 15
// and every other kind: "Unsupported prim type %d\n". [out] *out, owned by the caller.
// 0; -1 (the builder or this routine said why; *out untouched), also when a builder gives
// no B-rep solid in slot 0, or a vertex that is not a finite point ("Primitive gco id %d
// gave a vertex that is not a finite point\n").
int prim_to_brep_block(gco_block* block, int count, int gco_id, gco_block* out);
