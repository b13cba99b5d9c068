#pragma once
// The dittos of an assembly part's components: each selected (instance, part occurrence)
// pair becomes a GCO ditto of its part's detail, placed by the instance, with the
// occurrence's layer, blank state, colour, name and attributes.

#include <string>
#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// A component the traversal selected: the instance and its matching child part occurrence.
struct ug_component_pair {
  tag_t instance = 0;
  tag_t part_occ = 0;
};

// The part whose components are made dittos and the traversal call's entry arguments.
struct ug_ditto_call {
  tag_t part = 0;         // the current part (displayed again after each component)
  tag_t call_occ = 0;     // the call's part occurrence and parent tag, for the log
  tag_t call_parent = 0;
};

// Makes one ditto per pair from slot *used on (the slot array grows when full): a shown
// component occurrence that loads, whose reference set is not "Empty" and whose part has a
// detail of gco id 1 or more. A PROMOTION or LINKED_BODY detail places a promoted ditto
// instead. The ditto's translation is scaled by the current part's units factor over the
// run's. 0 when every pair was handled; -1 when a stopping error (component data,
// component part tag, display reset, transform, detail lookup, no room) ended the step
// early, the remaining pairs without dittos. [out] last_status: the last NX status kept
// for the exit report (0 none).
int make_component_dittos(const std::vector<ug_component_pair>& pairs, const ug_ditto_call& call,
                          gco_slot** slots, int* capacity, int* used, int* last_status);

// Grows the slot array to used + need + extra slots when fewer than `need` are free (new
// slots empty). 0, or -1 ("Error realloc'ing lgco_data") when it cannot grow: the array
// and its capacity are then unchanged.
int ensure_assembly_room(gco_slot** slots, int* capacity, int used, long long need);

// Whether a reference-set name names no reference-set object but the whole part: empty,
// "None", or "Entire Part" (the stand-in's name for the whole part).
bool is_whole_part_refset(const char* name);

// The reference set a component is read through: force_ref_set in place of any name but
// itself, "Empty" and "None"; else facet_ref_set in place of "FACET"; else the name.
std::string substituted_ref_set(const std::string& name);

// The extra slots added beyond need when the slot array grows: QVL_SET_SIZE when it holds
// only digits, else 500.
long long assembly_extra_space();
