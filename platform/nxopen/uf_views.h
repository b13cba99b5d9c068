#pragma once
// Views of the work part: the work view, view names, orientation, centre, scale, clipping,
// layer visibility, view-dependent objects and edits, layouts (VIEW and the legacy view
// routines). A part has the standard modelling views Top, Front, Right, Back, Bottom, Left,
// Isometric and Trimetric and the layout "L1" showing its work view (Trimetric) from the first
// view call on (types.md). Legacy routines name views: "" is the work view. View names hold
// letters, digits, blanks and "-_.,#/'~[]{}()@" (1-132 characters).

#include "platform/nxopen/uf_types.h"

constexpr int UF_camera_type = 59;

// UF_VIEW_ask_type: type 0 modelling view, 1 drawing member view, 2 drawing sheet view;
// subtype 0 plain, 1 simple section, 2 lightweight section (ours).
constexpr int UF_VIEW_MODEL_TYPE = 0;
constexpr int UF_VIEW_DRAWING_MEMBER_TYPE = 1;
constexpr int UF_VIEW_DRAWING_SHEET_TYPE = 2;
constexpr int UF_VIEW_PLAIN_SUBTYPE = 0;
constexpr int UF_VIEW_SECTION_SUBTYPE = 1;
constexpr int UF_VIEW_LW_SECTION_SUBTYPE = 17;  // as NX numbers the lightweight section view

// UF_VIEW_cycle_objects kinds (ours).
constexpr int UF_VIEW_VISIBLE_OBJECTS = 1;    // shown in the view
constexpr int UF_VIEW_DEPENDENT_OBJECTS = 2;  // view-dependent in the view
constexpr int UF_VIEW_ERASED_OBJECTS = 3;     // erased in the view
constexpr int UF_VIEW_MODIFIED_OBJECTS = 4;   // with view-dependent edits in the view

// Statuses of the legacy view routines (ours but where a caller names one).
constexpr int NXK_VIEW_NO_VIEW = 1;          // no view (or layout) of that name
constexpr int NXK_VIEW_BAD_NAME = 2;         // a character a view name cannot hold
constexpr int NXK_VIEW_BAD_OBJECT = 3;       // an object a view cannot erase (a feature)
constexpr int NXK_VIEW_NAME_EXISTS = 4;      // uc6450: the new name names a view
constexpr int NXK_VIEW_LAYOUT_EXISTS = 14;   // uc6460: the layout exists
constexpr int NXK_VIEW_FRONT_BEHIND = 31;    // uc6437: the front plane lies behind the back

// Hidden-line and edge display of a view (UF_DRAW_ask/set_view_display). Flags 0/1; colours
// 0 (unset) or 1-216; fonts 0-8; widths -1 (unset) or NX's widths; tolerance >= 0.
struct nx_view_display {
  int hidden_line = 0;
  int hidden_line_color = 0;
  int hidden_line_font = 1;
  int hidden_line_width = 0;
  int visible_line_color = 0;
  int visible_line_font = 1;
  int visible_line_width = 0;
  int edge_hiding_edge = 0;
  int smooth = 1;
  double tolerance = 0.0;
  int silhouettes = 1;
  int uv_hatch = 0;
  int smooth_edge_color = 0;
  int smooth_edge_font = 1;
  int smooth_edge_width = 0;
  int extracted_edges = 0;
  int other_widths[2] = {0, 0};  // ours: two further line widths (-1 unset)
  int other_flags[2] = {0, 0};   // ours: two further flags
};

// Section view display (UF_DRAW_ask/set_sxview_display): flags 0/1.
struct nx_sxview_display {
  int background = 1;
  int crosshatch = 1;
};

// One view-dependent edit of an object (UF_VIEW_ask_vde_data): its view, colour (-1
// unchanged), font (0: not shown), width (-1 unchanged) over parameters start..end.
struct nx_vde_data {
  tag_t view = NULL_TAG;
  int color = -1;
  int font = 0;
  int width = -1;
  double start_param = 0.0;
  double end_param = 1.0;
};

