#pragma once
// Small routines of the JT export: a case-blind text comparison, single precision, the
// one-slot block of a facetted solid, the marker of details the Expand-Part mode makes, one
// attribute's listing and the mass properties of a detail or of the design summed over its
// B-rep solids. The ditto extents under a transform are get_ditto_extents
// (geometry/blocks/extents.h), the range extents get_range_extents, the int list
// Generic_Int_List (framework/generic_lists.h).

#include "gco/block.h"

struct attribute;

// Code, name and text of the marker that mark_expanded_node puts on a detail.
constexpr int EXPAND_NODE_ATTR_CODE = 30001;

// 0 when the texts are equal ignoring the case of A-Z, else -1 (also when either is null).
int util_str_compare_ci(const char* a, const char* b);

// [out] out: a block of one slot holding a copy of the facetted solid (type 28 or 47) at
// gco_id, with the source slot's ids, header, relations and attributes; top 1, capacity 1.
// Returns 0, or -1 with out untouched: an id outside the block, a slot without a header, or
// another type ("Error in copy fsol block - unsupported type %d\n"), or a copy that failed.
int copy_fsol_block(gco_block* block, int gco_id, gco_block* out);

// Gives the entity the attribute "EXPAND_NODE" (flag 'u', code 30001, one text
// "IS_EXPANDED_NODE") unless it has an attribute of code 30001 already. Returns 0.
int mark_expanded_node(gco_block* block, int gco_id);

// Information lines of one attribute: its type line, then one line per value in double
// quotes, numbered from 1 (none for a kind it does not know).
void print_attribute(const attribute& attr, const char* prefix);

// [out] mprops: volume, area and the volume-weighted centre of gravity (x, y, z) of the
// B-rep solids (type 26) that carry mass properties: the members of a detail (type 35), or
// the standalone slots of the block for the design (type 13). Returns 0 with the five values
// written, or -1 with nothing written: another type, a detail without members, a design that
// holds a standalone ditto (an assembly), or no solid that answered.
int sum_solid_mprops(gco_block* block, int gco_id, double mprops[5]);

// The float nearest v (as a JT file stores it), widened back. Kept out of line and stored
// through a volatile float: g++ -O3's vector form of the two casts drops the rounding.
double jt_single(double v);
