#pragma once
// Expressions of the work part. An expression is "name=formula": a name (a letter or "_",
// then letters, digits, "_"; up to 132 characters) and a formula of numbers, names of other
// expressions of the part, + - * / ^ (right-associative), unary minus, parentheses and
// tan(degrees); "//" starts a comment the value ignores. A bare formula (no "=") takes the
// name p<n>, the lowest n no expression of the part holds. Values are computed when asked, so
// editing one changes its users. Faults: 990011 a formula that does not parse, names an
// unknown expression, refers to itself through others or is longer than 132 characters;
// 990012 a name already held; 990007 no work part. Outputs are zeroed on failure.

#include "platform/nxopen/uf_types.h"

// Creates an expression (type 300) in the work part from "name=formula" or a bare formula.
int UF_MODL_create_exp_tag(const char* expr_str, tag_t* exp_tag);
// "name=formula" as kept ([out] allocated, UF_free).
int UF_MODL_ask_exp_tag_string(tag_t exp, char** string);
// The expression's value.
int UF_MODL_ask_exp_tag_value(tag_t exp, double* value);
// Splits "name=formula" at its first "=" (blanks around each side dropped): [out] the name
// ("" for a bare formula), the formula (both allocated, UF_free) and the work part's
// expression of that name (0 none). 990008 for a null or empty text.
int UF_MODL_dissect_exp_string(const char* exp_str, char** lhs, char** rhs, tag_t* exp_tag);
// Deletes the work part's expression `name`. 990011 unknown name, 990014 in use (a formula
// of another expression or a feature refers to it).
int UF_MODL_delete_exp(const char* name);
// Renames an expression; every formula naming it is rewritten. 990011 unknown name or a new
// name that is not one, 990012 the new name held.
int UF_MODL_rename_exp(const char* old_name, const char* new_name);
// Gives the expression of "name=formula" its new formula (nothing changes on a fault).
int UF_MODL_edit_exp(const char* expr_str);
// Brings the work part's model up to date: every expression evaluated (990011 when one
// fails).
int UF_MODL_update();
// The part's expressions in creation order ([out] allocated, UF_free; null when none).
int UF_MODL_ask_exps_of_part(tag_t part, int* n_exps, tag_t** exps);

// ---- primitives and booleans ----
// Solids through the kernel stand-in, each a feature (205) whose first object is its body.
// Lengths are expression texts as UF_MODL_create_exp_tag takes them (a number, a formula of
// the part's expressions, "name=formula"): each makes an expression of the part, an input of
// the feature, so that the feature keeps it in use. A sign other than UF_NULLSIGN meets the
// new solid with the part's last solid body (the one of highest pid): UF_POSITIVE unites,
// UF_NEGATIVE subtracts it from, UF_UNSIGNED intersects; that body is then the feature's body
// (990008 when the part has no solid). 990008 for a length not above 0 (a cone's top
// diameter may be 0) or a zero direction; 990011/990012 for an expression; nothing is made
// on a fault. Directions need not be unit. [out] the feature (0 on a fault).
// A block from corner_pt along the WCS's X, Y and Z by edge_len[0..2].
int UF_MODL_create_block1(int sign, const double corner_pt[3], char* const edge_len[3],
                          tag_t* feature);
// A cylinder: base centre, height and diameter along direction.
int UF_MODL_create_cyl1(int sign, const double origin[3], const char* height,
                        const char* diameter, const double direction[3], tag_t* feature);
// A cone: base centre, height, base and top diameters (diameters[0] at the base).
int UF_MODL_create_cone1(int sign, const double origin[3], const char* height,
                         char* const diameters[2], const double direction[3], tag_t* feature);
// A sphere: centre and diameter.
int UF_MODL_create_sphere1(int sign, const double center[3], const char* diameter,
                           tag_t* feature);
// Booleans of two solid bodies (70/0; features are not taken). The target keeps its tag and
// becomes the (first) result; the tool goes; each makes a feature (kinds 10-12) on the
// results. 670030 when the tool shares no volume with the target (apart, or touching only):
// nothing changes and both stay. 990002 for an argument that is no solid, 990008 for target =
// tool or a result the kernel refuses. unite has no result list; the others give [out] the
// result bodies (allocated, UF_free; the target first; none when nothing is left).
int UF_MODL_unite_bodies(tag_t target, tag_t tool);
int UF_MODL_intersect_bodies(tag_t target, tag_t tool, int* n_result, tag_t** result);
int UF_MODL_subtract_bodies(tag_t target, tag_t tool, int* n_result, tag_t** result);

// Clashes of solid *target with *count solids tools[] (every argument by address): [out]
// *status 0 or the code, codes[i] 1 shared volume (also one inside the other), 2 apart, 3
// touching only. Takes an answer (nxk_answer): the codes, one per tool.
void uf6544(const tag_t* target, const tag_t* tools, const int* count, int* status, int* codes);
// A copy of solid *body as a new body object of its part (the body stays): [out] *copy, 0
// and *status non-zero on a fault.
void uf6511(const tag_t* body, tag_t* copy, int* status);

