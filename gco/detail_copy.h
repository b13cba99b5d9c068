#pragma once
// Copy of one detail, with everything its members use, into a compact block of its own;
// the id range and member marking it rests on; and detail-level attribute helpers.

#include <string>
#include <vector>

#include "gco/block.h"

// [out] lo, hi: the smallest range holding the detail, every id its copy takes and the
// view_visible_pmi values of its dimension2 members. Returns the number of B-rep or open
// solids met whose own id range fails (the copy refuses then); -1 when the slot is not a
// detail.
int get_detail_id_range(gco_block* block, int detail_id, int* lo, int* hi);
// Lowers lo to id when below it, else raises hi to id when above it.
void update_id_range(int id, int* lo, int* hi);
// [in/out] map (hi - lo + 1 entries): entry id - lo set to 1 for every entity the copy must
// take. Group nesting is followed with a visited set. 0; -1 when the slot is not a detail.
int mark_detail_members(gco_block* block, int detail_id, int lo, std::vector<int>& map);
// Rebuilds dst (which must own nothing) as the detail's copy: slot 0 a placeholder with the
// detail's header (subordinate 'g'), relations and attributes and no record, then every
// marked entity renumbered 1, 2, ... in id order (members 'n', what they use 'g'; dittos
// keep no record). 0; -1 (reported for memory and unsupported types) with dst left empty.
int copy_detail_block(gco_block* block, int detail_id, gco_block* dst);

// Copies an assembly tree (details whose members are dittos) from src into dst from slot
// *index on, sharing each detail among its dittos: a copied source detail is marked (slot
// id -1, second id its new slot), so a detail reached again, also through a cycle, is
// named, not copied again. At the outermost call a detail without MPARTNAME (code 21001)
// is flattened: only its members are copied. *index is left on the last slot used; dst
// grows as needed and its count covers every slot used. 0; -1 for a slot that is not a
// detail, a flattened detail without members, or no memory.
int copy_assembly_node(gco_block* src, int detail_id, gco_block* dst, int* index);
// Gives every EXT_REF_PART attribute (code 21002) of the entity the text, or adds one. 0,
// -3 when such an attribute is not a text, or the result of the add.
int set_ext_ref_part(gco_block* block, int gco_id, const char* text);
// [in/out] n: texts wanted; set to the attribute's count when n covers it. [out] out: the
// first n texts of text attribute index. 0, or -1 (out still filled with what was asked for
// when the attribute holds more than n).
int get_attribute_texts(gco_block* block, int gco_id, int index, int* n, std::vector<std::string>& out);
// [out] text: the first CSYS_TYPE text (code 10161121). 0, or -1 when none.
int get_csys_type_text(gco_block* block, int gco_id, std::string& text);
