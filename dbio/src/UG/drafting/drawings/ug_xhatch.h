#pragma once
// GCO cross hatches (type 38) as associative NX crosshatches bounded by NX curves, in the
// model or in a drawing view; open boundaries get a blanked closing line, a crosshatch that
// disagrees with the source's hatch lines is deleted, and whenever no associative hatch
// results the source's hatch lines are written as an assorted-parts dimension.

#include <vector>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The cross hatch call.gco_id. [out] tag: the crosshatch, the first boundary curve
// (hatch_type -1) or the assorted-parts dimension; 0 when nothing was made. 0 on success
// (also for a hatch in an "SX@" view, which gets none), else the fallback's status (-1
// when it failed too). May shrink the record's nents, nbnds and nbnd_graphics when boundary
// members have no NX object.
int wr_xhatch_ug(const ug_entity_call& call, tag_t* tag);

// One boundary's members (NX tags and gco ids in the same order, re-ordered in place into
// a chain). [out] new_tag: a blanked closing line to append (0 when none was needed); two
// members apart at both ends also get the second closing line between them in the lists
// (gco id -1). 0, or -1 when the boundary cannot be checked or closed.
int close_xhatch_boundary_ug(gco_block* block, std::vector<tag_t>* tags, std::vector<int>* ids,
                             tag_t* new_tag);

// 0 when crosshatch `tag` of cross hatch gco_id agrees with the source's hatch lines (line
// count and centre of gravity) or cannot be judged; -1 when it must be replaced. The source
// lines of a drawing or view hatch are taken less their drawing's lower left corner, as the
// crosshatch's boundary was.
int check_xhatch_ug(gco_block* block, int gco_id, tag_t tag);

// The source hatch lines of gco_id as an assorted-parts dimension, less drawing
// drawing_slot's lower left corner (-1: none). [out] tag. 0, or -1 (error flag set).
int wr_xhatch_assorted_ug(gco_block* block, int count, int gco_id, int drawing_slot, tag_t* tag);
