#pragma once
// Terms and work tables shared by the split face assembly (a face on a surface closed in u,
// v or both cut into half or quadrant faces), its face tracing, its split-line edges and
// surface copies, and its free-edge faces. They live for one assembly call.
//
// Split box: six doubles umin, vmin, umid, vmid, umax, vmax, indexed 0..5 in that order.
// Split lines: 1 u = umin, 2 v = vmin, 3 u = umid, 4 v = vmid, 5 u = umax, 6 v = vmax; the
// box value of line L is box[L - 1]. A point's position along a line is its v on odd lines
// and its u on even ones. Lines 1 and 5, and 2 and 6, are twins (the same seam): codes that
// differ by 4. Closure code: closed-u + 2 closed-v (1 u only, 2 v only, 3 both). Quadrant:
// u half + 2 v half - 2, half 1 [min, mid], half 2 [mid, max], an open direction half 1
// (1 low u low v, 2 high u low v, 3 low u high v, 4 high u high v). Corners (doubly closed):
// 0 (umin, vmin) (every seam-seam crossing), 1 (umid, vmin), 2 (umin, vmid), 3 (umid, vmid).
// Every table here is a growable vector: nothing is sized in advance.

#include <cstddef>
#include <vector>

#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"

// Code and position value that a curve table entry holds until it is sorted.
constexpr int SPLIT_UNSET_CODE = -10000;
constexpr double SPLIT_UNSET_POS = -10000.0;

// Curve table: one row per edge use of the face being split, in its use order. A positive
// code is the split line that end lies on; 0 or less is minus the index of the curve joined
// there (the previous one at the start, the next one at the end).
struct split_curve_table {
  std::vector<int> quadrant;
  std::vector<int> start_code, end_code;
  std::vector<double> start_pos, end_pos;
};

// One split-line edge: the vertex where the making face began it, the one it ended at, the
// sense (+1 the making face ran towards larger positions, -1 smaller, 0 once a second face
// took it), the edge (0 while a free-edge entry has none yet) and its line code. Sense not
// 0: a free edge, used by one face so far.
struct split_edge_entry {
  int from_vertex = 0;
  int to_vertex = 0;
  int sense = 0;
  int edge_id = 0;
  int line = 0;
};

// The lower trim values of a face's surface copy (0 in a direction not trimmed).
struct split_shift {
  double u = 0.0;
  double v = 0.0;
};

// One change a split made outside its new records, kept so that it can be taken back:
// kind SPLIT_CHANGE_SLOT a slot filled (id); SPLIT_CHANGE_VERTEX a vertex's edge count before
// an append (id, a = ncurves); SPLIT_CHANGE_EDGE an edge's face links before a change (id, a =
// nface, b = faceid[0], c = faceid[1]); SPLIT_CHANGE_SENSE a split edge table entry's sense
// before a change (id = entry, a = sense); SPLIT_CHANGE_ENTRY an entry appended;
// SPLIT_CHANGE_CORNER a corner vertex set (id = corner, a = its vertex before).
enum split_change_kind {
  SPLIT_CHANGE_SLOT = 1, SPLIT_CHANGE_VERTEX, SPLIT_CHANGE_EDGE, SPLIT_CHANGE_SENSE,
  SPLIT_CHANGE_ENTRY, SPLIT_CHANGE_CORNER
};
struct split_change {
  int kind = 0;
  int id = 0;
  int a = 0, b = 0, c = 0;
};

// Everything one split shares. block, face_id, surface_id, box, closure, search_start, top
// and start_top are set by make_split_work; the assembly fills the rest as it goes.
// search_start: where take_split_slot looks first (after each slot taken: the new top).
// top: the next id at the block's end (every slot below it is covered); start_top: top when
// the split began (slots below it may keep their headers).
struct split_work {
  gco_block* block = nullptr;
  int face_id = -1;
  int surface_id = -1;
  double box[6] = {0, 0, 0, 0, 0, 0};
  int closure = 0;
  int search_start = 0;
  int top = 0;
  int start_top = 0;
  split_curve_table curves;
  std::vector<int> domain_flags;  // per domain: 1 no uses or an end on a split line
  std::vector<int> used;          // per curve: times a traced loop took it
  std::vector<int> new_faces;     // gco ids in creation order
  std::vector<int> new_quadrants;  // parallel to new_faces
  std::vector<split_shift> shifts;  // parallel to new_faces
  std::vector<split_edge_entry> edges;  // the split edge table, in creation order
  int corners[4] = {-1, -1, -1, -1};     // corner vertices, -1 while none
  // The record of the face being split as it was at make_split_work; its owner keeps it
  // alive until the split ends (the face's slot may hold a new face by then).
  const gco::face* old_face = nullptr;
  std::vector<split_change> changes;  // in order; rollback_split_work takes them back
};

