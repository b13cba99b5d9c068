#pragma once
// The kernel's PK routines, as the bridge calls them: each returns its code (0 success).
// Option records are value-initialised: fields not set are 0. Arrays a routine hands out
// are freed with PK_MEMORY_free.

// ---- session, marks, errors, memory ----
struct PK_MARK_create_2_options {
  int version = 1;
  int field1 = 0;
  int field2 = 0;
};
struct PK_MARK_goto_2_options {
  int version = 1;
  int token = 0;  // 26290
};
// A roll mark of the session. [out] mark tag.
int PK_MARK_create_2(const PK_MARK_create_2_options* options, int* mark);
// Rolls back to `mark`; later marks are dropped, this one stays.
int PK_MARK_goto_2(int mark, const PK_MARK_goto_2_options* options);
// The same, as strake's JT environment calls them.
int PK_MARK_create(int* mark);
int PK_MARK_goto(int mark);

// The host's file interface (frustrum.h), copied: the kernel then opens, reads, writes and
// closes its files through it. Null goes back to the POSIX default. Always 0.
struct psk_frustrum;
int PK_SESSION_register_frustrum(const psk_frustrum* frustrum);
// Session behaviour `behaviour` (25841 around sewing): [out] previous value.
int PK_SESSION_set_behaviour(int behaviour, int value, int* previous);
// [out] 1 while a kernel call that can be ended (KABORT) is running, else 0. Not logged and
// touching nothing but one word, so a signal handler may call it. Always 0 (success).
int PK_SESSION_is_in_kernel(int* in_kernel);

// The host's error handler: called with the routine's name and code on each failing PK
// call while registered.
typedef void (*PK_ERROR_handler_f)(const char* routine, int code, void* context);
struct PK_ERROR_callbacks {
  PK_ERROR_handler_f handler = nullptr;
  void* context = nullptr;
};
int PK_ERROR_ask_callbacks(PK_ERROR_callbacks* callbacks);
int PK_ERROR_register_callbacks(const PK_ERROR_callbacks* callbacks);
// Frees an array a PK routine handed out; 0, or 9004 for a pointer it never handed out.
int PK_MEMORY_free(void* array);

// Deletes entities as DELENT does.
int PK_ENTITY_delete(int count, const int* entities);

// ---- points and curves ----
struct PK_POINT_sf {
  double position[3] = {0.0, 0.0, 0.0};  // metres
};
// A point at sf->position. [out] point tag.
int PK_POINT_create(const PK_POINT_sf* sf, int* point);
// ---- end points and curves ----

// ---- surfaces ----
// A parameter box: param = {u low, v low, u high, v high}.
struct PK_UVBOX_t {
  double param[4] = {0.0, 0.0, 0.0, 0.0};
};
// The surface's parameter box (as ENSUPA, in this order).
int PK_SURF_ask_uvbox(int surf, PK_UVBOX_t* uvbox);
// The uv box of a face: its edges projected onto its surface (seams unwrapped; a lone loop
// round the surface reaches on to the apex or pole beyond it), or the surface's box for a
// face without edges. 96 for a face without a surface (or an edge without a curve).
int PK_FACE_find_uvbox(int face, PK_UVBOX_t* uvbox);
// ---- end surfaces ----

// ---- topology and bodies ----
// Arrays handed out are freed with PK_MEMORY_free (none is made for a count of 0).
// Body type 5601-5604.
int PK_BODY_ask_type(int body, int* type);
// Faces, edges and shells of a body, each once, in walk order (shells in region order).
int PK_BODY_ask_faces(int body, int* n, int** faces);
int PK_BODY_ask_edges(int body, int* n, int** edges);
int PK_BODY_ask_shells(int body, int* n, int** shells);
// Regions of a body: a solid body's exterior void region, then its solid region; other
// bodies one void region.
int PK_BODY_ask_regions(int body, int* n, int** regions);
// Faces of a shell, each with 1 when its front faces out of the shell's region (every
// face made here); orients may be null.
int PK_SHELL_ask_oriented_faces(int shell, int* n, int** faces, int** orients);
// 1 for a solid region, 0 for a void one.
int PK_REGION_is_solid(int region, int* is_solid);
int PK_REGION_ask_shells(int region, int* n, int** shells);
// 3552 for an open shell (a face edge with one fin, no face, a wire's or minimum body's
// shell); else 3550 for the first
// shell of its region and 3551 for the others (no volume is taken).
int PK_SHELL_find_sign(int shell, int* sign);
// A minimum body on `point`. [out] body.
int PK_POINT_make_minimum_body(int point, int* body);
// Least distance between two topological entities (bodies, faces, edges, vertices).
struct PK_TOPOL_range_options {
  int version = 1;
};
struct PK_TOPOL_range_end {
  int entity = 0;                        // the nearest face, edge or vertex of that side
  double position[3] = {0.0, 0.0, 0.0};  // metres
  double params[2] = {0.0, 0.0};         // edge t, 0; face u, v; vertex 0, 0
};
struct PK_TOPOL_range_results {
  double distance = 0.0;
  PK_TOPOL_range_end ends[2];  // ends[0] on topol1, ends[1] on topol2
};
// options may be null.
int PK_TOPOL_range(int topol1, int topol2, const PK_TOPOL_range_options* options,
                   PK_TOPOL_range_results* results);