// ---- the feature tree ----
// Features keep an order (creation order until reordered); a feature's body is its first
// object when that is a body. Names are "<KIND>(<n>)", n the feature's place in the order from
// 1 (kinds BLOCK, CYLINDER, CONE, SPHERE, UNITE, INTERSECT, SUBTRACT, DATUM_AXIS, DATUM_PLANE,
// DATUM_CSYS, COMPOSITE_CURVE, REVOLVED). 990002 for a tag that is no feature.
// The feature's body (0 when it has none).
int UF_MODL_ask_feat_body(tag_t feature, tag_t* body);
// [out] a new list (UF_MODL_delete_list) of the faces of the feature's body.
int UF_MODL_ask_feat_faces(tag_t feature, nx_list_p* faces);
// [out] the name (allocated, UF_free).
int UF_MODL_ask_feat_name(tag_t feature, char** name);
// [out] the kind word (allocated, UF_free).
int UF_MODL_ask_feat_type(tag_t feature, char** type);
// Parents: the feature before it in the order on the same body (a boolean: the last feature
// on its tool, the target being the body it changes); children: the features whose parent it
// is. [out] both allocated (UF_free), null when none.
int UF_MODL_ask_feat_relatives(tag_t feature, int* n_parents, tag_t** parents,
                               int* n_children, tag_t** children);
// The feature after `feature` in the order, 0 after the last.
int UF_MODL_ask_next_feature(tag_t feature, tag_t* next);
// The last feature (in the order) holding the object (a face or edge: its body's). 0 with 0
// when none.
int UF_MODL_ask_object_feat(tag_t object, tag_t* feature);
// Moves the list's features (in list order) before (method 1) or after (2) `reference`,
// a feature of the same part not in the list. The order only: bodies keep their shape.
int UF_MODL_reorder_feature(tag_t reference, nx_list_p features, int method);
// Deletes the list's features with their children (recursively); with each its expressions
// that nothing else uses, and a body no remaining feature holds. 990002 for a non-feature.
int UF_MODL_delete_feature(nx_list_p features);
// Makes `body` (a solid of the work part) the body signed primitives meet (flag 0 or 1).
int UF_MODL_active_part(tag_t body, int flag);

// ---- recorded form features ----
// Records with their parameters, placement and order; the body keeps its shape (its volume
// stays). Each text makes an expression as the primitives' lengths do (angles in degrees).
// `placement` is a face (70/2) of a solid, or a datum plane (197), when the body is the
// active or last solid of its part; the through faces and grooves' faces are faces or 0.
// The feature's body is the placement's; its inputs the expressions, then the faces given.
// 990002 for a placement that is neither, 990008 for a zero direction. [out] the feature.
int UF_MODL_create_boss(const double location[3], const double direction[3], const char* diameter,
                        const char* height, const char* taper_angle, tag_t placement,
                        tag_t* feature);
int UF_MODL_create_simple_hole(const double location[3], const double direction[3],
                               const char* diameter, const char* depth, const char* tip_angle,
                               tag_t placement, tag_t thru_face, tag_t* feature);
int UF_MODL_create_c_sunk_hole(const double location[3], const double direction[3],
                               const char* diameter, const char* depth, const char* csink_diameter,
                               const char* csink_angle, const char* tip_angle, tag_t placement,
                               tag_t thru_face, tag_t* feature);
int UF_MODL_create_c_bore_hole(const double location[3], const double direction[3],
                               const char* diameter, const char* depth, const char* cbore_diameter,
                               const char* cbore_depth, const char* tip_angle, tag_t placement,
                               tag_t thru_face, tag_t* feature);
int UF_MODL_create_rect_slot(const double location[3], const double direction[3],
                             const double x_dir[3], const char* width, const char* depth,
                             const char* distance, tag_t placement, tag_t thru_face1,
                             tag_t thru_face2, tag_t* feature);
int UF_MODL_create_ball_slot(const double location[3], const double direction[3],
                             const double x_dir[3], const char* width, const char* depth,
                             const char* distance, tag_t placement, tag_t thru_face1,
                             tag_t thru_face2, tag_t* feature);
int UF_MODL_create_u_slot(const double location[3], const double direction[3],
                          const double x_dir[3], const char* width, const char* depth,
                          const char* radius, const char* distance, tag_t placement,
                          tag_t thru_face1, tag_t thru_face2, tag_t* feature);
int UF_MODL_create_t_slot(const double location[3], const double direction[3],
                          const double x_dir[3], const char* top_width, const char* top_depth,
                          const char* bottom_width, const char* bottom_depth,
                          const char* distance, tag_t placement, tag_t thru_face1,
                          tag_t thru_face2, tag_t* feature);
