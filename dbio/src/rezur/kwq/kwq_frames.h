#pragma once
// Title-block frames of the kwq clean-up: frame recognition when the part holds no frame
// instance yet, "&" draw-scale views scaled onto their drawing, and drawings split into
// one new drawing per frame instance named in the frame size file.

#include <string>
#include <utility>
#include <vector>

#include "gco/block.h"
#include "gco/records/dimension2.h"

// One line of the frame size file: a frame figure name and its box about the instance's
// placement, [x + dx0, x + dx1] x [y + dy0, y + dy1].
struct frame_size {
  std::string name;
  double dx0 = 0.0, dy0 = 0.0, dx1 = 0.0, dy1 = 0.0;
};

// Runs recognise_drawing_frames with view_miptr unless an instance of a memberless detail
// already carries a frame tag ("zqfra_a", "/kwqg-figures/global/frame",
// "=KWQG-FIGURES.GLOBAL.FRAME" or "FORM.KWQG" at its start). A failure other than missing
// definitions is reported and sets the read error flag. 0.
int recognise_kwq_frames(gco_block* block, int view_miptr);

// Views named "&<scale>" on a drawing: their view-dependent entities are scaled by the
// number (nothing when it is not above 0) and become drawing entities of the drawing, the
// view leaves the drawing's list and its slot is emptied. Failures are reported and set
// the read error flag. 0.
int draw_scale_entities(gco_block* block);

// [out] sizes: the lines of the file named by QV_FRAME_SIZE_FILE, each "name dx0 dy0 dx1
// dy1" (names up to 255 characters, lines up to 512; a line of just "*" and lines that do
// not scan are skipped). 0; -1 when the variable is unset or the file cannot be opened
// (reported, read error flag set for the latter); sizes is then empty.
int rd_frame_size_file(std::vector<frame_size>& sizes);

// The placement of the frame box against the live views of the drawing in slot drawing:
// 2 as soon as a view overlaps the box without lying in it, else 1 when a view lies in it
// (borders included), else 0.
int frame_instance_view_fit(gco_block* block, int drawing, int instance, const frame_size& size);

// 1 when the extents (min x, y, z, max x, y, z) lie in the box (X0, Y0, X1, Y1) borders
// included; for a dimension2 (type 37) with QVL_DIM_MID_EXTENTS_PT set also when their
// centre does. Else 0.
int entity_in_frame_extents(int type, const double extents[6], const double box[4]);

// The largest n of the drawings (old, then new slots) named "D" and digits only, plus the
// number of new drawings whose names begin with "Z".
int next_free_drawing_number(gco_block* block, const std::vector<int>& old_drawings,
                             const std::vector<int>& new_drawings);

// Gives every code-1 attribute of two values and kind 'i' of the list its own copy of its
// bit string. 0; -1 when memory runs out (the attributes not reached keep shared strings).
int copy_view_vis_masks(attributes* list);

// The dimension's own view number and its datum views (picture) equal to the first of a
// pair take its second (first match).
void repoint_dim_views(gco::dimension2* d, const std::vector<std::pair<int, int>>& pairs);

// Splits off the frame box of the instance in slot instance from the drawing in slot
// drawing into a new drawing named `name` (a sheet number found in an AUTOANN text may
// change it); views inside move, views across the border are copied in part; drawing
// entities inside move with the frame's lower-left corner to the origin, and those that
// are dimensions, except AUTOANN texts, take the split views' copies. frames: the
// instance slots of every recorded frame (left where they are). [in/out] old_drawings,
// new_drawings (the new slot is appended). 0; -1 when the block cannot grow.
int split_drawing_at_frame(gco_block* block, int drawing, std::string& name, int instance, const frame_size& size,
                           const std::vector<int>& frames, std::vector<int>& old_drawings,
                           std::vector<int>& new_drawings);

// One new drawing per frame instance whose detail tag names a frame size entry and whose
// owner is a drawing; temporary names "Z<k>" become "D<n>" clear of the existing ones.
// 0, or -1 when a split fails (drawings split before stay split).
int split_drawings_at_frames(gco_block* block);
