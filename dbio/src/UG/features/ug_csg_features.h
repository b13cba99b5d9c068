#pragma once
// A CSG solid rebuilt in the NX part as parametric features by replaying its history: the
// operands that are GCO entities become NX objects by their type, each operation runs on
// the bodies of its operands (ug_csg_operations.h), and the bodies of the last operation
// are coloured, named and compared. A history that cannot be replayed falls back to the
// B-rep solids the csol lists. With a feature audit file open, the solid's line in it is
// completed.

#include <vector>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Replays csol csol_id (below count) of the block into the open part. [out] out: the bodies
// that stand for the solid (the last completed operation's). 0 written (also through the
// fallback's listed solids being absent only when filefail saved it), non-zero failed.
int wr_csg_features_ug(const char* part_name, gco_block* block, int count, int csol_id,
                       std::vector<tag_t>* out);
// The dispatch's entity writer: the same, the first body as the created object.
int wr_csg_features_ug(const ug_entity_call& call, tag_t* tag);

// Completes the first pending "#BODY_RECORD" line of the audit file whose body id is
// body_id, in place and at its length (a longer text is cut). Deviations NA when
// volume_dev is not above -1. The status of the final file positioning; 0 when no line
// matched or no audit file is open.
int update_body_record(int body_id, int elapsed, int done, int failed, double volume_dev,
                       double area_dev, double centroid_dev);

// Wall-clock seconds for the audit line (tests set their own; null: the system clock).
using csg_clock_fn = long (*)();
extern csg_clock_fn csg_audit_clock;
