#pragma once
// Drafting objects of the work part: dimensions, notes, labels, symbols, crosshatch and
// ordinate sets, the part's drafting preferences and the asks that read them back. Every
// object keeps a snapshot of the preferences it was made with; values are measured on the
// datum objects when the object is made (types.md gives the measuring and layout rules).
// 990007 without a work part, 990008 for values no caller passes, 990001/990010 for bad or
// deleted tags; outputs zeroed on a fault.

#include "platform/nxopen/uf_types.h"

// ---- preferences ----
constexpr int NXK_DRF_MPI = 100;         // integer preferences
constexpr int NXK_DRF_MPR = 70;          // real preferences
constexpr int NXK_DRF_SYMBOL_BUFSIZE = 27;  // radius and diameter symbol texts
constexpr int NXK_DRF_MAX_ROW = 2048;       // bytes of a text row (UTF-8 rows run long)

// ---- drafting object subtypes (types.md) ----
// Dimensions (26).
constexpr int UF_dim_horizontal_subtype = 1;
constexpr int UF_dim_vertical_subtype = 2;
constexpr int UF_dim_parallel_subtype = 3;
constexpr int UF_dim_cylindrical_subtype = 4;
constexpr int UF_dim_perpendicular_subtype = 5;
constexpr int UF_dim_angular_minor_subtype = 6;
constexpr int UF_dim_angular_major_subtype = 7;
constexpr int UF_dim_arc_length_subtype = 8;
constexpr int UF_dim_radius_subtype = 9;
constexpr int UF_dim_diameter_subtype = 10;
constexpr int UF_dim_hole_subtype = 11;
constexpr int UF_dim_conc_circle_subtype = 12;
constexpr int UF_dim_ordinate_subtype = 13;
constexpr int UF_dim_assorted_parts_subtype = 15;
constexpr int UF_dim_ordinate_origin_subtype = 16;
constexpr int UF_dim_ordinate_margin_subtype = 17;
// Drafting aids (25).
constexpr int UF_draft_note_subtype = 1;
constexpr int UF_draft_label_subtype = 2;
constexpr int UF_draft_id_symbol_subtype = 3;
constexpr int UF_draft_gdt_symbol_subtype = 4;
constexpr int UF_draft_crosshatch_subtype = 6;
constexpr int UF_draft_assorted_parts_subtype = 7;
constexpr int UF_draft_ud_symbol_subtype = 10;  // user-defined symbols (part-file fixtures)
constexpr int UF_draft_centerline_3d_subtype = 19;  // 3D centrelines (part-file fixtures)

// Datum associations.
constexpr int UF_DRF_end_point = 1;     // modifier 1 first end, 2 second end
constexpr int UF_DRF_arc_center = 2;    // modifier 0
constexpr int UF_DRF_tangency = 3;      // modifier 50
constexpr int UF_DRF_dwg_pos = 5;       // assoc_dwg_pos
constexpr int UF_DRF_first_end_point = 1;
constexpr int UF_DRF_last_end_point = 2;

// Appended text locations.
constexpr int UF_DRF_APPENDED_BEFORE = 0;
constexpr int UF_DRF_APPENDED_AFTER = 1;
constexpr int UF_DRF_APPENDED_ABOVE = 2;
constexpr int UF_DRF_APPENDED_BELOW = 3;

// Annotation data: search mask members, segment types.
constexpr int UF_DRF_ANN_LINES = 0, UF_DRF_ANN_ARCS = 1, UF_DRF_ANN_TEXTS = 2,
              UF_DRF_ANN_ARROWS = 3;
constexpr int UF_DRF_ANN_LINE_TYPE = 1, UF_DRF_ANN_ARC_TYPE = 2, UF_DRF_ANN_TEXT_TYPE = 3,
              UF_DRF_ANN_ARROW_TYPE = 4;
constexpr int UF_DRF_ANN_VALUE_FORM = 1;     // a text of the object's own rows
constexpr int UF_DRF_ANN_APPENDED_FORM = 2;  // an appended text
// Forms of line parts: the line's role (hatch and centre lines have form 0). Arrow parts'
// form is their arrowhead type (1-7).
constexpr int UF_DRF_ANN_EXTENSION_LINE_FORM = 3, UF_DRF_ANN_DIMENSION_LINE_FORM = 4,
              UF_DRF_ANN_LEADER_FORM = 5;
constexpr int NXK_ANN_DATA = 10;

// Text modes (per session).
constexpr int UF_TEXT_LOCALE = 0;
constexpr int UF_TEXT_UTF8 = 1;

// A datum object of a dimension or label.
struct nx_drf_object {
  tag_t object_tag = NULL_TAG;
  tag_t object_view_tag = NULL_TAG;
  int object_assoc_type = 0;
  int object_assoc_modifier = 0;
  tag_t object2_tag = NULL_TAG;
  double assoc_dwg_pos[2] = {0, 0};
};

// Texts of a new dimension: the user text ("" or null: the measured value) and lines of
// appended text (kept after the value).
struct nx_drf_text {
  char* user_dim_text = nullptr;
  int lines_app_text = 0;
  char** appended_text = nullptr;
};

// One appended text (UF_DRF_set_appended_text): location 0 before, 1 after, 2 above, 3 below.
struct nx_drf_appended_text {
  int location = UF_DRF_APPENDED_AFTER;
  int num_lines = 0;
  char** text = nullptr;
};

// Assorted-part elements in drawing coordinates.
struct nx_drf_ap_arc {
  int flag = 1;
  double center[2] = {0, 0};
  double radius = 0.0;
  double start_angle = 0.0;  // radians, as the caller gives them
  double end_angle = 0.0;
};
struct nx_drf_ap_line {
  int num_segments = 0;
  double* segments = nullptr;  // four per segment: start x, y, end x, y
};
struct nx_drf_ap_arrow {
  int type = 1;  // 1-7
  double origin[2] = {0, 0};
  double angle = 0.0;  // radians
};
struct nx_drf_ap_text {
  int flag = 1;
  double origin[2] = {0, 0};
  char* text = nullptr;
};
struct nx_drf_assortpart_arc {
  int num = 0;
  nx_drf_ap_arc* arcs = nullptr;
};
struct nx_drf_assortpart_line {
  int num = 0;
  nx_drf_ap_line* lines = nullptr;
};
struct nx_drf_assortpart_arrow {
  int num = 0;
  nx_drf_ap_arrow* arrows = nullptr;
};
struct nx_drf_assortpart_text {
  int num = 0;
  nx_drf_ap_text* texts = nullptr;
};

