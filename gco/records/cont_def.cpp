/*
 * Builds and releases a three-level tree: a cont_def owns cont_sol records, each of these owns
 * cont_dom records, and a cont_dom owns parallel arrays of curve ids, values and texts. Each
 * create function checks its input, then deep-copies its children by calling the create function
 * one level down, and the free functions walk the tree the same way. Nothing is shared with the
 * caller's input. build_cont_def uses this to turn flat loop data into a tree with a single
 * cont_sol.
 */
#include "gco/records/cont_def.h"

#include <cstddef>
#include <new>
#include <vector>

#include "gco/block.h"
#include "gco/records/record_helpers.h"

namespace {
// Which of the three create modes was asked for: 0 empty, 1 filled, -1 unknown (reported).
int mode_kind(int mode, const char* name) {
  // The mode passes through gco_mode16 before it is compared, so the tests below see that result,
  // not the caller's int. The create functions fill a record only when this gives 1.
  int m = gco_mode16(mode);
  if (m == 2600) return 1;
  if (m != 0 && m != -1) print_gco_error(GCO_ERR_CREATE, name);
  return 0;
}

template <typename T>
T* new_record(const char* name) {
  T* r = new (std::nothrow) T();
  if (!r) print_gco_error(GCO_ERR_ALLOC, name);
  return r;
}

// Every slot starts as null, so an array that was only partly filled can be handed to the free
// functions. The callers ask for at least one element.
template <typename T>
T** new_pointer_array(int n) {
  T** a = new (std::nothrow) T*[(size_t)n];
  if (a)
    for (int i = 0; i < n; ++i) a[i] = nullptr;
  return a;
}
}  // namespace

gco::cont_dom* create_cont_dom(int mode, int n_curves, const int32_t* curve_ids,
                               const double* curve_values, const char* const* curve_exps) {
  const char* name = "create_cont_dom";
  if (mode_kind(mode, name) == 0) return new_record<gco::cont_dom>(name);
  if (n_curves >= 1) {
    // The three arrays run in parallel, one entry per curve, so all must be present, and each text
    // too.
    bool missing = !curve_ids || !curve_values || !curve_exps;
    for (int i = 0; !missing && i < n_curves; ++i) missing = curve_exps[i] == nullptr;
    if (missing) {
      print_gco_error(GCO_ERR_NULL, name);
      return nullptr;
    }
  }
  gco::cont_dom* d = new_record<gco::cont_dom>(name);
  // A count below 1, negative ones included, gives the record as constructed, without looking at
  // the arrays.
  if (!d || n_curves < 1) return d;
  // Set before the arrays are made, because free_cont_dom passes this count on when it releases
  // the texts.
  d->n_curves = n_curves;
  d->curve_ids = gco_dup_ints(curve_ids, n_curves);
  d->curve_values = gco_dup_doubles(curve_values, n_curves);
  d->curve_exps = new_pointer_array<char>(n_curves);
  bool ok = d->curve_ids && d->curve_values && d->curve_exps;
  // Stores the copied text and tests it in one step. The first null ends the loop, and later slots
  // stay null from new_pointer_array.
  for (int i = 0; ok && i < n_curves; ++i) ok = (d->curve_exps[i] = gco_dup_text(curve_exps[i]));
  if (!ok) {
    // Nulls d as well, so the return below gives null after a failure.
    free_cont_dom(&d);
    print_gco_error(GCO_ERR_ALLOC, name);
  }
  return d;
}

gco::cont_sol* create_cont_sol(int mode, int n_doms, const gco::cont_dom* const* doms,
                               int cont_flag) {
  const char* name = "create_cont_sol";
  if (mode_kind(mode, name) == 0) return new_record<gco::cont_sol>(name);
  if (n_doms >= 1) {
    bool missing = !doms;
    for (int i = 0; !missing && i < n_doms; ++i) missing = doms[i] == nullptr;
    if (missing) {
      print_gco_error(GCO_ERR_NULL, name);
      return nullptr;
    }
  }
  gco::cont_sol* s = new_record<gco::cont_sol>(name);
  if (!s) return nullptr;
  // Stored before the early return, so a record without domains still carries its flag.
  s->cont_flag = cont_flag;
  if (n_doms < 1) return s;
  s->doms = new_pointer_array<gco::cont_dom>(n_doms);
  if (!s->doms) {
    free_cont_dom_list(&s);
    print_gco_error(GCO_ERR_ALLOC, name);
    return nullptr;
  }
  // Set only once the array exists with null slots; from here free_cont_dom_list can clean up
  // after a failure at any index.
  s->n_doms = n_doms;
  for (int i = 0; i < n_doms; ++i) {
    const gco::cont_dom* d = doms[i];
    s->doms[i] = create_cont_dom(2600, d->n_curves, d->curve_ids, d->curve_values, d->curve_exps);
    // The failed create_cont_dom has printed its message, so this level only releases what was
    // built.
    if (!s->doms[i]) {
      free_cont_dom_list(&s);
      return nullptr;
    }
  }
  return s;
}

