#pragma once
// Curve box trees of the face check: an edge curve (conic 2, string 3 or pcurve 6) cut into
// parameter segments, each with its end points, end derivatives and a box, cut again into
// five finer segments only where two boxes meet, and the closest-approach search between
// the segments of two trees, which records at most one hit per segment of the first tree.
//
// Conventions shared by every routine here:
// - A window is a parameter pair (lo, hi) on one curve; findings outside it are not taken.
// - Box rule: a segment's box encloses its two end points and, except for strings, the
//   inner control points of the cubic through them, start + (t1 - t0)/3 start derivative
//   and end - (t1 - t0)/3 end derivative.
// - Hit kinds: 1 a crossing, 2 a near approach within the tolerance, 3 a near approach at
//   the end of a segment (recorded; the face check ignores it).
// - Curves are evaluated at absolute parameters; a string's derivative is its unit segment
//   direction. Trees never own their curve; they own their segments, children and hits.

namespace gco {
struct pcurve;
}

struct curve_box_tree;

struct segment_hit {
  int kind = 0;
  double point[3] = {0, 0, 0};        // on this tree's curve
  double other_point[3] = {0, 0, 0};  // on the other curve
  double distance = 0.0;
  int marker = -1;                    // -1 until the face check records it
  double param = 0.0;                 // on this tree's curve
  double other_param = 0.0;
};

struct curve_box_segment {
  int level = 1;          // 1 for a tree's own segments, one more per subdivision
  double t0 = 0.0, t1 = 0.0;
  int span = -1;          // knot-span hint, -1 while unknown
  double start[6] = {0, 0, 0, 0, 0, 0};  // point and first derivative at t0
  double end[6] = {0, 0, 0, 0, 0, 0};    // at t1
  double box[6] = {0, 0, 0, 0, 0, 0};    // min x, y, z, max x, y, z
  curve_box_tree* child = nullptr;       // owned
  segment_hit* hit = nullptr;            // owned
};

struct curve_box_tree {
  void* curve = nullptr;  // not owned
  int type = 0;           // 2, 3 or 6
  int count = 0;
  curve_box_segment* segments = nullptr;  // owned, count entries (new[])
};

// [in/out] box of the segment from its start and end data by the box rule (strings: end
// points only).
void set_segment_box(curve_box_segment* seg, int type);

// Point, and derivative when deriv is set, of the curve record at absolute parameter t.
// [out] out: 3 or 6 doubles. Returns 0; -1 for another type or a failed evaluation.
int eval_box_curve(void* curve, int type, double t, int deriv, double* out);

// A tree of level-1 segments: a pcurve one segment per neighbouring pair of its cached
// samples (the cache built when missing), or build_long_pcurve_segment_tree above 200
// samples; a conic floor(1 + end - start) equal segments of its angle range; a string one
// segment per piece of its first section (t0 = i, t1 = i + 1). [out] *out: a new tree (free
// with free_curve_box_tree). Returns 0; -1 (nothing made) for another type, a failed
// evaluation or no memory.
int build_curve_box_tree(void* curve, int type, curve_box_tree** out);

// Frees children, hits, segments and the tree; nulls the pointer. Nothing for null.
void free_curve_box_tree(curve_box_tree** tree);

// Nonzero (1) when the boxes of a and b lie within tol of each other on every axis and each
// segment's range meets its window (wa for a, wb for b); 0 otherwise.
int segments_may_meet(const curve_box_segment* a, const curve_box_segment* b, const double wa[2],
                      const double wb[2], double tol);

// Gives segment idx of the tree a child tree of five segments of equal parameter length, one
// level deeper, and sets the segment's box to the union of theirs. Nothing (0) when it has
// one already. Returns 0; -1 (no child, box unchanged) for a bad index, a failed evaluation
// or no memory.
int subdivide_box_segment(curve_box_tree* tree, int idx);

// 1 when segment i of a and segment j of b can hold an interior closest approach, 0 when
// the end points of one lie all ahead of or all behind the other's end derivatives.
int segments_face_each_other(const curve_box_tree* a, int i, const curve_box_tree* b, int j);

// Closest approach of segment i of a to the curve of b near segment j, within windows wa and
// wb and tolerance tol (projections onto b at 1e-5 tol, a pcurve's by nurbs_point_inversion
// from the middle of segment j, in the iteration from the middle of the two latest feet;
// feet outside wb clamp to its ends).
// [out] *pa, *pb the parameters, point_a, point_b the points, *dist their distance, *kind
// (0 nothing, else a hit kind). Returns 0; -1 when an evaluation or projection fails.
int segment_closest_approach(const curve_box_tree* a, int i, const curve_box_tree* b, int j,
                             const double wa[2], const double wb[2], double tol, double* pa,
                             double* pb, double point_a[3], double point_b[3], double* dist,
                             int* kind);

// Searches segment ia of tree a against every segment of tree b (boxes and windows first,
// level-1 segments subdivided once, leaf pairs by their closest approach) and records the
// first hit found with both parameters inside their windows widened by 1e-6 on the segment
// or, after a subdivision, on its child. A segment that has a hit is not searched again.
// Returns 0; -1 when a subdivision fails (hits found before stay). A failed closest
// approach only drops that pair.
int intersect_segment_with_tree(curve_box_tree* a, int ia, curve_box_tree* b, const double wa[2],
                                const double wb[2], double tol);

// intersect_segment_with_tree for every segment of a without a hit, against b. Returns -1
// when one of them failed, else 0.
int search_tree_pair(curve_box_tree* a, curve_box_tree* b, const double wa[2], const double wb[2],
                     double tol);
