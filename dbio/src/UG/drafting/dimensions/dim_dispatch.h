#pragma once
// The dimension writer's entry: every dimension2 becomes a 3D note, note, label, GD&T
// symbol, associative, point-associative or assorted-parts dimension, tried in that order,
// each fallback logged; and the small routines the choice needs.

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// wr_dimension_ug's results in the font width table mode (QV_CREATE_ABC_FONT_FILE "ON"):
// the table was made, or its making failed. Either way the driver ends the run there
// without writing more or saving the part.
constexpr int UG_FONT_TABLE_MADE = 990165;
constexpr int UG_FONT_TABLE_FAILED = 990166;

// The dispatch's dimension2 writer: the dimension2 as its NX annotation. 0 with *tag, -1,
// or one of the font width table statuses above (the run ends there).
int wr_dimension_ug(const ug_entity_call& call, tag_t* tag);

// Joins text blocks framed in every sub-text that stand one on top of the other into one
// block (the upper first, the lower's lines numbered after it). The record is changed for
// good. 0, or -1 when memory runs out.
int merge_framed_text_blocks(gco::dimension2* d);

// The session's leader stub size (MPR 10) for a label of more than one leader line: the
// length of the leader NX draws as the stub, or 0. 0 (also with fewer than two leaders),
// or -1 (no leader line to measure, or the preferences cannot be read or written: error
// flag).
int set_leader_stub_ug(gco_block* block, int gco_id);

// Writes the label's own drafting preferences back onto it. 0 or -1.
int reapply_label_prefs_ug(tag_t label);
