#pragma once
// Routines of the NX write leg that this build does not have yet: the geometry, drafting,
// colour, attribute, view, assembly and sub-part writers the driver and the dispatch call.
// Each writer here reports "ERROR: <name> - not available in this build" and fails (-1,
// no object). A block-level step whose input the block does not hold (no views, no
// details, no such attribute) has nothing to do and returns 0 without a message; given
// such input it reports and fails the same way.

#include <string>
#include <vector>

#include "dbio/src/UG/gdt/gdt_datum_identifier.h"  // the datum identifier writer
#include "dbio/src/UG/gdt/gdt_datum_label.h"       // the datum label plane
#include "dbio/src/UG/gdt/gdt_fcf.h"               // the frame writer
#include "dbio/src/UG/gdt/gdt_size_dimension.h"    // the size dimension layout
#include "dbio/src/UG/gdt/gdt_size_tolerance.h"    // the size tolerance writer
#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"
#include "platform/nxopen/uf_types.h"

// One call of an entity writer: the output name, the block, the slot count of the pass
// (slots up to it may lie past block->count, in the extra slots of the later passes), the
// entity's gco id, and the scale and transform the ditto writers take.
struct ug_entity_call {
  const char* output_name = "";
  gco_block* block = nullptr;
  int count = 0;
  int gco_id = 0;
  double scale = 1.0;
  const gco_transform* transform = nullptr;
};
// An entity writer: 0 with the created object in *tag (0 when it made none), or non-zero.
using ug_entity_writer = int (*)(const ug_entity_call& call, tag_t* tag);

// The writers of the dispatch, one per GCO type (the conic by kind). Not built here.
// Built in notes/gco_text_notes.cpp: a GCO text as NX notes.
int wr_text_ug(const ug_entity_call& call, tag_t* tag);
// Built in drawings/ug_drawings.cpp: the drawing and the drawing view writers.
int create_drawing_ug(const ug_entity_call& call, tag_t* tag);
int define_drawing_view_ug(const ug_entity_call& call, tag_t* tag);
// Built in ug_components.cpp: the ditto as a component of call.output_name's part, at the
// enclosing scale and matrix of the call.
int write_ditto_component_ug(const ug_entity_call& call, tag_t* tag);
// Built in ug_patterns.cpp: a ditto of an external drawing part as NX drafting patterns.
int write_drawing_pattern(const ug_entity_call& call, tag_t* tag);
// Built in dimensions/dim_dispatch.cpp: the dimension2 as its NX annotation. 0 with *tag,
// -1, or a font width table status of dim_dispatch.h (the run ends there).
int wr_dimension_ug(const ug_entity_call& call, tag_t* tag);
// Built in drawings/ug_xhatch.cpp.
int wr_xhatch_ug(const ug_entity_call& call, tag_t* tag);


// Attributes, widths and visibility of one written entity.
// Built in notes/kwq_attrs.cpp: the KWQ attributes; *tag becomes 0 when AUTOANN deleted it.
int wr_kwq_attrs_ug(gco_block* block, int gco_id, tag_t* tag);
// Built in dimensions/pt_assoc_dims.cpp: 1 when the NX dimension carries QV_PT_ASSOC, else 0.
int is_pt_assoc_dim_ug(tag_t dimension);
// Built in views/ug_visattr.cpp: the entity's ENT_VIS_ATTR edits applied to NX object
// `tag`: view_id -1 those of no view on the object, a view's those of its number in the
// current view name, a drawing's all of them in its sheet view. 1 for a bad tag or slot,
// -1 (error flag) for an unreadable edit, else 0. count is not used.
int wr_visattr_ug(tag_t tag, gco_block* block, int count, int gco_id, int view_id);


// The profile sweep primitives (rotational, linear, along a guide) as NX features of
// operand k (1 or 2) of a CSG operation. [out] the features. 0, or non-zero.
struct csg_op_record;
int wr_vase_feature_ug(gco_block* block, int count, int gco_id, csg_op_record* op, int k,
                       std::vector<tag_t>* features);
int wr_prism_feature_ug(gco_block* block, int count, int gco_id, csg_op_record* op, int k,
                        std::vector<tag_t>* features);
int wr_sweep_feature_ug(gco_block* block, int count, int gco_id, csg_op_record* op, int k,
                        std::vector<tag_t>* features);

// Views, drawings, GD&T and finishing.
// Built in views/ug_work_view.cpp: the work view isometric and fitted, with the display
// settings of QVC_UG_VIEW_SETTINGS and QVC_UG_SILHOUETTE_OFF. 0, or the first failing NX
// status after the orientation (whose failure is only logged).
int set_default_view_ug(gco_block* block);

// Built in drawings/ug_drawing_views.cpp: every view of [first, end) placed on its drawing
// (one that shows nothing: its entities onto the drawing's sheet, or left in place with an
// error when its drawing is not in the range), under the pass rules; the extra slots
// [count, count + extra) hold view-dependent copies. 0.
int wr_drawing_views_ug(gco_block* block, int first, int end, int extra);
// Built in drawings/ug_drawings.cpp. [out] drawing_id: the gco id of a drawing-realm
// entity's drawing, opened (-1 for other entities, 0). -1 when it cannot be found or opened.
int open_entity_drawing_ug(gco_block* block, int gco_id, int* drawing_id);
// Built in views/ug_view_visibility.cpp. Annotations (texts, dimension2s, cross hatches)
// of [first, end) erased and edited in every visible created view, under the pass rules.
// The status of the last visibility edit.
int wr_view_annotation_visibility_ug(gco_block* block, int first, int end);
// The 3D views of the block (detail 0) or of detail slot `detail` made, and each PMI
// annotation (dimension2) that lists 3D views (code 30301) erased in the others. 0, or -1
// when the working lists cannot be allocated.
int wr_3d_views_ug(gco_block* block, int detail = 0);
// Built in views/ug_3d_visibility.cpp. Each made 3D view becomes the work view in turn and
// gets its layers (QV_GCO_VIEW_3D_LAYMASK, else all) and its erase bits. 0, or -1 when a
// view cannot be made the work view or a list cannot be allocated.
int process_ent_visibility_in_3d_views(gco_block* block);
// Blanks every datum plane, datum axis and sketch of the display part. The last NX status.
int blank_datums_and_sketches_ug(gco_block* block);
// One NX group per SET text (attribute 11001 named "SET" or "set") of the display part's
// alive objects, in gco id order of the first member. 0.
int wr_set_groups_ug(gco_block* block);
