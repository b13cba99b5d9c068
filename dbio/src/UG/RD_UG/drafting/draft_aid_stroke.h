#pragma once
// A drafting aid or PMI annotation stroked into one dimension2: NX draws its text through
// the render callbacks (RD_drafting_aid2_stroke_UG, declared in pmi/pmi_stroke_services.h),
// with the leaders, arrows and lines of its annotation data. The helpers below are the
// stroker's own steps.

#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_types.h"

// The frame code of a text line: when the text from its first '<' begins with "<&60" or
// "<&70", the number n of the first of "<&1>" .. "<&15>" (tried in that order) found in the
// line; else -1. A null line is -1.
int get_fcf_symbol_code(const char* line);

// The class of an aid stroked as NX subtype `subtype`.
struct stroked_aid_class {
  int dim_type = 9;
  int sub_code = -1;          // the picture number's last two digits
  const char* kind = nullptr; // the PMI kind text, null: the caller's is kept
  int no_basic_leader = 0;
};
// The class by subtype; a weld label (is_weld) is a weld, subtype 3 with MPI 30 "Arrowhead 1
// Type" 6 a datum target; frame_code (0 or more: the first line with a code above 0) makes
// subtype 4 a frame.
stroked_aid_class classify_stroked_aid(int subtype, int is_weld, int arrowhead1_type, int frame_code);

// Moves the graphics of record d by (dx, dy) (line ends, arc centres) and colours them 255.
void move_sub_frame_graphics(gco::dimension2* d, double dx, double dy);
// The frame's origin turned by the orientation of d's first text: out[i] = sum_j orient[j][i]
// origin[j]. Identity without text.
void sub_frame_point(const gco::dimension2* d, const double origin[3], double out[3]);
// Moves the graphics of the record of slots[*slot_index] to annotation `tag`'s origin
// (lowered by the first sub-text's height when the aid has more than one line), turned as
// sub_frame_point does, and colours them 255. 0, or -1 (nothing moved) without a record.
int shift_sub_frame_graphics(tag_t tag, gco_slot* slots, const int* slot_index, int nlines);

// Leaders crossing a datum feature frame: every vertical (x within 0.001) or horizontal
// (y within 0.001) leader line of d that meets the frame's box `extents` (lower-left,
// lower-right, upper-left, upper-right x, y) along an edge moved 0.01 inwards shrinks to its
// end point ("INFO : Overlapping leader with datum frame - deleted"). The number shrunk.
int drop_leaders_across_frame(gco::dimension2* d, const double extents[8]);
