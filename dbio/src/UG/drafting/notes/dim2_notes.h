#pragma once
// Dimension2 annotations written as plain NX notes: the sub-texts of each text laid out in
// rows with NX control codes for frames, scores and fonts, line breaks from the sub-text
// positions, absolute sub-texts as notes of their own; and the kinds written as
// associative 3D dimensions.

#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// What one record's notes take from its entity: the mapped COLOUR (-1 none) and the
// cleaned TAG text.
struct dim2_note_style {
  int colour = -1;
  bool has_tag = false;
  std::string tag;
};

// The notes of dimension2 gco_id: one per text (and one per absolute sub-text outside
// KWQ mode, laid out in a row of its own: the rows before it keep their text). drawing_id: the gco id of a drawing annotation's drawing (its minimum extent
// shifts the notes, which keep their view dependency), -1 for a model annotation (the
// notes lie in the text's plane through a temporary WCS and are made view-independent).
// [out] tag: the last note. 0; -1 for a record that is no dimension2 or a WCS or
// coordinate-system failure (reported, the run's error flag; the WCS given back). A note
// that NX refuses is reported and the next texts are still written.
int wr_dim2_note_ug(gco_block* block, int count, int gco_id, int drawing_id, tag_t* tag);

// One note of rows[0..row_count-1] (absent rows empty; at most 100 are passed) at
// (x - min_x, y - min_y, z), counted in the run's note count and named after the style's
// TAG and that count; view-independent when drawing_id is below 0. [out] tag: the note, 0
// when none was made ("Error : Failure creating GCO Text ", the run's error flag).
void create_dim2_note_ug(const std::vector<std::string>& rows, int row_count, double x, double y,
                         double z, double min_x, double min_y, int drawing_id,
                         const dim2_note_style& style, tag_t* tag);

// Line pitches between the reference point and s's origin along direction 'y' (vertical
// distance), 'x' (horizontal) or 'n' (distance): the pitch is the height, or height x
// line spacing with an allowance of 0.1 height when line spacing is 1 or more and
// QVL_NEWLINE_CHK_USE_FONT_HT is unset ('n' takes no allowance). Truncated; 0 for a null
// sub-text or a pitch that is not above 0.
int count_note_newlines(char direction, const gco::stxt* s, double ref_x, double ref_y);

// 1 for dimension kinds written as associative 3D dimensions: linear (0) sub-types 0-5,
// radius / diameter (1) sub-types 0-14, angular (2), arc length (3) and ordinate (8); else
// 0 (also for a slot that is no dimension2).
int is_assoc_dim2_kind(gco_block* block, int gco_id);

// The run's count of notes made by create_dim2_note_ug; tests set it back to 0.
extern int dim2_note_count;

// The direction of a record's line-break test from its first text's base angle: 'y' for
// horizontal text, 'x' for vertical, 'n' otherwise.
char note_text_direction(const gco::dimension2* d);
