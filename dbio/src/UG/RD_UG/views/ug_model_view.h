#pragma once
// The model view reader: completes a view_3d just read with what NX Open's class interface
// gives — view fitting, the camera, the default-view mark — and hands a master-cut section
// view to the section reader. All changes to the NX part are made under an undo mark that is
// undone on every exit; what is put into the GCO block stays.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

constexpr int ATTR_CODE_VIEW_TYPE = 30312;
constexpr int ATTR_CODE_VIEW_POINT = 444445;  // CAMERA_TARGET, CAMERA_POSITION, CLIP_PLANE_*
constexpr int ATTR_CODE_CAPTURES_ZOOM = 30306;
constexpr int ATTR_CODE_CAPTURES_ANGLE = 30307;

// Run-wide state of the model-view read.
struct ug_model_view_state_rec {
  tag_t default_view = 0;     // the part's default view (the reader's set-up), 0 none
  int fit_warning_done = 0;   // the view-fitting warning box was written
  int fit_option_logged = 0;  // the customer setting was logged
  int solid_count = 0;        // solids the section readers read
};
extern ug_model_view_state_rec ug_model_view_state;
void reset_ug_model_view_state();

// Asks the view's type (not used) and returns get_pmi_model_view_data's result.
int read_pmi_model_view(tag_t view, gco_block* block, int* index);

// Completes the view_3d at slot *index (its id the view tag): fitting, camera attributes
// (VIEW_TYPE, CAMERA_TARGET = the eye point, CAMERA_POSITION = the target, CAPTURES_ZOOM,
// CAPTURES_ANGLE), DEF_VIEW_NAME/HEID for the default view, and a master-cut section view
// through get_section_view_data (*index then past the slots it filled). Always 0; an NX
// exception ends the work (written to standard output).
int get_pmi_model_view_data(tag_t view, gco_block* block, int* index);

// Adds QV_GCO_OBJ_3D_VIEW_VIS (view gco id, view tag, state; 'k') to entity gco_id unless it
// has an entry for that view already (1, nothing changed). 0 after adding, -1 for an id
// outside the block or below `count`'s range.
int set_view_vis_attr(int count, gco_block* block, int gco_id, int view_id, tag_t view_tag, int state);