// ---- VIEW ----
// [out] the work view of the work part: in the drawing display state the current drawing's
// sheet view (so for "" and uc6448, uc6466), else the modelling work view.
int UF_VIEW_ask_work_view(tag_t* view);
// [out] the view of that name in the work part; 0 with NULL_TAG when there is none.
int UF_VIEW_ask_tag_of_view_name(const char* name, tag_t* view);
// [out] the view's type and subtype (constants above).
int UF_VIEW_ask_type(tag_t view, int* type, int* subtype);
// [out] the view-dependent edits of an object, in the order made (UF_free; null when none).
int UF_VIEW_ask_vde_data(tag_t object, int* count, nx_vde_data** data);
// [out] the objects shown in the view, in pid order (UF_free; null when none): alive,
// displayable, not blanked, on a layer the view shows, not hidden by an edit of the view,
// and either not view-dependent or dependent in this view (a sheet view shows only its
// dependents). Takes an answer: the objects, as tags.
int UF_VIEW_ask_visible_objects(tag_t view, int* count, tag_t** objects);
// The next object of `kind` in the view after *object (0 starts; 0 at the end).
int UF_VIEW_cycle_objects(tag_t view, int kind, tag_t* object);
// [out] centre (model coordinates), orientation (rows X, Y, Z), perspective 0/1.
int UF_VIEW_ask_center(tag_t view, double centre[3]);
int UF_VIEW_ask_rotation(tag_t view, double matrix[9]);
int UF_VIEW_ask_perspective(tag_t view, int* perspective);
// [out] the view's window xmin xmax ymin ymax: a member view's boundary, else the 200 x 150
// window of scale 1 about the centre divided by the scale (ours).
int UF_VIEW_ask_xy_clip(tag_t view, double bounds[4]);
// [out] front and back clipping distances (0 where clipping is off).
int UF_VIEW_ask_Z_clip(tag_t view, double distances[2]);
int UF_VIEW_ask_zoom_scale(tag_t view, double* scale);
// Multiplies the view's scale by `factor` (> 0).
int UF_VIEW_zoom_view(tag_t view, double factor);
// A modelling view copied from `view` under a new name. 990012 when the name is taken,
// 990008 when it is not a view name.
int UF_VIEW_copy_view(tag_t view, const char* name, tag_t* copy);
int UF_VIEW_rename(tag_t view, const char* name);
// Deletes a modelling view that is neither the work view nor shown in a layout (990014).
int UF_VIEW_delete(tag_t view);
// Brings the view up to date.
int UF_VIEW_update_view(tag_t view);

// ---- legacy view routines ----
// Erases `object` in the view (a view-dependent edit of font 0 over the whole object).
// 1 no view, 2 bad view name, 3 an object no view shows (a feature, a non-displayable type).
int uc6400(const char* view, tag_t object);
// Makes `object` independent of views ("" or the view it depends on).
int uc6401(const char* view, tag_t object);
// Makes `object` view-dependent in the view.
int uc6402(const char* view, tag_t object);
// A view-dependent edit of `object` in the view over params[0] < params[1] in 0-1: colour
// (-1 or 1-216), font (-1 unchanged, 0 not shown, 1-7), width (-1 or NX's). Font 0 over
// the whole object (params within 1e-5 of 0 and 1e-4 of 1) erases it, as uc6400.
int uc6406(const char* view, tag_t object, const double params[2], int color, int font,
           int width);
