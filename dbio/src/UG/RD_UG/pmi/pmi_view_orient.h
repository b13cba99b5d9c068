#pragma once
// Whether a PMI annotation reads the right way round in the modelling views that show it,
// the matrices to turn it into a view where it does not, and small NX probes the stroking
// drivers ask before they stroke a PMI annotation. A 3 x 3 matrix is nine doubles by rows,
// each row an axis (X, Y, Z) in model coordinates.

#include <string>
#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// One view that shows the annotation.
struct PMI_view_struct {
  std::string view_name;  // whole, as NX gives it
  tag_t view_tag = 0;
  double view_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // the view's; a flipped view's: the corrected annotation matrix
  int orient_status = 1;  // 0 flipped, 1 ok, 2 iso
};
constexpr int PMI_VIEW_FLIPPED = 0;
constexpr int PMI_VIEW_OK = 1;
constexpr int PMI_VIEW_ISO = 2;

// 1 when every element of a and b differs by at most tol, else 0.
int matrices_match(const double a[9], const double b[9], double tol);

// [out] views (replaced), count: one record per view of annotation `tag` in NX's order,
// compared with the annotation matrix `a` (QV_VIEW_MATRIX_TOL, default 0.5). A view where the
// annotation stays flipped and that is not the work view at entry becomes the work view of
// the current layout, and stays so. 0 (also for no view and after an NX exception: count 0),
// or -1 when the records cannot be had (count 0).
int check_pmi_orient_in_views(tag_t tag, const double a[9], std::vector<PMI_view_struct>* views,
                              int* count);
// The same for a dimension whose text has a base angle (radians): when it exceeds 0.001 in
// size, `a` is turned by it about Z (R x a) before the first view is classified, in the
// caller's storage.
int check_pmi_orient_in_views2(tag_t tag, double a[9], std::vector<PMI_view_struct>* views,
                               int* count, double base_angle);

// [out] offset, position, box: the annotation that annotation `tag`'s associative origin is
// stacked on, the alignment value and that annotation's box (8 doubles: lower-left,
// lower-right, upper-left, upper-right as x, y). 0 when found, -1 otherwise (outputs
// untouched).
int check_pmi_aligned_origin(tag_t tag, tag_t* offset, int* position, double box[8]);

// A stroking routine of the drafting read-back (tag, sub-type, slot array, slot index).
using pmi_stroke_fn = int (*)(tag_t, int, gco_slot*, int*);
// Strokes annotation `offset` (NX type 25 through `aid_stroke`, 26 through `dim_stroke`)
// into a scratch slot with the PMI pcurves switch off, and copies its box out. The switch
// and the scratch slot are restored and released on every exit, exceptions included. 0 with
// the box, -1 otherwise.
int stroke_offset_annotation_box(tag_t offset, int type, int subtype, double box[8],
                                 pmi_stroke_fn aid_stroke, pmi_stroke_fn dim_stroke);

// [out] flag: 1 for a reference dimension (or one of tolerance type 13), 0 for another
// dimension, untouched for an object that is not a dimension (or after an NX exception).
// Always 0.
int check_dim_reference_type(tag_t tag, int* flag);

// 1 when the drafting object is a PMI line weld, else 0 (also after an NX exception).
int is_weld_symbol(tag_t tag);

// 1 when NX gives the drafting object's type and its sub-type is 1, 2, 3, 4 or 10, else 0.
int is_orientable_draft_aid(tag_t tag);

// Back to a new run: the tolerance lines are written again.
void reset_pmi_view_orient_state();
