#pragma once
// Numbers and records of the NX stand-in's User Function interface: the tag type, object
// types, our status codes and the records that routines fill. Record and member names are
// ours (types.md lists every number that is ours, not the callers').

#include <cstddef>

using tag_t = int;  // NX tags count from 1,000,000,001; 0 is no object
constexpr tag_t NULL_TAG = 0;

// ---- object types and subtypes (types.md) ----
constexpr int UF_point_type = 2;
constexpr int UF_line_type = 3;
constexpr int UF_circle_type = 5;
constexpr int UF_conic_type = 6;
constexpr int UF_spline_type = 9;
constexpr int UF_layer_category_type = 12;
constexpr int UF_group_type = 15;
constexpr int UF_drafting_entity_type = 25;
constexpr int UF_dimension_type = 26;
constexpr int UF_bsurface_type = 43;
constexpr int UF_matrix_type = 55;  // ours
constexpr int UF_coordinate_system_type = 45;
constexpr int UF_plane_type = 46;
constexpr int UF_view_type = 60;
constexpr int UF_drawing_type = 62;
constexpr int UF_component_type = 63;
constexpr int UF_part_occurrence_subtype = 1;  // a part occurrence (63/1)
constexpr int UF_reference_set_type = 64;
constexpr int UF_solid_type = 70;
constexpr int UF_part_type = 121;  // ours: the type of a part tag
constexpr int UF_sketch_type = 134;
constexpr int UF_faceted_model_type = 139;
constexpr int UF_datum_axis_type = 196;
constexpr int UF_datum_plane_type = 197;
constexpr int UF_feature_type = 205;
constexpr int UF_expression_type = 300;  // ours: an expression of a part
constexpr int UF_instance_type = 301;    // ours: an instance of a part in an assembly part
constexpr int UF_arrangement_type = 303;  // ours: an arrangement of an assembly part (fixtures)
constexpr int UF_solid_body_subtype = 0;
constexpr int UF_solid_face_subtype = 2;
constexpr int UF_solid_edge_subtype = 3;
constexpr int UF_reference_design_model_subtype = 5;
constexpr int UF_conic_ellipse_subtype = 2;
constexpr int UF_conic_parabola_subtype = 3;
constexpr int UF_conic_hyperbola_subtype = 4;
constexpr int UF_csys_wcs_subtype = 1;  // ours: the WCS a part makes when first asked

// ---- status codes of the stand-in ----
constexpr int NXK_ERR_BAD_TAG = 990001;
constexpr int NXK_ERR_WRONG_TYPE = 990002;
constexpr int NXK_ERR_NOT_AVAILABLE = 990003;
constexpr int NXK_ERR_NO_FILE = 990004;
constexpr int NXK_ERR_FILE_EXISTS = 990005;
constexpr int NXK_ERR_BAD_PART_FILE = 990006;
constexpr int NXK_ERR_NO_PART = 990007;
constexpr int NXK_ERR_INVALID_ARG = 990008;
constexpr int NXK_ERR_NOT_INITIALISED = 990009;
constexpr int NXK_ERR_NOT_ALIVE = 990010;
constexpr int NXK_ERR_EXPRESSION = 990011;
constexpr int NXK_ERR_NAME_IN_USE = 990012;
constexpr int NXK_ERR_NO_SKETCH = 990013;
constexpr int NXK_ERR_IN_USE = 990014;
constexpr int NXK_ERR_PARENT_SUPPRESSED = 990015;  // unsuppressing under a suppressed parent
constexpr int NXK_ERR_NO_TEXT = 990099;
// Codes the callers react to.
constexpr int NXK_ATTR_RESERVED_TITLE = 512093;
constexpr int NXK_ATTR_TITLE_EXISTS = 512035;
constexpr int NXK_LOAD_OPTIONS_MISSING = 1;
constexpr int NXK_LOAD_OPTIONS_INVALID = 2;
constexpr int NXK_DEFAULT_UNSET = 1;
constexpr int NXK_CURVE_DEGENERATE = 875136;  // zero length, radius <= 0, decreasing knots

