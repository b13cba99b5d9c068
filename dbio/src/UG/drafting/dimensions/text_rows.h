#pragma once
// NX drafting text in rows: the fixed row table (at most 132 characters a row, 600 in the
// rows up to the one written), the growing row list, the line steps between sub-text
// origins, and the layout of a GCO text block into rows with their origins.

#include <optional>
#include <string>
#include <vector>

#include "gco/records/dimension2.h"

constexpr int UG_TEXT_ROW_CHARS = 132;
constexpr int UG_TEXT_TOTAL_CHARS = 600;
constexpr int UG_TEXT_ROWS = 100;

// Rows of NX text; a row past the end of the vector counts as empty.
using text_row_table = std::vector<std::string>;
// Rows that may be absent (no row at all) or hold text.
using dim_text_rows = std::vector<std::optional<std::string>>;

// Appends text to row `row` of table, of which nrows rows may be used. 0 appended; 1 when
// row is not within 0..nrows-1; 2 when rows 0..row and text would hold more than 600
// characters; 3 when the row would hold more than 132. Nothing is appended in cases 1-3,
// which write their warnings.
int append_fixed_text_row(text_row_table* table, int nrows, const std::string& text, int row);

// Appends text to row `row` of rows (an absent row gets a copy). 0, or 1 with a warning
// and nothing appended when row is not within 0..nrows-1.
int append_dim_text_row(dim_text_rows* rows, int nrows, const std::string& text, int row);

// Text lines between the coordinate ref and s's origin on the axis ('x' along x, 'n' none,
// any other along y): the sub-text's own origin when it is absolute, else the block's.
// A relative sub-text whose nline lies beyond row + 1 gives 1. The tolerance is 0.1 of
// the height, or the height times QV_LINE_DEPTH_INCR. 0 for axis 'n', a null sub-text or
// block, or a line step (height times line spacing) that is not above 0.
int count_line_steps(const gco::stxt* s, int row, const gco::Gco_char_block2* block, double ref,
                     char axis);

// Appends to *origins the (x, y) origins of rows 0..n-1 of table for a block of width W
// and total height H anchored at (x, y) less (ref_x, ref_y): the base point lies h W back
// along the base line and v H down across it (h, v 0, 0.5, 1 by the block's justification,
// the base line at the block's base angle); row i lies the heights of the rows below it
// above the base point (a composite frame's row half its own height less, a compartment
// row its own height less); heights[i] is row i's height. 0, or -1 (nothing appended) for a null block or
// fewer than n heights.
int place_text_rows_ug(const gco::Gco_char_block2* block, const text_row_table& table, int n,
                       double x, double y, double width, const std::vector<double>& heights,
                       double total_height, double ref_x, double ref_y,
                       std::vector<double>* origins);

// Lays the block out into NX rows: appends the rows to *rows (absent for the empty row of
// an absolute sub-text) and their (x, y) origins to *origins; *nrows and *norigins count
// what this block added. Sub-texts of a "KAN" font and all after them are left to the
// multi-byte note writer. Returns 0; -1 for a null block.
int layout_text_block_ug(const gco::Gco_char_block2* block, double ref_x, double ref_y,
                         std::vector<double>* origins, int* norigins, int* nrows,
                         dim_text_rows* rows);
