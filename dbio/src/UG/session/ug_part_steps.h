#pragma once
// Steps the driver runs over a whole part that the sub-part writer runs again on each
// sub-part it writes: the sketches, the default view, the 3D views and the blanking of datums
// and sketches. They are defined with the sketch and view writers.

#include "gco/block.h"

// Sets the work layer to the sketch's layer and writes it (build_sketch_ug).
int wr_sketch_ug(gco_block* block, int count, int sketch_id);

// The work view isometric and fitted, with the display settings of QVC_UG_VIEW_SETTINGS and
// QVC_UG_SILHOUETTE_OFF. 0, or the first failing NX status after the orientation (whose
// failure is only logged).
int set_default_view_ug(gco_block* block);

// The 3D views of the block (detail 0) or of detail slot `detail` made, and each PMI
// annotation (dimension2) that lists 3D views (code 30301) erased in the others. 0, or -1
// when the working lists cannot be allocated.
int wr_3d_views_ug(gco_block* block, int detail = 0);

// Blanks every datum plane, datum axis and sketch of the display part. The last NX status.
int blank_datums_and_sketches_ug(gco_block* block);
