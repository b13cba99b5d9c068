#pragma once
// A sketch's dimensions as dimension2 records and its geometric constraints as constraint
// records, with the GCO entities of the objects they attach to (found, or read now at the
// block's count).

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Writes the dimension's dimension2 into the slot at the block's count without counting
// it (objects read on the way come first); [out] its expression. The last NX status: a
// failed read stores no record. An unsupported type sets run_status.read_status 1 and
// keeps dim_type and sub_type -1.
int RD_sketch_dimension_UG(tag_t sketch, tag_t dimension, const std::vector<tag_t>& geom_tags,
                           const std::vector<int>& geom_ids, gco_block* block, tag_t* expression);
// Writes the constraint record into the slot at the block's count without counting it. The
// last NX status: a failed read stores no record.
int RD_sketch_constraint_UG(tag_t sketch, tag_t constraint, const std::vector<tag_t>& geom_tags,
                            const std::vector<int>& geom_ids, gco_block* block);
// The GCO id of `object`: its sketch geometry id, else the first slot below the count with
// its tag and GCO type, else a new entity read at the count (curves, points, edges, faces;
// header last flag 'g'; a new face keeps its kernel id). -1 for bodies, other types and failed reads or queries.
int get_sketch_assoc_gco_id(gco_block* block, tag_t sketch, tag_t object,
                            const std::vector<tag_t>& geom_tags, const std::vector<int>& geom_ids);
