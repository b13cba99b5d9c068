/*
 * Builds, copies, edits and frees the attribute lists that hang on the slots of a block. A list
 * owns its items array, each item owns its cells, and text and bit mask cells own further memory,
 * so additions are deep copies and the caller keeps what it passed in. Additions to an existing
 * list go through append_copies, which builds a new array and swaps it in only on success. The
 * slot functions find the list by entity id and then work on it in place. Pointers into the items
 * array last only until the list next changes.
 */
#include "gco/attributes.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {
// The counts of a list and of an attribute are stored as int16_t, so a larger number would not
// survive the cast.
constexpr int kMaxCount = INT16_MAX;

// A null text is copied as an empty one, so a null result means only that memory ran out; the
// callers rely on that.
char* copy_text(const char* text) {
  if (!text) text = "";
  size_t n = std::strlen(text);
  char* t = new (std::nothrow) char[n + 1];
  if (t) std::memcpy(t, text, n + 1);
  return t;
}

// Clears the whole field first and copies at most one character less than its size, so a long name
// is cut and the field still ends in a zero.
void set_name(attribute* a, const char* name) {
  std::memset(a->name, 0, sizeof a->name);
  if (name) std::memcpy(a->name, name, strnlen(name, sizeof a->name - 1));
}

// Gives at least one cell, zeroed. The zeroing matters: when filling stops halfway, the text cells
// not yet reached are null and free_attribute can delete them without harm.
attribute_value* new_cells(int n) {
  return new (std::nothrow) attribute_value[(size_t)(n > 0 ? n : 1)]();
}

// Copies a mask of nbits bits into the second cell; a null mask leaves the cell clear.
bool store_mask(attribute* a, const unsigned char* mask) {
  if (a->count < 2 || !mask) return true;
  // The first cell holds the bit count and must be set before this call. A negative count gives 0
  // bytes, and the mask is then dropped without an error.
  int nbytes = bitmask_bytes(a->values[0].i);
  if (nbytes <= 0) return true;
  a->values[1].bits = new (std::nothrow) unsigned char[(size_t)nbytes];
  if (!a->values[1].bits) return false;
  std::memcpy(a->values[1].bits, mask, (size_t)nbytes);
  return true;
}

// T is the element type of the caller's array and field the matching member of the cell; the two
// must agree for the values to be read back under the attribute's kind.
template <typename T, typename Field>
void copy_cells(attribute_value* cells, const void* p, int n, Field field) {
  const T* in = static_cast<const T*>(p);
  for (int i = 0; i < n; ++i) cells[i].*field = in[i];
}

// The values of a group of mode 1902 (a plain array of its kind), one kind a loop.
bool fill_values(attribute* a, const attribute_group& g) {
  const void* p = g.values;
  attribute_value* v = a->values;
  // Texts come before the null test because each text cell gets a string of its own, an empty one
  // if there is no array; the numeric kinds just keep their zeroed cells.
  if (g.kind == 't') {
    for (int i = 0; i < g.count; ++i)
      if (!(v[i].t = copy_text(p ? static_cast<const char* const*>(p)[i] : nullptr))) return false;
    return true;
  }
  if (!p) return true;
  switch (g.kind) {
    case 'c': copy_cells<char>(v, p, g.count, &attribute_value::c); break;
    case 's': copy_cells<int16_t>(v, p, g.count, &attribute_value::s); break;
    case 'i': copy_cells<int32_t>(v, p, g.count, &attribute_value::i); break;
    case 'f': copy_cells<float>(v, p, g.count, &attribute_value::f); break;
    case 'd': copy_cells<double>(v, p, g.count, &attribute_value::d); break;
    default: break;  // other kinds keep no values
  }
  return true;
}

