#pragma once
// Geometry of the work part: points, curves, splines, B-surfaces, datums, matrices and
// coordinate systems, facet models, features' objects; curve evaluation. Values in part
// units; angles in radians unless said otherwise. Outputs are zeroed on failure; a create
// that fails makes nothing.

#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_types.h"

// ---- curves (types.md: parameters) ----
int UF_CURVE_create_point(const double point[3], tag_t* point_tag);
// 875136 for a line of zero length.
int UF_CURVE_create_line(const nx_curve_line* line, tag_t* line_tag);
// 875136 for a radius <= 0; 990002 when the matrix tag is not a matrix.
int UF_CURVE_create_arc(const nx_curve_arc* arc, tag_t* arc_tag);
// Type 6, subtype conic_type. 875136 for k1 <= 0, or k2 <= 0 of an ellipse or hyperbola.
int UF_CURVE_create_conic(const nx_curve_conic* conic, tag_t* conic_tag);
// A spline (type 9) of num_poles poles (x w, y w, z w, w; w > 0) and num_poles + order
// knots. 875136 for decreasing knots; 990008 for order < 2, num_poles < order or a weight
// <= 0. [out] the fix-up flags: 0 (nothing is fixed).
int UF_MODL_create_spline(int num_poles, int order, const double* knots, const double* poles,
                          tag_t* spline, int* knot_fixup, int* pole_fixup);
// Trims the end of a line or spline nearest `proj_point` at the curve's point nearest
// `int_point`; `bounding_object` is a point (type 2); curve_end 0. 990008 when the piece
// left would be empty, 990002 for another curve type.
int UF_CURVE_edit_trim_curve(tag_t curve, tag_t bounding_object, const double proj_point[3],
                             const double int_point[3], int curve_end);

// ---- curve reads: the values the create routines took, bit for bit ----
// 990002 for an object of another type (a point, line, arc, conic or spline each).
int UF_CURVE_ask_point_data(tag_t point, double point_coords[3]);
int UF_CURVE_ask_line_data(tag_t line, nx_curve_line* data);
int UF_CURVE_ask_arc_data(tag_t arc, nx_curve_arc* data);
int UF_CURVE_ask_conic_data(tag_t conic, nx_curve_conic* data);
int UF_CURVE_ask_spline_data(tag_t spline, nx_curve_spline* data);

// ---- surfaces, datums, features ----
// A B-surface (type 43): poles in rows of v, each row's num_poles_u poles in u order
// (x w, y w, z w, w); num_poles_u + order_u and num_poles_v + order_v knots. 875136 for
// decreasing knots. [out] the fix-up flags: 0 (nothing is fixed).
int UF_MODL_create_bsurf(int num_poles_u, int num_poles_v, int order_u, int order_v,
                         const double* knots_u, const double* knots_v, const double* poles,
                         tag_t* bsurf, int* knot_fixup, int* pole_fixup);
// A plane (46) through origin with unit normal (normalised). 990008 for a zero normal.
int UF_MODL_create_plane(const double origin[3], const double normal[3], tag_t* plane);
// A datum axis feature (205) from point1 towards point2, its axis (196) of that length.
// 990008 for equal points.
int UF_MODL_create_fixed_daxis(const double point1[3], const double point2[3], tag_t* daxis);
// A datum plane feature (205) through `point` with normal `direction`, its plane (197).
int UF_MODL_create_fixed_dplane(const double point[3], const double direction[3],
                                tag_t* dplane);
// [out] the objects a feature made, allocated (UF_free).
int UF_MODL_ask_feat_object(tag_t feature, int* n_objects, tag_t** objects);
// The next alive object of `type` and `subtype` in the work part after *object (0: the
// first), in pid order; 0 at the end; 990008 for a type the stand-in does not keep or a
// subtype outside 0-254. 63/1: the part occurrences of the work part's assembly tree, depth first.
int UF_MODL_ask_object(int type, int subtype, tag_t* object);
// ---- read core ----
// The length of a datum axis (196), or of the axis of a datum-axis feature.
int UF_MODL_ask_daxis_size(tag_t datum_axis, double* size);
// [out] a new list of the features whose body is `body`, in feature order.
int UF_MODL_ask_body_feats(tag_t body, nx_list_p* features);
int UF_MODL_ask_body_features(tag_t body, nx_list_p* features);
// Revolves the curves of `objects` about the axis (point, direction) between the angles
// limit[0] and limit[1] (texts, degrees; 0 < end - start <= 360), sign 0: one feature (205)
// holding a sheet body (70) per curve. [out] a new list holding the feature.
int UF_MODL_create_revolved(nx_list_p objects, const char* const limit[2], const double point[3],
                            const double direction[3], int sign, nx_list_p* features);