int UF_MODL_create_dove_tail_slot(const double location[3], const double direction[3],
                                  const double x_dir[3], const char* width, const char* depth,
                                  const char* angle, const char* distance, tag_t placement,
                                  tag_t thru_face1, tag_t thru_face2, tag_t* feature);
int UF_MODL_create_cyl_pocket(const double location[3], const double direction[3],
                              const char* diameter, const char* depth, const char* floor_radius,
                              const char* taper_angle, tag_t placement, tag_t* feature);
int UF_MODL_create_rect_pocket(const double location[3], const double direction[3],
                               const double x_dir[3], char* const sizes[3],
                               const char* corner_radius, const char* floor_radius,
                               const char* taper_angle, tag_t placement, tag_t* feature);
int UF_MODL_create_rect_pad(const double location[3], const double direction[3],
                            const double x_dir[3], char* const sizes[3],
                            const char* corner_radius, const char* taper_angle, tag_t placement,
                            tag_t* feature);
int UF_MODL_create_rect_groove(const double location[3], const double direction[3],
                               const char* diameter, const char* width, tag_t groove_face,
                               tag_t* feature);
int UF_MODL_create_ball_groove(const double location[3], const double direction[3],
                               const char* diameter, const char* ball_diameter,
                               tag_t groove_face, tag_t* feature);
int UF_MODL_create_u_groove(const double location[3], const double direction[3],
                            const char* diameter, const char* width, const char* corner_radius,
                            tag_t groove_face, tag_t* feature);

// ---- extrusions and revolutions (real) ----
// A solid from one closed planar profile: the curves of `objects` (lines, arcs, conics,
// splines of the work part; a sketch gives its curves) joined end to end. The extrusion
// runs from limits[0] to limits[1] along direction; the revolution from limits[0] to
// limits[1] degrees about the axis through axis_point along direction (right-handed).
// Limits, offsets and the taper are expression texts (their expressions are the feature's
// inputs, then the curves). Taken only as callers pass them: no trim (null), offsets of
// value 0, taper 0, cut_flag 0, solid_body 1; others 990003. The region point is not
// read. The sign as for primitives. 990008 for a profile that does not close in a plane, a
// zero direction or an empty extent. [out] a new list (UF_MODL_delete_list) of the one
// feature made.
int UF_MODL_create_extrusion(nx_list_p objects, const void* trim, const char* taper_angle,
                             char* const limits[2], char* const offsets[2],
                             const double region_point[3], int cut_flag, int solid_body,
                             const double direction[3], int sign, nx_list_p* features);
int UF_MODL_create_revolution(nx_list_p objects, const void* trim, char* const limits[2],
                              char* const offsets[2], const double region_point[3],
                              int cut_flag, int solid_body, const double axis_point[3],
                              const double direction[3], int sign, nx_list_p* features);

// ---- intersections ----
// Where a point (2) or line (3) meets a face (70/2), a plane (46) or a datum plane (197),
// within `tolerance` (> 0, part units): a point meets when its distance is within it (the
// intersection is the nearest point of the face or plane); a line at the point of it nearest
// the face or plane, when that is within it. [out] the count (0 or 1) and the intersections
// (allocated, UF_free; null when none). 990002 for other object types.
int UF_MODL_intersect_objects(tag_t object1, tag_t object2, double tolerance, int* n,
                              nx_intersect_info** intersections);

// ---- recorded features on edges and faces ----
// As the placement features: the body keeps its shape; texts make expressions; the items of
// the list (edges, or faces, all of one solid) are inputs after them and the feature's body
// is theirs. 990008 for an empty list, 990002 for an item of another kind or body.
// A blend of radius on edges; the three overflow flags (0 or 1) and the tolerance are kept.
int UF_MODL_create_blend(const char* radius, nx_list_p edges, int smooth_overflow,
                         int cliff_overflow, int notch_overflow, double tolerance,
                         tag_t* feature);
// A chamfer of type 1-3 (offset; two offsets; offset and angle) on edges.
int UF_MODL_create_chamfer(int type, const char* offset1, const char* offset2, const char* angle,
                           nx_list_p edges, tag_t* feature);
// A taper of faces by angle about direction from location.
int UF_MODL_create_face_taper(const double location[3], const double direction[3],
                              const char* angle, nx_list_p faces, tag_t* feature);
// A hollow of thickness with the faces removed; an offset of faces by thickness.
int UF_MODL_create_hollow(const char* thickness, nx_list_p faces, tag_t* feature);
int UF_MODL_create_face_offset(const char* thickness, nx_list_p faces, tag_t* feature);

// The origin and unit direction of a datum axis feature (kind 1), or of a datum axis (196).
int UF_MODL_ask_datum_axis_parms(tag_t axis, double origin[3], double direction[3]);

