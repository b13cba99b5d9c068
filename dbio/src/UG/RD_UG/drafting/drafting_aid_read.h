#pragma once
// One NX drafting aid (type 25) read from its own segments into a dimension2 stored in the
// slot being filled: its kind from the NX subtype, label leader references, lines, arcs,
// texts and arrows, the ID or user-defined symbol outline, a feature control frame a note
// names by "<!FCF=tag>", the PMI builder's lettering and leaders, and its associations.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// The reader's own failure: the tag is not a live drafting aid (nothing stored).
constexpr int DRAFT_AID_NOT_DRAFTING = 990220;

// The dim_type and sub_type of NX drafting-aid subtype `subtype` (a datum feature symbol is
// 11 here; the reader makes it 10 when its texts hold a GD&T characteristic).
void drafting_aid_kind(int subtype, int* dim_type, int* sub_type);

// Reads drafting aid `tag` of NX subtype `subtype` into slot *slot_index (the slot then owns
// the record, its id the tag; a slot without a header gets a dimension2 one). 0 stored;
// -1 when the frame merge cannot grow its run list; DRAFT_AID_NOT_DRAFTING (an error line,
// the slot untouched) when tag is no drafting aid. The slot-array form sees no slot beyond
// *slot_index, so leaders that need entities of their own stay flat there.
int RD_drafting_aid2_UG(tag_t tag, int subtype, gco_block* block, int* slot_index);
int RD_drafting_aid2_UG(tag_t tag, int subtype, gco_slot* slots, int* slot_index);

// Completes the dimension2 of slot gco_id from the PMI builder of its kind: subtype 2 the
// label's, 3 the datum target's, 4 the frame's (dim_type 10) or the datum feature symbol's
// (dim_type 11; other kinds: 0 without a call), 10 the custom symbol's. The member's result;
// -1 for another subtype (a debug line).
int get_draft_aid_instance_data(tag_t tag, int subtype, int gco_id, gco_block* block, int* slot_index);
int get_draft_aid_instance_data(tag_t tag, int subtype, int gco_id, gco_slot* slots, int* slot_index);

// The leader re-typing of a read aid, in order: a single triangle terminator with one framed
// run makes every dimension line a leader; a gdt with one terminator and two lines (a
// dimension and a leader line sharing an end within 1e-4) makes the dimension line a leader
// when the terminator sits on a free end.
void retype_drafting_aid_leaders(gco::dimension2* d);

// An assorted-parts record with graphics, no terminator and one text becomes sub_type 99,
// and dim_type 23 when that text is one run of one space.
void mark_rendered_assorted_parts(gco::dimension2* d);

// The NX tag a run names by "<!FCF=" in its first 20 characters (low bytes of the codes, the
// bytes of a UTF-8 run) when it is longer than 10 characters; 0 otherwise.
tag_t fcf_reference_of(const gco::stxt* run);