// ---- matrices, coordinate systems, WCS ----
// A matrix object (type 55, ours) of nine values by rows (X, Y, Z axes), orthonormal and
// right-handed within 1e-9 (990008 else).
int UF_CSYS_create_matrix(const double matrix_values[9], tag_t* matrix);
// A coordinate system (45) at `origin` (absolute) with the axes of matrix object `matrix`.
int UF_CSYS_create_csys(const double origin[3], tag_t matrix, tag_t* csys);
// The WCS of the work part: a csys (45/1) at the absolute axes until set_wcs.
int UF_CSYS_ask_wcs(tag_t* wcs);
int UF_CSYS_set_wcs(tag_t csys);
// Rows X = x/|x|, Y = the part of y normal to X, normalised, Z = X x Y. 990008 when x is 0
// or y lies along x.
int UF_MTX3_initialize(const double x_vec[3], const double y_vec[3], double mtx[9]);
// The Z row of a matrix.
int UF_MTX3_z_vec(const double mtx[9], double z_vec[3]);
// The transpose of a 3 x 3 matrix (the output may be the input).
int UF_MTX3_transpose(const double mtx[9], double transpose[9]);
// mtx times vec: the vector in the axes of a matrix whose rows are X, Y, Z.
int UF_MTX3_vec_multiply(const double vec[3], const double mtx[9], double product[3]);
// The matrix object an arc, conic or coordinate system stands on (990002 for others).
int UF_CSYS_ask_matrix_of_object(tag_t object, tag_t* matrix);
// The nine values (rows X, Y, Z) of a matrix object.
int UF_CSYS_ask_matrix_values(tag_t matrix, double values[9]);
// [out] the matrix object and origin of a coordinate system (45).
int UF_CSYS_ask_csys_info(tag_t csys, tag_t* matrix, double origin[3]);
// The 4 x 4 map (row-major, [R | t] over 0 0 0 1) mirroring in the plane through `origin`
// normal to `normal` (any length but 0: 990008).
int UF_MTX4_mirror(const double origin[3], const double normal[3], double mtx[16]);
// *is_equal 1 when no coordinate differs by more than `tolerance`.
int UF_VEC3_is_equal(const double vec1[3], const double vec2[3], double tolerance,
                     int* is_equal);

// ---- facet models (type 139) ----
int UF_FACET_create_model(tag_t part, tag_t* model);
// A facet of num_vertices >= 3 vertices; normals per vertex or null; adjacent facet ids
// per edge (vertex i to i + 1), UF_FACET_NULL_FACET_ID when none. [out] its id, from 0.
// 990008 after model_edits_done.
int UF_FACET_add_facet_to_model(tag_t model, int num_vertices, const double vertices[][3],
                                const double normals[][3], const int adjacencies[],
                                int* facet_id);
// Sets every facet's adjacencies from the edges facets share (equal end points, opposite
// ways).
int UF_FACET_rebuild_adjacencies(tag_t model);
int UF_FACET_model_edits_done(tag_t model);

// ---- a curve as one array ----
// [out] a curve's type (2, 3, 5, 6, 9) and its values (allocated, UF_free), absolute, part
// units. Points: the position (3 values). Others start with three 0s: a line then its start
// and end (9); an arc its start and end angle, radius, centre, X and Y axis of its plane (15);
// a conic its subtype, start and end parameter, k1, k2, centre, its two axes (axis 1 along
// k1; 17); a spline its pole count, order, the knots and the poles (x w, y w, z w, w).
int UF_CURVE_ask_curve_struct_data(tag_t curve, int* type, double** data);

// ---- evaluation (lines, arcs, conics, splines, body edges; types.md: parameters) ----
int UF_EVAL_initialize(tag_t curve, nx_eval_p* evaluator);
// [out] the parameter range. Takes an answer (nxk_answer): the two limits.
int UF_EVAL_ask_limits(nx_eval_p evaluator, double limits[2]);
// The point at `parm` and, for deriv_order 1, the first derivative (derivatives[3]).
// deriv_order 0 or 1.
int UF_EVAL_evaluate(nx_eval_p evaluator, int deriv_order, double parm, double point[3],
                     double derivatives[]);
// The point of the curve (within its limits) nearest `point`, and its parameter. Takes an
// answer: the parameter, then the point.
int UF_EVAL_evaluate_closest_point(nx_eval_p evaluator, const double point[3], double* parm,
                                   double closest[3]);
int UF_EVAL_free(nx_eval_p evaluator);

// ---- matrices given to objects, mapping points, 2 x 2 matrices ----
// Gives an arc, conic or coordinate system matrix object `matrix` (of its part) to stand on,
// or a drafting object the matrix it is oriented by (UF_CSYS_ask_matrix_of_object then gives
// it back). 990002 for other objects or a matrix tag that is no matrix, 990008 one of another
// part.
int UF_CSYS_edit_matrix_of_object(tag_t object, tag_t matrix);
// Coordinate systems of UF_CSYS_map_point.
constexpr int UF_CSYS_ROOT_COORDS = 1;      // the display part's absolute axes
constexpr int UF_CSYS_ROOT_WCS_COORDS = 2;  // the display part's WCS
constexpr int UF_CSYS_WORK_COORDS = 3;      // the work part's absolute axes
// Maps a point between them: the work part's axes reach the display part's through the first
// occurrence of the work part in its tree (units converted). 990008 for another code, 990007
// when the work part is neither the display part nor placed in its tree.
int UF_CSYS_map_point(int input_csys, const double input_point[3], int output_csys,
                      double output_point[3]);
// mtx (rows, 2 x 2) times vec.
int UF_MTX2_vec_multiply(const double vec[2], const double mtx[4], double product[2]);

// ---- surface evaluators (faces, 70/2) ----
struct nx_evalsf;
using nx_evalsf_p = nx_evalsf*;
// The point of a surface nearest a point: its distance (part units), parameters (the
// kernel's, types.md) and the point.
struct nx_evalsf_pos3 {
  double distance = 0.0;
  double uv[2] = {0, 0};
  double pnt3[3] = {0, 0, 0};
};
// An evaluator of a face's surface (freed by UF_EVALSF_free; the session report counts the
// live ones with the curve evaluators). 990002 for another object.
int UF_EVALSF_initialize(tag_t face, nx_evalsf_p* evaluator);
// The point of the face's whole surface (not bounded by the face) nearest `point`. 990008
// for an evaluator not live, 990010 when the face is gone.
int UF_EVALSF_find_closest_point(nx_evalsf_p evaluator, const double point[3],
                                 nx_evalsf_pos3* pos);
// Frees the evaluator and nulls *evaluator. 990008 for one not live.
int UF_EVALSF_free(nx_evalsf_p* evaluator);
