#pragma once
// Building a detail of an assembly read: members kept by the detail's reference set,
// generator usage of feature-history members, the REF_SET attribute, and the colour and
// layer a component's ditto may carry.

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Keeps in `members` (gco ids, order kept) what belongs to reference set `refset`; a
// dropped B-rep (or a kind-14 primitive's) is removed from the block with its topology, a
// dropped primitive of another kind or other entity becomes a generator ('g'). 0, or the
// code of the last B-rep removal.
int filter_refset_members(gco_block* block, int detail_id, std::vector<int>& members,
                          const char* refset);
// When the members hold a live CSG solid: keeps only CSG solids, dittos and plain ('n')
// entities, all made generators ('g'), and returns 1; else 0 with the list unchanged.
int set_generator_usage(gco_block* block, int detail_id, std::vector<int>& members);
// Adds REF_SET (code 20160309) with the name to the detail. 0; -2 when it has one already.
int add_refset_attr(gco_block* block, int detail_id, const char* refset);
// [out] specific: whether the component of the part occurrence shows a colour of its own
// (unchanged when NX cannot tell). 0.
int ask_part_occ_colour(tag_t part_occ, int* specific);
// Whether a solid of the detail (members below limit) carries a colour other than the
// read's default body and creation colours, on the body or a face: 1 yes, 0 no, -1 no solid
// in the detail. [out] linked_bodies: LINKED_BODY features of the last solid seen.
int detail_has_body_colours(int limit, gco_block* block, int detail_id, int* linked_bodies);
// [out] layer: the component's layer by the assembly's layer option.
int ask_part_occ_layer(tag_t part_occ, int* layer);

// 1 when member gco_id (a CSG solid, or a primitive holding a B-rep) stands for an NX solid
// body a promoted body was taken from, else 0. detail_id: not read.
int is_referenced_body(gco_block* block, int detail_id, int gco_id);