// ---- uf5409 result codes ----
constexpr int NXK_TRIM_OK = 0;
constexpr int NXK_TRIM_BAD_SURFACE = 1;
constexpr int NXK_TRIM_BAD_TOLERANCE = 2;
constexpr int NXK_TRIM_BAD_FLAG = 3;
constexpr int NXK_TRIM_BAD_LOOP_COUNT = 4;
constexpr int NXK_TRIM_BAD_EDGE_COUNT = 5;
constexpr int NXK_TRIM_BAD_LOOP_TYPE = 6;
constexpr int NXK_TRIM_BAD_CURVE = 7;
constexpr int NXK_TRIM_BAD_DIRECTION = 8;
constexpr int NXK_TRIM_LOOPS_INVALID = 9;    // a loop does not close, or loops cross
constexpr int NXK_TRIM_KERNEL_FAILED = 10;   // ours: the kernel refused the face
constexpr int NXK_TRIM_CURVES_OFF = 13;      // made, but a curve is off the surface

// ---- features (ours: the kinds of feature objects, type 205) ----
constexpr int NXK_FEATURE_DATUM_AXIS = 1;
constexpr int NXK_FEATURE_DATUM_PLANE = 2;
constexpr int NXK_FEATURE_DATUM_CSYS = 3;
constexpr int NXK_FEATURE_COMPOSITE_CURVE = 4;
constexpr int NXK_FEATURE_REVOLVED = 5;
constexpr int NXK_FEATURE_BLOCK = 6;
constexpr int NXK_FEATURE_CYLINDER = 7;
constexpr int NXK_FEATURE_CONE = 8;
constexpr int NXK_FEATURE_SPHERE = 9;
constexpr int NXK_FEATURE_UNITE = 10;
constexpr int NXK_FEATURE_INTERSECT = 11;
constexpr int NXK_FEATURE_SUBTRACT = 12;
// Recorded form features: the body keeps its shape.
constexpr int NXK_FEATURE_BOSS = 13;
constexpr int NXK_FEATURE_SIMPLE_HOLE = 14;
constexpr int NXK_FEATURE_C_SUNK_HOLE = 15;
constexpr int NXK_FEATURE_C_BORE_HOLE = 16;
constexpr int NXK_FEATURE_RECT_SLOT = 17;
constexpr int NXK_FEATURE_BALL_SLOT = 18;
constexpr int NXK_FEATURE_U_SLOT = 19;
constexpr int NXK_FEATURE_T_SLOT = 20;
constexpr int NXK_FEATURE_DOVE_TAIL_SLOT = 21;
constexpr int NXK_FEATURE_CYL_POCKET = 22;
constexpr int NXK_FEATURE_RECT_POCKET = 23;
constexpr int NXK_FEATURE_RECT_PAD = 24;
constexpr int NXK_FEATURE_RECT_GROOVE = 25;
constexpr int NXK_FEATURE_BALL_GROOVE = 26;
constexpr int NXK_FEATURE_U_GROOVE = 27;
constexpr int NXK_FEATURE_EXTRUDED = 28;   // real: a profile swept
constexpr int NXK_FEATURE_REVOLVED_SOLID = 29;  // real: a profile spun
constexpr int NXK_FEATURE_BLEND = 30;       // recorded, on edges
constexpr int NXK_FEATURE_CHAMFER = 31;     // recorded, on edges
constexpr int NXK_FEATURE_FACE_TAPER = 32;  // recorded, on faces
constexpr int NXK_FEATURE_HOLLOW = 33;      // recorded, on faces
constexpr int NXK_FEATURE_FACE_OFFSET = 34; // recorded, on faces
// Body and instance features (40-48).
constexpr int NXK_FEATURE_TRIM_BODY = 40;       // real: a body cut by a plane
constexpr int NXK_FEATURE_PATCH_BODY = 41;      // recorded: a sheet sewn on a solid
constexpr int NXK_FEATURE_EDGE_BLEND = 42;      // recorded, on edges, radii per edge
constexpr int NXK_FEATURE_MIRROR_BODY = 43;     // real: a mirrored copy
constexpr int NXK_FEATURE_UNIFORM_SCALE = 44;   // real: the body scaled about the WCS origin
constexpr int NXK_FEATURE_CIRCULAR_ISET = 45;   // recorded: instances about an axis
constexpr int NXK_FEATURE_LINEAR_ISET = 46;     // recorded: instances along the WCS's X and Y
constexpr int NXK_FEATURE_SWEEP = 47;           // real: a section along a straight guide
constexpr int NXK_FEATURE_SWEEP_ALONG_GUIDE = 48;  // real: as the sweep
constexpr int NXK_FEATURE_LAST = NXK_FEATURE_SWEEP_ALONG_GUIDE;
constexpr int NXK_FEATURE_LINKED_BODY = 60;  // real: a WAVE-linked copy of a body
constexpr int NXK_FEATURE_SET = 61;          // fixture: a feature set holding features
// Instances and mirror sets.
constexpr int NXK_FEATURE_INSTANCE = 62;    // an instance set's copy of one feature (made with the set)
constexpr int NXK_FEATURE_MIRROR_SET = 63;  // fixture: features mirrored by a plane
constexpr int NXK_FEATURE_EXTRACT_FACE = 64;  // real: a sheet copy of one face
// Tubes and thickened sheets.
constexpr int NXK_FEATURE_TUBE = 35;     // real: a tube along a line
constexpr int NXK_FEATURE_THICKEN = 36;  // real: a planar sheet thickened

