#pragma once
// A sweep's profile or guide curves, named by NX tag, as curve entities of the GCO block:
// a curve read before for the same NX object is reused, an edge's curve already in the block
// copied, a live edge read through the kernel, a wireframe curve read through NX Open. Every
// curve given back carries the last header flag 'g' (it belongs to a feature's contour).

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Curves for tags[0 .. n-1], in tag order, into *ids (replaced). New slots are taken from
// block->count on (the block grows unless it is fixed; a fixed block without room fails that
// tag). [in/out] tags: a dead edge's tag becomes its live successor. 0 when every tag gave a
// curve, else minus the number of tags that gave none (left out of *ids).
int read_profile_curves(gco_block* block, int n, tag_t* tags, std::vector<int>* ids);

// Distance between the start point (ends[0..2]) and the end point (ends[3..5]).
double end_point_distance(const double ends[6]);

// Index of the first of tags[0 .. n-1] that is a datum axis (NX type 196), or -1.
int find_datum_axis_curve(int n, const tag_t* tags);
