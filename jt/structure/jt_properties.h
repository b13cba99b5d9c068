#pragma once
// Properties of the JT nodes: the attributes of the entity a node stands for, less the
// known attributes the system keeps for itself; design attributes that name selection
// sets become sets of the run's list.

#include <string>

#include "gco/block.h"

#include "jt/pmi/attribute_text.h"

class JtkHierarchy;

// Writes the JT properties of node from the attributes of entity gco_id (block not null);
// with a null block only those that come from no entity (none yet). Attributes named
// "...SELECTION_SET<n>..." add a set (name the attribute's text, number n) to the run's
// selection-set list when the list has no set of that name. The number of properties
// written.
int write_node_properties(gco_block* block, int gco_id, JtkHierarchy* node);

class JtkUnitHierarchy;

// The run's selection sets as design groups of node (PMI type 146, named after the set,
// each with the next running PMI id), every member tied to its group by an association of
// reason 14: from the group (type 31, the path from the root to node) to the member (its id
// and kind, the path from the root to its node). The number of groups made; -1 when one could not be made.
int export_selection_sets(JtkUnitHierarchy* node);
