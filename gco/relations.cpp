/*
 * Makes, copies, extends and frees lists of relation entries, each an owned array with a 16-bit
 * count. Creation from given entries refuses more than 32767 of them, and appending applies the
 * same limit to the joined size. modify_relations picks the change by operation code: 61 replaces
 * the target with a copy, 999 appends another list and 1001 appends one entry. New data is
 * complete before old data is released, so a failed change leaves the target as it was.
 */
#include <cstddef>
#include <cstdint>
#include <new>

#include "gco/block.h"
#include "gco/entity_header.h"

namespace {
constexpr int kMaxCount = INT16_MAX;

relations* new_relations() {
  relations* r = new (std::nothrow) relations();
  if (!r) print_gco_error(GCO_ERR_ALLOC, "create_relations");
  return r;
}

// Fresh array holding the old entries followed by the added ones; null when memory ran out.
relation_entry* joined_entries(const relations* target, const relation_entry* add, int n_add) {
  // Old entries count only when the count is positive and the array exists; otherwise the new
  // array starts with the added ones.
  int n_old = target->count > 0 && target->entries ? target->count : 0;
  relation_entry* fresh = new (std::nothrow) relation_entry[(size_t)(n_old + n_add)];
  if (!fresh) return nullptr;
  for (int i = 0; i < n_old; ++i) fresh[i] = target->entries[i];
  for (int i = 0; i < n_add; ++i) fresh[n_old + i] = add[i];
  return fresh;
}

// Appends n entries; 16-bit counts refuse to wrap. The target is unchanged on failure.
void append_entries(relations* target, const relation_entry* add, int n_add) {
  // Must follow the same rule as joined_entries, or the stored count would not match the length of
  // the array. The sum is formed as int, so 32000 + 800 gives 32800 and is refused instead of
  // wrapping.
  int n_old = target->count > 0 && target->entries ? target->count : 0;
  if (n_old + n_add > kMaxCount) {
    print_gco_error(GCO_ERR_MODIFY, "modify_relations");
    return;
  }
  relation_entry* fresh = joined_entries(target, add, n_add);
  if (!fresh) {
    print_gco_error(GCO_ERR_BAD_TYPE, "modify_relations");
    return;
  }
  // The old array may be deleted only now, because add can point into it: when operation 999 gets
  // the target itself as its source, entries {a, b} become {a, b, a, b}.
  delete[] target->entries;
  target->entries = fresh;
  target->count = (int16_t)(n_old + n_add);
}
}  // namespace

relations* create_relations(int mode, int count, const relation_entry* entries) {
  // The mode is compared as a full int, and for these two modes count and entries are ignored.
  if (mode == 0 || mode == -1) return new_relations();
  if (mode != 1701 || count > kMaxCount || (count > 0 && !entries)) {
    print_gco_error(GCO_ERR_CREATE, "create_relations");
    return nullptr;
  }
  relations* r = new_relations();
  // A count of zero or less is no error and gives an empty record; a null record has already been
  // reported.
  if (!r || count <= 0) return r;
  r->entries = new (std::nothrow) relation_entry[(size_t)count];
  if (!r->entries) {
    print_gco_error(GCO_ERR_ALLOC, "create_relations");
    delete r;
    return nullptr;
  }
  for (int i = 0; i < count; ++i) r->entries[i] = entries[i];
  r->count = (int16_t)count;
  return r;
}

relations* create_relations_1700(std::initializer_list<relation_value> values) {
  if (values.size() > (size_t)kMaxCount) {
    print_gco_error(GCO_ERR_CREATE, "create_relations");
    return nullptr;
  }
  relations* r = new_relations();
  if (!r || values.size() == 0) return r;
  r->entries = new (std::nothrow) relation_entry[values.size()];
  if (!r->entries) {
    print_gco_error(GCO_ERR_ALLOC, "create_relations");
    delete r;
    return nullptr;
  }
  int i = 0;
  for (const relation_value& v : values) {
    r->entries[i].code = v.code;
    r->entries[i].flag = v.flag;
    r->entries[i].id = v.id;
    ++i;
  }
  r->count = (int16_t)i;
  return r;
}

relations* create_relations_1703(int count, int code, char flag, const int32_t* ids) {
  // The count is a 16-bit field; a larger one would wrap, so it is refused.
  if (count > kMaxCount || (count > 0 && !ids)) {
    print_gco_error(GCO_ERR_CREATE, "create_relations");
    return nullptr;
  }
  relations* r = new_relations();
  if (!r) return nullptr;
  // Stored before the early return, so a count of -5 stays in the record with no array, whereas
  // mode 1701 leaves 0. Code that reads a list therefore has to test both count and entries.
  r->count = (int16_t)count;
  if (count <= 0) return r;
  r->entries = new (std::nothrow) relation_entry[(size_t)count];
  if (!r->entries) {
    print_gco_error(GCO_ERR_ALLOC, "create_relations");
    delete r;
    return nullptr;
  }
  for (int i = 0; i < count; ++i) {
    r->entries[i].flag = flag;
    r->entries[i].code = code;
    r->entries[i].id = ids[i];
  }
  return r;
}

relations* copy_relations(relations** src) {
  if (!src || !*src) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_relations");
    return nullptr;
  }
  const relations* s = *src;
  // A negative count or a missing array is normalised to an empty record with count 0.
  if (s->count <= 0 || !s->entries) return create_relations(0);
  return create_relations(1701, s->count, s->entries);
}

// Once target itself is non-null, *target is returned whether or not the change worked, so a
// failure shows only in the error report. Operation 61 accepts an empty target and fills it; 999
// and 1001 need an existing record.
relations* modify_relations(relations** target, int op, void* value) {
  if (!target) {
    print_gco_error(GCO_ERR_BAD_TYPE, "modify_relations");
    return nullptr;
  }
  switch (op) {
    case 61: {
      relations** other = static_cast<relations**>(value);
      if (!other || !*other) {
        print_gco_error(GCO_ERR_BAD_TYPE, "modify_relations");
        break;
      }
      // Copying before the free keeps the target on failure, and also makes the operation work
      // when value is the target's own address.
      relations* copy = copy_relations(other);
      if (!copy) break;  // the target stays as it was
      if (*target) free_relations(target);
      *target = copy;
      break;
    }
    case 999: {
      relations** other = static_cast<relations**>(value);
      if (!*target || !other || !*other || (*other)->count < 0) {
        print_gco_error(GCO_ERR_BAD_TYPE, "modify_relations");
        break;
      }
      // Appending an empty list is no error and changes nothing.
      if ((*other)->count == 0 || !(*other)->entries) break;
      append_entries(*target, (*other)->entries, (*other)->count);
      break;
    }
    case 1001: {
      if (!value) {
        print_gco_error(GCO_ERR_NULL, "modify_relations");
        break;
      }
      if (!*target) {
        print_gco_error(GCO_ERR_BAD_TYPE, "modify_relations");
        break;
      }
      relation_entry entry = *static_cast<const relation_entry*>(value);
      append_entries(*target, &entry, 1);
      break;
    }
    default:
      print_gco_error(GCO_ERR_MODIFY, "modify_relations");
      break;
  }
  return *target;
}

// A null record is reported as an error here, which is why operation 61 tests the target before
// calling.
void free_relations(relations** rels) {
  if (!rels || !*rels) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_relations");
    return;
  }
  delete[] (*rels)->entries;
  delete *rels;
  *rels = nullptr;
}
