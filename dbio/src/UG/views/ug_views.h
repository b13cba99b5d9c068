#pragma once
// The write leg's 3D model views and the visibility edits of written curves in named views.
// The block-level view steps the driver calls are declared in ug_later.h.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The NX modelling view of view_3d slot view_id: its existing tag (*created 0), or a new
// view made from the record (*created 1), whose tag also goes into the slot's second id;
// work_view_name (NXK_TEXT_BUFSIZE) receives the work view it was saved from. -1 on failure.
tag_t create_model_view_ug(gco_block* block, int view_id, int* created, char* work_view_name);

// Erases the given PMI objects from the eight standard modelling views. 0.
int blank_pmi_from_std_views(const tag_t* tags, int count);

// The segment and parameter pair of one visibility edit as parameters of curve curve_id's
// NX object `tag`. [in/out] params; [out] extents, the curve's parameter range; adjusted 1
// when params were converted into that range. 0 or the last NX evaluator status; -1 when
// the edit lies outside the curve.
int convert_vis_params_ug(tag_t tag, int curve_type, gco_block* block, int curve_id, double params[2],
                          double extents[2], int start_seg, int end_seg, int detail, int* adjusted);
