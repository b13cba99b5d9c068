#pragma once
// Detail explosion: every ditto of a block replaced by transformed entities of its detail,
// nested dittos first; and the transform of a range of entities of the NX writer's copy.

#include <vector>

#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"

// Replaces every standalone ditto by its detail's entities under the ditto's placement
// (a copy while other dittos still use the detail, else the detail's own members), then
// rebuilds the block without its deleted slots. 0; -1 when any explosion failed (each is
// reported, the others still run) or the final move failed.
int explode_details(gco_block* block);
// Replaces the dittos among the detail's members by their detail's entities, innermost
// first. A detail that instances itself, directly or through others, is reported and that
// ditto dropped. 0; -1 for such a cycle or when memory runs out.
int explode_detail(gco_block* block, int detail_id);
// The placement of a ditto record: matrix times scale, translation as it stands.
gco_transform ditto_transform(const void* ditto_record);
// Transforms the entities first..end-1 by their types (drafting types left alone, faces
// through the dispatcher, which also carries point attributes when surf_check is on). Sum
// of the results.
int transform_gco_range(gco_block* block, int first, int end, const gco_transform& M);
