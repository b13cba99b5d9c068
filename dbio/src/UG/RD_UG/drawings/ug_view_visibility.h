#pragma once
// What NX shows in each view, as GCO attributes: a view's "VIEW ENT VIS BITMASK" (one bit per
// gco id, most significant bit first), its layer mask QV_GCO_VIEW_3D_LAYMASK (model views),
// and the per-entity states QV_GCO_OBJ_3D_VIEW_VIS (view gco id, view tag, state: 0 hidden,
// 1 shown, 2 in that view only).

#include <cstdint>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

constexpr int32_t ATTR_CODE_OBJ_3D_VIEW_VIS = 20150109;
constexpr int32_t ATTR_CODE_VIEW_3D_LAYMASK = 20141222;
constexpr int32_t ATTR_CODE_VIEW_VISIBLE_PMI = 30301;

// The state of the entity's first QV_GCO_OBJ_3D_VIEW_VIS entry for the view, or -1.
int find_view_vis_state(int unused, gco_block* block, int gco_id, int view_id);

// Builds the bitmask of model view view_id over the first n slots from the NX tags visible in
// it (layers, per-view states, PMI of the view, dittos by their components) and appends it to
// the view's attributes. 0 (nothing made for an empty tag list); -1 when memory runs out.
int view_visible_pmi(int n, gco_block* block, int view_id, const char* view_name, int n_tags,
                     const tag_t* tags);

// Adds the view's layer mask. -1 for a slot that is no model view; 1 when it has one already;
// else add_int_arr_attribute_u's result.
int add_view_layer_mask_attr(gco_block* block, int view_id, int n, const int32_t* values);

// 1 when the slot's GCO type is the one of NX type nx_type (points, lines, arcs and conics,
// splines, drafting objects), else 0.
int nx_type_matches_gco_type(tag_t tag, gco_block* block, int gco_id, int nx_type);

// Appends a bitmask of nbits bits to the view, setting the bits of the slots of the NX tags
// (a solid body only when one of its faces, else one of its edges, is listed too). 0, or -1
// when the attribute cannot be made.
int create_view_vis_attr(int nbits, gco_block* block, int view_id, const char* view_name,
                         const tag_t* tags, int n_tags);

// Sets the bits (below nbits) of the ditto's detail members shown in the view and on a shown
// layer of the mask (mask_count entries, layer L at L - 1), entering member dittos. 0, or -1
// when the slot is no ditto.
int set_ditto_member_vis_bits(gco_block* block, int nbits, int ditto_id, int view_id,
                              const char* view_name, unsigned char* bits, const int32_t* mask,
                              int mask_count);

// Sets the entity's bit (below nbits), and its members' (a ditto) or its curve's (an edge). 0.
int enable_entity_in_view_mask(gco_block* block, int nbits, int gco_id, int view_id,
                               const char* view_name, unsigned char* bits, const int32_t* mask,
                               int mask_count);

// -2 when the entity has an attribute of the code holding exactly one integer equal to value,
// else 0.
int has_int_attr_value(gco_block* block, int index, int32_t code, int32_t value);
