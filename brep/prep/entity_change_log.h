#pragma once
// The repair change list: one process-wide list of the entities that repairs removed (kind
// 1) or changed (kind 2), with a count per kind of entity. Off by default; while it is off
// nothing is recorded or counted.

#include <vector>

struct entity_change {
  int id = -1;         // the slot's id (the source system's id)
  int second_id = -1;  // the slot's second id
  int kind = 0;        // 1 removed, 2 changed
  int type = 0;        // GCO entity type
};

struct entity_change_counts {
  int vertices = 0, edges = 0, faces = 0, solids = 0;  // solids: types 26 and 27
};

// Switches the list on (empties it and its counts first) or off (what it holds stays).
void set_entity_change_log(int on);
// 1 while the list is on.
int entity_change_log_active();
// Appends one change and counts it by type, while the list is on; nothing otherwise.
void log_entity_change(int id, int second_id, int kind, int type);
// What the list holds, in the order recorded.
const std::vector<entity_change>& entity_changes();
const entity_change_counts& entity_change_totals();
// Empties the list and its counts and switches it off.
void reset_entity_change_log();
