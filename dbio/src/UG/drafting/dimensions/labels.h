#pragma once
// Text and GD&T annotations with leaders or frames as one NX label, or one NX GD&T symbol
// when they have no leader; a label that cannot be one returns without an object so the
// dimension writer falls back to the assorted-parts forms.

#include "dbio/src/UG/drafting/dimensions/text_rows.h"
#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// The dimension2 of slot gco_id (drawing: its drawing's slot, -1 model or none). 0 with
// *tag set when an object was made (0 also when the builders made none); -1 when it is
// not written as a label (too many leaders, frames or termination symbols, vertical
// leaders, a surface-reference shape, no text, frames that do not fit, or a failed WCS).
int wr_label_ug(gco_block* block, int count, int gco_id, int drawing, tag_t* tag);

// The same for a label whose frames are drawn as graphics: an assorted-parts dimension
// with frames, without the label writer's shape checks.
int wr_label_frame_graphics_ug(gco_block* block, int count, int gco_id, int drawing, tag_t* tag);

// Rows of a label whose frames have NX frame codes, then the object. axis 'x', 'y' or 'n'
// (the first text's base angle); (dx, dy) the drawing offset. The result of the last row
// append (0 normally) or -1 (a frame drawn by graphics, or the object's creation failed).
int build_label_text_ug(gco_block* block, int count, int gco_id, int drawing,
                        const gco::dimension2* d, double dx, double dy, char axis, tag_t* tag);

// Rows of a label whose frames are drawn as graphics (frame kind 1 single, 2 composite;
// frame_lines its rows), then the object at the last row's origin. 0 or -1.
int build_framed_label_ug(gco_block* block, int count, int gco_id, int drawing,
                          const gco::dimension2* d, double dx, double dy, char axis, int kind,
                          int frame_lines, tag_t* tag);

// The NX label (or GD&T symbol, without a leader) of rows 0..nrows-1 at (x, y, z) less the
// drawing offset, attached to the record's first datum in its view where one is found
// (else at the drawing position). d the record to write (the entity's or a copy). 0 with
// *tag, or -1 (no object; the error flag set where NX refused).
int create_label_ug(gco_block* block, int count, int gco_id, const gco::dimension2* d,
                    const text_row_table& rows, int nrows, double x, double y, double z,
                    double dx, double dy, int drawing, tag_t* tag);

// KWQ mode: NX's text-above-leader option for the next label from QV_TEXT_LEADER, else 3
// or 7 by where the frame lies beyond the last leader's end along the line axis; nothing
// without leaders or frames or on axis 'n'. The NX status (0 when nothing was set).
int set_text_leader_ug(const gco::dimension2* d);

// 'y' for a base angle of 0, 'x' for 90 degrees (1e-5), else 'n'; 'y' without texts.
char label_line_axis(const gco::dimension2* d);