// Sewing. Options in the order the bridge sets them; other values are refused (120).
struct PK_BODY_sew_bodies_options {
  int version = 8;
  unsigned char switch1 = 0, switch2 = 1, switch3 = 1;
  int token1 = 18073;
  int token2 = 18076;    // or 18078: duplicate faces deleted
  int n_iterations = 1;  // incremental sewing iterations (>= 1)
  double empty = 0.0;
  int token3 = 24190, token4 = 24240, token5 = 25500, token6 = 26450;
};
// A problem group: its type (18060 coincident faces, 18061 more than two sheets at an edge,
// 18062 faces sewn turned against their neighbours, 18063 other) and the edges concerned.
struct PK_BODY_problem_group {
  int type = 0;
  int n_edges = 0;
  int* edges = nullptr;  // inside the group array: freed with it
};
// Sews the bodies (sheets, solids) whose edges meet within `tolerance` (metres): each
// connected set becomes one body, a closed one a solid facing outwards; a body sewing
// leaves alone is answered unsewn, tags and all. Geometry sewing did not change keeps its
// tag; the inputs that were sewn are deleted. [out] sewn bodies, unsewn bodies and problem
// groups: three arrays for PK_MEMORY_free (none for a count of 0). options may be null
// (one pass); each further iteration of options sews again what the last left open, while
// it sews more. 9003, nothing changed, when sewing would leave an edge a tolerance past
// `tolerance` and past its own.
int PK_BODY_sew_bodies(int n_bodies, const int* bodies, double tolerance,
                       const PK_BODY_sew_bodies_options* options, int* n_sewn, int** sewn,
                       int* n_unsewn, int** unsewn, int* n_problems,
                       PK_BODY_problem_group** problems);
// ---- end topology ----

// ---- checks, repairs, attributes ----
// Self-intersections or degeneracies found on a surface or curve; freed with the routine's
// _f partner. Each item: its kind (0) and where (parameter or uv and point, 3 reals each).
struct PK_geom_finds {
  int n = 0;
  int* kinds = nullptr;
  double* where = nullptr;
};
// Entities a repair or fix hands back.
struct PK_geom_fixed {
  int result = 0;  // 24030 (surface) / 24040 (curve) when fixed; 0 when nothing was done
  int n = 0;
  int* entities = nullptr;  // freed with PK_MEMORY_free
};
struct PK_SURF_find_self_int_options {
  int version = 1;
};
struct PK_SURF_fix_self_int_options {
  int version = 1;
  int token = 0;  // 24020
  int flag = 0;
  int token2 = 0;  // 24050
  double tolerance = 0.0;
  int flag2 = 0;
};
struct PK_CURVE_find_self_int_options {
  int version = 1;
};
struct PK_CURVE_fix_self_int_options {
  int version = 2;
  int token = 0;  // 24020
  int flag = 0;
  double tolerance = 0.0;
  int flag2 = 0;
  int value = 0;
  int token2 = 0;  // 25711
};
struct PK_geom_find_degens_options {
  int version = 1;
};
struct PK_geom_fix_degens_options {
  int version = 1;
  double tolerance = 0.0;
};
// The records by routine.
using PK_SURF_find_self_int_results = PK_geom_finds;
using PK_CURVE_find_self_int_results = PK_geom_finds;
using PK_SURF_find_degens_results = PK_geom_finds;
using PK_CURVE_find_degens_results = PK_geom_finds;
using PK_SURF_fix_self_int_results = PK_geom_fixed;
using PK_CURVE_fix_self_int_results = PK_geom_fixed;
using PK_SURF_fix_degens_results = PK_geom_fixed;
using PK_CURVE_fix_degens_results = PK_geom_fixed;
using PK_SURF_find_degens_options = PK_geom_find_degens_options;
using PK_CURVE_find_degens_options = PK_geom_find_degens_options;
using PK_SURF_fix_degens_options = PK_geom_fix_degens_options;
using PK_CURVE_fix_degens_options = PK_geom_fix_degens_options;
// Self-intersections and degeneracies: finding answers 0 with none found (an armed fault's
// state is taken as a count found); fixing what was found hands back the entity itself
// (an armed fault's state as the result), fixing nothing hands back nothing (result 0).
int PK_SURF_find_self_int(int surf, const PK_SURF_find_self_int_options* options,
                          PK_SURF_find_self_int_results* found);
