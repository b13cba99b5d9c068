#pragma once
// Profile sweep primitives as NX features: the revolution of a vase, the prism and the sweep
// along a guide.

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The revolution's start and end in degrees from the vase angles in radians: swapped when
// the start exceeds the end, moved by whole turns so that the start lies in [0, 360), the
// span capped at a turn, and a span of 359.9999 or more made 0 to 360. [out] *changed: any
// of those steps changed them. 0; -1 for a non-finite angle (outputs untouched).
int vase_revolve_angles(double start_rad, double end_rad, double* start_deg, double* end_deg,
                        int* changed);

// The profile sweep primitives (rotational, linear, along a guide) as NX features of
// operand k (1 or 2) of a CSG operation. [out] the features. 0, or non-zero.
struct csg_op_record;
int wr_vase_feature_ug(gco_block* block, int count, int gco_id, csg_op_record* op, int k,
                       std::vector<tag_t>* features);
int wr_prism_feature_ug(gco_block* block, int count, int gco_id, csg_op_record* op, int k,
                        std::vector<tag_t>* features);
int wr_sweep_feature_ug(gco_block* block, int count, int gco_id, csg_op_record* op, int k,
                        std::vector<tag_t>* features);
