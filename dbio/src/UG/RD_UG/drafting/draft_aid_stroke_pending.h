#pragma once
// Readers the drafting-aid stroker falls back on that this build does not have yet; each
// placeholder reports "not available in this build" and fails without touching the record
// (draft_aid_stroke_pending.cpp).

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// Fill record d of slot *slot_index from NX's centreline, PMI custom symbol or PMI
// cutting-plane symbol data of annotation `tag`. 0, or non-zero when nothing was read.
int get_centerline_data(tag_t tag, gco::dimension2* d, gco_slot* slots, int* slot_index);
int get_pmi_custom_data(tag_t tag, gco::dimension2* d, gco_slot* slots, int* slot_index);
int read_cutting_plane_symbol_data(tag_t tag, gco::dimension2* d, gco_slot* slots, int* slot_index);
// Completes the dimension2 of slot gco_id from the PMI builder of its kind. 0, or non-zero.
int get_draft_aid_instance_data(tag_t tag, int subtype, int gco_id, gco_slot* slots, int* slot_index);