// Statuses of feature frame questions: the feature kind keeps no location, no direction.
constexpr int NXK_ERR_FEAT_NO_LOCATION = 672179;
constexpr int NXK_ERR_FEAT_NO_DIRECTION = 672180;

// ---- feature signs: how a new primitive meets the part's last solid ----
constexpr int UF_NULLSIGN = 0;   // stands alone
constexpr int UF_POSITIVE = 1;   // united with it
constexpr int UF_NEGATIVE = 2;   // subtracted from it
constexpr int UF_UNSIGNED = 3;   // intersected with it
// A feature's boolean (UF_MODL_ask_feature_boolean).
constexpr int UF_NO_BOOLEAN = 4;
constexpr int UF_UNITE = 6;
constexpr int UF_SUBTRACT = 7;
constexpr int UF_INTERSECT = 8;

// ---- booleans and clashes ----
constexpr int NXK_TOOL_OUTSIDE = 670030;     // the tool shares no volume with the target
constexpr int NXK_UNITE_RETRY = 875283;      // unite refused: the callers retry it swapped
constexpr int NXK_CLASH_VOLUME = 1;          // uf6544: shared volume
constexpr int NXK_CLASH_NONE = 2;            //         apart
constexpr int NXK_CLASH_TOUCH = 3;           //         touching only

// ---- sketches ----
constexpr int UF_SKET_no_vertex = 0, UF_SKET_start_vertex = 1, UF_SKET_end_vertex = 2,
              UF_SKET_center_vertex = 3, UF_SKET_spline_defining_point = 4,
              UF_SKET_anchor_vertex = 5;
constexpr int UF_SKET_no_help_data = 0, UF_SKET_use_help_pt = 1, UF_SKET_use_help_param = 2;
constexpr int UF_SKET_end_point = 1, UF_SKET_arc_center = 2, UF_SKET_tangency = 3;
constexpr int UF_SKET_first_end_point = 0, UF_SKET_last_end_point = 1;
// Constraint types: geometric 1-16 (fixed ... tangent) and 30-36, dimensional 17-23.
constexpr int UF_SKET_fixed = 1, UF_SKET_horizontal = 2, UF_SKET_vertical = 3,
              UF_SKET_parallel = 4, UF_SKET_perpendicular = 5, UF_SKET_collinear = 6,
              UF_SKET_equal_length = 7, UF_SKET_equal_radius = 8, UF_SKET_constant_length = 9,
              UF_SKET_constant_angle = 10, UF_SKET_coincident = 11, UF_SKET_concentric = 12,
              UF_SKET_mirror = 13, UF_SKET_point_on_curve = 14, UF_SKET_midpoint = 15,
              UF_SKET_tangent = 16;
constexpr int UF_SKET_radius_dim = 17, UF_SKET_diameter_dim = 18, UF_SKET_horizontal_dim = 19,
              UF_SKET_vertical_dim = 20, UF_SKET_parallel_dim = 21,
              UF_SKET_perpendicular_dim = 22, UF_SKET_angular_dim = 23;
constexpr int UF_SKET_point_on_string = 30, UF_SKET_slope = 31, UF_SKET_uniform_scaled = 32,
              UF_SKET_non_uniform_scaled = 33, UF_SKET_reserved_con_7 = 34,
              UF_SKET_reserved_con_8 = 35, UF_SKET_perimeter_dim = 36;
// Sketch statuses (UF_SKET_ask_sketch_status).
constexpr int UF_SKET_not_evaluated = 1, UF_SKET_under_constrained = 2,
              UF_SKET_well_constrained = 3, UF_SKET_over_constrained = 4,
              UF_SKET_inconsistently_constrained = 5;