// A text of a drafting object (UF_DRF_ask_draft_aid_text_info): its rows and the look it
// is drawn with (the object's snapshot). Allocated; UF_DRF_free_text frees it.
struct nx_drf_draft_aid_text_info {
  int text_type = 1;       // 1 the object's rows, 2 appended
  int num_lines = 0;
  char** text = nullptr;
  double origin[3] = {0, 0, 0};  // lower left of the first row
  double size = 0.0;       // character height
  double aspect_ratio = 0.0;
  double gap = 0.0;        // gap factor
  double line_spacing = 0.0;
  double angle = 0.0;      // degrees
  int text_font = 1;
  double length = 0.0;     // widest row
  double height = 0.0;     // all rows
};

// The parts of a dimension's layout (types.md, "Annotation layout") as UF_DRF_ask_dim_info
// gives them, in part units and radians.
// A row of a text: its bytes and text; its integer data (the stand-in keeps none: 0, null).
struct nx_drf_dim_text_line {
  int num_chars = 0;
  char* text = nullptr;
  int num_ints = 0;
  int* ints = nullptr;
};
// A text part: the value text (form 1) or an appended text (form 2) with its look.
struct nx_drf_dim_text {
  int font = 1;
  double size = 0.0;
  double angle = 0.0;          // the text angle, degrees (MPR 4)
  double origin[3] = {0, 0, 0};
  double length = 0.0;         // the widest row
  double height = 0.0;         // the rows and the spacing between them
  double distance = 0.0;       // from the dimension's text origin to this text's
  double aspect_ratio = 0.0;
  double gap = 0.0;            // the gap factor
  double line_spacing = 0.0;   // the line spacing factor
  int num_lines = 0;
  nx_drf_dim_text_line* lines = nullptr;
};
// A line part: its segments, 4 values each (x1, y1, x2, y2).
struct nx_drf_dim_line {
  int num_segments = 0;
  double* segments = nullptr;
};
// An object the dimension is associated with: a datum's object, its view, association and
// modifier.
struct nx_drf_dim_assoc {
  tag_t object = NULL_TAG;
  tag_t view = NULL_TAG;
  int type = 0;
  int modifier = 0;
};
struct nx_drf_dim_arc {
  double center[3] = {0, 0, 0};
  double radius = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
};
// An arrow as UF_DRF_ask_arrow_data gives it: its width is its length along the body.
struct nx_drf_dim_arrow {
  int type = 0;
  int fill = 0;
  double origin[2] = {0, 0};
  double angle = 0.0;
  double included_angle = 0.0;
  double height = 0.0;
  double width = 0.0;
};

// What a dimension holds (UF_DRF_ask_dim_info); UF_DRF_free_dimension frees it.
struct nx_drf_dim_info {
  double value = 0.0;      // measured: part units, degrees for angular dimensions
  int num_datums = 0;
  nx_drf_object* datums = nullptr;
  int num_lines = 0;
  char** text = nullptr;   // the value text rows
  int inspection = 0;
  // Its layout: texts, line parts, the associated objects (its datums, alive ones), arcs and
  // arrows.
  int num_texts = 0;
  nx_drf_dim_text* texts = nullptr;
  int num_line_parts = 0;
  nx_drf_dim_line* line_parts = nullptr;
  int num_assoc = 0;
  nx_drf_dim_assoc* assoc = nullptr;
  int num_arcs = 0;
  nx_drf_dim_arc* arcs = nullptr;
  int num_arrows = 0;
  nx_drf_dim_arrow* arrows = nullptr;
};

// Render callbacks (UF_DRF_render_text), called with the caller's data; each returns 0.
struct nx_drf_render_callbacks {
  int (*begin_line)(void* data) = nullptr;
  int (*end_line)(void* data) = nullptr;
  int (*set_to_position)(double position[3], int* flag, void* data) = nullptr;
  int (*draw_to_position)(double position[3], int* flag, void* data) = nullptr;
  int (*draw_arc)(double center[3], double radius, double start_param, double end_param,
                  void* data) = nullptr;
  int (*draw_char)(double origin[3], char character, void* data) = nullptr;
  void* reserved = nullptr;
  int (*draw_user_symbol)(const char* name, double origin[3], void* data) = nullptr;
  int (*set_cfw)(int color, int font, int width, void* data) = nullptr;
  int (*push_orientation)(double orientation[9], void* data) = nullptr;
  int (*pop_orientation)(void* data) = nullptr;
  int (*fill_region)(int num_points, double* points, double fill_dist, int* flag,
                     void* data) = nullptr;
  int last = 0;
};

// ---- preferences ----
// The work part's drafting preferences: mpi[100], mpr[70] and the radius and diameter
// symbol texts (27 bytes each, may be null). Set checks the symbols fit and the reals are
// finite; a new drafting object takes a copy of them.
int UF_DRF_ask_preferences(int mpi[NXK_DRF_MPI], double mpr[NXK_DRF_MPR], char* radius_val,
                           char* diameter_val);
int UF_DRF_set_preferences(const int mpi[NXK_DRF_MPI], const double mpr[NXK_DRF_MPR],
                           const char* radius_val, const char* diameter_val);
// One object's snapshot: asked and replaced (its value and texts are formatted again).
int UF_DRF_ask_object_preferences(tag_t object, int mpi[NXK_DRF_MPI], double mpr[NXK_DRF_MPR],
                                  char* radius_val, char* diameter_val);
int UF_DRF_set_object_preferences(tag_t object, const int mpi[NXK_DRF_MPI],
                                  const double mpr[NXK_DRF_MPR], const char* radius_val,
                                  const char* diameter_val);
// The leader-text option of labels made next (0-99; the callers pass 0, 3, 7 or a value
// of their settings), the work part's.
int UF_DRF_set_text_above_leader(int option);
// Inspection type of a dimension: 0 none, 1 inspection.
int UF_DRF_set_dim_inspection_type(tag_t dimension, int type);
// Creation width of objects of a type (25 or 26) and subtype (-1 every subtype); `unused` 0.
int UF_OBJ_set_cre_width(int type, int subtype, int unused, int width);
// The session's text mode: 0 locale, 1 UTF-8.
int UF_TEXT_set_text_mode(int mode);
int nxk_text_mode();
// Stand-in: drafting object or dimension `object` answers as a PMI display
// instance (on 1) or not (0); kept for the session only. 0, or the object's error.
int nxk_set_pmi_display_instance(tag_t object, int on);

