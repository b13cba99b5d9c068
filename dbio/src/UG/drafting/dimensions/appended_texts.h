#pragma once
// Appended texts of an associative NX dimension: the texts before, after, above and below
// the value that NX keeps beside the value and tolerance it composes itself. The record's
// Prefix, Suffix, Before, After, Above and Below texts are re-kinded by where they stand,
// the appended-text site chosen, and the texts written as NX lines in four groups.

#include "dbio/src/UG/drafting/dimensions/text_rows.h"
#include "gco/records/dimension2.h"

// [in/out] a Prefix or Before text more than a text height off the value's line becomes
// Above, a Suffix or After text Below; sub-texts on one line of a multi-line appended text
// get one line number. 1 when line numbers were joined, else 0.
int arrange_appended_texts_dim2(gco::dimension2* dim);

// [in] row_limit: rows of *table (10 for the writers). [out] *rows: rows begun; *site: the
// appended-text site (0 none, 1 below, 2 after, 3 above, 4 before, 5 before and after, 6
// above or before with below); table: the texts by row; origin: (x, y) of the first
// sub-text of the last row begun. Warns of each text the site cannot keep and sets the
// part's appended-text preferences from the first appended sub-text. 0.
int associative_text_site_ug(const gco::dimension2* dim, int row_limit, int* rows, int* site,
                             text_row_table* table, double origin[2]);

// Writes the record's appended texts to the NX dimension (UF_DRF_set_appended_text) after
// re-kinding and joining its side texts in place (classify_side_texts_dim2). 0.
int set_appended_texts_ug(int dim_tag, gco::dimension2* dim);

// The same for a record whose frames are frame markers: kind 1 single, 2 composite;
// nframe_lines the frame rows. 0; -99 and nothing written for text neither horizontal nor
// vertical.
int set_framed_appended_texts_ug(int dim_tag, const gco::dimension2* dim, int kind,
                                 int nframe_lines);

// [in/out] side texts re-kinded by where they stand against the value text (Before,
// After, Below; a lone diameter sign before the value Fake) and Before, After and Below
// texts of one line joined into one block. 0.
int classify_side_texts_dim2(gco::dimension2* dim);

// [in/out] b's sub-texts joined into a: one like sub-text each gives one sub-text of both
// characters, else a gets b's sub-texts after its own and b none. 0; -1 and nothing
// changed when memory runs out.
int merge_text_blocks(gco::Gco_char_block2* a, gco::Gco_char_block2* b);

// Where the plain writer stands between blocks: the last-line point and the text angle.
struct appended_line_state {
  double xl = 0.0, yl = 0.0;
  double base_angle = 0.0;
  int main_font = 0;
};

// Adds one block to a group's lines in the plain writer: *row the group's current row,
// row_limit its rows. 0.
int appended_text_rows_ug(char axis, int* row, int row_limit, const gco::Gco_char_block2* block,
                          text_row_table* rows, appended_line_state* state);

// What the framed writer carries between blocks of all groups of one call.
struct framed_line_state {
  double line_ref = 0.0;
  int current_font = 0;
  int last_type = 0;
};

// Adds one block to a group's lines in the framed writer. A line beyond row_limit is
// dropped with "Warning TEXT ignored - for associative Dimension\n" and *row becomes
// row_limit: the group is full and later blocks are dropped without a warning. 0.
int framed_text_rows_ug(char axis, int* row, int row_limit, const gco::Gco_char_block2* block,
                        int block_index, text_row_table* rows, int kind, int nframe_lines,
                        int* in_frame, int* frame_lines, framed_line_state* state);

// Frame states of the plain writer's rows.
enum { UG_FRAME_NONE = 0, UG_FRAME_SINGLE = 1, UG_FRAME_COMPOSITE = 2 };

// Closes on row the stacked-text and frame codes left open.
void close_text_row_codes(int* frame, int* upper, int* lower, std::string* row);

// The plain writer's run-wide main font and written-preferences flag back to unset
// (reset_dimension_writer_state in drafting_prefs.h does this with the rest).
void reset_appended_texts_state();