// ---- features on whole bodies ----
// Each makes a feature (types.md's payloads); texts make expressions as the primitives'
// lengths do. 990002 for a body argument that is no solid of the work part.
// Cuts solid `body` by a plane: a datum plane (197) or its feature, a plane (46) or a planar
// face (70/2, its normal out of its body; other faces 990003). Direction 0 cuts away the side
// the normal points to, 1 the other side. The body keeps its tag and becomes the first of
// the pieces left (the others new bodies). 670030 when the plane does not cut the body
// (it lies on one side, or only touches it): nothing changes. [out] the feature, whose
// objects are the pieces and whose input is the tool.
int UF_MODL_trim_body(tag_t body, tag_t tool, int direction, tag_t* feature);
// Records a sheet or solid body `tool` sewn onto solid `body` (reverse 0 or 1); the body
// keeps its shape and the tool stays. 670030 when the tool's box lies apart from the body's.
int UF_MODL_patch_body(tag_t body, tag_t tool, int reverse, tag_t* feature);
// Records a blend on edges of one solid, radii per edge: the default radius (an expression
// text, not empty), each edge's non-empty texts and its radius points' radii make
// expressions; the cliff flag 0 or 1, positions 0 to 1, the option bytes and the value are
// kept. Texts are read to the end of their fields. 990008 for no edges or a value out of
// range, 990002 for an edge of another kind or body.
int UF_MODL_create_edge_blend(const nx_edge_blend_data* data, tag_t* feature);
// A mirrored copy of solid `body` in a plane (as UF_MODL_trim_body's tools): a new body on
// the body's layer and in its colour, the feature's object; the body stays.
int UF_MODL_create_mirror_body(tag_t body, tag_t plane, tag_t* feature);
// Scales solid `body` in place about the WCS origin by the value of `scale` (above 0; type
// NXK_SCALE_ABOUT_WCS only, else 990008).
int UF_MODL_create_uniform_scale(tag_t body, int type, const char* scale, tag_t* feature);

// ---- instance sets ----
// Recorded sets of instances of the list's features (features of the work part; 990002 for
// other objects, 990008 for an empty list): the body keeps its shape. The set's body is the
// first listed feature's body (none when no feature has one); its inputs the expressions,
// then the features. Method 0 only; counts are whole numbers from 1 (else 990008).
// `number` instances `angle` degrees apart about the axis through origin along direction.
int UF_MODL_create_circular_iset(int method, const double origin[3], const double direction[3],
                                 const char* number, const char* angle, nx_list_p features,
                                 tag_t* feature);
// number_x by number_y instances distance_x and distance_y apart along the WCS's X and Y.
int UF_MODL_create_linear_iset(int method, const char* number_x, const char* distance_x,
                               const char* number_y, const char* distance_y, nx_list_p features,
                               tag_t* feature);

// ---- sweeps ----
// A solid of a closed planar section (as UF_MODL_create_extrusion's profile) swept along a
// straight guide: lines of the work part along one straight line, the guide spanning from
// the first line's start to the farthest end the other way; the section moves by that span
// (a guide of other curves, or bent, 990003). Taken only as callers pass them, else 990003:
// no spine (null or no strings), orientation method 2 with a direction (not zero), scaling
// method 1 of 1.0, alignment 1, interpolation 2, body type 1, UF_NULLSIGN; tolerances above
// 0. [out] the feature, whose objects are the new body and inputs the section's curves,
// then the guide's.
int UF_MODL_create_sweep(const nx_string_list* guide, const nx_string_list* section,
                         const nx_string_list* spine, const nx_sweep_method* orientation,
                         const nx_sweep_method* scaling, const int* alignment,
                         const int* interpolation, const int* body_type, int sign,
                         const double tolerances[3], tag_t* feature);
// The same solid of the curves of `objects` along the lines of `guides`; the two limits are
// expressions kept (inputs before the curves), the body spans the whole guide. No trim
// (null), solid_body 1, UF_NULLSIGN, else 990003; the region point is not read. [out] a new
// list (UF_MODL_delete_list) of the one feature made.
int UF_MODL_create_extrusion_path1(nx_list_p objects, nx_list_p guides, const void* trim,
                                   char* const limits[2], const double region_point[3],
                                   int solid_body, int sign, nx_list_p* features);