int PK_SURF_fix_self_int(int surf, const PK_SURF_find_self_int_results* found,
                         const PK_SURF_fix_self_int_options* options,
                         PK_SURF_fix_self_int_results* fixed);
int PK_SURF_self_ints_f(PK_SURF_find_self_int_results* found);
int PK_SURF_find_degens(int surf, const PK_SURF_find_degens_options* options,
                        PK_SURF_find_degens_results* found);
int PK_SURF_fix_degens(int surf, const PK_SURF_find_degens_results* found,
                       const PK_SURF_fix_degens_options* options,
                       PK_SURF_fix_degens_results* fixed);
int PK_SURF_degens_f(PK_SURF_find_degens_results* found);
int PK_CURVE_find_self_int(int curve, const PK_CURVE_find_self_int_options* options,
                           PK_CURVE_find_self_int_results* found);
int PK_CURVE_fix_self_int(int curve, const PK_CURVE_find_self_int_results* found,
                          const PK_CURVE_fix_self_int_options* options,
                          PK_CURVE_fix_self_int_results* fixed);
int PK_CURVE_self_ints_f(PK_CURVE_find_self_int_results* found);
int PK_CURVE_find_degens(int curve, const PK_CURVE_find_degens_options* options,
                         PK_CURVE_find_degens_results* found);
int PK_CURVE_fix_degens(int curve, const PK_CURVE_find_degens_results* found,
                        const PK_CURVE_fix_degens_options* options,
                        PK_CURVE_fix_degens_results* fixed);
int PK_CURVE_degens_f(PK_CURVE_find_degens_results* found);

// Tracking of what a topology repair changed (original -> product); freed with
// PK_TOPOL_track_r_f. Empty when nothing changed.
struct PK_TOPOL_track_r {
  int n = 0;
  int* originals = nullptr;
  int* products = nullptr;
};
int PK_TOPOL_track_r_f(PK_TOPOL_track_r* tracking);
struct PK_EDGE_repair_options {
  int version = 3;
  int flag = 0;
  double tolerance = 0.0;
  int flag2 = 0;
  int flag3 = 0;
};
struct PK_FACE_repair_options {
  int version = 1;
  int flag = 0;
  int flag2 = 0;
};
struct PK_BODY_repair_shells_options {
  int version = 1;
  int token = 0;   // 5607
  int token2 = 0;  // 24590
};
// Repairs of valid topology change nothing: 0 with empty tracking (armed faults give codes
// such as 141, and repair_shells statuses 24601/24602).
int PK_EDGE_repair(int n_edges, const int* edges, const PK_EDGE_repair_options* options,
                   PK_TOPOL_track_r* tracking);
int PK_FACE_repair(int n_faces, const int* faces, const PK_FACE_repair_options* options,
                   PK_TOPOL_track_r* tracking);
// [out] status 24600 (repaired or nothing to repair), 24601 failed, 24602 partly.
int PK_BODY_repair_shells(int body, const PK_BODY_repair_shells_options* options,
                          PK_TOPOL_track_r* tracking, int* status);

