#pragma once
// Objects of a part: types, status, names, display properties, cycling; layers, colours,
// groups, lists and the display state.

#include "platform/nxopen/uf_types.h"

int UF_OBJ_ask_type_and_subtype(tag_t object, int* type, int* subtype);
// 3 alive, 2 deleted, 0 not an object.
int UF_OBJ_ask_status(tag_t object);
// [out] the name; 990099 and an empty text when the object has none.
int UF_OBJ_ask_name(tag_t object, char name[NXK_TEXT_BUFSIZE]);
// Answers: one value, the layer handed out (a layer a foreign part may hold, 0 or over 256).
int UF_OBJ_ask_display_properties(tag_t object, nx_obj_disp_props* props);
int UF_OBJ_ask_owning_part(tag_t object, tag_t* part);
// The creation defaults of the work part.
int UF_OBJ_ask_def_cre_settings(int* color, int* font, int* width);
// [out] translucency 0-100 (0 until set).
int UF_OBJ_ask_translucency(tag_t object, int* translucency);
// 0-100 (990008 else; an occurrence keeps its prototype's).
int UF_OBJ_set_translucency(tag_t object, int translucency);
// The next alive object of `type` after *object (0: the first) in pid order, then the
// occurrences of the part's assembly tree (part occurrences and the object occurrences they
// hold, depth first: UF_ASSEM_cycle_ents_in_part_occ); 0 at the end.
int UF_OBJ_cycle_objs_in_part(tag_t part, int type, tag_t* object);
// The next alive object of any type after *object.
int UF_OBJ_cycle_all(tag_t part, tag_t* object);
// The next object named `name` in the work part after *object.
int UF_OBJ_cycle_by_name(const char* name, tag_t* object);
int UF_OBJ_cycle_by_name_and_type(tag_t part, const char* name, int type, int occurrences,
                                  tag_t* object);
// Deletes an object (its group memberships go with it; features and the WCS forget it).
// 990008 for a matrix that a live curve or coordinate system stands on.
int UF_OBJ_delete_object(tag_t object);
int UF_OBJ_is_displayable(tag_t object, int* displayable);
int UF_OBJ_is_type_displayable(int type, int* displayable);
// [out] *promotion 0: the stand-in makes no promotions. Takes an answer (1 a promotion).
int UF_OBJ_is_object_a_promotion(tag_t object, int* promotion);
// [out] the object a promotion promotes; an object that is no promotion (every object of the
// stand-in) maps to itself. Takes an answer: the object, as a tag.
int UF_MODL_prom_map_object_down(tag_t promotion, tag_t* object);
// Setters: 990008 outside the ranges (name up to 132 characters, colour 1-216, font 0-7,
// width 0 normal, 1 thick, 2 thin or 5-13 (the millimetre widths), layer 1-256, blank 0 or
// 1); nothing changed on failure. A face or edge is deleted with its body only (990008).
int UF_OBJ_set_name(tag_t object, const char* name);
int UF_OBJ_set_color(tag_t object, int color);
int UF_OBJ_set_font(tag_t object, int font);
int UF_OBJ_set_line_width(tag_t object, int width);
int UF_OBJ_set_layer(tag_t object, int layer);
int UF_OBJ_set_blank_status(tag_t object, int blank);
int UF_OBJ_set_def_cre_width(int width);
int UF_OBJ_set_def_cre_line_font(int font);

// Layers of the work part: set 1 work (the old work layer becomes selectable), 2 selectable,
// 4 invisible; asked 1 work, 2 selectable, 3 visible only, 4 invisible.
int UF_LAYER_set_status(int layer, int status);
// statuses[1..256]: 0 unchanged, else as UF_LAYER_set_status; nothing changed on a fault.
int UF_LAYER_set_many_layers_status(const int statuses[NXK_MAX_LAYER + 1]);
int UF_LAYER_ask_status(int layer, int* status);
// Name, description and layers of a layer category (cycled as type 12).
int UF_LAYER_ask_category_info(tag_t category, nx_category_info* info);

// The palette of the work part (216 colours, types.md). Closest by RGB distance, a tie the
// lower index; model 0, method 1.
int UF_DISP_ask_closest_color(int model, const double rgb[3], int method, int* color);
// [out] the name (session-owned until the palette changes) and RGB of colour `color`.
int UF_DISP_ask_color(int color, int model, const char** name, double rgb[3]);
int UF_DISP_ask_color_count(int* count);
// Loads the work part's palette for display; the stand-in's palette is always loaded. 0, or
// 990007 without a work part.
int UF_DISP_load_color_table();
int UF_DISP_set_color(int color, int model, const char* name, const double rgb[3]);
int UF_DISP_ask_system_parameters(nx_disp_params* params);
int UF_DISP_set_system_parameters(const nx_disp_params* params);

// Groups (type 15) of the work part; members are objects of the same part.
int UF_GROUP_create_group(const tag_t* members, int count, tag_t* group);
int UF_GROUP_add_member_to_group(tag_t member, tag_t group);
int UF_GROUP_del_member_from_group(tag_t member, tag_t group);
// [out] the members in order, allocated (UF_free).
int UF_GROUP_ask_group_data(tag_t group, tag_t** members, int* count);
// [out] the first group holding `object`, or 0.
int UF_GROUP_ask_group_of_tag(tag_t object, tag_t* group);
int UF_GROUP_ask_all_owning_groups(tag_t object, int* count, tag_t** groups);
// Deletes the group, keeping its members.
int UF_GROUP_ungroup_all(tag_t group);

// The display state of the work part (1 modelling, 2 drawing) and its drawings (type 62).
int UF_DRAW_ask_display_state(int* state);
int UF_DRAW_set_display_state(int state);
int UF_DRAW_ask_drawings(int* count, tag_t** drawings);
// Takes an answer: size state, size code, height and width in place of the drawing's.
int UF_DRAW_ask_drawing_info(tag_t drawing, nx_drawing_info* info);

// Lists of tags (session-owned; nxk_session_report counts the ones not deleted).
int UF_MODL_create_list(nx_list_p* list);
int UF_MODL_put_list_item(nx_list_p list, tag_t item);
int UF_MODL_ask_list_count(nx_list_p list, int* count);
int UF_MODL_ask_list_item(nx_list_p list, int index, tag_t* item);
int UF_MODL_delete_list(nx_list_p* list);
// Removes every occurrence of `item`.
int UF_MODL_delete_list_item(nx_list_p* list, tag_t item);
int UF_MODL_init_string_list(nx_string_list* list);
// Allocates `strings` strings and `items` ids (ledger).
int UF_MODL_create_string_list(int strings, int items, nx_string_list* list);
int UF_MODL_free_string_list(nx_string_list* list);
