#pragma once
// The JT geometry writers the part writer dispatches to, and the preparation passes the
// export entry runs on the block. The B-rep as JT topology is built (jt_brep_topology.cpp);
// every other one is not yet: each reports through the run log that it is not available in
// this build and fails (null, or -1 in the out status), writing
// nothing and leaving the block as it was. A pass answers as built where the block gives it
// nothing to do (no mirroring or scaling ditto, no facetted solid, the fix-up switched off).

#include "jt/geometry/c1_repair.h"
#include "gco/block.h"

class JtkPart;
class JtkRegion;
class JtkPointSet;

// The shared report of a writer that is not built: the error line
// "ERROR: <routine> - not available in this build (gco id <id>)". -1.
int jt_writer_not_built(const char* routine, int gco_id);

// ---- preparation passes ----
// 0 when the surface is C1 smooth, 1 when not, -1 when it cannot be told.
int test_psurface_c1(gco_block* block, int surface_id);
int make_mirror_scale_details(gco_block* block);
// Facetted solids among the slots after start_slot and below slot_limit become B-rep solids.
int convert_fsols_to_brep(gco_block* block, int slot_limit, int start_slot);
// 1 when the phase is switched off, else 0; -1 when it could not run.
int fix_solids_for_jt(gco_block* block, int* failures);
// 1 on success, 0 on failure.
int split_master_geom(gco_block* block, const char* root_name, int group_size);
// Phase 0: B-rep and open solids take the facetted-solid type; phase 1 gives them back.
int relabel_solids_for_tess(gco_block* block, int phase);

// ---- B-rep as JT topology (B-rep types 0 and 1) ----
JtkRegion* WR_Solid_to_JT(gco_block* block, int gco_id, int* status, JtkRegion* region, int part_node_id);
JtkRegion* WR_Primsol_to_JT(gco_block* block, int gco_id, int* status, JtkRegion* region, int part_node_id);
JtkRegion* WR_Surface_to_JT(gco_block* block, int gco_id, int* status, JtkRegion* region, int part_node_id);

// ---- B-rep as XT bodies (B-rep type 2) ----
void WR_Bsolid_to_XT(gco_block* block, int gco_id, int* status, JtkPart* part, int part_node_id);
void WR_Osol_to_XT(gco_block* block, int gco_id, int* status, JtkPart* part);
void WR_Surface_to_XT(gco_block* block, int gco_id, int* status, JtkPart* part);
void WR_Primsol_to_XT(gco_block* block, int gco_id, int* status, JtkPart* part);
void record_solid_cad_ids(gco_block* block, int gco_id, int part_node_id);

// ---- facetted solids ----
void WR_Fsol_to_JT(gco_block* block, int gco_id, int* status, JtkPart* part);
void WR_Fsol2_to_JT(gco_block* block, int gco_id, int* status, JtkPart* part);

// ---- wireframe, points, primitive cylinders ----
// detail -1: the root's slots with root flag 'n'; otherwise the detail's members.
JtkPart* WR_Curves_to_JT_Part(gco_block* block, int count, const char* part_name, int* status);
JtkPart* WR_Group_Curves_to_JT_Part(gco_block* block, int detail, const char* part_name, int* status);
void add_curve_wires(gco_block* block, int detail, int count, int* status, JtkPart* part);
void add_curve_line_strips(gco_block* block, int detail, int count, int* status, JtkPart* part);
JtkPointSet* WR_Points_to_JT(gco_block* block, int count, int* status);
JtkPointSet* WR_Group_Points_to_JT(gco_block* block, int detail);
JtkPart* WR_Group_Points_to_JT_Part(gco_block* block, int detail, const char* part_name, int* status);
void WR_Prim_Cylinder_to_JT(gco_block* block, int gco_id, int* status, JtkPart* part);
