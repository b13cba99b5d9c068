/*
 * Keeps one list of selection sets behind a file-level pointer and files written entities into it
 * by set number. make_selection_set_list creates the list and installs addToSelectionSets as the
 * hook in jt_recorders; reset_selection_set_list takes both away again. The hook turns a set
 * number into a position with findSetByNumber and hands that to addMember, so a set must be added
 * and numbered before entities that name it arrive.
 */
#include "jt/pmi/selection_sets.h"

#include <cstring>
#include <memory>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "jt/geometry/jt_recorders.h"

namespace {

std::unique_ptr<SelectionSetList> g_list;

}  // namespace

bool SelectionSetList::exists(int position) const {
  if (position >= 0 && position < count()) return true;
  screen_message("Selection Set %d not found ...\n", position);
  return false;
}

int SelectionSetList::addSet(const char* name) {
  // The number stays 0 until setNumber is called, so a set left unnumbered is found under 0.
  set s;
  s.name = name ? name : "";
  sets.push_back(std::move(s));
  return count() - 1;
}

int SelectionSetList::findSetByName(const char* name) const {
  if (!name) return -1;
  for (int i = 0; i < count(); ++i)
    if (sets[i].name == name) return i;
  return -1;
}

int SelectionSetList::findSetByNumber(int number) const {
  for (int i = 0; i < count(); ++i)
    if (sets[i].number == number) return i;
  return -1;
}

int SelectionSetList::setNumber(int position, int number) {
  if (!exists(position)) return -1;
  sets[position].number = number;
  return 0;
}

int SelectionSetList::addMember(int position, int entity_id, int kind, int node_id) {
  if (!exists(position)) return -1;
  sets[position].members.push_back({entity_id, kind, node_id});
  return 0;
}

const char* SelectionSetList::getName(int position) const {
  if (position < 0 || position >= count()) return nullptr;
  return sets[position].name.c_str();
}

int SelectionSetList::getMembers(int mode, int position, int* ids, int* kinds, int* node_ids) const {
  if (!exists(position)) return -1;
  const std::vector<member>& m = sets[position].members;
  const int n = static_cast<int>(m.size());
  // Mode 1 touches no array, which lets a caller size them first; in other modes a null array is
  // skipped.
  if (mode == 1) return n;
  for (int i = 0; i < n; ++i) {
    if (ids) ids[i] = m[i].entity_id;
    if (kinds) kinds[i] = m[i].kind;
    if (node_ids) node_ids[i] = m[i].node_id;
  }
  return n;
}

SelectionSetList* selection_set_list() { return g_list.get(); }

SelectionSetList& make_selection_set_list() {
  if (!g_list) g_list = std::make_unique<SelectionSetList>();
  // The B-rep writers add what they write to the sets while there are any.
  jt_recorders.add_to_selection_sets = addToSelectionSets;
  return *g_list;
}

void reset_selection_set_list() {
  g_list.reset();
  jt_recorders.add_to_selection_sets = nullptr;
}

int addToSelectionSets(const attributes* attrs, int entity_id, int kind, int node_id) {
  if (!attrs || !attrs->items) return -1;
  int result = -1;
  for (int i = 0; i < attrs->count; ++i) {
    const attribute& a = attrs->items[i];
    if (a.code != SELECTION_SET_ATTR_CODE || a.kind != 'i' || std::strcmp(a.name, "SELECTION_SET") != 0)
      continue;
    // Entries without a usable number are passed over, and later SELECTION_SET attributes still
    // count. If two sets share number 7, only the first gets the member.
    if (a.count < 1 || !a.values || a.values[0].i < 0 || !g_list) continue;
    const int position = g_list->findSetByNumber(a.values[0].i);
    if (position >= 0 && g_list->addMember(position, entity_id, kind, node_id) == 0) result = 0;
  }
  return result;
}
