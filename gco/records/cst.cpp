/*
 * Decodes constraint codes and uses them to copy, free and list constrained point sets. The code
 * in each block is the sole record of how long its vector array is and whether a curve value
 * follows, so copying sizes its arrays from the code and the listing derives its counts from it.
 * Changing a code without changing the arrays breaks that agreement.
 */
#include "gco/records/cst.h"

#include <cstddef>
#include <new>

#include "framework/run_log.h"
#include "gco/records/record_helpers.h"

namespace {
// m of the code with its vector part taken off: the part that says whether a curve follows.
int curve_part(int code) {
  // For 111 this leaves 11, and the next step leaves 1, so a curve value follows. For 110 it
  // leaves 10 and then 0, so none does.
  int m = code >= 100 ? code - 100 : code;
  return m > 9 ? m - 10 : m;
}
}  // namespace

// The hundreds and the tens each add one vector: 101 gives 1, 11 gives 1 and 110 gives 2.
int cst_vector_count(int code) {
  int m = code >= 100 ? code - 100 : code;
  return (code >= 100 ? 1 : 0) + (m > 9 ? 1 : 0);
}

int cst_curve_count(int code) { return curve_part(code) > 0 ? 1 : 0; }

gco::cst* copy_cst(gco::cst** src) {
  if (!src || !*src) return nullptr;
  const gco::cst* s = *src;
  if (s->num_points < 0 || (s->num_points > 0 && !s->cst_pt_blk)) {
    print_gco_error(GCO_ERR_NULL, "copy_cst");
    return nullptr;
  }
  // Every block is checked before the first allocation, so the copy loop below can read each array
  // its code calls for.
  for (int i = 0; i < s->num_points; ++i) {
    const gco::cst_point_block& b = s->cst_pt_blk[i];
    if ((cst_vector_count(b.constraints) > 0 && !b.cst_vec) ||
        (cst_curve_count(b.constraints) > 0 && !b.cst_crv)) {
      print_gco_error(GCO_ERR_NULL, "copy_cst");
      return nullptr;
    }
  }
  gco::cst* c = new (std::nothrow) gco::cst();
  if (!c) return nullptr;
  c->inv_dir = s->inv_dir;
  if (s->num_points == 0) return c;
  c->cst_pt_blk = new (std::nothrow) gco::cst_point_block[(size_t)s->num_points];
  if (!c->cst_pt_blk) {
    delete c;
    return nullptr;
  }
  // Set only once the array exists, because free_cst uses this count to walk the blocks.
  c->num_points = s->num_points;
  for (int i = 0; i < s->num_points; ++i) {
    const gco::cst_point_block& a = s->cst_pt_blk[i];
    gco::cst_point_block& b = c->cst_pt_blk[i];
    b.constraints = a.constraints;
    b.pt_lock_con = a.pt_lock_con;
    for (int k = 0; k < 3; ++k) b.cst_pt[k] = a.cst_pt[k];
    int nvec = cst_vector_count(a.constraints);
    // Each block starts with null pointers and each result is stored as soon as it is made. If a
    // later duplicate fails, free_cst therefore releases the finished ones, and delete[] on the
    // null ones does nothing.
    if ((nvec > 0 && !(b.cst_vec = gco_dup_doubles(a.cst_vec, 3 * nvec))) ||
        (cst_curve_count(a.constraints) > 0 && !(b.cst_crv = gco_dup_doubles(a.cst_crv, 1)))) {
      free_cst(&c);
      return nullptr;
    }
  }
  return c;
}

void free_cst(gco::cst** c) {
  if (!c || !*c) return;
  gco::cst* r = *c;
  if (r->cst_pt_blk) {
    // The blocks hold raw pointers, so their arrays must go before the block array that holds
    // their addresses.
    for (int i = 0; i < r->num_points; ++i) {
      delete[] r->cst_pt_blk[i].cst_vec;
      delete[] r->cst_pt_blk[i].cst_crv;
    }
    delete[] r->cst_pt_blk;
  }
  delete r;
  *c = nullptr;
}

void dump_gco_cst(const gco::cst* c) {
  if (!c) return;
  progress_info("------------ GCO CST OBJECT STRUCTURE ------------\n");
  progress_info("<int>\tcst->num_points\t\t= %d\n", (int)c->num_points);
  progress_info("<int>\tcst->inv_dir\t\t= %d\n", (int)c->inv_dir);
  for (int j = 0; c->cst_pt_blk && j < c->num_points; ++j) {
    const gco::cst_point_block& p = c->cst_pt_blk[j];
    for (int k = 0; k < 3; ++k)
      progress_info("<dbl>\tcst->cst_pt_blk[%d].cst_pt[%d]\t\t= %f\n", j, k, p.cst_pt[k]);
    progress_info("<int>\tcst->cst_pt_blk[%d].pt_lock_con\t\t= %d\n", j, (int)p.pt_lock_con);
    progress_info("<int>\tcst->cst_pt_blk[%d].constraints\t\t= %d\n", j, (int)p.constraints);
    // Hundreds: one vector constraint; tens: another; units: a curve constraint.
    const int a = p.constraints;
    // This repeats the rule of cst_vector_count and curve_part, so a change to the code scheme
    // must be made in both places. Code 110 gives v = 2 and b = 0.
    int v = a > 99 ? 1 : 0;
    int b = a > 99 ? a - 100 : a;
    if (b > 9) {
      v += 1;
      b -= 10;
    }
    progress_info("<int>\t            num_vec_constraints\t\t= %d\n", v);
    progress_info("<int>\t            num_crv_constraints\t\t= %d\n", b > 0 ? 1 : 0);
    // A block that lacks the arrays its code calls for lists what it holds.
    for (int k = 0; p.cst_vec && k < v; ++k) {
      progress_info("<dbl>\tcst->cst_pt_blk[%d].cst_vec[%d].i\t\t= %f\n", j, k, p.cst_vec[3 * k]);
      progress_info("<dbl>\tcst->cst_pt_blk[%d].cst_vec[%d].j\t\t= %f\n", j, k, p.cst_vec[3 * k + 1]);
      progress_info("<dbl>\tcst->cst_pt_blk[%d].cst_vec[%d].k\t\t= %f\n", j, k, p.cst_vec[3 * k + 2]);
    }
    if (b > 0 && p.cst_crv) progress_info("<dbl>\tcst->cst_pt_blk[%d].cst_crv\t\t= %f\n", j, *p.cst_crv);
  }
  progress_info("---------------------------------------------------\n");
}