// ---- dimensions ----
int UF_DRF_init_object_structure(nx_drf_object* object);
// Two-datum dimensions: object 1, object 2, texts, the text origin (model), [out] the tag.
int UF_DRF_create_horizontal_dim(const nx_drf_object* object1, const nx_drf_object* object2,
                                 const nx_drf_text* text, const double origin[3], tag_t* dim);
int UF_DRF_create_vertical_dim(const nx_drf_object* object1, const nx_drf_object* object2,
                               const nx_drf_text* text, const double origin[3], tag_t* dim);
int UF_DRF_create_parallel_dim(const nx_drf_object* object1, const nx_drf_object* object2,
                               const nx_drf_text* text, const double origin[3], tag_t* dim);
// Object 1 a line (its infinite line), object 2 a datum point.
int UF_DRF_create_perpendicular_dim(const nx_drf_object* object1, const nx_drf_object* object2,
                                    const nx_drf_text* text, const double origin[3], tag_t* dim);
int UF_DRF_create_cylindrical_dim(const nx_drf_object* object1, const nx_drf_object* object2,
                                  const nx_drf_text* text, const double origin[3], tag_t* dim);
// Two arcs: the difference of their radii.
int UF_DRF_create_concir_dim(const nx_drf_object* object1, const nx_drf_object* object2,
                             const nx_drf_text* text, const double origin[3], tag_t* dim);
// One arc.
int UF_DRF_create_radius_dim(const nx_drf_object* object, const nx_drf_text* text,
                             const double origin[3], tag_t* dim);
int UF_DRF_create_diameter_dim(const nx_drf_object* object, const nx_drf_text* text,
                               const double origin[3], tag_t* dim);
int UF_DRF_create_hole_dim(const nx_drf_object* object, const nx_drf_text* text,
                           const double origin[3], tag_t* dim);
int UF_DRF_create_arclength_dim(const nx_drf_object* object, const nx_drf_text* text,
                                const double origin[3], tag_t* dim);
// Angle kind 1 minor, 2 major, between two lines (each pointing away from its datum end).
int UF_DRF_create_angular_dim(int kind, const nx_drf_object* object1,
                              const nx_drf_object* object2, const nx_drf_text* text,
                              const double origin[3], tag_t* dim);
// An ordinate origin at its datum point: quadrant 1-4, or 5 (positive ordinates),
// `unused` 1, display 1 shown or 2 not, name.
int UF_DRF_create_ordorigin(const nx_drf_object* object, int quadrant, int unused, int display,
                            const char* name, tag_t* origin);
// A margin of an origin: type 1 horizontal, 2 vertical, through a point along a direction,
// offset.
int UF_DRF_create_ordmargin(int type, tag_t origin, const nx_drf_object* object,
                            const double point[3], const double direction[3], double offset,
                            tag_t* margin);
// An ordinate dimension of a datum point from the margin's origin (type 1 along X, 2 Y);
// text placement 1 or 2.
int UF_DRF_create_orddimension(tag_t margin, int type, const nx_drf_object* object,
                               double angle, double jog, const nx_drf_text* text, int placement,
                               const double origin[3], tag_t* dim);
int UF_DRF_init_assortpart_arc(nx_drf_assortpart_arc* arcs);
int UF_DRF_init_assortpart_line(nx_drf_assortpart_line* lines);
int UF_DRF_init_assortpart_arrow(nx_drf_assortpart_arrow* arrows);
int UF_DRF_init_assortpart_text(nx_drf_assortpart_text* texts);
// A dimension (26/15) or drafting aid (25/7) drawn by the elements as given.
int UF_DRF_create_assortpart_dim(const nx_drf_assortpart_arc* arcs,
                                 const nx_drf_assortpart_arrow* arrows,
                                 const nx_drf_assortpart_line* lines,
                                 const nx_drf_assortpart_text* texts, tag_t* dim);
int UF_DRF_create_assortpart_aid(const nx_drf_assortpart_arc* arcs,
                                 const nx_drf_assortpart_arrow* arrows,
                                 const nx_drf_assortpart_line* lines,
                                 const nx_drf_assortpart_text* texts, tag_t* aid);
// Replaces the appended texts of a dimension: n entries, one per location.
int UF_DRF_set_appended_text(tag_t dimension, int n, const nx_drf_appended_text* texts);
// [out] the subtype, the text origin and the record (allocated).
int UF_DRF_ask_dim_info(tag_t dimension, int* subtype, double origin[3], nx_drf_dim_info** info);
int UF_DRF_free_dimension(nx_drf_dim_info** info);

// ---- notes, labels, symbols ----
// A note of n rows (1-100, each at most NXK_DRF_MAX_ROW bytes) at origin; orientation 0
// horizontal.
int UF_DRF_create_note(int n, char* const rows[], const double origin[3], int orientation,
                       tag_t* note);
// A label: rows, origin, attach type 1-3, the datum object, the leader point. With attach
// type 2 (the drawing position) a datum without an object is taken at its position.
int UF_DRF_create_label(int n, char* const rows[], const double origin[3], int attach,
                        const nx_drf_object* object, const double leader[3], tag_t* label);
// A GD&T symbol: rows, origin, leader type 0-1, attach 1-3, datum object, leader point,
// frame corner 0-4.
int UF_DRF_create_gdt_symbol(int n, char* const rows[], const double origin[3], int leader_type,
                             int attach, const nx_drf_object* object, const double leader[3],
                             int frame_corner, tag_t* symbol);
// An ID symbol of type 1-10 with its upper and lower texts, leader mode 0 none, 1 leader to
// the object's datum point.
int UF_DRF_create_id_symbol(int type, const char* upper, const char* lower,
                            const double origin[3], int leader_mode, int attach, tag_t object,
                            const double leader[3], tag_t* symbol);
// The texts of a drafting object: its rows, then one entry per appended text.
int UF_DRF_ask_draft_aid_text_info(tag_t object, int* n, nx_drf_draft_aid_text_info** info);
int UF_DRF_free_text(int n, nx_drf_draft_aid_text_info** info);
// The object's text origin.
int UF_DRF_ask_origin(tag_t object, double origin[3]);
// Draws the lines of an entry with box glyphs through the callbacks (types.md).
int UF_DRF_render_text(tag_t part, tag_t object, int n, char* const lines[],
                       const nx_drf_draft_aid_text_info* entry,
                       const nx_drf_render_callbacks* callbacks, void* data);

