#pragma once
// NURBS surfaces that collapse to a point along a boundary (a pole), along part of one, or
// across their inside at a knot line (a bow tie), and the topology round them, mended
// before a solid goes to the kernel.
//
// Distinct knots: unique_knots for kind 'n', util_uniform_knot_mults otherwise. The control
// column (row) at distinct knot i is the sum of the multiplicities before it. A column
// collapses when every row's point in it lies within the tolerance of row 0's point in each
// coordinate; a row likewise against its point in column 0. End codes per direction: 0
// none, 1 the low end collapses to a point, 2 the high end, 3 both (u first, then v).

#include <vector>

#include "gco/block.h"
#include "gco/records/psurface.h"

// [out] *u_found, *v_found (0 or 1; both start at 0), *knot. u: the first interior U knot
// whose column collapses while a column at a later interior knot does not; v: the first
// interior V knot whose row collapses while every row at a later interior knot collapses
// too (also when none follows).
void find_bow_tie_knot(const gco::psurface* s, double tol, int* u_found, int* v_found,
                       double* knot);

// For every psurface face of the solid with a bow-tie knot k (tolerance 1e-5 mm) outside the
// face's uv box fu0 .. fu1 (fv0 .. fv1): the surface is cut to [k, fu1] when k <= fu0, to
// [fu0, k] when k >= fu1 (v likewise). A failed cut writes "Error in trim for bow tie
// degenerate surface %d face %d\n" into the progress file and leaves that surface. 0.
int trim_bow_tie_surfaces(gco_block* block, int solid_id);

// Vertices lying within x of a pole of one of their faces' surfaces move exactly onto it
// (onto the mean of several poles, whose boundary rows are then set to that mean), the
// curves of their edges are pulled to them, and edges left shorter than 2.5 x are deleted
// (delete_short_edge), the whole pass running again after a deletion. Returns 0, or the sum
// of the nonzero results: -1 for a vertex used by two faces as a lone vertex ("Error in
// vertex topology check for degenerate surface\n") or by more faces than it has edges
// ("Error in vertex gco_id %d x,y,z %g, %g, %g topology check for degenerate surfaces\n"),
// both at once; -1 for a failed curve repair; the deletions' results. A pole that cannot be
// matched writes "Error in processing degenerate surface data\n" and sets
// run_status.write_status to 1. Messages go straight into the progress file. Every id is
// range-checked before it is followed: a solid whose records name an id outside the block
// is refused whole (-1, get_solid_max_id's message, nothing changed); a bad entry of a
// vertex's edge list is passed over.
int fix_degenerate_vertices(gco_block* block, int solid_id, double x);

// One collected pole of a face: face_id, the pole's index (0 low corner, 1 high corner), its
// point, and the face's codes (v code + 4 u code).
struct degenerate_point_ref {
  int face_id = -1;
  int index = 0;
  double point[3] = {0, 0, 0};
  int codes = 0;
};

// Moves the vertex onto the single point (-1 when it is a face's second pole although
// neither of its codes is 3), or onto the mean of several, setting each psurface's
// collapsed boundary control points to that mean (stopping at a second pole without code 3
// or a surface that is no psurface). 0; -1 also for an id that names no vertex.
int snap_vertex_to_degenerate_point(gco_block* block, int vertex_id,
                                    const std::vector<degenerate_point_ref>& points);

// Marks over ids 0 .. max_id (marks resized to max_id + 1, all -10): every edge of the faces
// -1, its vertices and every lone vertex -2. [out] *edge_count, *vertex_count: the numbers
// of -1 and -2 marks. Ids outside the block or the marks are passed over.
void mark_shell_vertices(gco_block* block, int max_id, const int* face_ids, int face_count,
                         std::vector<int>* marks, int* edge_count, int* vertex_count);

// Splits a psurface face along the knot lines that bound a span over which a side of its
// surface (not a whole side: that is a pole) collapses to a point, v spans first, then u
// spans of the face and of every face the v splits made; new faces join the face's shell
// after its own faces; with surf_check on, the face's check points are shared among the
// pieces. The face splits run in their degenerate-split mode meanwhile. Returns 0 or the
// first nonzero result of a split; -1 when memory runs out ("Memory allocation error in
// degenerate surface split process for face %d\n").
int split_partially_degenerate_face(gco_block* block, int face_id, double tol);

// The span splits of one direction (v: dir 2, u: dir 1) of the face and, recursively, of the
// faces they make: a span whose degree + 1 rows (columns) meet in one point at the first
// column (row), else at the last, is split at its end knot. In both directions the side
// tested first is skipped when the surface's u end code is 1 or 3, the other when it is 2 or
// 3. [in/out] *new_faces: the ids of the new faces appended. 0; -1 for a face that is no
// psurface face or a block that cannot grow; a failed split's code (u: at once; v: the last
// one, the other spans still tried).
int split_degenerate_v_spans(gco_block* block, int face_id, double tol, std::vector<int>* new_faces);
int split_degenerate_u_spans(gco_block* block, int face_id, double tol, std::vector<int>* new_faces);

// Slots a split of the face along the iso line (dir 1: u = value, 2: v = value) may take:
// 5 times the crossings of the face's first uv curve's control polygon with the line (one
// more when the value lies within its control range widened by 1e-5). -1 when the face has
// no uv curve.
int estimate_split_slots(gco_block* block, int face_id, int dir, double value);
