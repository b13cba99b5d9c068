#pragma once
// Frames that a dimension2 draws as loose line graphics around some of its texts, turned
// into frame markers on texts and sub-texts of a deep copy, for the NX text writers:
//   sub-text frame present          a frame cell starts here ([0]: separator in front)
//   text frame with 1 graphic       a separator follows the text
//   text frame with 2 graphics      a new frame row follows the text
//   text frame with any other count the frame ends after the text
// The source record is never changed; every list is sized by the record itself.

#include <vector>

#include "gco/records/dimension2.h"

// Within-frame range of a pass over some texts: first and last (text, sub-text) found
// inside the frame box, -1 until found.
struct frame_text_range {
  int first_text = -1;
  int first_stxt = -1;
  int last_text = -1;
  int last_stxt = -1;
};

struct frame_separator {
  int graphic = 0;   // index into the dimension's graphics
  double pos = 0.0;  // cross coordinate
  double len = 0.0;  // extent along the line axis
  bool used = false;
};

struct frame_row_entry {
  double pos = 0.0;
  int graphic = 0;
  bool used = false;
};

// Working data of one analysis; owns the template frame.
struct frame_work {
  char mode = 0;                 // 'y': lines differ in y; 'x': lines differ in x
  gco::dimension2* d = nullptr;  // the copy, not owned
  std::vector<int> value, prefix, suffix, gdt;
  int npref_frame = 0;
  int nsuff_frame = 0;
  std::vector<double> frame_pos;  // sorted ascending after find_frame_pos
  double cross_min = 100000.0;
  double cross_max = 0.0;
  std::vector<frame_separator> seps;
  double min_sep_len = 100000.0;
  double max_sep_len = 0.0;
  std::vector<std::vector<frame_row_entry>> rows;  // row 0: band of the two highest positions
  gco::dim2_frame* tmpl = nullptr;                 // owned
  frame_text_range pref_range, suff_range;
  int pref_inside = 0;
  int suff_inside = 0;
  int sep1 = -1;  // list index into seps
  double sep1_pos = 0.0;
  double sep1_len = 0.0;
  int sep2 = -1;  // graphic index
  int kind = 0;   // 1 single, 2 composite
  int v = -1;     // label: first value text
  frame_work() = default;
  frame_work(const frame_work&) = delete;
  frame_work& operator=(const frame_work&) = delete;
  ~frame_work();
};

// [in] src read only. [out] copy: a deep copy, the caller's whatever the result; kind 1
// single, 2 composite; nframe_lines the frame rows. 0 when done or not applicable (first
// text's base angle neither 0 nor 90 degrees within 1e-5: no copy, outputs untouched);
// 99 when no first separator was found or no text carries a frame to copy markers from
// (the caller discards the copy). frame_lines is the caller's frame line count (unused
// for sizing: the lists grow with the record).
int adjust_dim_frames(const gco::dimension2* src, gco::dimension2** copy, int* kind,
                      int* nframe_lines, int frame_lines);

// The same for a label, whose frame holds its value texts: texts are re-typed around the
// frame, the GD&T text moved to the front of the value texts, and the kind judged by the
// number of text lines against frame positions. 99 also when those do not fit.
int adjust_label_frames(const gco::dimension2* src, gco::dimension2** copy, int* kind,
                        int* nframe_lines, int frame_lines);

// Box of the graphics of type and sub_type (lines): 0, or 1 with all four 0 when none. The
// box starts from the first matching line, so it holds at any coordinates.
int dim_graphics_extent(const gco::dimension2* d, double* min_x, double* min_y, double* max_x,
                        double* max_y, int type, int sub_type);

// A deep copy with its own graphics list; null for a null frame or no memory (reported).
gco::dim2_frame* preprocess_dim_frames(const gco::dim2_frame* f);

// Over the texts of list (entries below 0 skipped): a text with a sub-text inside the
// closed box gets a copy of tmpl (when given) unless it has a frame with graphics, +1 to
// *framed; a text with none inside loses its frame with graphics, -1. *inside is only ever
// set; range receives the first and last sub-text inside. group labels the traces. 0.
int assign_frames_in_box(gco::dimension2* d, const gco::dim2_frame* tmpl,
                         const std::vector<int>& list, double min_x, double min_y, double max_x,
                         double max_y, int* framed, int* inside, frame_text_range* range,
                         const char* group);

// Line coordinates of the sub-texts of the group "value", "before" (prefix group) or
// "after" (suffix group), one per line: within 0.001 of one listed counts as it. 0.
int find_text_pos(const gco::dimension2* d, char mode, std::vector<double>* pos,
                  const char* group);

// Frame lines (type 4, sub_type 0) of w.d: each made to run low to high on the mode axis
// (in the record), frame positions, cross extent, separators and their lengths. 0.
int find_frame_pos(frame_work* w);

// Steps shared by both analyses, on w.d and w.
void squeeze_gdt_text(frame_work* w, int text);
int choose_first_separators(frame_work* w);  // 0, or 99 without a first separator
void build_sep_rows(frame_work* w);
// The last text of the range in force at the end, -1 when no range was set.
int insert_frame_seps(frame_work* w, int first_framed);
void insert_frame_seps_label(frame_work* w);
void complete_frame(frame_work* w, int text);
void set_frame_font_to_def(frame_work* w);
void set_frame_font_to_def_label(frame_work* w);
