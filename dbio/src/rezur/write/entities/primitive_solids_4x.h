#pragma once
// GCO primitive solids (type 29) as REZUR B-rep solids. A primitive becomes a scratch B-rep
// model of its own (brep/shapes/prim_to_brep.h), written by the B-rep writer and freed. A
// volume (kind 14) writes the B-rep or open solid it names, an isolated solid (15) the
// facetted solid it names.
//
// While a scratch model is written no per-slot array of the part (gco_miptrs,
// datum_target, next_target_rel_addr) is touched: the scratch ids are not the part's.

#include "brep/shapes/prim_to_brep.h"
#include "gco/block.h"

namespace rezur_write {

// Index entries an isolated solid may take at most, whatever the part's own limit.
constexpr int kPrimIndexRoom = 65000;

// Tolerance of the offset builder: 0.001 mm in model units (prim_offset_tol).
double prim_offset_tol_4x();

// The scratch models come from the B-rep library (brep/shapes/prim_to_brep.h).
using ::prim_to_brep_block;
using ::torus_prim_to_brep;

// Entry writer of type 29. [out] *c4x_id: 0 first, then the REZUR solid's C4X id. The
// primitive's TAG goes on the solid, its COLOUR on every face's surface and every edge's
// curve. 0, or -1 ("Primitive entity creation failed\n" when the scratch solid's write
// fails, "volume entity write failed\n" / "isolated solid entity write failed\n" for kinds
// 14 and 15, which also refuse an id naming no solid of their kind).
int WR_prim_solid_4x(int gco_id, gco_block* block, int count, int* c4x_id);

}  // namespace rezur_write
