#pragma once
// Curve lengths (whole, or between two parameters), the signed area integral under a 2D
// pcurve, and the total length and centre of gravity of a dimension annotation's line and
// arc graphics. Arcs and polylines are measured exactly; other curves are sampled with
// points and tangents and consecutive samples joined by arc_length_estimate.

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"

// Length between two samples (point, first derivative; 6 doubles each): the chord
// corrected by the angle between the chord and each usable tangent. [out] *length.
void arc_length_estimate(const double a[6], const double b[6], double* length);

// By type: conic, string, pcurve (whole knot range), composite curve (sum of members,
// nested at most 64 deep). [out] *length. 0; -1 for other types or a failure (untouched).
int get_curve_length(gco_block* block, int gco_id, double* length);
// Sum of get_curve_length over the members. 0; -1 without members or when one fails.
int get_comp_crv_length(gco_block* block, int gco_id, double* length);
// The first section's polyline length (0 for fewer than two points).
void get_string_length(const gco::string* s, double* length);
// Arc: sweep times radius; other kinds about ten samples per unit of parameter; an
// unknown kind leaves *length as it was.
void get_conic_length(const gco::conic* c, double* length);
void get_conic_length_between(const gco::conic* c, const double range[2], double* length);
// Along the first section between two absolute parameters (segment index + fraction).
void get_string_length_between(const gco::string* s, const double range[2], double* length);
// Whole knot range, degree + 1 steps per distinct knot span. 0; -1 when evaluation fails.
int pcurve_length(gco::pcurve* pc, double* length);
// While one of these lives (facetting holds one for a run), pcurve_length keeps what it
// measured for the last records it was given, and answers a record equal in every field it
// reads (points, knots, origin, extents, kind, degree, weight form) from there, leaving it
// as the measuring would. The outermost scope starts and ends with nothing kept.
struct pcurve_length_memo_scope {
  pcurve_length_memo_scope();
  ~pcurve_length_memo_scope();
  pcurve_length_memo_scope(const pcurve_length_memo_scope&) = delete;
  pcurve_length_memo_scope& operator=(const pcurve_length_memo_scope&) = delete;
};
// What pcurve_length changes on the record, without the measuring: its evaluation turns a
// Nurbs record whose weights are all equal polynomial. For callers that skip a length.
void pcurve_length_record_checks(gco::pcurve* pc);
// Between range[0] and range[1] (either order; the range is given back as passed), never
// coarser than a knot span in degree + 1 steps. 0; -1 when evaluation fails.
int get_pcurve_length(gco::pcurve* pc, double range[2], double* length);
// Twice the signed area between the curve's (x, y) and the y axis (axis 2) or the x axis
// (any other axis), over the trim or the knot range. 0; -1 when evaluation fails.
int pcurve_area_integral(gco::pcurve* pc, int axis, double* area);

// Total length of a dimension2's line and arc graphics and their centre of gravity,
// carried into model space by the first text's frame. Graphics it cannot measure are
// reported and skipped. 0; -1 (with a message) for another entity type or no graphics.
int get_dim2_total_graphics_length(gco_block* block, int gco_id, double* total,
                                   double centre[3]);
// Centre of gravity of a circular arc (in its local coordinates) or the midpoint of a
// string. 0 (nothing written for other types); -1 for other conic kinds or a failed
// evaluation.
int curve_centre_of_gravity(gco_block* block, int gco_id, double point[3]);
