#pragma once
// GCO surfaces of revolution (type 9) and tabulated cylinders (type 8) in their swept form
// as REZUR types 17 and 16: the surface's own sub-records, then its generator curve (a
// conic in its orientation's matrix record, a string's first section, or a pcurve). Writers
// take (gco id, block, slot count, out C4X id) and return 0 or -1 (*c4x_id untouched); they
// print nothing.

struct gco_block;

namespace rezur_write {

int WR_srev_4x(int gco_id, gco_block* block, int count, int* c4x_id);
int WR_tcyl_4x(int gco_id, gco_block* block, int count, int* c4x_id);

// Angles, the axis (first two points of the axis string's first section), the generator.
int dw_srev_4x(int gco_id, gco_block* block, int count, int* c4x_id);
// Bounds, the sweep line (0, 0, 0) to P / b (b the bound of larger magnitude, the low one
// when equal; P the directrix end that belongs to it), the generator. -1 before anything is
// written when both bounds are 0.
int dw_tcyl_4x(int gco_id, gco_block* block, int count, int* c4x_id);

}  // namespace rezur_write
