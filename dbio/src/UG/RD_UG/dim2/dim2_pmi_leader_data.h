#pragma once
// One NX Open leader of a PMI annotation read into the leader graphics
// of its dimension2: the stub origin on the extents box, the stub side, the leader kind and
// the terminator symbol, then the leader builder and the datum feature line.

#include "dbio/src/UG/RD_UG/dim2/pmi_leaders.h"
#include "gco/block.h"

namespace NXOpen::Annotations {
class LeaderData;
}

// The leader kind for the builder of NX TerminatorType `value` (record kind dim_type) and
// its name: 0 "Plain", 1 "AllAround", 2 "PlainNoStub" (kind 4) for a datum target else
// "Plain", 3 "FlagType", 4 "DatumType" (kind 5), others "?" (kind 0).
const char* pmi_leader_kind(int value, int dim_type, int* kind);
// The terminator symbol of NX Arrowhead `value` and its name; "?" and an open arrow (1, 1)
// outside 0-21.
const char* pmi_leader_arrowhead(int value, int* type, int* sub_type);
// Leader `f` of the annotation whose dimension2 is slot gco_id's record (the slot's id its
// NX tag) through add_pmi_leader_graphics and add_datum_feature_line. Always 0; nothing
// happens for a slot without a dimension2 with a text.
int pmi_leader_data_from_fields(const pmi_leader_fields& f, gco_block* block, int gco_id, int* slot_index);
// The same for an NX Open leader; an NX Open exception is reported and ends the read
// (graphics added before it stay). Always 0.
int get_pmi_leader_data(NXOpen::Annotations::LeaderData* leader, gco_block* block, int gco_id, int* slot_index);
// A datum target's leader: the box from its symbol circle (a balloon's too) before the
// extents attribute, the side always from the box's left edge (kept without a box), no
// datum leaders, the stub a quarter of the ID symbol size longer unless without stub, and
// with draw_x a missing arrowhead drawn as a cross of the draft-aid text size. Always 0.
int pmi_datum_target_leader_data_from_fields(const pmi_leader_fields& f, gco_block* block, int gco_id,
                                             int* slot_index, bool draw_x, double id_symbol_size);
int get_pmi_datum_target_leader_data(NXOpen::Annotations::LeaderData* leader, gco_block* block, int gco_id,
                                     int* slot_index, bool draw_x, double id_symbol_size);
