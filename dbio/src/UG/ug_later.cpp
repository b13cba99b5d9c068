// The write leg's routines still to come: each says so and fails, unless its input is
// absent from the block (then there is nothing to do).
#include "dbio/src/UG/ug_later.h"

#include <cstdlib>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"

namespace {

int not_built(const char* name) {
  progress_error("ERROR: %s - not available in this build\n", name);
  return -1;
}

int entity_not_built(const char* name, tag_t* tag) {
  *tag = 0;
  return not_built(name);
}

bool holds_type(gco_block* block, int first, int end, int type) {
  if (!block || !block->slots) return false;
  if (end > block->capacity) end = block->capacity;
  for (int i = first < 0 ? 0 : first; i < end; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id >= 0 && s.header && s.header->type == type) return true;
  }
  return false;
}

bool holds_type(gco_block* block, int type) {
  return block && holds_type(block, 0, block->count, type);
}

bool holds_attr(gco_block* block, int code) {
  if (!block || !block->slots) return false;
  for (int i = 0; i < block->count; ++i) {
    const attributes* a = block->slots[i].attrs;
    if (block->slots[i].id < 0 || !a) continue;
    for (int k = 0; k < a->count; ++k)
      if (a->items[k].code == code) return true;
  }
  return false;
}


}  // namespace

int create_drawing_ug(const ug_entity_call&, tag_t* tag) {
  return entity_not_built("create_drawing_ug", tag);
}
int define_drawing_view_ug(const ug_entity_call&, tag_t* tag) {
  return entity_not_built("define_drawing_view_ug", tag);
}
int wr_dimension_ug(const ug_entity_call&, tag_t* tag) {
  return entity_not_built("wr_dimension_ug", tag);
}
int wr_xhatch_ug(const ug_entity_call&, tag_t* tag) { return entity_not_built("wr_xhatch_ug", tag); }


int is_pt_assoc_dim_ug(tag_t) {
  not_built("is_pt_assoc_dim_ug");
  return 0;
}
int wr_visattr_ug(tag_t, gco_block* block, int, int gco_id, int) {
  const attributes* a = gco_slot_at(block, gco_id) ? block->slots[gco_id].attrs : nullptr;
  bool has = false;
  for (int k = 0; a && k < a->count; ++k) has = has || a->items[k].code == 2;
  return has ? not_built("wr_visattr_ug") : 0;
}



int set_default_view_ug(gco_block*) { return not_built("set_default_view_ug"); }
int create_gdt_display_instance_ug(gco_block*, int, int, tag_t, int) {
  // Switched off unless asked for.
  if (!std::getenv("QV_CREATE_DISPLAY_INSTANCE")) return 0;
  return not_built("create_gdt_display_instance_ug");
}
int wr_drawing_views_ug(gco_block* block, int first, int end, int extra) {
  return holds_type(block, first, end + extra, GCO_VIEW) ? not_built("wr_drawing_views_ug") : 0;
}
int open_entity_drawing_ug(gco_block*, int, int* drawing_id) {
  *drawing_id = -1;
  return not_built("open_entity_drawing_ug");
}
int wr_view_annotation_visibility_ug(gco_block* block, int first, int end) {
  return holds_type(block, first, end, GCO_VIEW) ? not_built("wr_view_annotation_visibility_ug")
                                                 : 0;
}
int wr_3d_views_ug(gco_block* block) {
  return holds_type(block, GCO_VIEW_3D) ? not_built("wr_3d_views_ug") : 0;
}
int process_ent_visibility_in_3d_views(gco_block* block) {
  return holds_type(block, GCO_VIEW_3D) ? not_built("process_ent_visibility_in_3d_views") : 0;
}
int blank_datums_and_sketches_ug(gco_block*) { return not_built("blank_datums_and_sketches_ug"); }
int wr_set_groups_ug(gco_block* block) {
  return holds_attr(block, 11001) ? not_built("wr_set_groups_ug") : 0;
}
int process_master_model(const char*, gco_block*, tag_t, int) {
  return not_built("process_master_model");
}
int update_out_of_date_drawings(tag_t) {
  int count = 0;
  tag_t* drawings = nullptr;
  const int s = UF_DRAW_ask_drawings(&count, &drawings);
  UF_free(drawings);
  return s == 0 && count == 0 ? 0 : not_built("update_out_of_date_drawings");
}
int find_default_view(gco_block* block, std::string* name, int* gco_id) {
  name->clear();
  *gco_id = -1;
  const attributes* a = block && block->count > 0 ? block->slots[0].attrs : nullptr;
  bool has = false;
  for (int k = 0; a && k < a->count; ++k)
    has = has || a->items[k].code == 20150213 || a->items[k].code == 20150216;
  if (has) not_built("find_default_view");
  return -1;
}
int set_model_view_layout(const char*) { return not_built("set_model_view_layout"); }
int delete_dummy_view_ug() { return not_built("delete_dummy_view_ug"); }