// ---- crosshatch ----
// Hatches the region of n closed boundaries (counts[i] curves each, curves in order) with
// lines at the preference angle and distance (even-odd rule), in the XY plane; view 0 or the
// view it belongs to.
int UF_DRF_create_crosshatch(int n, const int counts[], const tag_t curves[], tag_t view,
                             tag_t* hatch);

// ---- annotation data ----
// Walks the parts of an annotation: `cycle` 0 starts; it comes back 1, 2, ... while parts
// of the mask's kinds remain and 0 after the last. ann_data names the part for the asks
// below.
int UF_DRF_ask_ann_data(tag_t* annotation, const int mask[4], int* cycle,
                        int ann_data[NXK_ANN_DATA], int* type, int* form, int* count,
                        double origin[2], double* radius_angle);
// Segment `segment` (from 1) of a line part.
int UF_DRF_ask_ann_line_seg_ends(int segment, const int ann_data[NXK_ANN_DATA],
                                 double start[2], double end[2]);
// Row `line` (from 1) of a text part: its text (its first 132 bytes) and its length in 64ths
// of the character width.
int uc5574(int line, const int ann_data[NXK_ANN_DATA], char text[NXK_TEXT_BUFSIZE], int* length);

// ---- GD&T ----
// Tolerance features (251/1) hold faces, a name, a feature type and the datum label of a
// datum identifier; frames (251/2), size tolerances (251/3), datum targets (251/5) and
// directed dimensions (251/6) belong to a feature; display instances are 248/0. Records are
// prepared by UF_GDT_init with their kind; recorded as given (types.md).
constexpr int UF_gdt_display_type = 248;
constexpr int UF_gdt_type = 251;
constexpr int UF_gdt_feature_subtype = 1, UF_gdt_fcf_subtype = 2, UF_gdt_size_subtype = 3,
              UF_gdt_target_subtype = 5, UF_gdt_directed_subtype = 6;
// Record kinds of UF_GDT_init.
constexpr int UF_GDT_ROW = 0, UF_GDT_DATUM = 1, UF_GDT_DATUM_REF = 2, UF_GDT_NAME = 3,
              UF_GDT_DIRECTED = 4, UF_GDT_FCF = 5, UF_GDT_MODIFIER = 6, UF_GDT_MULTIPLE = 7,
              UF_GDT_SIZE = 8, UF_GDT_TARGET_POINT = 11, UF_GDT_TARGET_LINE = 12,
              UF_GDT_TOLERANCE = 15, UF_GDT_FEATURE = 16, UF_GDT_TARGET_DIA = 17,
              UF_GDT_TARGET_RECT = 18;
constexpr int NXK_GDT_MAX = 1000;  // faces, rows, modifiers, entities of one record

struct nx_gdt_name {
  char* name = nullptr;
  char* second = nullptr;
};
struct nx_gdt_modifier {
  int num = 0;
  int* values = nullptr;
};
struct nx_gdt_face_set {
  int num = 0;
  tag_t* faces = nullptr;
};
struct nx_gdt_feature {
  int num_faces = 0;
  tag_t* faces = nullptr;
  nx_gdt_name name;
  int feature_type = 0;
  int flag = 0;  // 3: the feature is marked
  nx_gdt_modifier modifiers;
  int num_sets = 0;
  nx_gdt_face_set* sets = nullptr;
};
// A datum reference of a frame row: precedence 5201-5203 (0: none), datum (a feature).
struct nx_gdt_datum_ref {
  int precedence = 0;
  tag_t datum = NULL_TAG;
  int material = 0;
};
struct nx_gdt_tolerance {
  int zone_shape = 0;
  int field1 = 0;
  int field2 = 0;
  double value = 0.0;
  int value_type = 4;
  int material = 4;
};
struct nx_gdt_row {
  nx_gdt_tolerance tolerance;
  nx_gdt_datum_ref refs[3];
  nx_gdt_modifier modifiers;
};
struct nx_gdt_fcf {
  int characteristic = 0;
  int num_rows = 0;
  nx_gdt_row* rows = nullptr;
};
// A size tolerance: kind 1-5, nominal, upper and lower values with their types.
struct nx_gdt_size {
  int kind = 0;
  double nominal = 0.0;
  int nominal_flag = 0;
  double upper = 0.0;
  int upper_type = 4;
  int upper_flag = 0;
  double lower = 0.0;
  int lower_type = 4;
  int decimals = 6;
  nx_gdt_modifier modifiers;
  int display = 4;
};
struct nx_gdt_directed {
  int type = 0;  // 0 or 1
  nx_gdt_size size;
  int num = 0;
  tag_t* entities = nullptr;
};
struct nx_gdt_datum {
  char* label = nullptr;
};
struct nx_gdt_multiple {
  int num = 0;
  tag_t* datums = nullptr;
  int flag = 0;
};
struct nx_gdt_target_point {
  tag_t point = NULL_TAG;
  double position[3] = {0, 0, 0};
  tag_t datum = NULL_TAG;
  int number = 0;
};
struct nx_gdt_target_line {
  tag_t point1 = NULL_TAG;
  tag_t point2 = NULL_TAG;
  tag_t datum = NULL_TAG;
  int number = 0;
};
// A diameter (17) or rectangular (18) target area: sizes and their types.
struct nx_gdt_target_area {
  tag_t datum = NULL_TAG;
  int number = 0;
  tag_t point = NULL_TAG;
  double size1 = 0.0;
  int type1 = 0;
  double size2 = 0.0;
  int type2 = 0;
  char flag = 0;
  int field = 0;
};

