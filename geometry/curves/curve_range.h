#pragma once
// Parameter ranges of curve entities (conic, string, pcurve): reading them, setting them
// (a pcurve is really trimmed: control points and knots made to match the extents), the
// end points of a curve and moving them, and whether a curve is closed.
// Curves come by block and GCO id, by generator, or as a record. Points come as six
// doubles: start x, y, z, then end x, y, z.

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"

// [out] *start, *end: conic angles; string 0, 1; pcurve get_pcurve_extents. 0; -1 with
// an error line for another type or an id outside the block (outputs untouched).
int get_curve_extents(gco_block* block, int gco_id, double* start, double* end);
// [out] the extents when the trim flag is set, else the first and the last knot.
// A pcurve without knots gives 0 .. npoints - degree (its uniform range).
void get_pcurve_extents(const gco::pcurve* pc, double* start, double* end);

// Sets a curve's range: conic angles; a string's first two points become its points at the
// normalised start and end (taken as a straight line); a pcurve gets the extents with the
// trim flag and is trimmed (trim_pcurve_to_extents for set_curve_trim, the ...2 form for
// the others). 0, the trim's result, or -1 for another type.
int set_curve_trim(gco_block* block, int gco_id, double start, double end);
int set_gco_curve_extents(gco_block* block, int gco_id, double start, double end);
int set_curve_extents(gco::generator* gen, double start, double end);

// Makes points and knots match the extents of a curve whose trim flag is set; afterwards
// the knots start at 0 and extents are (0, last knot), the flag clear. Ends closer than
// 1e-7 of the knot range are nudged, closer than 1e-10 left; extents past an end extend
// the end piece to them. [in/out] *pc (same record). 0; -1 with error lines when the
// remaining piece is too small, the extents lie wholly past one end, or the cut fails: the
// record is then exactly as it was (cache included).
int trim_pcurve_to_extents(gco::pcurve** pc);
// As above, but the knots keep their values (extents = first, last knot) and a curve whose
// ends both stay keeps its trim flag.
int trim_pcurve_to_extents2(gco::pcurve** pc);

// Start and end point of a conic, string, pcurve or composite curve by id. 0; -1 for other
// types, ids outside the block or a failed evaluation. The block-level entry
// get_curve_end_points (GCO services) forwards here once installed.
int curve_end_points_by_id(gco_block* block, int gco_id, double ends[6]);
// Composite curve: first member's start (end when it runs backwards), last member's end.
// -1 without members, for a failing member or members nested deeper than 64 levels.
int get_comp_crv_end_points(gco_block* block, int gco_id, double ends[6]);
// Trimmed 'n' curves evaluated at the extents, others the first and last control point
// plus origin. 0, the evaluation's result, or -1 for an unknown kind.
int get_pcurve_end_points(gco::pcurve* pc, double ends[6]);

// Moves the start (end 0) or end (end 1) of the curve to point. 0 or -1.
int set_curve_end_point(gco_block* block, int gco_id, const double point[3], int end);
// Arcs are rebuilt through the new end, the middle and the other end; other kinds are not
// changed and give 0 only when the end already lies within sqrt(1e-7) of point.
// -1 for a bad end code or a failed arc (conic unchanged).
int set_conic_end_point(gco::conic* c, const double point[3], int end);
// End 0 replaces the first point of the first section, 1 the last of the last. 0; -1 for
// another end code or a string without points.
int set_string_end_point(gco::string* s, const double point[3], int end);
// The first (end 0) or last (1) control point becomes point - origin; a cache keeps its
// first/last sample up to date (dropped when that evaluation fails). 0; -1 for another end.
int set_pcurve_end_control_point(gco::pcurve* pc, const double point[3], int end);

// [out] *closed (0/1), range[2]. 0; -1 with an error line for another type.
int check_curve_closed(gco_slot* slot, int* closed, double range[2]);
// Arcs and ellipses whose span is 2 pi within 1e-5 are closed. range: the angles.
void check_conic_closed(const gco::conic* c, int* closed, double range[2]);
// Closure by end points (trimmed) or control points (untrimmed) at 0.001, down to 1e-6.
void check_pcurve_closed(gco::pcurve* pc, int* closed, double range[2]);
