#pragma once
// The (part, reference set) pairs of the assembly being read, gathered once before the model
// read into ug_read_state.valid_refsets: children before their parents, the root last, with
// the force_ref_set, facet_ref_set and single_ref_set substitutions applied.

#include "platform/nxopen/uf_types.h"

// Walks the part's root part occurrence through collect_component_refsets. Its result; 0
// for a null part or a part without a root occurrence.
int collect_valid_refsets(tag_t part);

// Records the children of `part_occ` (depth first) and then the occurrence itself, its
// reference set substituted (force_ref_set unless "Empty"; else facet_ref_set for "FACET").
// A component whose data NX cannot give is recorded with empty names. The status of the
// last NX component query met in the subtree; 0 for a null occurrence.
int collect_component_refsets(tag_t part_occ);

// Appends (part, refset) met first at `instance`: the head of an empty list always; else not
// when a record of the part has that reference set, when refset is "Empty" without
// read_empty_parts, or when single_ref_set is given (a record of the part with another
// reference set then takes the single name). 1 added, 0 not, -1 when memory ran out.
int add_valid_refset(const char* part_name, tag_t instance, const char* refset_name,
                     int has_children);