// Clears a record for its kind; 990008 when the kind is not the record's.
int UF_GDT_init(int kind, nx_gdt_name* record);
int UF_GDT_init(int kind, nx_gdt_modifier* record);
int UF_GDT_init(int kind, nx_gdt_feature* record);
int UF_GDT_init(int kind, nx_gdt_datum_ref* record);
int UF_GDT_init(int kind, nx_gdt_tolerance* record);
int UF_GDT_init(int kind, nx_gdt_row* record);
int UF_GDT_init(int kind, nx_gdt_fcf* record);
int UF_GDT_init(int kind, nx_gdt_size* record);
int UF_GDT_init(int kind, nx_gdt_directed* record);
int UF_GDT_init(int kind, nx_gdt_datum* record);
int UF_GDT_init(int kind, nx_gdt_multiple* record);
int UF_GDT_init(int kind, nx_gdt_target_point* record);
int UF_GDT_init(int kind, nx_gdt_target_line* record);
int UF_GDT_init(int kind, nx_gdt_target_area* record);
// A new tolerance feature (faces of the work part's bodies) with a frame of 1-100 rows.
int UF_GDT_create_fcf(const nx_gdt_feature* feature, const nx_gdt_fcf* fcf, tag_t* feature_tag,
                      tag_t* fcf_tag);
int UF_GDT_add_fcf(tag_t feature, const nx_gdt_fcf* fcf, tag_t* fcf_tag);
int UF_GDT_create_size_tolerance(const nx_gdt_feature* feature, const nx_gdt_size* size,
                                 tag_t* feature_tag, tag_t* size_tag);
int UF_GDT_add_size_tolerance(tag_t feature, const nx_gdt_size* size, tag_t* size_tag);
int UF_GDT_set_directed_dimension(tag_t feature, const nx_gdt_directed* directed);
// A datum identifier: its tag is its tolerance feature's.
int UF_GDT_create_datum_identifier(const nx_gdt_feature* feature, const nx_gdt_datum* datum,
                                   tag_t* datum_tag);
int UF_GDT_add_datum_identifier(tag_t feature, const nx_gdt_datum* datum);
int UF_GDT_create_datum_multiple(const nx_gdt_feature* feature, const nx_gdt_multiple* multiple,
                                 tag_t* datum_tag);
int UF_GDT_create_target_point(const nx_gdt_target_point* target, tag_t* target_tag);
int UF_GDT_create_target_line(const nx_gdt_target_line* target, tag_t* target_tag);
int UF_GDT_create_target_dia_area(const nx_gdt_target_area* target, tag_t* target_tag);
int UF_GDT_create_target_rect_area(const nx_gdt_target_area* target, tag_t* target_tag);
// A display instance of a feature (type 1-9) in a view (0: none) at an attachment.
int UF_GDT_create_instance(int type, tag_t feature, tag_t view, tag_t attach,
                           const double origin[3], const double attach_point[3],
                           tag_t* instance);
// Appended text of a frame: location 0 above, 1 below; n lines.
int UF_GDT_set_appended_text(tag_t fcf, int location, int n, char* const text[]);
// The work part's tolerancing standard (1 ASME, 2 ISO) and edge selection (1-3).
int UF_GDT_set_tolerancing_standard(int standard);
// Asking takes an armed answer (nxk_answer: one value), as a part of another standard gives.
int UF_GDT_ask_tolerancing_standard(tag_t part, int* standard);
int UF_GDT_set_non_feature_edge_selection(int mode);
// Keyword `index` (from 0) and its text in a part, allocated (UF_free); 990008 past the last.
int UF_GDT_ask_keyword_name(int index, char** name);
int UF_GDT_ask_keyword_text(tag_t part, const char* name, char** text);
// A feature's faces; the features on a face; a feature's tolerance types (NX's codes, each
// once in the order of its first record: 5 a frame, 6 a size tolerance, 9 a directed
// dimension; last 3 for a datum or 4 for a multiple datum; an armed answer (nxk_answer: the
// codes) replaces the list); a datum target's one type is its kind (0 point, 1 line, 7 circular,
// 8 rectangular, 10 cylindrical area); its feature type. Lists allocated (UF_free).
int UF_GDT_ask_faces(tag_t feature, int* n, tag_t** faces);
int UF_GDT_ask_features_of_face(tag_t face, int* n, tag_t** features);
int UF_GDT_ask_tolerance_types(tag_t feature, int* n, int** types);
int UF_GDT_ask_feature_type(tag_t feature, int* type);
// Ours: the session's display setting of new GD&T display instances, 0 (the default) or 1
// (990008 else); not saved with a part.
int UF_GDT_ask_instance_display(int* display);
int UF_GDT_set_instance_display(int display);

// ---- legacy drafting routines ----
// The work part's drafting preferences, as UF_DRF_ask_preferences and UF_DRF_set_preferences
// read and write them (the same arrays, checks and statuses).
int uc5520(int mpi[NXK_DRF_MPI], double mpr[NXK_DRF_MPR], char* radius_val, char* diameter_val);
int uc5521(const int mpi[NXK_DRF_MPI], const double mpr[NXK_DRF_MPR], const char* radius_val,
           const char* diameter_val);
// The work part's lettering values: ints[NXK_DRF_LETTERING_INTS], reals[...REALS]; the first
// real is the character slant angle in degrees, the rest are kept as given. A new part has all
// 0. Writing checks the reals are finite (990008); the values are saved with the part.
constexpr int NXK_DRF_LETTERING_INTS = 10;
constexpr int NXK_DRF_LETTERING_REALS = 10;
int uf5523(int ints[NXK_DRF_LETTERING_INTS], double reals[NXK_DRF_LETTERING_REALS]);
int uf5524(const int ints[NXK_DRF_LETTERING_INTS], const double reals[NXK_DRF_LETTERING_REALS]);
// A note of n rows (1-100) in the row form: each row a text of at most 132 bytes ended within
// its 133-byte field (else 990008), at origin; otherwise as UF_DRF_create_note.
constexpr int NXK_DRF_NOTE_ROW = 133;
int uc5540(int n, const char rows[][NXK_DRF_NOTE_ROW], const double origin[3], tag_t* note);
// A Kanji note from a code list of at most NXK_KANJI_CODES ints: per line its character count
// (1-132) and one code per character, row x 100 + cell (each 1-94); a count of 0 ends the list
// (990008 when it does not end within the list, holds no line or more than 100). Text angle
// in radians, origin, character height and width (> 0) and the gap between characters (>= 0).
// The note's rows are UTF-8 with each character as the private-use character U+F0000 +
// 94 (row - 1) + cell - 1; its snapshot takes the drafting-aid size H, aspect ratio W / H, gap
// factor gap / W and the text angle in degrees.
constexpr int NXK_KANJI_CODES = 1000;
int uf5505(const int codes[], double angle, const double origin[3], double height, double width,
           double gap, tag_t* note);

