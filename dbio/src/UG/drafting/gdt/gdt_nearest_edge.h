#pragma once
// The written edge of a face nearest to an annotation's anchor, where a GD&T display
// instance attaches.

#include "gco/block.h"

// [out] edge_id: the gco id of the written edge of face face_id nearest to the anchor of
// annotation annotation_id (its first terminator symbol at its first text's depth, else
// for a datum feature its first text's origin), taken into the text's frame; with a symbol
// the symbol moves onto that edge. Without a symbol, for other annotations: the face's
// first positive edge use, unchecked. 0, or -1 when none is found.
int find_nearest_face_edge_ug(gco_block* block, int face_id, int annotation_id, int* edge_id);
