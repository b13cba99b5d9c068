#pragma once
// Kernel edges read into GCO edges with their curves and vertices. An edge an earlier face of
// the same body brought in (slots start .. *top - 1) is found again, so a shared edge is one
// GCO edge; a new one gets its curve (the kernel's B-spline of the edge by default, else the
// curve of a fin or its own curve trimmed to its vertices or fitted through points) and its
// vertices. New slots go to *top (the caller made room). Edge slots hold the edge's kernel
// tag, vertex slots the vertex's identifier (0 for the vertex of a ring edge), curves made
// here 0.

#include "gco/block.h"
#include "gco/records/pcurve.h"

// [out] *edge_id the edge's GCO id. 0, or non-zero after a reported failure (slots written
// before it stay).
int rd_edge_ps(int edge, gco_slot* slots, int* top, int start, int* edge_id);
// The edge's curve from OUBSED into slot *top (advanced). 0 or non-zero.
int rd_edge_curve_ps(int edge, gco_slot* slots, int* top, int start);
// The vertex for the edge edge_gco: found again (the edge appended to its list) or new.
// point: in, the curve's end point; out, the vertex position (model units). [out]
// *vertex_id. 0 or -1.
int rd_vert_ps(int vertex, int edge_gco, gco_slot* slots, int* top, int start, double point[3],
               int* vertex_id);
// The curve of one of the edge's fins (an SP-curve mapped onto its surface's slot) into slot
// *top. 0 or -1.
int rd_fin_curve_ps(int edge, gco_slot* slots, int* top, int start);
// The edge's own kernel curve: a straight curve between vertices closer than 5e-6 kernel
// units, the curve trimmed to its vertices, or an intersection curve fitted through OUCOCU
// points. 0 or non-zero.
int rd_create_curve_ps(int edge, gco_slot* slots, int* top, int start);
// Trims the curve in slots[curve_id] to the parameters of two points projected onto it; an
// arc or ellipse whose first parameter lies past the second goes a turn back, any other
// curve is reversed. 0 or -1.
int trim_edge_curve_to_points(gco_slot* slots, int curve_id, const double p0[3],
                              const double p1[3], int edge_number);
// A C1 cubic through the points (three doubles each) that lie farther than tol apart, with
// chord-length knots. [out] *out. 0 or -1.
int fit_intersection_curve(const double* points, int count, double tol, gco::pcurve** out);
