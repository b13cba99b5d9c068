#pragma once
// The texts of a label whose frame compartments are drawn as graphics, as NX rows in which
// the compartments of a frame sit side by side between frame codes, with one origin per
// row.

#include <array>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/text_rows.h"
#include "gco/records/dimension2.h"

// One (x, y, z) origin per row; only x and y are written.
using text_row_origins = std::vector<std::array<double, 3>>;

// Lays the label's text blocks into rows 0..99 of table: axis 'x' measures lines along x,
// any other along y; kind 1 a single frame, 2 a composite one (others are taken as single
// after a message); frame_lines the number of frame lines the frame spans. origins grows
// to 100 rows when shorter. *last_row is the last row used. 0, or -1 after an error
// message (no sub-text in the first block, or a relative first sub-text) or a failed
// append. The start row of a frame gets its origin from the frame line.
int process_frame_text_ug(const gco::dimension2* dim, char axis, int kind, int frame_lines,
                          text_row_table* table, int* last_row, text_row_origins* origins);

// The same into a growing row list, for rows placed each at its own origin: the start row
// of a frame keeps the frame line's position across the lines only.
int process_frame_text2_ug(const gco::dimension2* dim, char axis, int kind, int frame_lines,
                           dim_text_rows* rows, int* last_row, text_row_origins* origins);
