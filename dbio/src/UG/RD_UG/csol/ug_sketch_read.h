#pragma once
// The contents of an NX sketch as GCO ids for its sketch record: the sweep primitives of
// its features, its geometry, its dimensions with their expressions and its constraints.
// New entities go into the slot at the block's count (the next free GCO id); an entity
// already in the block for the same NX object is used again.

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// [out] ids: per feature of the sketch, the first slot below slot_count with the feature's
// tag as id that is a rotational, linear or guided sweep primitive (features without one
// are not listed). 0, or the status of the NX query that failed.
int get_sketch_feature_prims(gco_block* block, int slot_count, tag_t sketch,
                             std::vector<int>* ids);

// [out] tags: the sketch's geometry in NX's order; ids: the GCO id of each, -1 when none.
// 0, or the status of the geometry query.
int RD_sketch_geoms_UG(gco_block* block, tag_t sketch, std::vector<tag_t>* tags,
                       std::vector<int>* ids);
// One object of a sketch: the GCO id of a slot below the count holding it already (same
// tag, the GCO type of its NX type), else the id of a new entity read now; -1 with a
// warning for an object of another type (bodies, faces and edges too), -1 and no slot when
// its reader fails. The status of the reader (0 when reused or not read).
int read_sketch_geom_ug(gco_block* block, tag_t tag, int* id);

// [out] dim_ids: per dimension its new dimension2's GCO id, -1 when its reader failed;
// expr_tags: each dimension's expression (0 when not read). 0, or the last failed status.
int RD_sketch_dimensions_UG(gco_block* block, tag_t sketch, const std::vector<tag_t>& geom_tags,
                            const std::vector<int>& geom_ids, std::vector<int>* dim_ids,
                            std::vector<tag_t>* expr_tags);
// [out] ids: per expression tag the first slot below slot_count of type 42 with that id, -1
// when none. 0.
int get_sketch_expression_ids(gco_block* block, int slot_count,
                              const std::vector<tag_t>& expr_tags, std::vector<int>* ids);
// [out] con_ids: per geometric constraint its new constraint's GCO id, -1 when its reader
// failed. 0, or the last failed status.
int RD_sketch_constraints_UG(gco_block* block, tag_t sketch, const std::vector<tag_t>& geom_tags,
                             const std::vector<int>& geom_ids, std::vector<int>* con_ids);
