#pragma once
// The NX reader's curve, surface and datum records: record builders shared by the object
// readers and the PMI graphics (values given in run units), the plane and B-surface
// readers that fill one given slot, and the traceline and datum plane readers that append
// entities at the block's count (the next free GCO id).

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "platform/nxopen/uf_types.h"

// A point record. 0, or -1 when no memory is left (*out untouched).
int make_gco_point(const double point[3], gco::point** out);
// An arc ('a'): vertex the centre, hmajor the radius, theta and hminor 0, orient the
// transpose of the NX matrix (rows X, Y, Z become columns). 0 or -1 (memory).
int make_gco_arc(double start_angle, double end_angle, const double centre[3], double radius,
                 const double matrix[9], gco::conic** out);
// An ellipse, parabola or hyperbola from UF_CURVE_ask_conic_data's values and the NX
// subtype (2 'e', 3 'p', 4 'h'); a parabola's hminor is 0. 0; -1 for memory or another
// subtype.
int make_gco_conic(const nx_curve_conic& data, int subtype, const double matrix[9],
                   gco::conic** out);
// A NURBS pcurve (702) from n homogeneous poles (x w, y w, z w, w), order k and n + k
// knots: origin the first pole as stored, weights relative to the first pole's, rational
// when any weight differs from the first, trimmed to (start, end) unless those are the
// knot range's ends exactly. 0; -1 memory; -2 no pcurve; -3 the trim failed (nothing out).
int spline_to_pcurve(int n, int k, double start, double end, const double* knots,
                     const double* poles, gco::pcurve** out);

// Fills slot->record with the plane of an NX plane (46) or datum plane (197), the origin in
// run units. 0, or -1 when the record could not be made (record untouched).
int read_plane_ug(tag_t tag, gco_slot* slot);
// Fills slot->record with the NURBS psurface of an NX B-surface (43), poles in run units.
// 0, or -1 (record untouched).
int read_bsurface_ug(tag_t tag, gco_slot* slot);

// An NX traceline (164): its spline shape as a pcurve at the block's count, id the tag,
// TAG "TRACE_LINE_<tag>", COLOUR when its colour has an RGB value. 0 when read; -1 when its
// curve is no spline or could not be read (nothing added).
int get_traceline_data(tag_t tag, gco_block* block);
// An NX datum plane (197) as a plane at the block's count, and with PMI read mode 1 and
// create_datum_plane_border the four edges of its display square after it. A plane of a
// datum coordinate system is passed over unless create_datum_plane_border is on. 0 (read,
// passed over, or stopped by an exception or a failed border line); -1 when the plane
// record could not be made.
int get_datum_plane_data(tag_t tag, gco_block* block);
