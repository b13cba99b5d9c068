#pragma once
// GCO primitive solids (type 29) as REZUR B-rep solids. A primitive becomes a scratch B-rep
// model of its own (slot 0 the solid, every id in it a scratch index), written by the B-rep
// writer and freed. A volume (kind 14) writes the B-rep or open solid it names, an isolated
// solid (15) the facetted solid it names. The torus is built here; the other kinds come
// from the shape builders of the brep library.
//
// While a scratch model is written no per-slot array of the part (gco_miptrs,
// datum_target, next_target_rel_addr) is touched: the scratch ids are not the part's.

#include "gco/block.h"

namespace rezur_write {

// Index entries an isolated solid may take at most, whatever the part's own limit.
constexpr int kPrimIndexRoom = 65000;

// Tolerance of the offset builder: 0.001 mm in model units.
double prim_offset_tol_4x();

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

// Entry writer of type 29. [out] *c4x_id: 0 first, then the REZUR solid's C4X id. The
// primitive's TAG goes on the solid, its COLOUR on every face's surface and every edge's
// curve. 0, or -1 ("Primitive entity creation failed\n" when the scratch solid's write
// fails, "volume entity write failed\n" / "isolated solid entity write failed\n" for kinds
// 14 and 15, which also refuse an id naming no solid of their kind).
int WR_prim_solid_4x(int gco_id, gco_block* block, int count, int* c4x_id);

}  // namespace rezur_write