// Fills one attribute from a group of mode 1900 or 1902. false when memory ran out.
bool fill_from_group(attribute* a, const attribute_group& g, bool cells_form) {
  a->code = g.code;
  a->flag = g.flag;
  set_name(a, g.name);
  a->kind = g.kind;
  // The count and the cells are stored before any value is filled, so that the caller can release
  // a half-filled attribute through free_attribute.
  a->count = (int16_t)g.count;
  a->values = new_cells(g.count);
  if (!a->values) return false;
  if (g.count <= 0) return true;
  // A bit mask is recognised by its code before the kind is looked at. The plain array form
  // carries only the bit count, so its mask cell stays null.
  if (g.code == ATTR_CODE_BITMASK) {
    const unsigned char* mask = nullptr;
    if (cells_form && g.cells) {
      a->values[0].i = g.cells[0].i;
      if (g.count >= 2) mask = g.cells[1].bits;
    } else if (!cells_form && g.values) {
      a->values[0].i = static_cast<const int32_t*>(g.values)[0];
    }
    return store_mask(a, mask);
  }
  if (!cells_form) return fill_values(a, g);
  if (!g.cells) return true;
  for (int i = 0; i < g.count; ++i) {
    attribute_value& v = a->values[i];
    const attribute_value& in = g.cells[i];
    switch (g.kind) {
      case 'c': v.c = in.c; break;
      case 's': v.s = in.s; break;
      case 'i': v.i = in.i; break;
      case 'f': v.f = in.f; break;
      case 'd': v.d = in.d; break;
      case 't':
        if (!(v.t = copy_text(in.t))) return false;
        break;
      default: break;  // other kinds keep no values
    }
  }
  return true;
}

// Frees the values of n attributes and the array itself.
void free_items(attribute* items, int n) {
  if (!items) return;
  for (int i = 0; i < n; ++i) free_attribute(&items[i]);
  delete[] items;
}

// A fresh items array of the target's attributes followed by copies of the added ones that
// `take` accepts; the target is replaced only on success. 0, -1 no memory, -2 too many.
template <typename Take>
int append_copies(attributes* target, const attribute* add, int n_add, Take take) {
  int n_old = target->count > 0 && target->items ? target->count : 0;
  if (n_add <= 0 || !add) return 0;
  attribute* fresh = new (std::nothrow) attribute[(size_t)(n_old + n_add)];
  if (!fresh) return -1;
  // The old records are copied with their pointers, not their values, so both arrays refer to the
  // same cells until one array is dropped. That is why a failure below releases only the records
  // from n_old on.
  for (int i = 0; i < n_old; ++i) fresh[i] = target->items[i];
  int n = n_old;
  int status = 0;
  for (int k = 0; k < n_add && status == 0; ++k) {
    if (!take(add[k], n_old)) continue;
    // The limit is tested only for an attribute that was accepted, so rejected ones never cause
    // it. With 32767 held, one more accepted gives -2.
    if (n >= kMaxCount)
      status = -2;
    else if (copy_attribute(&fresh[n], &add[k]) != 0)
      status = -1;
    else
      ++n;
  }
  if (status != 0 || n == n_old) {
    // Only the copies made here are released; the target's attributes stay as they were.
    for (int j = n_old; j < n; ++j) free_attribute(&fresh[j]);
    delete[] fresh;
    return status;
  }
  // Freed only now because add may point into this same array, as when a list is appended to
  // itself.
  delete[] target->items;  // its records now live in fresh
  target->items = fresh;
  target->count = (int16_t)n;
  return 0;
}

bool take_all(const attribute&, int) { return true; }

void report_append(int status, const char* routine) {
  if (status == -1) print_gco_error(GCO_ERR_ALLOC, routine);
  if (status == -2) print_gco_error(GCO_ERR_MODIFY, routine);
}

attributes* new_list(const char* routine) {
  attributes* l = new (std::nothrow) attributes();
  if (!l) print_gco_error(GCO_ERR_ALLOC, routine);
  return l;
}

