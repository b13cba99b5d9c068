/*
 * Creates, copies, frees and lists records that join curves through three parallel arrays: ids,
 * directions and continuity codes, where index i describes the same member in each. Copying goes
 * through the mode 3700 creator, so both follow the same checks and allocation rules.
 */
#include "gco/records/comp_crv.h"

#include <cstddef>
#include <new>

#include "framework/run_log.h"

namespace {
gco::comp_crv* new_comp_crv() {
  gco::comp_crv* cc = new (std::nothrow) gco::comp_crv();
  if (!cc) print_gco_error(GCO_ERR_ALLOC, "create_comp_crv");
  return cc;
}

// Accepts a record with some arrays still null, as left by a failed allocation.
void release(gco::comp_crv* cc) {
  delete[] cc->curve_ids;
  delete[] cc->directions;
  delete[] cc->continuity;
  delete cc;
}
}  // namespace

gco::comp_crv* create_comp_crv(int mode) {
  if (mode != 0 && mode != -1) print_gco_error(GCO_ERR_CREATE, "create_comp_crv");
  return new_comp_crv();
}

gco::comp_crv* create_comp_crv(int mode, int ncurves, const int32_t* curve_ids,
                               const int32_t* directions, const int32_t* continuity,
                               int closed, double tolerance) {
  if (mode != 3700) return create_comp_crv(mode);
  // Tested only for a positive count, so an empty curve may come with null arrays.
  if (ncurves > 0 && (!curve_ids || !directions || !continuity)) {
    print_gco_error(GCO_ERR_NULL, "create_comp_crv");
    return nullptr;
  }
  gco::comp_crv* cc = new_comp_crv();
  if (!cc) return nullptr;
  // A negative count is stored as 0, so ncurves in a record made here is never below zero.
  int n = ncurves > 0 ? ncurves : 0;
  size_t room = n > 0 ? (size_t)n : 1;
  // The trailing parentheses zero the elements, which gives the single spare entry of an empty
  // curve a defined value.
  cc->curve_ids = new (std::nothrow) int32_t[room]();
  cc->directions = new (std::nothrow) int32_t[room]();
  cc->continuity = new (std::nothrow) int32_t[room]();
  if (!cc->curve_ids || !cc->directions || !cc->continuity) {
    print_gco_error(GCO_ERR_ALLOC, "create_comp_crv");
    release(cc);
    return nullptr;
  }
  for (int i = 0; i < n; ++i) {
    cc->curve_ids[i] = curve_ids[i];
    cc->directions[i] = directions[i];
    cc->continuity[i] = continuity[i];
  }
  cc->ncurves = n;
  cc->closed = closed;
  cc->tolerance = tolerance;
  return cc;
}

gco::comp_crv* copy_comp_crv(gco::comp_crv** src) {
  if (!src || !*src) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_comp_crv");
    return nullptr;
  }
  const gco::comp_crv* s = *src;
  // A source with ncurves 0 and no arrays yields a copy that has one-element arrays; a source with
  // a positive count but a missing array yields null.
  return create_comp_crv(3700, s->ncurves, s->curve_ids, s->directions, s->continuity,
                         s->closed, s->tolerance);
}

void free_comp_crv(gco::comp_crv** cc) {
  if (!cc || !*cc) return;
  release(*cc);
  *cc = nullptr;
}

void dump_gco_comp_crv(const gco::comp_crv* cc) {
  if (!cc) return;
  progress_info("--------- GCO COMP_CRV OBJECT STRUCTURE ---------\n");
  progress_info("<int>    comp_crv->ncurves = %d\n", cc->ncurves);
  // The array pointer is part of the loop condition, so a missing array ends the loop before its
  // first read.
  for (int i = 0; cc->curve_ids && i < cc->ncurves; ++i)
    progress_info("<int>    comp_crv->curve_ids[%d] = %d\n", i, cc->curve_ids[i]);
  if (cc->ncurves > 0) {
    for (int i = 0; cc->directions && i < cc->ncurves; ++i)
      progress_info("<int>    comp_crv->directions[%d] = %d\n", i, cc->directions[i]);
    for (int i = 0; cc->continuity && i < cc->ncurves; ++i)
      progress_info("<int>    comp_crv->continuity[%d] = %d\n", i, cc->continuity[i]);
  }
  progress_info("<int>    comp_crv->closed = %d\n", cc->closed);
  progress_info("<double> comp_crv->tolerance = %f\n", cc->tolerance);
  progress_info("-------------------------------------------------\n");
}
