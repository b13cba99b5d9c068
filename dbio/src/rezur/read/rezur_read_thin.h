#pragma once
// Interfaces of the REZUR readers that later work builds (B-rep solids and their checks,
// dimensions, drawings, views and visibility), in a thin form:
// where the input they need is absent, or their option is off, they do what the full
// routine does then; with work to do they report "<routine> - ... not available in this
// build" as an error (read error flag set) and fail, leaving the block unchanged. The
// build_view_visibility and rd_entity_vis_attrs_4x change nothing and, with
// work to do, write one warning per run.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
// The solid topology check and the shell split, which the solid pass calls with these.
#include "dbio/src/rezur/read/rezur_solids.h"

// The property routines, once thin here.
#include "dbio/src/rezur/read/rezur_properties.h"

// ---- dimensions (the entity record open) ----
// [out] *out the dimension of the open record: an error and -1 (untouched).
int dr_create_dimension_4x(gco::dimension2** out, int entity);

// ---- drawings and views ----
// Excluded drawing names (QV_EXCLUDE_DRAFTS_FILE): 0 names when unset; else an error and 0.
int read_excluded_drawings_file();
// Number of excluded drawing names held (0).
int excluded_drawing_count();
// 1: the drawing in slot is read (no names are listed in this build).
int select_drawing(int entity, gco_block* block, int slot);
// 1: the view is kept, unless one named drawing is selected (then an error and 0).
int select_view(int entity, gco_block* block, int slot);
// Removes excluded drawings: an error and -1 (nothing listed in this build reaches it).
int exclude_drawings(gco_block* block);
// [out] *out the drawing or view record of entity n: an error and -1 (untouched).
int read_drawing_4x(int entity, gco::drawing** out);
int read_view_4x(int entity, gco::view** out);
// Per-view visibility: 0; one warning per run when the block holds a view.
int build_view_visibility(gco_block* block);
// Visibility attributes of entity n in slot: 0; one warning per run when its record holds
// visibility statements (2656, 2688, 2752).
int rd_entity_vis_attrs_4x(gco_block* block, int slot, int entity);

// ---- B-rep solids ----
// The solid readers and the native edge pass, once thin here.
#include "dbio/src/rezur/read/rezur_solid_readers.h"
#include "dbio/src/rezur/read/rezur_hybrid_edges.h"
// The whole-block checks, once thin here.
#include "dbio/src/rezur/read/rezur_block_checks.h"

// Forgets which warnings were written (tests, next run).
void reset_rezur_thin_warnings();
