#pragma once
// Finishing an entity the NX reader has just read into a slot: header, visibility, line
// type and width, colour and material name, the NX name as TAG, user attributes, the PMI
// attributes of annotations, the semantic-PMI link and the read-leg line; and the PMI
// region entry of the dispatch.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Attribute codes set here.
constexpr int UG_LINE_TYPE_CODE = 11111;       // QV_ATTR_LINE_TYPE
constexpr int UG_LINE_WIDTH_MM_CODE = 11112;   // LINE_WIDTH_MM
constexpr int UG_MATERIAL_NAME_CODE = 60000;   // MATERIAL_NAME
constexpr int UG_SEMANTIC_PMI_CODE = 30311;    // QV_ATTR_SEMANTIC_PMI

// Completes slot gco_id, whose record a reader has filled from NX object `tag`: header
// (600: gco_type, the NX layer, 'm', 'y', visibility, 'n'; bodies (70, 201) keep theirs and
// get only the visibility), COLOUR and MATERIAL_NAME of its colour, curves' line type and
// width, id the tag (not for type 165), TAG from the NX name (read_name), user attributes
// (read_attrs), extents (mode 0 only when absent, > 0 always, < 0 never), PMI polyline
// attributes (pmi_attr, pmi_index >= 0), a semantic companion > 0 linked (its usage 'g'),
// and the read-leg line. The block's count grows by 1 when the slot at the count then has a
// header. 0.
int complete_ug_entity(tag_t tag, gco_block* block, int gco_id, int gco_type, const char* word,
                       int extents_mode, int pmi_index, int companion);

// The read-leg line of one entity, naming the object's NX name when it has one (at most 769
// characters of it).
void log_processed_ug_entity(tag_t tag, int layer, const char* word, int gco_id, int colour);

// Adds MATERIAL_NAME (60000, 'u') to gco_id. An existing one is replaced with replace 1 (1),
// else kept (-1). Otherwise the adder's result (0); -1 without a block, for a negative id or
// without a name.
int set_material_name_attr(gco_block* block, int gco_id, const char* name, int replace);

