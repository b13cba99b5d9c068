#pragma once
// Constrained point set (type 39): points, each with optional direction and curve
// constraints. This system copies, frees and writes it; the GCO file reader makes it.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct cst_point_block {
  int16_t constraints = 0;   // the constraint code; it tells what follows (cst_vector_count)
  int16_t pt_lock_con = 0;   // carried as given
  double cst_pt[3] = {0.0, 0.0, 0.0};
  double* cst_vec = nullptr; // owned, 3 doubles per vector; null when the code gives none
  double* cst_crv = nullptr; // owned single value; null when the code gives none
};

struct cst {
  int32_t rec_type = GCO_CST;
  int16_t num_points = 0;
  int16_t inv_dir = 0;                      // carried as given
  cst_point_block* cst_pt_blk = nullptr;    // owned, num_points blocks
};
}  // namespace gco

// What a constraint code c carries: with m = c - 100 when c >= 100, else c, one vector
// when c >= 100 and one more when m > 9; a curve value when m (less 10 when m > 9) is
// above 0. Codes 1, 10, 11, 100, 101, 110, 111 give (0,1) (1,0) (1,1) (1,0) (1,1) (2,0) (2,1).
int cst_vector_count(int code);
int cst_curve_count(int code);

// [in] address of a cst pointer: a deep copy of every point block (point, code, lock
// value, vectors and curve value as the code says). Null for a null record; null, with
// everything made so far released, when memory runs out; null with GCO error 7
// ("copy_cst") when a block lacks the vectors or curve value its code calls for, or the
// record holds a negative count or lacks its blocks.
gco::cst* copy_cst(gco::cst** src);
// [in/out] releases each block's vectors and curve value, the blocks and the record and
// nulls the pointer; nothing for null.
void free_cst(gco::cst** c);
// Object dump ("GCO CST OBJECT STRUCTURE": counts, then per point block its point, lock value,
// code, the vector and curve constraint counts the code gives and their values) through
// progress_info; the record is not changed. Values a block lacks are not listed (its counts
// still are). Nothing for null.
void dump_gco_cst(const gco::cst* c);