// ---- reads of drafting objects ----
// The asks below read what the creators above recorded (and the fixture kinds of part files:
// weld symbols, user-defined symbols, smart PMI): 990002 for an object that is not of the kind
// asked, 990008 for a missing output. Records are allocated; each names its free routine.

// An arrowhead of an arrow part of UF_DRF_ask_ann_data (types.md, "Drafting reads").
struct nx_drf_arrow_data {
  int type = 0;                // 1-7
  int filled = 0;              // 1 filled
  double origin[2] = {0, 0};   // the tip
  double angle = 0.0;          // radians: the direction the body runs from the tip
  double included_angle = 0.0; // radians
  double height = 0.0;         // across the body's open end
  double length = 0.0;         // along the body
};
int UF_DRF_ask_arrow_data(const int ann_data[NXK_ANN_DATA], nx_drf_arrow_data* arrow);
// Start and end angle (radians, end above start) of arc `segment` (1) of an arc part.
int UF_DRF_ask_ann_arc_seg_angles(int segment, const int ann_data[NXK_ANN_DATA], double* start,
                                  double* end);
// Row `line` (from 1) of a text part: the whole row (allocated, UF_free), its width and its
// character height, in part units.
int UF_DRF_ask_text_data(int line, const int ann_data[NXK_ANN_DATA], char** text, double* length,
                         double* size);
// The box of the object's own rows: the upper-left corner (model), its length (the widest
// row) and height (the rows and the spacing between them).
int UF_DRF_ask_annotation_text_box(tag_t annotation, double upper_left[3], double* length,
                                   double* height);

// One associated object of an annotation and the point it is attached at.
struct nx_drf_assoc {
  tag_t object1 = NULL_TAG;
  tag_t object2 = NULL_TAG;
  tag_t view = NULL_TAG;
  int assoc_type = 0;     // the datum's association (1, 2, 3, 5); 0 for a PMI attachment
  int assoc_modifier = 0;
  double point[3] = {0, 0, 0};
};
// The associativity records (allocated, UF_free): a dimension's datums at their measured
// points, a label's or symbol's datum at the leader point, a display instance's or smart
// PMI's attachment; none for notes and the others.
int UF_DRF_ask_associativity_data(tag_t annotation, int* n, nx_drf_assoc** data);
// 1 for a reference dimension: its value text enclosed by an appended "(" before and ")"
// after.
int UF_DRF_ask_dim_reference_type(tag_t dimension, int* is_reference);

// The origin an ordinate dimension measures from (its margin's ordinate origin).
struct nx_drf_assoc_origin {
  int origin_type = 0;       // 1 an ordinate origin
  tag_t origin = NULL_TAG;   // the ordinate origin object
  tag_t view = NULL_TAG;
  double point[3] = {0, 0, 0};
  // A PMI origin stacked on another annotation (origin type 8): that annotation and the
  // alignment (1 below). The stand-in's ordinate origins give none (0, 0).
  tag_t offset_annotation = NULL_TAG;
  int alignment = 0;
};
// has: 1 when the dimension is an ordinate dimension whose margin and origin are alive.
int UF_DRF_has_associative_origin(tag_t dimension, int* has);
// 990008 when it has none.
int UF_DRF_ask_associative_origin(tag_t dimension, nx_drf_assoc_origin* origin);
// An ordinate origin: quadrant 1-5, display 1-2, its name, arrow line type (the value
// UF_DRF_create_ordorigin kept as unused), the symbol font (the drafting-aid font) and its
// datum objects (allocated, UF_free).
int UF_DRF_ask_ordorigin_info(tag_t origin, int* quadrant, int* display,
                              char name[NXK_TEXT_BUFSIZE], int* arrow_line_type, int* symbol_font,
                              int* n, nx_drf_object** objects);

// A leader: attach type (the label's or symbol's: 1 to objects, 2 a drawing position, 3),
// the objects it is attached to, its end point and terminator (the arrowhead type).
struct nx_drf_leader {
  int attach_type = 0;
  int num_objects = 0;
  nx_drf_object* objects = nullptr;
  double point[3] = {0, 0, 0};
  int terminator = 0;
};
// A label: origin, its texts (as UF_DRF_ask_draft_aid_text_info gives them), its leaders.
struct nx_drf_label_info {
  double origin[3] = {0, 0, 0};
  int num_text = 0;
  nx_drf_draft_aid_text_info* text = nullptr;
  int num_leaders = 0;
  nx_drf_leader* leaders = nullptr;
};
int UF_DRF_ask_label_info(tag_t label, nx_drf_label_info** info);
int UF_DRF_free_label(nx_drf_label_info** info);

// A GD&T symbol: its texts, its line groups (the frame round the rows; the leader line with
// the object it reaches), its arrows and leaders.
struct nx_drf_line_group {
  int num_segments = 0;
  double* segments = nullptr;  // six per segment: start xyz, end xyz
  int num_objects = 0;
  tag_t* objects = nullptr;
};
struct nx_drf_symbol_arrow {
  int type = 0;
  double origin[3] = {0, 0, 0};
  double angle = 0.0;  // radians, the direction it points
};
struct nx_drf_gdt_symbol_info {
  double origin[3] = {0, 0, 0};
  int leader_type = 0;
  int attach_type = 0;
  int frame_corner = 0;
  int num_text = 0;
  nx_drf_draft_aid_text_info* text = nullptr;
  int num_line_groups = 0;
  nx_drf_line_group* line_groups = nullptr;
  int num_arrows = 0;
  nx_drf_symbol_arrow* arrows = nullptr;
  int num_leaders = 0;
  nx_drf_leader* leaders = nullptr;
};
int UF_DRF_ask_gdt_symbol_info(tag_t symbol, nx_drf_gdt_symbol_info** info);
int UF_DRF_free_gdtsymbol(nx_drf_gdt_symbol_info** info);

// An ID symbol: size (MPR 11, the first member), texts, leader.
struct nx_drf_id_symbol_info {
  double size = 0.0;
  char* upper = nullptr;
  char* lower = nullptr;
  int leader_mode = 0;
  int attach_type = 0;
  tag_t object = NULL_TAG;
  double leader[3] = {0, 0, 0};
};
int UF_DRF_ask_id_symbol_info(tag_t symbol, int* type, double origin[2],
                              nx_drf_id_symbol_info** info);
