#pragma once
// Booleans between two sets of bodies (kernel tags): only bodies that interfere meet in a
// kernel boolean (with roll back and retry); the others pass through unchanged, or vanish
// from an intersection. Every routine returns 0 on success, non-zero on failure; *out is
// cleared first and holds the result bodies in order (on failure, those made so far).

#include <vector>

#include "gco/block.h"

// The interference of two sets A (na) and B (nb): matrix row by row (one row per body of
// A), 1 where two bodies interfere; a used flag per body of each side.
struct body_set_clash {
  int na = 0;
  const int* a = nullptr;
  int nb = 0;
  const int* b = nullptr;
  std::vector<char> matrix;
  std::vector<char> used_a;
  std::vector<char> used_b;
};

// Fills clash->matrix from CLABYS (a body of A against all of B at once): 1 where a clash
// is reported. 0, or the kernel code of a failed call.
int build_clash_matrix_ps(body_set_clash* clash);

// Union of A and B: every group of bodies connected through interference ends as one body.
int union_body_sets_ps(int na, const int* a, int nb, const int* b, std::vector<int>* out);
// The nb tools subtracted from the na targets; a tool wholly inside a target (or the
// target inside it) counts as interfering. Tools not used themselves are deleted.
int subtract_body_sets_ps(int na, const int* targets, int nb, const int* tools,
                          std::vector<int>* out);
// Each target intersected with the tools that clash with it; a target clashing with none
// is deleted. Tools not used themselves are deleted.
int intersect_body_sets_ps(int na, const int* targets, int nb, const int* tools,
                           std::vector<int>* out);
// Each target split by the sheet body tool (surface gco_id of block), op 4 or 5; targets
// the sheet misses pass unchanged. A failed copy of the tool or a failed split ends the
// operation with *out empty.
int split_bodies_by_surface_ps(int op, int tool, gco_block* block, int gco_id, int n,
                               const int* targets, std::vector<int>* out);
// The targets split by the kernel plane `plane`; op 4 or 5, else -1 without a kernel call.
int split_bodies_by_plane_ps(int op, int plane, int n, const int* targets,
                             std::vector<int>* out);

// Cluster union: unites body with the bodies members (indexes into side `side`: 0 A, 1 B),
// then with every unused body of the other side that interferes with a member (marked
// used), sides swapping, until no more join. [out] *result the one body. 0; non-zero after
// "Error in CSG union - more than 1 resultant body\n" or a failed union.
int union_clash_cluster_ps(int body, const std::vector<int>& members, int side,
                           body_set_clash* clash, int* result);
