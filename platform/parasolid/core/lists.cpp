// Kernel lists: integers, reals, tags and strings, 1-based.

#include <cstdio>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

// The list entity of tag `list` when its type is `type` (0: any). *error as for KI.
psk_entity* list_for_write(int list, int type, int* error) {
  const psk_entity* e = psk_get_class(list, PSK_CLASS_LIST, error);
  if (!e) return nullptr;
  if (type && e->type != type) {
    *error = PSK_ERR_BAD_LIST_INDEX;
    return nullptr;
  }
  // Reached only after the checks, so a refused list is neither logged for undo nor noted as
  // changed.
  return psk_modify(list);
}

// The same checks as list_for_write, without recording a change. Type 0 accepts any list.
const psk_entity* list_for_read(int list, int type, int* error) {
  const psk_entity* e = psk_get_class(list, PSK_CLASS_LIST, error);
  if (e && type && e->type != type) {
    *error = PSK_ERR_BAD_LIST_INDEX;
    return nullptr;
  }
  return e;
}

// Integer and tag lists both keep their items in `ints`, which the default case covers.
size_t item_count(const psk_entity& e) {
  switch (e.type) {
    case PSK_LIST_REAL: return e.reals.size();
    case PSK_LIST_STRING: return e.strings.size();
    default: return e.ints.size();
  }
}

// Overwrites items from `first` on and lengthens the list when they run past its end; it does not
// shorten it. The write may start one past the end but no further, so no gap can appear: a list of
// 3 takes first 4 and refuses first 5.
template <class T>
int put_items(const char* routine, int type, const int* list, const int* first, const int* count,
              const T* values, std::vector<T> psk_entity::*items) {
  psk_call_ctx c = psk_enter(routine, "list %d first %d count %d", *list, *first, *count);
  if (c.fired) return psk_leave(c, c.fault_error);
  int err = 0;
  // Looked up for reading first, so that a call refused below leaves no change behind.
  const psk_entity* r = list_for_read(*list, type, &err);
  if (!r) return psk_leave(c, err);
  size_t n = item_count(*r);
  if (*first < 1 || static_cast<size_t>(*first) > n + 1 || *count < 0 || (*count && !values))
    return psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
  psk_entity* e = psk_modify(*list);
  std::vector<T>& v = e->*items;
  size_t at = static_cast<size_t>(*first) - 1;
  // With 3 items, first 3 and count 2, `at` is 2 and the list grows to 4: item 3 is replaced and
  // item 4 added.
  if (at + static_cast<size_t>(*count) > v.size()) v.resize(at + static_cast<size_t>(*count));
  for (int i = 0; i < *count; ++i) v[at + static_cast<size_t>(i)] = values[i];
  return psk_leave(c, 0);
}

// Stricter than put_items: the whole range must exist already, or nothing is copied. A count of 0
// passes even at one past the end, and `values` may then be null.
template <class T>
int get_items(const char* routine, int type, const int* list, const int* first, const int* count,
              T* values, std::vector<T> psk_entity::*items) {
  psk_call_ctx c = psk_enter(routine, "list %d first %d count %d", *list, *first, *count);
  if (c.fired) return psk_leave(c, c.fault_error);
  int err = 0;
  const psk_entity* e = list_for_read(*list, type, &err);
  if (!e) return psk_leave(c, err);
  const std::vector<T>& v = e->*items;
  // `first` is tested before the subtraction, which would wrap for 0; the sum is made in size_t,
  // where two large ints do not overflow.
  if (*first < 1 || *count < 0 || (*count && !values) ||
      static_cast<size_t>(*first) - 1 + static_cast<size_t>(*count) > v.size())
    return psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
  for (int i = 0; i < *count; ++i) values[i] = v[static_cast<size_t>(*first - 1 + i)];
  return psk_leave(c, 0);
}

}  // namespace

void CRLIST(const int* type, int* list, int* ifail) {
  psk_call_ctx c = psk_enter("CRLIST", "type %d", *type);
  *list = 0;
  if (psk_fired(c, ifail)) return;
  // Tested before psk_new, so a bad type spends no tag.
  if (*type != PSK_LIST_INT && *type != PSK_LIST_REAL && *type != PSK_LIST_TAG &&
      *type != PSK_LIST_STRING) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  int tag = psk_new(PSK_CLASS_LIST);
  psk_modify(tag)->type = *type;
  *list = tag;
  *ifail = psk_leave(c, 0);
}

