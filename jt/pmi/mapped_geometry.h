#pragma once
// The geometry that PMI associations can name: the solid face and edge table of the run
// (the entity-property table of the Parasolid bridge) and the lookup of a target in what
// the JT writers actually wrote.

#include <vector>

#include "gco/block.h"

// Turns the entity-property mode on and, when the block holds B-rep or open solids and
// dimension2 records, fills the table: one row per live solid, its faces and their edges.
void build_entity_property_table(gco_block* block);

// The JT ids of a PMI association's geometry, by lookup type (23 point, 24 edge, 25 face)
// and he_id: 1 for a face or edge of a solid in the entity-property table that was written
// ([out] ids its he_id, then the ids given to later copies of it) and for a point (its
// he_id); -1 for an edge of no written solid that exists as a GCO edge (one id: its curve's,
// the last such edge winning); 0 otherwise (also for a face without the table). A face or
// edge counts as written once a writer handed its id out (the table's used mark) or put it
// in the part mapping table.
int findMappedGeometry(gco_block* block, int lookup_type, int he_id, int* count, std::vector<int>& ids);
