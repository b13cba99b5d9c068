#pragma once
// MPROPS (80001, five doubles: volume, area, centre x, y, z; inches in an inch run, else
// millimetres) on the GCO entities that stand for NX solids and assemblies: CSG solids from
// the measure taken before feature processing, designs and details from their part's
// visible solids, dittos from their occurrence's solids.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The measure of the body's entry in `list` (body tag compared by absolute value) as MPROPS
// of the last CSG solid (30) among slots [first, limit). No entry: nothing; no CSG solid:
// the two "No CSGSOL" debug lines. 0.
int add_csg_mprops(tag_t body, int first, int limit, gco_block* block,
                   const Feature_process_list* list);

// Selector -1 only: removes from bodies[0..*count) the solids of `part` the work view does
// not show, keeping the others' order (solids of other parts stay). 0.
int drop_invisible_solids(tag_t part, int* count, tag_t* bodies, int selector);

// NX mass properties of bodies[0..n) as MPROPS of gco_id: the group computed at once, each
// solid alone (a near-zero one again at accuracy 0.95, which then stays for the solids
// after it; a failing retry takes a detail member's own MPROPS); the sum of the solids
// replaces the group when their centres disagree by more than 0.001 and every solid was
// measured. The code of the last computation; a failed group computation's code with
// nothing stored.
int apply_mass_props(gco_block* block, int gco_id, int n, const tag_t* bodies);

// MPROPS of ditto ditto_id from the solids of part occurrence `occ` and its children, and
// the detail's properties placed by the ditto printed beside them as a check (nothing
// stored by it). apply_mass_props's code (0 without solids); -1 (warning, the run's warning
// flag) when the solid list cannot be had.
int apply_ditto_valprops_rd(tag_t occ, gco_block* block, int ditto_id);

// Test hook: when positive, the n-th next solid-list allocation of apply_ditto_valprops_rd
// fails (then it is 0 again).
extern int ug_ditto_valprops_alloc_fault;
