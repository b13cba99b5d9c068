#pragma once
// What the NX writer's CSG and surface passes ask of the bridge: tools of CSG subtractions
// grown and splitting surfaces extended a little, so that the booleans NX runs meet no
// coincident faces; sheet bodies of analytic surfaces; and the slot indexes of the solid
// processing summary. The healing changes the GCO records in place, for the rest of the
// write leg, and never fails.

#include <vector>

#include "gco/block.h"
#include "gco/records/plane.h"
#include "gco/records/psol_subrecords.h"

// Grows every tool of the CSG solid csol_id by distance (model units; below 0: 1e-6 x
// ps_length_scale): the second operand of each Subtract (3) and, when it is an earlier
// result, every positive operand of that operation and of the operations it refers to. A
// kind-3 prot tool (grow_prot_tool), kind-6 prswp (shift_rotational_sweep_tool), kind-8
// plswp (extend_linear_sweep_tool) or a plane (offset_plane_tool with the code of the
// operation holding it); other tools stay. The first operand of each Split (4, 5) that is a
// psurface is extended (extend_psurface_edges). Returns 0.
int heal_csg_solid(gco_block* block, int csol_id, double distance);
// Marks (flags[id] = 1; flags and codes sized to the block) the positive operands of
// operation number oper (from 1) and, through its negative operands, of the operations they
// name, each with the code of the operation holding it (codes[id], the first one found).
// Ids outside the flags, operations outside the history and repeated visits are skipped.
void mark_subtract_tools(const int* opers, int n_opers, int oper, std::vector<char>* flags,
                         std::vector<int>* codes);

// Axis points pushed apart by x each and x added to the radius, unless the two points lie
// within 1e-9 (squared distance) of each other.
void grow_prot_tool(gco::prot* p, double x);
// Start distance and point moved back by x along the direction, end distance and point on.
void extend_linear_sweep_tool(gco::plswp* s, double x);
// The plane's origin moved by -s n, n = unit(u x v), s = x (1 - 2 (code - 4)), and d
// changed by s (n . (a, b, c)) so that the plane goes with it: +s for a unit normal along n,
// -s for one against it. Returns 0; -1 (unchanged) when u x v is null.
int offset_plane_tool(gco::plane* p, int code, double x);
// A revolved tool of less than 3 rad moved off its axis towards the middle of its sweep by
// min(5x, x / sin(half sweep)): the axis point, the profile plane origin and every profile
// pcurve's origin (other profile curves: "Error in prepare for rotational sweep curve\n",
// not moved). The profile's side of the axis comes from the first pcurve control point more
// than 0.001 from the axis.
void shift_rotational_sweep_tool(gco_block* block, gco::prswp* s, double x);

// The psurface in slot psurface_id with its open boundary rows (not closed in v) and
// columns (not closed in u), closure found by psurface_closed_tol at distance, each moved
// out by distance from its neighbour row or column, point by point, where the two lie
// farther apart than distance. Weights stay. Returns 0.
int extend_psurface_edges(gco_block* block, int psurface_id, double distance);

// Sheet body of the cylinder, cone, sphere or torus in slot gco_id: its kernel surface,
// then CRBYGE. [out] *body (-1 until made). Returns 0; -1 for another type; the surface
// routine's result when it fails; CRBYGE's error ("Error %d in creating body from analytic
// surface\n", the write status set).
int create_analytic_sheet_ps(gco_block* block, int gco_id, int* body);

// One entry of a list of the solid processing summary: the entity's slot id and the slot
// index found for it.
struct solid_summary_node {
  int entity_id = 0;
  int slot_index = -1;
};
// Each node of bsolids gets the index of the first slot whose id (0 or more) is the node's
// entity id and which holds a B-rep solid (26); each of csgs one holding a CSG solid (30).
// A node without such a slot keeps its index.
void map_solid_summary_slots(gco_block* block, std::vector<solid_summary_node>* bsolids,
                             std::vector<solid_summary_node>* csgs);
