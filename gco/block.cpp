/*
 * Manages the lifetime of the slot array: growing it, emptying or deleting single slots, and
 * freeing whole blocks. Clearing, deleting and free_gco_block all go through release_slot_parts,
 * which frees what a slot owns; the callers then reset the ids and pointers their case needs. The
 * error texts and a string swap complete the set.
 */
#include "gco/block.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"

namespace {
// Indexed directly by gco_error_code, so the order must match the enum, and a new code also needs
// the bound in gco_error_text raised.
const char* const kGcoErrorTexts[] = {
    "NO ERROR FOUND",
    "BAD OBJECT TYPE",
    "BAD ARGUMENT SENT TO CREATELIB",
    "BAD ARGUMENT SENT TO MODIFYLIB",
    "BAD ARGUMENT SENT TO COPYLIB",
    "BAD GCO POINTER FOUND",
    "MALLOC / REALLOC RETURNED A NULL POINTER",
    "NULL POINTER",
};

// The slot's owned parts are freed only when present: the free routines report a missing
// part as an error, and an unused slot legitimately has none.
void release_slot_parts(gco_slot* slots, int gco_id, bool keep_header) {
  gco_slot& s = slots[gco_id];
  // Goes first, while the header that gives the record's type is still attached.
  free_gco_data(slots, gco_id);
  if (s.attrs) free_attributes(&s.attrs);
  if (s.rels) free_relations(&s.rels);
  if (!keep_header && s.header) free_entity_header(&s.header);
}
}  // namespace

const char* gco_error_text(int code) {
  if (code < 0 || code > 7) return "";
  return kGcoErrorTexts[code];
}

void print_gco_error(int code, const char* routine_name) {
  std::printf("\n%%GCO_ERR%% %d in Function [%s]\n [%s]\n", code, routine_name ? routine_name : "",
              gco_error_text(code));
  std::fflush(stdout);
}

int grow_gco_block(gco_block* block, int request) {
  if (!block || request < 0 || block->fixed) return -1;
  long long increment;
  // At capacity 10000, a request of 1500 is below 10000 / 5 and adds 2000 slots; a request of 500
  // is doubled to 1000.
  if (request > 1000 && request < block->capacity / 5)
    increment = block->capacity / 5;
  else
    increment = 2LL * request;
  long long new_capacity = (long long)block->capacity + increment;
  if (new_capacity > 0x7fffffff) return -1;
  gco_slot* fresh = new (std::nothrow) gco_slot[(size_t)new_capacity];
  if (!fresh) return -1;
  // Copies the slots with their pointers, so ownership moves to the new array and nothing is freed
  // per slot. Slot pointers taken before the call dangle afterwards.
  for (int i = 0; i < block->capacity; ++i) fresh[i] = block->slots[i];
  delete[] block->slots;
  block->slots = fresh;
  block->capacity = (int)new_capacity;
  return 0;
}

void release_scratch_block(gco_block* b) {
  if (!b) return;
  for (int i = 0; b->slots && i < b->count; ++i) delete_gco_entity(b->slots, i);
  delete[] b->slots;
  *b = gco_block{};
}

int free_gco_block(gco_block* block) {
  if (!block) return 0;
  if (std::getenv("QV_DONT_FREE_BLOCK")) return 0;
  if (block->slots) {
    // Bounded by capacity too, so a count beyond the array cannot lead past its end.
    int n = block->count < block->capacity ? block->count : block->capacity;
    for (int i = 0; i < n; ++i) release_slot_parts(block->slots, i, false);
  }
  delete[] block->slots;
  block->slots = nullptr;
  block->count = 0;
  block->capacity = 0;
  return 0;
}

int clear_gco_entity(gco_slot* slots, int gco_id) {
  if (!slots || gco_id < 0) return -1;
  // The header survives so the slot can be told apart as type 0, unlike in delete_gco_entity,
  // which drops it.
  release_slot_parts(slots, gco_id, true);
  gco_slot& s = slots[gco_id];
  s.record = nullptr;
  if (s.header) s.header->type = 0;
  s.id = GCO_SLOT_UNUSED;
  s.second_id = GCO_SLOT_DELETED;
  return 0;
}

int delete_gco_entity(gco_slot* slots, int gco_id) {
  if (!slots || gco_id < 0) return -1;
  release_slot_parts(slots, gco_id, false);
  gco_slot& s = slots[gco_id];
  s.record = nullptr;
  s.header = nullptr;
  s.attrs = nullptr;
  s.rels = nullptr;
  s.id = GCO_SLOT_DELETED;
  s.second_id = GCO_SLOT_DELETED;
  return 0;
}

void swap_strings(char** strings, int i, int j) {
  if (!strings || i == j) return;
  char* a = strings[i] ? strdup(strings[i]) : nullptr;
  char* b = strings[j] ? strdup(strings[j]) : nullptr;
  std::free(strings[i]);
  std::free(strings[j]);
  strings[i] = b;
  strings[j] = a;
}

