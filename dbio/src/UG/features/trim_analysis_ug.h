#pragma once
// Trims of a linear sweep that ends at faces or surfaces: the NX trimming objects, the trim
// directions and the limit distances along the sweep from the profile point, for parallel
// limit planes (trim_analysis_ug) and any other sweep (non_parallel_limits_ug); and the body
// faces that stand for a feature's reference faces (select_trim_faces_ug). Ids read from
// the records are checked before use. Millimetre constants are divided by
// run_options.units_factor. NX failures are reported (report_uf_error).

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// One side (0 start, 1 end) of a trim as the analysis sees it.
struct ug_trim_side {
  int geom = -1;        // gco id of the side's surface; -1 none
  int mark = 0;         // 25 a face limit, 22 a plane, 7 a psurface, 0 none
  tag_t object = 0;     // the trimming object written for the side
  double nearest = 1e20, farthest = -1e20;  // intersection distances from the profile point
  bool has_q = false;   // an intersection (or a stored limit plane) gave q
  double q[3] = {0, 0, 0};
  double normal[3] = {0, 0, 0};
};

// The side order, limit distances and directions from the sides' data (p the profile
// point, d the unit sweep direction): sides met in the wrong order are swapped; a side
// without q keeps its limit; a side with an object gets its direction from its normal.
// [in/out] sides, tags, dirs, limits.
void trim_side_limits_ug(const double p[3], const double d[3], ug_trim_side sides[2],
                         tag_t tags[2], int dirs[2], double limits[2]);

// The sweep primitive prim_id (kind 8) limited by faces or surfaces between parallel limit
// planes. [out] tags, dirs, limits (initially {0, 0}, {1, 1}, {-5000, 5000} mm). A side
// whose object the sweep line never meets counts as one without an object. The contour
// curves may be moved onto a limit plane across the sweep. 0 after a complete analysis
// (also when no side is usable), else the status that stopped it.
int trim_analysis_ug(gco_block* block, int prim_id, tag_t tags[2], int dirs[2], double limits[2]);

// The same outputs from NX planes made on the two stored limit planes. 0; -1 when the
// sweep runs parallel to a limit plane; the status of a failed plane creation.
int non_parallel_limits_ug(gco_block* block, int prim_id, tag_t tags[2], int dirs[2],
                           double limits[2]);

// The faces of the bodies nearest the feature's reference faces, one list per body (the
// caller deletes them). [in/out] *first_free: the first free slot; with feat_diags each
// limit face is written as a one-face open solid there (skipped when the block cannot
// grow). [out] *status 0 good, 1 a face farther than 10 mm, 2 fewer faces than
// references, 3 faces on more than one body. The failing NX status, else the status of
// deleting the combined list.
int select_trim_faces_ug(gco_block* block, int* first_free, int prim_id, int n_bodies,
                         const tag_t* bodies, int* status, std::vector<nx_list_p>* lists);