constexpr int UF_sketch_constraint_type = 302;  // ours: a constraint of a sketch

// One geometry of a geometric constraint.
struct nx_sket_con_geom {
  tag_t geom = 0;
  int vertex_type = UF_SKET_no_vertex;
  int vertex_index = 0;
  int use_help = UF_SKET_no_help_data;
  double help_point[3] = {0, 0, 0};
  double help_param = 0.0;
};
// One object of a dimensional constraint.
struct nx_sket_dim_object {
  tag_t object = 0;
  int assoc_type = UF_SKET_end_point;
  int assoc_modifier = UF_SKET_first_end_point;
};
// Sketch preferences (ours: the members callers keep as asked).
struct nx_sket_preferences {
  int dimension_label = 1;  // 1 expression, 2 name, 3 value
  double text_height = 3.5;
  int decimal_places = 2;
};

// An intersection of UF_MODL_intersect_objects: type 1 (a point) in this stage.
constexpr int UF_MODL_INTERSECT_POINT = 1;
struct nx_intersect_info {
  int intersect_type = UF_MODL_INTERSECT_POINT;
  double point[3] = {0, 0, 0};
  double object_1_parm = 0.0;     // a line's parameter (0 at its start, 1 at its end)
  double object_2_parms[2] = {0, 0};  // a face's kernel parameters (planes: 0, 0)
};

// ---- facets ----
constexpr int UF_FACET_NULL_FACET_ID = -1;
// Facetting parameters (ours but the first): triangles only, whatever max_facet_edges.
struct nx_facet_params {
  int max_facet_edges = 3;            // 3 or more
  int specify_surface_tolerance = 0;  // 1: the two tolerances below
  double surface_dist_tolerance = 0;  // part units, > 0
  double surface_angular_tolerance = 0;  // radians, > 0
};

// ---- limits ----
constexpr int NXK_MAX_TEXT = 132;          // names, attribute titles and strings
constexpr int NXK_TEXT_BUFSIZE = NXK_MAX_TEXT + 1;
constexpr int NXK_PART_NAME_BUFSIZE = 1024;
constexpr int NXK_MAX_LAYER = 256;
// Bounds of what the stand-in opens: a part file's bytes, an assembly's levels and its part
// occurrences.
constexpr long long NXK_MAX_PART_FILE_BYTES = 1LL << 28;
constexpr int NXK_MAX_ASSEMBLY_DEPTH = 64;
constexpr int NXK_MAX_OCCURRENCES = 100000;
constexpr int NXK_COLOUR_COUNT = 216;

// ---- session ----
constexpr int UF_PART_metric = 1;   // millimetres
constexpr int UF_PART_english = 2;  // inches

// ---- layers ----
constexpr int UF_LAYER_WORK_LAYER = 1;
constexpr int UF_LAYER_ACTIVE_LAYER = 2;   // selectable
constexpr int UF_LAYER_REFERENCE_LAYER = 3;  // visible only (asked, never set)
constexpr int UF_LAYER_INACTIVE_LAYER = 4;   // invisible

// ---- display ----
constexpr int UF_DISP_rgb_model = 0;
constexpr int UF_DISP_CCM_EUCLIDEAN_DISTANCE = 1;
constexpr int UF_DRAW_MODELING_STATE = 1;  // ours
constexpr int UF_DRAW_DRAWING_STATE = 2;   // ours

// ---- attributes ----
constexpr int UF_ATTR_any = 0;  // ours: every kind, in counts and iterators
constexpr int UF_ATTR_integer = 1;
constexpr int UF_ATTR_real = 2;
constexpr int UF_ATTR_time = 3;
constexpr int UF_ATTR_null = 4;
constexpr int UF_ATTR_string = 5;
constexpr int UF_ATTR_reference = 7;  // a reference text, as a string
constexpr int UF_ATTR_NOT_ARRAY = -3;  // index of a single value

// The options of loading assemblies; members 5-7 and 9-10 are ours (types.md).
struct nx_assem_options {
  int load_options = 0;         // 0 from the part's folder, 1 search directories, 2 as saved
  int load_components = 1;
  int load_fully = 1;
  int apply_to_all_levels = 0;
  int failure_action = 0;       // 5th
  int allow_substitution = 0;   // 6th
  int load_latest = 0;          // 7th
  int load_wave_data = 0;
  int load_wave_parents = 0;    // follows load_wave_data
  int emphasize = 0;
};