void PTINLI(const int* list, const int* first, const int* count, const int* values, int* ifail) {
  *ifail = put_items("PTINLI", PSK_LIST_INT, list, first, count, values, &psk_entity::ints);
}

// Shares the `ints` storage with PTINLI; only the list type keeps the two apart. Tags are stored
// as given, without being looked up.
void PTTGLI(const int* list, const int* first, const int* count, const int* values, int* ifail) {
  *ifail = put_items("PTTGLI", PSK_LIST_TAG, list, first, count, values, &psk_entity::ints);
}

void PTRLLI(const int* list, const int* first, const int* count, const double* values,
            int* ifail) {
  *ifail = put_items("PTRLLI", PSK_LIST_REAL, list, first, count, values, &psk_entity::reals);
}

void GTINLI(const int* list, const int* first, const int* count, int* values, int* ifail) {
  *ifail = get_items("GTINLI", PSK_LIST_INT, list, first, count, values, &psk_entity::ints);
}

void GTTGLI(const int* list, const int* first, const int* count, int* values, int* ifail) {
  *ifail = get_items("GTTGLI", PSK_LIST_TAG, list, first, count, values, &psk_entity::ints);
}

void GTRLLI(const int* list, const int* first, const int* count, double* values, int* ifail) {
  *ifail = get_items("GTRLLI", PSK_LIST_REAL, list, first, count, values, &psk_entity::reals);
}

void COLIST(const int* list, int* count, int* ifail) {
  psk_call_ctx c = psk_enter("COLIST", "list %d", *list);
  *count = 0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  // Type 0, since any list can be counted.
  const psk_entity* e = list_for_read(*list, 0, &err);
  if (!e) {
    *ifail = psk_leave(c, err);
    return;
  }
  *count = static_cast<int>(item_count(*e));
  *ifail = psk_leave(c, 0);
}

// Appends the items of the second list to the first and leaves the second as it was, unless both
// are the same list, which then doubles.
void CCLIST(const int* first, const int* second, int* ifail) {
  psk_call_ctx c = psk_enter("CCLIST", "list %d list %d", *first, *second);
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_entity* a = list_for_read(*first, 0, &err);
  // Asking for the first list's type is what refuses a mix of types; `err` holds the reason from
  // whichever lookup failed.
  const psk_entity* b = a ? list_for_read(*second, a->type, &err) : nullptr;
  if (!a || !b) {
    *ifail = psk_leave(c, err);
    return;
  }
  psk_entity copy = *b;  // the second may be the first
  // Both lists passed their checks above, so this cannot answer null.
  psk_entity* e = list_for_write(*first, 0, &err);
  // The types are equal, so appending all three vectors covers whichever one holds the items.
  e->ints.insert(e->ints.end(), copy.ints.begin(), copy.ints.end());
  e->reals.insert(e->reals.end(), copy.reals.begin(), copy.reals.end());
  e->strings.insert(e->strings.end(), copy.strings.begin(), copy.strings.end());
  *ifail = psk_leave(c, 0);
}

void DELENT(const int* entity, int* ifail) {
  psk_call_ctx c = psk_enter("DELENT", "entity %d", *entity);
  if (psk_fired(c, ifail)) return;
  *ifail = psk_leave(c, psk_delete_entity(*entity));
}

int PK_ENTITY_delete(int count, const int* entities) {
  psk_call_ctx c = psk_enter("PK_ENTITY_delete", "count %d", count);
  if (c.fired) return psk_leave(c, c.fault_error);
  if (count < 0 || (count && !entities)) return psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
  // Every tag is tested before the first deletion, so one bad tag in the array leaves all entities
  // in place.
  for (int i = 0; i < count; ++i)
    if (!psk_get(entities[i])) return psk_leave(c, PSK_ERR_BAD_TAG);
  for (int i = 0; i < count; ++i) {
    int err = psk_delete_entity(entities[i]);
    // A class that psk_delete_entity refuses ends the loop here, with the entities before it
    // already deleted.
    if (err) return psk_leave(c, err);
  }
  return psk_leave(c, 0);
}
