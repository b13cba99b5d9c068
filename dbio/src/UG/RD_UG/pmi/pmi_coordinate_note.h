#pragma once
// A coordinate note rebuilt from its NX Open builder: one sub-text per shown component
// (x, y, z, i, j, k, label, level) of prefix, value and suffix, the values of the single
// leader's point (else of the tracking point) with the note's decimal places; the lettering
// and the leaders as for every smart PMI note. Value texts and lines grow as needed.

#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// Reads coordinate note `tag` into slot gco_id's dimension2 (slot_index as for the leader
// reads). An NX Open exception is reported on standard output and ends the read. Always 0.
int get_pmi_coordinate_note_data(tag_t tag, int gco_id, gco_block* block, int* slot_index);

// Appends text to line c, creating the lines up to c as empty ones. 1 (nothing changed) for
// an empty text or a negative c, else 0.
int append_note_line_text(std::vector<std::string>& lines, int c, const std::string& text);
// One sub-text per non-empty line among the first count, each a copy of the template with
// the line's bytes as signed 8-bit codes, numbered after the first text's lines. 0, or 1
// ("ERROR: NO main text block") when the record has no text.
int add_text_lines_to_dim2(gco::dimension2* d, const gco::stxt* templ, const std::vector<std::string>& lines,
                           int count);
