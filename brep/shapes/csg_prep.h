#pragma once
// CSG primitive preparation (keyword csgfix): the operands of a CSG solid carry planes,
// axes and vectors that are parallel or square only up to rounding. Three passes over the
// operands, each in the same order: gather fills one prim_direction_set per operand
// occurrence; the snap step (the CSG driver's) makes directions exactly parallel, axial
// or square, in place; apply writes the snapped directions back into the operand's own
// record, rebuilding what hangs on them, and reports every change through progress_info
// (old and new value; a component counts as changed when it moved by more than 1e-10).
//
// Gather and apply take the block, the operand's gco_id, the sets of the solid and the
// operand's index in them; they return 0, or -1 where stated (the driver does not act on
// the result). An index outside the sets, or an id that names no such operand: -1, nothing
// done. Degenerate axes, vectors and planes make an operand contribute nothing, or stop
// its apply, silently. An apply reads only the entries its own gather wrote, at the same
// positions; entries missing (the gather contributed nothing) leave the operand unchanged.
// The changes made here (re-centred origins, rebuilt axes, moved axis points, limit
// distances, projected profile curves, Offset bases, snapped control nets) are permanent.
// Failures of the profile centre and the profile projection set run_status.write_status
// to 1 and write their error line; the preparation goes on.

#include <vector>

#include "gco/block.h"

// One operand occurrence's directions. The snap step may replace normals, axis
// directions and vectors (again unit, at the same positions); points and offsets stay.
struct csg_plane_entry {
  double normal[3];  // unit
  double d;          // -(normal . point)
  double point[3];
};
struct csg_axis_entry {
  double point[3];
  double dir[3];     // unit
};
struct csg_vector_entry {
  double dir[3];     // unit
};
struct prim_direction_set {
  std::vector<csg_plane_entry> planes;   // counts are the sizes: filled entries only
  std::vector<csg_axis_entry> axes;
  std::vector<csg_vector_entry> vectors;
};
using prim_direction_sets = std::vector<prim_direction_set>;

// Plane entity (22): one plane, unit(u x v) at 1e-5 through its origin; -1 when that fails.
int gather_plane_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
// The same on a Plane primitive's plane record.
int gather_plane_primitive_directions(gco_block* block, int gco_id, prim_direction_sets& sets,
                                      int index);
// B-rep solid: one plane per face on a plane entity, in face order (a plane shared by
// faces once per face). A plane origin more than 5 uv-box diagonals from its face's centre
// is moved onto it and the uv curves of every face of the solid on that plane are rebuilt
// (generate_face_edge_data_unit); when a rebuild fails the origin and the uv curves are put
// back. -1 at a face plane without a normal (1e-5; the entries before it stay).
int gather_brep_plane_directions(gco_block* block, int gco_id, prim_direction_sets& sets,
                                 int index);
// Ppiped: the vectors V1, V2, V3 as stored, then the six face planes; -1 when a pair of
// vectors gives no normal (1e-5; the entries before it stay).
int gather_ppiped_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
// Cylinder, Cone, Torus: the axis (point 1, unit direction to point 2) when the axis
// points are at least 1e-6 apart, else nothing.
int gather_cylinder_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
int gather_cone_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
int gather_torus_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
// Vase: the profile plane and the axis; nothing for an axis vector shorter than 1e-6 or a
// profile plane without a normal (1e-4).
int gather_vase_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
// Prism: the unit sweep vector; the profile plane (its origin first re-centred on the
// profile, factor 5); the limit planes (the profile plane moved by each distance beyond
// 1e-4 / units_factor along the unit sweep vector, or the start and end planes); a side
// plane per straight profile curve; with the sweep along the profile normal, an axis per
// arc. "Error in evaluation of prism contour centre\n"
// when the centre fails (no re-centring). A limit plane without a normal: -1 and nothing
// contributed.
int gather_prism_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
// Pyramid: the profile plane, its origin first re-centred on the profile (factor 5).
int gather_pyramid_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
// Project: the plane and the unit projection vector; nothing for a vector shorter than
// 1e-6 or a plane without a normal (1e-4).
int gather_project_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);

// Plane entity: u and v rebuilt about the snapped normal (u the guide, 1e-5), then the
// normal and d written; "Plane u vector changed from ..." pairs for u and v. -1 when the
// rebuild fails (plane unchanged).
int apply_plane_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
int apply_plane_primitive_directions(gco_block* block, int gco_id, prim_direction_sets& sets,
                                     int index);
// B-rep solid: every face plane as the plane entity (1e-4, "Brep Plane u vector changed
// from ..."; -1 at once when a rebuild fails), then the collapsed sides of every face's
// psurface (1e-4) made points.
int apply_brep_plane_directions(gco_block* block, int gco_id, prim_direction_sets& sets,
                                int index);
// Cylinder, Cone: axis point 2 moved to point 1 + L D (L the old distance); four report
// lines when a point changed.
int apply_cylinder_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
int apply_cone_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
// Vase: the axis vector (its length kept), the profile plane's axes rebuilt about the
// normal (1e-4), the profile projected onto the new plane when an axis changed. -1 when
// the old axes give no normal or the rebuild fails (the axis vector stays written).
int apply_vase_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
// Prism: the sweep vector, the profile plane's axes (with the profile projected when they
// changed), and the limits: distances, lengths along the old unit sweep vector as in the
// gather, corrected onto the snapped limit planes, or the start and end planes' axes
// rebuilt. -1 when a plane's old axes give no normal or a rebuild fails (what was written
// before stays).
int apply_prism_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
// Pyramid: the profile plane's axes rebuilt (1e-4), the profile projected when they changed.
int apply_pyramid_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
// Project: the vector and the plane's axes (1e-6); the projected face's uv curves built
// (0.001) when it has one loop and none; its psurface's control net snapped (1e-6).
int apply_project_directions(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
// Offset: a face base whose one loop runs along all four sides of its surface's parameter
// box (0.001) is replaced by the surface; the base surface's control net is snapped when
// it is a psurface (1e-6). Returns 0; -1 for an id that names no Offset primitive.
int prepare_offset_base(gco_block* block, int gco_id);

// By operand: plane entity, B-rep solid (26), and the primitive kinds that take part
// (Volume through its solid). Other operands contribute nothing (0).
int collect_primitive_geometry(gco_block* block, int gco_id, prim_direction_sets& sets, int index);
// By operand, as the gather; the Offset through prepare_offset_base. A primitive kind
// outside 1-15: "unknown type %d  %d\n" (kind, gco_id) and nothing written.
int apply_primitive_geometry(gco_block* block, int gco_id, prim_direction_sets& sets, int index);

// The snap step of the CSG driver over all sets of one solid (brep/shapes/csg_tidy.cpp,
// which describes it). Returns 0.
int align_primitive_directions(prim_direction_sets& sets);

// The snap step's interface, so a driver (or a test) can pass its own.
using csg_snap_fn = int (*)(prim_direction_sets& sets);
// The three passes over the operands (gco_ids in operation order, one set each): gather,
// snap (align_primitive_directions when snap is null), apply. [out] sets, when given,
// receives the snapped sets. Returns the status of the last apply; -1 when the snap step
// fails (nothing applied; the gather's re-centring stays).
int prepare_csg_operands(gco_block* block, const std::vector<int>& operands, csg_snap_fn snap,
                         prim_direction_sets* sets_out = nullptr);
