#pragma once
// Vertex fixing of a writer's working copy of a B-rep or open solid before its faces go to
// the kernel: edge curves whose end spans have collapsed are repaired, every vertex is
// refitted to its edges, and a vertex at which two edges of a face meet in a cusp (the
// loop turns back on itself) is moved back to where the two curves cross, both curves cut
// there.
//
// Tolerances are millimetres divided by run_options.units_factor. Curve parameters are
// absolute (conic angle, string 0..1, pcurve knot value). A use runs from its edge's
// vertid[0] to vertid[1] when its direction is positive, the other way when negative; a
// curve's sense is its use's direction.

#include "gco/block.h"

// For every face of every shell of the solid, every loop, every edge use with a positive
// edge id whose direction times the face's dirn is positive, or whose edge has one face:
// with ps_bridge_options.fix_degen on, the edge's pcurve and then the pcurves of every edge
// at its two vertices get fix_degen_pcurve (1e-5 mm), each curve once per call (debug
// "INFO : degen pcurve %d (edge %d) fixed\n" / "INFO : degen pcurve %d fixed\n"); then each
// of its vertices whose first listed edge is this edge gets refit_vertex_edges (1e-4 mm)
// and fix_vertex_cusp. Ids outside the block or of the wrong type are passed over. Slot
// second ids are left as they were. Returns 0 always.
int fix_solid_vertices(gco_block* block, int solid_id);

// The cusp at a two-edge vertex of a face: the first use of the face (in loop order) that
// ends at the vertex takes the next use of its loop as partner, one that starts there the
// previous one (lone-vertex uses skipped); A is the use's curve, B the partner's. When the
// tangents there are anti-parallel (|c + 1| < 0.0025, or < 0.1 with a gap below 0.005 mm),
// B is marched away from the vertex in steps of 0.002 of its range: first until |c + 1|
// grows, then while the gap to A keeps shrinking; the vertex moves to the midpoint of the
// closest pair found and A and B are cut there at the vertex's end (set_curve_end_param).
// Both cuts are made on copies of the curves and committed, with the vertex move, only when
// both succeed. Returns 0 when nothing was done (also a vertex without exactly two edges);
// -1 when the vertex id names no vertex, no use of the face reaches it, the partner has no
// edge, or an evaluation or projection fails; otherwise the sum of the two cut results (0
// when done; negative with vertex and curves exactly as they were).
int fix_vertex_cusp(gco_block* block, int face_id, int vertex_id);

// Curve A at parameter t against curve B: A's point and first derivative (rec_a, 6
// doubles), the point's projection onto B (*t_b) and B's point and derivative there (rec_b).
// [out] *cosine = sense_a sense_b (dA . dB) / (|dA| |dB|), *gap the distance between the two
// points. Returns 0; -1 when an evaluation or the projection fails or a derivative's squared
// length is below 1e-10 (outputs then unspecified).
int eval_edge_pair_angle(gco_block* block, int curve_a, int curve_b, double t, int sense_a,
                         int sense_b, double rec_a[6], double rec_b[6], double* cosine,
                         double* gap, double* t_b);
