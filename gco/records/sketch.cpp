/*
 * Builds, copies, releases and lists sketch records, which own a plane and five integer id lists.
 * Creation checks its pointers before allocating, then fills a fresh record list by list through
 * take_list. copy_sketch feeds a record's own fields back into the same creation path, so a copy
 * meets the same checks as new data. Since new_sketch leaves each list pointer null, free_sketch
 * can also clean up a record that was only partly filled.
 */
#include "gco/records/sketch.h"

#include <cstddef>
#include <new>

#include "framework/run_log.h"
#include "gco/records/record_helpers.h"

namespace {
const char* const kCreate = "create_sketch";

gco::sketch* new_sketch() {
  gco::sketch* s = new (std::nothrow) gco::sketch();
  if (!s) print_gco_error(GCO_ERR_ALLOC, kCreate);
  return s;
}

// A count below 1 needs no array: n = 0 with a null pointer passes, n = 2 with a null pointer
// fails.
bool list_ok(int n, const int32_t* a) { return n < 1 || a; }

// Stores a copy of a counted list; false when memory ran out.
bool take_list(int n, const int32_t* a, int32_t* count, int32_t** out) {
  *count = n > 0 ? n : 0;
  // Leaves *out as it was, which is null for a record fresh from new_sketch. An input count of -3
  // is thus stored as 0 with no array.
  if (n < 1) return true;
  *out = gco_dup_ints(a, n);
  return *out != nullptr;
}

void dump_list(const char* name, int n, const int32_t* a) {
  for (int i = 0; i < n && a; ++i) progress_info("<int>    rd->%s[%d] = %d \n", name, i, a[i]);
}
}  // namespace

gco::sketch* create_sketch(int mode) {
  if (mode != 0 && mode != -1) print_gco_error(GCO_ERR_CREATE, kCreate);
  return new_sketch();
}

gco::sketch* create_sketch(int mode, const double* cpln, int no_of_prims, const int32_t* prim_ids,
                           int no_of_geoms, const int32_t* geom_ids, int no_of_dim2s,
                           const int32_t* dim2_ids, const int32_t* exp_ids, int no_of_cons,
                           const int32_t* con_ids) {
  if (mode != 3400) return create_sketch(mode);
  if (!cpln || !list_ok(no_of_prims, prim_ids) || !list_ok(no_of_geoms, geom_ids) ||
      !list_ok(no_of_dim2s, dim2_ids) || !list_ok(no_of_dim2s, exp_ids) ||
      !list_ok(no_of_cons, con_ids)) {
    print_gco_error(GCO_ERR_NULL, kCreate);
    return nullptr;
  }
  gco::sketch* s = new_sketch();
  if (!s) return nullptr;
  for (int i = 0; i < 9; ++i) s->cpln[i] = cpln[i];
  // exp_ids runs parallel to dim2_ids and shares no_of_dim2s, so the count take_list reports for
  // it goes into this throwaway variable.
  int32_t dims = 0;
  // The chain stops at the first list that fails; the lists after it keep their null pointers and
  // zero counts.
  bool ok = take_list(no_of_prims, prim_ids, &s->no_of_prims, &s->prim_ids) &&
            take_list(no_of_geoms, geom_ids, &s->no_of_geoms, &s->geom_ids) &&
            take_list(no_of_dim2s, dim2_ids, &s->no_of_dim2s, &s->dim2_ids) &&
            take_list(no_of_dim2s, exp_ids, &dims, &s->exp_ids) &&
            take_list(no_of_cons, con_ids, &s->no_of_cons, &s->con_ids);
  if (!ok) {
    // free_sketch also nulls s, so the return below yields null on this path.
    free_sketch(&s);
    print_gco_error(GCO_ERR_ALLOC, kCreate);
  }
  return s;
}

gco::sketch* copy_sketch(gco::sketch** src) {
  // The order matters: both pointers are tested before rec_type is read through them.
  if (!src || !*src || (*src)->rec_type != GCO_SKETCH) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_sketch");
    return nullptr;
  }
  const gco::sketch* s = *src;
  return create_sketch(3400, s->cpln, s->no_of_prims, s->prim_ids, s->no_of_geoms, s->geom_ids,
                       s->no_of_dim2s, s->dim2_ids, s->exp_ids, s->no_of_cons, s->con_ids);
}

void free_sketch(gco::sketch** s) {
  if (!s || !*s) return;
  gco::sketch* r = *s;
  gco_free_ints(&r->prim_ids);
  gco_free_ints(&r->geom_ids);
  gco_free_ints(&r->dim2_ids);
  gco_free_ints(&r->exp_ids);
  gco_free_ints(&r->con_ids);
  delete r;
  *s = nullptr;
}

void dump_gco_sketch(const gco::sketch* s) {
  if (!s) return;
  progress_info("----------- GCO SKETCH OBJECT STRUCTURE ----------\n");
  for (int i = 0; i < 9; ++i) progress_info("<double> rd->cpln[%d] = %f\n", i, s->cpln[i]);
  progress_info("<int>    rd->no_of_prims = %d \n", s->no_of_prims);
  dump_list("prim_ids", s->no_of_prims, s->prim_ids);
  progress_info("<int>    rd->no_of_geoms = %d\n", s->no_of_geoms);
  dump_list("geom_ids", s->no_of_geoms, s->geom_ids);
  progress_info("<int>    rd->no_of_dim2s = %d\n", s->no_of_dim2s);
  dump_list("dim2_ids", s->no_of_dim2s, s->dim2_ids);
  // Bounded by the dimension count, as the expressions have none of their own.
  dump_list("exp_ids", s->no_of_dim2s, s->exp_ids);
  progress_info("<int>    rd->no_of_cons = %d\n", s->no_of_cons);
  dump_list("con_ids", s->no_of_cons, s->con_ids);
}
