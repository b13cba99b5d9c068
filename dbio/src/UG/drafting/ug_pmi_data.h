#pragma once
// Data of annotations for the GD&T, PMI and dimension writers: the geometry an annotation
// is attached to, texts split into one sub-text per line, the datums and tolerance of a
// feature control frame; a layer's bit in a view's or drawing's mask; the box of a sketch;
// and the CAD property mapping table by index.
//
// Relation codes of an annotation (relation_entry::code; id holds the related gco id):
// 1022 associated geometry, 1023 a datum of the current frame, 1024 start of the next
// frame, 1025 a flag, 1026 the entities of a size tolerance. Every gco id, whether given or
// read from a record, is checked against the block's count; an id that is not a slot of
// the block counts as absent.

#include <string>
#include <vector>

#include "gco/block.h"

// GCO character codes of the frame texts.
constexpr int GCO_CHAR_LINE_BREAK = 200;
// Material condition: none, and the codes of characters 167, 168, 169.
constexpr int MATERIAL_CONDITION_NONE = 5100;

// The entities annotation gco_id is attached to, by the first rule that yields: its 1022
// relations; for a dimension2 its face datum references (type 9, he_id above 0), after
// which its datum list holds exactly those references; the first face, else the first
// edge, among the datum entities of the dimension2s it references; its own datum entities
// that are edges; those that are points, conics, strings or pcurves. [out] list: the gco
// ids (emptied first; empty when nothing is found). [out] flag: 1 when it has a relation
// of code 1025, else 0. Returns 0; -1 (nothing changed) when gco_id is not a slot.
int get_pmi_assoc_geometry(gco_block* block, int gco_id, std::vector<int>* list, int* flag);

// Splits text text_number (1-based) of dimension2 gco_id, when it has exactly one sub-text
// holding line breaks (code 200), into one sub-text per line: each a copy of the first
// sub-text's position, size, parameters and frame (a text without a frame gets a plain one
// of the text colour), trailing blanks dropped (an all-blank line keeps one), a run of
// breaks ending one line. Dumps the record before and after and logs its counts. Returns 0
// (also when nothing was to be split); -5 when the record has fewer texts than
// text_number; -2 when gco_id is no dimension2; -1 when a sub-text cannot be made. On
// every result but 0 the text is as it was.
int split_dim2_text_lines(gco_block* block, int gco_id, int text_number);

// The datum ids (1023 relations) of frame frame_number (from 1; each 1024 relation starts
// the next frame) of annotation gco_id. [out] primary, secondary, tertiary: -1 when absent.
// Returns 0; -1 (outs -1) when gco_id is not a slot.
int get_frame_datum_ids(gco_block* block, int gco_id, int frame_number, int* primary,
                        int* secondary, int* tertiary);

// Tolerance value value_index (from 1) of GD&T annotation gco_id and the material
// condition in text text_number (from 1): the last of characters 167, 168, 169 in the
// second sub-text, or in the only sub-text (of the next text when that sub-text is a
// single character), gives 5101, 5102, 5103; none 5100. [out] value, condition. Returns 0;
// -1 when gco_id is no dimension2 of dim_type 10; -2 when it has fewer values than
// value_index (outs untouched on both).
int get_frame_tolerance(gco_block* block, int gco_id, int value_index, int text_number,
                        double* value, int* condition);

// [out] value, upper, lower: the first value and its tolerances of dimension2 gco_id.
// Returns 0; -2 when it has no values; -1 when gco_id is no dimension2 (outs untouched).
int get_dim2_first_value(gco_block* block, int gco_id, double* value, double* upper,
                         double* lower);

// [out] list: the ids of annotation gco_id's 1026 relations, in order (emptied first).
// Returns 0; -1 when gco_id is not a slot.
int get_relation_ids_1026(gco_block* block, int gco_id, std::vector<int>* list);

// 1 when layer is visible in view or drawing gco_id, 0 when hidden: bit 7 - layer % 8 of
// byte layer / 8 of the layer mask, the bytes as the mask's words lie in memory. A layer
// below 0 or not below the mask count, or no mask, is visible. -1 ("Error - wrong GCO type
// for layer visibility check\n") for an entity that is neither.
int is_layer_visible_in_view(gco_block* block, int gco_id, int layer);

// Widens box (extents layout: xmin, ymin, zmin, xmax, ymax, zmax) by sketch sketch_id's
// member curves: conics, strings, pcurves and edges; other members are passed over.
// Nothing for an id that is no sketch.
void extent_sketch(gco_block* block, int sketch_id, double box[6]);

// Loads the CAD property mapping file at path (a lookup of the name "dummy", as any other
// lookup would load it) and gives the number of mappings the table holds; 0 for a null
// path or a file being recorded.
int count_cad_property_map(const char* path);
// [out] the six fields of mapping index (from 0). Returns 1, or 0 (outs untouched) for an
// index outside the table.
int get_cad_property_map_entry(int index, std::string* source_name, std::string* target_name,
                               int* derive_mode, std::string* default_value,
                               std::string* value_type, std::string* default_units);
// Empties the table; the next lookup loads the file again.
void free_cad_property_map();
