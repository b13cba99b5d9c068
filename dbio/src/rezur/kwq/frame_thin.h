#pragma once
// Frame definitions of the drawing-frame recognition and the matchers and view mapping it
// uses, in the form this build has: the definition file reader and the matchers come
// later. With the file not named the loader does what the full one does; everything else
// says "not available in this build" and fails.

#include <string>
#include <vector>

#include "gco/records/conic.h"
#include "gco/records/dimension2.h"
#include "gco/records/string.h"
#include "gco/records/view.h"

// Templates of one frame figure; `matched` is the slot that matched it, -1 while none has.
struct frame_text_data {
  int matched = -1;
  int orientation = 0;
  double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double position[3] = {0, 0, 0};
  std::vector<std::vector<int>> values;  // character codes of each line
};
struct frame_text {
  int matched = -1;
  std::vector<frame_text_data> data;
};
struct frame_line {
  int matched = -1;
  double ends[6] = {0, 0, 0, 0, 0, 0};
};
struct frame_conic {
  int matched = -1;
  double radius = 0.0;
  double centre[3] = {0, 0, 0};
  double vec[3] = {0, 0, 0};
  double angles[2] = {0, 0};
};
struct frame_definition {
  std::string name;
  int marker = -1;  // slot of the detail made for it, -1 until one is made
  double extents[4] = {0, 0, 0, 0};
  std::vector<frame_text> texts;  // the first is the anchor
  std::vector<frame_line> lines;
  std::vector<frame_conic> conics;
};

// [out] defs. QV_FRAME_DEFN_FILE not set: "QV_FRAME_DEFN_FILE not set - no frame definitions
// available\n" (error printer) and -2. Named: "not available in this build", the read error
// flag, -1 (defs empty).
int rd_frame_defn_file(std::vector<frame_definition>& defs);
// Empties the definitions.
void free_frame_defns(std::vector<frame_definition>& defs);
// Template against a drawing entity; the offset moves the template. Here: "not
// available in this build", -1.
int match_frame_text(frame_text& figure, const gco::dimension2* text, int offset_given, double offset[3],
                     double tolerance);
int match_frame_line(const frame_line& figure, const gco::string* line, const double offset[3], double tolerance);
int match_frame_conic(const frame_conic& figure, const gco::conic* arc, const double offset[3], double tolerance);
// A model point in the view's drawing coordinates. Here: "not available in this build", -1.
int view_model_to_drawing(const gco::view* view, const double point[3], double* x, double* y);