// ---- tubes and thickened sheets ----
// Real where the kernel stand-in makes the shape exactly, else 990003 (nothing made); texts
// make expressions as the primitives' lengths do; sign UF_NULLSIGN only (990003 else).
// Feature names CABLE(<n>) (type SWP104, as NX types a tube) and THICKEN_SHEET(<n>).
// A tube along the path's curves (all of the work part): limits[0] the outer diameter (> 0),
// limits[1] the inner (0 solid, below the outer; else 990008). Made: a path of one line.
// [out] a new list (UF_MODL_delete_list) of the one feature made (kind tube: its body; inputs
// the two diameter expressions, then the path curves).
int UF_MODL_create_tube(nx_list_p path, char* const limits[2], int sign, nx_list_p* features);
// The solid between two offsets of a sheet body (70/0, a sheet; 990002 else) along its face
// normal, in either order (equal offsets 990008); the sheet stays. Made: a sheet of one
// planar face that the kernel stand-in can sweep (990003 else). [out] the feature (kind thicken: its body; inputs the two offset expressions,
// then the sheet; settings the unit normal).
int UF_MODL_create_thicken_sheet(tag_t sheet, const char* first_offset, const char* second_offset,
                                 int sign, tag_t* feature);

// ---- feature reads ----
// 990002 for a tag that is no feature. Frames come from the settings the feature kept
// (types.md): [out] zeros on a fault.
// X and Y directions: a block's WCS X and Y; the unit direction of a cylinder, cone,
// placement feature, face taper, extrusion, revolution or circular instance set and, for slots,
// rectangular pockets and pads, its x direction as Y (else Y zero). 672180 for other kinds.
int UF_MODL_ask_feat_direction(tag_t feature, double dir_x[3], double dir_y[3]);
// The location: a block's corner, a cylinder's or cone's origin, a sphere's centre, a
// placement feature's or face taper's location, a revolution's or circular instance set's
// axis point. 672179 for other kinds.
int UF_MODL_ask_feat_location(tag_t feature, double location[3]);
// The feature's expressions (its inputs of type 300, in input order): [out] allocated
// (UF_free), null when none.
int UF_MODL_ask_exps_of_feature(tag_t feature, int* n_exps, tag_t** exps);
// [out] a new list (UF_MODL_delete_list) of the feature's edges: a recorded feature on edges
// gives the alive edges it was placed on, other recorded features none, a feature that made
// its body's shape the edges of that body.
int UF_MODL_ask_feat_edges(tag_t feature, nx_list_p* edges);
// [out] a new list (UF_MODL_delete_list) of the features, in feature order, whose faces
// (UF_MODL_ask_feat_faces) hold face `face` (70/2; 990002 else).
int UF_MODL_ask_face_feats(tag_t face, nx_list_p* features);
// [out] the feature's boolean: UF_UNITE, UF_SUBTRACT, UF_INTERSECT for a boolean feature or
// a primitive made with a sign, else UF_NO_BOOLEAN.
int UF_MODL_ask_feature_boolean(tag_t feature, int* boolean);
// The references of the features (in order, each object once): [out] the objects and their
// role texts (both allocated; the texts by UF_free_string_array). Roles: "Target Body" (a
// boolean's or signed primitive's body, a mirrored body), "Tool Body" (a patch's tool),
// " target sheet body" (a thickened sheet), "Planar Placement Face" (a placement face or
// datum plane), " Face  from TRIM" (a through face), "Placement Face" (a groove's face),
// " Trim Face  f" (a trim's tool), "Mirror Plane f", "blend_def edge" (blend edges; a taper's
// " Edge  from TAPER"),
// " edge_refs" (chamfer edges), " pierced_face  f" (a hollow's removed faces), " Face  f"
// (other faces, and face containers), "profile String Object " (section
// curves), "guide String Object " (a sweep's guide). 990008 for a negative count.
int UF_MODL_ask_references_of_features(tag_t* features, int n_features, tag_t** parents,
                                       char*** parent_names, int* n_parents);
// Suppression: a suppressed feature keeps its record and place; suppressing reaches its
// descendants (children, their children ...), unsuppressing only the listed features.
// 990002 for an item that is no feature, 990015 for unsuppressing a feature whose parent
// stays suppressed; a refused list changes nothing.
int UF_MODL_suppress_feature(nx_list_p features);
int UF_MODL_unsuppress_feature(nx_list_p features);
// [out] 1 when the feature is suppressed, else 0.
int UF_MODL_ask_suppress_feature(tag_t feature, int* suppressed);

// ---- splits, promotions, the older extrusion ----
// Splits solids `bodies` (of the work part, each once) by the plane of `cutting_body` (as
// UF_MODL_trim_body's tools). A cut body keeps its tag as its first piece behind the plane
// (against the normal), the other pieces behind and then those in front are new bodies on its
// layer and in its colour; a body the plane misses stays whole. One feature (SPLIT_BODY)
// holds the pieces when any body was cut. [out] every body in that order (allocated,
// UF_free). 990008 for no bodies, one given twice or the tool among them.
int UF_MODL_split_body(int num_bodies, tag_t* bodies, tag_t cutting_body, int* num_split_bodies,
                       tag_t** split_bodies);
