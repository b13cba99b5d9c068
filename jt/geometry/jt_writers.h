#pragma once
// The JT geometry writers the part writer dispatches to, and the preparation passes the
// export entry runs on the block: the B-rep as JT topology (jt_brep_topology.cpp), the XT
// bodies (xt_bodies.h), the shapes (jt_shapes.h) and the wireframe and points
// (jt_wireframe.h). A writer that fails gives null, or -1 in its out status.

#include "jt/geometry/c1_repair.h"
#include "jt/geometry/fsol_relabel.h"
#include "jt/geometry/master_split.h"
#include "jt/geometry/mirror_scale.h"
#include "gco/block.h"

class JtkPart;
class JtkRegion;
class JtkPointSet;

// ---- preparation passes ----
// The mirror pass, the master split and the relabelling are built (mirror_scale.h,
// master_split.h, fsol_relabel.h); the facetted-solid conversion and the fix-up live with
// the JT structure (jt/structure/jt_solid_prep.h).

// ---- B-rep as JT topology (B-rep types 0 and 1) ----
JtkRegion* WR_Solid_to_JT(gco_block* block, int gco_id, int* status, JtkRegion* region, int part_node_id);
JtkRegion* WR_Primsol_to_JT(gco_block* block, int gco_id, int* status, JtkRegion* region, int part_node_id);
JtkRegion* WR_Surface_to_JT(gco_block* block, int gco_id, int* status, JtkRegion* region, int part_node_id);

// ---- B-rep as XT bodies (B-rep type 2): built, in xt_bodies.cpp (xt_bodies.h) ----
void WR_Bsolid_to_XT(gco_block* block, int gco_id, int* status, JtkPart* part, int part_node_id);
void WR_Osol_to_XT(gco_block* block, int gco_id, int* status, JtkPart* part);
void WR_Surface_to_XT(gco_block* block, int gco_id, int* status, JtkPart* part);
void WR_Primsol_to_XT(gco_block* block, int gco_id, int* status, JtkPart* part);
void record_solid_cad_ids(gco_block* block, int gco_id, int part_node_id);

// ---- facetted solids: built, in jt_shapes.cpp (jt_shapes.h) ----
void WR_Fsol_to_JT(gco_block* block, int gco_id, int* status, JtkPart* part);
void WR_Fsol2_to_JT(gco_block* block, int gco_id, int* status, JtkPart* part);

// ---- wireframe, points, primitive cylinders: built, in jt_wireframe.cpp (jt_wireframe.h) ----
// Curves of types 2, 3 and 6, points of type 1. WR_Curves_to_JT_Part and WR_Points_to_JT:
// slots 0 to count - 1 with root flag 'n' and a slot id above 0; the group forms: the
// detail's members with a slot id above 0. add_curve_wires / add_curve_line_strips: detail
// -1 as the first, otherwise the detail's first count members with root flag 'g'; slot id 0
// or more for wires, above 0 for line strips. The new parts take the run's unit code. A
// primitive cylinder or cone goes into the part at level of detail 0.
JtkPart* WR_Curves_to_JT_Part(gco_block* block, int count, const char* part_name, int* status);
JtkPart* WR_Group_Curves_to_JT_Part(gco_block* block, int detail, const char* part_name, int* status);
void add_curve_wires(gco_block* block, int detail, int count, int* status, JtkPart* part);
void add_curve_line_strips(gco_block* block, int detail, int count, int* status, JtkPart* part);
JtkPointSet* WR_Points_to_JT(gco_block* block, int count, int* status);
JtkPointSet* WR_Group_Points_to_JT(gco_block* block, int detail);
JtkPart* WR_Group_Points_to_JT_Part(gco_block* block, int detail, const char* part_name, int* status);
void WR_Prim_Cylinder_to_JT(gco_block* block, int gco_id, int* status, JtkPart* part);