// The list with n zeroed attribute records, or null (reported).
attributes* list_of(int n, const char* routine) {
  attributes* l = new_list(routine);
  if (!l || n <= 0) return l;
  l->items = new (std::nothrow) attribute[(size_t)n];
  if (!l->items) {
    print_gco_error(GCO_ERR_ALLOC, routine);
    delete l;
    return nullptr;
  }
  return l;
}
}  // namespace

// This is nbits / 8 + 1, so 0 to 7 bits take 1 byte, 8 take 2 and 16 take 3. The sum is made in 64
// bits because adding 8 to a count near INT32_MAX would overflow.
int bitmask_bytes(int32_t nbits) { return nbits < 0 ? 0 : (int)(((int64_t)nbits + 8) / 8); }

attributes* create_attributes(int mode) {
  if (mode == 0 || mode == -1) return new_list("create_attributes");
  print_gco_error(GCO_ERR_CREATE, "create_attributes");
  return nullptr;
}

// The second argument is ignored; only modes 0 and -1 succeed here.
attributes* create_attributes(int mode, int) { return create_attributes(mode); }

// Mode 1900 takes the values of each group from cells, mode 1902 from a plain array of the group's
// kind.
attributes* create_attributes(int mode, int count, const attribute_group* groups) {
  if (mode == 0 || mode == -1) return create_attributes(mode);
  if ((mode != 1900 && mode != 1902) || count < 0 || count > kMaxCount || (count > 0 && !groups)) {
    print_gco_error(GCO_ERR_CREATE, "create_attributes");
    return nullptr;
  }
  // The counts of the groups are checked before anything is allocated, so a bad group leaves
  // nothing to undo.
  for (int k = 0; k < count; ++k) {
    if (groups[k].count < 0 || groups[k].count > kMaxCount) {
      print_gco_error(GCO_ERR_CREATE, "create_attributes");
      return nullptr;
    }
  }
  attributes* l = list_of(count, "create_attributes");
  if (!l) return nullptr;
  for (int k = 0; k < count; ++k) {
    l->count = (int16_t)(k + 1);  // so a failure below frees what was filled
    if (!fill_from_group(&l->items[k], groups[k], mode == 1900)) {
      print_gco_error(GCO_ERR_ALLOC, "create_attributes");
      free_attributes(&l);
      return nullptr;
    }
  }
  return l;
}

// Mode 1901 makes deep copies of existing attributes, and the list owns them. A null items pointer
// is accepted only with a count of 0.
attributes* create_attributes(int mode, int count, const attribute* items) {
  if (mode == 0 || mode == -1) return create_attributes(mode);
  if (mode != 1901 || count < 0 || count > kMaxCount || (count > 0 && !items)) {
    print_gco_error(GCO_ERR_CREATE, "create_attributes");
    return nullptr;
  }
  attributes* l = list_of(count, "create_attributes");
  if (!l) return nullptr;
  for (int k = 0; k < count; ++k) {
    l->count = (int16_t)(k + 1);
    if (copy_attribute(&l->items[k], &items[k]) != 0) {
      print_gco_error(GCO_ERR_ALLOC, "create_attributes");
      free_attributes(&l);
      return nullptr;
    }
  }
  return l;
}

// Overwrites dst without freeing it, so dst must not own cells, and it must not be src, whose
// values pointer would be lost. On failure dst is left with no cells and a count of 0.
int copy_attribute(attribute* dst, const attribute* src) {
  dst->flag = src->flag;
  dst->code = src->code;
  set_name(dst, src->name);
  dst->kind = src->kind;
  dst->count = src->count;
  dst->values = nullptr;
  if (src->count <= 0) return 0;
  dst->values = new_cells(src->count);
  if (!dst->values) {
    dst->count = 0;
    return -1;
  }
  bool ok = true;
  if (src->code == ATTR_CODE_BITMASK) {
    // The mask is known by its code; the copy keeps its kind, so that no reader that goes
    // by the kind takes the bit count for a text.
    dst->values[0].i = src->values ? src->values[0].i : 0;
    ok = store_mask(dst, src->values && src->count >= 2 ? src->values[1].bits : nullptr);
  } else if (src->values) {
    for (int i = 0; i < src->count && ok; ++i) {
      switch (src->kind) {
        case 'c': case 's': case 'i': case 'f': case 'd':
          dst->values[i] = src->values[i];
          break;
        case 't':
          ok = (dst->values[i].t = copy_text(src->values[i].t)) != nullptr;
          break;
        default:
          break;  // other kinds keep no values
      }
    }
  }
  if (!ok) {
    free_attribute(dst);
    return -1;
  }
  return 0;
}

