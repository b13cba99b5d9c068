#pragma once
// Mass properties of the NX bodies made for a GCO solid, detail, design or ditto, compared
// with the validation properties the source delivered (attribute 80001). Reported only:
// nothing here fails the write.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The NX results a single-body B-rep solid keeps: volume, area, centre x, y, z.
constexpr int NX_MPROPS_ATTR_CODE = 980001;

// Measures bodies[0..n) together and prints them, or their comparison with the entity's
// input properties, in "in" (inch part) or "mm". A single-body B-rep solid gains MPROPS.
// [out] deviations: volume and area deviation (percent), centroid deviation along x, y, z;
// centroid_deviation: its length (both untouched without input properties). 0, or the
// status of the failed NX mass-property call.
int write_mass_props_ug(gco_block* block, int gco_id, int n, const tag_t* bodies,
                        double deviations[5], double* centroid_deviation);

// Open-solid areas (second value of attribute `code`) added to `area`: of the open-solid
// members of detail detail_id, or of the standalone open solids below slot `limit`. Mode 2
// also follows dittos into their details (a detail met again inside itself is reported and
// not followed); mode 1 does not. Returns the new area.
double sum_detail_open_solid_areas(gco_block* block, int detail_id, int code, double area,
                                   int mode);
double sum_open_solid_areas(gco_block* block, int limit, int code, double area, int mode);
