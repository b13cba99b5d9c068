#pragma once
// Smart PMI notes completed from the NX Open builder of their kind: the lettering colour and
// size on every sub-text, the leaders as leader graphics, and per kind a balloon's circular
// frame, a surface finish's tolerance values and symbol, a locator designator's symbol.
// Coordinate notes are rebuilt by pmi_coordinate_note.h.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"

// Every sub-text of every text gets the colour, and `size` as height and width when its
// height lies more than 0.0001 from `compare` (a decimal 0.0001 off, whatever its binary
// rounding, is kept); a message for the first sub-text of the first text. Nothing when the
// record has no text or its first text no sub-text.
void pmi_note_lettering(gco::dimension2* d, int colour, double compare, double size);

// The reader of the attribute's kind for annotation `tag` whose dimension2 is slot gco_id's
// record (slot_index: the running slot index the leader reads may advance). Types 0, 1 and
// 14 named exactly "Coordinate Note" then run the coordinate note reader, whose result is
// given. The reader's result; 0 when none applies; -1 for an unknown type code or a type-1
// first value type outside 0, 1, 2, 4.
int get_pmi_note_data(tag_t tag, const nx_pd_attribute* attr, int gco_id, gco_block* block, int* slot_index);

// The readers by kind. Each opens the builder of its class (an annotation of another class
// changes nothing), reports an NX Open exception on standard output and stops; always 0.
int get_pmi_specific_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
int get_pmi_generic_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
int get_pmi_enterprise_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
int get_pmi_part_identification_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
int get_pmi_material_specification_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
int get_pmi_process_specification_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
int get_pmi_integer_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
int get_pmi_string_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
int get_pmi_number_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
int get_pmi_url_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
int get_pmi_export_control_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
int get_pmi_government_security_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
int get_pmi_company_proprietary_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
// Sub-texts 1.2 x the lettering size (the size itself when the stroked font map is "none"),
// and a circle frame 1.15 x the box width around a single text without one.
int get_pmi_balloon_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
// Tolerance values for finish types 3-5 with an E text and a tolerance type; the symbol
// drawn unless the run strokes PMI.
int get_pmi_surface_finish_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
// The locator designator's symbol, whether or not the run strokes PMI.
int get_pmi_locator_designator_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);