// An empty source gives a new empty list, so null means failure. The caller owns the result.
attributes* copy_attributes(attributes** src) {
  if (!src || !*src) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_attributes");
    return nullptr;
  }
  const attributes* s = *src;
  attributes* c = s->count <= 0 || !s->items ? create_attributes(0)
                                              : create_attributes(1901, s->count, s->items);
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_attributes");
  return c;
}

// The type behind value depends on op: 61 (replace) and 99 (append a list) take attributes**, 101
// (append one) takes attribute*. The result is the current list whether or not the change was
// made, so callers that need to know compare the count before and after.
attributes* modify_attributes(attributes** target, int op, void* value) {
  if (!target) {
    print_gco_error(GCO_ERR_BAD_TYPE, "modify_attributes");
    return nullptr;
  }
  switch (op) {
    case 61: {
      attributes** other = static_cast<attributes**>(value);
      if (!other || !*other) {
        print_gco_error(GCO_ERR_BAD_TYPE, "modify_attributes");
        break;
      }
      // The copy is made before the target is freed, so the replacement also works when both
      // pointers name the same list.
      attributes* copy = copy_attributes(other);
      if (!copy) break;  // the target stays as it was
      // free_attributes reports a null list as an error, hence the test.
      if (*target) free_attributes(target);
      *target = copy;
      break;
    }
    case 99: {
      attributes** other = static_cast<attributes**>(value);
      if (!*target) {
        print_gco_error(GCO_ERR_BAD_TYPE, "modify_attributes");
        break;
      }
      if (!other || !*other) {
        print_gco_error(GCO_ERR_NULL, "modify_attributes");
        break;
      }
      const attributes* o = *other;
      if (o->count <= 0 || !o->items) break;
      report_append(append_copies(*target, o->items, o->count, take_all), "modify_attributes");
      break;
    }
    case 101: {
      if (!*target) {
        print_gco_error(GCO_ERR_BAD_TYPE, "modify_attributes");
        break;
      }
      if (!value) {
        print_gco_error(GCO_ERR_NULL, "modify_attributes");
        break;
      }
      report_append(append_copies(*target, static_cast<const attribute*>(value), 1, take_all),
                    "modify_attributes");
      break;
    }
    default:
      print_gco_error(GCO_ERR_MODIFY, "modify_attributes");
      break;
  }
  return *target;
}

// Op 103 removes the attributes of a code by copying the others into a new list and swapping it
// in. The list object itself changes, so a pointer to the old one is dead afterwards; if a copy
// fails, the old list stays.
attributes* modify_attributes(attributes** target, int op, int32_t code) {
  if (op != 103) {
    print_gco_error(GCO_ERR_MODIFY, "modify_attributes");
    return target ? *target : nullptr;
  }
  if (!target || !*target) {
    print_gco_error(GCO_ERR_BAD_TYPE, "modify_attributes");
    return nullptr;
  }
  attributes* kept = create_attributes(0);
  if (!kept) return *target;
  const attributes* old = *target;
  int status = old->items
                   ? append_copies(kept, old->items, old->count,
                                   [code](const attribute& a, int) { return a.code != code; })
                   : 0;
  if (status != 0) {
    report_append(status, "modify_attributes");
    free_attributes(&kept);
    return *target;
  }
  free_attributes(target);
  *target = kept;
  return *target;
}

