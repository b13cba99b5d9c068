#pragma once
// Blends and chamfers on the NX edges that stand for a feature's GCO parent edges, on every
// body passed (in order): the whole set first, then edge chain by edge chain ("ribbons")
// when NX refuses it. Each keeps the fillet or chamfer counters of the CSG solid's summary
// entry and files the parent edges as curves "F%dE%d" (colour 4) when it fails. *feature
// receives each feature made (0 after a refusal) and holds the last. 0, or the failing NX
// status, or -1 (nothing made, or a record the writer cannot take).

#include "gco/block.h"
#include "gco/solid_summary.h"
#include "platform/nxopen/uf_types.h"

// A constant-radius blend (psol kind 23).
int wr_blend_ug(gco_block* block, int count, int feature_id, int body_count, const tag_t* bodies,
                csol_result* summary, tag_t* feature);
// A variable-radius blend (psol kind 30); fillet edges of kinds other than 1, 2 and 4 refuse
// the whole feature before any NX call. The record's radius-point positions are as given
// again after each body (the edge search turns them round for an edge it meets reversed).
int wr_variable_blend_ug(gco_block* block, int count, int feature_id, int body_count,
                         const tag_t* bodies, csol_result* summary, tag_t* feature);
// A chamfer (psol kind 25) of type 1 offset, 2 two offsets, 3 offset and angle (others 1),
// ribbon by ribbon; one made the wrong way round (or refused) is made again once with the
// offsets exchanged (type 3: and the complementary angle). The last chamfer made before an
// orientation check is left in the psol slot's second id.
int wr_chamfer_ug(gco_block* block, int count, int feature_id, int body_count, const tag_t* bodies,
                  csol_result* summary, tag_t* feature);
