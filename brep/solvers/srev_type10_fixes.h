#pragma once
// Fixes of a fillet: a surface of revolution whose generator is a circular arc rolling
// between tube neighbours (tcylinders swept from a circle, srevolutions with a straight
// generator). The arc's centre is placed at the arc radius from the tubes' generator lines
// in the meridian plane; on a three-edged fillet face the apex vertex is placed on its
// fourth surface and the two edges at it are re-fitted.
//
// Meridian coordinates are (distance from an axis line, station along it). Surfaces are
// changed on copies and stored only when their step succeeded; edge curves one at a time.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"

// Two tubes n1, n2 (gco ids) on one axis (n2's reference point within fix_tol of n1's axis,
// both ends of S's axis within solid_tol of it): S's arc centre goes where the arc touches
// both tubes' lines (the midpoint of the two touching centres when the lines are parallel),
// S's axis onto n1's axis line; then each edge of the face towards a tube is re-fitted on
// it at the station of tangency (fix_srev_type10_11_curve; failures reported while
// debugging only). 0; -1 (surface untouched) for other kinds, tubes off one axis or
// parallel lines whose touching centres differ by more than fix_tol.
int fix_srev_2xtype10_centre(gco_block* block, int face, int S, int n1, int n2,
                             std::vector<face_data>* faces, std::vector<edge_data>* edges,
                             std::vector<vertex_data>* vertices, double solid_tol,
                             double fix_tol);

// S's arc centre moved to the arc radius from the generator line of the cone-like
// srevolution nb. [out] out: the station of tangency on nb's axis, taken before the move.
// 0; -1 (nothing changed) for other kinds or degenerate lines.
int fix_srev_cone_type10_centre(gco_block* block, int S, int nb, double out[3]);

// On a face with three edges, one of them towards nb: moves X along unit D until it lies at
// distance R from the fourth surface C of the face's apex vertex t (the vertex on no edge
// towards nb, on four surfaces and free), and puts t at X's foot on C (mark 4, fix_id1 S,
// fix_id2 and fix_id3 C). [in/out] X; [out] *vertex_out = t. 1 when placed; 0 when the fix
// does not apply or does not converge (t untouched).
int fix_srev_type10_vertex(gco_block* block, int face, int S, int nb, double R,
                           const double D[3], double X[3], std::vector<face_data>* faces,
                           std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                           int* vertex_out);

// Re-fits edges e1 and e2 at apex vertex t about centre Z: an arc pcurve becomes that arc;
// a pcurve is trimmed to its vertices' feet and its control points moved by the
// chord-weighted blend of the two end shifts, so its ends meet the vertices; a conic is
// rebuilt about Z through both vertices. When t has mark 4 its fix fields take the two
// curves and t's parameter on each (on the curve as it now is); then mark 2. 0; -1 for
// another curve kind or a failed projection or trim (that curve untouched; the first edge
// stays re-fitted when the second fails).
int fix_srev_type10_curves(gco_block* block, int e1, int e2, int t, const double Z[3],
                           std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);