// Adds a source attribute only if the target has none with the same code and name; an existing
// value is not updated. Two equal attributes in the source are both added when the target had
// neither.
int merge_attributes(attributes** target, attributes** source) {
  if (!target || !*target || !source) {
    print_gco_error(GCO_ERR_BAD_TYPE, "merge_attributes");
    return -1;
  }
  const attributes* src = *source;
  if (!src || src->count <= 0 || !src->items) return 0;
  // The comparison can read the target's array throughout, since append_copies replaces it only
  // after the last source attribute has been tested.
  const attributes* t = *target;
  // Only the attributes the target held before the merge are compared.
  auto absent = [t](const attribute& a, int n_old) {
    for (int i = 0; i < n_old; ++i)
      if (t->items[i].code == a.code && std::strcmp(t->items[i].name, a.name) == 0) return false;
    return true;
  };
  int status = append_copies(*target, src->items, src->count, absent);
  report_append(status, "merge_attributes");
  return status == 0 ? 0 : -1;
}

// Frees the cells but not the record, which belongs to an array. The count tells which text cells
// are owned, so lowering it on a text attribute before this call would leak the rest.
void free_attribute(attribute* attr) {
  if (!attr) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_attribute");
    return;
  }
  if (attr->values) {
    // The bit mask is known by its code, whatever kind a copy gave it.
    if (attr->code == ATTR_CODE_BITMASK) {
      if (attr->count >= 2) delete[] attr->values[1].bits;
    } else if (attr->kind == 't') {
      for (int i = 0; i < attr->count; ++i) delete[] attr->values[i].t;
    }
    delete[] attr->values;
  }
  attr->values = nullptr;
  attr->count = 0;
}

void free_attributes(attributes** list) {
  if (!list || !*list) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_attributes");
    return;
  }
  attributes* l = *list;
  free_items(l->items, l->count > 0 ? l->count : 0);
  delete l;
  *list = nullptr;
}

// The list still belongs to the slot; null stands for both a missing slot and a slot without
// attributes.
attributes* slot_attributes(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s ? s->attrs : nullptr;
}

// Attaches copies, so the caller still has to free its list. A slot without attributes gets a
// whole new list, otherwise the copies go to the end.
int attach_attributes(gco_block* block, int gco_id, attributes* list) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !list) return -1;
  if (!s->attrs) {
    modify_attributes(&s->attrs, 61, &list);
    return s->attrs ? 0 : -1;
  }
  // The count is saved because modify_attributes returns the list even when it refused the append.
  int before = s->attrs->count;
  attributes* r = modify_attributes(&s->attrs, 99, &list);
  if (!r) return -1;
  // A refused append leaves the count as it was.
  return list->count > 0 && r->count == before ? -1 : 0;
}

int append_attribute(attributes** list, const attribute* attr) {
  if (!list || !attr) return -1;
  bool made = false;
  if (!*list) {
    *list = create_attributes(0);
    if (!*list) return -1;
    made = true;
  }
  int before = (*list)->count;
  modify_attributes(list, 101, const_cast<attribute*>(attr));
  if ((*list)->count == before) {
    // Puts *list back to null if it was created here, so a failed call leaves no empty list
    // behind.
    if (made) free_attributes(list);
    return -1;
  }
  return 0;
}

int find_attr_by_code(gco_block* block, int gco_id, int32_t code, int* index) {
  const attributes* l = slot_attributes(block, gco_id);
  if (!l || !l->items) return -1;
  for (int i = 0; i < l->count; ++i) {
    if (l->items[i].code == code) {
      if (index) *index = i;
      return 0;
    }
  }
  return -1;
}

// Start with *index at -1 and pass the same variable again: after a hit at 2 the search goes on
// from 3. When nothing more is found, *index keeps the last hit.
int find_next_attribute(gco_block* block, int gco_id, int32_t code, int* index) {
  const attributes* l = slot_attributes(block, gco_id);
  if (!l || !l->items || !index) return -1;
  for (int i = *index < 0 ? 0 : *index + 1; i < l->count; ++i) {
    if (l->items[i].code == code) {
      *index = i;
      return 0;
    }
  }
  return -1;
}