gco::cont_def* create_cont_def(int mode, int n_sols, const gco::cont_sol* const* sols,
                               const double* frame) {
  const char* name = "create_cont_def";
  if (mode_kind(mode, name) == 0) return new_record<gco::cont_def>(name);
  // The frame is required even when there are no entries in sols, because its nine numbers are
  // copied in either case.
  bool missing = !frame || (n_sols >= 1 && !sols);
  for (int i = 0; !missing && i < n_sols; ++i) missing = sols[i] == nullptr;
  if (missing) {
    print_gco_error(GCO_ERR_NULL, name);
    return nullptr;
  }
  gco::cont_def* d = new_record<gco::cont_def>(name);
  if (!d) return nullptr;
  for (int i = 0; i < 9; ++i) d->frame[i] = frame[i];
  if (n_sols < 1) return d;
  d->sols = new_pointer_array<gco::cont_sol>(n_sols);
  if (!d->sols) {
    free_cont_def(&d);
    print_gco_error(GCO_ERR_ALLOC, name);
    return nullptr;
  }
  d->n_sols = n_sols;
  for (int i = 0; i < n_sols; ++i) {
    const gco::cont_sol* s = sols[i];
    d->sols[i] = create_cont_sol(2600, s->n_doms, s->doms, s->cont_flag);
    if (!d->sols[i]) {
      free_cont_def(&d);
      return nullptr;
    }
  }
  return d;
}

gco::cont_def* copy_cont_def(gco::cont_def** src) {
  if (!src || !*src) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_cont_def");
    return nullptr;
  }
  const gco::cont_def* s = *src;
  gco::cont_def* c = s->n_sols > 0 && s->sols ? create_cont_def(2600, s->n_sols, s->sols, s->frame)
                                              : create_cont_def(0);
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_cont_def");
  return c;
}

void free_cont_dom(gco::cont_dom** d) {
  if (!d || !*d) return;
  gco::cont_dom* r = *d;
  gco_free_texts(&r->curve_exps, r->n_curves);
  gco_free_ints(&r->curve_ids);
  gco_free_doubles(&r->curve_values);
  delete r;
  *d = nullptr;
}

// Takes one cont_sol, not a bare list: it frees the domains, their array and the record itself.
void free_cont_dom_list(gco::cont_sol** s) {
  if (!s || !*s) return;
  gco::cont_sol* r = *s;
  if (r->doms) {
    for (int i = 0; i < r->n_doms; ++i) free_cont_dom(&r->doms[i]);
    delete[] r->doms;
  }
  delete r;
  *s = nullptr;
}

void free_cont_def(gco::cont_def** d) {
  if (!d || !*d) return;
  gco::cont_def* r = *d;
  if (r->sols) {
    for (int i = 0; i < r->n_sols; ++i) free_cont_dom_list(&r->sols[i]);
    delete[] r->sols;
  }
  delete r;
  *d = nullptr;
}

// loop_counts cuts the flat curve_ids into consecutive runs. Counts of 3 and 2 need five ids: the
// first loop takes elements 0 to 2, the second 3 and 4.
gco::cont_def* build_cont_def(int nloops, const int* loop_counts, const int* curve_ids,
                              int cont_flag, const double* frame) {
  if (nloops < 0 || (nloops > 0 && !loop_counts)) {
    print_gco_error(GCO_ERR_NULL, "create_cont_sol");
    return nullptr;
  }
  // Summed in 64 bits, so many large int counts do not overflow the total.
  long long total = 0;
  for (int i = 0; i < nloops; ++i) {
    if (loop_counts[i] < 0) {
      print_gco_error(GCO_ERR_NULL, "create_cont_dom");
      return nullptr;
    }
    total += loop_counts[i];
  }
  if (total > 0 && !curve_ids) {
    print_gco_error(GCO_ERR_NULL, "create_cont_dom");
    return nullptr;
  }
  std::vector<double> values;
  std::vector<const char*> texts;
  std::vector<gco::cont_dom*> loops((size_t)nloops, nullptr);
  gco::cont_sol* region = nullptr;
  gco::cont_def* result = nullptr;
  try {
    // Each curve gets the value 0.0 and the text "0.0". One array of each serves all loops, as
    // create_cont_dom copies what it is given.
    values.assign((size_t)total, 0.0);
    texts.assign((size_t)total, "0.0");
  } catch (const std::bad_alloc&) {
    print_gco_error(GCO_ERR_ALLOC, "create_cont_dom");
    return nullptr;
  }
  bool ok = true;
  long long next = 0;
  for (int i = 0; ok && i < nloops; ++i) {
    loops[(size_t)i] = create_cont_dom(2600, loop_counts[i], curve_ids + next, values.data() + next,
                                       texts.data() + next);
    ok = loops[(size_t)i] != nullptr;
    next += loop_counts[i];
  }
  // With no loops this still makes a cont_sol, just one without domains.
  if (ok) region = create_cont_sol(2600, nloops, loops.data(), cont_flag);
  if (region) result = create_cont_def(2600, 1, &region, frame);
  // The tree holds its own copies, so the temporary loops and region are released on success and
  // failure alike. Null entries left by a loop that stopped early are skipped.
  for (gco::cont_dom*& d : loops) free_cont_dom(&d);
  free_cont_dom_list(&region);
  return result;
}
