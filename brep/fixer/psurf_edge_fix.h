#pragma once
// Edges that run along a side of a psurface's parameter box (iso form 1 to 4 there) and
// miss the other face's surface: the side (the boundary row or column of the net) is
// reshaped to meet the other surface, and the boundary iso-curve, trimmed between the
// edge's vertices, becomes the edge curve. Also the plane cases of the type-2 edge fixes
// for a psurface, tcylinder or srevolution side meeting a plane.
//
// Surfaces and edges are gco ids; the edge is its edge_data entry (by value: edge, start
// and end vertex_data indices, surf1/surf2, form1/form2, gap1/gap2 the curve gaps,
// face_gap the gap between the surfaces); vertex_data entries give nsurf, surfaces and
// their position codes (1..4 the corners). tol is the edge stage's tolerance (0.95 of the
// fix tolerance), a length. Everything works in place: control points, knots (the
// psurface record may be replaced in its slot), the edge's curve record (and its type)
// and vertex records. 0 on success, nonzero (as a rule -1) on failure; what was changed
// before a failure stays for the next check pass. Trace lines go through progress_debug
// while fix_debug is on (the fit's ok / not ok lines and a failed raise through
// progress_info).

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"
#include "gco/records/pcurve.h"

// Edge of a tangent-along-part type whose first surface `psurf` has boundary form `form`:
// a plane neighbour pushes the side onto the plane; surfaces that already meet give the
// edge the boundary curve; else the side is driven onto `other` between the vertices.
int fix_psurf_edge_type3(gco_block* block, double tol, int psurf, int form, int other,
                         edge_data edge, const std::vector<vertex_data>& vertices);

// Tangent edge with psurface `psurf` (form `form`) first and `other` (form other_form).
int fix_psurf_edge_type0(gco_block* block, double tol, int psurf, int form, int other,
                         int other_form, edge_data edge, const std::vector<vertex_data>& vertices);

// [out] *flags: bit 1 when the edge's vertices reach the low end of surf's parameter
// range along the side of `form` (within 1 %), bit 2 the high end. Returns 0; -1 when a
// vertex cannot be projected onto the surface.
int edge_range_end_flags(gco_block* block, int surf, int form, edge_data edge, int* flags);

// The side of `form` slid along the net (toward the adjacent row) onto plane `plane`;
// corner vertices pin the side's ends. The edge curve becomes the boundary curve in the
// old curve's direction, built before the old one is freed: when it cannot be had, the
// edge keeps its curve and -1 is returned.
int project_psurf_edge_to_plane(gco_block* block, edge_data edge,
                                const std::vector<vertex_data>& vertices, int plane, int psurf,
                                int form);

// Plane section of an srevolution side: the intersection fix's status, -1 when the plane
// has no normal.
int fix_srev_edge_to_plane(gco_block* block, edge_data edge,
                           const std::vector<vertex_data>& vertices, int plane, int srev,
                           double tol);

// Plane section of a tcylinder side; a sweep lying in the plane is handled for a string
// edge curve on forms 1, 2 and 5 only.
int fix_tcyl_edge_to_plane(gco_block* block, edge_data edge,
                           const std::vector<vertex_data>& vertices, int plane, int tcyl,
                           int form, double tol);

// The edge curve becomes the tcylinder's generator slid along the sweep onto the plane
// (one surface of the edge a plane, the other a tcylinder), in the old curve's direction.
int project_tcyl_generator_to_plane(gco_block* block, double tol, edge_data edge,
                                    const std::vector<vertex_data>& vertices);

// The side of `form` bent onto `other` between the edge's vertices (made cubic, knots
// added beside the vertices, the vertices' offsets blended in, the row fitted), then the
// trimmed side the edge curve and two-surface vertices moved onto it. Calls itself while
// a vertex stays farther than tol from the new curve, at most three runs in all. Callers
// pass depth 0.
int fit_psurf_edge_to_surface(gco_block* block, double tol, int psurf, int form, int other,
                              edge_data edge, const std::vector<vertex_data>& vertices,
                              int depth);

// The side of `form` pushed onto plane `plane` along the plane's normal (tapered when the
// edge covers only an end of the side; each move clamped to twice the edge's largest gap),
// then set_edge_curve_to_psurf_boundary.
int move_psurf_edge_to_plane(gco_block* block, int psurf, int form, int plane, edge_data edge);

// The edge curve becomes psurf's boundary curve of `form`, in the direction of the old
// curve (its points at 0.3 and 0.7). Returns 0; -1 (nonzero), the edge keeping its curve,
// for a form outside 1 to 4 or when the old curve cannot be sampled or the samples placed.
int set_edge_curve_to_psurf_boundary(gco_block* block, int psurf, int form, edge_data edge);

// Drives boundary pcurve pc (changed in place) onto `other`: start and end points (the
// coordinates of the two vertex records, overwritten) are projected onto it and pin the
// ends, then the curve is massaged onto the surface. [out] points (absolute, 3 each),
// weights, *count, the inserted knots and *nknots; the caller delete[]s the three arrays.
// Returns 0; -1 (outputs null) when a projection or the massage fails.
int massage_psurf_boundary_curve(gco::pcurve* pc, double start[3], double end[3],
                                 gco_block* block, int other, double tol, double** points,
                                 double** weights, int* count, double** knots, int* nknots);
