#pragma once
// Stroking one annotation into its rendered form: a new record of the same dim_type with
// sub_type 99, one blank "Fake" text, the input's graphics (terminator symbols stroked),
// its datums, and its text as line graphics; framed lines are first fitted into the frames
// the source system recorded (frame extents, or the annotation's extents box).

#include <vector>

struct attributes;
struct gco_block;
namespace gco {
struct dimension2;
}

// Replaces the annotation in slot id by its rendered form. 0; -1 when the slot holds no
// annotation (slot unchanged). Environment: QV_FRAME_FIT_FAC (fit factor, default 0.5),
// QV_FIT_MAX_TRIES (tries per framed line, 1-5, default 2).
int stroke_dim2(gco_block* block, int id);
// [out] out: the new rendered record for dim2 (see above; no graphics yet).
void create_stroke_dummy_dim2(gco::dimension2** out, const gco::dimension2* dim2);
// [out] boxes: every double of the entity's QV_ATTR_FRAME_EXTENTS (6 per frame: min x, y,
// z, max x, y, z), nframes their count / 6. 1 when found, else 0.
int get_frame_extents_list(gco_block* block, int id, int* nframes, std::vector<double>& boxes);
// [out] values: the 9 doubles of the first QV_ATTR_DIM_EXTENTS_ROT (444446) when it is of
// kind 'd' with exactly 9 values: 1; else 0.
int get_dim_extents_rot_attr(const attributes* attrs, double values[9]);
// Adds dx to the origin x of every absolute sub-text of text line (nothing for a line
// outside the texts).
void shift_absolute_stxt_x(gco::dimension2* dim2, int line, double dx);
// Adds dy to the origin y of every absolute sub-text: of text line when which > 0, else of
// every text.
void shift_absolute_stxt_y(gco::dimension2* dim2, int which, int line, double dy);