// [out] box from the parameter box (umin, vmin, umax, vmax): mids are the halves' sums.
void make_split_box(const double param_box[4], double box[6]);

// closed-u (non-zero closed) + 2 closed-v: 0 when neither is closed.
int split_closure_code(int closed_u, int closed_v);

// u half + 2 v half - 2 for halves 1 or 2; -1 for other values.
int split_quadrant(int u_half, int v_half);

// Box value of line code 1..6 (box[code - 1]); [out] *value untouched and -1 for another.
int split_line_value(const double box[6], int line, double* value);

// 1 when a and b are the same line or twins (a seam seen from both sides), else 0.
int split_lines_same_seam(int a, int b);

// Sets up w for a face with `nuses` uses: block, face id, its surface's id (read from the
// face; -1 when the face or its surface id is not usable), the split box, the closure code,
// search start and top (start_top = top), old_face (the face's record), a curve table of nuses rows at the unset code
// and position, nuses zero used counts. Returns 0; -1 (w left as set so far) when face_id
// is not a face of the block, nuses is negative or neither direction is closed.
int make_split_work(gco_block* block, int face_id, const double param_box[4], int closed_u,
                    int closed_v, int search_start, int top, int nuses, split_work* w);

// Makes room in the three use arrays of f for at least `needed` uses, keeping the first
// `used` (the rest: edge 0, direction 1, no curve). [in/out] *capacity: the arrays' length
// (create_face's use count at first). 0; -1 when memory runs out (f unchanged).
int reserve_face_uses(gco::face* f, int used, int* capacity, int needed);

// The direction along line `line` in which the counter-clockwise boundary of the quadrant
// runs: line 1 -1, 2 +1, 5 +1, 6 -1, 4 -1 for quadrants 1 and 2 (+1 for 3, 4), 3 +1 for 1
// and 3 (-1 for 2, 4). 0 for a line code outside 1..6 or a quadrant outside 1..4.
int split_line_direction(int line, int quadrant);

// The turn at the end of `line` on the counter-clockwise boundary of the quadrant, as the
// search for the next curve along the split lines takes it: [out] *next_line, *new_x (the
// corner's coordinate along the next line) and *new_f (the next line's direction).
// Returns 0; -1 (outputs untouched) for a line that does not bound the quadrant.
int split_corner_turn(int line, int quadrant, const double box[6], int* next_line,
                      double* new_x, int* new_f);

// The half (1 or 2) of the box that uv curve c lies in, in direction 1 (u) or 2 (v), with
// tol = (hi - lo) 5e-6: by its first point, or when that lies on the low, middle or high
// line by the first control point off that line, or when the whole curve runs along the
// line by its sense (half 1 down the low-u side and right along the low-v side; half 2 up
// the high-u side and left along the high-v side); a curve along a seam that belongs to the
// other side's half is moved by one period (its origin; the sample cache is dropped).
// [out] *half. Returns 0; -1 (nothing changed) for a missing or empty curve or another
// direction.
int pcurve_split_half(gco::pcurve* c, const double box[6], int direction, int* half);

// Journal of w: each note appends one change (the current value, before the caller changes
// it). Ids that are not a vertex (edge) of the block are not noted.
void note_split_slot(split_work* w, int slot);
void note_split_vertex_count(split_work* w, int vertex_id);
void note_split_edge_links(split_work* w, int edge_id);

// Takes back every change from position `mark` of w->changes on, last first: filled slots
// deleted (id -999, no header: free for take_split_slot), vertex edge counts, edge links,
// table senses and corners restored, appended table entries removed. w->top is kept, so it
// still covers every slot written. Records that the changes do not name (a new face's uses,
// the face being split) are the caller's.
void rollback_split_work(split_work* w, std::size_t mark);
