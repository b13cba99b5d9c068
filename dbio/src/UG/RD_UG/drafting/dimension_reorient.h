#pragma once
// A PMI dimension that the views showing it see from behind, redrawn in the first such view
// (orient_pmi_in_view): the decision, its text lines, its text area in view coordinates, the
// view's matrix while NX renders and its own matrix back.

#include <vector>

#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_types.h"

struct dim_view_turn {
  int on = 0;       // redrawn in the chosen view
  int rotated = 0;  // the text angle honoured too
  double a[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, at[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double v[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, vt[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  tag_t own_matrix = NULL_TAG, view_matrix = NULL_TAG;
  int holds_view = 0;
  int xflip = 0, yflip = 0;
  double h = 0, angle = 0;  // text height, text angle (radians)
  int ntexts = 0;
  std::vector<int> x_order, same_line, line, y_order, types;
  std::vector<double> length, x_offset, y;
  int nlines = 0, type2_pairs = 0;
  int last1 = -1, last2 = -1, last5 = -1, last67 = -1;
  int extents = 0;  // a text area exists
  double dim_extents[8] = {};
  double box_vec[3] = {0, 0, 0};
  double box_length = 0, box_height = 0;
};

// The text order of texts[0..n-1] for text height t->h (corner: the text box corner in the
// annotation plane): x-order with same-line partners, y-order, line numbers (1 the top),
// lengths, x offsets from the corner and the last text of each NX type.
void order_dim_texts(dim_view_turn* t, const nx_drf_draft_aid_text_info* texts, int n, const double corner[3]);
// Decides and prepares (mpi, mpr the dimension's preferences; h its text height). 0, or 1
// when the texts cannot be read ("DEBG : End ..." traced by the caller); the annotation
// keeps its own matrix.
int decide_dim_view_turn(tag_t tag, int subtype, const int* mpi, const double* mpr, double h, dim_view_turn* t);
// The graphics from `first` into the view, the view's matrix to the annotation and the
// record's parameter block again in it.
void enter_dim_view(tag_t tag, dim_view_turn* t, gco::dimension2* d, int first);
// The text blocks placed in the view's text area (when the texts are those decided on).
void place_dim_texts(dim_view_turn* t, gco::dimension2* d, nx_drf_draft_aid_text_info* texts, int n);
// The rendered strokes from `first` turned about Z by minus the text angle (when rotated).
void rotate_dim_strokes(const dim_view_turn* t, gco::dimension2* d, int first);
// The annotation's own matrix back when it holds the view's (log: the end-of-stroke line).
void leave_dim_view(tag_t tag, dim_view_turn* t, bool log);
