#pragma once
// Small pieces the NX readers share: an NX coordinate system as a GCO axis system, a slot's
// conic or string turned into a NURBS pcurve, the section plane origin kept on a section
// entity, and the orientation of the plane through three points.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Code of the section plane origin attribute (three doubles) on section entities.
constexpr int UG_SECTION_PLANE_ORIGIN_CODE = 20161220;

// Fills slot->record with the axis system (mode 1800) of NX coordinate system `tag`: its NX
// name ("" without one), the origin in run units, scales 1, the nine matrix values by rows
// as NX gives them. 0, or -1 when NX gives no csys data or matrix values (record untouched).
// The caller makes the header.
int RD_csys_UG(tag_t tag, gco_slot* slot);

// Replaces the conic or one-section string of slot gco_id by a NURBS pcurve (the header's
// type becomes 6). 1 when replaced; 0 for another type, a conic that cannot be converted or
// a string of other than one section (the slot unchanged); -1 for an id outside the block,
// an empty or removed slot (negative id) or one without a header.
int convert_curve_to_pcurve(gco_block* block, int gco_id);

// [out] origin: the first three values of the entity's first section plane origin. 1 when
// found; 0 (origin untouched) without one, or when that attribute holds fewer than three
// doubles.
int get_section_plane_origin_attr(gco_block* block, int gco_id, double origin[3]);

// [out] matrix: rows the X, Y and Z axes (orthonormal, right-handed) of the plane through
// origin, p1 and p2 (Y along p2 - origin, Z its normal (p1 - origin) x (p2 - origin)).
// 1, or -1 (matrix untouched) when no plane goes through the three points.
int axis_matrix_from_3_points(const double origin[3], const double p1[3], const double p2[3],
                              double matrix[9]);
