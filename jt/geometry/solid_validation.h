#pragma once
// The solid validation pass of the JT export: the B-rep analysis run on each B-rep and open
// solid, its check values compared with a gap and an angle tolerance, and a report of each
// finding, each solid, the whole part and the ends of every pcurve written as debug lines.
// It mends nothing; the block keeps the analysis attributes, the refreshed corner angles,
// the edges split at surface poles by the preparation, and a solid left without faces is
// emptied from its slot.

#include "gco/block.h"

// Validates the slot of solid_id (0 or more), or every slot of the block when it is
// negative; gap tolerance in the part's units, angle tolerance in degrees. Information
// lines are off for the length of the call. Always returns 0.
int validate_solids(gco_block* block, double gap_tol, double angle_tol, int solid_id);

// The spikes of one face from its analysis values: each edge use whose edge-to-edge width
// lies strictly between gap x 1e-5 and gap x 1.01, unless its edge is itself shorter than
// gap x 1.01, written as a finding with points along the edge. The number written; 0 when
// the face has no widths. (validate_solids measures the face first; its measurement gives a
// short edge no spike width of its own.)
int count_face_spikes(gco_block* block, int face_id, double gap_tol);
