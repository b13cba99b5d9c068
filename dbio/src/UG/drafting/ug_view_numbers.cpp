/*
 * Gives the views of a block distinct numbers, renames later views that share a name, and
 * duplicates realm 'v' entities so that each renumbered view gets its own set. Names and numbers
 * change in the block itself, while the copies go into the caller's vector. Both public functions
 * count through copies_needed, so count_view_copies_needed has to be asked first: once the numbers
 * are changed, the duplicates it counts are gone.
 */
#include "dbio/src/UG/drafting/ug_view_numbers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/view.h"

namespace {

int clamp_count(const gco_block* block, int slot_count) {
  if (!block || !block->slots) return 0;
  return std::max(0, std::min(slot_count, block->capacity));
}

gco::view* view_at(gco_block* block, int i) {
  gco_slot& s = block->slots[i];
  // A null result covers unused slots, other types and views without a record alike, so callers
  // need just one test.
  if (s.id < 0 || !s.header || s.header->type != GCO_VIEW || !s.record) return nullptr;
  return static_cast<gco::view*>(s.record);
}

bool is_view_dependent(const gco_slot& s, int number) {
  return s.id >= 0 && s.header && s.header->realm == 'v' && s.header->realm_id == number;
}

int count_view_dependent(gco_block* block, int n, int number) {
  int c = 0;
  for (int i = 0; i < n; ++i)
    if (is_view_dependent(block->slots[i], number)) ++c;
  return c;
}

const char* name_of(const gco::view* v) { return v->name ? v->name : ""; }

// Replaces the view's name by name + its drawing id; the old name stays on failure.
void append_drawing_id(gco::view* v) {
  // A view named TOP with drawing id 12 becomes TOP12; a view without a name becomes 12.
  const std::string renamed = std::string(name_of(v)) + std::to_string(v->drawing_id);
  char* buf = new (std::nothrow) char[renamed.size() + 1];
  if (!buf) {
    progress_error("Error - no memory to rename GCO view %s\n", name_of(v));
    return;
  }
  std::memcpy(buf, renamed.c_str(), renamed.size() + 1);
  // The old name is released only after the new buffer is filled, so a failed allocation leaves
  // the view intact. The view owns its name as an array made with new[].
  delete[] v->name;
  v->name = buf;
}

// With list set each view is listed (dim_diags).
int copies_needed(gco_block* block, int n, bool list) {
  int needed = 0;
  for (int i = 0; i < n; ++i) {
    const gco::view* v = view_at(block, i);
    if (!v) continue;
    const int ents = count_view_dependent(block, n, v->number);
    if (list)
      progress_info("GCO VIEW %d he_id %d Number %d Name %s View Dep Ents %d\n", i,
                    block->slots[i].id, v->number, name_of(v), ents);
    // Counts pairs, which gives an upper bound: three views of one number with 4 entities form
    // three pairs, so 12, while make_view_numbers_unique makes 8, since a renumbered view no
    // longer matches the later ones.
    for (int j = i + 1; j < n; ++j) {
      const gco::view* w = view_at(block, j);
      if (w && w->number == v->number) needed += ents;
    }
  }
  return needed;
}

}  // namespace

int count_view_copies_needed(gco_block* block, int slot_count) {
  return copies_needed(block, clamp_count(block, slot_count), false);
}

int make_view_numbers_unique(gco_block* block, int slot_count, std::vector<gco_slot>* extra) {
  if (!extra) return 0;
  const int n = clamp_count(block, slot_count);
  if (n == 0) return 0;
  const bool diags = write_options.dim_diags != 0;

  const int needed = copies_needed(block, n, diags);
  if (needed > 0) {
    progress_info("Info - %d extra GCO entities created for multiple views \n", needed);
    extra->reserve(extra->size() + static_cast<size_t>(needed));
  }
  int max_number = 0;
  bool any = false;
  for (int i = 0; i < n; ++i)
    if (const gco::view* v = view_at(block, i)) {
      // The first view sets the maximum outright, so negative numbers work too: -5 and -3 give -3,
      // not 0.
      max_number = any ? std::max(max_number, v->number) : v->number;
      any = true;
    }

  int made = 0;
  for (int i = 0; i < n; ++i) {
    gco::view* v = view_at(block, i);
    if (!v) continue;
    for (int j = i + 1; j < n; ++j) {
      gco::view* w = view_at(block, j);
      if (!w) continue;
      // Views without a name are not compared, so they are neither renamed nor taken as equal to
      // each other.
      if (v->name && w->name && std::strcmp(v->name, w->name) == 0) {
        if (diags)
          progress_info("Altering name of GCO VIEW %d he_id %d Number %d from %s to", j,
                        block->slots[j].id, w->number, name_of(w));
        append_drawing_id(w);
        if (diags) progress_info(" %s\n", name_of(w));
      }
      if (w->number != v->number) continue;
      const int k = v->number;
      const int fresh = max_number + 1;
      for (int e = 0; e < n; ++e) {
        if (!is_view_dependent(block->slots[e], k)) continue;
        extra->emplace_back();
        // The array pointer is fetched anew for each copy because emplace_back may have moved the
        // elements. The copy is written into the slot just appended, which is dropped again on
        // failure.
        if (copy_gco_data(block, e, extra->data(), static_cast<int>(extra->size()) - 1) != 0) {
          extra->pop_back();
          continue;
        }
        // The copy goes to the later view w; the original keeps number k and stays with v.
        extra->back().header->realm_id = fresh;
        ++made;
      }
      if (diags)
        progress_info("Altering number of GCO VIEW %d he_id %d Name %s from %d to %d\n", j,
                      block->slots[j].id, name_of(w), w->number, fresh);
      // Comes after the log line, which still prints the old number. Raising the maximum as well
      // keeps the next number free: views 3, 3, 3 and 7 end as 3, 8, 9 and 7.
      w->number = fresh;
      max_number = fresh;
    }
  }
  return made;
}
