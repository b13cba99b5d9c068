#pragma once
// Line components of a PMI annotation that leave the plane of its dimension2's first text:
// kept in model space as pcurve entities of their own, which the dimension2 refers to.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// Asks NX for the line components of annotation `tag` and, for each whose start or end lies
// more than 0.1 off the plane of d's first text (normal: the third column of its orient;
// through orient * origin), makes a line pcurve from start to end in the slot after *count
// (count raised by one per line; slot id the tag, layer 0, subordinate 'g', colour 100 / the
// first sub-text's colour) and appends a visible pcurve graphic (type -1) referring to it.
// When any was made, slot dim_slot's record becomes d. 0; -1 when d has no text or its first
// text no sub-text, or dim_slot lies outside the block (without asking NX), and after an NX
// exception (lines made before it stay, without graphics).
int check_annotation_component_data(tag_t tag, gco::dimension2* d, int dim_slot, gco_block* block, int* count);
