#pragma once
// The drawings of a written part at the end of the write: moved into drawing parts of their
// own (master-model mode), or brought up to date with the part left showing one model view
// in a layout of its own; and the auxiliary "Dummy" view removed.

#include <ctime>
#include <string>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Switches automatic update on for the views of each out-of-date drawing of `part` and
// updates them, saving the part when one was updated. 1 when one was, 0 when all are up to
// date, -1 when the part has no drawing or they cannot be listed. The display part on
// return is the one on entry.
int update_out_of_date_drawings(tag_t part);
// [out] name: the text of the first "DEF_VIEW_NAME" attribute (20150213) of slot `slot`;
// view: the integer of the first "DEF_VIEW_HEID" (20150216), the gco id of a view. Each is
// left alone when its attribute is absent. 1 when either is present, else 0.
int find_default_view(gco_block* block, int slot, std::string* name, int* view);
// Modelling display with layout "ISO_LAYOUT" showing view `view_name` as the work view,
// both clipping statuses 3 and the view fitted. 0 or the status of the last call that
// failed; a layout that cannot be made (but exists, 14) ends it.
int set_model_view_layout(const char* view_name);
// Deletes the modelling view "Dummy" (Trimetric, else Isometric, becomes the work view in
// its place). 0 or the NX status.
int delete_dummy_view_ug();

// Master-model mode: each drawing of the saved display part (the master) goes into a new
// drawing part "<top part name>_<drawing id>" holding the master as a component, filled by
// export and finished (layers, colours, view display, "SHT1", layer visibility, patterns,
// title-block attributes, groups), saved and closed; with QV_ALL_DWGS_IN_1PART all into one
// part. The master's drawings are deleted at the end unless an export failed or the run
// says not to; the master is left in the final layout and saved when modified. [out]
// count: the drawings processed. 0 or the status of the last step; -1 when the drawings
// cannot be counted or listed.
int process_master_model(int* count);
// The clock date_stamp reads: 0 the system clock, else that time (tests set it).
extern std::time_t ug_date_stamp_clock;
// Writes the local date as "%Y%m%d" into buffer (9 bytes). 0.
int date_stamp(char buffer[9]);
