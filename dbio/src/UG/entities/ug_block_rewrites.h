#pragma once
// Rewrites of the GCO block that the NX write leg makes before its entities reach NX: flat
// bilinear face surfaces as planes, unique detail names, CSG transforms as dittos of new
// details, and details that hold both geometry and dittos taken apart (leaf geometry).
// None of them calls NX. Messages go to the run log.

#include <cstddef>
#include <string>
#include <vector>

#include "gco/block.h"

// plane_create: every live face whose surface is a psurface of 2 x 2 control points lying in
// one plane within write_options.plane_tol / units_factor gets that plane in the surface's
// slot (type 22), and its uv curves are rebuilt for it. Every live face on the same surface
// is rebuilt too; when the patch is degenerate (codes of psurface_degenerate_ends_tol at the
// undivided tolerance), uses without edge geometry leave each face's first loop first. When
// any rebuild fails, the psurface and those faces (records and slot ids) are put back as
// they were. Returns 0.
int psurfaces_to_planes(gco_block* block);

// smart: every Transform operation (code 30, second operand above 0) of every live CSG
// solid below the slot count at entry takes as its first operand a new ditto (identity,
// scale 1) of a new detail holding a new CSG solid: the operations that made the
// transformed result (moved out of the solid and renumbered), or a Null operation of the
// transformed entity. The three new slots have id 0, usage 'g'. A Transform whose operand
// is 0 or names no earlier operation, or whose operations are shared with operations that
// stay, is left alone (the latter reported). Diagnostics with feat_diags. Returns 0, or the
// status of a failed block growth (the changes made so far stay).
int csg_transforms_to_dittos(gco_block* block);

// Marks, in marks (one entry per operation of the CSG solid), the operation at oper_index
// (from 0) and every operation its negative operands name, recursively. 0; -1 when the
// solid is missing or an operand names no earlier operation (marks then partial).
int mark_csg_subtree(gco_block* block, int csol_id, int oper_index, std::vector<char>& marks);

// Gives every live detail a name (TAG) no other detail has: unnamed details get a prefix
// ("Inst::", "Insta:", "Instance:", "Node::", "Node-:", extended past clashes) and their
// gco id; details sharing a name get <name>::1, ::2, ... (the candidate extended past
// clashes). Slot ids are not touched. Returns 0, or -1 when memory runs out (write status
// set) or no prefix can be found.
int make_detail_names_unique(gco_block* block);

// Appends ':' to text while any of names begins with it. 0 when none does; -1 when the
// text has reached limit characters and still clashes (text then at the limit).
int extend_past_name_clashes(const std::vector<std::string>& names, std::string& text,
                             size_t limit);

// Set by process_geometry_nodes whenever it moves dittos; the driver repeats its passes
// while it is set.
extern int geometry_nodes_modified;

// leaf_geom: restructures the detail of ditto `parent` so that no instanced detail holds
// both geometry and dittos: the dittos move up one level (into the part that holds the
// parent, or the grandparent's detail) with their placements composed, other dittos of
// the same detail get transformed copies, and the dittos that stay are processed in turn.
// grandparent: -1 from the driver. Returns 0; -1 when parent is not a ditto, when a detail
// reaches itself through its dittos (reported, nothing changed), or when the slot array
// cannot grow; or the failure of a nested call.
int process_geometry_nodes(int grandparent, int parent, gco_block* block);

// Whether a member of the detail is geometry (types 1-3, 6-9, 22, 25-30).
bool detail_has_geometry(gco_block* block, int detail_id);
// The first live detail among the first count slots whose members hold gco_id; -1 if none.
int find_detail_containing(gco_block* block, int count, int gco_id);
// The first live ditto among the first count slots that instances the detail; -1 if none.
int find_ditto_of_detail(gco_block* block, int count, int detail_id);

// A ditto's transform taken apart for transform_object_ditto: placement A (matrix s M by
// rows, then the translation), unit matrix R = (s / b) M, factor b = |s| |first row of M|,
// and the determinant of M.
struct ditto_split {
  double placement[12];
  double unit_matrix[9];
  double factor;
  double determinant;
};
// [in] transform: 12 doubles (M by rows, translation). 0, or -1 when b is below 1e-12.
int split_ditto_transform(const double* transform, double scale, ditto_split* out);