// A copy in the work part of the solid an object occurrence of the work part's tree stands
// for, placed as the occurrence: [out] the promotion feature, whose body the copy is. 990008
// for a body of a part (no occurrence) or an occurrence of another tree, 990002 for an
// occurrence of another kind.
int UF_MODL_create_promotion(tag_t body, tag_t* feature);
// UF_MODL_create_extrusion with no trim, offsets "0", no cut and a solid; `point` is not read.
int UF_MODL_create_extruded(nx_list_p objects, const char* taper_angle, char* const limits[2],
                            const double point[3], const double direction[3], int sign,
                            nx_list_p* features);
// ---- instances, sets, datums, alive successors ----
// An instance set (circular or linear) holds an instance feature (type "INSTANCE", named
// "INSTANCE[<index>](<place>)/<master's name>") per listed feature and position, made with
// the set right after it, the listed feature's positions first. A mirror set ("MIRROR_SET",
// fixtures: nxk_make_mirror_set) holds the features it mirrors (its parents), the features it
// made (its members) and its plane. Questions on a feature of the wrong kind give 990002.
// [out] a new list (UF_MODL_delete_list) of an instance set's instances, in order.
int UF_MODL_ask_instance(tag_t instance_set, nx_list_p* instances);
// [out] the instance set an instance belongs to.
int UF_MODL_ask_instance_iset(tag_t instance, tag_t* instance_set);
// [out] the feature an instance copies.
int UF_MODL_ask_master(tag_t instance, tag_t* master);
// [out] the features a mirror set mirrors, in order (allocated, UF_free; null when none).
int UF_MODL_ask_features_of_mirror_set(tag_t mirror_set, tag_t** features, int* n_features);
// [out] a mirror set's plane (a datum plane or plane object).
int UF_MODL_ask_plane_of_mirror_set(tag_t mirror_set, tag_t* plane);
// [out] the members of a set (allocated, UF_free; null when none): an instance set's
// instances, a mirror set's members, a feature set's features. 990002 for another feature.
int UF_MODL_ask_all_members_of_set(tag_t set, tag_t** members, int* n_members);
// [out] the sets (in feature order) a feature is a member of (allocated, UF_free; null when
// none).
int UF_MODL_ask_sets_of_member(tag_t feature, tag_t** sets, int* n_sets);
// [out] the face (edge) alive in place of `face` (`edge`): itself while alive, else its
// successor (nxk_retire) followed on to an alive one; 0 when the chain ends in none. 990002
// for an object of another kind.
int UF_MODL_ask_alive_face(tag_t face, tag_t* alive_face);
int UF_MODL_ask_alive_edge(tag_t edge, tag_t* alive_edge);
// [out] the point and unit normal of a datum plane (197) or datum plane feature, and its
// offset and angle texts (allocated, UF_free): "0" for the fixed planes of the stand-in.
int UF_MODL_ask_datum_plane_parms(tag_t datum_plane, double origin[3], double normal[3],
                                  char** offset, char** angle);
// [out] the point and unit normal of a plane (46) or datum plane (197).
int UF_MODL_ask_plane(tag_t plane, double origin[3], double normal[3]);
// [out] the objects of a datum csys feature: its csys, origin point, X, Y, Z datum axes and
// XY, YZ, ZX datum planes (0 for one that is gone).
int UF_MODL_ask_datum_csys_components(tag_t datum_csys, tag_t* csys, tag_t* origin,
                                      tag_t daxes[3], tag_t dplanes[3]);
// A sheet body (70/0) copying face `face` of a body with its geometry, held by a new feature
// "EXTRACT_FACE" (the sheet its body, the face its input); the body stays as it is. mode 0
// only (990008 else); 990002 for an object that is no face.
int UF_MODL_extract_face(tag_t face, int mode, tag_t* sheet_body);
// [out] the promotion feature of a promoted solid. The stand-in makes no promotions: a solid
// body gives 990002 with 0, as does any other object.
int UF_MODL_ask_prom_feat_of_solid(tag_t solid, tag_t* feature);
// ---- parameter reads ----
// A feature's parameters as the texts of the expressions it was made with: edit 1 gives
// "name=formula" (as UF_MODL_ask_exp_tag_string), edit 0 the formula alone; other edit
// values 990008. Each text is allocated (UF_free); a parameter the feature has no expression
// for is null. 990002 for a feature of another kind (or no feature); every output is zeroed
// (texts null) on a fault. Through flags are 1 when the feature was given a through face.
int UF_MODL_ask_block_parms(tag_t feature, int edit, char* size[3]);
int UF_MODL_ask_cylinder_parms(tag_t feature, int edit, char** diameter, char** height);
// The half angle (degrees) is computed from the values: a number text, never a name.
int UF_MODL_ask_cone_parms(tag_t feature, int edit, char* diameters[2], char** height,
                           char** half_angle);
int UF_MODL_ask_sphere_parms(tag_t feature, int edit, char** diameter);
int UF_MODL_ask_boss_parms(tag_t feature, int edit, char** diameter, char** height,
                           char** taper_angle);
