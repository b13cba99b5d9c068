#pragma once
// Split face assembly: a face on a surface closed in u, v or both is cut along the seam
// and the middle line of each closed direction, so that every new face covers at most one
// half or one quadrant of the parameter box. Its uv curves (already cut at those lines) are
// sorted into halves or quadrants and linked into loops; when a loop touches a split line
// the new faces are traced (brep/faces/split_trace.h), each on its own trimmed surface copy,
// quadrants that no curve enters are filled (brep/faces/free_edge_faces.h) and loops that
// touch no line go to the face around them as holes. The first new face keeps the face's
// gco id.
//
// Terms (split box, lines, closure, quadrants, corners, the curve and split edge tables):
// brep/faces/split_tables.h. Trace lines are written only with run_options.dev_debug 1.

#include "brep/faces/split_tables.h"
#include "gco/block.h"
#include "gco/records/pcurve.h"

// Sorts the face's curves and, when a loop breaks at a split line (or the first domain has
// no uses), runs assemble_split_faces. param_box: umin, vmin, umax, vmax. [in/out]
// *search_start, *top (written back in every case; they cover every slot written). [out]
// *extra, *ids (new[] array, the caller's; null when none), untouched when no split is
// needed. Returns 0 (also when no loop reaches a split line: nothing split, though a curve
// along a seam may have moved by one period); -1 after "Error in sort of split seam face
// edges\n" (a curve end at a break lies on no line, or a turn cannot be told) or when the
// assembly fails (the face as it was).
int sort_split_seam_face_edges(gco_block* block, int face_id, int* search_start, int* top,
                               int closed_u, int closed_v, const double param_box[4], int* extra,
                               int** ids);

// Whether uv lies on a split line of a closed direction (within 1e-5 of the box's extent).
// [out] *u_index (0, 2 or 4 into the box, -1 none), *v_index (1, 3, 5, -1 none). 1 or 0.
int uv_on_split_line(const double box[6], int closed_u, int closed_v, const double uv[2],
                     int* u_index, int* v_index);

// Whether next turns right from prev (the cross product of prev's last chord over up to
// two spans and next's first, on control points): 1 right, 0 not, -1 when the cross product
// is not finite or a curve is missing.
int split_turns_right(const gco::pcurve* prev, const gco::pcurve* next);

// The split line and position of a curve end uv (end 1 start, 2 end) of a curve of the
// quadrant; at a corner by corner_end_line. Returns 0; -1 when uv is on no line or at a
// corner the table does not cover (outputs untouched).
int classify_split_curve_end(const double box[6], int closed_u, int closed_v, const double uv[2],
                             int quadrant, int end, int* code, double* pos);

// At a corner (u index 0, 2, 4; v index 1, 3, 5): the line on which the quadrant's
// counter-clockwise boundary arrives there (end 1, a start) or leaves it (end 2), and the
// corner's position along it. Returns 0; -1 (*code -1) for another combination.
int corner_end_line(const double box[6], int u_index, int v_index, int quadrant, int end,
                    int* code, double* pos);

// The assembly over the sorted table of w: traced faces, a quadrant-1 face when no curve
// reaches a line on a doubly closed surface, free-edge faces, holes, small free edges
// removed, psurface uv curves moved by their faces' shifts, the old record released and
// coincident vertices of each new face merged (tol 0.001 / unit factor). [out] *extra,
// *ids. Returns 0; -1 after the steps' messages: the face's record, its edges and vertices
// are then as at the call, the slots written deleted again and w->top still covering them.
int assemble_split_faces(split_work* w, int* extra, int** ids);

// Corner vertices taken from the vertices at curve ends that lie on corners (first found
// stays).
void find_corner_vertices(split_work* w);

// The quadrant-1 rectangle face in the face's own slot: surface copy, four corner vertices,
// four split-line runs counter-clockwise. [out] *shift. Returns 0; -1 when a step fails
// (the journal holds what was done).
int build_quadrant_face(split_work* w, split_shift* shift);

// Deletes split-line edges used by one face whose two vertices are one and whose curve is
// shorter than 0.01 / unit factor (0.1 without a unit factor).
void remove_small_free_edges(split_work* w);

// Merges consecutive vertices of the face's loops that lie within tol (a short edge between
// them first). Returns 0; -1 when the slot is no face, a use names no edge or a merge fails.
int merge_split_face_vertices(gco_block* block, int face_id, double tol);
