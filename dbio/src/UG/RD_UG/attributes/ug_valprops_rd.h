#pragma once
// Validation properties (MPROPS: volume, area, centre x, y, z) of the design header and of
// details as NX computes them in its absolute frame; a detail with dittos is recomputed
// from its own solids and its dittos' details, each placed by its ditto.

#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"
#include "platform/nxopen/uf_types.h"

// Volume, area, centre x, y, z.
struct ug_props_rec {
  double v[5] = {0, 0, 0, 0, 0};
};

// Test hook: when positive, the n-th next body-list allocation fails (then it is 0 again).
extern int ug_valprops_alloc_fault;

// MPROPS for slot gco_id (0 the design header, else a detail) from the part's solid bodies
// (n == -1: all of them, those the work view hides dropped) or the solids among
// bodies[0..n), computed with a temporary absolute work coordinate system that is removed
// again. The run's debug switch is on for the duration and off afterwards. Returns the
// mass-property status, or -1 (warning, warning count 1) when the body list cannot be had.
int apply_detail_valprops_rd(tag_t part, gco_block* block, int gco_id, int n, const tag_t* bodies);

// Adds the members of detail detail_id to record: B-rep solids by their MPROPS, and with
// mode 2 dittos through compute_ditto_props; t maps the members into the frame of the
// debug lines. A detail met again below itself adds nothing (error line).
void sum_detail_props(gco_block* block, int detail_id, ug_props_rec* record, int mode,
                      const gco_transform& t);

// [out] record: the properties of ditto_id's detail in the ditto's parent frame (v: the
// parent's transform). mode is 1.
void compute_ditto_props(gco_block* block, int ditto_id, ug_props_rec* record, int mode,
                         const gco_transform& v);
