#pragma once
// Drawings of the work part: creating, opening and renaming them, their views and member
// views, view display, out-of-date state (DRAW), and the legacy drawing routines. Each drawing
// (type 62) has its sheet view "<name>@0"; a drawing made or opened becomes the current one
// and the part goes to the drawing display state. The display state routines are in
// uf_objects.h.

#include "platform/nxopen/uf_types.h"
#include "platform/nxopen/uf_views.h"

// The standard sizes of size states 0 (metric) and 1 (English): code -> height x width
// (types.md).
constexpr int UF_DRAW_METRIC_SIZE = 0;
constexpr int UF_DRAW_ENGLISH_SIZE = 1;
constexpr int UF_DRAW_CUSTOM_SIZE = 2;

// How a model view is placed on a drawing (UF_DRAW_initialize_view_info). Flags 0/1.
struct nx_view_info {
  int view_status = 0;    // 1 active
  int anchor_point = 0;   // 0 the reference point is the view's centre
  double view_scale = 1.0;
  int use_ref_pt = 0;
  int inherit_boundary = 0;
  int keep_settings = 0;  // ours: the member view takes the model view's display settings
};

// Creates drawing `name` (1-130 letters, digits, blanks, "-_."; 990012 when a drawing has it)
// of `info`: size state 0 or 1 with info->size_code a standard size (its height and width
// from the table), 2 with height and width > 0; units 1 or 2, projection 1 or 2, scale > 0.
// It becomes the current drawing, with its sheet view.
int UF_DRAW_create_drawing(const char* name, const nx_drawing_info* info, tag_t* drawing);
// Makes the drawing current (drawing display state).
int UF_DRAW_open_drawing(tag_t drawing);
// Renames a drawing and its sheet view.
int UF_DRAW_rename_drawing(tag_t drawing, const char* name);
// [out] the current drawing, NULL_TAG when none.
int UF_DRAW_ask_current_drawing(tag_t* drawing);
// [out] the member views of a drawing, in the order placed (UF_free; null when none).
int UF_DRAW_ask_num_views(tag_t drawing, int* count);
int UF_DRAW_ask_views(tag_t drawing, int* count, tag_t** views);
// [out] the drawing's sheet view.
int UF_DRAW_ask_view_of_drawing(tag_t drawing, tag_t* view);
// The part's automatic update of drawings, 0 or 1.
int UF_DRAW_ask_auto_update(int* on);
int UF_DRAW_set_auto_update(int on);
// [out] 1 when the drawing (one of its member views) or member view needs an update.
int UF_DRAW_is_object_out_of_date(tag_t object, int* out_of_date);
// A view's hidden-line and edge display (uf_views.h), section display of a section view.
int UF_DRAW_ask_view_display(tag_t view, nx_view_display* display);
int UF_DRAW_set_view_display(tag_t view, const nx_view_display* display);
int UF_DRAW_ask_sxview_display(tag_t view, nx_sxview_display* display);
int UF_DRAW_set_sxview_display(tag_t view, const nx_sxview_display* display);
// Turns a member view on its sheet (degrees).
int UF_DRAW_set_view_angle(tag_t view, double degrees);
void UF_DRAW_initialize_view_info(nx_view_info* info);
// Places model view `view` on `drawing` at `ref_point` (sheet coordinates) as member view
// "<view>@<n>" (n counts the part's member views from 1), with the model view's orientation,
// centre and display, at info->view_scale (> 0). The drawing becomes out of date.
int UF_DRAW_import_view_nocheck(tag_t drawing, tag_t view, const double ref_point[2],
                                const nx_view_info* info, tag_t* member_view);
// Sets a member view's boundary xmin ymin xmax ymax (sheet coordinates; max above min).
int UF_DRAW_define_view_manual_rect(tag_t view, const double rect[4]);
// A simple section view "SX@<n>" (numbered with the member views) of member view `parent` on
// `drawing` at `scale` (> 0) and `ref_point`: the cut runs along `cut_dir` and the viewer
// looks along `arrow_dir`, both in the parent view's axes (sheet X, Y, Z); X = the cut, Z =
// -the arrow made square to it. The cut position `cut_point` (sheet coordinates of the
// parent; ours: NX takes a drafting object there) places the view's section line, made on the
// drawing's sheet (types.md).
int UF_DRAW_create_simple_sxview(tag_t drawing, double scale, const double cut_dir[3],
                                 const double arrow_dir[3], tag_t parent,
                                 const double cut_point[3], const double ref_point[2],
                                 tag_t* view);
