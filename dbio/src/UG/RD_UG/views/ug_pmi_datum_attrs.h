#pragma once
// References of PMI annotations to the model objects they annotate: the NX tags the PMI
// readers left in the datum entries become gco ids, each recorded as an AT-TYPE attribute.

#include "gco/block.h"

// Code of the AT-TYPE text attribute ("VERTEX,<tag>", "EDGE,<tag>", ...).
constexpr int ATTR_CODE_AT_TYPE = 8884;

// For every annotation (type 37, id >= 0) of slots start..end-1, each datum entry's NX tag
// is looked up among slots 0..end-1 (the slot id, or for an entry of type 10 also the second
// id without its sign; points, conics, strings, edges, faces, B-rep solids, dittos and
// annotations only): found, the entry holds that gco id and the annotation gains an AT-TYPE
// attribute; not found, the entry is removed (the others keep their order). Always 0.
int add_pmi_datum_attributes(gco_block* items, int start, int end);
