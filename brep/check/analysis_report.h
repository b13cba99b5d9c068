#pragma once
// The B-rep analysis report of the entity report ("analyse"): per B-rep or open solid its
// topology, the check values check_viewer_tols attaches (gaps, edge types, corner angles,
// slivers, pinches, self-intersections, spikes, short edges), face orientation, vertex
// connectivity and double edges within faces and shell orientation; then totals for the
// part and a scan of every pcurve for hooked ends. Every line starts "#AMSG<class>" and goes
// through progress_info (a few error lines through progress_error).
//
// The report changes the block it is given, as its callers expect: the preparation splits
// edges through poles of faces on spheres and on surfaces of revolution of a conic (the
// block may grow), check-result attributes are measured again, stale corner-angle
// attributes are recomputed, and a solid left without faces is cleared from its slot.
// Tolerances are lengths in model units; bands of lengths and widths end at 0.001, 0.01,
// 0.1 and 1 times tol, bands of angles at 0.005, 0.05, 0.5 and 5 degrees.

#include "framework/run_log.h"
#include "gco/block.h"

// Reports on the solid in slot solid_id, or on every B-rep and open solid of the block when
// solid_id is negative, with analysis tolerance tol. Always returns 0.
int brep_analysis_report(gco_block* block, double tol, int solid_id);

// split_degenerate_face_edges on every slot of the block whose id is not negative and whose
// type is 26 or 27. Returns the sum of their results (0 when all succeeded).
int prepare_brep_analysis(gco_block* block);

// split_edges_at_degenerate on each face of solid solid_id (slot id not negative) on a
// sphere, or on a surface of revolution whose generator is a conic, with room for 6 more
// slots made first. Returns the sum of those results; -1 when the slot is not a usable
// B-rep or open solid or the block cannot grow.
int split_degenerate_face_edges(gco_block* block, int solid_id);

// [out] angles: one per edge use of face face_id (face_edge_use_count entries): the corner
// angle (face_corner_angle at tol) in radians, 2 pi for a use that is not an edge or whose
// angle cannot be had. Returns 0; -1 when face_id is not a face (angles untouched).
int recompute_face_edge_angles(gco_block* block, int face_id, double tol, double* angles);

// The run-log printer the point lines go through (progress_info unless given).
using point_printer = int (*)(const char* fmt, ...);
// Sample positions "%s%.4f, %.4f, %.4f" (prefix first), n points (clamped to 1..20) from t0
// toward t1 (t1 not sampled), fewer where the curve is shorter than (n - 1) tol. Nothing is
// printed when an evaluation fails.
void print_curve_points(gco_block* block, int curve_id, double t0, double t1, int n, double tol,
                        const char* prefix, point_printer print = progress_info);
// The edge's curve between its end vertices (swapped for a negative direction); nothing
// when the edge's parameter range cannot be had.
void print_edge_points(gco_block* block, int edge_id, int direction, int n, double tol,
                       const char* prefix, point_printer print = progress_info);
// print_edge_points for each edge use of the face, in domain order.
void print_face_edge_points(gco_block* block, int face_id, int n, double tol, const char* prefix,
                            point_printer print = progress_info);