int UF_DRF_free_idsymbol(nx_drf_id_symbol_info** info);
// The symbol's outline by its type (types.md): lines six values each (start xyz, end xyz),
// arcs five (centre x y, radius, start, end angle in radians); both allocated (UF_free).
int UF_DRF_ask_id_symbol_geometry(tag_t symbol, int* n_lines, double** lines, int* n_arcs,
                                  double** arcs);

// A user-defined symbol (25/10, part-file fixtures): its characters on a 127-unit grid.
struct nx_drf_ud_point {
  int status = 0;  // 0 draw, 1 move
  int x = 0;
  int y = 0;
};
struct nx_drf_ud_char {
  int anchor = 0;  // packed anchor value
  int num_points = 0;
  nx_drf_ud_point* points = nullptr;
};
struct nx_drf_ud_symbol_font_info {
  char* name = nullptr;
  int num_chars = 0;
  nx_drf_ud_char* chars = nullptr;
};
int UF_DRF_ask_ud_symbol_font_info(tag_t symbol, nx_drf_ud_symbol_font_info** info);
int UF_DRF_free_font(nx_drf_ud_symbol_font_info** info);
// Anchor point, angle (degrees), length and height of a user-defined symbol.
struct nx_drf_symbol_data {
  double anchor[3] = {0, 0, 0};
  double angle = 0.0;
  double length = 0.0;
  double height = 0.0;
};
int UF_DRF_ask_symbol_data(tag_t symbol, nx_drf_symbol_data* data);

// A weld symbol (a label of the weld kind, part-file fixtures): the symbols above and below
// the reference line, the all-around and field flags and the texts; one allocation (UF_free).
// 1175404 for a label that is no weld symbol.
constexpr int NXK_ERR_NOT_WELD = 1175404;
struct nx_drf_weld_symbol {
  int above = 0;
  int below = 0;
  int all_around = 0;
  int field = 0;
  char above_text[NXK_TEXT_BUFSIZE] = {};
  char below_text[NXK_TEXT_BUFSIZE] = {};
  double leader[3] = {0, 0, 0};
};
int UF_DRF_ask_weld_symbol(tag_t label, nx_drf_weld_symbol** weld);

// The work part's lettering by text group, from its drafting preferences (types.md).
struct nx_drf_lettering {
  double size = 0.0;
  double aspect_ratio = 0.0;
  double gap = 0.0;
  double line_spacing = 0.0;
  double angle = 0.0;  // degrees
  int color = 0;
  int font = 0;
  int width = 0;
};
struct nx_drf_lettering_preferences {
  nx_drf_lettering dimension;
  nx_drf_lettering appended;
  nx_drf_lettering tolerance;
  nx_drf_lettering general;  // drafting aids
};
int UF_DRF_ask_lettering_preferences(nx_drf_lettering_preferences* prefs);
// Whether the work part's drawing views are kept from updating: 0 (the stand-in updates on
// request only).
int UF_DRF_ask_suppress_view_update(int* suppressed);
constexpr int UF_smart_pmi_type = 158;
constexpr int UF_pmi_region_type = 151;  // PMI regions (part-file fixtures; read through NX Open)
constexpr int UF_product_definition_type = 340;  // ours: what a smart PMI shows
// PMI: display instances (248) and smart PMI (158) are display instances; a smart PMI made
// from another part's PMI is inherited and names its parent (0 for every other object).
int UF_DRF_is_pmi_display_instance(tag_t object, int* is_instance);
int UF_DRF_is_inherited_pmi(tag_t object, int* is_inherited);
int UF_DRF_ask_parent_of_inherited_pmi(tag_t object, tag_t* parent);

// A Kanji note of uf5505 read back: its code list (per line the count, then the codes, a 0
// count at the end; at most NXK_KANJI_CODES ints), the density code (MPI 90), scale 1, the
// text angle (radians), the origin, one value not used (0), the character height, width and
// the gap between characters. 990002 for a note that holds no Kanji row.
int uf5506(tag_t note, int codes[NXK_KANJI_CODES], int* density, double* scale, double* angle,
           double origin[3], double* unused, double* height, double* width, double* gap);

// ---- product definitions ----
// A smart PMI (158) shows a product definition (340, ours; part-file fixtures): its type
// (1-17 the known kinds), group, name, symbol display text, product texts, geometry
// references and attributes (types.md, "Product definitions").
struct nx_pd_text {
  char* title = nullptr;
  int num_strings = 0;
  char** strings = nullptr;
};
struct nx_pd_attribute_info {
  int type = 0;
  char* group = nullptr;
  char* name = nullptr;
  char* symbol_display = nullptr;
  int num_texts = 0;
  nx_pd_text* texts = nullptr;
};
struct nx_pd_product_definition_data {
  int num_geometry_references = 0;
  tag_t* geometry_references = nullptr;
  nx_pd_attribute_info* attribute_info = nullptr;  // null when the product has none
};
// One value of an attribute: type 0 integer, 1 number, 2 and 4 string (3 a string too).
struct nx_pd_value {
  int type = 0;
  char* title = nullptr;
  int integer = 0;
  double number = 0.0;
  char* string = nullptr;
};
struct nx_pd_attribute {
  int type = 0;
  char* type_name = nullptr;
  char* name = nullptr;
  int num_values = 0;
  nx_pd_value* values = nullptr;
  int num_value_datas = 0;
  nx_pd_text* value_datas = nullptr;
};
// The product definition a smart PMI shows (0 when it names none).
int UF_PD_ask_product_definition_from_instance(tag_t instance, tag_t* product_definition);
int UF_PD_ask_product_definition_data(tag_t product_definition,
                                      nx_pd_product_definition_data** data);
int UF_PD_free_product_definition_data(nx_pd_product_definition_data** data);
// The product's attributes, by their ids from 1 (allocated, UF_free).
int UF_PD_ask_product_attributes(tag_t product_definition, int* n, int** attributes);
// One attribute into the caller's block; UF_PD_free_product_attribute frees what it holds.
int UF_PD_ask_product_attribute_data(tag_t product_definition, int attribute,
                                     nx_pd_attribute* data);
int UF_PD_free_product_attribute(nx_pd_attribute* data);
// NX's spellings of the same routines.
inline int UF_PD_ask_product_attribues(tag_t product_definition, int* n, int** attributes) {
  return UF_PD_ask_product_attributes(product_definition, n, attributes);
}
inline int UF_PD_ask_product_attribue_data(tag_t product_definition, int attribute,
                                           nx_pd_attribute* data) {
  return UF_PD_ask_product_attribute_data(product_definition, attribute, data);
}

