#pragma once
// Checks of dimensions made in NX against the GCO dimensions they were made for: read back
// through the annotation walk, so a dimension attached to the wrong ends is found and
// retried; and the two refusals of the drawing writer.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"

// 0 the created dimension `tag` stands; 1 its value differs from dim's first value (as
// rounded to the first value's precision and converted to its units); -2 its shown value
// differs from the GCO value text by more than a first tolerance explains; 1 also when the
// value text block has no sub-texts. Without a value: 0. Without an appearance or first
// value block the value is judged unrounded at 0.0001; without tolerances none is added.
int check_created_dim(const gco::dimension2* dim, tag_t tag);

// 0 stands; 1 the shown angle differs; 2 the arc radii differ by a ratio above the limit
// (2.0; QVL_ANGULAR_DIM_TOL in KWQ mode); 3 an arrow lies farther from its GCO arrow than
// the factor (0.35; QVL_ANGULAR_DIM_ARROW_TOL in KWQ mode) times the GCO radius, tested when
// the angle in whole degrees divides 360, or always with QVL_CHECK_ARROW_POS. view_offset
// (x, y) is taken off the GCO arrows. A dimension without an arc as first graphic has no
// radius to compare and no arrow test. text_distance is not used. [out] measure (may be
// null): for 2 the radius ratio, for 3 the larger arrow distance over the GCO radius; 0 else.
int check_created_angular_dim(const gco::dimension2* dim, tag_t tag, double text_distance,
                              const double view_offset[2], double* measure = nullptr);

// The value of a value text: the first number, or the mean of the first two when they are
// joined by '-' or '!' or lie within 0.2 or 1% of each other; commas read as points. The
// text is not changed. Returns 0.
int parse_dim_value_text(const char* text, double* out_value);

// 1 when the dimension lines along the text's axis leave gaps or the text is neither
// horizontal nor vertical, 0 otherwise (also without graphics, and for two lines of an ANSI
// dimension or with outward arrows).
int dim_line_has_gaps(const gco::dimension2* dim, int dim_line_count);

// datum_ids[i] the GCO id of objects[i]'s entity (negative or out of range: unknown).
// 2 a drawing datum already shares the model datum's view; 1 it took that view; otherwise 0
// when fewer than two objects, QV_ALLOW_ALL_DATUM_VIEWS is set or objects 0 and 1 share a
// view, else -99.
int check_datum_views(gco_block* block, int slot_count, int drawing, const int* datum_ids,
                      int count, nx_drf_object* objects);
