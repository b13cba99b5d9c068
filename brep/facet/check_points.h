#pragma once
// Check points: points on a model's surfaces and curves stored as attributes, so that a
// later stage can test whether a translated surface or curve still passes through them.
// Faces and surfaces get FACET_POINT attributes (code 241103, flag 'k', five doubles: x, y,
// z, u, v) from their facet points; edges and curves get COPS_POINT attributes (code
// 241104, flag 'k', three doubles: x, y, z) spaced by chordal, span and angle tolerances.
// Each point is its own attribute, appended to the entity's list. One FACET_POINT is added
// with add_double_arr_attribute_k_u(block, id, ATTR_CODE_FACET_POINT, "FACET_POINT", 5,
// values, 'k').
//
// Samplers: [in] chordal tolerance t, angle tolerance a (radians), span tolerance s (model
// units); [out] *points, three doubles per point (replaced). They return 0, or -1 with
// *points empty when an evaluation fails or no step can be made. Messages go to the run
// log's information printer ("<SURF_CHCK>" traces only with QVL_DEBUG set).

#include <vector>

#include "gco/block.h"
#include "gco/facet_services.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"

constexpr int COPS_POINT_ATTR_CODE = 241104;  // "COPS_POINT"

// FACET_POINT attributes on a face from its check-point facetting, at the surface facet
// tolerance settled by settle_face_check_facet_tol. A failed facetting still stores the
// points it collected. The stored (u, v) are those of the face's own surface (each chosen
// point projected onto it; one that does not project keeps the facetting's pair), not of
// the work copy the facetting reparametrises. Returns 0 (the selection's result); -1 when
// face_id names no face.
int add_face_facet_points(gco_block* block, int face_id);
// FACET_POINT attributes on a surface entity (types 7-10, 22, 31-34) through a one-face
// sheet of a copy of it in a scratch block. 0, or -1 (nothing added) when the copy, the
// sheet or the face's points fail.
int add_surface_facet_points(gco_block* block, int surface_id);
// COPS_POINT attributes along an edge's curve trimmed to its vertices. 0, or the sampler's
// or trim's failure code (nothing added); -1 for an edge whose curve is no conic, string or
// pcurve.
int add_edge_check_points(gco_block* block, int edge_id);
// COPS_POINT attributes along a conic, string or pcurve entity, after "INFO : gco curve %d
// (type %d) to create %d chck pts\n" to the debug printer. 0, or -1 (nothing added).
int add_curve_check_points_by_id(gco_block* block, int curve_id);

// The indices of the facet points that become check points: c = facet_check_point_limit
// (npts) of them, point i, or i * (npts / c) when c < npts.
std::vector<int> chosen_facet_points(const face_facet_data* d);
// One FACET_POINT per chosen point of d, with its x, y, z and the record's u, v. Returns 0;
// -1 when face_id is outside the block.
int select_facet_points(gco_block* block, int face_id, const face_facet_data* d);
// Appends one COPS_POINT of p to the entity. 0, or -1 (nothing added).
int add_cops_point_attr(gco_block* block, int gco_id, const double p[3]);

// Points of the edge's curve between its vertices (a copy trimmed with retrim_edge_curve;
// the block's curve is left as it was) at the copts_tolerances. [out] *points. 0; -1 for a
// curve that is no conic, string or pcurve; the trim's result when it fails.
int edge_check_points(gco_block* block, int edge_id, std::vector<double>* points);
// Points of a curve entity at the copts_tolerances. [out] *points. 0 or -1.
int curve_check_points(gco_block* block, int curve_id, std::vector<double>* points);

// By curve type: conic (2) of kind 'a' or 'e' arc_check_points, 'h' or 'p'
// conic_check_points; string (3) string_check_points; pcurve (6) pcurve_check_points;
// anything else -1.
int sample_curve_check_points(void* curve, int curve_type, double t, double a, double s,
                              std::vector<double>* points);
// Every point of the first section; a segment of length d > s gets m - 1 extra points
// (m = ceil(d / s)) from near its end back towards its start. -1 for a section of no point.
int string_check_points(const gco::string* str, double s, std::vector<double>* points);
// n equal steps of an arc or ellipse (min(s / r, angle step)), at least 3 points when t < r.
int arc_check_points(const gco::conic* c, double t, double a, double s,
                     std::vector<double>* points);
// Parabola or hyperbola: equal steps from the curvature, then refined by span and angle
// when a < 3.14159 or s < 1000.
int conic_check_points(const gco::conic* c, double t, double a, double s,
                       std::vector<double>* points);
// The pcurve's sample counts at t (the surface facet tolerance is t while it samples and
// restored after), refined by span and angle when a < 3.14159 or s < 1000.
int pcurve_check_points(gco::pcurve* pc, double t, double a, double s,
                        std::vector<double>* points);
