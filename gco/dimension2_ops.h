#pragma once
// Services over dimension2 entities in a block: annotation attribute readers, the GD&T
// material modifier, datum target links, the edge-to-face distance recognition and the
// datum target and datum feature builders of the PMI readers.

#include <string>
#include <vector>

#include "gco/attributes.h"
#include "gco/block.h"

// [out] length (PMI_POLYLINE_LEN, first double) and centre (PMI_POLYLINE_COG, first three
// doubles); a later attribute of a code overrides an earlier one. 1 when either was found,
// 0 otherwise (outputs untouched).
int get_pmi_polyline_len_cog(gco_block* block, int gco_id, double* length, double centre[3]);
// [out] text: the text of PMI_POLYLINE_UNICODE. 0, or -1 when there is none.
int get_pmi_polyline_unicode_attr(gco_block* block, int gco_id, std::string& text);
// Makes PMI_POLYLINE_UNICODE hold exactly `text`, replacing the text of the first one
// ("INFO : Replacing unicode attr str '%s' with '%s'") or adding one. 0, or -1 (nothing
// changed) for a null text or a slot that cannot take it.
int set_pmi_unicode_attr(gco_block* block, int gco_id, const char* text);
// Appends `text` to the first PMI_POLYLINE_UNICODE text, adding the attribute when there is
// none. 0, or -1 (nothing changed) for an empty or null text or a slot that cannot take it.
int append_pmi_unicode_attr(gco_block* block, int gco_id, const char* text);
// [out] values: the 8 doubles of the first 'd' attribute QV_ATTR_DIM_EXTENTS (444445).
// 1, or 0 when there is none or it does not hold exactly 8 values (values untouched).
int get_dim_extents_attr(const attributes* list, double values[8]);
// [out] min, max: values 0-2 and 3-5 of the first QV_ATTR_FRAME_EXTENTS (30409) 'd'
// attribute of at least 6 values. 1, or 0 (outputs untouched).
int get_frame_extents_attr(gco_block* block, int gco_id, double min[3], double max[3]);

// Material-condition modifier of one cell of text number text_number (from 1) of a GD&T
// record: selector 5201, 5202, 5203 pick sub-text 2, 3, 4, any other sub-text 1. 5100 no
// mark, 5101 maximum (167), 5102 regardless of feature size (168), 5103 least (169); the
// last mark in the codes decides. -1 not a GD&T record, -2 no such text, -3 no such
// sub-text.
int get_gdt_material_modifier(gco_block* block, int gco_id, int text_number, int selector);
// Material condition of a datum position of a frame: the sub-text of text text_number (from
// 1) after the symbol and tolerance cells: 5201 the third, 5202 the fourth, 5203 the fifth,
// any other position the second. Results as get_gdt_material_modifier.
int datum_ref_modifier_code(gco_block* block, int gco_id, int text_number, int position);
// [out] ids: the id of every relation entry of code 1027, in list order. 0.
int get_datum_target_ids(gco_block* block, int gco_id, std::vector<int>& ids);
// Turns a linear dimension between an edge end and a face whose value matches the
// measured distance (within 0.001) into a "variable axis" one (sub_type 3), the face's
// datum entry first. Anything else is left unchanged. 0.
int detect_edge_to_face_distance(gco_block* block, int gco_id);

// Builds a datum target at slot *next_slot (its record kept when it has one) with its one
// or two datum points (two for code 5206) in the following slots; the label becomes the
// TAG. The block grows as needed and its count covers every slot filled; *next_slot is
// advanced past them. The slot index of the annotation, or -1 with nothing changed.
int add_datum_target_dim2(gco_block* block, int* next_slot, int target_code, const char* label,
                          double size1, double size2, const double point1[3],
                          const double point2[3]);
// Builds (or updates) a datum feature at slot *next_slot: relations of code 1022 to the
// faces and 1027 to the targets, an AT-TYPE attribute "FACE,<id>,FACE,<id>..." and the
// label as TAG. The slot index, or -1 with nothing changed.
int add_datum_feature_dim2(gco_block* block, int* next_slot, const int* face_ids, int nfaces,
                           const char* label, int ntargets, const int* target_ids);
