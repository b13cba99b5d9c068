/*
 * Keeps the state record shared by the preparation passes and replaces member lists of details and
 * groups.
 */
#include "parasolid/builder/prep_state.h"

#include <cstddef>
#include <new>

#include "gco/records/detail.h"

prep_pass_state_rec prep_pass_state;

void reset_prep_pass_state() { prep_pass_state = prep_pass_state_rec{}; }

int set_detail_members(gco::detail* d, const int* ids, int n) {
  if (!d || n < 0) return -1;
  int32_t* fresh = nullptr;
  if (n > 0) {
    fresh = new (std::nothrow) int32_t[(size_t)n];
    if (!fresh) return -1;
    for (int i = 0; i < n; ++i) fresh[i] = ids[i];
  }
  // Freed only after the copy, so ids may point into d's own list.
  delete[] d->ent_ids;
  d->ent_ids = fresh;
  d->num_ents = n;
  return 0;
}