// What an open found: failed 0 or 1, the status of the part (0 or the open's code), and the
// components (children at any depth) that could not be opened: their files and codes,
// allocated (UF_PART_free_load_status; null when none).
struct nx_load_status {
  int failed = 0;
  int n_parts = 0;
  int status = 0;
  int n_components = 0;
  char** component_files = nullptr;
  int* component_statuses = nullptr;
};

// Display parameters of the part (DISPLAY record); `fit_mode` is the twentieth int (72
// bytes in), 1 in a new part.
struct nx_disp_params {
  int values[18] = {};  // ours, unused by the callers; kept and saved as given
  int fit_mode = 1;
  int text_display = 0;
};

// Display properties of an object.
struct nx_obj_disp_props {
  int layer = 0;
  int color = 0;
  int blank_status = 0;  // 0 shown, 1 blanked
  int line_width = 0;
  int font = 0;
  int highlight_status = 0;
};

// A value for UF_ATTR_assign / read_value: type UF_ATTR_string (string) or UF_ATTR_null,
// integer, real.
struct nx_attr_value {
  int type = UF_ATTR_null;
  int integer = 0;
  double real = 0.0;
  char* string = nullptr;  // read_value: allocated (UF_free)
};

// A part attribute (UF_ATTR_ask_part_attrs): strings point into the same allocation.
struct nx_part_attr {
  const char* title = nullptr;
  nx_attr_value value;
};

// One user attribute value (get_user_attribute, get_next_user_attribute). title and string
// are allocated; UF_ATTR_free_user_attribute_info_strings frees them.
struct nx_attr_info {
  char* title = nullptr;
  int type = 0;
  int index = UF_ATTR_NOT_ARRAY;  // element index, or -3
  int is_array = 0;
  int array_size = 0;
  int locked = 0;
  int integer = 0;
  double real = 0.0;
  char* string = nullptr;  // string, time and reference values
  int no_value = 0;        // 1: the element holds no value (a null attribute)
};

// An iterator over an object's user attributes (session-owned; freed by
// UF_ATTR_free_user_attribute_iterator_strings).
struct nx_attr_iterator {
  int id = 0;
  int include_null = 1;  // 0: get_next passes over null values (read when asked)
};

// A list of tags (MODL lists), session-owned.
struct nx_list;
using nx_list_p = nx_list*;

// A profile list: `num` strings of counts[i] tags each, directions dirs[i] (MODL string lists).
struct nx_string_list {
  int num = 0;
  int* counts = nullptr;
  int* dirs = nullptr;
  tag_t* ids = nullptr;
};

// A layer category (type 12): layer_mask[i] is 1 when layer i + 1 belongs to it.
struct nx_category_info {
  char name[NXK_TEXT_BUFSIZE] = {};
  char description[NXK_TEXT_BUFSIZE] = {};
  int layer_mask[NXK_MAX_LAYER] = {};
};

// A drawing's sheet (fixture drawings until drafting is built).
struct nx_drawing_info {
  int size_state = 1;        // ours: 1 standard size
  int units = 1;             // 1 mm, 2 inch
  int projection_angle = 1;  // 1 first angle, 2 third angle
  double height = 0.0;
  double width = 0.0;
  double scale = 1.0;
  int size_code = 0;         // size states 0 and 1: the standard size (uf_drawings.h)
};

// ---- curves (CURVE) ----
struct nx_curve_line {
  double start_point[3] = {0, 0, 0};
  double end_point[3] = {0, 0, 0};
};
// An arc in the plane of a matrix object: centre in the matrix's axes (rows X, Y, Z),
// angles in radians from X towards Y.
struct nx_curve_arc {
  tag_t matrix_tag = NULL_TAG;
  double start_angle = 0.0;
  double end_angle = 0.0;
  double arc_center[3] = {0, 0, 0};
  double radius = 0.0;
};
// A conic (subtype 2 ellipse, 3 parabola, 4 hyperbola) in a matrix's plane: centre in the
// matrix's axes, its axis turned by rotation_angle; k1 the major (parabola: focal) value,
// k2 the minor; parameters as the conic's own (types.md).
struct nx_curve_conic {
  int conic_type = UF_conic_ellipse_subtype;
  tag_t matrix_tag = NULL_TAG;
  double rotation_angle = 0.0;
  double start_param = 0.0;
  double end_param = 0.0;
  double center[3] = {0, 0, 0};
  double k1 = 0.0;
  double k2 = 0.0;
};

