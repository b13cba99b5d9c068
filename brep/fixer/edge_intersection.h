#pragma once
// Edge repairs that change the edge curve rather than the surfaces: exact plane sections of
// cylinders and cones of revolution and of circular tcylinders, curves massaged onto the
// intersection of the edge's two surfaces, psurface sides handed to the psurface edge
// fixes, and a one-face edge's curve replaced by an iso-curve of its surface or massaged
// onto it.
//
// The edge is its edge_data entry (by value); its vertices are found through its start and
// end vertex_data indices. tol is the edge stage's tolerance (0.95 of the fix tolerance), a
// length. Records change in place: a curve slot may receive a record of another type (a
// conic becomes a NURBS pcurve, a pcurve a conic, any curve an iso-curve), vertices may
// move, and what was changed stays when a later step fails. Trace lines go through
// progress_debug while fix_debug is on.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"

// Transversal edge: psurface sides first, then the plane sections, then the intersection
// refit. Returns 0 whatever failed, except with exactly one boundary form, where a failed
// side fix gives the intersection refit's status.
int fix_edge_type2(gco_block* block, double tol, edge_data edge,
                   const std::vector<vertex_data>& vertices);

// Exactly one surface has a boundary form: its side meets the other surface (plane or not).
int fix_edge_one_psurf_boundary(gco_block* block, double tol, edge_data edge,
                                const std::vector<vertex_data>& vertices);
// Both surfaces have boundary forms: the psurface whose side the edge covers more of is
// reshaped against the other.
int fix_edge_two_psurf_boundaries(gco_block* block, double tol, edge_data edge,
                                  const std::vector<vertex_data>& vertices);

// The edge curve (made a NURBS pcurve in its slot) pinned to its vertices and massaged onto
// the intersection of both surfaces; plane sections of tcylinders and srevolutions are
// tried first for a conic. Returns the massage's status; -1 for another curve type or a
// failed conversion or trim.
int fix_edge_by_intersection(gco_block* block, double tol, edge_data edge,
                             const std::vector<vertex_data>& vertices);

// The conic edge curve becomes the exact section of the plane and the cylinder or cone of
// revolution. Returns 0 (also when the section is the parabola-like limit, left as it
// was); -1 when the case does not apply, the section is a hyperbola or a step fails.
int plane_srev_edge_conic(gco_block* block, double tol, edge_data edge,
                          const std::vector<vertex_data>& vertices);
// The same for a plane and a tcylinder with a circular arc generator; a pcurve edge curve
// that is an arc becomes that conic. A plane parallel to the sweep leaves the curve as it
// is and gives 0.
int plane_tcyl_edge_conic(gco_block* block, double tol, edge_data edge,
                          const std::vector<vertex_data>& vertices);

// One-face edge: the iso-curve when the curve's trace runs along an iso-line, else the
// curve massaged onto the edge's first surface between its vertices.
int refit_edge_curve_to_surface(gco_block* block, double tol, edge_data edge,
                                const std::vector<vertex_data>& vertices);
// Replaces the edge curve by the first surface's iso-curve through it, trimmed between the
// vertices and running from the start vertex to the end vertex (vertices off the line are
// slid onto it along their other edge). Returns 0; -1 when the trace is not straight along
// one parameter or a step fails.
int recalc_edge_iso_curve(gco_block* block, double tol, edge_data edge,
                          const std::vector<vertex_data>& vertices);
