// The solid fixer's constraint model: sets, entries and relations.

#include "brep/fixer/constraint_model.h"

#include <algorithm>

#include "gco/records/face.h"
#include "gco/slot_access.h"

namespace {

bool valid_face(const constraint_table& table, int f) {
  return f >= 0 && f < (int)table.size();
}

// Makes room for at least n entries in an int list (new entries zeroed).
void ensure_list_room(std::vector<int>* list, int n) {
  // Doubling keeps repeated one-entry growth cheap: the sizes go 0, 1, 2, 4, 8. The vector's size
  // is room here, and the separate counters tell how much of it is in use.
  if ((int)list->size() < n) list->resize(std::max<size_t>(n, 2 * list->size()), 0);
}

// Growth can reallocate the vector, so references into constraints taken before an add must not be
// used after it.
void ensure_entry_room(constraint_set* set, int n) {
  if ((int)set->constraints.size() < n)
    set->constraints.resize(std::max<size_t>(n, 2 * set->constraints.size()), constraint_entry{});
}

}  // namespace

int fixer_surface_type(gco_block* block, int surf_gco_id) {
  return gco_slot_type(block, surf_gco_id);
}

int create_constraint_table(gco_block* block, const std::vector<face_data>& faces,
                            constraint_table* table) {
  table->assign(faces.size(), constraint_set{});
  for (size_t i = 0; i < faces.size(); ++i) {
    gco::face* f = gco_record_of<gco::face>(block, faces[i].face, GCO_FACE);
    (*table)[i].surf_gco_id = f ? f->surfid : -1;
  }
  return 0;
}

void free_constraint_table(constraint_table* table) {
  table->clear();
  table->shrink_to_fit();
}

int alloc_constraint_set(constraint_set* set, int room) {
  if (room < 0) return -1;
  ensure_entry_room(set, room);
  ensure_list_room(&set->before_list, room);
  ensure_list_room(&set->after_list, room);
  return 0;
}

int add_face_constraint(constraint_set* set) {
  ensure_entry_room(set, set->nconstraint + 1);
  const int pos = set->fconstraint;
  // Moving from the end down keeps entries from being overwritten before they are copied. With 2
  // face constraints and 1 point constraint, the point entry goes from 2 to 3 and the new one
  // takes 2.
  for (int i = set->nconstraint; i > pos; --i) set->constraints[i] = set->constraints[i - 1];
  set->constraints[pos] = constraint_entry{};
  ++set->fconstraint;
  ++set->nconstraint;
  set->pconstraint = set->nconstraint - set->fconstraint;
  return pos;
}

int add_point_constraint(constraint_set* set) {
  ensure_entry_room(set, set->nconstraint + 1);
  const int pos = set->nconstraint;
  set->constraints[pos] = constraint_entry{};
  ++set->nconstraint;
  set->pconstraint = set->nconstraint - set->fconstraint;
  return pos;
}

// The before and after lists are left as they are, so a relation outlives its constraint.
int delete_face_constraint(constraint_set* set, int pos) {
  if (pos < 0 || pos >= set->fconstraint) return -1;
  for (int i = pos; i + 1 < set->nconstraint; ++i) set->constraints[i] = set->constraints[i + 1];
  --set->fconstraint;
  --set->nconstraint;
  set->constraints[set->nconstraint] = constraint_entry{};
  set->pconstraint = set->nconstraint - set->fconstraint;
  return 0;
}

// The search stops at fconstraint since point constraints keep a vertex index in face_id, which
// could equal a face index.
int find_constraint_to(const constraint_set& set, int face) {
  for (int i = 0; i < set.fconstraint; ++i)
    if (set.constraints[i].face_id == face) return i;
  return -1;
}

int in_before_list(const constraint_set& set, int face) {
  for (int i = 0; i < set.nbefore; ++i)
    if (set.before_list[i] == face) return 1;
  return 0;
}

int in_after_list(const constraint_set& set, int face) {
  for (int i = 0; i < set.nafter; ++i)
    if (set.after_list[i] == face) return 1;
  return 0;
}

// Both indices are checked before either list changes, so a bad index cannot leave a one-sided
// relation. Recording the same pair again stores and counts it again.
int record_after(constraint_table* table, int first, int second) {
  if (!valid_face(*table, first) || !valid_face(*table, second)) return -1;
  constraint_set& s = (*table)[second];
  ensure_list_room(&s.before_list, s.nbefore + 1);
  s.before_list[s.nbefore++] = first;
  constraint_set& f = (*table)[first];
  ensure_list_room(&f.after_list, f.nafter + 1);
  f.after_list[f.nafter++] = second;
  return 0;
}

int precedes(const constraint_table& table, int a, int b, int* result) {
  *result = 0;
  if (!valid_face(table, a) || !valid_face(table, b)) return -1;
  if (a == b) {
    *result = 1;
    return 0;
  }
  // Explicit stack with a visited set: a cycle left in the lists cannot loop. The set is
  // a stamp per face, kept between calls (one thread), so a search costs what it visits.
  static std::vector<unsigned> stamp;
  static unsigned current = 0;
  if (stamp.size() < table.size()) stamp.resize(table.size(), 0);
  // Zero marks a face not visited, so when the counter wraps round to 0 the stamps are cleared and
  // counting restarts at 1; old stamps could otherwise pass for current ones.
  if (++current == 0) {
    std::fill(stamp.begin(), stamp.end(), 0);
    current = 1;
  }
  auto seen = [&](int f) { return stamp[f] == current; };
  // The search runs backwards from b. With 1 after 0 and 2 after 1, asking whether 0 precedes 2
  // pops 2, pushes 1, then finds 0 in the before_list of 1.
  std::vector<int> stack{b};
  stamp[b] = current;
  while (!stack.empty()) {
    const int f = stack.back();
    stack.pop_back();
    const constraint_set& s = table[f];
    for (int i = s.nbefore - 1; i >= 0; --i) {
      const int g = s.before_list[i];
      if (!valid_face(table, g)) continue;
      if (g == a) {
        *result = 1;
        return 0;
      }
      if (!seen(g)) {
        stamp[g] = current;
        stack.push_back(g);
      }
    }
  }
  return 0;
}

int add_after(constraint_table* table, int first, int second) {
  if (!valid_face(*table, first) || !valid_face(*table, second)) return -1;
  int p = 0;
  // The test for a cycle also turns away first == second, because precedes reports 1 for equal
  // faces. A pair linked just through other faces is still recorded directly.
  precedes(*table, second, first, &p);
  if (p || in_before_list((*table)[second], first)) return -1;
  return record_after(table, first, second);
}