// A spline as read (UF_CURVE_ask_spline_data): num_poles + order knots and num_poles
// homogeneous poles (x w, y w, z w, w), both allocated (UF_free); the parameter range is
// knots[order - 1] to knots[num_poles].
struct nx_curve_spline {
  int num_poles = 0;
  int order = 0;
  int is_rational = 0;  // 1 when a weight is not 1
  double* knots = nullptr;
  double (*poles)[4] = nullptr;
  double start_param = 0.0;
  double end_param = 0.0;
};

// A curve evaluator (UF_EVAL), session-owned until UF_EVAL_free.
struct nx_eval;
using nx_eval_p = nx_eval*;

// ---- edge blends (UF_MODL_create_edge_blend) ----
// A radius along an edge: an expression text and the position along the edge (0 to 1).
struct nx_blend_radius_point {
  char radius[NXK_TEXT_BUFSIZE] = {};
  double position = 0.0;
};
// One edge of an edge blend: the edge, a second edge (0 none), its texts ("" none) and its
// radius points (n_points 0: the default radius).
struct nx_blend_edge {
  tag_t edge = NULL_TAG;
  tag_t edge2 = NULL_TAG;
  int n_points = 0;
  char text1[NXK_TEXT_BUFSIZE] = {};
  char text2[NXK_TEXT_BUFSIZE] = {};
  nx_blend_radius_point* points = nullptr;
};
// An edge blend: the cliff flag (0 or 1), five option bytes and a value kept as given, the
// default radius text and the edges.
struct nx_edge_blend_data {
  int cliff_edge = 0;
  char option_a = 0;
  char option_b = 0;
  double value = 0.0;
  char default_radius[NXK_TEXT_BUFSIZE] = {};
  char option_c = 0;
  char option_d = 0;
  char option_e = 0;
  int n_edges = 0;
  nx_blend_edge* edges = nullptr;
};

// ---- sweeps (UF_MODL_create_sweep) ----
// A law of a sweep: orientation method 2 with a fixed direction in values; scaling method 1
// with the scale in values[0].
constexpr int NXK_SWEEP_ORIENT_FIXED = 2;
constexpr int NXK_SWEEP_SCALE_CONSTANT = 1;
constexpr int NXK_SCALE_ABOUT_WCS = 2;  // UF_MODL_create_uniform_scale's type: about the WCS origin
struct nx_sweep_method {
  int method = 0;
  double values[3] = {0, 0, 0};
  int inter = 0;                      // the law's interpolation (none kept: 0)
  tag_t id = 0;                       // the law's object (none kept: 0)
  nx_string_list* s_curve = nullptr;  // the law's curve (none kept: null)
};

