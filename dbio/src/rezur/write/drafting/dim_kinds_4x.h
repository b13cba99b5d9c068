#pragma once
// The dimension entities: linear (33), angular (34), radius (35) and diameter (37)
// dimensions, labels (36) and GD&T notes (32). Each opens an entity record, writes its
// envelope, kind, view, datum, value-format and text-placement sub-records, its texts and
// graphics, closes the record and points the measured entities back at it.

struct gco_block;

namespace rezur_write {

// Each: the dimension2 of the slot. [out] *c4x_id (0 when nothing was written). 0 or -1
// (message written; the record is left unclosed).
int dw_ldim2_4x(int gco_id, gco_block* block, int count, int* c4x_id);
int dw_rdim2_4x(int gco_id, gco_block* block, int count, int* c4x_id);
int dw_adim2_4x(int gco_id, gco_block* block, int count, int* c4x_id);
// A label without a simple text is skipped with a warning (0, nothing written).
int dw_label2_4x(int gco_id, gco_block* block, int count, int* c4x_id);
int dw_gdtnote2_4x(int gco_id, gco_block* block, int count, int* c4x_id);

}  // namespace rezur_write
