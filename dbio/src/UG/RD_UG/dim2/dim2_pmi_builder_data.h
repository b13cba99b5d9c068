#pragma once
// A PMI annotation's dimension2 completed from its NX Open builder: the lettering NX
// applies (general text colour and size) on every sub-text, and its leaders when the
// record has none yet.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// The GCO colour of NX colour components 0-1: (R << 16) + (G << 8) + B, each 255 c truncated.
int pmi_gco_colour(double r, double g, double b);
// Every sub-text of every text gets `colour`, and `size` as height and width when its
// height differs from it by more than 1e-4 (a message for the first sub-text of the first
// text only). Nothing when the record has no text or its first text no sub-text.
void apply_pmi_lettering(gco::dimension2* d, int colour, double size);

// The members, one per annotation kind, for annotation `tag` whose dimension2 is slot
// gco_id's record; a tag of another kind changes nothing. The builder is destroyed on every
// path; an NX Open exception is reported on standard output and ends the member. Always 0.
int get_pmi_label_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);         // notes, labels
int get_pmi_fcf_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);           // feature control frames
int get_pmi_datum_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);         // datum feature symbols
int get_pmi_symbol_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);        // datum targets
int get_pmi_user_defined_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);  // custom symbols
