#pragma once
// The entity transform dispatcher: moves one entity slot in place by a similarity
// transform (rotation, possibly with a reflection, one uniform scale and a translation),
// choosing the per-type routine from one table by entity type, recursing into B-rep
// solids, composite curves and primitive solids, and carrying along the entity's
// mass-property attribute and, with the surface check on, its facet check points.
//
// Every routine takes the block (so that every id is checked against its count) and the
// derived values of the transform: M, R = M / s, s and d = det M
// (derive_transform_values).

#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"

// Moves the entity gco_id. Returns the sum of its steps' results (0 when all succeeded,
// -1 per failing step, so below -1 is possible); -1 at once for an id outside the block, a
// slot without a header, a type without a transform (0, 5, 12, 14, 15, 17-21, 35, 43, 45,
// 48), a scale below 1e-12, or nesting deeper than 64 (a cycle of composite curves or
// primitive references), each reported.
int transform_gco_entity_full(gco_block* block, int gco_id, const gco_transform& M,
                              const gco_transform& R, double s, double d);

// Sets `subordinate` of the group's members to mark ('n' or 'g') so that a block transform
// moves them once: nested groups recursively, faces, edges and vertices never, B-rep and
// open solids not when QV_TGROUP_OFF is set. Returns 0 or the sum of the nested calls;
// -1 for an id outside the block, a slot that is not a group with a record, another mark,
// or nesting deeper than 64.
int mark_group_members(gco_block* block, int gco_id, char mark);

// Moves a B-rep or open solid through its sub-entities: surfaces, curves and vertices once
// each, in order of first use, then its faces (of every shell); under a mirror the faces on
// cylinders, cones, spheres and tori get their edge data regenerated. Returns the sum of
// the results, or -1 when the slot is not such a solid or it has nothing to move.
int transform_bsolid(gco_block* block, int gco_id, const gco_transform& M,
                     const gco_transform& R, double s, double d);

// [out] ids (room given by the caller, `room` entries) and count: the solid's surface,
// curve and vertex ids, each once, in order of first appearance. Returns 0, or -1 when the
// slot is not a B-rep or open solid or the room is too small (count then holds what fit).
int collect_bsolid_sub_ids(gco_block* block, int gco_id, int* ids, int room, int* count);

// Returns 1 when id is among ids[0..count) (nothing changes), else appends it, adds one to
// count and returns -1. The caller provides the room.
int add_unique_id(int* ids, int* count, int id);

// Five mass-property values (volume, area, centre of gravity) under M and s: volume s^3,
// area s^2, centre c M + T.
void transform_mprops(double* mprops, const gco_transform& M, double s);

// The composite curve's tolerance times s, then each member through the dispatcher.
// Returns the sum of the member results (-1 for a missing record).
int transform_comp_crv(gco_block* block, int gco_id, const gco_transform& M,
                       const gco_transform& R, double s, double d);

// Every "FACET_POINT" attribute (code 241103) of the entity: its first three values p
// become p M + T.
void transform_point_attrs(gco_block* block, int gco_id, const gco_transform& M);

// The face transform and the face edge-data regeneration live with face boundary
// generation (a higher library), which installs them here at start-up. Without them a
// face, and the mirror handling of a B-rep solid, fail with "not available in this build".
struct face_transform_hooks {
  int (*transform_face)(gco_block* block, int gco_id, const gco_transform& M,
                        const gco_transform& R, double s, double d) = nullptr;
  int (*generate_face_edge_data)(gco_block* block, int gco_id, double tol, int flag) = nullptr;
};
// Installs the hooks (a null member uninstalls that one).
void set_face_transform_hooks(const face_transform_hooks& hooks);
