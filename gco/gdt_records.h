#pragma once
// GD&T annotation records that the NX reader's GD&T import builds: a dimension2 of kind
// gdt, its relations to the annotated entities, and its size tolerance.

#include "gco/block.h"

// Makes a gdt dimension2 (dim_type 10, value_factor 1, five value arrays of n zeros, room
// for n texts, none counted) in slot *next_id with a header (600: type 37, layer 1, 'm',
// 'y', 'y', 'n'), no attributes, and relations: (1025, 'k', 1) when marker is set, then
// (1022, 'k', id) per referenced id. *next_id grows by one. The slot used, or -1 (nothing
// kept) when the slot is outside the block's room or the record cannot be made.
int create_gdt_dimension(gco_block* block, int* next_id, const int* ids, int count, int n,
                         int marker);
// Appends a relation (1026, 'k', id) per id, making the relations when missing. 0, or -1.
int add_gdt_relations(gco_block* block, int gco_id, int count, const int* ids);
// Stores the size tolerance as the first value of the gdt dimension (dim_type 0, 1, 2 or
// 10): nvals 1, value_factor 1, value, lower and upper tolerance; counts text 0 and gives
// it one sub-text holding the symbol character. 0; -1 (reported) for another entity; -2
// (reported, nothing changed) when the record holds a text already.
int set_gdt_size_tolerance(gco_block* block, int gco_id, int symbol, double value,
                           double upper, double lower);
