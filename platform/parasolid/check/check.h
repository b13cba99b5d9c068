#pragma once
// Checks, tolerances and attributes: helpers shared inside platform/parasolid.

#include <string>
#include <utility>
#include <vector>

// Makes the definitions every session has ("SDL/ZUDO_COLOUR" and the rest); called when a
// session starts.
void psk_define_system_attdefs();
// The attribute definition named `name`, or 0.
int psk_attdef_by_name(const std::string& name);

// One fault found by the body check.
struct psk_check_fault {
  int state = 0;
  int entity = 0;
  double where[3] = {0.0, 0.0, 0.0};
  // Distance faults: the edges or vertices whose tolerances would cover it, and the
  // tolerance each needs (metres).
  std::vector<std::pair<int, double>> cures;
};
// The faults of a body, or of one face, edge or vertex of it (tier-1 checks), in a fixed
// order. 0, or 9001/9002 for an entity that cannot be checked.
int psk_check_entity(int entity, std::vector<psk_check_fault>* faults);
// Effective tolerance of an edge or vertex entity: its own, at least the session precision.
double psk_tolerance_of(int tag);