// Presence is the non-zero answer, -2, and 0 means absent, the reverse of the status that
// find_attr_by_code returns.
int has_attr_code(gco_block* block, int gco_id, int32_t code) {
  int index;
  return find_attr_by_code(block, gco_id, code, &index) == 0 ? -2 : 0;
}

namespace {
// The pointer is into the slot's array, so an append, which replaces the array, or a deletion,
// which shifts it, makes it stale.
attribute* attribute_at(gco_block* block, int gco_id, int index) {
  attributes* l = slot_attributes(block, gco_id);
  if (!l || !l->items || index < 0 || index >= l->count) return nullptr;
  return &l->items[index];
}
}  // namespace

int get_attribute_by_index(gco_block* block, int gco_id, int index, int32_t* code, char* kind,
                           int* count) {
  const attribute* a = attribute_at(block, gco_id, index);
  if (!a) return -1;
  if (code) *code = a->code;
  if (kind) *kind = a->kind;
  if (count) *count = a->count;
  return 0;
}

int get_attribute_length(gco_block* block, int gco_id, int index, int* count) {
  const attribute* a = attribute_at(block, gco_id, index);
  if (!a) return -1;
  if (count) *count = a->count;
  return 0;
}

int delete_attribute(gco_block* block, int gco_id, int index) {
  attributes* l = slot_attributes(block, gco_id);
  if (!l || !l->items || index < 0 || index >= l->count) return -1;
  free_attribute(&l->items[index]);
  // The records move with their pointers. Deleting index 1 of 4 moves 2 and 3 down and sets the
  // count to 3; the old last record repeats pointers now owned by its neighbour, but it lies
  // beyond the count and is not freed again.
  for (int i = index; i + 1 < l->count; ++i) l->items[i] = l->items[i + 1];
  l->count = (int16_t)(l->count - 1);
  // The emptied list stays attached to the slot, with a count of 0 and no array.
  if (l->count == 0) {
    delete[] l->items;
    l->items = nullptr;
  }
  return 0;
}

int remove_attributes_by_code(gco_block* block, int gco_id, int32_t code) {
  attributes* l = slot_attributes(block, gco_id);
  if (!l) return 0;
  // Runs from the end because each deletion shifts the later attributes down, and a forward loop
  // would skip the one that moved into place.
  for (int i = l->count - 1; i >= 0; --i)
    if (l->items && l->items[i].code == code) delete_attribute(block, gco_id, i);
  return 0;
}

int resize_attribute_values(gco_block* block, int gco_id, int index, int n, char kind) {
  attribute* a = attribute_at(block, gco_id, index);
  if (!a || a->kind != kind || n < 0 || n > kMaxCount) return -1;
  // The count is the only record of how many cells there are, so enough room means count >= n; the
  // cells are then left as they are.
  if (a->values && a->count >= n) return 0;
  attribute_value* fresh = new_cells(n);
  if (!fresh) return -1;
  // Saved because free_attribute sets it to 0. Growing discards the old values: from 3 cells to 5
  // gives five zeroed cells and a count still at 3.
  int16_t count = a->count;
  free_attribute(a);
  a->values = fresh;
  a->count = count;  // the caller sets the count it fills
  return 0;
}

int set_attribute_doubles(gco_block* block, int gco_id, int index, int n, const double* doubles) {
  if (n > 0 && !doubles) return -1;
  // This also refuses a negative n and an attribute that is not of kind 'd'.
  if (resize_attribute_values(block, gco_id, index, n, 'd') != 0) return -1;
  attribute* a = attribute_at(block, gco_id, index);
  for (int i = 0; i < n; ++i) a->values[i].d = doubles[i];
  // The count may go down here, from 5 to 2 for example; cells of doubles own no memory, so
  // nothing is lost by it.
  a->count = (int16_t)n;
  return 0;
}