// [out] *status 1 when `object` is view-dependent, with its view's name (NXK_TEXT_BUFSIZE),
// else 0 and "".
int uc6409(tag_t object, int* status, char view_name[]);
// [out] the view's centre (model coordinates) and scale; uc6431 sets them (scale > 0).
int uc6430(const char* view, double centre[3], double* scale);
int uc6431(const char* view, const double centre[3], double scale);
// Fits the view (mode 1): its centre becomes the centre of the boxes of the objects it shows.
int uc6432(const char* view, int mode);
// [out] the view's orientation, rows X, Y, Z.
int uc6433(const char* view, double matrix[9]);
// Orients the view: type 4 with rows X and Y (matrix[6]; Y made square to X, Z = X x Y);
// `object` 0.
int uc6434(const char* view, int type, tag_t object, const double matrix[6]);
// [out] front and back clipping: status (1 off, 2 at the distance, 3 automatic),
// distance.
int uc6436(const char* view, int status[2], double distance[2]);
// Sets them; 31 when both are 2 and the front distance is not above the back one.
int uc6437(const char* view, const int status[2], const double distance[2]);
// [out] a view's drawing scale and the model point that lies at its reference point on the
// sheet, its centre (a modelling view: its scale and centre).
int uc6442(const char* view, double* scale, double model_point[3]);
// Sets the view's scale (> 0).
int uc6443(const char* view, double scale);
// [out] six display settings: 1-6, then four of 1-2 (the fifth silhouettes), then 1-3.
int uc6444(const char* view, int settings[6]);
int uc6445(const char* view, const int settings[6]);
// [out] *mode 1 when the view shows the part's visible layers, 2 with a mask of its own;
// flags[i] 1 when layer i + 1 shows in the view.
int uc6446(const char* view, int* mode, int flags[NXK_MAX_LAYER]);
// Mode 1: the view shows the part's visible layers (flags not read); mode 2: layer i + 1
// shows when flags[i] is non-zero.
int uc6447(const char* view, int mode, const int flags[NXK_MAX_LAYER]);
// [out] the work view's name (NXK_TEXT_BUFSIZE).
int uc6448(char name[]);
// Makes the named modelling view the work view (1 when there is none), shown in the current
// layout in place of the old work view. With a drawing on display only its sheet view (0)
// and 990002 for others.
int uc6449(const char* view);
// Saves view `view` ("" the work view) under `new_name`, a modelling view copied from it
// ("" keeps it under its own name). `a`, `b` 0 or 1. 4 when the new name names a view.
int uc6450(const char* view, const char* new_name, int a, int b);
// uc6457: UF_VIEW_cycle_objects on a view by name.
int uc6457(const char* view, int kind, tag_t* object);
// Creates layout `layout` of arrangement 1 showing `view` at `scale` (> 0); `fit` 0 or 1.
// 14 when the layout exists, 1 when the view does not.
int uc6460(const char* layout, int arrangement, const char* view, int fit, double scale);
// [out] the current layout's and the work view's names (NXK_TEXT_BUFSIZE each).
int uc6466(char layout[], char work_view[]);
// Opens layout `layout` (1 when there is none): its first view becomes the work view.
// `fit` 0 or 1, `scale` > 0.
int uc6468(const char* layout, int fit, double scale);
// Sets a section member view's reference point on its sheet.
int uc6484(const char* view, const double ref_point[2]);

// ---- legacy transformations (moving view-dependent objects onto a sheet) ----
// [out] matrix[12], rows of [R | t]: rotation rows `rotation` (as given) and translation.
void uf5943(const double rotation[9], const double translation[3], double matrix[12]);
// [out] matrix[12]: scaling by scales[0..2] about `origin`.
void uf5944(const double origin[3], const double scales[3], double matrix[12]);
// Moves (*mode 1) *count objects by `matrix` (p -> R p + t). Points, lines and splines take
// any matrix; arcs and conics one that keeps angles (R = s Q, Q a rotation, s > 0: a new
// matrix object carries their plane). *status 0; ours: 1 an object of another kind (nothing
// moved), 2 a matrix an arc or conic cannot take, 3 a bad count or mode, or a bad tag.
void uf5947(const double matrix[12], const tag_t* objects, const int* count, const int* mode,
            int* status);

// ---- perspective type and distance (the 3D view reader's form) ----
// [out] the view's perspective type (2 perspective, 0 none) and eye distance (0 in the
// stand-in, which keeps none). Takes an answer: the type and the distance.
int UF_VIEW_ask_perspective(tag_t view, int* type, double* distance);
