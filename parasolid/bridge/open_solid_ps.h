#pragma once
// Open solids (and B-rep solids the kernel refused whole) to the kernel face by face: the
// solid is cut into one-face open solids, each prepared on its own and made a sheet body,
// and the sheets are sewn. A face the kernel will not make is counted, explained and, with
// create_wire on, sent as an assembly of its surface and edge wires. With create_osol_topol
// a face entry whose faces can each be made alone goes first as one sheet body with its
// topology (wr_open_solid_topol_ps), face by face only when that is refused.

#include <vector>

#include "gco/block.h"
#include "gco/solid_summary.h"

// The solid solid_id (type 27, or 26) of block as kernel bodies. [out] *tags: the sewn
// bodies, the bodies left unsewn and the wire assemblies (cleared on entry; bodies made and
// not listed stay in the session). counts: the run's successful and failed faces, added to.
// ps_use2d and nocheck are as before on return. 0 when a body was listed, else -1.
int wr_open_solid_ps(gco_block* block, int solid_id, std::vector<int>* tags,
                     open_solid_count_rec* counts);

// The faces of solid_id that the face separation left out, as lost faces: each named in the
// run log ("Error : face %s%d of solid %s%d could not be separated - left out", the
// program's source label and a blank before each id when it has one), counted
// in counts' failed faces, and the write status set. Returns their number.
int report_faces_not_separated(gco_block* block, int solid_id, const std::vector<int>& faces,
                               open_solid_count_rec* counts);

// 1 when the entity's attribute list holds code 21117 (grouped faces: sewing is skipped),
// else 0.
int has_grouped_faces_attr(gco_block* block, int gco_id);

// Explains a failed single face through the information printer: the kernel error when it
// is not 0, else the face-creation state and what it means. Returns 0.
int report_face_state(int kernel_error, int state);
