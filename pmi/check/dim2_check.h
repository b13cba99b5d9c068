#pragma once
// The dimension consistency check: a pass over the block that repairs every annotation
// (dimension2) not yet rendered. The record check works on a copy of the record; every
// problem it finds is one counted debug line "<ERR-DIM2> : GCO_ID=...", and the copy takes
// the record's place only when that count is not 0, so silent repairs reach the block only
// together with a reported problem.
//
// Conventions of every routine of pmi/check/: text t and sub-text s are indices into the
// working copy's lists; `gco_id` is the slot index, never the slot's id; origins are in the
// drawing plane (x, y) with the text's own z.

#include <climits>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/records/dimension2.h"

// Summary of one text that the stages fill in and read.
struct tparam {
  double height = 0.0, width = 0.0, line_spacing = 0.0, inter_char_spacing = 0.0;
  double base_angle = 0.0;
  double origin[3] = {0.0, 0.0, 0.0};
  int colour = 0;
  int is_stxt = 1;
  int err_stxt = 0;
  int stxt_frame = 0;
  int characteristic = 0;
  int tot_chars = 0, tot_chars_actual = 0;
  int err_text = 0;
  int text_frame = 0;
  int nl_char = 0;
  int tol_val = 0;   // entry 0: the record has values
  int tol_type = 0;  // entry 0
  char tol_show = ' ';  // entry 0
  char justification = ' ', vjustification = ' ', horiz_just = ' ', proportional = ' ';
  char mirror = ' ', direction = ' ';
};

// What the stages of one record check share; reset at the start of every call.
struct dim2_check_context {
  double box_min[3] = {0.0, 0.0, 0.0};
  double box_max[3] = {0.0, 0.0, 0.0};
  int frame_extents_found = 0;
  int dim_extents_found = 0;
  double extents[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};  // p0..p3 (x, y), then the turn angle
  double base_angle_calc = 0.0;
  int rotated = 0;
  int base_angle_from_lines = 0;
  int dim_mode = 0;  // 1 for true dimensions
  // Text roles (index of the last text of each, -1 when none) and their counts.
  int use_val = -1, simple = -1, prefix = -1, suffix = -1, above = -1, below = -1, tolerance = -1;
  int nvalue = 0, nsimple = 0, nprefix = 0, nsuffix = 0, nabove = 0, nbelow = 0, ntolerance = 0;
  int counted = 0;
  int tol_flags = 0;  // 1 upper tolerance text, 2 lower, 3 both
  int lines_value = 0, lines_prefix = 0, lines_suffix = 0, lines_above = 0, lines_below = 0;
  int nl_total = 0;  // line-feed characters found in all sub-texts
  // The graphics counts of the entry checks: leaders, dimension lines, their symbols.
  int nleaders = 0, ndim_lines = 0, graphics_symbols = 0;
  // Text placement.
  int extra_lines = 0, total_lines = 0;
  double yoff = 0.0, prefix_width = 0.0, tol_width = 0.0, below_off = 0.0;
  double prefix_fac = 1.05;  // the running prefix factor
  double frame_fac = 1.0;
  int framed = 0;  // a framed text exists
  // Frames: every framed text in text order (the texts stage 15 adds too).
  std::vector<int> frame_list;
  double frame_length = 0.0, frame_graphic_extent = 0.0;
  int graphics_flag = 0;  // a visited frame names outline graphics
  int split_flag = 0;     // 1 split-circle text frame, 2 one whose length and height differ
  int leader_count = 0;
  int moved_frame_type = 0;  // last type given to sub-text frames moved from a text frame
  double half_frame_length = 0.0;
  int rhombus = 0, circle = 0;  // outlines drawn so far
};

// One call of the record check: the block, the annotation's slot index, the working copy,
// the problem count, one tparam entry per text and the shared context.
struct dim2_check {
  gco_block* block = nullptr;
  int gco_id = -1;
  gco::dimension2* dim2 = nullptr;  // the working copy
  int count = 0;
  std::vector<tparam> tparams;
  dim2_check_context ctx;
};

// The pass: every slot with an id of 0 or more whose header names a dimension2 that is not
// rendered (dim_type 23 or 24, sub_type -2 or 99) is normalised in place
// (resolve_stxt_origin_modes, split_framed_text) and checked. Returns the sum of the
// problem counts.
int preprocess_dim_consistency(gco_block* block);
// Checks and repairs the annotation in slot gco_id; returns its problem count. The slot's
// record is replaced by the repaired copy only when the count is not 0. A record without
// texts is reported and leaves the block (slot id -1); the result is then 0. A slot that
// holds no dimension2 is left alone (0).
int check_dim2_consistency(gco_block* block, int gco_id);
// In place on the slot's record: upper and lower sub-text origins become relative, a lower
// one moving down a line (the text's line count following). Always 0.
int resolve_stxt_origin_modes(gco_block* block, int gco_id);
// Rebuilds a single multi-line text whose framed and unframed sub-texts alternate as one
// text per run, each raised to its place in the block of lines. 1 when the slot's record
// was replaced, else 0 (nothing changed).
int split_framed_text(gco_block* block, int gco_id);
// Sets the sub-text list of every text whose nstxt is 0 to null; true when any was cleared.
bool clear_empty_stxt_lists(gco::dimension2* dim2);
// Writes "<ERR-DIM2> : " and message as one debug line and adds 1 to *count.
void report_dim2_error(const std::string& message, int* count);
// The entry's defaults: is_stxt 1, other numbers 0, the characters blank.
void init_tparam(std::vector<tparam>& tparams, int index);
// Debug listing of the first n entries.
void dump_tparam(int gco_id, const std::vector<tparam>& tparams, int n);

// Helpers the stages share.
// The text at t, or null when t is outside the list.
gco::Gco_char_block2* dim2_text_at(gco::dimension2* d, int t);
// The sub-text at s of text x, or null.
gco::stxt* dim2_stxt_at(const gco::Gco_char_block2* x, int s);
// True for a sub-text whose string holds UTF-8 bytes (font -2).
bool stxt_is_utf8(const gco::stxt* s);
// The UTF-8 bytes of a font -2 sub-text, bounded by its buffer of 4 * nchars bytes.
std::string stxt_utf8_bytes(const gco::stxt* s);
// Line numbers and counts come from files: one more, and the lines from first to last,
// stop at the int range instead of wrapping.
inline int dim2_next_line(int n) { return n < INT_MAX ? n + 1 : n; }
inline int dim2_line_span(int first, int last) {
  const long long n = static_cast<long long>(last) - first + 1;
  return n > INT_MAX ? INT_MAX : (n < INT_MIN ? INT_MIN : static_cast<int>(n));
}
// Formats a "GCO_ID=..." message and reports it to c.count; a NUL character (an empty
// justification shown with %c) is dropped so that the line is written whole.
void dim2_report(dim2_check& c, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