// ---- splits and promotions (UF_MODL_split_body, UF_MODL_create_promotion) ----
constexpr int NXK_FEATURE_SPLIT_BODY = 350;  // real: solids split by a plane
constexpr int NXK_FEATURE_PROMOTION = 351;   // real: a copy of a component's body
constexpr int NXK_FEATURE_MASTER_CUT = 352;  // fixture: a master cut's view and target bodies
// A section cut's pair (fixtures, nxk_make_section_cut): the CUT feature of the view and the
// copy of the body it cut, their number shared with their master cut's name.
constexpr int NXK_FEATURE_SECTION_CUT = 360;    // "CUT"
constexpr int NXK_FEATURE_COPY_BODY_CUT = 361;  // "COPY_BODY_CUT"
// A hole package (fixtures, nxk_make_hole_package): its hole type, depth limit, depth
// expressions and thread size (types.md).
constexpr int NXK_FEATURE_HOLE_PACKAGE = 362;  // "HOLE_PACKAGE"
constexpr int NXK_FEATURE_EXTRACT_BODY = 428;  // real: a copy of a body, its parent the tool body
// ---- object-type names ----
// The names of the object types and subtypes (without "UF_"), each type followed by its
// subtypes, types rising: the table nxk_write_type_file writes as uf_object_types.h and the
// readers may carry built in. Names of types no caller names are ours (types.md).
struct nx_type_name {
  const char* name;  // "<type>_type" or "<subtype>_subtype"
  int value;
};
inline constexpr nx_type_name nx_object_type_names[] = {
    {"point_type", 2},
    {"line_type", 3},
    {"circle_type", 5},
    {"conic_type", 6},
    {"conic_ellipse_subtype", 2}, {"conic_parabola_subtype", 3}, {"conic_hyperbola_subtype", 4},
    {"spline_7_type", 7},
    {"spline_8_type", 8},
    {"spline_type", 9},
    {"layer_category_type", 12},
    {"group_type", 15},
    {"surface_16_type", 16}, {"surface_17_type", 17}, {"surface_18_type", 18},
    {"surface_19_type", 19}, {"surface_20_type", 20}, {"surface_21_type", 21},
    {"surface_22_type", 22}, {"surface_23_type", 23}, {"surface_24_type", 24},
    {"drafting_entity_type", 25},
    {"draft_note_subtype", 1}, {"draft_label_subtype", 2}, {"draft_id_symbol_subtype", 3},
    {"draft_gdt_symbol_subtype", 4}, {"draft_crosshatch_subtype", 6},
    {"draft_assorted_parts_subtype", 7},
    {"dimension_type", 26},
    {"dim_horizontal_subtype", 1}, {"dim_vertical_subtype", 2}, {"dim_parallel_subtype", 3},
    {"dim_cylindrical_subtype", 4}, {"dim_perpendicular_subtype", 5},
    {"dim_angular_minor_subtype", 6}, {"dim_angular_major_subtype", 7},
    {"dim_arc_length_subtype", 8}, {"dim_radius_subtype", 9}, {"dim_diameter_subtype", 10},
    {"dim_hole_subtype", 11}, {"dim_conc_circle_subtype", 12}, {"dim_ordinate_subtype", 13},
    {"dim_assorted_parts_subtype", 15}, {"dim_ordinate_origin_subtype", 16},
    {"dim_ordinate_margin_subtype", 17},
    {"font_table_type", 27},
    {"bsurface_type", 43},
    {"coordinate_system_type", 45},
    {"csys_wcs_subtype", 1},
    {"plane_type", 46},
    {"matrix_type", 55},
    {"camera_type", 59},
    {"view_type", 60},
    {"view_modeling_subtype", 0}, {"view_sheet_subtype", 1}, {"view_member_subtype", 2},
    {"view_section_subtype", 3}, {"view_lightweight_section_subtype", 17},
    {"drawing_type", 62},
    {"component_type", 63},
    {"part_occurrence_subtype", 1},
    {"reference_set_type", 64},
    {"reference_design_model_subtype", 5},
    {"solid_type", 70},
    {"solid_body_subtype", 0}, {"solid_face_subtype", 2}, {"solid_edge_subtype", 3},
    {"smart_container_type", 113},
    {"part_type", 121},
    {"sketch_type", 134},
    {"faceted_model_type", 139},
    {"annotation_151_type", 151},
    {"drafting_155_type", 155},
    {"smart_pmi_type", 158},
    {"traceline_type", 164},
    {"annotation_165_type", 165},
    {"datum_axis_type", 196},
    {"datum_plane_type", 197},
    {"section_line_type", 202},
    {"feature_type", 205},
    {"drafting_247_type", 247},
    {"gdt_display_type", 248},
    {"gdt_type", 251},
    {"gdt_feature_subtype", 1}, {"gdt_fcf_subtype", 2}, {"gdt_size_subtype", 3},
    {"gdt_target_subtype", 5}, {"gdt_directed_subtype", 6},
    {"expression_type", 300},
    {"instance_type", 301},
    {"sketch_constraint_type", 302},
    {"arrangement_type", 303},
    {"scalar_type", 310},
    {"xform_type", 311},
    {"pattern_type", 10},
    {"smart_direction_type", 330},
    {"product_definition_type", 340},
    {"tabular_note_row_type", 341},
    {"tabular_note_column_type", 342},
    {"tabular_note_cell_type", 343},
    {"section_segment_type", 350},
    {"explosion_type", 351},
};

// ---- face blends (UF_MODL_ask_blend_face_data) ----
// The radius text (allocated, UF_free) and the two face sets (allocated, UF_free).
struct nx_blend_face_data {
  char* radius = nullptr;
  int n_faces1 = 0;
  tag_t* faces1 = nullptr;
  int n_faces2 = 0;
  tag_t* faces2 = nullptr;
};

