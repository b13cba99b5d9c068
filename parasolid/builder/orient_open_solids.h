#pragma once
// Orientation of open solids before JT output: every solid reached from the top level
// (directly, through details or through dittos) is tested, and when its faces point into it
// rather than out of it, every face is reversed. The test votes by face: the surface normal
// (du x dv; the face's dirn does not enter) at the centre of the face's uv box against the
// direction from the block centre. When the vote is within 0.05 of even, rays from each face
// centre to the sides of a box around the solid decide. A face whose centre or normal cannot
// be had takes no part in the vote or the ray totals.
//
// The walk follows the placements: a detail placed by several dittos is tested once per
// ditto, and once more from the top level when it is marked 'n'. A detail met again inside
// its own members is reported and not entered (a cycle).

#include <vector>

#include "gco/block.h"

// The whole pass. Returns 0, or -1 when a standard exception was raised below it (its text
// goes to the error printer).
int orient_open_solids_pass(gco_block* block);

// Stores the midpoint of the extents box of the block's live model entities not marked 'g'
// (a standalone pcurve by 251 samples); (0, 0, 0) for a block without extents.
void set_block_centre(gco_block* block);
// The stored block centre.
const double* block_centre();

// One slot: a detail (35), a ditto (36) or a solid (26, 27); other types are passed over.
void orient_entity(gco_block* block, int slot);
// Every member of a detail or group, in order: solids, details and groups, dittos.
void orient_detail_members(gco_block* block, int detail);
// The ditto's detail, in the detail's own coordinates.
void orient_ditto(gco_block* block, int ditto);

// The vote. Returns 0 for a skipped solid (a type 26 whose complet is 0, or no solid), else 2.
int orient_solid_faces(gco_block* block, int solid, const double centre[3]);
// The ray test. Returns 1 when it reversed the faces, else 0.
int orient_solid_by_rays(gco_block* block, int solid);
// reverse_face on every face of every shell. Returns 2 (0 for a slot that is no solid).
int reverse_solid_faces(gco_block* block, int solid);

// A box side: four corners of three doubles.
struct box_side {
  double c[4][3];
};
// Widens box (xmin, ymin, zmin, xmax, ymax, zmax) by 10 on every side and appends its six
// sides in the order x = xmin, z = zmax, y = ymin, z = zmin, y = ymax, x = xmax.
void make_box_sides(const double box[6], std::vector<box_side>& sides);
// Unit cross product of (c3 - c0) and (c2 - c3). 0, or -1 for a degenerate side.
int quad_normal(const box_side& quad, double normal[3]);
double point_distance(const double a[3], const double b[3]);
