#pragma once
// Master-cut section views: the body copy a view's section cut made is read into the GCO
// block as a solid of that view only, and the master cut's targets are hidden in the view.

#include <string>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Room the section readers make in the block before a body is read (the body reader cannot
// grow the block it writes into).
constexpr int UG_SECTION_BODY_ROOM = 4000;

// For a view whose listing gives "SECTION VIEW INPUT" "PARAMETERS": reads the body of the
// view's COPY_BODY_CUT(n) feature behind the view's slot *index (TAG the view name, layer of
// the last target matched, state 2 in the view) and gives the master cut's targets state 0
// there. *index ends on the last slot filled. 0 (also when the listing says otherwise); -1
// when no master cut is found or its builder cannot be made, or after an NX exception.
// The NX part ends as it was.
int get_section_view_data(tag_t view, gco_block* block, int* index);

// [out] name: "MASTER_CUT(n)" for the first CUT feature naming the view followed directly
// by "COPY_BODY_CUT(n)", else "". Always 0.
int get_master_cut_feature_for_view(const char* view_name, std::string* name);