// ---- sketch reads (uf_sketch.h) ----
constexpr int UF_SKET_no_con = 0;
constexpr int UF_SKET_assoc_type_none = 0, UF_SKET_curve_point = 4, UF_SKET_anchor_point = 5;
// Sketch subtypes (134): 0 older sketches (files only), 1 current (UF_SKET_create_sketch),
// 2 extracted (files only).
constexpr int NXK_SKETCH_OLDER = 0, NXK_SKETCH_CURRENT = 1, NXK_SKETCH_EXTRACTED = 2;
// A sketch's name, subtype, csys object (0: none kept) and csys: X axis, Y axis, Z axis,
// origin (12 values).
struct nx_sket_info {
  char name[NXK_TEXT_BUFSIZE] = {};
  int subtype = 0;
  tag_t csys_tag = 0;
  double csys[12] = {};
};

// ---- tracelines (fixture files only) ----
constexpr int UF_traceline_type = 164;

// ---- sections, smart containers, directions (fixture files only) ----
constexpr int UF_smart_container_type = 113;
// Subtypes (ours): a face container, a wireframe container (edges or curves), a section.
constexpr int NXK_SC_FACE_SUBTYPE = 1, NXK_SC_WIREFRAME_SUBTYPE = 2, NXK_SC_SECTION_SUBTYPE = 3;
constexpr int UF_direction_type = 330;        // ours: a smart direction (a unit vector)
constexpr int NXK_FEATURE_EXTRUDE = 70;       // fixture: an extrude of a section
constexpr int NXK_FEATURE_FACE_BLEND = 71;    // fixture: a blend between two face sets
constexpr int NXK_FEATURE_SUBDIVIDE_FACE = 72;  // fixture: a face split by projected curves
constexpr int NXK_FEATURE_FLANGE = 420;      // fixture: a flange's faces on an attachment face
constexpr int NXK_FEATURE_THRU_CURVE = 421;  // fixture: a body through section curves
constexpr int NXK_FEATURE_TRIM_SHEET = 472;  // fixture: a sheet trim, its own faces and its trimming objects
constexpr int NXK_FEATURE_SKETCH = 489;      // fixture files: a sketch's feature, the sketch its object
// Selection rule types the stand-in keeps (a rule's objects, by its type).
constexpr int UF_SC_EDGE_DUMB_EDGES = 0, UF_SC_FACE_DUMB_FACES = 16, UF_SC_CURVE_DUMB_CURVES = 34,
              UF_SC_BODY_DUMB_BODIES = 44;
// One selection rule: its objects (curves, edges, faces, features or bodies by its type).
struct nx_sc_input {
  int n_objects = 0;
  tag_t* objects = nullptr;
  // What rules of other types carry besides their objects (the stand-in's sections keep
  // none: zeros): where a second list starts among the objects, tolerances, flags, and a
  // face region or tangent rule's boundary rules (arrays owned by whoever made them).
  int split_at = 0;
  double tolerances[2] = {0, 0};
  int flags[2] = {0, 0};
  int n_boundary_rules = 0;
  int* boundary_rule_types = nullptr;
  nx_sc_input* boundary_rules = nullptr;
};
// An output object of a section rule (connections are not kept: 0 and zero points).
struct nx_sc_output {
  tag_t output_object = 0;
  tag_t start_connected_object = 0;
  double start_point[3] = {0, 0, 0};
  tag_t end_connected_object = 0;
  double end_point[3] = {0, 0, 0};
};
// A rule of a section (UF_MODL_ask_section): its selection rules, tolerances, connectors
// (0), points and output objects; the arrays allocated (UF_MODL_free_section_data).
struct nx_section_rule {
  int n_rules = 0;
  int* rule_types = nullptr;
  nx_sc_input* inputs = nullptr;
  double chaining_tolerance = 0.0;
  double distance_tolerance = 0.0;
  tag_t start_connector = 0;
  tag_t end_connector = 0;
  double help_point[3] = {0, 0, 0};
  double intersection_point_1[3] = {0, 0, 0};
  double intersection_point_2[3] = {0, 0, 0};
  int n_output_objects = 0;
  nx_sc_output* output_objects = nullptr;
};
// An extrude's limit (type 0: a distance, its expression text), offset and taper.
struct nx_extrude_limit {
  int limit_type = 0;
  char* distance = nullptr;
};
struct nx_extrude_data {
  tag_t section = 0;
  tag_t direction = 0;
  nx_extrude_limit start_limit;
  nx_extrude_limit end_limit;
  int offset_flag = 0;
  char* start_offset = nullptr;
  char* end_offset = nullptr;
  int taper_type = 0;
  char* taper_angle = nullptr;
};
