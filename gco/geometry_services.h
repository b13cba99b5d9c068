#pragma once
// Geometry services that the drafting, view and material routines of this layer call.
// They belong to the geometry layer, which installs them here at start-up. Until it is
// installed each routine writes "<routine> - ... not available in this build" to the run
// log and fails; nothing pretends to have measured, evaluated or coloured anything.

#include "gco/block.h"

// The routines the geometry layer installs; a null member keeps that routine's stand-in.
struct geometry_services_hooks {
  int (*get_block_extents)(gco_slot* slots, int count, char realm, int owner,
                           double box[6]) = nullptr;
  int (*get_curve_end_points)(gco_block* block, int gco_id, double ends[6]) = nullptr;
  int (*eval_surface_point_normal)(const double point[3], gco_block* block, int surface_id,
                                   double tol, int flags, double foot[3],
                                   double uv[2]) = nullptr;
  int (*get_material_property_attr)(gco_block* block, int gco_id, double* value,
                                    int code) = nullptr;
  int (*set_material_property_attr)(gco_block* block, int gco_id, int first, double value,
                                    int code) = nullptr;
  void (*colour_brep_parts)(gco_block* block, int solid_id, int system, int number) = nullptr;
};

// Installs the routines (copied); null restores every stand-in.
void install_geometry_services(const geometry_services_hooks* hooks);

// [out] box: min x, y, z then max x, y, z of the counted slots (id 0 or more, header set,
// subordinate not 'g') of the realm and, for a realm other than 'm', of the owner number;
// (-1, -1, -1, 1, 1, 1) when none contributes. 0, or -1 (box untouched).
int get_block_extents(gco_slot* slots, int count, char realm, int owner, double box[6]);
// [out] ends: start point then end point of the conic, string, pcurve or composite curve.
// 0, or -1 for other types or failure (ends untouched).
int get_curve_end_points(gco_block* block, int gco_id, double ends[6]);
// [out] foot, uv: the nearest point of the surface to point and its parameters. flags:
// bit 0 wrap parameters on closed surfaces, bit 1 start from the given uv. 0 on success;
// otherwise non-zero with foot and uv untouched.
int eval_surface_point_normal(const double point[3], gco_block* block, int surface_id,
                              double tol, int flags, double foot[3], double uv[2]);
// Material property attributes (codes 99991001-99991015 or their numbers 1-15).
// [out] value: the property's value. 0, or -1 when the entity has no such property.
int get_material_property_attr(gco_block* block, int gco_id, double* value, int code);
// Sets or adds the property with the two values. 0 updated, 1 added, -1 for an unknown
// code or when the service is missing.
int set_material_property_attr(gco_block* block, int gco_id, int first, double value, int code);
// Gives every face of the B-rep solid (type 26 or 27), its surfaces, edges and curves the
// colour; any other entity is left alone.
void colour_brep_parts(gco_block* block, int solid_id, int system, int number);
