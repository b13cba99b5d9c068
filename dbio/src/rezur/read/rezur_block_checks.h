#pragma once
// Whole-block checks of the REZUR read, run once every entity is read: knot vectors of
// parametric surfaces and curves, face loops that flag a degenerate edge use, and vertex
// pointers of edges. A slot is in use when its id is 0 or more and it holds a header and a
// record; every id a record holds is checked against the block before it is followed.

#include "gco/block.h"

// Parametric surfaces (t = 0.001 / run unit factor, 0.001 when that is 1e-6 or less):
// unless keep_bez, kind 'z' and 's' get explicit knots ("Error in addition of knot vector
// to basic surface %d\n" and the read error flag when that fails); the end-span clean-up
// with t; a standalone surface (subordinate 'n') with a knot repeated beyond its degree is
// reported ("Error with knot multiplicity for surface %d miptr %d", " - invalid
// surface\n"), reduced with 10 t and kept ("The surface has been modified to remove the
// incorrect definition\n") or removed (slot id -1). A face whose surface fails the
// multiplicity test is reported too ("Error with surface for face %d miptr %d", " -
// invalid face\n"); a failed repair removes the surface and the face. Returns 0.
int check_surface_knots(gco_block* block);
// The end-span clean-up (tolerance 0.001) of every parametric curve in use. Returns 0.
int check_pcurve_knots(gco_block* block);
// The degenerate edge-use check of every face in use. Returns 0.
int check_face_records(gco_block* block);
// For every vertex in use and every edge in use of its list: an edge that neither starts
// nor ends at the vertex gives "Error in vertex pointers for vertex %d edge %d\n" and the
// read error flag; otherwise the edge curve's end at the vertex (a string's first or
// second point, a parametric curve's first or last control point plus its origin, after
// trimming a trimmed curve to its extents) moves onto the vertex when it lies closer than
// a tenth of the distance between the curve's two end points. Returns 0.
int check_vertex_pointers(gco_block* block);
