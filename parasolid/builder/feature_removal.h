#pragma once
// strake's feature removal pass over its GCO block before JT output: solids below a size go,
// the voids of B-rep solids go, B-rep solids are shrink-wrapped (shrink_wrap.h), open solids
// are sewn and then wrapped, or, in the hole-tag modes, points mark where holes are.
//
// Settings: tess_options.remove_features (0 off, 1 inner loops and wraps, 2 the same and the
// face-list clean-up of face_list_check.h at the end), tess_options.tag_holes (0 none, 1, 2,
// 3 every hole), brep_options.strip_val (used above 0), brep_options.strip_voids; the run's
// unit factor gives the curve-list tolerance T = 0.1 / units_factor. QV_HONOUR_MFCL_ERRORS
// set: a solid whose uv curves cannot all be made is left alone.
//
// Removing an entity sets its slot's id to -1; nothing is freed. New entities take slots
// from find_free_slot at the block's count (the block grows).

#include "gco/block.h"

// The whole pass (steps: strip small solids, strip voids, every solid member of a detail or
// group, every top-level solid, the clean-up in mode 2). Solids the pass itself appends are
// not processed again. Returns 0.
int remove_features_pass(gco_block* block);

// Removes every live B-rep or open solid, top level or a member of a detail or group (it
// then leaves the member list), whose extents diagonal is at most value.
void strip_small_solids(gco_block* block, double value);

// Removes the faces, surfaces, edges, curves and vertices of every shell after the first of
// a B-rep solid (each entity once), and leaves it one shell. Returns 0.
int strip_solid_voids(gco_block* block, int solid);

// One solid; parent and position: the detail or group holding it and its place in the
// member list (both -1 at top level). [out] *count: the solids that replace it (0 unchanged,
// -1 removed); *list: their gco_ids (new[], caller frees; null when none). An open solid
// that is sewn is replaced by its sewn copy even when the wrap leaves that copy as it is
// (count 1). Returns 0.
int remove_features_from_solid(gco_block* block, int solid, int parent, int position, int* count,
                               int** list);

// Drops every loop of the face after the first (their uv curves freed; their edges forget
// the face); nothing in a hole-tag mode or for a face of one loop.
void remove_face_inner_domains(gco_block* block, int face);

// In a hole-tag mode, a yellow point at the start of the face's second loop (its first
// use's edge start, or its lone vertex). Nothing otherwise.
void tag_possible_hole(gco_block* block, int face);

// A yellow point (COLOUR 100 / 0xFFFF00, TAG "Hole-Location-%d" from this routine's own
// counter) at xyz. Returns 1, or 0 when the block cannot grow.
int add_possible_hole_point(gco_block* block, const double xyz[3]);

// The preparation steps of strake's entity report, after its surface simplification and
// while the block holds a live entity: this pass once per run
// (prep_pass_state.features_done) when tess_options.remove_features is set, then the
// orientation of open solids (orient_open_solids.h) on every call when
// tess_options.orient_open_solids is set; a step that leaves no live entity ends them. The
// bill-of-materials step that comes first belongs to the report. Returns 0, or -1 from the
// orientation pass.
int run_report_preparation_steps(gco_block* block);
