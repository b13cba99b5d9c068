#pragma once
// The part's 3D model views as view_3d entities, and per view the dimension2 entities it
// shows (view_visible_pmi, both ways) and the states of the other entities it shows or
// hides (QV_GCO_OBJ_3D_VIEW_VIS). Both passes leave the last view taken as the work view.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Reads every named model view of `part` (standard ones left out with ignore_std_views)
// into a view_3d entity at *count and makes it the work view. 0.
int read_3d_views(tag_t part, gco_block* block, int* count);

// Links the unmarked dimension2 entities from `start` to the views that show them and
// records states for the other entities each view shows or hides (a view without view_3d
// entity is read first; drafting aids met only here are stroked at *count). 0; -1 when
// memory for the tables runs out (the run's error flag set).
int check_view_dependent_pmi(tag_t part, gco_block* block, int start, int* count);
