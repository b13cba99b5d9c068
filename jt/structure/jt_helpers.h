#pragma once
// Helpers of the JT structure that the PMI writers call: node paths through dittos and the
// default model view.

#include "gco/block.h"

class JtkHierarchy;
class JtkReference;

// Walks the chain of DITTO he_ids from start (an assembly, or an instance standing for its
// instanced node): for each id in order, the child whose node id is the GCO id of a DITTO
// slot with that he_id becomes the current node and gets one link in reference. A chain id
// without such a child adds nothing (debug line). 1 when the last step found its child, 0
// otherwise (also for an empty chain).
int addDittoPathLinks(gco_block* block, int count, const int* chain, JtkHierarchy* start, JtkReference* reference);

// The he_id of the default model view: the first value of the DEF_VIEW_HEID attribute
// (20150216, ints) of the design entity in slot 0; -1 otherwise.
int default_view_he_id(gco_block* block);
