#pragma once
// The drafting read of an NX part: its drawings, then the pattern parts their views place,
// read into the block and moved into place.

#include <vector>

#include "dbio/src/UG/RD_UG/drawings/ug_kanji_patterns.h"
#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"

// The drawings of the display part through RD_drawing_UG from slot *used on: every drawing
// with draft mode 2, only the one named read_options.draft_name with mode 1 (the run log
// counts the others). The status of
// the last drawing read (0 when all succeeded), or that of the first drawing cycle.
int read_drawings(gco_block* block, int* used);
// Without draft: the number of drawings of the display part, which the run log counts as
// left out. The run's own keywords leave them out, so this is no loss.
int count_drawings_not_read();

// The transform of a pattern: its matrix times its scale, its origin unscaled.
gco_transform pattern_transform(const pattern_record& pattern);

// For each pattern in order: opens its part ("<name>.prt", else "$UGII_PATDIR/<base>.prt")
// and reads every object through rd_view_dependent_entity_seam from slot *used on, moving
// every slot an object added by the pattern's transform; a missing or unopenable part ends
// the list. 0, or -1 when the block is full before an object (read-error flag set).
int read_pattern_parts(gco_block* block, int* used, const std::vector<pattern_record>& patterns);