// [out] 1 when the view is a section view.
int UF_DRAW_is_sxview(tag_t view, int* is_section);
// Updates the member views of drawing `drawing_name` ("" every drawing); `option` 0, `views`
// "" (all).
int UF_DRF_update_views(const char* drawing_name, int option, const char* views);

// [out] the reference point on the sheet of member view `view` of drawing `drawing` (1 when
// either is none, 990002 for a view not on that drawing).
int uc6483(const char* drawing, const char* view, double ref_point[2]);
// [out] a member view's borders on its sheet: left, bottom, right, top (its boundary, else
// the 200 x 150 window about its reference point; 990002 for a view on no sheet).
int uc6485(const char* view, double borders[4]);
// [out] a member view's angle on its sheet, degrees (990002 for a view on no sheet).
int UF_DRAW_ask_view_angle(tag_t view, double* degrees);
// Opens the drawing of that name (1 when there is none).
int uc6494(const char* drawing);
// [out] the number of member views of the drawing of that name (1 when there is none).
int uc6498(const char* drawing, int* count);

// [in,out] a point on member view `view`'s sheet from model coordinates (ours, for tests and
// readers): ref + scale * (rows X, Y of the view's matrix) . (p - centre), turned by the
// view's angle.
int nxk_view_model_to_sheet(tag_t view, const double model[3], double sheet[2]);

// ---- section lines ----
// A section line (type 202, subtype 0) cuts a parent view and is shown by section views; its
// segments (type 350, ours) each carry a kind and a defining curve. The stand-in makes them
// only as fixtures (standin.h).
constexpr int UF_section_line_type = 202;
constexpr int UF_section_segment_type = 350;
// Section line types.
constexpr int UF_DRAW_SIMPLE_SXLINE = 1;
constexpr int UF_DRAW_STEPPED_SXLINE = 2;
constexpr int UF_DRAW_REVOLVED_SXLINE = 3;
constexpr int UF_DRAW_HALF_SXLINE = 4;
// Segment kinds.
constexpr int UF_DRAW_SXSEG_ARROW = 1;
constexpr int UF_DRAW_SXSEG_BEND = 2;
constexpr int UF_DRAW_SXSEG_CUT = 3;
// The display of a section line: arrowhead length and angle (degrees), arrow length, the
// distance from the border to the arrow, the arrow style (1-3), and its colour, font and width.
struct nx_sxline_display {
  double arrowhead_length = 0.0;
  double arrowhead_angle = 0.0;
  double arrow_length = 0.0;
  double border_to_arrow = 0.0;
  int arrow_style = 1;
  int color = 0;
  int font = 0;
  int width = 0;
};
// A segment's kind (UF_DRAW_SXSEG_*) and, for a revolved line, its leg (1, 2; 0 else).
struct nx_sxseg_info {
  int type = 0;
  int leg = 0;
};
// Each answers for a section line (990002 for another object) and zeroes its outputs on a
// fault; lists are allocated (UF_free; null when empty).
int UF_DRAW_ask_sxline_type(tag_t sxline, int* type);
int UF_DRAW_ask_sxline_display(tag_t sxline, nx_sxline_display* display);
// A simple, stepped or half section line (990002 for another type): the step and arrow
// directions, the parent view, the section views, the segments in order and the status.
int UF_DRAW_ask_simple_sxline(tag_t sxline, double step_dir[3], double arrow_dir[3],
                              tag_t* parent, int* n_views, tag_t** views, int* n_segments,
                              tag_t** segments, int* status);
int UF_DRAW_ask_stepped_sxline(tag_t sxline, double step_dir[3], double arrow_dir[3],
                               tag_t* parent, int* n_views, tag_t** views, int* n_segments,
                               tag_t** segments, int* status);
int UF_DRAW_ask_half_sxline(tag_t sxline, double step_dir[3], double arrow_dir[3],
                            tag_t* parent, int* n_views, tag_t** views, int* n_segments,
                            tag_t** segments, int* status);
// A revolved section line: the rotation point, the arrow direction, the parent view, the
// section views, the segments of each leg and the status.
int UF_DRAW_ask_revolved_sxline(tag_t sxline, double rotation_point[3], double arrow_dir[3],
                                tag_t* parent, int* n_views, tag_t** views, int* n_leg1,
                                tag_t** leg1, int* n_leg2, tag_t** leg2, int* status);
// A segment (990002 for another object): its kind, its defining curve (a line or arc of the
// part, 0 none) and its two end points (6 values, allocated, UF_free).
int UF_DRAW_ask_sxline_sxseg(tag_t segment, nx_sxseg_info* info, tag_t* curve, double** points);
