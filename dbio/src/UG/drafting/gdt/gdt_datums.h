#pragma once
// Datum entries of GD&T annotations built from their relations.

#include "gco/block.h"

// Appends every associated-geometry relation (1022) of the annotation at gco_id whose entity
// is not yet a datum entry as a face datum entry (a linear annotation with exactly two
// datums keeps its datums), then frees the relations. 0; -1 when memory runs out (nothing
// changed).
int gdt_relations_to_datums_ug(gco_block* block, int gco_id);