int UF_MODL_ask_simple_hole_parms(tag_t feature, int edit, char** diameter, char** depth,
                                  char** tip_angle, int* thru_flag);
int UF_MODL_ask_c_sunk_hole_parms(tag_t feature, int edit, char** csink_diameter,
                                  char** diameter, char** depth, char** csink_angle,
                                  char** tip_angle, int* thru_flag);
int UF_MODL_ask_c_bore_hole_parms(tag_t feature, int edit, char** cbore_diameter,
                                  char** diameter, char** cbore_depth, char** depth,
                                  char** tip_angle, int* thru_flag);
int UF_MODL_ask_rect_slot_parms(tag_t feature, int edit, char** width, char** depth,
                                char** distance, int* thru_flag);
int UF_MODL_ask_ball_slot_parms(tag_t feature, int edit, char** width, char** depth,
                                char** distance, int* thru_flag);
int UF_MODL_ask_u_slot_parms(tag_t feature, int edit, char** width, char** depth, char** radius,
                             char** distance, int* thru_flag);
int UF_MODL_ask_t_slot_parms(tag_t feature, int edit, char** top_width, char** top_depth,
                             char** bottom_width, char** bottom_depth, char** distance,
                             int* thru_flag);
int UF_MODL_ask_dovetail_slot_parms(tag_t feature, int edit, char** width, char** depth,
                                    char** angle, char** distance, int* thru_flag);
int UF_MODL_ask_cyl_pocket_parms(tag_t feature, int edit, char** diameter, char** depth,
                                 char** floor_radius, char** taper_angle);
int UF_MODL_ask_rect_pocket_parms(tag_t feature, int edit, char* sizes[3], char** corner_radius,
                                  char** floor_radius, char** taper_angle);
int UF_MODL_ask_rect_pad_parms(tag_t feature, int edit, char* sizes[3], char** corner_radius,
                               char** taper_angle);
int UF_MODL_ask_rect_groove_parms(tag_t feature, int edit, char** diameter, char** width);
int UF_MODL_ask_ball_groove_parms(tag_t feature, int edit, char** diameter, char** ball_diameter);
int UF_MODL_ask_u_groove_parms(tag_t feature, int edit, char** diameter, char** width,
                               char** corner_radius);
// A blend's radius; an edge blend gives its default radius.
int UF_MODL_ask_blend_parms(tag_t feature, int edit, char** radius);
// A chamfer's type (1-3) and its three texts.
int UF_MODL_ask_chamfer_parms(tag_t feature, int edit, int* subtype, char** offset1,
                              char** offset2, char** angle);
int UF_MODL_ask_taper_parms(tag_t feature, int edit, char** angle);
int UF_MODL_ask_hollow_parms(tag_t feature, int edit, char** thickness);
int UF_MODL_ask_offset_parms(tag_t feature, int edit, char** offset);
// A circular instance set's radius (null: the sets keep none), number and angle.
int UF_MODL_ask_circular_iset_parms(tag_t feature, int edit, char** radius, char** number,
                                    char** angle);
int UF_MODL_ask_linear_iset_parms(tag_t feature, int edit, char** number_x, char** number_y,
                                  char** distance_x, char** distance_y);
// A thickened sheet's sheet body (0 when gone) and offsets.
int UF_MODL_ask_thicken_sheet_parms(tag_t feature, int edit, tag_t* sheet, char** offset1,
                                    char** offset2);
// A sweep's taper (null: none kept) and limits: a sweep along a guide its two limits, a tube
// its outer and inner diameters.
int UF_MODL_ask_sweep_parms(tag_t feature, int edit, char** taper_angle, char* limits[2]);
// A patch's target and tool bodies (0 when gone) and reverse flag.
int UF_MODL_ask_patch_body_parms(tag_t feature, tag_t* target, tag_t* tool, int* reverse);
// A subdivided face (fixtures only): the face (0 when gone), the curves (allocated, UF_free),
// the projection type (1 along the face normal, 2 along the vector) and the vector.
int UF_MODL_ask_subdiv_face_parms(tag_t feature, tag_t* face, int* n_curves, tag_t** curves,
                                  int* projection_type, double projection_vector[3]);
// A hollow's data: the part's distance tolerance, the thickness ("name=formula"), the faces
// it removed (pierced; allocated, UF_free), no boundary or offset faces (0, null).
int UF_MODL_ask_hollow_data(tag_t feature, double* tolerance, char** thickness, int* n_pierced,
                            tag_t** pierced, int* n_boundary, tag_t** boundary, int* n_offset,
                            tag_t** offset_faces, char*** offset_thickness);
// A scale: type 0 (uniform), no point, direction or csys object (the centre is the WCS
// origin the feature kept), factors[0] its scale ("name=formula"), factors[1] and [2] null.
// Answers: two values, the type and the scale point's tag (as NX keeps for a scale about a
// point or of another type).
int UF_MODL_ask_scale(tag_t feature, int* type, tag_t* point, tag_t* direction, tag_t* csys,
                      char* factors[3]);