// ---- GD&T reads ----
// The records the creators took, given back allocated; UF_GDT_free with the record's kind
// frees one (990008 for another kind). Lists are allocated (UF_free).
constexpr int UF_GDT_TARGET_CYL = 19;  // ours: a cylindrical area target (part-file fixtures)
// A cylindrical area target: its diameter and length (with their types).
struct nx_gdt_target_cyl {
  tag_t datum = NULL_TAG;
  int number = 0;
  tag_t point = NULL_TAG;
  double diameter = 0.0;
  int diameter_type = 0;
  double length = 0.0;
  int length_type = 0;
};
// The display objects of a frame (what its feature's display instances are attached to) or
// of a display instance (its attachment): curves and texts (drafting objects).
int UF_GDT_ask_tags(tag_t object, int* n_curves, tag_t** curves, int* n_texts, tag_t** texts);
// The display instances (248) of a tolerance feature, in creation order.
int UF_GDT_ask_tol_feat_instance(tag_t feature, int* n, tag_t** instances);
// The frames of a tolerance feature, in creation order.
int UF_GDT_ask_fcf_tags(tag_t feature, int* n, tag_t** fcfs);
int UF_GDT_ask_fcf_parms(tag_t fcf, nx_gdt_fcf** parms);
int UF_GDT_ask_feature_parms(tag_t feature, nx_gdt_feature** parms);
// A datum identifier's label (allocated, UF_free); 990002 for a feature that is none.
int UF_GDT_ask_label_of_datum(tag_t datum, char** label);
// The targets of a datum, in creation order.
int UF_GDT_ask_targets_of_datum(tag_t datum, int* n, tag_t** targets);
// The datums of a multiple datum and its flag.
int UF_GDT_ask_datum_multiple_parms(tag_t datum, int* n, tag_t** datums, int* flag);
// The feature's first size tolerance (0: none) and a size tolerance's record.
int UF_GDT_ask_size_tolerance_tag(tag_t feature, tag_t* size);
int UF_GDT_ask_size_tolerance_parms(tag_t size, nx_gdt_size** parms);
// The feature's directed dimension (null: none).
int UF_GDT_ask_directed_dimension(tag_t feature, nx_gdt_directed** directed);
// Leaders of an annotation: a display instance 1 when attached, a smart PMI its count,
// labels, welds and GD&T symbols 1, other objects 0.
int UF_GDT_ask_num_leaders(tag_t object, int* n);
// An area target's crosshatch distance and angle (degrees), from its preferences (MPR 13,
// MPR 12).
int UF_GDT_ask_target_area_xhatch(tag_t target, double* distance, double* angle);
int UF_GDT_ask_target_point_parms(tag_t target, nx_gdt_target_point** parms);
int UF_GDT_ask_target_line_parms(tag_t target, nx_gdt_target_line** parms);
int UF_GDT_ask_target_dia_parms(tag_t target, nx_gdt_target_area** parms);
int UF_GDT_ask_target_rect_parms(tag_t target, nx_gdt_target_area** parms);
int UF_GDT_ask_target_cyl_parms(tag_t target, nx_gdt_target_cyl** parms);
int UF_GDT_free(int kind, nx_gdt_feature* parms);
int UF_GDT_free(int kind, nx_gdt_fcf* parms);
int UF_GDT_free(int kind, nx_gdt_size* parms);
int UF_GDT_free(int kind, nx_gdt_directed* parms);
int UF_GDT_free(int kind, nx_gdt_target_point* parms);
int UF_GDT_free(int kind, nx_gdt_target_line* parms);
int UF_GDT_free(int kind, nx_gdt_target_area* parms);
int UF_GDT_free(int kind, nx_gdt_target_cyl* parms);

// ---- tabular notes ----
// A tabular note (165/0; part-file fixtures) is made of sections (165/1), header and body
// rows (341), columns (342) and cells (343, ours), each an object with its tag. Counts and
// positions from 1 in the note's order; 990008 past the last.
constexpr int UF_tabular_note_type = 165;
constexpr int UF_tabular_note_subtype = 0, UF_tabular_note_section_subtype = 1;
constexpr int UF_tabnot_row_type = 341, UF_tabnot_column_type = 342, UF_tabnot_cell_type = 343;
struct nx_tabnot_section_prefs {
  int alignment_position = 0;
  double text_height = 0.0;
  double aspect_ratio = 0.0;
  double char_space_factor = 0.0;
  int cell_alignment = 0;  // 1-9
  int font = 0;
};
struct nx_tabnot_cell_prefs {
  double text_height = 0.0;
  int font = 0;
  double aspect_ratio = 0.0;
};
struct nx_tabnot_cfw {
  int color = 0;
  int font = 0;
  int width = 0;
};
int UF_TABNOT_ask_nm_sections(tag_t tabnote, int* n);
int UF_TABNOT_ask_nth_section(tag_t tabnote, int nth, tag_t* section);
int UF_TABNOT_ask_section_prefs(tag_t section, nx_tabnot_section_prefs* prefs);
int UF_TABNOT_ask_nm_rows_in_section(tag_t section, int* n);
int UF_TABNOT_ask_nm_header_rows(tag_t tabnote, int* n);
int UF_TABNOT_ask_nm_rows(tag_t tabnote, int* n);
int UF_TABNOT_ask_nm_columns(tag_t tabnote, int* n);
int UF_TABNOT_ask_nth_header_row(tag_t tabnote, int nth, tag_t* row);
int UF_TABNOT_ask_nth_row(tag_t tabnote, int nth, tag_t* row);
int UF_TABNOT_ask_nth_column(tag_t tabnote, int nth, tag_t* column);
// The cell of a row and a column (0 when the note has none there).
int UF_TABNOT_ask_cell_at_row_col(tag_t row, tag_t column, tag_t* cell);
// The cell's text as entered and as evaluated (allocated, UF_free).
int UF_TABNOT_ask_cell_text(tag_t cell, char** text);
int UF_TABNOT_ask_evaluated_cell_text(tag_t cell, char** text);
int UF_TABNOT_ask_cell_prefs(tag_t cell, nx_tabnot_cell_prefs* prefs);
int UF_TABNOT_ask_row_head_cfw(tag_t row, nx_tabnot_cfw* cfw);
int UF_TABNOT_ask_row_height(tag_t row, double* height);
int UF_TABNOT_ask_column_width(tag_t column, double* width);
