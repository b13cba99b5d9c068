#pragma once
// Operands of a CSG history that stand for details written as sub-parts: a ditto used as
// an operand, and the copies of a transform operation, brought into the current part as
// linked solid bodies. Not in this build: each reports so and fails.

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The ditto's sub-part placed as a component, its solids linked into the part. [out]
// bodies: the linked solid bodies. 0, -1, or NX's status.
int link_ditto_bodies_ug(const char* part_name, gco_block* block, int count, int ditto_id,
                         std::vector<tag_t>* bodies);
// The copies of transform primitive transform_id of ditto ditto_id, united where NX can.
// [out] bodies. 0, -1 (also when no body results), or NX's status.
int wr_transformed_primitive_ug(const char* part_name, gco_block* block, int count, int ditto_id,
                                int transform_id, std::vector<tag_t>* bodies);
