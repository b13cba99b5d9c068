#pragma once
// Extents (axis-aligned boxes) of GCO entities and of runs of a block's slots.
//
// A box is six doubles: xmin, ymin, zmin, xmax, ymax, zmax. Empty: the mins are the
// largest finite double and the maxes its negative (tested by xmin > xmax). Every routine
// except get_range_extents and compute_block_extents only widens a box its caller has
// initialised. Boxes contain the geometry: curves by their exact extreme points (conics) or
// their control polygons (pcurves, psurfaces, which contain the curve or surface), and
// instanced details by the eight corners of every member's box under the placement.
//
// Ids taken from records are checked against the block's count. Details, groups and
// dittos form a graph; a member that leads back to an entity being measured is left out,
// reported once through progress_error, and the routine returns -1 (the box then holds
// everything else).

#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"

// Integer attribute (kind 'i') of this code: the entity is left out where a skip flag is
// set, whatever the value.
constexpr int EXTENTS_MARKER_CODE = 30318;

// Sets the box empty.
void extents_set_empty(double box[6]);
// Widens the box by one point (each coordinate against its min and its max).
void extents_add_point(double x, double y, double z, double box[6]);
void extents_add_point_v(const double p[3], double box[6]);
// Widens box by other (an empty other changes nothing).
void extents_merge(const double other[6], double box[6]);

// Box of the slots [first, end) that have an id of 0 or more, a header whose subordinate
// flag is not 'g', class cls and, for a class other than 'm', owner number owner; with skip
// set, marked entities are left out. [out] box: set; (-1, -1, -1, 1, 1, 1) when nothing
// contributes. Returns 0, or -1 after a cycle (box as described).
int get_range_extents(gco_block* block, int first, int end, char cls, int owner, int skip,
                      double box[6]);
// get_range_extents over the whole block, skip off: the routine installed behind
// get_block_extents (gco/geometry_services.h). Returns 0; -1 (box untouched) after a cycle
// or for a null slot array.
int compute_block_extents(gco_slot* slots, int count, char cls, int owner, double box[6]);
// As compute_block_extents, except that a pcurve standing in the block itself (type 6) is
// measured by extent_pcurve_sampled: the box follows the curve, not its control polygon,
// and may fall short of the curve's extremes by what the curve does between two samples.
// Pcurves reached through dittos, groups, faces or composite curves keep their nets.
// Returns 0; -1 (box untouched) after a cycle or for a null slot array.
int compute_block_extents_sampled(gco_slot* slots, int count, char cls, int owner,
                                  double box[6]);

// Per record, from the slot (nothing for a slot without a record of that type):
void extent_point(const gco_slot* slot, double box[6]);
void extent_string(const gco_slot* slot, double box[6]);   // every point of every section
void extent_conic(const gco_slot* slot, double box[6]);    // ends and extreme points
void extent_pcurve(const gco_slot* slot, double box[6]);   // control points plus origin
// The pcurve's points at the 251 normalised parameters 0, 0.004, ..., 1 (eval_pcurve_points:
// its trimmed range when trimmed); when that evaluation fails, its control points plus
// origin (extent_pcurve). The record is only read.
void extent_pcurve_sampled(gco_slot* slot, double box[6]);
void extent_psurface(const gco_slot* slot, double box[6]); // control net plus origin
void extent_fsol(const gco_slot* slot, double box[6]);     // vertex positions
void extent_plane(const gco_slot* slot, double box[6]);    // its origin
void extents_text(const gco_slot* slot, double box[6]);    // its origin
void extents_fsol2(const gco_slot* slot, double box[6]);
void extents_cst(const gco_slot* slot, double box[6]);     // the point of each entry
void extents_dimension(const gco_slot* slot, double box[6]);
void extents_dimension2(const gco_slot* slot, double box[6]);     // in the drawing plane
void extents_dimension2_3d(const gco_slot* slot, double box[6]);  // graphics in model space
void extents_xhatch(const gco_slot* slot, double box[6]);

// Over a parameter range [range[0], range[1]] of the curve: the conic's extreme points
// there; the control points of the pcurve's piece there (kind 'n'; other kinds and a piece
// that cannot be cut: the whole control polygon).
void extent_conic_range(const gco_slot* slot, const double range[2], double box[6]);
void extent_pcurve_range(const gco_slot* slot, const double range[2], double box[6]);

// The whole curves of the face's edges (conic, string, pcurve).
void extent_face(gco_block* block, int face_id, double box[6]);
// The edge over its parameter range (string edges: the two vertex positions); the whole
// curve when the range cannot be had (see install_edge_param_range).
void extent_edge(gco_block* block, int edge_id, double box[6]);
// The member curves (conic, string, pcurve).
void extents_comp_crv(gco_block* block, int comp_crv_id, double box[6]);
// Every face of every shell of a B-rep or open solid.
void get_bsolid_extents(gco_block* block, int solid_id, double box[6]);

// Details (35) and groups (45): members of types 1, 2, 3, 6, 7, 26, 27, 28, 36, 39, 44, 45,
// 47 (no class, owner or visibility test); with skip set, marked members are left out.
// 0, or -1 after a cycle.
int extents_detail(gco_block* block, int detail_id, int skip, double box[6]);
int extents_detail_all(gco_block* block, int detail_id, double box[6]);
// A ditto (36): its detail's members placed by the ditto (p scale D + o), every member's
// box by its eight corners; _filtered leaves marked members out when skip is set.
// 0, or -1 after a cycle.
int extents_ditto(gco_block* block, int ditto_id, double box[6]);
int extents_ditto_filtered(gco_block* block, int ditto_id, int skip, double box[6]);

// The members of a detail or group mapped by T (p M + T): each member's own box by its
// eight corners, dimension2 members in model space, groups and dittos member by member.
// 0, or -1 after a cycle.
int extents_detail_transformed(gco_block* block, int detail_id, const gco_transform& T,
                               int skip, double box[6]);
int extents_detail_transformed_all(gco_block* block, int detail_id, const gco_transform& T,
                                   double box[6]);
// The members in the detail's own frame (T is carried to nested dittos only), nested dittos
// placed by their own placement. 1 when some member box was merged, 0 when none (also for
// an entity that is no detail or group), -1 after a cycle.
int extents_detail_transformed2(gco_block* block, int detail_id, const gco_transform& T,
                                int skip, double box[6]);
int extents_detail_transformed2_all(gco_block* block, int detail_id, const gco_transform& T,
                                    double box[6]);
// A ditto under T: its placement followed by T, then extents_detail_transformed of its
// detail (skip off). 0 (nothing for another entity), or -1 after a cycle.
int get_ditto_extents(gco_block* block, int ditto_id, const gco_transform& T, double box[6]);
// The ditto's detail by extents_detail_transformed2 into a fresh box, its eight corners
// placed by the ditto and merged. Returns extents_detail_transformed2's result (0 for
// another entity).
int get_ditto_extents2(gco_block* block, int ditto_id, const gco_transform& T, double box[6]);

// The edge's parameter range on its curve comes from the B-rep layer, which installs it
// here; null (the default) makes extent_edge measure the whole curve.
using edge_param_range_fn = int (*)(gco_block* block, int edge_id, double range[2]);
void install_edge_param_range(edge_param_range_fn fn);
