#pragma once
// The PMI pre-processing entry: the dimension consistency pass and the stroke pass over a
// block's annotations (dimension2, type 37), driven by the run switches pp_pmi,
// stroke_pmi / stroke_all_pmi and stroke_debug (write_options). The stroke pass replaces
// every model annotation (header class 'm') that is not rendered yet, or every one with
// stroke_all_pmi, by its rendered form (sub_type 99): text and symbols as line graphics.
// Slots with negative ids are skipped by both passes. One thread; not re-entrant.

#include <vector>

struct gco_block;
namespace gco {
struct dimension2;
}

// Runs the enabled passes over the block. With an input name the block is also written
// after each pass as the binary GCO files "<input_name>.pp" and "<input_name>.stroked"
// (each written beside its target first and renamed over it on success). The debug
// channel is on exactly while the pass runs when stroke_debug is set.
void preprocess_pmi_block(gco_block* block, const char* input_name);
// The stroke engine: 1 when the block held a model annotation and the walk ran, else 0.
int stroke_pmi_block(gco_block* block);
// Strokes every eligible model annotation in slot order. Always 0.
int stroke_dim2_entities(gco_block* block);
// Builds the font tables and loads the glyphs that the block's model annotations need.
// Always 0.
int load_char_stroke_data(gco_block* block);
// Writes the tolerance texts of every model roughness annotation that is not rendered.
void prepare_roughness_texts(gco_block* block);

// sub_type 99 or -2, or dim_type 23 or 24.
bool is_rendered_dim2(const gco::dimension2* d);
// True when a sub-text of any text uses a stroke font (-5..-2).
bool dim2_has_stroke_font_text(const gco::dimension2* d);
// Sorts codes ascending and drops repeats (debug line with the number removed).
void remove_duplicate_ints(std::vector<int>& codes);
