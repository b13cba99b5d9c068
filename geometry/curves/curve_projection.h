#pragma once
// Projection of a point onto curve entities: circular arcs, ellipses, hyperbolas and
// parabolas (conics), strings (polylines) and pcurves, and the dispatchers by GCO id or by
// record. Every routine writes the foot (3 doubles), the curve parameter and the distance,
// and returns 0 when a foot was found, -1 otherwise (the outputs may then hold
// intermediate values). Feet are not clamped to the curve's range in general: an arc gives
// a foot only where a perpendicular meets it (or its opposite point does), a string may
// extend its first or last segment, conics and pcurves give what their iteration reaches.
// Nothing here writes to the run log.

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"

// By the entity's type: conic project_point_to_conic, string project_point_to_string,
// pcurve project_point_to_pcurve; -1 for other types or ids outside the block.
int project_point_to_curve(gco_block* block, int gco_id, const double point[3], double foot[3],
                           double* param, double* dist);
// As above with the caller's tolerance for conics other than arcs and for pcurves.
int project_point_to_curve_tol(gco_block* block, int gco_id, const double point[3], double tol,
                               double foot[3], double* param, double* dist);
// Whether a NURBS curve (by GCO id) lies farther than d from the point q, by the box of its
// control points: with positive weights and extents inside its knots the curve stays within
// their hull, so no projection onto it comes nearer. false when that cannot be told (other
// kinds and types, weights not positive, extents beyond the knots).
bool curve_hull_farther_than(gco_block* block, int gco_id, const double q[3], double d);
// By record and type code (2, 3, 6).
int project_point_to_curve_record(void* record, int type, const double point[3], double foot[3],
                                  double* param, double* dist);
// By record and type code with a tolerance (conic kinds other than arcs, pcurves).
int project_point_curve_data(void* record, int type, const double point[3], double tol,
                             double foot[3], double* param, double* dist);

// Arcs by project_point_to_arc; 'e', 'h', 'p' by conic_point_inversion(_tol); other
// kinds -1.
int project_point_to_conic(const gco::conic* c, const double point[3], double foot[3],
                           double* param, double* dist);
int project_point_to_conic_tol(const gco::conic* c, const double point[3], double tol,
                               double foot[3], double* param, double* dist);
// pcurve_point_inversion with tolerance 1e-6.
int project_point_to_pcurve(gco::pcurve* pc, const double point[3], double foot[3],
                            double* param, double* dist);

// Perpendicular foot on a circular arc (kind 'a'), near its range by a margin that widens
// when the point lies near the circle; the opposite (farther) foot when only that one lies
// on the arc. A point on the axis takes the start angle. theta is ignored, as the arc's
// evaluation ignores it, so *param evaluates to *foot.
int project_point_to_arc(const gco::conic* c, const double point[3], double foot[3],
                         double* param, double* dist);
// project_point_to_arc's *param alone (no foot), or -1 where it finds none.
int arc_point_param(const gco::conic* c, const double point[3], double* param);
// Ellipse, hyperbola, parabola: nine samples, then a bracketed false-position iteration
// (tolerance 1e-6, or the caller's). Arcs go to project_point_to_arc. The conic is not
// changed.
int conic_point_inversion(const gco::conic* c, const double point[3], double foot[3],
                          double* param, double* dist);
int conic_point_inversion_tol(const gco::conic* c, const double point[3], double tol,
                              double foot[3], double* param, double* dist);

// Nearest segment line of a string (parameter: segment number over all sections plus the
// line parameter). -1 when no segment qualifies or the string has no segment.
int project_point_to_string(const gco::string* s, const double point[3], double foot[3],
                            double* param, double* dist);
int string_point_inversion(const gco::string* s, const double point[3], double foot[3],
                           double* param, double* dist);
