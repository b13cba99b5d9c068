#pragma once
// The write leg's 3D model views and the visibility edits of written curves in named views.
// The block-level view steps the driver calls, and the visibility edits of one written
// entity.

#include "dbio/src/UG/session/ug_part_steps.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The NX modelling view of view_3d slot view_id: its existing tag (*created 0), or a new
// view made from the record (*created 1), whose tag also goes into the slot's second id;
// work_view_name (NXK_TEXT_BUFSIZE) receives the work view it was saved from. -1 on failure.
tag_t create_model_view_ug(gco_block* block, int view_id, int* created, char* work_view_name);

// Erases the given PMI objects from the eight standard modelling views. 0.
int blank_pmi_from_std_views(const tag_t* tags, int count);

// [in/out] name: leading and trailing blanks dropped, every character other than a letter,
// digit or one of "-_.,#/'~[]{}() " made '_'. The new length.
int clean_view_name(char* name);
// set_pmi_model_view_data on a new modelling view. 0.
int finish_model_view_ug(tag_t* view_tag, gco_block* block, int view_id);

// Camera, lightweight section, origin, scale and zoom of the new modelling view *view_tag
// (the work view) from view_3d slot view_id; the layout shows "Dummy" again on return. [out]
// *view_tag the lightweight section view that replaced it, when it became one. NX Open
// exceptions are written to the standard output. 0, or -1 when a section view's copy or
// name cannot be had.
int set_pmi_model_view_data(tag_t* view_tag, gco_block* block, int view_id);
// The bodies shown in view view_tag (name view_name), which becomes the work view: an
// occurrence counts as itself, a promoted prototype as the object it maps down to. [out]
// *body_tags allocated with new[] (the caller deletes it; null when none). 0.
int list_vis_bodies_in_created_view(tag_t view_tag, const char* view_name, int* count, tag_t** body_tags);
// The first object of `type` named `name` in `part`, 0 when none.
tag_t find_object_by_name_and_type_ug(tag_t part, const char* name, int type);
// Sets v's three values to 0; v.
double* zero_vec3(double v[3]);

// The segment and parameter pair of one visibility edit as parameters of curve curve_id's
// NX object `tag`. [in/out] params; [out] extents, the curve's parameter range; adjusted 1
// when params were converted into that range. 0 or the last NX evaluator status; -1 when
// the edit lies outside the curve.
int convert_vis_params_ug(tag_t tag, int curve_type, gco_block* block, int curve_id, double params[2],
                          double extents[2], int start_seg, int end_seg, int detail, int* adjusted);

// The entity's ENT_VIS_ATTR edits applied to NX object `tag`: view_id -1 those of no view on
// the object, a view's those of its number in the current view name, a drawing's all of
// them in its sheet view. 1 for a bad tag or slot, -1 (error flag) for an unreadable edit,
// else 0. count is not used.
int wr_visattr_ug(tag_t tag, gco_block* block, int count, int gco_id, int view_id);

// The block-level view steps of the driver (those the sub-part writer runs too are in
// session/ug_part_steps.h).
// Annotations (texts, dimension2s, cross hatches) of [first, end) erased and edited in every
// visible created view, under the pass rules. The status of the last visibility edit.
int wr_view_annotation_visibility_ug(gco_block* block, int first, int end);
// Each made 3D view becomes the work view in turn and gets its layers
// (QV_GCO_VIEW_3D_LAYMASK, else all) and its erase bits. 0, or -1 when a view cannot be made
// the work view or a list cannot be allocated.
int process_ent_visibility_in_3d_views(gco_block* block);
// One NX group per SET text (attribute 11001 named "SET" or "set") of the display part's
// alive objects, in gco id order of the first member. 0.
int wr_set_groups_ug(gco_block* block);
