#pragma once
// Point-associative dimensions: a drawing dimension whose datums give no usable NX geometry
// becomes a genuine NX dimension between blanked points or lines made where the dimension
// shows its ends (pt_datums.h); NX measures it from them.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// The dimension2 of slot gco_id on drawing slot drawing_id (opened by the caller). copy: the
// caller's prepared copy or null (used as the record in KWQ mode or with pt_assoc; still the
// caller's); frame_result: flag, frame kind and frame lines of that copy, or null. 0 with
// *out_tag (> 0); -99 in KWQ mode for datum objects in different views of a master-model
// drawing; -1 otherwise (no NX dimension; the created datum objects stay in the part). NX is
// left in drawing display once the dimension was attempted.
int create_pt_assoc_dimension2_ug(gco_block* block, int slot_count, int gco_id, int drawing_id,
                                  tag_t* out_tag, gco::dimension2* copy,
                                  const int frame_result[3]);

// Marks an NX dimension point-associative (null attribute QV_PT_ASSOC). The NX status.
int set_pt_assoc_attr_ug(tag_t dimension);

// 1 when the NX dimension carries QV_PT_ASSOC, else 0.
int is_pt_assoc_dim_ug(tag_t dimension);