// Attribute definition by name: [out] its tag, 0 when none.
int PK_ATTDEF_find(const char* name, int* attdef);
// A definition's name, class, owner classes and field types (arrays freed with
// PK_MEMORY_free).
struct PK_ATTDEF_ask_results {
  char* name = nullptr;
  int attrib_class = 0;
  int n_owner_types = 0;
  int* owner_types = nullptr;
  int n_field_types = 0;
  int* field_types = nullptr;
};
int PK_ATTDEF_ask(int attdef, PK_ATTDEF_ask_results* results);
// Attributes of `entity` of definition `attdef` (0: all), in attachment order. [out] count and
// an array freed with PK_MEMORY_free (null when none).
int PK_ENTITY_ask_attribs(int entity, int attdef, int* n_attribs, int** attribs);
int PK_ATTRIB_ask_attdef(int attrib, int* attdef);
// Integer field `field` (0-based over all the definition's fields; 9004 when it is not an
// integer field): [out] its values (one), array freed with PK_MEMORY_free.
int PK_ATTRIB_ask_ints(int attrib, int field, int* n_ints, int** ints);
// The body check. The 14 settings in the record's order; a setting a caller leaves 0, or
// any value other than those the check takes (18284 or 18283; 18291; 25942; 18303; 18311;
// 18321; 18331; 18341; 18351; 18361; 23651; 23661; 24720 or 24721; 25230), is refused (120),
// as are a version other than 5 and a maximum below 1.
struct PK_BODY_check_options {
  int version = 5;
  int max_faults = 0;
  int settings[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};
// One fault: its state (13801-13852, 16401-16406), the entities concerned (the second 0 when
// only one is; two faces that interfere give both) and where (metres).
struct PK_check_fault_t {
  int state = 0;
  int entity_1 = 0;
  int entity_2 = 0;
  double point[3] = {0.0, 0.0, 0.0};
};
// Checks `body` as CHCKEN does (the settings do not change what is found) and answers its
// findings, in CHCKEN's order, at most max_faults of them. [out] count and an array freed with
// PK_MEMORY_free (null when none). 9001 / 9002 for a tag that is no body. An armed state
// (error 0) is one fault of that state on the body.
int PK_BODY_check(int body, const PK_BODY_check_options* options, int* n_faults,
                  PK_check_fault_t** faults);
// ---- end checks ----

// ---- tier 2: mass properties, boxes (occt/) ----
// Options of PK_TOPOL_eval_mass_props (versions 1-7): the token fields in the order the
// bridge gives them; 0 or its own token each (120 otherwise).
struct PK_TOPOL_eval_mass_props_options {
  int version = 7;
  int mass = 0;        // 14001, 14002 or 14003
  int periphery = 0;   // 14005 or 14006
  int bound = 0;       // 14007
  int token4 = 0;      // 25083
  int token5 = 0;      // 25083
  int token6 = 0;      // 26570
  int token7 = 0;      // 27270
  int token8 = 0;      // 26960
};
// Mass properties of bodies, solid regions or assemblies, density 1: solids give amount =
// volume and periphery = area; sheets amount = area and periphery = boundary length. The
// centre of gravity and the inertia about it (9, row by row), metres. 505 for solids and
// sheets together; accuracy in (0, 1].
int PK_TOPOL_eval_mass_props(int n_topols, const int* topols, double accuracy,
                             const PK_TOPOL_eval_mass_props_options* options, double* amount,
                             double* mass, double c_of_g[3], double m_of_i[9],
                             double* periphery);
struct PK_TOPOL_find_box_2_options {
  int version = 3;
  int field1 = 0;
  int field2 = 0;
};
// Box of a body, assembly, face, edge or vertex: [out] low x, y, z, high x, y, z (m).
int PK_TOPOL_find_box(int topol, double box[6]);
int PK_TOPOL_find_box_2(int topol, const PK_TOPOL_find_box_2_options* options, double box[6]);
// ---- end tier 2: mass properties, boxes ----

// ---- transmit ----
// Options of PK_PART_transmit in the order the bridge sets them; other values give 120.
struct PK_PART_transmit_options {
  int version = 4;
  int format = 18220;                // text
  unsigned char flag1 = 1;           // true
  int transmit_version = 0;          // 0 the current (371), else 1..371 (923 otherwise)
  unsigned char flag2 = 0;           // false
  const void* pointer = nullptr;     // null
  int token = 26130;
};
// Files bodies and assemblies (the root assembly of a part, or a lone body) under `key`
// (1-256 characters): through the registered file interface, a transmit file (guise 4,
// text) whose header text is "SCH=psk_1;TRANSMIT_VERSION=<v>;UNITS=m;", then the body text
// a line per write; with none registered the bare body text goes to key + ".x_t". Codes:
// 565 a name the interface refuses, 928 a file it cannot open, 973 a write or close that
// fails (the file is dropped), 923 a version above 371, 530 what the body text cannot hold;
// 970 and 1052 are answered only by fault injection.
int PK_PART_transmit(int n_parts, const int* parts, const char* key,
                     const PK_PART_transmit_options* options);
// ---- end transmit ----
