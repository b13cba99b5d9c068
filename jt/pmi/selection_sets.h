#pragma once
// The run's selection sets: named sets that the source model groups entities into, written
// to JT as design groups. The property writer adds the sets, every JT writer records the
// entities it writes in the sets their SELECTION_SET attributes name, and the structure
// writer reads the members back. The list only stores.

#include <string>
#include <vector>

struct attributes;

// The SELECTION_SET attribute of a GCO entity: code 44446, kind 'i', its first value the
// number of a set.
constexpr int SELECTION_SET_ATTR_CODE = 44446;

// Member kinds the writers pass.
enum selection_member_kind { SEL_EDGE = 48, SEL_FACE = 49, SEL_BODY = 50, SEL_PMI = 99 };

class SelectionSetList {
 public:
  // Position of the new set (positions count from 0 in the order sets were added).
  int addSet(const char* name);
  // Position of the first set with exactly that name; -1 when none or the name is null.
  int findSetByName(const char* name) const;
  // Position of the first set with that number; -1 when none.
  int findSetByNumber(int number) const;
  // 0, or -1 for a position that does not exist ("Selection Set %d not found ...\n" on the
  // screen, as for addMember and getMembers).
  int setNumber(int position, int number);
  int addMember(int position, int entity_id, int kind, int node_id);
  // The set's name; null for a position that does not exist.
  const char* getName(int position) const;
  // Mode 1: the member count. Otherwise the members in order into the three arrays, which
  // the caller has made large enough, and their number. -1 for a position that does not exist.
  int getMembers(int mode, int position, int* ids, int* kinds, int* node_ids) const;
  int count() const { return static_cast<int>(sets.size()); }

 private:
  struct member {
    int entity_id, kind, node_id;
  };
  struct set {
    std::string name;
    int number = 0;
    std::vector<member> members;
  };
  bool exists(int position) const;
  std::vector<set> sets;
};

// The run's list: null until made. make_selection_set_list makes it on first need.
SelectionSetList* selection_set_list();
SelectionSetList& make_selection_set_list();
// Drops the run's list (tests).
void reset_selection_set_list();

// Adds the entity (JT id, kind, JT node id of its part) to every set of the run's list that
// one of its SELECTION_SET attributes (first value 0 or more) numbers. 0 when it joined at
// least one set, -1 otherwise (also for a null list or when the run has no list).
int addToSelectionSets(const attributes* attrs, int entity_id, int kind, int node_id);
