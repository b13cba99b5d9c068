#pragma once
// GCO curves as NX curves: points, strings (lines and degree-1 splines), conics, splines
// (trimmed in GCO, else in NX), datum axes and composite curves. The record writers fill
// *tag with what they made (0 when nothing) and leave the work layer as it is; the entity
// writers of the dispatch take the call's slot and make its layer the work layer first.

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "platform/nxopen/uf_types.h"

// 0, or -1 when NX made no point. With QV_BLANK_POINTS in kwq mode the point is blanked.
int wr_point_ug(const gco::point* p, tag_t* tag);
// Each section a line (two points) or a degree-1 spline; stops at the first failure.
// [out] *tag: the last curve made. 0 or -1.
int wr_string_ug(const gco::string* s, tag_t* tag);
// By kind: 'a' arc, 'e' ellipse, 'p' parabola, 'h' hyperbola; -1 for another kind.
int wr_conic_ug(gco::conic* c, tag_t* tag);
// The arc, its angles normalised and written back. 0, -1 when no matrix could be made, or
// NX's status (reported, write status set).
int wr_arc_ug(gco::conic* c, tag_t* tag);
// The ellipse, its angles brought into 0..2pi (end above start) and written back. 0 when
// NX made it, else -1; a non-finite angle gives -1 before any NX call.
int wr_ellipse_ug(gco::conic* c, tag_t* tag);
int wr_parabola_ug(gco::conic* c, tag_t* tag);
// The hyperbola, its angles moved by whole turns so the start lies above -pi/2 and the end
// below pi/2, written back. -1 before any NX call for a span of pi or more or a non-finite
// angle; else 0 when NX made it, -1 when not.
int wr_hyperbola_ug(gco::conic* c, tag_t* tag);
// The spline of *pc, which is trimmed in place to its extents first; when that trim fails
// the spline is trimmed in NX at the points of the extents (write status set). 0 when NX
// made a spline, else -1.
int wr_pcurve_ug(gco::pcurve** pc, tag_t* tag);
// A datum axis feature from p1 towards p2 in the display part. Always 0; *tag 0 when NX
// threw (told on standard output).
int create_datum_axis(const double p1[3], const double p2[3], tag_t* tag);
// A composite curve of the lines, arcs and conics among tags (others left out). The number
// of failures: 0 also when fewer than two curves were found (nothing made).
int create_composite_curve_ug(const tag_t* tags, int count);

// The entity writers of the dispatch (the slot's record, its layer the work layer).
int wr_point_ug(const ug_entity_call& call, tag_t* tag);
int wr_string_ug(const ug_entity_call& call, tag_t* tag);
int wr_arc_ug(const ug_entity_call& call, tag_t* tag);
int wr_ellipse_ug(const ug_entity_call& call, tag_t* tag);
int wr_parabola_ug(const ug_entity_call& call, tag_t* tag);
int wr_hyperbola_ug(const ug_entity_call& call, tag_t* tag);
int wr_pcurve_ug(const ug_entity_call& call, tag_t* tag);
