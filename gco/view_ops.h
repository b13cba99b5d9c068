#pragma once
// Block-level clean-up of drawings and views before drawings are written.

#include "gco/block.h"

// Fits each counted view's extents to its contents (model entities not erased in the
// view, and the view's own entities), drops views that show nothing and whose boundaries
// are unknown (slot id -1, three warnings), gives the views whose boundaries were unknown
// a 5 % margin, removes the ids of missing or dropped views from the drawings' lists and
// fits each drawing's extents to its views and drawing entities. Boundaries are unknown
// when the extents span the whole range, at or beyond +-(largest double / unit factor).
// The boxes come from get_block_extents; when it fails nothing is changed.
void remove_empty_views(gco_slot* slots, int count);
