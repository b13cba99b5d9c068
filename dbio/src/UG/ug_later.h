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
int create_drawing_ug(const ug_entity_call& call, tag_t* tag);
int define_drawing_view_ug(const ug_entity_call& call, tag_t* tag);
// Built in ug_components.cpp: the ditto as a component of call.output_name's part, at the
// enclosing scale and matrix of the call.
int write_ditto_component_ug(const ug_entity_call& call, tag_t* tag);
// Built in ug_patterns.cpp: a ditto of an external drawing part as NX drafting patterns.
int write_drawing_pattern(const ug_entity_call& call, tag_t* tag);
int wr_dimension_ug(const ug_entity_call& call, tag_t* tag);
int wr_xhatch_ug(const ug_entity_call& call, tag_t* tag);


// Attributes, widths and visibility of one written entity.
// Built in notes/kwq_attrs.cpp: the KWQ attributes; *tag becomes 0 when AUTOANN deleted it.
int wr_kwq_attrs_ug(gco_block* block, int gco_id, tag_t* tag);
// Non-zero when the NX dimension is point-associative.
int is_pt_assoc_dim_ug(tag_t dimension);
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
int set_default_view_ug(gco_block* block);

// The GD&T writers of annotations on written faces. Each reports and fails.
// A display instance of NX GD&T feature `feature` for annotation gco_id at NX object
// attach, of NX instance type `type`: 0 when QV_CREATE_DISPLAY_INSTANCE is unset.
int create_gdt_display_instance_ug(gco_block* block, int gco_id, int attach, tag_t feature,
                                   int type);
int wr_drawing_views_ug(gco_block* block, int first, int end, int extra);
// [out] drawing_id: the gco id of the entity's drawing, opened. -1 when none.
int open_entity_drawing_ug(gco_block* block, int gco_id, int* drawing_id);
int wr_view_annotation_visibility_ug(gco_block* block, int first, int end);
int wr_3d_views_ug(gco_block* block);
int process_ent_visibility_in_3d_views(gco_block* block);
int blank_datums_and_sketches_ug(gco_block* block);
int wr_set_groups_ug(gco_block* block);
int process_master_model(const char* output_name, gco_block* block, tag_t part, int all_in_one);
int update_out_of_date_drawings(tag_t part);
// [out] the default model view's name, or its gco id. 0 when one is named, else -1.
int find_default_view(gco_block* block, std::string* name, int* gco_id);
int set_model_view_layout(const char* view_name);
// Deletes the modelling view "Dummy". 0 or the NX status.
int delete_dummy_view_ug();
