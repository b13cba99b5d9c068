#pragma once
// Mass properties of the NX bodies made for a GCO solid, detail, design or ditto, compared
// with the validation properties the source delivered (attribute 80001). Reported only:
// nothing here fails the write.

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The NX results a single-body B-rep solid keeps: volume, area, centre x, y, z.
constexpr int NX_MPROPS_ATTR_CODE = 980001;

// Measures bodies[0..n) together and prints them, or their comparison with the entity's
// input properties, in "in" (inch part) or "mm". A single-body B-rep solid gains MPROPS.
// [out] deviations: volume and area deviation (percent), centroid deviation along x, y, z;
// centroid_deviation: its length (both untouched without input properties). With more than
// one body and QV_DO_INDIVIDUAL_SOLIDS set, each body is listed too. 0, or the status of the
// failed NX mass-property call (of the last body's call when they are listed).
int write_mass_props_ug(gco_block* block, int gco_id, int n, const tag_t* bodies,
                        double deviations[5], double* centroid_deviation);

// Open-solid areas (second value of attribute `code`) added to `area`: of the open-solid
// members of detail detail_id, or of the standalone open solids below slot `limit`. Mode 2
// also follows dittos into their details (a detail met again inside itself is reported and
// not followed); mode 1 does not. Returns the new area.
double sum_detail_open_solid_areas(gco_block* block, int detail_id, int code, double area,
                                   int mode);
double sum_open_solid_areas(gco_block* block, int limit, int code, double area, int mode);

// Property sums of the debug check: volume, area, centre x, y, z. Volumes and areas add;
// the centre is the volume-weighted mean (unchanged while the volume is not above 0).
struct valprop_sum {
  double v[5] = {0, 0, 0, 0, 0};
};
// Adds the B-rep solid members of detail detail_id with attribute `code` (mode 2: and its
// dittos' details, moved by them) to `sum`. A detail met again inside itself is reported
// and not followed.
void sum_detail_valprops(gco_block* block, int detail_id, int code, valprop_sum* sum, int mode);
// The same over the standalone ('n') B-rep solids and dittos of slots [0, count).
void sum_block_valprops(gco_block* block, int count, int code, valprop_sum* sum);
// [out] sum: ditto_id's detail summed in mode 2, its centre moved by the ditto (T + s c M).
void ditto_valprops(gco_block* block, int ditto_id, int code, valprop_sum* sum);

// Appends to tags the solid bodies (type 70/0, body type 5601) of `part` (n == -1) or of
// given[0..n). 0, or the NX status of a failed question.
int collect_part_solid_bodies_ug(tag_t part, std::vector<tag_t>* tags, int n, const tag_t* given);

// Appends to tags the solid bodies of part occurrence `occ` (its body occurrences, or the
// root part's own bodies for a root occurrence) and then, depth first, of every child
// occurrence. 0.
int collect_solid_bodies_ug(tag_t occ, std::vector<tag_t>* tags);

// The comparison for one assembly component: the solid bodies of part occurrence `occ` and
// its children against ditto ditto_id (kind "Instance"). 0 or the NX status.
int apply_ditto_valprops(tag_t occ, gco_block* block, int ditto_id);

// The comparison for a whole part: its solid bodies against design or detail gco_id
// (count: the slots in use, for a design's debug check). 0 or the NX status.
int apply_detail_valprops(tag_t part, gco_block* block, int gco_id, int count);