// An edge blend as made: its flags, option bytes, value and default radius, and per edge
// the edges (0 when gone), texts and radius points (the texts "name=formula"; 990008 when
// one does not fit its field). The edges and each edge's points are allocated (UF_free).
int UF_MODL_ask_edge_blend(tag_t feature, nx_edge_blend_data* data);
// A face blend (fixtures only): its radius ("name=formula") and its two face sets.
int UF_MODL_ask_blend_face_data(tag_t feature, nx_blend_face_data* data);

// ---- sweep reads ----
// From the records the create routines kept; texts "name=formula" (UF_free), outputs zeroed
// (texts and arrays null) on a fault; 990002 for a feature of another kind (or no feature).
// The trim is never kept: *trim is null. Region flags are 0 (the region point is not kept).
// An extrusion (UF_MODL_create_extrusion): its profile curves (allocated, UF_free), taper,
// limits, offsets, solid flag 1 and unit direction.
int UF_MODL_ask_extrusion(tag_t feature, int* n_objects, tag_t** objects, void** trim,
                          char** taper_angle, char* limits[2], char* offsets[2],
                          double region_point[3], int* region_specified, int* solid_creation,
                          double direction[3]);
// A revolution (UF_MODL_create_revolution; UF_MODL_create_revolved's sheets give their angles
// as number texts, no offsets and solid flag 0): curves, limits, offsets, axis.
int UF_MODL_ask_revolution(tag_t feature, int* n_objects, tag_t** objects, void** trim,
                           char* limits[2], char* offsets[2], double region_point[3],
                           int* region_specified, int* solid_creation, double axis_point[3],
                           double direction[3]);
// The curves a swept feature was made of (allocated, UF_free; null when none): extrusions and
// revolutions their profile, sweeps their section and guide, a tube its path as the guide.
int UF_MODL_ask_sweep_curves(tag_t feature, int* n_profile, tag_t** profile, int* n_guide,
                             tag_t** guide);
// A revolution's axis point and direction; an extrusion's direction (the point zero); a
// sweep's orientation direction (the point zero). 672180 for other kinds.
int UF_MODL_ask_sweep_direction(tag_t feature, double point[3], double direction[3]);
// A sweep (UF_MODL_create_sweep, UF_MODL_create_extrusion_path1) as made: the guide and
// section each as one string of its curves (direction 1; UF_MODL_free_string_list), no
// spine (empty), the laws, alignment, interpolation, body type and tolerances (a sweep along
// a guide: laws 0, the create routine's defaults 1, 2, 1 and zero tolerances).
int UF_MODL_ask_sweep(tag_t feature, nx_string_list* guide, nx_string_list* section,
                      nx_string_list* spine, nx_sweep_method* orientation,
                      nx_sweep_method* scaling, int* alignment, int* interpolation,
                      int* body_type, double tolerances[3]);

// ---- sections and smart containers (fixture files only: types.md) ----
// 990002 for an object of another kind; outputs zeroed on a fault.
// An extrude's defaults: no section or direction, limits of type 0 without texts, no
// offset, taper type 0.
int UF_MODL_mswp_init_extrude_data(nx_extrude_data* data);
// An extrude feature's data (kind EXTRUDE): section, direction, limit types and distance
// texts, offset flag and texts, taper type and text ("name=formula", each allocated:
// UF_free). Older extrusions (EXTRUDED) have no section: 990002.
int UF_MODL_mswp_ask_extrude(tag_t feature, nx_extrude_data* data);
// A section's rules (allocated, UF_free; each rule's arrays by UF_MODL_free_section_data),
// its starting object (0 none), starting point and direction.
int UF_MODL_ask_section(tag_t section, int* n_rules, nx_section_rule** rules,
                        tag_t* starting_object, double starting_point[3], double direction[3]);
// Frees one rule's arrays (the rule is left empty).
int UF_MODL_free_section_data(nx_section_rule* rule);
// The section's output curves (lines, arcs, conics, splines) with their places among its
// output objects (from 0); the curves are the curve structures UF_CURVE_ask_curve_struct_data
// takes. Both allocated (UF_free), null when none.
int UF_MODL_ask_output_curves_from_section(tag_t section, int* n_curves, int** indices,
                                           tag_t** curves);
// A smart container's rule types and members (both allocated, UF_free): a face container
// its faces; a wireframe container its edges or curves, a section its output objects.
int UF_MODL_ask_smart_face_container(tag_t container, int* n_rules, int** rule_types,
                                     int* n_faces, tag_t** faces);
int UF_MODL_ask_smart_wireframe_container(tag_t container, int* n_rules, int** rule_types,
                                          int* n_objects, tag_t** objects);
