#pragma once
// Frame definitions of the drawing-frame recognition: the definition file
// (QV_FRAME_DEFN_FILE), the matchers of its text, line and arc templates against drawing
// entities, and the mapping of a model point into a view's drawing coordinates.

#include <string>
#include <vector>

#include "gco/records/conic.h"
#include "gco/records/dimension2.h"
#include "gco/records/string.h"
#include "gco/records/view.h"

// One text block of a frame text; `matched` is the block that matched it, -1 while none.
struct frame_text_data {
  int matched = -1;
  int orientation = 0;
  double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // by rows, as read
  double position[3] = {0, 0, 0};
  std::vector<std::vector<int>> values;  // character codes of each line
  int value_limit = 0;                   // lists the TEXT_DATA line announced
};
// Templates of one frame figure; `matched` is the slot that matched it, -1 while none has.
struct frame_text {
  int matched = -1;
  std::vector<frame_text_data> data;
  int data_limit = 0;  // entries the TEXT line announced
};
struct frame_line {
  int matched = -1;
  double ends[6] = {0, 0, 0, 0, 0, 0};
};
struct frame_conic {
  int matched = -1;
  double radius = 0.0;
  double centre[3] = {0, 0, 0};
  double vec[3] = {0, 0, 0};  // the arc's local x axis
  double angles[2] = {0, 0};
};
struct frame_definition {
  std::string name;
  int marker = -1;  // slot of the detail made for it, -1 until one is made
  double extents[4] = {0, 0, 0, 0};
  std::vector<frame_text> texts;  // the first is the anchor
  std::vector<frame_line> lines;
  std::vector<frame_conic> conics;
  int text_limit = 0, line_limit = 0, conic_limit = 0;  // the NTEXT counts
};

// Definitions of the file named by QV_FRAME_DEFN_FILE (lines cut to 512 characters).
// [out] defs: one per FIGURE block met, even on failure. 0; -2 when the variable is not
// set ("QV_FRAME_DEFN_FILE not set - no frame definitions available\n"); -1 when the
// file cannot be opened ("Error in frame definition file access\n", "file %s cannot be
// opened\n", read error flag) or on a format failure: a FIGURE line not followed by
// NTEXT and EXTENTS, a TEXT_ORIENT not followed by two more, a keyword line whose numbers
// do not read, or a negative count.
int rd_frame_defn_file(std::vector<frame_definition>& defs);
// The same from the text of a definition file (fuzzing, tests); no file messages.
int parse_frame_definitions(const std::string& text, std::vector<frame_definition>& defs);
// Empties the definitions.
void free_frame_defns(std::vector<frame_definition>& defs);

// The figure text against a dimension2's text blocks (as many as its entries; a block's
// line k is the codes of its sub-texts of line number k + 1). Every block must match an
// unmatched entry of equal line count, orientation code and codes; the first match fixes
// the offset (block origin minus entry position) unless offset_given, later ones must lie
// within the tolerance of it. [in/out] offset: handed out when not given and found;
// figure's entries' matched flags. 0 or -1 (offset untouched).
int match_frame_text(frame_text& figure, const gco::dimension2* text, int offset_given, double offset[3],
                     double tolerance);
// A one-segment two-point string against the line moved by offset, either way round
// (sum of the absolute coordinate differences within the tolerance at both ends). 0 or -1.
int match_frame_line(const frame_line& figure, const gco::string* line, const double offset[3], double tolerance);
// An arc ('a') against the conic moved by offset: centre (orient x vertex) and radius each
// within the tolerance and together within 4 x tolerance; the local x axis and the angles
// within 0.001 together. 0 or -1.
int match_frame_conic(const frame_conic& figure, const gco::conic* arc, const double offset[3], double tolerance);
// A model point in the view's drawing coordinates: the first two model-to-draw rows times
// the scale, then rotated by draw_angle (radians) and moved by draw_tr when draw_data is
// 1, else moved by the model origin. [out] *x, *y. 0, or -1 for a null argument.
int view_model_to_drawing(const gco::view* view, const double point[3], double* x, double* y);
